/*
 * Builds the main window model: it hands every transport and slot control to the form, places the
 * preset and skin controls below them, and wires the preset buttons. Start-up runs in two steps,
 * FormCreate from the constructor and FormShow at the first showing; the second fills the device
 * and effect lists, builds the chain, and then restores the saved devices and preset. Closing
 * stops the audio before the settings file is rewritten, and the destructor stops it again in case
 * the window never closed.
 */
#include "app/main_window.h"

#include <array>
#include <filesystem>

#include "audio_io/portaudio_devices.h"
#include "common/dialogs.h"
#include "common/ini_file.h"
#include "common/program_folder.h"

namespace zestrano {

namespace {
// Collects each slot's On/Off box, in slot order, for the skins list.
std::array<Control*, ChainEditor::kSlots> on_off_boxes(ChainEditor& chain) {
    std::array<Control*, ChainEditor::kSlots> boxes{};
    for (int n = 1; n <= ChainEditor::kSlots; ++n)
        boxes[static_cast<std::size_t>(n - 1)] = &chain.slot(n).spSkinCheckRadioBox;
    return boxes;
}
}  // namespace

TForm1::TForm1(std::unique_ptr<AudioDevices> devices)
    : Form("TForm1", kCaption, kClientWidth, kClientHeight),
      devices_(devices ? std::move(devices) : std::make_unique<PortAudioDevices>()),
      transport_(engine_, *devices_),
      skins_(on_off_boxes(chain_), spSkinButton17) {
    // The form takes the transport column and all four controls of every slot row.
    for (Control* c : transport_.controls()) own(*c);
    for (int n = 1; n <= ChainEditor::kSlots; ++n) {
        auto& s = chain_.slot(n);
        own(s.spSkinCheckRadioBox);
        own(s.spSkinComboBox);
        own(s.spSkinButton);
        own(s.spSkinUpDown);
    }
    place(spSkinButton17, 8, 412, 150, 25);
    place(spSkinButton18, 176, 412, 150, 25);
    // Below the slot rows and the transport column: the two lists, the help
    // menu's button, then the banner (kImage1) at the bottom.
    place(preset_list_.ComboBox_PRESETS, 8, 446, 318, 22);
    place(skins_.ComboBox_SKINS, 340, 446, 240, 22);
    place(spSkinMenuButton1, 8, 474, 318, 24);
    place(spSkinLinkLabel4, 340, 478, 240, 16);
    spSkinLinkLabel4.set_visible(false);

    spSkinButton17.on_click = [this] { spSkinButton17Click(); };
    spSkinButton18.on_click = [this] { spSkinButton18Click(); };

    FormCreate();
}

// Stops capture and output while the chain and the devices still exist.
TForm1::~TForm1() { transport_.closing(); }

void TForm1::FormCreate() {
    // The chain and the devices wait for the first showing.
    preset_list_.QuickLoadQuiet = 0;
    skins_.StartUp();
    preset_list_.FillAtCreation();
    // The list shows its first row until something is chosen, as the skins
    // list does; showing it loads nothing and refreshes nothing.
    preset_list_.ComboBox_PRESETS.set_text(PresetList::kRefreshRow);
}

void TForm1::FormShow() {
    IniFile settings;
    settings.load(in_program_folder(kSettingsFile));

    // The lists must be filled before RestoreSettings, which keeps a saved device index only when
    // it falls inside them.
    transport_.FirstShow(settings.get_int(kDevicesSection, "usefastwdm", 0));
    chain_.FillSlotLists();
    chain_.RebuildChain();

    TransportSettings devices;
    // A missing key keeps the TransportSettings default for that field.
    devices.input = static_cast<int>(settings.get_int(kDevicesSection, "input", devices.input));
    devices.output = static_cast<int>(settings.get_int(kDevicesSection, "output", devices.output));
    devices.latency = static_cast<int>(settings.get_int(kDevicesSection, "latency", devices.latency));
    devices.MonoStereo = settings.get_bool(kDevicesSection, "MonoStereo", devices.MonoStereo);
    devices.SampleFreq = static_cast<int>(settings.get_int(kDevicesSection, "SampleFreq", devices.SampleFreq));
    transport_.RestoreSettings(devices);

    load_default_preset(settings.get_string(kPresetSection, "Path", kNoPath));

    for (int n = 1; n <= ChainEditor::kSlots; ++n) {
        Button& tune = chain_.slot(n).spSkinButton;
        tune.set_hint(ChainEditor::kTuneHint);
        tune.set_show_hint(false);
    }
}

void TForm1::load_default_preset(const std::string& saved_path) {
    // An empty path (no preset loaded in the last run) loads nothing at all.
    const std::string path = saved_path == kNoPath ? in_program_folder(kFirstStartPreset) : saved_path;
    std::error_code ec;
    if (!path.empty() && std::filesystem::is_regular_file(path, ec)) presets_.LoadPreset(path);
}

void TForm1::FormClose() {
    // Stops capture if it runs (without STOP's waits) and closes the output.
    transport_.closing();
    save_settings();
}

void TForm1::save_settings() {
    // Keys written by other versions or by hand ("usefastwdm") are kept.
    const std::string path = in_program_folder(kSettingsFile);
    IniFile settings;
    settings.load(path);
    // Only these keys are overwritten; everything else read from the file is written back
    // unchanged.
    const TransportSettings devices = transport_.CurrentSettings();
    settings.set_int(kDevicesSection, "input", devices.input);
    settings.set_int(kDevicesSection, "output", devices.output);
    settings.set_int(kDevicesSection, "latency", devices.latency);
    settings.set_bool(kDevicesSection, "MonoStereo", devices.MonoStereo);
    settings.set_int(kDevicesSection, "SampleFreq", devices.SampleFreq);
    settings.set_string(kPresetSection, "Path", presets_.CurrentPresetPath());
    // save returns an empty string on success, otherwise the reason shown to the user.
    if (const std::string reason = settings.save(path); !reason.empty())
        dialogs().show_error("The settings could not be saved to " + path + ": " + reason);
}

void TForm1::spSkinButton17Click() {
    spSkinButton17.set_enabled(false);
    spSkinButton17.set_caption("Wait...");

    FileDialogRequest request;
    request.title = "Save file";
    request.filter = kPresetFilter;
    request.folder = in_program_folder(kPresetsFolder);
    request.default_extension = "pre";
    if (auto chosen = dialogs().ask_save_file(request)) {
        std::filesystem::path path(*chosen);
        // Adds .pre only when the name has no extension: "clean" becomes "clean.pre", while
        // "clean.txt" is kept.
        if (!path.has_extension()) path += ".pre";
        // A save leaves CurrentPresetPath alone: the chain loaded last is what
        // comes back at the next start.
        if (const std::string reason = presets_.SavePreset(path.string()); !reason.empty())
            dialogs().show_error("The FX chain could not be saved to " + path.string() + ": " + reason);
    }

    spSkinButton17.set_caption("Save FX chain");
    spSkinButton17.set_enabled(true);
}

void TForm1::spSkinButton18Click() {
    spSkinButton18.set_enabled(false);
    spSkinButton18.set_caption("Wait...");

    FileDialogRequest request;
    request.title = "Open file";
    request.filter = kPresetFilter;
    request.folder = in_program_folder(kPresetsFolder);
    // A cancelled dialog loads nothing, but the message below is shown either way.
    if (auto chosen = dialogs().ask_open_file(request)) presets_.LoadPreset(*chosen);
    dialogs().show_information(kLoadedMessage);

    spSkinButton18.set_caption("Load FX chain");
    spSkinButton18.set_enabled(true);
}

void TForm1::FormKeyUp(int key) { preset_list_.FormKeyUp(key); }

void TForm1::Image1Click() { dialogs().open_address(spSkinLinkLabel4.caption()); }

void TForm1::HelpMenuClick(int entry) {
    const auto links = help_menu_links();
    // Entries are 1-based: entry 1 opens links[0]; 0 or anything past the list size is ignored.
    if (entry < 1 || entry > static_cast<int>(links.size())) return;
    dialogs().open_address(links[static_cast<std::size_t>(entry - 1)].address);
}

}  // namespace zestrano
