/*
 * Tests the WAV player effect from file bytes to output blocks. `wav()` builds a RIFF file from a
 * WavSpec whose sizes, chunks and tail can each be bent. `open` writes the file into a temporary
 * program folder and answers the next open dialog with it. `play` hands a float block to
 * Read_wav_file and returns what the player added to it. RecordingDialogs collects every warning
 * and error, so tests check those lists alongside the player's fields, and playback.ini and
 * demo1.wav are read and written in the temporary folder.
 */
#include "effects/read_wav/read_wav.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/chain_editor.h"
#include "common/ini_file.h"
#include "common/program_folder.h"
#include "presets/preset_file.h"
#include "support/recording_dialogs.h"
#include "support/temp_folder.h"

using namespace zestrano;

namespace {

// Copies the four bytes of `v` in host byte order; WAV fields are little-endian, so these files
// match the format only on a little-endian host.
std::string le32(std::uint32_t v) {
    std::string s(4, '\0');
    std::memcpy(s.data(), &v, 4);
    return s;
}
std::string le16(std::uint16_t v) {
    std::string s(2, '\0');
    std::memcpy(s.data(), &v, 2);
    return s;
}

// A WAV file as the player reads it; every part can be bent.
struct WavSpec {
    std::uint16_t channels = 1;
    std::vector<std::int16_t> samples;
    std::uint32_t fmt_size = 16;
    std::string between;                     // chunks between the format block and "data"
    std::optional<std::uint32_t> data_size;  // default: the samples' bytes
    std::string tail;                        // bytes after the samples
};

// Assembles "RIFF", the body size, "WAVE", a PCM format block (tag 1, 48000 Hz, 16 bits), the
// `between` bytes, then "data" with its size, the samples and `tail`. Example: one channel and
// three samples give a 16-byte format block and 6 data bytes, a 42-byte body and a 50-byte file;
// with no samples the file is exactly 44 bytes.
std::string wav(const WavSpec& w) {
    std::string fmt = le16(1) + le16(w.channels) + le32(48000) + le32(48000u * 2 * w.channels) +
                      le16(static_cast<std::uint16_t>(2 * w.channels)) + le16(16);
    // A fmt_size above 16 zero-pads the block, and one below 16 cuts it, so 15 drops the last byte
    // of the bits-per-sample field while the chunk header still declares 15.
    fmt.resize(std::max<std::size_t>(w.fmt_size, 16), '\0');
    fmt.resize(w.fmt_size);
    std::string data(w.samples.size() * 2, '\0');
    std::memcpy(data.data(), w.samples.data(), data.size());
    // An explicit data_size changes only the declared length, not the bytes written, so a file can
    // promise more samples than it holds.
    const std::uint32_t size = w.data_size.value_or(static_cast<std::uint32_t>(data.size()));
    std::string body = "WAVEfmt " + le32(w.fmt_size) + fmt + w.between + "data" + le32(size) + data + w.tail;
    return "RIFF" + le32(static_cast<std::uint32_t>(body.size())) + body;
}

class ReadWav : public ::testing::Test {
protected:
    // Runs after `home` is built, so players created later look for playback.ini and demo1.wav
    // inside the temporary folder.
    ReadWav() { set_program_folder(home.path()); }

    // write_create_defaults is the instance start-up: it writes playback.ini when absent and loads
    // the remembered file, as PlaybackIniPointsNewInstancesAtTheLastFile shows.
    std::unique_ptr<TReadWav> create() {
        auto p = std::make_unique<TReadWav>();
        p->write_create_defaults();
        return p;
    }
    // Opens `bytes` as a file through the "Open wav file" button.
    void open(TReadWav& player, const std::string& bytes, const std::string& name = "x.wav") {
        test::write_bytes(home.file(name), bytes);
        dialogs.open_answers.push_back(home.file(name));
        player.spSkinButton1.click();
    }
    // `block` is taken by value and returned, so the result is the caller's values plus what the
    // player mixed in; frames are size over channels, e.g. {5, 6} in stereo is one frame.
    std::vector<float> play(TReadWav& player, std::vector<float> block, int channels) {
        player.Read_wav_file(static_cast<std::int32_t>(block.size()) / channels, 48000, channels, block.data());
        return block;
    }

