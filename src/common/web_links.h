#pragma once
// Every web address the program opens, in one table. The product's own pages
// are local pages shipped in the program folder's html/, so they work offline.
#include <string>
#include <vector>

namespace zestrano {

// The product web site (a local page).
std::string product_web_site();

struct MenuLink {
    std::string caption;
    std::string address;  // a local page's file:// address or a public web page
    std::string icon;     // picture name in the main window's image list
    bool new_column;      // the entry starts the menu's second column
};

// The entries of the help menu, in order.
std::vector<MenuLink> help_menu_links();

}  // namespace zestrano
