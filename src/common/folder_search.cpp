/*
 * Case-insensitive glob matching and a sorted listing of one folder's matching regular files.
 * search_folder walks the directory with error codes instead of exceptions, filters each entry
 * through matches_pattern, then sorts the names by their lower-cased characters.
 */
#include "common/folder_search.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace zestrano {

namespace {
char fold(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// A '*' records where it stands and where the name was; on a later mismatch the pattern returns to
// just after it and the name restarts one character further, so the star swallows one more
// character. 'F1 *.pre' on 'f1 lead.pre' matches 'f1 ' by folding, then the star absorbs 'lead'
// until '.pre' lines up.
bool match_from(const char* n, const char* p) {
    // Iterative glob with single-star backtracking: linear in practice.
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*n) {
        if (*p == '*') {
            star = p++;
            resume = n;
        } else if (*p == '?' || (*p && fold(*p) == fold(*n))) {
            ++p;
            ++n;
        } else if (star) {
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (*p == '*') ++p;
    // Trailing stars match the empty rest; an empty pattern matches only an empty name.
    return *p == '\0';
}
}  // namespace

bool matches_pattern(const std::string& name, const std::string& pattern) {
    return match_from(name.c_str(), pattern.c_str());
}

std::vector<std::string> search_folder(const std::string& folder, const std::string& pattern) {
    std::vector<std::string> names;
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec), end;
    // An error opening or stepping the folder ends the loop; names found so far are still sorted
    // and returned.
    for (; !ec && it != end; it.increment(ec)) {
        std::error_code type_ec;
        // This test follows links; an entry whose type cannot be read is skipped.
        if (!it->is_regular_file(type_ec)) continue;
        std::string name = it->path().filename().string();
        if (matches_pattern(name, pattern)) names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                            [](char x, char y) { return fold(x) < fold(y); });
    });
    return names;
}

}  // namespace zestrano
