#pragma once
// INI settings files: sections and keys with spaces, other keys kept on save,
// booleans as "1"/"0", odd values fall back to the caller's default.
#include <memory>
#include <string>
#include <vector>

namespace zestrano {

class IniFile {
public:
    IniFile();
    ~IniFile();
    IniFile(IniFile&&) noexcept;
    IniFile& operator=(IniFile&&) noexcept;

    // Loads `path`; a missing or unreadable file gives an empty set of keys.
    // Returns true when the file was read.
    bool load(const std::string& path);

    long get_int(const std::string& section, const std::string& key, long fallback) const;
    bool get_bool(const std::string& section, const std::string& key, bool fallback) const;
    std::string get_string(const std::string& section, const std::string& key, const std::string& fallback) const;
    bool has(const std::string& section, const std::string& key) const;
    bool has_section(const std::string& section) const;
    // The keys of a section in file order.
    std::vector<std::string> keys(const std::string& section) const;

    void set_int(const std::string& section, const std::string& key, long value);
    void set_bool(const std::string& section, const std::string& key, bool value);
    void set_string(const std::string& section, const std::string& key, const std::string& value);

    // Writes atomically; returns an empty string on success, else the reason.
    std::string save(const std::string& path) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace zestrano
