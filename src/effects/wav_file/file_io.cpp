/*
 * POSIX file wrappers. InputFile opens only regular files, records their size and reads with
 * looping pread calls. ReplacingFile creates an exclusive temporary beside the target and writes
 * to it by appending or at offsets. commit then fsyncs, closes and renames it over the target,
 * while discard unlinks it. Failures are reported as errno values.
 */
#include "effects/wav_file/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>

namespace zestrano {

int InputFile::open(const std::string& path) {
    close();
    // Non-blocking so that a named pipe cannot hang the window; refused below.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    // The previous file was already closed above, so a failure leaves the object closed.
    if (fd < 0) return errno;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int err = errno;
        ::close(fd);
        return err;
    }
    // Pipes, devices and sockets get EINVAL, and folders get EISDIR.
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    }
    fd_ = fd;
    // The size is taken once at open and is not refreshed if the file later changes.
    size_ = st.st_size;
    return 0;
}

void InputFile::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    size_ = 0;
}

std::int64_t InputFile::read_at(std::int64_t offset, void* into, std::size_t bytes, int& error) const {
    error = 0;
    if (fd_ < 0) {
        error = EBADF;
        return -1;
    }
    auto* out = static_cast<char*>(into);
    std::size_t done = 0;
    while (done < bytes) {
        // pread leaves the file offset alone, so calls at different offsets do not disturb each
        // other. Short reads loop until the request is met.
        const ssize_t n = ::pread(fd_, out + done, bytes - done, static_cast<off_t>(offset) + static_cast<off_t>(done));
        if (n < 0) {
            if (errno == EINTR) continue;
            error = errno;
            return -1;
        }
        // Zero means end of file: the short count is returned with error still 0.
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<std::int64_t>(done);
}

int ReplacingFile::create(const std::string& target) {
    discard();
    const std::filesystem::path path(target);
    std::string name = path.filename().string();
    // A target ending in a separator has no file name.
    if (name.empty()) return EISDIR;
    std::random_device rd;
    // A six-hex-digit random suffix with up to 16 tries; "a.wav" becomes ".a.wav.tmpXXXXXX" in the
    // same folder. O_EXCL makes a collision fail with EEXIST and retry, while any other error
    // returns at once.
    std::uniform_int_distribution<unsigned> dist(0, 0xFFFFFF);
    for (int attempt = 0; attempt < 16; ++attempt) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, ".tmp%06x", dist(rd));
        const std::string temp = (path.parent_path() / ("." + name + suffix)).string();
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            fd_ = fd;
            target_ = target;
            temp_ = temp;
            return 0;
        }
        if (errno != EEXIST) return errno;
    }
    return EEXIST;
}

std::size_t ReplacingFile::write(const void* data, std::size_t bytes, int& error) {
    error = 0;
    const auto* in = static_cast<const char*>(data);
    std::size_t done = 0;
    while (done < bytes) {
        // Partial writes loop. On an error, the bytes written so far are still returned.
        const ssize_t n = ::write(fd_, in + done, bytes - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = errno;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    return done;
}

int ReplacingFile::write_at(std::int64_t offset, const void* data, std::size_t bytes) {
    const auto* in = static_cast<const char*>(data);
    std::size_t done = 0;
    while (done < bytes) {
        // pwrite does not move the append offset, so earlier bytes such as header sizes can be
        // patched without disturbing later appends.
        const ssize_t n = ::pwrite(fd_, in + done, bytes - done, static_cast<off_t>(offset) + static_cast<off_t>(done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

int ReplacingFile::commit() {
    if (fd_ < 0) return EBADF;
    int err = 0;
    // The first error is kept, and the file's contents are flushed before the name is switched.
    if (::fsync(fd_) != 0) err = errno;
    if (::close(fd_) != 0 && err == 0) err = errno;
    fd_ = -1;
    if (err == 0 && ::rename(temp_.c_str(), target_.c_str()) != 0) err = errno;
    // On any failure the temporary is removed and the target is left as it was.
    if (err != 0) ::unlink(temp_.c_str());
    // Clearing temp_ makes a later discard, including the destructor's, do nothing.
    temp_.clear();
    return err;
}

void ReplacingFile::discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temp_.empty()) ::unlink(temp_.c_str());
    temp_.clear();
}

std::string system_error_text(int error) { return std::strerror(error); }

}  // namespace zestrano
