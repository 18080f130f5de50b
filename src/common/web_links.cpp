#include "common/web_links.h"

#include "common/program_folder.h"

namespace zestrano {

namespace {
std::string local_page(const char* name) { return "file://" + in_program_folder(std::string("html/") + name); }
}  // namespace

std::string product_web_site() { return local_page("index.htm"); }

// Builds a fresh list on every call; the menu takes entries in this order and starts its second
// column at the entry whose new_column is true.
std::vector<MenuLink> help_menu_links() {
    return {
        {"Audio File Editor / Convertor (wav / mp3)", local_page("audio_editors.htm"), "wave", false},
        {"Guitar Power! (tabs, chords dictionary)", "https://en.wikipedia.org/wiki/TuxGuitar", "tabs", false},
        {"Best Guitar Sites", "https://en.wikipedia.org/wiki/Guitar", "star", false},
        {"Top 100 guitars", "https://en.wikipedia.org/wiki/List_of_guitar_manufacturers", "guitar", false},
        {"Top 50 guitar sites", "https://en.wikipedia.org/wiki/Outline_of_guitars", "star", false},
        {"Zestrano HELP FOR VERY BEGINERS!", local_page("beginners.htm"), "help", true},
        {product_web_site(), product_web_site(), "home", false},
        {"Digital Home Recording Studio on PC", local_page("home_recording.htm"), "mic", false},
        {"Creating professional guitar sound on PC", local_page("guitar_sound.htm"), "amp", false},
        {"5000 presets for Zestrano 3", local_page("presets.htm"), "preset", false},
        {"Best Distortion Pedals", "https://en.wikipedia.org/wiki/Distortion_(music)", "pedal", false},
        {"JOIN Zestrano User Group, 9000 members!", local_page("user_group.htm"), "group", false},
    };
}

}  // namespace zestrano
