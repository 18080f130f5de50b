/*
 * Decides and remembers the folder that program files are resolved against; program_folder
 * resolves it lazily on first use unless set_program_folder stored one.
 */
#include "common/program_folder.h"

#include <cstdlib>
#include <filesystem>

namespace zestrano {

namespace {
std::string& current_folder() {
    static std::string folder;
    return folder;
}
}  // namespace

std::string executable_folder() {
    std::error_code ec;
    // On Linux /proc/self/exe links to the running binary; if it cannot be read, the working
    // directory is used.
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return std::filesystem::current_path().string();
    return exe.parent_path().string();
}

std::string resolve_program_folder(const std::string& home_option) {
    // Relative paths become absolute from the working directory and are normalised: '../z' from
    // /home/u/bin gives /home/u/z.
    if (!home_option.empty()) return std::filesystem::absolute(home_option).lexically_normal().string();
    if (const char* env = std::getenv("ZESTRANO_HOME"); env && *env)
        return std::filesystem::absolute(env).lexically_normal().string();
    return executable_folder();
}

const std::string& program_folder() {
    // An empty value, including one set to '', is resolved again here.
    if (current_folder().empty()) current_folder() = resolve_program_folder({});
    return current_folder();
}

void set_program_folder(std::string folder) { current_folder() = std::move(folder); }

std::string in_program_folder(const std::string& name) {
    return (std::filesystem::path(program_folder()) / name).string();
}

}  // namespace zestrano
