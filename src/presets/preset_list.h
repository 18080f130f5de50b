#pragma once
// The main window's preset list and the function keys F1..F12 that load the
// first preset whose file name starts with the key's name.
#include <cstdint>
#include <string>

#include "controls/control.h"
#include "presets/preset_file.h"

namespace zestrano {

class PresetList {
public:
    static constexpr const char* kRefreshRow = "PRESETS (Click to refresh list)";
    static constexpr const char* kDownloadRowAtStart = "Download From Internet 2000 presets";
    static constexpr const char* kDownloadRow = "Download From Internet";
    static constexpr int kKeyF1 = 112;  // virtual-key codes F1..F12 are 112..123
    static constexpr int kKeyF12 = 123;

    explicit PresetList(PresetStore& store);

    ListBox ComboBox_PRESETS{"ComboBox_PRESETS"};

    // Window creation: the two fixed rows and the PRESETS/ files.
    void FillAtCreation();
    void ComboBox_PRESETSClick();
    void ComboBox_PRESETSChange();
    // A key released anywhere in the main window.
    void FormKeyUp(int key);
    void QuickLoad(const std::string& prefix);

    // The prefix that key F1..F12 looks for ("F1 " keeps F10..F12 files out).
    static std::string prefix_for_key(int key);
    // The key (1..12) that loads `file_name`, or 0 when no key does.
    static int key_for_file(const std::string& file_name);

    std::int32_t ListRefreshing = 0;
    std::uint8_t QuickLoadQuiet = 0;
    std::int32_t KeyBusy = 0;

private:
    std::string presets_folder() const;
    void add_folder_files();

    PresetStore& store_;
};

}  // namespace zestrano
