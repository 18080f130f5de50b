#pragma once
// The main window's skins list, applying skins and the one layout rule that
// depends on the skin (the "@vuvidore" skin wants wider On/Off boxes).
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "controls/control.h"
#include "skins/skin.h"

namespace zestrano {

class SkinList {
public:
    static constexpr const char* kDefaultArchive = "vizezir.zip";
    static constexpr const char* kWideSkin = "@vuvidore";
    static constexpr int kWideBoxWidth = 56;
    static constexpr int kShift = 8;  // pixels

    // The controls the layout rule moves: the 16 On/Off boxes and " Save FX chain".
    SkinList(std::array<Control*, 16> on_off_boxes, Control& save_button);

    ListBox ComboBox_SKINS{"ComboBox_SKINS", {"SKINS", "Download from Internet"}, 0};
    std::int32_t SkinListBusy = 0;

    // Window creation: unpack the default when temp/skin.ini is missing, else load it;
    // adjust the layout; list SKINS/*.zip.
    void StartUp();
    // Unpacks SKINS/<archive> into temp/ and loads temp/skin.ini. Returns why
    // the archive could not be unpacked (temp/ then stays as it was), or "".
    std::string ApplySkin(const std::string& archive_path);
    void AdjustLayoutForSkin();
    void ComboBox_SKINSClick();
    void ComboBox_SKINSChange();

    const Skin& current() const { return current_; }
    // The current skin as every window loads it at its first showing.
    static Skin load_current();

    // The main window restyles itself when a skin has been loaded.
    std::function<void(const Skin&)> on_skin_loaded;

private:
    void add_archives();
    void load_temp();

    std::array<Control*, 16> boxes_;
    Control& save_button_;
    Skin current_;
};

}  // namespace zestrano
