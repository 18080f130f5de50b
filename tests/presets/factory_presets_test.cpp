// Every factory preset: its text form builds back to the same bytes, the demo
// riff rendered through it stays finite and within full scale, and each
// function key finds one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <vector>

#include "app/chain_editor.h"
#include "common/demo_riff.h"
#include "common/folder_search.h"
#include "common/program_folder.h"
#include "presets/preset_list.h"
#include "presets/preset_text.h"
#include "support/recording_dialogs.h"
#include "support/temp_folder.h"

using namespace zestrano;

namespace {

// Factory presets are read from the build's bin folder, not from the temporary program folder that
// each test sets up.
const std::string kPresetFolder = test::bin_folder() + "/PRESETS";

std::vector<std::string> factory_presets() {
    std::vector<std::string> paths;
    // search_folder yields bare names, so each one is joined to the folder to give a path that
    // LoadPreset and read_bytes can open.
    for (const auto& name : search_folder(kPresetFolder, "*.pre")) paths.push_back(kPresetFolder + "/" + name);
    return paths;
}

// A fresh program folder, so effects that read or write settings files
// (MTEQ.ini, playback.ini) start from their defaults and leave build/bin
// alone; the backing loop comes along when the build made it.
class FactoryPresets : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string backing = test::bin_folder() + "/demo1.wav";
        // The copy is skipped when the build made no demo1.wav, so the tests still run without the
        // backing loop.
        if (std::filesystem::exists(backing)) std::filesystem::copy_file(backing, home.file("demo1.wav"));
        set_program_folder(home.path());
    }
    test::TempFolder home;
    test::RecordingDialogs dialogs;
};

}  // namespace

TEST_F(FactoryPresets, DumpThenBuildReproducesEveryFile) {
    const auto presets = factory_presets();
    // An empty list would let the loop below pass without checking anything, so at least one
    // preset must exist.
    ASSERT_FALSE(presets.empty());
    for (const auto& path : presets) {
        const std::string bytes = test::read_bytes(path);
        // Each file must be exactly one record long before its bytes are copied into a
        // PresetRecord.
        ASSERT_EQ(bytes.size(), PresetRecord::kSize) << path;
        PresetRecord record;
        std::copy(bytes.begin(), bytes.end(), record.bytes().begin());
        // This is a round trip: the record is dumped to text and parsed back, and byte equality
        // also covers words the text carries raw.
        const PresetBuildResult built = build_preset(dump_preset(record));
        ASSERT_EQ(built.error, "") << path;
        EXPECT_TRUE(built.record.bytes() == record.bytes()) << path;
    }
}

TEST_F(FactoryPresets, DemoRiffStaysFiniteAndWithinFullScale) {
    const std::vector<float> riff = synthesize_demo_riff();
    for (const auto& path : factory_presets()) {
        for (int channels : {1, 2}) {
            // A new engine and chain for each preset and channel count keeps one run's state from
            // carrying into the next.
            Engine engine;
            ChainEditor chain(engine);
            chain.FillSlotLists();
            chain.RebuildChain();
            PresetStore store(chain);
            store.LoadPreset(path);
            ASSERT_EQ(store.CurrentPresetPath(), path);
            float peak = 0.0f;
            bool finite = true;
            std::vector<float> block(2 * 256);
            // Only whole 256-frame blocks are fed to the engine. For a riff of 1000 samples,
            // blocks start at 0, 256 and 512, then 768 + 256 > 1000 ends the loop and the tail is
            // dropped.
            for (std::size_t done = 0; done + 256 <= riff.size(); done += 256) {
                for (int i = 0; i < 256; ++i)
                    for (int c = 0; c < channels; ++c) block[i * channels + c] = riff[done + i] * 32768.0f;
                engine.EngineCallback(256, 48000, channels, block.data());
                for (int i = 0; i < 256 * channels; ++i) {
                    finite = finite && std::isfinite(block[i]);
                    peak = std::max(peak, std::abs(block[i]));
                }
            }
            EXPECT_TRUE(finite) << path << " channels " << channels;
            // A peak above zero catches a preset that silences the signal entirely.
            EXPECT_GT(peak, 0.0f) << path << " channels " << channels;
            // The limit matches the 32768 scaling of the input, so a preset may not push the riff
            // past full scale.
            EXPECT_LE(peak, 32768.0f) << path << " channels " << channels;
        }
    }
}

