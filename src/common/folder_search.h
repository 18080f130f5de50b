#pragma once
// Folder search over a name pattern ("*.pre", "F1 *.pre"): '*' matches any
// run of characters, '?' one character, letters match without regard to case.
// Names come back sorted (case-insensitively), so the first match is stable.
#include <string>
#include <vector>

namespace zestrano {

bool matches_pattern(const std::string& name, const std::string& pattern);

// Regular files (and links to them) in `folder` whose names match `pattern`;
// an unreadable or missing folder gives an empty list.
std::vector<std::string> search_folder(const std::string& folder, const std::string& pattern);

}  // namespace zestrano
