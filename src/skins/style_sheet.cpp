/*
 * Turns a loaded skin into a Qt style sheet and into the LED meter colours. Every value read from
 * skin.ini is filtered before it reaches the sheet. Colours must be "#rgb" or "#rrggbb" hex. A
 * font family may hold only letters, digits, spaces and hyphens. A picture path may hold no quote,
 * backslash or newline. Any other value falls back to a default colour or drops its rule. Control
 * colours fall back along chains, so a skin that names only a few colours still yields a full
 * sheet. Where a picture exists, it replaces the drawn look of the element it names.
 */
#include "skins/style_sheet.h"

#include <cctype>
#include <sstream>
#include <utility>

namespace zestrano {

namespace {

// Only "#rgb" / "#rrggbb" colours reach the sheet: the INI is outside input.
std::string colour(const Skin& skin, const std::string& section, const std::string& key, const std::string& fallback) {
    // A missing key reads as empty and so takes the fallback. Example: "#1a2B3c" passes, while
    // "1a2b3c" (no '#') and "#12345" (six characters) both give the fallback.
    const std::string v = skin.value(section, key);
    if ((v.size() != 4 && v.size() != 7) || v[0] != '#') return fallback;
    for (std::size_t i = 1; i < v.size(); ++i)
        if (!std::isxdigit(static_cast<unsigned char>(v[i]))) return fallback;
    return v;
}

// A picture as a quoted url, or "" when the skin has none (or points outside its folder).
std::string url(const Skin& skin, const std::string& role) {
    const auto path = skin.picture(role);
    if (!path) return {};
    std::string quoted;
    for (char c : *path) {
        // Any of these characters would end or break the quoted url. Such a path gives no picture
        // at all rather than an escaped one.
        if (c == '"' || c == '\\' || c == '\n') return {};
        quoted += c;
    }
    return "url(\"" + quoted + "\")";
}

// An empty result, from a missing key or from one refused character, leaves font-family out of the
// sheet. For example, "Arial Black" passes and "Arial;" is refused.
std::string font_family(const Skin& skin) {
    std::string f = skin.value("FORMINFO", "font_family");
    for (char c : f)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == ' ' || c == '-')) return {};
    return f;
}

}  // namespace

