#pragma once
// The product's own web address, in one place.
#include <string>

namespace zestrano {

// The product web site: a page shipped in the program folder, so it works offline.
std::string product_web_site();

}  // namespace zestrano
