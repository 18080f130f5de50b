#pragma once
// A skin as loaded from temp/skin.ini. Our skin.ini:
//   [VERSION]      skinname=<name>
//   [PICTURES]     <role>=<file in the skin folder>   (background, button, button_down,
//                  slider_groove, slider_handle, check_on, check_off, radio_on,
//                  radio_off, arrow_up, arrow_down, arrow_left, arrow_right, banner)
//   [FORMINFO]     window_color, text_color, font_family, font_size
//   [SKINOBJECTS]  <control kind>_color / _text_color / _border_color
//                  (button, slider, trackbar, checkbox, list, label, edit, menu)
//   [SKINCONTROLS] led_off, led_1, led_2, led_3 (the LED meters' colours)
// Colours are "#rrggbb". A skin without all five sections gives the plain look.
#include <map>
#include <optional>
#include <string>

namespace zestrano {

struct Skin {
    bool usable = false;  // all five sections present
    std::string name;     // [VERSION] skinname
    std::string folder;   // where its pictures are
    std::map<std::string, std::map<std::string, std::string>> sections;

    std::string value(const std::string& section, const std::string& key, const std::string& fallback = {}) const;
    // A picture's full path, only when the file lies inside the skin folder
    // and exists; a name that points elsewhere is not followed.
    std::optional<std::string> picture(const std::string& role) const;
};

// Loads `ini_path`; a missing or incomplete file gives an unusable skin.
Skin load_skin(const std::string& ini_path);

}  // namespace zestrano
