/*
 * Tests PresetStore's binary preset files through a real Engine and ChainEditor whose slot lists
 * and chain are built before each test. gain_in fetches a slot's effect as the Gain form, and
 * file_with writes a record that sets only the version, slot 1's row and slot 1's on flag. The
 * tests pin record byte offsets, save-then-load round trips, row mapping for old versions and the
 * handling of short, missing, long and out-of-catalogue files. They also check that a failed save
 * leaves other files alone.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "app/chain_editor.h"
#include "effects/gain/gain.h"
#include "presets/preset_file.h"
#include "support/temp_folder.h"

using namespace zestrano;

namespace {

struct Presets : ::testing::Test {
    test::TempFolder dir;
    Engine engine;
    ChainEditor chain{engine};
    PresetStore store{chain};

    void SetUp() override {
        chain.FillSlotLists();
        chain.RebuildChain();
    }
    // dynamic_cast gives nullptr when the slot holds no instance or holds an effect other than
    // Gain.
    Tgain_form* gain_in(int n) { return dynamic_cast<Tgain_form*>(chain.instance(n)); }
    std::int32_t int_at(const std::string& bytes, std::size_t offset) {
        std::int32_t v;
        std::memcpy(&v, bytes.data() + offset, 4);
        return v;
    }
    // The version goes at byte 2, slot 1's row at byte 4 and slot 1's on flag at byte 132, and
    // every other byte stays zero. size lets a test write a file shorter or longer than one
    // record.
    std::string file_with(std::int16_t version, std::int32_t slot1_row, std::size_t size = PresetRecord::kSize) {
        std::string bytes(size, '\0');
        std::memcpy(bytes.data() + 2, &version, 2);
        std::memcpy(bytes.data() + 4, &slot1_row, 4);
        const std::int32_t on = 1;
        std::memcpy(bytes.data() + 132, &on, 4);
        const std::string path = dir.file("p.pre");
        test::write_bytes(path, bytes);
        return path;
    }
};

}  // namespace

TEST_F(Presets, GainInSlotOneSwitchedOnHasTheDocumentedBytes) {
    chain.slot(1).spSkinComboBox.set_item_index(kRowGain);
    chain.slot(1).spSkinCheckRadioBox.set_checked(true);
    const auto path = dir.file("gain.pre");
    ASSERT_EQ(store.SavePreset(path), "");
    const std::string bytes = test::read_bytes(path);
    // 13188 equals 260 + 32 × 404, the area offset used here plus 32 areas of 404 bytes.
    ASSERT_EQ(bytes.size(), 13188u);
    std::int16_t version;
    std::memcpy(&version, bytes.data() + 2, 2);
    EXPECT_EQ(version, 303);
    // Slot 1's row is stored as 13 for Gain.
    EXPECT_EQ(int_at(bytes, 4), 13);
    EXPECT_EQ(int_at(bytes, 132), 1);
    // Word 3 of slot 1's area, at bytes 260 + 12, holds 117117 for a newly chosen Gain.
    EXPECT_EQ(int_at(bytes, 260 + 3 * 4), 117117);
    EXPECT_EQ(int_at(bytes, 8), 0);    // slot 2 empty
    EXPECT_EQ(int_at(bytes, 136), 0);  // and off
    EXPECT_EQ(store.CurrentPresetPath(), "");  // saving does not change it
}

TEST_F(Presets, SaveThenLoadGivesFreshInstancesWithTheSameSettings) {
    chain.slot(2).spSkinComboBox.set_item_index(kRowGain);
    chain.slot(2).spSkinCheckRadioBox.set_checked(true);
    gain_in(2)->ScrollBar_Gain_Mono.set_position(70);
    gain_in(2)->ScrollBar_SimpleChorus.set_position(7);
    const auto path = dir.file("a.pre");
    ASSERT_EQ(store.SavePreset(path), "");

    store.LoadPreset(path);
    ASSERT_NE(gain_in(2), nullptr);
    EXPECT_EQ(gain_in(2)->ScrollBar_Gain_Mono.position(), 70);
    // chorus_length is derived from the chorus slider, so the load has to rebuild derived state as
    // well as restore slider positions.
    EXPECT_EQ(gain_in(2)->chorus_length, 187);
    EXPECT_EQ(chain.slot(2).spSkinCheckRadioBox.caption(), "On");
    EXPECT_EQ(store.CurrentPresetPath(), path);
    // After a successful load, preset_gate reports true.
    EXPECT_TRUE(engine.preset_gate());

    gain_in(2)->ScrollBar_Gain_Mono.set_position(10);
    // Loading the same path again still reapplies the file and undoes the change to 10.
    store.LoadPreset(path);
    EXPECT_EQ(gain_in(2)->ScrollBar_Gain_Mono.position(), 70);

    // A file saved again from the loaded chain has the same 16 slots.
    const auto again = dir.file("b.pre");
    ASSERT_EQ(store.SavePreset(again), "");
    EXPECT_EQ(test::read_bytes(again), test::read_bytes(path));
}

TEST_F(Presets, OldVersionsMapTheirRows) {
    // For version 302, row 1 is mapped to Gain. For 303, row 1 is taken as it stands, which is the
    // noise gate, while map_old_row leaves 14 unchanged.
    store.LoadPreset(file_with(302, 1));
    EXPECT_EQ(chain.slot(1).spSkinComboBox.text(), "Gain");
    EXPECT_EQ(chain.table().row[0], kRowGain);
    store.LoadPreset(file_with(303, 1));
    EXPECT_EQ(chain.slot(1).spSkinComboBox.text(), "noise gate");
    EXPECT_EQ(map_old_row(14), 14);
}

TEST_F(Presets, ShortOrMissingFilesChangeNothingLongFilesLoadTheirFirstRecord) {
    chain.slot(1).spSkinComboBox.set_item_index(kRowGain);
    gain_in(1)->ScrollBar_Gain_Mono.set_position(70);  // marks the instance
    // 13187 bytes is one byte short of a record, so this file is ignored, like the missing file
    // after it, and the current path stays empty.
    store.LoadPreset(file_with(303, 0, 13187));
    store.LoadPreset(dir.file("missing.pre"));
    EXPECT_EQ(gain_in(1)->ScrollBar_Gain_Mono.position(), 70);
    EXPECT_EQ(store.CurrentPresetPath(), "");

    // A 20000-byte file loads from its first record. The slider no longer reads 70 because a new
    // Gain instance replaces the marked one.
    store.LoadPreset(file_with(303, kRowGain, 20000));
    ASSERT_NE(gain_in(1), nullptr);
    EXPECT_NE(gain_in(1)->ScrollBar_Gain_Mono.position(), 70);
    EXPECT_EQ(chain.slot(1).spSkinComboBox.text(), "Gain");
    EXPECT_EQ(chain.table().on[0], 1);
}

TEST_F(Presets, RowsOutsideTheCatalogueSelectTheEmptyRow) {
    // 14, -1 and 1000000 all fall outside the catalogue for version 303, so each selects the empty
    // row and leaves slot 1 without an instance.
    for (std::int32_t row : {14, -1, 1000000}) {
        chain.slot(1).spSkinComboBox.set_item_index(kRowGain);
        store.LoadPreset(file_with(303, row));
        EXPECT_EQ(chain.slot(1).spSkinComboBox.text(), "--- select ---") << row;
        EXPECT_EQ(chain.instance(1), nullptr);
    }
}

TEST_F(Presets, UnsavedAreasKeepTheValuesOfTheFileLoadedLast) {
    const auto path = file_with(303, kRowGain);
    std::string bytes = test::read_bytes(path);
    // Byte 0 and slot 21's area are not written from the chain, so the save below must reproduce
    // them from the file loaded last.
    bytes[0] = 'Z';
    bytes[PresetRecord::kAreasOffset + 20 * 404] = 'Q';  // slot 21's area
    test::write_bytes(path, bytes);
    store.LoadPreset(path);
    const auto out = dir.file("out.pre");
    ASSERT_EQ(store.SavePreset(out), "");
    const std::string saved = test::read_bytes(out);
    EXPECT_EQ(saved[0], 'Z');
    EXPECT_EQ(saved[PresetRecord::kAreasOffset + 20 * 404], 'Q');
}

TEST_F(Presets, AFailedSaveKeepsTheOldFile) {
    const auto path = dir.file("keep.pre");
    test::write_bytes(path, "precious");
    // Saving into folders that do not exist returns an error text, and the existing file keeps its
    // contents.
    const auto missing_folder = dir.file("no/such/folder.pre");
    EXPECT_NE(store.SavePreset(missing_folder), "");
    EXPECT_EQ(test::read_bytes(path), "precious");
}
