/*
 * Writes a file by creating a new, uniquely named hidden file beside the target, writing all
 * bytes, syncing, closing and renaming it over the target. Each failure removes the temporary file
 * and returns strerror's text; success returns an empty string.
 */
#include "common/atomic_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>

#include <fcntl.h>
#include <unistd.h>

namespace zestrano {

namespace {

// Example: "a.txt" becomes ".a.txt.tmp" plus six random hex digits in the same folder. Keeping the
// file in that folder lets rename replace the target in one step.
std::string temp_name_for(const std::filesystem::path& target) {
    std::random_device rd;
    std::uniform_int_distribution<unsigned> dist(0, 0xFFFFFF);
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".tmp%06x", dist(rd));
    auto name = target.filename().string();
    if (name.empty()) name = "file";
    return (target.parent_path() / ("." + name + suffix)).string();
}

std::string system_reason(int err) { return std::strerror(err); }

}  // namespace

std::string write_file_atomically(const std::string& path, std::span<const std::byte> content) {
    const std::filesystem::path target(path);
    const std::string temp = temp_name_for(target);
    // O_EXCL makes open fail rather than reuse an existing file of the same name.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return system_reason(errno);

    std::size_t done = 0;
    while (done < content.size()) {
        const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n < 0) {
            // A write interrupted by a signal is retried; a short write continues from done.
            if (errno == EINTR) continue;
            // errno is saved before close and unlink, which may change it.
            const int err = errno;
            ::close(fd);
            ::unlink(temp.c_str());
            return system_reason(err);
        }
        done += static_cast<std::size_t>(n);
    }
    // fsync makes the new content durable before rename lets it replace the old file.
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        return system_reason(err);
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        return system_reason(err);
    }
    return {};
}

// Views the string's bytes without copying them.
std::string write_file_atomically(const std::string& path, const std::string& content) {
    return write_file_atomically(
        path, std::span<const std::byte>(reinterpret_cast<const std::byte*>(content.data()), content.size()));
}

}  // namespace zestrano
