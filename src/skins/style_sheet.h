#pragma once
// What a skin means for the toolkit: a style sheet (Qt's syntax) built from
// skin.ini's colours and pictures, and the LED meters' colours. An unusable
// skin gives the empty sheet, which is the plain look.
#include <string>

#include "skins/skin.h"

namespace zestrano {

std::string skin_style_sheet(const Skin& skin);

struct LedColours {
    std::string off = "#303030";
    std::string first = "#40d040";   // below the second threshold
    std::string second = "#40c8e0";  // from the second threshold
    std::string third = "#ff3030";   // from the third threshold
};
LedColours skin_led_colours(const Skin& skin);

}  // namespace zestrano
