/*
 * Tests the main window end to end in a temporary program folder: its layout, what creation loads,
 * the face.ini settings kept across restarts, and saving and loading presets through recorded
 * dialogs. WritesFail lowers the file size limit so every write in its scope fails.
 * ButtonWatchingDialogs notes a button's caption and state at the moment a file dialog is asked
 * for. gain_preset saves a preset from its own engine and chain, so the window under test is
 * untouched by it.
 */
#include "app/main_window.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <memory>

#include "common/ini_file.h"
#include "common/program_folder.h"
#include "common/web_links.h"
#include "effects/gain/gain.h"
#include "support/recording_dialogs.h"
#include "support/temp_folder.h"

using namespace zestrano;

namespace {

// Makes every file write longer than a few bytes fail, even for root.
class WritesFail {
public:
    WritesFail() {
        // With SIGXFSZ ignored, passing the limit makes the write fail with an error instead of
        // ending the process.
        std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit small = saved_;
        // Only the soft limit drops to 4 bytes; the hard limit stays, so the destructor may raise
        // it again.
        small.rlim_cur = 4;
        ::setrlimit(RLIMIT_FSIZE, &small);
    }
    ~WritesFail() { ::setrlimit(RLIMIT_FSIZE, &saved_); }

private:
    rlimit saved_{};
};

// Records what the preset buttons looked like while their dialog was open.
class ButtonWatchingDialogs : public test::RecordingDialogs {
public:
    // Null means no button is watched and look records nothing.
    const Button* watched = nullptr;
    std::string caption_in_dialog;
    bool enabled_in_dialog = true;

    // The state is noted before answering, that is, while the dialog would be open.
    std::optional<std::string> ask_open_file(const FileDialogRequest& request) override {
        look();
        return RecordingDialogs::ask_open_file(request);
    }
    std::optional<std::string> ask_save_file(const FileDialogRequest& request) override {
        look();
        return RecordingDialogs::ask_save_file(request);
    }

private:
    void look() {
        if (!watched) return;
        caption_in_dialog = watched->caption();
        enabled_in_dialog = watched->enabled();
    }
};

struct MainWindow : ::testing::Test {
    test::TempFolder home;
    ButtonWatchingDialogs dialogs;
    std::unique_ptr<TForm1> form;

    void SetUp() override {
        // The folder is set before any TForm1 exists, so the window reads face.ini and PRESETS
        // from here.
        set_program_folder(home.path());
        std::filesystem::create_directories(home.file("PRESETS"));
    }
    void start() {
        // Some tests create the window without showing it; this one does both.
        form = std::make_unique<TForm1>();
        form->Show();
    }
    // A preset with Gain in slot 1, switched on, at the given mono position.
    std::string gain_preset(const std::string& name, int mono_position) {
        // A separate engine, chain and store, so the window's own chain is never changed by making
        // a preset.
        Engine engine;
        ChainEditor chain{engine};
        PresetStore store{chain};
        chain.FillSlotLists();
        chain.RebuildChain();
        chain.slot(1).spSkinComboBox.set_item_index(kRowGain);
        chain.slot(1).spSkinCheckRadioBox.set_checked(true);
        dynamic_cast<Tgain_form*>(chain.instance(1))->ScrollBar_Gain_Mono.set_position(mono_position);
        const std::string path = home.file(name);
        // Saving is expected to give an empty result.
        EXPECT_EQ(store.SavePreset(path), "");
        return path;
    }
    void write_settings(const std::string& text) { test::write_bytes(home.file("face.ini"), text); }
    Tgain_form* slot1_gain() { return dynamic_cast<Tgain_form*>(form->chain().instance(1)); }
};

}  // namespace

