/*
 * Tests PresetList, which fills its combo box from the PRESETS folder under the program folder and
 * loads presets by function key or by list row. The fixture saves Gain presets with a given mono
 * slider value through PresetStore, then empties slot 1 so each later load shows up in
 * loaded_mono. Keys match files only from the list as it was last filled, so a file added later
 * loads only after row 0 refreshes the list.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "app/chain_editor.h"
#include "common/program_folder.h"
#include "common/web_links.h"
#include "presets/preset_list.h"
#include "support/recording_dialogs.h"
#include "support/temp_folder.h"

using namespace zestrano;

namespace {

constexpr int F1 = PresetList::kKeyF1;
// F10 is taken as nine codes after F1, so the tests treat the key codes as consecutive.
constexpr int F10 = PresetList::kKeyF1 + 9;

struct PresetKeys : ::testing::Test {
    test::TempFolder home;
    test::RecordingDialogs dialogs;
    Engine engine;
    ChainEditor chain{engine};
    PresetStore store{chain};
    PresetList list{store};

    void SetUp() override {
        set_program_folder(home.path());
        std::filesystem::create_directory(home.file("PRESETS"));
        chain.FillSlotLists();
        chain.RebuildChain();
    }
    // A preset whose slot 1 holds Gain with the mono slider at `mono`.
    void write_preset(const std::string& name, int mono) {
        chain.slot(1).spSkinComboBox.set_item_index(kRowGain);
        chain.slot(1).spSkinCheckRadioBox.set_checked(true);
        dynamic_cast<Slider*>(chain.instance(1)->find("ScrollBar_Gain_Mono"))->set_position(mono);
        ASSERT_EQ(store.SavePreset(home.file("PRESETS/" + name)), "");
        // Emptying slot 1 after the save makes the next load visible through loaded_mono.
        chain.slot(1).spSkinComboBox.set_item_index(0);
    }
    int loaded_mono() {
        Effect* e = chain.instance(1);
        // -1 stands for an empty slot 1, meaning nothing was loaded.
        return e ? dynamic_cast<Slider*>(e->find("ScrollBar_Gain_Mono"))->position() : -1;
    }
};

}  // namespace

TEST_F(PresetKeys, FixedRowsThenFilesAndARefreshRenamesTheDownloadRow) {
    write_preset("b.pre", 10);
    write_preset("A.pre", 20);
    test::write_bytes(home.file("PRESETS/notes.txt"), "x");
    list.FillAtCreation();
    // Two fixed rows come first, then only the .pre files, with "A.pre" ahead of "b.pre".
    // notes.txt is left out.
    EXPECT_EQ(list.ComboBox_PRESETS.items(),
              (std::vector<std::string>{"PRESETS (Click to refresh list)", "Download From Internet 2000 presets",
                                        "A.pre", "b.pre"}));
    // Choosing row 0 refreshes the list, renames the download row, returns the selection to row 0
    // and clears ListRefreshing.
    list.ComboBox_PRESETS.set_item_index(0);
    EXPECT_EQ(list.ComboBox_PRESETS.items()[1], "Download From Internet");
    EXPECT_EQ(list.ComboBox_PRESETS.item_index(), 0);
    EXPECT_EQ(list.ListRefreshing, 0);
}

TEST_F(PresetKeys, F1SkipsF10FilesAndFilesWithoutTheSpace) {
    write_preset("F1Clean.pre", 11);
    write_preset("F10 - Lead.pre", 10);
    write_preset("F1 - Clean.pre", 1);
    list.FillAtCreation();
    // F1 must pick "F1 - Clean.pre", not the F10 file and not "F1Clean.pre", which lacks the
    // space.
    list.FormKeyUp(F1);
    EXPECT_EQ(loaded_mono(), 1);
    list.FormKeyUp(F10);
    EXPECT_EQ(loaded_mono(), 10);
    EXPECT_TRUE(dialogs.informations.empty());  // keys load without the message
    EXPECT_EQ(PresetList::key_for_file("F1 - Clean.pre"), 1);
    EXPECT_EQ(PresetList::key_for_file("F10 - Lead.pre"), 10);
    EXPECT_EQ(PresetList::key_for_file("F1Clean.pre"), 0);
}

TEST_F(PresetKeys, TheSameKeyTwiceLoadsOnce) {
    write_preset("F2 - Crunch.pre", 2);
    list.FillAtCreation();
    list.FormKeyUp(F1 + 1);
    Effect* first = chain.instance(1);
    list.FormKeyUp(F1 + 1);
    // The unchanged instance pointer shows that the second press of the same key did not reload.
    EXPECT_EQ(chain.instance(1), first);
}

TEST_F(PresetKeys, AFileAddedAfterTheLastRefreshLoadsOnlyAfterARefresh) {
    list.FillAtCreation();
    write_preset("F3 - New.pre", 3);
    list.FormKeyUp(F1 + 2);
    // The file was written after FillAtCreation, so F3 finds nothing until the list is refreshed.
    EXPECT_EQ(loaded_mono(), -1);
    list.ComboBox_PRESETS.set_item_index(0);  // click on the refresh row
    list.FormKeyUp(F1 + 2);
    EXPECT_EQ(loaded_mono(), 3);
}

TEST_F(PresetKeys, ChoosingFromTheListShowsTheMessageRowOneOpensTheSite) {
    write_preset("x.pre", 7);
    list.FillAtCreation();
    list.ComboBox_PRESETS.set_item_index(2);
    EXPECT_EQ(loaded_mono(), 7);
    ASSERT_EQ(dialogs.informations.size(), 1u);
    // Choosing a file row loads it and shows this one message.
    EXPECT_EQ(dialogs.informations[0], "You can download additional presets from " + product_web_site());

    chain.slot(1).spSkinComboBox.set_item_index(0);
    // Row 1 opens the site and loads nothing, so slot 1, emptied just before, stays empty.
    list.ComboBox_PRESETS.set_item_index(1);
    EXPECT_EQ(dialogs.addresses, (std::vector<std::string>{product_web_site()}));
    EXPECT_EQ(loaded_mono(), -1);
}

TEST_F(PresetKeys, KeysOutsideF1ToF12AndBusyKeysDoNothing) {
    write_preset("F1 - A.pre", 1);
    list.FillAtCreation();
    list.FormKeyUp('A');
    // A nonzero KeyBusy makes even F1 do nothing, and 'A' is outside F1 to F12.
    list.KeyBusy = 1;
    list.FormKeyUp(F1);
    EXPECT_EQ(loaded_mono(), -1);
}
