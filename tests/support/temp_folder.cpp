/*
 * Gives tests a private scratch folder that lives exactly as long as a TempFolder object, plus
 * whole-file byte readers and writers and a lookup of the built executables' folder.
 */
#include "support/temp_folder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace zestrano::test {

TempFolder::TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zestrano-test-XXXXXX").string();
    // mkdtemp fills in the trailing X's inside the buffer it is given, so the pattern's own
    // storage is passed and then kept as the folder's path.
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempFolder::~TempFolder() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, ec);
}

void write_bytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string bin_folder() {
    if (const char* dir = std::getenv("ZESTRANO_BIN_DIR")) return dir;
    return "bin";
}

}  // namespace zestrano::test