TEST_F(MainWindow, TheWindowDescription) {
    start();
    EXPECT_EQ(form->name(), "TForm1");
    EXPECT_EQ(form->caption(), "Zestrano 3.04  (1997..2005)  ");
    EXPECT_EQ(form->client_width(), 587);
    EXPECT_EQ(form->client_height(), 572);
    EXPECT_EQ(form->spSkinButton17.caption(), " Save FX chain");
    EXPECT_EQ(form->spSkinButton18.caption(), " Load FX chain");
    for (int n = 1; n <= 16; ++n) {
        const Button& tune = form->chain().slot(n).spSkinButton;
        EXPECT_EQ(form->find(tune.name()), &tune);
        // Tune buttons sit 24 pixels apart from 16: slot 16 is at 376.
        EXPECT_EQ(tune.bounds().top, 16 + 24 * (n - 1));
        EXPECT_EQ(tune.hint(), ChainEditor::kTuneHint);
        EXPECT_FALSE(tune.show_hint());
    }
    EXPECT_EQ(form->chain().table().count, 16);
    EXPECT_EQ(form->spSkinMenuButton1.caption(), " HELP, Presets, Skins and FAQ  ");
    EXPECT_FALSE(form->spSkinLinkLabel4.visible());

    // Every visible control and the banner lie inside the client area, none over another.
    std::vector<std::pair<std::string, Bounds>> placed{{"Image1", TForm1::kImage1}};
    for (const Control* c : form->controls())
        if (c->visible() && c->bounds().width > 0) placed.emplace_back(c->name(), c->bounds());
    for (std::size_t i = 0; i < placed.size(); ++i) {
        const auto& [name, b] = placed[i];
        EXPECT_TRUE(b.left >= 0 && b.top >= 0 && b.left + b.width <= 587 && b.top + b.height <= 572) << name;
        for (std::size_t j = i + 1; j < placed.size(); ++j) {
            const Bounds& o = placed[j].second;
            // Two rectangles are apart when one lies wholly left, right, above or below the other;
            // touching edges count as apart, so left 0 width 10 and left 10 pass.
            const bool apart = b.left + b.width <= o.left || o.left + o.width <= b.left || b.top + b.height <= o.top ||
                               o.top + o.height <= b.top;
            EXPECT_TRUE(apart) << name << " overlaps " << placed[j].first;
        }
    }
}

TEST_F(MainWindow, CreationLoadsTheSkinAndFillsBothListsAndTheLinksOpenTheirAddresses) {
    gain_preset("PRESETS/F4 - Funk.pre", 55);
    // Both lists are filled at creation, before any showing.
    form = std::make_unique<TForm1>();  // created, not shown yet
    EXPECT_EQ(form->preset_list().ComboBox_PRESETS.items(),
              (std::vector<std::string>{"PRESETS (Click to refresh list)", "Download From Internet 2000 presets",
                                        "F4 - Funk.pre"}));
    EXPECT_EQ(form->preset_list().ComboBox_PRESETS.text(), "PRESETS (Click to refresh list)");
    // The list shows its first row, which loads no preset.
    EXPECT_EQ(form->chain().instance(1), nullptr);  // showing the first row loaded nothing
    EXPECT_EQ(form->skins().ComboBox_SKINS.items(),
              (std::vector<std::string>{"SKINS", "Download from Internet"}));  // no SKINS folder here
    // No SKINS folder in the temporary folder, so the skin is not usable.
    EXPECT_FALSE(form->skins().current().usable);

    // With the default label the banner opens the product site; once the label holds an address,
    // it opens that one.
    form->Image1Click();
    form->spSkinLinkLabel4.set_caption("https://example.org/banner");
    form->Image1Click();
    // Of these four entries only two open an address, links 0 and 11, and none shows an
    // information box.
    for (int entry : {0, 1, 12, 13}) form->HelpMenuClick(entry);
    EXPECT_EQ(dialogs.addresses,
              (std::vector<std::string>{product_web_site(), "https://example.org/banner", help_menu_links()[0].address,
                                        help_menu_links()[11].address}));
    EXPECT_TRUE(dialogs.informations.empty());
}

