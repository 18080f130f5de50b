#pragma once
// Unpacking skin archives (zip) into the current-skin folder, safely: the
// archive is untrusted, so entries with absolute paths, ".." components or
// links are refused, the unpacked size is limited, and nothing in the target
// folder changes unless the whole archive unpacked.
#include <cstdint>
#include <string>

namespace zestrano {

constexpr std::uint64_t kMaxSkinUnpackedBytes = 64ull << 20;  // a skin is pictures and an INI
constexpr int kMaxSkinEntries = 4096;

// Extracts `archive` into `folder` (created when missing), replacing files of
// the same name. Returns an empty string on success, else why nothing changed.
std::string unpack_skin_archive(const std::string& archive, const std::string& folder);

// True when a zip entry name may be written below the target folder.
bool safe_entry_name(const std::string& name);

}  // namespace zestrano
