#pragma once
// Writes user files so that a failed write never destroys the old file:
// the content goes to a temporary file in the same folder, is flushed to disk
// and then renamed over the target.
#include <cstddef>
#include <span>
#include <string>

namespace zestrano {

// Returns an empty string on success, else the system's reason.
std::string write_file_atomically(const std::string& path, std::span<const std::byte> content);
std::string write_file_atomically(const std::string& path, const std::string& content);

}  // namespace zestrano
