#pragma once
#include <string>

namespace zestrano::test {

// A fresh folder under the system's temporary folder, removed at the end.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// Writes `bytes` to `path` (test fixture files).
void write_bytes(const std::string& path, const std::string& bytes);
std::string read_bytes(const std::string& path);

// The folder that holds the built executables (build/bin).
std::string bin_folder();

}  // namespace zestrano::test
