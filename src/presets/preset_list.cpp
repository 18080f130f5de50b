/*
 * Drives the preset list, whose rows 0 and 1 are fixed (refresh and download) and whose remaining
 * rows are the *.pre names found in the PRESETS folder. Clicking row 0 rebuilds the list, clicking
 * row 1 opens the product site, and choosing a file row loads it through the PresetStore. A
 * function key selects the first file whose name starts with that key's prefix, and the list's
 * change handler then loads it without the information message.
 */
#include "presets/preset_list.h"

#include "common/dialogs.h"
#include "common/folder_search.h"
#include "common/program_folder.h"
#include "common/web_links.h"

namespace zestrano {

PresetList::PresetList(PresetStore& store) : store_(store) {
    ComboBox_PRESETS.on_click = [this] { ComboBox_PRESETSClick(); };
    ComboBox_PRESETS.on_change = [this] { ComboBox_PRESETSChange(); };
}

std::string PresetList::presets_folder() const { return in_program_folder("PRESETS"); }

void PresetList::add_folder_files() {
    for (std::string& name : search_folder(presets_folder(), "*.pre")) ComboBox_PRESETS.add(std::move(name));
}

void PresetList::FillAtCreation() {
    ComboBox_PRESETS.clear();
    ComboBox_PRESETS.add(kRefreshRow);
    ComboBox_PRESETS.add(kDownloadRowAtStart);
    add_folder_files();
}

void PresetList::ComboBox_PRESETSClick() {
    if (ListRefreshing == 1) return;
    const int index = ComboBox_PRESETS.item_index();
    if (index == 0) {
        // ListRefreshing makes clicks raised while the list is cleared and refilled return at
        // once; the final set_item_index(0) selects a fixed row, which the change handler ignores.
        ListRefreshing = 1;
        ComboBox_PRESETS.clear();
        ComboBox_PRESETS.add(kRefreshRow);
        ComboBox_PRESETS.add(kDownloadRow);
        add_folder_files();
        ComboBox_PRESETS.set_item_index(0);
        ListRefreshing = 0;
    } else if (index == 1) {
        dialogs().open_address(product_web_site());
    }
}

void PresetList::ComboBox_PRESETSChange() {
    const int index = ComboBox_PRESETS.item_index();
    if (index <= 1) return;  // the fixed rows, or no entry (a key found a file not listed yet)
    store_.LoadPreset(presets_folder() + "/" + ComboBox_PRESETS.text());
    if (!QuickLoadQuiet) dialogs().show_information("You can download additional presets from " + product_web_site());
}

std::string PresetList::prefix_for_key(int key) {
    if (key == kKeyF1) return "F1 ";
    // Key 121 gives "F" + (121 - 112 + 1) = "F10"; only F1 gets a trailing space.
    if (key > kKeyF1 && key <= kKeyF12) return "F" + std::to_string(key - kKeyF1 + 1);
    return {};
}

int PresetList::key_for_file(const std::string& file_name) {
    // The key whose search finds the name: longer prefixes first, so F10 wins over F1.
    for (int key = kKeyF12; key >= kKeyF1; --key) {
        if (matches_pattern(file_name, prefix_for_key(key) + "*.pre")) return key - kKeyF1 + 1;
    }
    return 0;
}

void PresetList::FormKeyUp(int key) {
    // KeyBusy turns a key-up that arrives while a quick load is still running into a no-op.
    if (KeyBusy == 1) return;
    KeyBusy = 1;
    if (key >= kKeyF1 && key <= kKeyF12) QuickLoad(prefix_for_key(key));
    KeyBusy = 0;
}

void PresetList::QuickLoad(const std::string& prefix) {
    const auto found = search_folder(presets_folder(), prefix + "*.pre");
    if (found.empty()) return;
    // QuickLoadQuiet stays 1 across the selection, so a load it starts shows no information
    // message; a found name that is not in the list selects index -1, which loads nothing.
    QuickLoadQuiet = 1;
    const auto& items = ComboBox_PRESETS.items();
    int index = -1;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i] == found.front()) {
            index = static_cast<int>(i);
            break;
        }
    }
    ComboBox_PRESETS.set_item_index(index);
    QuickLoadQuiet = 0;
}

}  // namespace zestrano