std::string skin_style_sheet(const Skin& skin) {
    if (!skin.usable) return {};
    const std::string window = colour(skin, "FORMINFO", "window_color", "#303030");
    const std::string text = colour(skin, "FORMINFO", "text_color", "#f0f0f0");
    const std::string button = colour(skin, "SKINOBJECTS", "button_color", "#808080");
    const std::string button_text = colour(skin, "SKINOBJECTS", "button_text_color", "#000000");
    const std::string button_border = colour(skin, "SKINOBJECTS", "button_border_color", "#404040");
    // Fallback chains: the slider falls back to the button colour and the trackbar to the slider.
    // The check box falls back to the text colour. List, edit and menu fall back to the window
    // colour, and their text colours to the text colour.
    const std::string slider = colour(skin, "SKINOBJECTS", "slider_color", button);
    const std::string trackbar = colour(skin, "SKINOBJECTS", "trackbar_color", slider);
    const std::string checkbox = colour(skin, "SKINOBJECTS", "checkbox_color", text);
    const std::string list = colour(skin, "SKINOBJECTS", "list_color", window);
    const std::string list_text = colour(skin, "SKINOBJECTS", "list_text_color", text);
    const std::string label = colour(skin, "SKINOBJECTS", "label_text_color", text);
    const std::string edit = colour(skin, "SKINOBJECTS", "edit_color", window);
    const std::string edit_text = colour(skin, "SKINOBJECTS", "edit_text_color", text);
    const std::string menu = colour(skin, "SKINOBJECTS", "menu_color", window);
    const std::string menu_text = colour(skin, "SKINOBJECTS", "menu_text_color", text);

    // std::stol throws on text that does not start with a number, and the catch leaves 9. "12px"
    // parses as 12, because trailing text is ignored. Values out of range throw as well, and sizes
    // outside 6 to 24 points are reset to 9.
    long size = 9;
    try {
        size = std::stol(skin.value("FORMINFO", "font_size", "9"));
    } catch (...) {
    }
    if (size < 6 || size > 24) size = 9;

    std::ostringstream css;
    css << "QWidget { background-color: " << window << "; color: " << text << "; font-size: " << size << "pt;";
    if (const std::string f = font_family(skin); !f.empty()) css << " font-family: \"" << f << "\";";
    css << " }\n";
    // The background picture applies only to widgets whose skinWindow property is "true", not to
    // every QWidget the first rule colours.
    if (const std::string bg = url(skin, "background"); !bg.empty())
        css << "QWidget[skinWindow=\"true\"] { background-image: " << bg << "; }\n";
    // A transparent background lets the window colour or picture show through behind these
    // widgets.
    css << "QLabel, QCheckBox, QRadioButton, QGroupBox { background: transparent; }\n";
    css << "QLabel { color: " << label << "; }\n";
    css << "QCheckBox, QRadioButton { color: " << checkbox << "; }\n";
    // Indicators: the skin's pictures, else a well in the list colour lit with the button colour.
    for (const char* kind : {"QCheckBox", "QRadioButton"}) {
        const bool check = std::string(kind) == "QCheckBox";
        const std::string on = url(skin, check ? "check_on" : "radio_on");
        const std::string off = url(skin, check ? "check_off" : "radio_off");
        css << kind << "::indicator { width: 13px; height: 13px; }\n";
        // Pictures are used only as a pair. With just one of on and off present, both states are
        // drawn from colours instead.
        if (!on.empty() && !off.empty()) {
            css << kind << "::indicator:checked { image: " << on << "; }\n"
                << kind << "::indicator:unchecked { image: " << off << "; }\n";
        } else {
            // On the 13px indicator, a radius of 7 makes the radio well round, while 2 only
            // softens the check box corners.
            css << kind << "::indicator { border: 1px solid " << button_border << "; background: " << list
                << "; border-radius: " << (check ? 2 : 7) << "px; }\n"
                << kind << "::indicator:checked { background: " << button << "; }\n";
        }
    }
    css << "QPushButton, QToolButton { color: " << button_text << "; background-color: " << button
        << "; border: 1px solid " << button_border << "; border-radius: 3px; padding: 1px 6px;";
    // A border-image with 4px slices keeps the picture's edges and stretches its centre over the
    // plain colours set before it.
    if (const std::string b = url(skin, "button"); !b.empty()) css << " border-image: " << b << " 4 4 4 4 stretch;";
    css << " }\n";
    if (const std::string b = url(skin, "button_down"); !b.empty())
        css << "QPushButton:pressed, QToolButton:pressed { border-image: " << b << " 4 4 4 4 stretch; }\n";
    css << "QPushButton:disabled { color: #808080; }\n";
    // Small arrow buttons (the slot moves) keep their whole face for the arrow.
    css << "QToolButton { padding: 0px; }\n";
    if (const std::string up = url(skin, "arrow_up"); !up.empty())
        css << "QToolButton::up-arrow { image: " << up << "; }\n";
    // down is read once and reused for the combo box arrow further on.
    const std::string down = url(skin, "arrow_down");
    if (!down.empty()) css << "QToolButton::down-arrow { image: " << down << "; }\n";
    const std::string groove = url(skin, "slider_groove");
    const std::string handle = url(skin, "slider_handle");
    css << "QSlider::groove:horizontal { height: 6px; background: " << trackbar << ";";
    if (!groove.empty()) css << " border-image: " << groove << " 0 0 0 0 stretch;";
    css << " }\nQSlider::groove:vertical { width: 6px; background: " << trackbar << "; }\n";
    // The negative margin lets the 16px round handle reach past the 6px groove.
    css << "QSlider::handle { width: 16px; height: 16px; margin: -6px; border-radius: 8px; background: " << slider
        << ";";
    if (!handle.empty()) css << " image: " << handle << ";";
    css << " }\n";
    // Scroll bars: a well between two arrow buttons, the thumb in the slider colour.
    const std::string well = colour(skin, "SKINOBJECTS", "scrollbar_color", edit);
    // The 15px margins make room for the 14px arrow buttons, which subcontrol-origin: margin
    // places inside those margins.
    css << "QScrollBar { background: " << well << "; border: 1px solid " << button_border << "; }\n"
        << "QScrollBar:horizontal { margin: 0px 15px; }\nQScrollBar:vertical { margin: 15px 0px; }\n"
        << "QScrollBar::handle { background: " << slider << "; border: 1px solid " << button_border
        << "; border-radius: 3px; min-width: 12px; min-height: 12px; }\n"
        << "QScrollBar::add-page, QScrollBar::sub-page { background: none; }\n"
        << "QScrollBar::add-line, QScrollBar::sub-line { background: " << button << "; border: 1px solid "
        << button_border << "; subcontrol-origin: margin; }\n"
        << "QScrollBar::add-line:horizontal { width: 14px; subcontrol-position: right; }\n"
        << "QScrollBar::sub-line:horizontal { width: 14px; subcontrol-position: left; }\n"
        << "QScrollBar::add-line:vertical { height: 14px; subcontrol-position: bottom; }\n"
        << "QScrollBar::sub-line:vertical { height: 14px; subcontrol-position: top; }\n";
    const std::pair<const char*, const char*> arrows[] = {{"left-arrow", "arrow_left"},
                                                          {"right-arrow", "arrow_right"},
                                                          {"up-arrow", "arrow_up"},
                                                          {"down-arrow", "arrow_down"}};
    // The arrow_up and arrow_down pictures serve both the tool button arrows above and these
    // scroll bar arrows.
    for (const auto& [part, role] : arrows)
        if (const std::string a = url(skin, role); !a.empty())
            css << "QScrollBar::" << part << " { image: " << a << "; }\n";
    css << "QComboBox { background-color: " << list << "; color: " << list_text << "; border: 1px solid "
        << button_border << "; }\nQComboBox QAbstractItemView { background-color: " << list << "; color: " << list_text
        << "; }\n";
    // The combo box gets its own arrow only when an arrow_down picture exists; otherwise Qt draws
    // its usual drop-down.
    if (!down.empty())
        css << "QComboBox::drop-down { border: none; width: 16px; }\nQComboBox::down-arrow { image: " << down
            << "; }\n";
    css << "QLineEdit { background-color: " << edit << "; color: " << edit_text << "; }\n";
    css << "QMenu { background-color: " << menu << "; color: " << menu_text << "; border: 1px solid " << button_border
        << "; }\nQMenu::item:selected { background-color: " << button << "; color: " << button_text << "; }\n";
    // The help menu's entries are tool buttons: menu rows, not buttons.
    css << "QMenu QToolButton { background: transparent; border: none; border-image: none; color: " << menu_text
        << "; padding: 3px 8px; }\nQMenu QToolButton:hover { background-color: " << button << "; color: " << button_text
        << "; }\n";
    return css.str();
}

// Starts from the LedColours defaults and overrides each colour separately. An unusable skin keeps
// all four defaults, and a bad value keeps the default for that LED only.
LedColours skin_led_colours(const Skin& skin) {
    LedColours c;
    if (!skin.usable) return c;
    c.off = colour(skin, "SKINCONTROLS", "led_off", c.off);
    c.first = colour(skin, "SKINCONTROLS", "led_1", c.first);
    c.second = colour(skin, "SKINCONTROLS", "led_2", c.second);
    c.third = colour(skin, "SKINCONTROLS", "led_3", c.third);
    return c;
}

}  // namespace zestrano
