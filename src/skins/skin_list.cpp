/*
 * Keeps the main window's skins list and applies the chosen skin. ApplySkin unpacks an archive
 * from the SKINS folder into temp/, then reloads temp/skin.ini into current_ and hands it to
 * on_skin_loaded. List entries 0 and 1 are the title and the web link; archive names follow from
 * index 2. SkinListBusy is set while the click handler rebuilds the list, so change events raised
 * by the rebuild return at once. After each skin is applied, the layout rule moves the sixteen
 * boxes and the save button by kShift to suit the skin.
 */
#include "skins/skin_list.h"

#include <filesystem>

#include "common/dialogs.h"
#include "common/folder_search.h"
#include "common/program_folder.h"
#include "common/web_links.h"
#include "skins/skin_archive.h"

namespace zestrano {

namespace {
std::string temp_folder() { return in_program_folder("temp"); }
std::string temp_ini() { return in_program_folder("temp/skin.ini"); }
std::string skins_folder() { return in_program_folder("SKINS"); }

// Shifts the left edge by dx and the width by dw, keeping top and height. With dx equal to -dw,
// the right edge stays where it was.
void move(Control& c, int dx, int dw) {
    const Bounds b = c.bounds();
    c.set_bounds(b.left + dx, b.top, b.width + dw, b.height);
}
}  // namespace

SkinList::SkinList(std::array<Control*, 16> on_off_boxes, Control& save_button)
    : boxes_(on_off_boxes), save_button_(save_button) {
    ComboBox_SKINS.on_click = [this] { ComboBox_SKINSClick(); };
    ComboBox_SKINS.on_change = [this] { ComboBox_SKINSChange(); };
}

Skin SkinList::load_current() { return load_skin(temp_ini()); }

void SkinList::load_temp() {
    current_ = load_current();
    if (on_skin_loaded) on_skin_loaded(current_);
}

// On a first run temp/skin.ini is missing, so the default archive is unpacked. Its failure message
// is dropped here, but ApplySkin has still run load_temp.
void SkinList::StartUp() {
    if (!std::filesystem::exists(temp_ini()))
        ApplySkin(skins_folder() + "/" + kDefaultArchive);
    else
        load_temp();
    AdjustLayoutForSkin();
    add_archives();
}

std::string SkinList::ApplySkin(const std::string& archive_path) {
    std::string why = unpack_skin_archive(archive_path, temp_folder());
    load_temp();  // a failed unpack re-applies whatever temp/ holds
    return why;
}

// Decides the direction by comparing the skin's name with the current box width, so a second call
// in a row moves nothing. Example: changing to the wide skin from boxes 48 wide moves each box 8
// left and widens it to 56, keeping its right edge, and moves the save button 8 left.
void SkinList::AdjustLayoutForSkin() {
    const bool wide_skin = current_.name == kWideSkin;
    const bool wide_layout = boxes_[0]->bounds().width == kWideBoxWidth;
    if (wide_skin && !wide_layout) {
        for (Control* box : boxes_) move(*box, -kShift, kShift);
        move(save_button_, -kShift, 0);
    } else if (!wide_skin && wide_layout) {
        for (Control* box : boxes_) move(*box, kShift, -kShift);
        move(save_button_, kShift, 0);
    }
}

void SkinList::add_archives() {
    for (std::string& name : search_folder(skins_folder(), "*.zip")) {
        // This suffix test is case-sensitive: only names ending exactly in ".zip" are listed.
        if (name.size() >= 4 && name.compare(name.size() - 4, 4, ".zip") == 0) ComboBox_SKINS.add(std::move(name));
    }
}

void SkinList::ComboBox_SKINSClick() {
    if (SkinListBusy) return;
    // Clicking the title entry rebuilds the list from the folder, which picks up archives added
    // since start-up. SkinListBusy is held around the rebuild so the change handler ignores it.
    if (ComboBox_SKINS.item_index() == 0) {
        SkinListBusy = 1;
        ComboBox_SKINS.clear();
        ComboBox_SKINS.add("SKINS");
        ComboBox_SKINS.add("Download From Internet");
        add_archives();
        ComboBox_SKINS.set_item_index(0);
        SkinListBusy = 0;
    }
    if (ComboBox_SKINS.item_index() == 1) dialogs().open_address(product_web_site());
}

void SkinList::ComboBox_SKINSChange() {
    if (SkinListBusy) return;
    const int index = ComboBox_SKINS.item_index();
    // Indexes 0 and 1 are not archives. From 2 up, the shown text names the archive inside SKINS.
    if (index <= 1) return;
    const std::string why = ApplySkin(skins_folder() + "/" + ComboBox_SKINS.text());
    // The layout is adjusted even when unpacking failed, because ApplySkin has reloaded whatever
    // temp/ now holds.
    AdjustLayoutForSkin();
    if (!why.empty()) {
        dialogs().show_warning("The skin could not be applied: " + why);
        return;
    }
    dialogs().show_information("You can download additional skins from " + product_web_site());
}

}  // namespace zestrano