    test::TempFolder home;
    test::RecordingDialogs dialogs;
};

TEST_F(ReadWav, BadFilesAreRefusedWithTheirOwnMessage) {
    WavSpec ok;
    ok.samples = {1, 2, 3};
    std::string short_tag = wav(ok);
    // Overwrites the eight tag bytes at offset 8 with a copy holding a zero byte, and the expected
    // error is the same as for a file with no WAVE tag at all.
    short_tag.replace(8, 8, std::string("WAVEfm\0 ", 8));  // text ends before "WAVEfmt"
    std::string no_tag = wav(ok);
    no_tag.replace(8, 4, "WAVF");
    WavSpec fmt15 = ok, fmt401 = ok, far = ok, zero_channels = ok, huge = ok, fmt_beyond = ok;
    fmt15.fmt_size = 15;
    fmt401.fmt_size = 401;
    far.between = std::string(50001, 'x');  // "data" starts 50001 bytes after the format block
    zero_channels.channels = 0;
    // Declares 2^31 data bytes while only six follow.
    huge.data_size = 0x80000000u;
    // Declares a 400-byte format block but cuts the file at 60 bytes, 40 bytes into that block.
    fmt_beyond.fmt_size = 400;

    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> warnings, errors;
    };
    // The 44-byte header-only file draws a warning rather than a reason error;
    // A46ByteFileWithoutSamplesLoadsAndAddsSilence shows two more bytes let it load.
    const Case cases[] = {
        {"header only", wav({}).substr(0, 44), {"Too small file! There is no space for WaveFormatEx!"}, {}},
        {"tag cut by a zero", short_tag, {}, {"WAVEfmt Substring not found"}},
        {"no WAVE", no_tag, {}, {"WAVEfmt Substring not found"}},
        {"format of 15", wav(fmt15), {}, {"Too small size of Wave-Format-Size sructure"}},
        {"format of 401", wav(fmt401), {}, {"Too big size of Wave-Format-Size sructure"}},
        {"data too far", wav(far), {}, {"data Substring not found"}},
        {"no channels", wav(zero_channels), {}, {"Channels=0: there is no sound in this file"}},
        {"2 GB of data", wav(huge), {}, {"Too big Data Size: 2 GB or more"}},
        {"format beyond the end", wav(fmt_beyond).substr(0, 60), {}, {"unexpected end of file"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto player = create();
        open(*player, c.bytes);
        EXPECT_EQ(dialogs.warnings, c.warnings);
        // Each refusal logs its own reason and then one generic error, hence one more error than
        // the case lists; reasons are matched as substrings.
        ASSERT_EQ(dialogs.errors.size(), c.errors.size() + 1);
        for (std::size_t i = 0; i < c.errors.size(); ++i)
            EXPECT_NE(dialogs.errors[i].find(c.errors[i]), std::string::npos) << dialogs.errors[i];
        EXPECT_EQ(dialogs.errors.back(), "Error: wrong wav file format.");
        EXPECT_EQ(player->loaded, 0);
        // A refused file leaves the player unloaded, so the block passes through unchanged.
        EXPECT_EQ(play(*player, {5, 6}, 2), (std::vector<float>{5, 6}));
        dialogs.warnings.clear();
        dialogs.errors.clear();
    }
    // A file that cannot be opened at all.
    auto player = create();
    // No file is written at this path, so opening fails before any header check and only the
    // access warning and the generic error appear.
    dialogs.open_answers.push_back(home.file("missing.wav"));
    player->spSkinButton1.click();
    EXPECT_EQ(dialogs.warnings, (std::vector<std::string>{"File access error"}));
    EXPECT_EQ(dialogs.errors, (std::vector<std::string>{"Error: wrong wav file format."}));
}

// The 44-byte header plus a two-byte tail makes 46 bytes: it loads with a data size of 0, logs its
// format in the memo, and adds nothing to mono or stereo blocks.
TEST_F(ReadWav, A46ByteFileWithoutSamplesLoadsAndAddsSilence) {
    WavSpec empty;
    empty.tail = "zz";
    auto player = create();
    open(*player, wav(empty), "empty.wav");
    EXPECT_TRUE(dialogs.errors.empty());
    EXPECT_EQ(player->loaded, 1);
    EXPECT_EQ(player->spSkinMemo1.caption(), "file name: " + home.file("empty.wav") +
                                                 "\nChannels=1\nSamples Per Second=48000\nBits Per Sample=16\n"
                                                 "Data Size =0\nRead from file: 0 bytes.\n\n");
    EXPECT_EQ(play(*player, {5, 6, 7}, 1), (std::vector<float>{5, 6, 7}));
    EXPECT_EQ(play(*player, {5, 6}, 2), (std::vector<float>{5, 6}));
}

TEST_F(ReadWav, ChunksBeforeTheDataAreSkippedUpTo50000Bytes) {
    struct Case {
        std::string between;
        bool loads;
    };
    // A real LIST chunk, then filler of 50000 and 50001 bytes marking how far past the format
    // block the "data" tag may lie.
    const Case cases[] = {
        {"LIST" + le32(26) + "INFOISFT" + le32(14) + "zestrano test", true},
        {std::string(50000, 'x'), true},
        {std::string(50001, 'x'), false},
    };
    for (const Case& c : cases) {
        WavSpec w;
        w.samples = {11, -22};
        w.between = c.between;
        auto player = create();
        open(*player, wav(w));
        EXPECT_EQ(player->loaded, c.loads ? 1 : 0) << c.between.size();
        if (c.loads) {
            // 20 bytes of RIFF and format-chunk headers, 16 format bytes, the skipped bytes and
            // the 8-byte data header; with 50000 filler bytes the samples start at 50044.
            EXPECT_EQ(player->data_offset, 20 + 16 + static_cast<std::int64_t>(c.between.size()) + 8);
            EXPECT_EQ(play(*player, {0, 0, 0}, 1), (std::vector<float>{11, -22, 11}));
        }
    }
}

// The header promises seven samples but holds three: bytes_read counts the six present bytes, and
// in ten frames of 0.5 the four missing samples leave the block untouched before the file starts
// over.
TEST_F(ReadWav, DataPromisedBeyondTheFilePlaysAsSilenceInEachLoop) {
    WavSpec w;
    w.samples = {100, 200, 300};
    w.data_size = 2 * 7;  // seven samples promised, three present
    auto player = create();
    open(*player, wav(w));
    ASSERT_EQ(player->loaded, 1);
    EXPECT_EQ(player->bytes_read, 6);
    EXPECT_NE(player->spSkinMemo1.caption().find("Read from file: 6 bytes.\n"), std::string::npos);
    EXPECT_EQ(play(*player, std::vector<float>(10, 0.5f), 1),
              (std::vector<float>{100.5f, 200.5f, 300.5f, 0.5f, 0.5f, 0.5f, 0.5f, 100.5f, 200.5f, 300.5f}));
}

TEST_F(ReadWav, FilesMixIntoMonoAndStereoBlocks) {
    struct Case {
        const char* name;
        std::uint16_t file_channels;
        std::vector<std::int16_t> file;
        int block_channels;
        std::vector<float> expected;  // added to a block of zeros
    };
    // Mono into stereo copies each sample to both sides, and the file loops when the block outruns
    // it: five mono frames of a three-sample file end with 1, -2.
    const Case cases[] = {
        {"mono into mono", 1, {1, -2, 3}, 1, {1, -2, 3, 1, -2}},
        {"mono into stereo: both sides", 1, {1, -2, 3}, 2, {1, 1, -2, -2, 3, 3, 1, 1}},
        {"stereo into stereo", 2, {1, -2, 3, -4}, 2, {1, -2, 3, -4, 1, -2}},
        // Summed as integers before x 0.707: no 16-bit overflow.
        {"stereo into mono: folded",
         2,
         {32767, 32767, 100, -300},
         1,
         {static_cast<float>(65534 * 0.707), static_cast<float>(-200 * 0.707), static_cast<float>(65534 * 0.707)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WavSpec w;
        w.channels = c.file_channels;
        w.samples = c.file;
        auto player = create();
        open(*player, wav(w));
        EXPECT_EQ(play(*player, std::vector<float>(c.expected.size(), 0.0f), c.block_channels), c.expected);
    }
}

// Only positions 0, 45, 50 and 100 are checked: 50 plays the file at unity, lower positions raise
// it (45 doubles, 0 multiplies by 11) and 100 divides it by 11.
TEST_F(ReadWav, TheGainBarScalesTheFileReversed) {
    WavSpec w;
    w.samples = {1000};
    auto player = create();
    open(*player, wav(w));
    const std::pair<int, float> cases[] = {{50, 1000.0f}, {0, 11000.0f}, {100, 1000.0f / 11.0f}, {45, 2000.0f}};
    for (auto [position, out] : cases) {
        player->spSkinScrollBar1.set_position(position);
        EXPECT_FLOAT_EQ(play(*player, {0}, 1)[0], out) << position;
    }
}

// After three samples have played, a cancelled open keeps the file loaded but restarts it at its
// first sample, and its name is logged in the memo again.
TEST_F(ReadWav, CancellingTheOpenDialogRestartsTheFile) {
    WavSpec w;
    w.samples = {1, 2, 3, 4, 5};
    auto player = create();
    open(*player, wav(w));
    EXPECT_EQ(play(*player, {0, 0, 0}, 1), (std::vector<float>{1, 2, 3}));
    player->spSkinButton1.click();  // no answer: cancelled
    EXPECT_EQ(dialogs.open_requests.back().title, "Open file");
    EXPECT_EQ(dialogs.open_requests.back().filter, "wav|*.wav");
    EXPECT_EQ(player->loaded, 1);
    EXPECT_EQ(play(*player, {0, 0}, 1), (std::vector<float>{1, 2}));
    const std::string log = player->spSkinMemo1.caption();
    EXPECT_EQ(log.find("file name: "), 0u);
    EXPECT_NE(log.find("file name: ", 1), std::string::npos);  // logged twice
}

// The fresh folder has no playback.ini, so the first instance writes demo1.wav as [File] Path; the
// file is absent, which loads nothing and, unlike a failed button open, shows no error.
TEST_F(ReadWav, PlaybackIniPointsNewInstancesAtTheLastFile) {
    const std::string ini_path = home.file("playback.ini");
    // A first start writes the bundled loop's path; it is missing here, so nothing loads.
    auto first = create();
    IniFile ini;
    ASSERT_TRUE(ini.load(ini_path));
    EXPECT_EQ(ini.get_string("File", "Path", ""), home.file("demo1.wav"));
    EXPECT_EQ(first->loaded, 0);
    EXPECT_TRUE(dialogs.errors.empty());

    WavSpec demo;
    demo.samples = {7};
    test::write_bytes(home.file("demo1.wav"), wav(demo));
    auto second = create();
    EXPECT_EQ(second->loaded, 1);
    EXPECT_EQ(second->wav_name, home.file("demo1.wav"));
    EXPECT_EQ(play(*second, {0}, 1), (std::vector<float>{7}));

    // Opening a file with the button remembers it for the next instance.
    WavSpec other;
    other.samples = {-9};
    open(*second, wav(other), "other.wav");
    // Reloaded so the check sees the path the button open wrote.
    ASSERT_TRUE(ini.load(ini_path));
    EXPECT_EQ(ini.get_string("File", "Path", ""), home.file("other.wav"));
    auto third = create();
    // last_path is class-wide, so the third instance starts on the file the second one opened.
    EXPECT_EQ(TReadWav::last_path, home.file("other.wav"));
    EXPECT_EQ(play(*third, {0}, 1), (std::vector<float>{-9}));
}

// The shipped loop is copied from the test binary folder; its length is play_frames over the
// sample rate, and the peak is taken over every held sample.
TEST_F(ReadWav, TheBundledLoopIsAFewSecondsOf16BitStereo) {
    std::filesystem::copy_file(test::bin_folder() + "/demo1.wav", home.file("demo1.wav"));
    auto player = create();
    ASSERT_EQ(player->loaded, 1) << (dialogs.errors.empty() ? "" : dialogs.errors[0]);
    EXPECT_EQ(player->fmt_channels(), 2);
    EXPECT_EQ(player->fmt_bits_per_sample(), 16);
    const double seconds = static_cast<double>(player->play_frames) / player->fmt_samples_per_sec();
    EXPECT_GE(seconds, 2.0);
    EXPECT_LE(seconds, 20.0);
    // Loud enough to hear under a guitar, well below full scale, and it loops cleanly.
    std::int32_t peak = 0;
    for (std::int64_t i = 0; i < player->held_samples; ++i)
        peak = std::max<std::int32_t>(peak, std::abs(player->play_buffer[i]));
    EXPECT_GT(peak, 3000);
    EXPECT_LT(peak, 16000);
    // A sample near the end must stay under 100 in magnitude so the wrap back to the start is
    // quiet.
    EXPECT_LT(std::abs(player->play_buffer[player->held_samples - 2]), 100);
}

// With no demo1.wav, blocks before the first reload stay zero; afterwards a mono file adds 1000 or
// 2000 to both sides, so any other value means a block read freed or mixed samples.
TEST_F(ReadWav, AReloadNeverFreesSamplesABlockIsReading) {
    // Two files of different lengths and values, swapped while an audio
    // thread plays: every output value comes from one of them, whole.
    WavSpec a, b;
    a.samples.assign(300, 1000);
    b.samples.assign(7000, 2000);
    test::write_bytes(home.file("a.wav"), wav(a));
    test::write_bytes(home.file("b.wav"), wav(b));
    auto player = create();
    std::atomic<bool> stop{false}, bad{false};
    std::thread audio([&] {
        // Blocks longer than a reload, so that reloads find one in progress.
        constexpr int kFrames = 1 << 20;
        std::vector<float> block(2 * kFrames);
        while (!stop) {
            std::fill(block.begin(), block.end(), 0.0f);
            player->Read_wav_file(kFrames, 48000, 2, block.data());
            for (float v : block)
                if (v != 0.0f && v != 1000.0f && v != 2000.0f) bad = true;
        }
    });
    for (int i = 0; i < 40; ++i) {
        dialogs.open_answers.push_back(home.file(i % 2 ? "a.wav" : "b.wav"));
        player->spSkinButton1.click();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));  // let a block start on this file
    }
    stop = true;
    audio.join();
    EXPECT_FALSE(bad);
    EXPECT_TRUE(dialogs.errors.empty());
}

// Position 0 is set before saving so a restored setting would show; after save and load, slot 3
// holds a new player at gain 1.0 and position 50.
TEST_F(ReadWav, APresetBringsBackTheRowButNoneOfItsSettings) {
    WavSpec w;
    w.samples = {500};
    test::write_bytes(home.file("demo1.wav"), wav(w));
    Engine engine;
    ChainEditor chain(engine);
    chain.FillSlotLists();
    chain.RebuildChain();
    chain.slot(3).spSkinComboBox.set_item_index(kRowPlayback);
    auto* before = dynamic_cast<TReadWav*>(chain.instance(3));
    ASSERT_NE(before, nullptr);
    before->spSkinScrollBar1.set_position(0);  // x11
    PresetStore store(chain);
    ASSERT_EQ(store.SavePreset(home.file("p.pre")), "");
    store.LoadPreset(home.file("p.pre"));
    auto* after = dynamic_cast<TReadWav*>(chain.instance(3));
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->play_gain, 1.0f);
    EXPECT_EQ(after->spSkinScrollBar1.position(), 50);
    EXPECT_EQ(after->loaded, 1);  // the new instance loads the remembered file again
}

TEST_F(ReadWav, WindowDescription) {
    auto player = create();
    EXPECT_EQ(player->caption(), "Read wav file");
    EXPECT_EQ(player->client_width(), 333);
    EXPECT_EQ(player->client_height(), 292);
    EXPECT_EQ(player->spSkinButton1.caption(), "Open wav file");
    EXPECT_EQ(player->spSkinScrollBar1.hint(), "Gain");
    EXPECT_EQ(player->spSkinScrollBar1.small_change(), 2);
    EXPECT_EQ(player->spSkinScrollBar1.large_change(), 5);
    EXPECT_EQ(player->play_gain, 1.0f);
}

}  // namespace
