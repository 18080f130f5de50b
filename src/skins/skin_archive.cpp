/*
 * Unpacks a zip skin archive with libzip in two passes. The first pass checks every entry's name,
 * its link flag and its declared size, and writes nothing. The second pass extracts into a staging
 * folder beside the target, with a random suffix, and counts the bytes actually read. Only after
 * every entry is written are the files renamed one by one into the target folder. Every return
 * after the staging folder exists removes it through cleanup. The archive is opened read-only and
 * is discarded, never written back.
 */
#include "skins/skin_archive.h"

#include <zip.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <vector>

namespace zestrano {

namespace fs = std::filesystem;

// Refuses any name that could land outside the target folder: empty, starting with a slash or
// backslash, holding any backslash or NUL, having a drive letter as its first two characters, or
// having any "/"-separated part that is exactly "..". For example, "a/../b" splits into "a", "..",
// "b" and is refused, while "a/..b" passes because "..b" is not "..". Empty parts, as in "a//b" or
// a trailing slash, are allowed.
bool safe_entry_name(const std::string& name) {
    if (name.empty() || name.front() == '/' || name.front() == '\\') return false;
    if (name.find('\0') != std::string::npos || name.find('\\') != std::string::npos) return false;
    if (name.size() >= 2 && name[1] == ':') return false;  // a drive letter
    std::size_t start = 0;
    // After a trailing slash, start equals size(). substr then yields an empty last part, and the
    // npos break ends the loop.
    while (start <= name.size()) {
        const std::size_t slash = name.find('/', start);
        const std::string part = name.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (part == "..") return false;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return true;
}

namespace {

// zip_discard closes the archive without writing any change back.
struct ZipCloser {
    void operator()(zip_t* z) const { zip_discard(z); }
};
struct ZipFileCloser {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};

// A link is recognised only for entries made on Unix. There the upper 16 bits of the external
// attributes hold the POSIX st_mode, and a file-type field equal to the symbolic-link type marks a
// link. Entries from other systems, and entries whose attributes can't be read, count as not
// links.
bool is_link(zip_t* archive, zip_uint64_t index) {
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &opsys, &attributes) != 0) return false;
    if (opsys != ZIP_OPSYS_UNIX) return false;
    const unsigned mode = attributes >> 16;
    return (mode & 0170000u) == 0120000u;
}

// Gives a sibling of the target with a random number appended, e.g. "temp.unpacking-12345". Being
// beside the target, it usually lies on the same filesystem, which fs::rename needs.
std::string staging_name(const fs::path& folder) {
    std::random_device rd;
    return folder.string() + ".unpacking-" + std::to_string(rd());
}

}  // namespace

std::string unpack_skin_archive(const std::string& archive_path, const std::string& folder) {
    int error = 0;
    // No consistency check of local against central headers: common zip
    // writers (libarchive among them) differ there harmlessly, and every
    // entry's data is still checked by its CRC while it is read.
    std::unique_ptr<zip_t, ZipCloser> archive(zip_open(archive_path.c_str(), ZIP_RDONLY, &error));
    // zip_open reports failure only through the integer code, so the code is wrapped in a
    // zip_error_t to get its message.
    if (!archive) {
        zip_error_t ze;
        zip_error_init_with_code(&ze, error);
        std::string why = zip_error_strerror(&ze);
        zip_error_fini(&ze);
        return "cannot open " + archive_path + ": " + why;
    }
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    // A negative count means libzip failed. Both that and more than kMaxSkinEntries entries are
    // refused before anything is read.
    if (count < 0 || count > kMaxSkinEntries) return "too many entries in " + archive_path;

    // Check every entry before writing anything.
    std::uint64_t total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        if (zip_stat_index(archive.get(), static_cast<zip_uint64_t>(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME))
            return "damaged entry in " + archive_path;
        const std::string name = st.name;
        if (!safe_entry_name(name)) return "refused entry \"" + name + "\" in " + archive_path;
        if (is_link(archive.get(), static_cast<zip_uint64_t>(i))) return "refused link \"" + name + "\" in " + archive_path;
        // Declared sizes are summed as a first, cheap limit. An entry without a declared size adds
        // nothing here; the count of real bytes in the second pass still limits it.
        if (st.valid & ZIP_STAT_SIZE) total += st.size;
        if (total > kMaxSkinUnpackedBytes) return archive_path + " is too large when unpacked";
    }

    const fs::path target(folder);
    const fs::path staging(staging_name(target));
    std::error_code ec;
    fs::create_directories(staging, ec);
    if (ec) return "cannot create " + staging.string() + ": " + ec.message();
    // Reuses ec, so running cleanup overwrites any earlier error code. A caller that needs the
    // message copies it first, as the rename failure below does.
    auto cleanup = [&] { fs::remove_all(staging, ec); };

    std::vector<fs::path> files;
    std::vector<char> buffer(1 << 16);
    std::uint64_t written = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        const std::string name = zip_get_name(archive.get(), static_cast<zip_uint64_t>(i), 0);
        // Lexical normalisation is enough here because the first pass already refused absolute
        // names and ".." parts.
        const fs::path out = staging / fs::path(name).lexically_normal();
        // A name ending in "/" is a directory entry. It is created in staging only and is not
        // added to files, so an empty folder never reaches the target.
        if (!name.empty() && name.back() == '/') {
            fs::create_directories(out, ec);
            continue;
        }
        fs::create_directories(out.parent_path(), ec);
        std::unique_ptr<zip_file_t, ZipFileCloser> entry(zip_fopen_index(archive.get(), static_cast<zip_uint64_t>(i), 0));
        std::ofstream file(out, std::ios::binary);
        if (!entry || !file) {
            cleanup();
            return "cannot unpack \"" + name + "\" from " + archive_path;
        }
        for (;;) {
            const zip_int64_t n = zip_fread(entry.get(), buffer.data(), buffer.size());
            if (n < 0) {
                cleanup();
                return "damaged entry \"" + name + "\" in " + archive_path;
            }
            if (n == 0) break;
            // written counts the bytes actually read across all entries. An entry whose data is
            // larger than its declared size is still stopped at kMaxSkinUnpackedBytes.
            written += static_cast<std::uint64_t>(n);
            if (written > kMaxSkinUnpackedBytes) {
                cleanup();
                return archive_path + " is too large when unpacked";
            }
            file.write(buffer.data(), n);
        }
        // close() flushes the stream, and a failed flush shows in the stream state tested next.
        file.close();
        if (!file) {
            cleanup();
            return "cannot write " + out.string();
        }
        files.push_back(fs::path(name).lexically_normal());
    }

    // Everything unpacked: move the files into place, replacing same names.
    fs::create_directories(target, ec);
    if (ec) {
        cleanup();
        return "cannot create " + target.string() + ": " + ec.message();
    }
    // Each file is renamed on its own and replaces a same-named file in the target. Files already
    // in the target that the archive lacks stay where they are.
    for (const fs::path& rel : files) {
        fs::create_directories((target / rel).parent_path(), ec);
        fs::rename(staging / rel, target / rel, ec);
        if (ec) {
            const std::string why = ec.message();
            cleanup();
            return "cannot move " + rel.string() + " into " + target.string() + ": " + why;
        }
    }
    // Removes the staging tree, which by now holds only the directories the renames left behind.
    cleanup();
    return {};
}

}  // namespace zestrano
