#pragma once
// The main window (TForm1) without a toolkit: it owns the engine, the audio
// devices, the transport column, the 16-slot chain editor, the preset store
// with its list and function keys, and the skins list; it holds the preset
// buttons and the web links, and runs the start-up, settings and shutdown
// steps. A desktop view builds its widgets from controls(); tests
// drive the same model directly.
#include <memory>
#include <string>

#include "app/chain_editor.h"
#include "app/transport.h"
#include "audio_io/audio_devices.h"
#include "common/web_links.h"
#include "controls/form.h"
#include "engine/engine.h"
#include "presets/preset_file.h"
#include "presets/preset_list.h"
#include "skins/skin_list.h"

namespace zestrano {

class TForm1 : public Form {
public:
    // Runs FormCreate. The program's folder must be set before. Without
    // `devices` the machine's own are used (PortAudio and the built-in ones).
    explicit TForm1(std::unique_ptr<AudioDevices> devices = nullptr);
    // Stops the devices first if the window was never closed.
    ~TForm1() override;

    Engine& engine() { return engine_; }
    AudioDevices& devices() { return *devices_; }
    Transport& transport() { return transport_; }
    ChainEditor& chain() { return chain_; }
    PresetStore& presets() { return presets_; }
    PresetList& preset_list() { return preset_list_; }
    SkinList& skins() { return skins_; }

    // --- controls (the slot rows come from the chain editor) ---
    Button spSkinButton17{"spSkinButton17", " Save FX chain"};
    Button spSkinButton18{"spSkinButton18", " Load FX chain"};
    // Drops down the help menu (its entries: help_menu_links()); the view
    // owns the menu itself.
    Button spSkinMenuButton1{"spSkinMenuButton1", " HELP, Presets, Skins and FAQ  "};
    // Hidden: its caption is the address the banner opens.
    Label spSkinLinkLabel4{"spSkinLinkLabel4", product_web_site()};

    // --- handlers ---
    void spSkinButton17Click();
    void spSkinButton18Click();
    // A key released while this window is active, whichever control has the
    // focus, as a virtual-key code (F1..F12 are 112..123). The quick preset
    // keys land here.
    virtual void FormKeyUp(int key);
    // The banner opens the hidden link label's address.
    void Image1Click();
    // Entry 1..12 of the help menu opens its address; other numbers do nothing.
    void HelpMenuClick(int entry);

    // The banner picture's place: 468 x 60 pixels near the bottom.
    static constexpr Bounds kImage1{59, 504, 468, 60};

    static constexpr const char* kApplicationTitle = "Zestrano 3";
    static constexpr const char* kCaption = "Zestrano 3.04  (1997..2005)  ";
    static constexpr int kClientWidth = 587;
    static constexpr int kClientHeight = 572;

    static constexpr const char* kSettingsFile = "face.ini";
    static constexpr const char* kDevicesSection = "Wave Devices";
    static constexpr const char* kPresetSection = "Default Preset";
    static constexpr const char* kNoPath = "ERROR";  // "Path" missing from face.ini
    static constexpr const char* kPresetsFolder = "PRESETS";
    static constexpr const char* kFirstStartPreset = "PRESETS/F9 - High Gain Distortion Noise Gate.pre";

    static constexpr const char* kPresetFilter = "Presets|*.pre";
    static constexpr const char* kLoadedMessage =
        "Fast FX chain load: press F1 .. F12.\n"
        "New FX chain presets can be downloaded from the Zestrano web site.";

protected:
    void FormShow() override;
    void FormClose() override;

private:
    void FormCreate();
    void load_default_preset(const std::string& saved_path);
    void save_settings();

    // Destroyed bottom up: the transport stops before the chain and the
    // devices go, and the devices outlive everything that calls them.
    Engine engine_;
    std::unique_ptr<AudioDevices> devices_;
    ChainEditor chain_{engine_};
    PresetStore presets_{chain_};
    Transport transport_;
    PresetList preset_list_{presets_};
    SkinList skins_;
};

}  // namespace zestrano