TEST_F(FactoryPresets, EveryFunctionKeyFindsOneAndF9HoldsTheStartDefault) {
    std::set<int> keys;
    for (const auto& name : search_folder(kPresetFolder, "*.pre")) keys.insert(PresetList::key_for_file(name));
    // Names that key_for_file maps to no key add 0 to the set, which this loop never asks for.
    for (int key = 1; key <= 12; ++key) EXPECT_TRUE(keys.count(key)) << "no preset for F" << key;
    // The F9 preset must exist under exactly this file name.
    EXPECT_TRUE(std::filesystem::exists(kPresetFolder + "/F9 - High Gain Distortion Noise Gate.pre"));
}

TEST(PresetText, BadTextGetsALineNumberedMessage) {
    // Each case pairs bad text with a fragment its error must contain. Matching with find lets the
    // full message carry more, such as the "line N:" prefix.
    const std::pair<const char*, const char*> cases[] = {
        {"slot 1 \"No Such\" On\n", "line 1: unknown effect"},
        {"version 303\nslot 17 \"Gain\" On\n", "line 2: slot takes"},
        {"slot 1 \"Gain\" Maybe\n", "On or Off"},
        {"slot 2 \"Gain\" On\nslot 1 \"Gain\" On\n", "ascending"},
        {"slot 1 \"Gain\" On\n  NoSuchControl 5\n", "has no control"},
        {"slot 1 \"Gain\" On\n  ScrollBar_Gain_Mono loud\n", "whole number"},
        {"slot 1 \"Gain\" On\n  word 73 1\n", "word takes"},
        {"  ScrollBar_Gain_Mono 5\n", "after a slot"},
    };
    for (auto [text, message] : cases) {
        const PresetBuildResult r = build_preset(text);
        EXPECT_NE(r.error.find(message), std::string::npos) << text << " -> " << r.error;
    }
}

TEST(PresetText, RawWordsCarryValuesTheControlsDoNotGive) {
    PresetRecord record;
    record.set_version(303);
    record.set_row(0, kRowGain);
    record.set_on(0, 1);
    ParameterRecord area;
    // 3.0f cannot be reached through the slider, so the dump has to write it as a raw word, with
    // 0x40400000 as its bit pattern.
    area.set_float(0, 3.0f);  // a mono factor off the slider's law
    area.set_int(3, 117117);
    area.set_int(5, 50);
    area.set_int(6, 50);
    area.set_int(7, 50);
    area.set_int(8, 50);
    area.set_int(9, 1);
    area.set_float(1, 1.0f);
    area.set_float(2, 1.0f);
    // Word 40 lies beyond what the controls write, yet it must survive the text round trip.
    area.set_int(40, 12345);  // leftovers a file may hold
    record.copy_area_from(0, area);
    const std::string text = dump_preset(record);
    EXPECT_NE(text.find("word 0 0x40400000"), std::string::npos) << text;
    const PresetBuildResult built = build_preset(text);
    ASSERT_EQ(built.error, "");
    // Every word of all 16 slots is compared, so the empty slots must also come back as zero.
    for (int slot = 0; slot < 16; ++slot)
        for (int w = 0; w < ParameterRecord::kPresetWords; ++w)
            ASSERT_EQ(built.record.word(slot, w), record.word(slot, w)) << slot << "/" << w;
}

TEST(PresetText, CommentsMayHoldQuotesAndTheProgramFolderStaysUntouched) {
    test::TempFolder home;
    set_program_folder(home.path());
    // The quoted "Gain" inside a comment must not be parsed as a slot, and a trailing "#" on a
    // slot or control line starts a comment.
    const PresetBuildResult built = build_preset(
        "# \"Gain\" alone, quoted in a comment\nversion 303\nslot 1 \"Gain\" On  # the only slot\n"
        "  ScrollBar_Gain_Mono 60 # a bit louder\nslot 2 \"Distortorton Plus\" Off\n");
    ASSERT_EQ(built.error, "");
    EXPECT_EQ(built.record.row(0), kRowGain);
    // Slot 1's word 6 receives the mono slider value 60 given in the text.
    EXPECT_EQ(built.record.word(0, 6), 60);
    const std::string text = dump_preset(built.record);
    EXPECT_NE(text.find("slot 2 \"Distortorton Plus\" Off"), std::string::npos);
    EXPECT_EQ(program_folder(), home.path());
    // Building from text must leave the temporary program folder empty, so no effect writes its
    // settings files while it is built.
    EXPECT_TRUE(std::filesystem::is_empty(home.path()));  // no MTEQ.ini, no playback.ini
}
