/*
 * Wraps a SimpleIni document behind a pimpl so the header stays free of the library. load clears
 * earlier content before reading, getters parse the stored text and fall back to the caller's
 * default when a key is missing or unparsable, setters store text, and save formats the whole
 * document and writes it through write_file_atomically, returning its result.
 */
#include "common/ini_file.h"

#include <SimpleIni.h>

#include <cerrno>
#include <cstdlib>

#include "common/atomic_file.h"

namespace zestrano {

struct IniFile::Impl {
    // The arguments turn off UTF-8 mode, duplicate keys and multi-line values.
    CSimpleIniA ini{false, false, false};
};

// Saved lines are written as key=value with no spaces around '='.
IniFile::IniFile() : impl_(std::make_unique<Impl>()) { impl_->ini.SetSpaces(false); }
IniFile::~IniFile() = default;
IniFile::IniFile(IniFile&&) noexcept = default;
IniFile& IniFile::operator=(IniFile&&) noexcept = default;

bool IniFile::load(const std::string& path) {
    // Reset first, so a failed load leaves no keys from an earlier file.
    impl_->ini.Reset();
    return impl_->ini.LoadFile(path.c_str()) >= 0;
}

bool IniFile::has(const std::string& section, const std::string& key) const {
    return impl_->ini.GetValue(section.c_str(), key.c_str(), nullptr) != nullptr;
}

bool IniFile::has_section(const std::string& section) const {
    // GetSectionSize gives -1 for a missing section, so an empty but present section still counts.
    return impl_->ini.GetSectionSize(section.c_str()) >= 0;
}

std::vector<std::string> IniFile::keys(const std::string& section) const {
    CSimpleIniA::TNamesDepend names;
    impl_->ini.GetAllKeys(section.c_str(), names);
    // GetAllKeys returns no defined order; sorting by LoadOrder restores file order.
    names.sort(CSimpleIniA::Entry::LoadOrder());
    std::vector<std::string> out;
    for (const auto& n : names) out.emplace_back(n.pItem);
    return out;
}

long IniFile::get_int(const std::string& section, const std::string& key, long fallback) const {
    const char* v = impl_->ini.GetValue(section.c_str(), key.c_str(), nullptr);
    if (!v) return fallback;
    char* end = nullptr;
    errno = 0;
    const long n = std::strtol(v, &end, 10);
    // strtol skips leading whitespace and takes a sign; no digits or overflow falls back. '42 '
    // gives 42, while '4x' and '' give the fallback.
    if (end == v || errno == ERANGE) return fallback;
    while (*end == ' ' || *end == '\t' || *end == '\r') ++end;
    if (*end != '\0') return fallback;
    return n;
}

bool IniFile::get_bool(const std::string& section, const std::string& key, bool fallback) const {
    const char* v = impl_->ini.GetValue(section.c_str(), key.c_str(), nullptr);
    if (!v) return fallback;
    const std::string s(v);
    if (s == "1" || s == "true" || s == "True" || s == "yes") return true;
    // Only these exact spellings count; 'TRUE' or 'on' returns the fallback.
    if (s == "0" || s == "false" || s == "False" || s == "no") return false;
    return fallback;
}

std::string IniFile::get_string(const std::string& section, const std::string& key,
                                const std::string& fallback) const {
    const char* v = impl_->ini.GetValue(section.c_str(), key.c_str(), nullptr);
    return v ? std::string(v) : fallback;
}

void IniFile::set_int(const std::string& section, const std::string& key, long value) {
    impl_->ini.SetValue(section.c_str(), key.c_str(), std::to_string(value).c_str());
}

void IniFile::set_bool(const std::string& section, const std::string& key, bool value) {
    impl_->ini.SetValue(section.c_str(), key.c_str(), value ? "1" : "0");
}

void IniFile::set_string(const std::string& section, const std::string& key, const std::string& value) {
    impl_->ini.SetValue(section.c_str(), key.c_str(), value.c_str());
}

std::string IniFile::save(const std::string& path) const {
    std::string text;
    // false leaves the UTF-8 signature out of the text.
    if (impl_->ini.Save(text, false) < 0) return "cannot format the settings";
    return write_file_atomically(path, text);
}

}  // namespace zestrano
