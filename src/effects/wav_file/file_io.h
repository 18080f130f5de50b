#pragma once
// Plain file access for the WAV effects: a read-only input with positioned
// reads, and an output that is written under a temporary name in the target's
// folder and renamed over the target only when complete, so a failed save
// never leaves a half-written file. Errors are errno values (0 = none).
#include <cstddef>
#include <cstdint>
#include <string>

namespace zestrano {

class InputFile {
public:
    InputFile() = default;
    ~InputFile() { close(); }
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // Opens a regular file for reading; anything else (a folder, a pipe) is refused.
    int open(const std::string& path);
    void close();
    bool is_open() const { return fd_ >= 0; }
    std::int64_t size() const { return size_; }
    // Reads up to `bytes` at `offset`; fewer only at the end of the file.
    // Returns the count read, or -1 with `error` set.
    std::int64_t read_at(std::int64_t offset, void* into, std::size_t bytes, int& error) const;

private:
    int fd_ = -1;
    std::int64_t size_ = 0;
};

class ReplacingFile {
public:
    ReplacingFile() = default;
    ~ReplacingFile() { discard(); }
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // Creates the temporary file beside `target`.
    int create(const std::string& target);
    // Appends; returns the bytes written, fewer than asked with `error` set on failure.
    std::size_t write(const void* data, std::size_t bytes, int& error);
    int write_at(std::int64_t offset, const void* data, std::size_t bytes);
    // Flushes to disk and renames over the target; on failure the temporary is removed.
    int commit();
    // Closes and removes the temporary (nothing happens after a commit).
    void discard();
    const std::string& temporary_path() const { return temp_; }

private:
    int fd_ = -1;
    std::string target_;
    std::string temp_;
};

// The system's text for an errno value.
std::string system_error_text(int error);

}  // namespace zestrano