TEST_F(MainWindow, TheDefaultPresetFollowsThePathSetting) {
    struct Case {
        const char* what;
        const char* face_ini;  // nullptr: no face.ini
        bool f9_present;
        int expected_mono;  // -1: slot 1 stays empty
        const char* expected_path;
    };
    const Case cases[] = {
        {"first start loads the F9 preset", nullptr, true, 60, "PRESETS/F9 - High Gain Distortion Noise Gate.pre"},
        {"first start without it loads nothing", nullptr, false, -1, ""},
        {"an empty path loads nothing", "[Default Preset]\nPath=\n", true, -1, ""},
        {"the saved path is loaded", "[Default Preset]\nPath=@/other.pre\n", true, 70, "other.pre"},
        {"a missing saved file loads nothing", "[Default Preset]\nPath=@/gone.pre\n", true, -1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts without face.ini and without the F9 preset, whatever an earlier case
        // left.
        std::filesystem::remove(home.file("face.ini"));
        std::filesystem::remove(home.file("PRESETS/F9 - High Gain Distortion Noise Gate.pre"));
        if (c.f9_present) gain_preset("PRESETS/F9 - High Gain Distortion Noise Gate.pre", 60);
        gain_preset("other.pre", 70);
        if (c.face_ini) {
            std::string text = c.face_ini;
            // '@' becomes the temporary folder, so the saved path is absolute.
            if (const auto at = text.find('@'); at != std::string::npos) text.replace(at, 1, home.path());
            write_settings(text);
        }
        start();
        if (c.expected_mono < 0) {
            EXPECT_EQ(form->chain().instance(1), nullptr);
            EXPECT_EQ(form->presets().CurrentPresetPath(), "");
        } else {
            ASSERT_NE(slot1_gain(), nullptr);
            EXPECT_EQ(slot1_gain()->ScrollBar_Gain_Mono.position(), c.expected_mono);
            EXPECT_EQ(form->chain().slot(1).spSkinCheckRadioBox.caption(), "On");
            EXPECT_EQ(form->presets().CurrentPresetPath(), home.file(c.expected_path));
        }
        // The window is destroyed so the next case starts afresh.
        form.reset();
    }
}

TEST_F(MainWindow, ARestartRestoresDevicesLatencyChannelsAndFrequency) {
    start();
    Transport& t = form->transport();
    // First start: device 0 on both sides, limit 35, stereo, 48000 Hz.
    EXPECT_EQ(t.ComboBox_waveIn.item_index(), 0);
    EXPECT_EQ(t.ComboBox_waveOut.item_index(), 0);
    EXPECT_EQ(t.TrackBar_Latency_Porog.position(), 35);
    EXPECT_TRUE(t.cbStereo.checked());
    // Item 3 is 48000 Hz.
    EXPECT_EQ(t.rgSampleRate.item_index(), 3);
    EXPECT_EQ(t.SampleRate, 48000);
    EXPECT_EQ(t.Channels, 2);
    const auto index_of = [](const ListBox& list, const std::string& name) {
        const auto& items = list.items();
        return static_cast<int>(std::find(items.begin(), items.end(), name) - items.begin());
    };
    // Indices are looked up by name rather than assumed.
    const int demo = index_of(t.ComboBox_waveIn, kDemoGuitarInput);
    const int meters = index_of(t.ComboBox_waveOut, kMetersOnlyOutput);
    // Destroyed before face.ini is written, so the next start reads the new file.
    form.reset();

    // SampleFreq=1 chooses item 1, which the test expects to be 32075 Hz.
    write_settings("[Wave Devices]\ninput=" + std::to_string(demo) + "\noutput=" + std::to_string(meters) +
                   "\nlatency=20\nMonoStereo=0\nSampleFreq=1\n");
    start();
    Transport& r = form->transport();
    EXPECT_EQ(r.ComboBox_waveIn.text(), kDemoGuitarInput);
    EXPECT_EQ(r.ComboBox_waveOut.text(), kMetersOnlyOutput);
    EXPECT_EQ(r.TrackBar_Latency_Porog.position(), 20);
    EXPECT_EQ(r.LatencyThreshold, 20);
    EXPECT_FALSE(r.cbStereo.checked());
    EXPECT_EQ(r.Channels, 1);
    EXPECT_EQ(r.rgSampleRate.item_index(), 1);
    EXPECT_EQ(r.SampleRate, 32075);

    // Closing writes the devices' keys in this order and an empty default preset path, since
    // nothing was loaded in this run.
    form->Close();
    const std::string text = test::read_bytes(home.file("face.ini"));
    const std::string expected = "input=" + std::to_string(demo) + "\noutput=" + std::to_string(meters) +
                                 "\nlatency=20\nMonoStereo=0\nSampleFreq=1\n";
    EXPECT_NE(text.find(expected), std::string::npos) << text;
    EXPECT_NE(text.find("[Default Preset]\nPath=\n"), std::string::npos) << text;
}

TEST_F(MainWindow, ClosingWritesThePathAndKeepsOtherKeys) {
    write_settings("[Wave Devices]\nusefastwdm=1\n[Mine]\nkey=value\n");
    start();
    form->Close();
    IniFile ini;
    ASSERT_TRUE(ini.load(home.file("face.ini")));
    EXPECT_TRUE(ini.has("Default Preset", "Path"));
    // The "?" default tells a missing key from an empty value.
    EXPECT_EQ(ini.get_string("Default Preset", "Path", "?"), "");  // nothing was loaded in this run
    // Keys the window does not use survive the rewrite.
    EXPECT_EQ(ini.get_int("Wave Devices", "usefastwdm", 0), 1);
    EXPECT_EQ(ini.get_string("Mine", "key", ""), "value");

    // The next start therefore loads no preset, not even the F9 one.
    gain_preset("PRESETS/F9 - High Gain Distortion Noise Gate.pre", 60);
    form.reset();
    start();
    EXPECT_EQ(form->chain().instance(1), nullptr);
}

TEST_F(MainWindow, AFailedSettingsWriteSaysSoAndKeepsTheOldFile) {
    const std::string old = "[Default Preset]\nPath=\n[Mine]\nkey=value\n";
    write_settings(old);
    start();
    {
        // The limit holds only for Close; leaving the scope restores it before the file is read.
        WritesFail fail;
        form->Close();
    }
    ASSERT_EQ(dialogs.errors.size(), 1u);
    EXPECT_NE(dialogs.errors[0].find("face.ini"), std::string::npos);
    // The failed write leaves the old contents byte for byte.
    EXPECT_EQ(test::read_bytes(home.file("face.ini")), old);
}

TEST_F(MainWindow, SaveAsksForAFileAndWritesTheChain) {
    start();
    form->chain().slot(1).spSkinComboBox.set_item_index(kRowGain);
    form->chain().slot(1).spSkinCheckRadioBox.set_checked(true);
    const std::string loaded = gain_preset("loaded.pre", 80);
    // Loading replaces the chain set up above, so the saved file must equal this preset.
    form->presets().LoadPreset(loaded);

    dialogs.watched = &form->spSkinButton17;
    // Three clicks: a name without an extension, a name with another extension, then a cancel.
    dialogs.save_answers = {home.file("PRESETS/mine"), home.file("PRESETS/other.bin"), std::nullopt};
    for (int i = 0; i < 3; ++i) form->spSkinButton17.click();

    ASSERT_EQ(dialogs.save_requests.size(), 3u);
    const FileDialogRequest& r = dialogs.save_requests[0];
    EXPECT_EQ(r.title, "Save file");
    EXPECT_EQ(r.filter, "Presets|*.pre");
    EXPECT_EQ(r.folder, home.file("PRESETS"));
    // While the dialog is open the button reads "Wait..." and is disabled.
    EXPECT_EQ(dialogs.caption_in_dialog, "Wait...");
    EXPECT_FALSE(dialogs.enabled_in_dialog);
    // Afterwards the caption comes back without its leading space.
    EXPECT_EQ(form->spSkinButton17.caption(), "Save FX chain");
    EXPECT_TRUE(form->spSkinButton17.enabled());

    // A name without an extension gets ".pre"; another extension is kept.
    const std::string saved = test::read_bytes(home.file("PRESETS/mine.pre"));
    // A fixed size; the saved chain must match the loaded preset exactly.
    ASSERT_EQ(saved.size(), 13188u);
    EXPECT_EQ(saved, test::read_bytes(loaded));
    EXPECT_TRUE(std::filesystem::exists(home.file("PRESETS/other.bin")));
    EXPECT_FALSE(std::filesystem::exists(home.file("PRESETS/mine")));
    // Saving does not change which preset counts as current.
    EXPECT_EQ(form->presets().CurrentPresetPath(), loaded);
    EXPECT_TRUE(dialogs.errors.empty());
}

TEST_F(MainWindow, AFailedSaveSaysWhyAndKeepsTheOldFile) {
    start();
    const std::string path = home.file("PRESETS/kept.pre");
    test::write_bytes(path, "old");
    dialogs.save_answers = {path};
    {
        WritesFail fail;
        form->spSkinButton17.click();
    }
    ASSERT_EQ(dialogs.errors.size(), 1u);
    // The error names the file that could not be written.
    EXPECT_NE(dialogs.errors[0].find(path), std::string::npos);
    EXPECT_EQ(test::read_bytes(path), "old");
    // The caption is restored after a failure too.
    EXPECT_EQ(form->spSkinButton17.caption(), "Save FX chain");
}

TEST_F(MainWindow, LoadAsksInThePresetsFolderAndAlwaysShowsTheHint) {
    start();
    const std::string path = gain_preset("PRESETS/a.pre", 65);
    dialogs.watched = &form->spSkinButton18;
    dialogs.open_answers = {path, std::nullopt};

    form->spSkinButton18.click();
    ASSERT_NE(slot1_gain(), nullptr);
    EXPECT_EQ(slot1_gain()->ScrollBar_Gain_Mono.position(), 65);
    EXPECT_EQ(form->presets().CurrentPresetPath(), path);
    EXPECT_EQ(dialogs.caption_in_dialog, "Wait...");
    EXPECT_FALSE(dialogs.enabled_in_dialog);

    slot1_gain()->ScrollBar_Gain_Mono.set_position(10);
    // The second answer is a cancel, so the changed position stays.
    form->spSkinButton18.click();  // cancelled: nothing is read
    EXPECT_EQ(slot1_gain()->ScrollBar_Gain_Mono.position(), 10);

    ASSERT_EQ(dialogs.open_requests.size(), 2u);
    EXPECT_EQ(dialogs.open_requests[0].title, "Open file");
    EXPECT_EQ(dialogs.open_requests[0].filter, "Presets|*.pre");
    EXPECT_EQ(dialogs.open_requests[0].folder, home.file("PRESETS"));
    // One hint per click, even for the cancelled one, each with a single line break.
    ASSERT_EQ(dialogs.informations.size(), 2u);
    EXPECT_TRUE(dialogs.informations[0].starts_with("Fast FX chain load: press F1 .. F12.\n"));
    EXPECT_EQ(std::count(dialogs.informations[0].begin(), dialogs.informations[0].end(), '\n'), 1);
    // The caption is restored once the dialog is done.
    EXPECT_EQ(form->spSkinButton18.caption(), "Load FX chain");
    EXPECT_TRUE(form->spSkinButton18.enabled());
}
