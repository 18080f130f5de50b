/*
 * Tests the recording effect: while recording, Record_wav stores float blocks as clamped, rounded
 * 16-bit samples in rec_buffer. Start (Button_Save), Pause and Stop and Save move it between idle,
 * recording, paused and saved. Timer1 ticks check whether blocks arrived since the last tick and
 * enable buttons to match. Saves answer the dialog through RecordingDialogs and are read back,
 * with u32_at and u16_at checking the 44-byte header field by field.
 */
#include "effects/record_wav/record_wav.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/program_folder.h"
#include "support/recording_dialogs.h"
#include "support/temp_folder.h"

using namespace zestrano;

namespace {

// Reads four bytes at `offset` in host byte order, matching the little-endian header on a
// little-endian host.
std::uint32_t u32_at(const std::string& bytes, std::size_t offset) {
    std::uint32_t v = 0;
    std::memcpy(&v, bytes.data() + offset, 4);
    return v;
}
std::uint16_t u16_at(const std::string& bytes, std::size_t offset) {
    std::uint16_t v = 0;
    std::memcpy(&v, bytes.data() + offset, 2);
    return v;
}
// Treats everything after the 44-byte header as 16-bit samples; an odd trailing byte is dropped by
// the division.
std::vector<std::int16_t> samples_of(const std::string& file) {
    std::vector<std::int16_t> s((file.size() - 44) / 2);
    std::memcpy(s.data(), file.data() + 44, s.size() * 2);
    return s;
}
// Sorted so two listings compare equal whatever order the directory yields; used to show a failed
// save leaves no extra file.
std::vector<std::string> folder_entries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Members initialize in declaration order, so `rec` is built after `home` and `dialogs` but before
// the constructor body sets the program folder.
class RecordWav : public ::testing::Test {
protected:
    RecordWav() { set_program_folder(home.path()); }

    // One timer period with a block (or none) in it: the check tick sees it.
    void period(bool with_block, int channels = 2, int rate = 48000) {
        rec->Timer1.tick();  // clears signal_seen
        if (with_block) block(std::vector<float>(static_cast<std::size_t>(8 * channels), 1.0f), channels, rate);
        rec->Timer1.tick();  // checks it
    }
    // Frames are the value count over channels, so {1, -1, 2, -2, 3, -3} in stereo is three
    // frames.
    void block(std::vector<float> samples, int channels, int rate = 48000) {
        rec->Record_wav(static_cast<std::int32_t>(samples.size()) / channels, rate, channels, samples.data());
    }
    // Queues the path as the save dialog's answer before the click, then reads the saved file
    // back.
    std::string save_to(const std::string& name) {
        dialogs.save_answers.push_back(home.file(name));
        rec->Button_Stop_and_Save.click();
        return test::read_bytes(home.file(name));
    }

    test::TempFolder home;
    test::RecordingDialogs dialogs;
    std::unique_ptr<TRecord_wav_form> rec = std::make_unique<TRecord_wav_form>();
};

TEST_F(RecordWav, ValuesAreClampedAt32000AndRoundedToEven) {
    // Values beyond ±32000 clamp to it, halves round to the even neighbour (2.5 to 2, 3.5 to 4,
    // -2.5 to -2), -0.4 becomes 0 and NaN is stored as -32000.
    const std::pair<float, std::int16_t> cases[] = {
        {32000.0f, 32000},   {40000.0f, 32000},
        {-32000.0f, -32000}, {-50000.0f, -32000},
        {2.5f, 2},           {3.5f, 4},
        {-2.5f, -2},         {32767.0f, 32000},
        {-0.4f, 0},          {std::numeric_limits<float>::quiet_NaN(), -32000},
    };
    std::vector<float> in;
    for (auto [x, stored] : cases) in.push_back(x);
    rec->Button_Save.click();
    // All ten values go in one mono block, so stored samples line up with the cases by index.
    block(in, 1);
    ASSERT_EQ(rec->rec_count, static_cast<std::int32_t>(std::size(cases)));
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(rec->rec_buffer[i], cases[i].second) << "value " << cases[i].first;
    // The block passes unchanged.
    EXPECT_EQ(in[1], 40000.0f);
}

// Traced for stereo with capacity 13: frames are stored while the count is below 9, so the first
// three-frame block reaches 6 and the second stores at 6 and 8, reaching 10 and dropping its last
// frame.
TEST_F(RecordWav, StoringStopsTwoSamplesShortInMonoAndFourInStereo) {
    struct Case {
        int channels, capacity, frames_per_block, after_first, after_second;
    };
    const Case cases[] = {
        {1, 12, 10, 10, 10},  // count < capacity - 2
        {1, 12, 4, 4, 8},
        {2, 12, 10, 8, 8},  // count < capacity - 4, whole frames
        {2, 13, 3, 6, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("channels " + std::to_string(c.channels) + ", capacity " + std::to_string(c.capacity));
        rec->Button_SaveClick();  // restarts from an empty buffer
        // Set after the restart so each case runs against its own small capacity.
        rec->rec_capacity = c.capacity;
        const std::vector<float> values(static_cast<std::size_t>(c.frames_per_block * c.channels), 7.0f);
        block(values, c.channels);
        EXPECT_EQ(rec->rec_count, c.after_first);
        block(values, c.channels);
        EXPECT_EQ(rec->rec_count, c.after_second);
        EXPECT_TRUE(rec->recording);  // a full buffer drops silently and keeps recording
    }
}

TEST_F(RecordWav, AFullBufferShowsAHundredPercent) {
    // Item 0 is shown from the start, so choosing it again changes nothing.
    rec->ComboBox_Memory.set_item_index(0);
    // Still the starting 480000 samples; item 0's own size arrives only after another item was
    // picked first.
    EXPECT_EQ(rec->rec_capacity, 480000);
    rec->ComboBox_Memory.set_item_index(1);
    rec->ComboBox_Memory.set_item_index(0);  // 200000 bytes
    ASSERT_EQ(rec->rec_capacity, 100000);
    rec->Button_Save.click();
    // 102400 mono values against a capacity of 100000: storing stops at 99998, and the next tick
    // shows the gauge full.
    for (int i = 0; i < 100; ++i) block(std::vector<float>(1024, 5.0f), 1);
    EXPECT_EQ(rec->rec_count, 99998);
    rec->Timer1.tick();
    EXPECT_EQ(rec->Gauge1.value(), 100);
}

// With no samples the file is only the header with a data size of 0.
TEST_F(RecordWav, AnEmptyTakeIsTheBare44ByteHeader) {
    rec->Button_Save.click();
    const std::string file = save_to("empty.wav");
    const std::string expected = std::string("RIFF") + std::string("\x24\0\0\0", 4) + "WAVEfmt " +
                                 std::string(
                                     "\x10\0\0\0"
                                     "\x01\0"
                                     "\x01\0"
                                     "\x80\xbb\0\0"
                                     "\x00\x77\x01\0"
                                     "\x02\0"
                                     "\x10\0",
                                     20) +
                                 "data" + std::string(4, '\0');
    EXPECT_EQ(file, expected);
}

// Stereo at 44100 Hz: byte rate 44100 × 2 × 2 = 176400, block align 4, and six samples make 12
// data bytes and a RIFF size of 48.
TEST_F(RecordWav, AStereo44100TakeWritesItsFormatAndInterleavedSamples) {
    rec->Button_Save.click();
    block({1, -1, 2, -2, 3, -3}, 2, 44100);
    const std::string file = save_to("take.wav");
    ASSERT_EQ(file.size(), 44u + 12u);
    EXPECT_EQ(u32_at(file, 4), 36u + 12u);
    EXPECT_EQ(u32_at(file, 16), 16u);
    EXPECT_EQ(u16_at(file, 20), 1u);
    EXPECT_EQ(u16_at(file, 22), 2u);
    EXPECT_EQ(u32_at(file, 24), 44100u);
    EXPECT_EQ(u32_at(file, 28), 176400u);
    EXPECT_EQ(u16_at(file, 32), 4u);
    EXPECT_EQ(u16_at(file, 34), 16u);
    EXPECT_EQ(file.substr(36, 4), "data");
    EXPECT_EQ(u32_at(file, 40), 12u);
    EXPECT_EQ(samples_of(file), (std::vector<std::int16_t>{1, -1, 2, -2, 3, -3}));
}

// The header follows only the last block: mono at 22050 Hz gives byte rate 44100 and block align
// 2, while the samples stay in arrival order.
TEST_F(RecordWav, TheFormatWrittenIsThatOfTheLastBlock) {
    rec->Button_Save.click();
    block({10, 20}, 2, 44100);
    block({30}, 1, 22050);  // the samples carry no record of the change
    const std::string file = save_to("take.wav");
    EXPECT_EQ(u16_at(file, 22), 1u);
    EXPECT_EQ(u32_at(file, 24), 22050u);
    EXPECT_EQ(u32_at(file, 28), 44100u);
    EXPECT_EQ(u16_at(file, 32), 2u);
    EXPECT_EQ(samples_of(file), (std::vector<std::int16_t>{10, 20, 30}));
}

TEST_F(RecordWav, ButtonsFollowStartPauseContinueAndSave) {
    EXPECT_TRUE(rec->Button_Save.enabled());
    EXPECT_FALSE(rec->Button_Pause.enabled());
    EXPECT_FALSE(rec->Button_Stop_and_Save.enabled());

    rec->Button_Save.click();
    EXPECT_TRUE(rec->recording);
    EXPECT_FALSE(rec->Button_Save.enabled());
    EXPECT_TRUE(rec->Button_Pause.enabled());
    EXPECT_TRUE(rec->Button_Stop_and_Save.enabled());
    EXPECT_FALSE(rec->ComboBox_Memory.enabled());
    block({1, 2}, 1);

    rec->Button_Pause.click();
    EXPECT_FALSE(rec->recording);
    EXPECT_EQ(rec->Button_Pause.caption(), "Continue");
    block({99}, 1);  // not stored while paused
    rec->Button_Pause.click();
    EXPECT_EQ(rec->Button_Pause.caption(), "Pause");
    block({3}, 1);  // accumulates after the ones already stored
    // Two samples before the pause and one after; the value sent while paused is not counted.
    EXPECT_EQ(rec->rec_count, 3);

    // A cancelled save keeps the take, paused; Pause continues it.
    rec->Button_Stop_and_Save.click();
    // The request carries this title and filter; with nothing queued the dialog returns no path.
    EXPECT_EQ(dialogs.save_requests.back().title, "Save wav file");
    EXPECT_EQ(dialogs.save_requests.back().filter, "wav files|*.wav");
    EXPECT_FALSE(rec->recording);
    EXPECT_EQ(rec->rec_count, 3);
    EXPECT_TRUE(rec->Button_Stop_and_Save.enabled());
    rec->Button_Pause.click();
    EXPECT_TRUE(rec->recording);
    block({4}, 1);

    const std::string file = save_to("take.wav");
    EXPECT_EQ(samples_of(file), (std::vector<std::int16_t>{1, 2, 3, 4}));
    // A successful save empties the buffer and returns to idle, with the memory list usable again.
    EXPECT_EQ(rec->rec_count, 0);
    EXPECT_FALSE(rec->recording);
    EXPECT_TRUE(rec->Button_Save.enabled());
    EXPECT_FALSE(rec->Button_Pause.enabled());
    EXPECT_FALSE(rec->Button_Stop_and_Save.enabled());
    EXPECT_TRUE(rec->ComboBox_Memory.enabled());

    // Start Recording while recording restarts from an empty buffer.
    rec->Button_Save.click();
    block({5, 6}, 1);
    // The paused take keeps its two samples until the re-enabled Start is clicked, which discards
    // them for a fresh take.
    rec->Button_Pause.click();
    period(true);  // blocks arriving bring Start Recording back
    rec->Button_Save.click();
    EXPECT_EQ(rec->rec_count, 0);
    EXPECT_TRUE(rec->recording);
    EXPECT_EQ(rec->Button_Pause.caption(), "Pause");
}

// The rate is shown in kHz with one decimal (22050 as "22.1"), two spaces after the word mono or
// stereo.
TEST_F(RecordWav, TheStatusLineSaysWhetherBlocksArrive) {
    struct Case {
        int channels, rate;
        const char* text;
    };
    const Case cases[] = {
        {2, 44100, "Signals detected : stereo  44.1 kHz"},
        {1, 48000, "Signals detected : mono  48.0 kHz"},
        {2, 22050, "Signals detected : stereo  22.1 kHz"},
    };
    for (const Case& c : cases) {
        period(true, c.channels, c.rate);
        EXPECT_EQ(rec->Label1.caption(), c.text);
    }
    // A period without a block shows "no signals" and disables Start until a later period brings
    // blocks.
    period(false);
    EXPECT_EQ(rec->Label1.caption(), "no signals");
    EXPECT_FALSE(rec->Button_Save.enabled());
    period(true);
    EXPECT_TRUE(rec->Button_Save.enabled());
}

TEST_F(RecordWav, ATakeCanBeSavedAfterTheSignalStopped) {
    period(true);
    rec->Button_Save.click();
    block({100, 200, 300, 400}, 2);
    // This period's block arrives while recording and adds sixteen values of 1.0 after the four
    // stored ones.
    period(true);
    EXPECT_TRUE(rec->Button_Save.enabled());  // re-enabled while blocks arrive

    period(false);  // the sound stopped: the recording stops with it
    EXPECT_FALSE(rec->recording);
    EXPECT_FALSE(rec->Button_Save.enabled());
    EXPECT_FALSE(rec->Button_Pause.enabled());
    EXPECT_TRUE(rec->Button_Stop_and_Save.enabled());
    period(true);  // sound back: Start Recording returns, the take is still there
    EXPECT_TRUE(rec->Button_Save.enabled());
    std::vector<std::int16_t> take{100, 200, 300, 400};
    take.resize(4 + 16, 1);  // the block of the period while recording
    EXPECT_EQ(samples_of(save_to("late.wav")), take);

    // Without samples there is nothing to save.
    rec->Button_Save.click();
    period(false);
    // Stop and Save stays enabled after a dropout only when the take holds samples.
    EXPECT_FALSE(rec->Button_Stop_and_Save.enabled());
}

// A missing folder, a file-size cap and a folder as the name each fail without losing the
// 2000-frame take, and a last save writes it whole.
TEST_F(RecordWav, AFailedSaveLeavesNoFileAndKeepsTheTake) {
    rec->Button_Save.click();
    block(std::vector<float>(4000, 9.0f), 2);

    // A folder that does not exist.
    dialogs.save_answers.push_back(home.file("missing/take.wav"));
    rec->Button_Stop_and_Save.click();
    // The warning is followed by an error carrying the system's text for the missing folder.
    EXPECT_EQ(dialogs.warnings, (std::vector<std::string>{"Error! Can NOT Rewrite Out wav"}));
    ASSERT_EQ(dialogs.errors.size(), 1u);
    EXPECT_NE(dialogs.errors[0].find("No such file or directory"), std::string::npos) << dialogs.errors[0];

    // The disk fills up half-way: the old file survives, no temporary stays.
    test::write_bytes(home.file("take.wav"), "an earlier take");
    const auto before = folder_entries(home.path());
    {
        // RLIMIT_FSIZE caps each file at 1000 bytes while SIGXFSZ is ignored, so an oversized
        // write fails with an error instead of ending the process; both are restored right after
        // the click.
        rlimit saved{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
        const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = saved;
        small.rlim_cur = 1000;  // bytes per file
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        dialogs.save_answers.push_back(home.file("take.wav"));
        rec->Button_Stop_and_Save.click();
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, old_handler);
    }
    ASSERT_EQ(dialogs.errors.size(), 2u);
    EXPECT_EQ(dialogs.errors[1],
              "Error during recording into wav file, may be there is no enough free space on hard disk");
    // The listing is unchanged and the old file keeps its contents, so no partial or temporary
    // file remains.
    EXPECT_EQ(folder_entries(home.path()), before);
    EXPECT_EQ(test::read_bytes(home.file("take.wav")), "an earlier take");

    EXPECT_EQ(rec->rec_count, 4000);
    EXPECT_TRUE(rec->Button_Stop_and_Save.enabled());
    // The take is still held, so the memory list stays locked.
    EXPECT_FALSE(rec->ComboBox_Memory.enabled());

    // A folder as the name cannot be opened.
    dialogs.save_answers.push_back(home.path());
    rec->Button_Stop_and_Save.click();
    EXPECT_EQ(dialogs.warnings.back(), "Error! Can NOT open Out wav");

    // The same take then saves in full, replacing the old file.
    const std::string file = save_to("take.wav");
    // 2000 stereo frames are 4000 samples, 8000 bytes after the header; the listing matches
    // because take.wav already existed.
    EXPECT_EQ(file.size(), 44u + 8000u);
    EXPECT_EQ(u32_at(file, 40), 8000u);
    EXPECT_EQ(folder_entries(home.path()), before);
}

// Each entry sets rec_bytes and a capacity of half as many 16-bit samples.
TEST_F(RecordWav, TheMemoryListSetsTheBufferSize) {
    const std::pair<const char*, std::int32_t> expected[] = {
        {"Allocate 200 KB (1 sec on 48 kHz stereo)", 200000},  {"Allocate 2MB  (10 sec on 48 kHz stereo)", 2000000},
        {"Allocate 4 MB (20 sec on 48 kHz stereo)", 4000000},  {"Allocate 8 MB (40 sec on 48 kHz stereo)", 8000000},
        {"Allocate 12 MB (1 min on 48 kHz stereo)", 12000000}, {"Allocate 24 MB (2 min on 48 kHz stereo)", 24000000},
        {"Allocate 50 MB (4 min on 48 kHz stereo)", 50000000}, {"Allocate 72 MB (6 min on 48 kHz stereo)", 72000000},
    };
    // Created with five seconds of 48 kHz stereo although the list shows its first entry.
    EXPECT_EQ(rec->ComboBox_Memory.item_index(), 0);
    EXPECT_EQ(rec->rec_bytes, 960000);
    EXPECT_EQ(rec->rec_capacity, 480000);
    ASSERT_EQ(rec->ComboBox_Memory.items().size(), std::size(expected));
    // Counting down from 7 makes every selection a change, including item 0, which is selected
    // from the start.
    for (int i = 7; i >= 0; --i) {
        EXPECT_EQ(rec->ComboBox_Memory.items()[static_cast<std::size_t>(i)], expected[i].first);
        rec->ComboBox_Memory.set_item_index(i);
        EXPECT_EQ(rec->rec_bytes, expected[i].second);
        EXPECT_EQ(rec->rec_capacity, expected[i].second / 2);
    }
    rec->ComboBox_Memory.set_item_index(-1);  // no entry keeps the size
    // The 200000 bytes of item 0, the loop's last choice.
    EXPECT_EQ(rec->rec_bytes, 200000);
    EXPECT_TRUE(dialogs.errors.empty());
}

TEST_F(RecordWav, StartWithoutABufferReportsIt) {
    rec->rec_buffer.reset();  // as an allocation failure leaves it
    rec->Button_Save.click();
    // With no buffer, Start reports the error once and neither records nor unlocks the memory
    // list.
    EXPECT_EQ(dialogs.errors, (std::vector<std::string>{"Error: memory for wav recording buffer was not allocated"}));
    EXPECT_FALSE(rec->recording);
    EXPECT_FALSE(rec->ComboBox_Memory.enabled());
}

// n stays below 30000, inside the clamp, so each right sample must be the exact negative of its
// left one; a save that split a frame fails that check.
TEST_F(RecordWav, SavesWhileBlocksArriveHoldWholeFramesAndMatchingSizes) {
    // The audio thread keeps recording stereo frames (left = n, right = -n)
    // while the window thread restarts and saves.
    std::atomic<bool> stop{false};
    std::thread audio([&] {
        std::vector<float> b(2 * 64);
        std::int16_t n = 0;
        while (!stop) {
            for (int i = 0; i < 64; ++i, n = static_cast<std::int16_t>((n + 1) % 30000)) {
                b[2 * i] = n;
                b[2 * i + 1] = -n;
            }
            rec->Record_wav(64, 48000, 2, b.data());
        }
    });
    for (int round = 0; round < 20; ++round) {
        rec->Button_Save.click();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        const std::string file = save_to("t.wav");
        ASSERT_GE(file.size(), 44u);
        // The declared data size must equal the bytes written, and a multiple of 4 means whole
        // stereo frames only.
        ASSERT_EQ(u32_at(file, 40), file.size() - 44);
        ASSERT_EQ((file.size() - 44) % 4, 0u);
        const auto s = samples_of(file);
        for (std::size_t i = 0; i + 1 < s.size(); i += 2) ASSERT_EQ(s[i], -s[i + 1]) << i;
    }
    stop = true;
    audio.join();
}

// Fixed geometry, captions and 100 ms timer of the recorder; each named control must be findable
// by name.
TEST_F(RecordWav, WindowDescription) {
    EXPECT_EQ(rec->caption(), "Record wav");
    EXPECT_EQ(rec->client_width(), 371);
    EXPECT_EQ(rec->client_height(), 191);
    EXPECT_EQ(rec->Button_Save.caption(), "Start Recording");
    EXPECT_EQ(rec->Button_Stop_and_Save.caption(), "Stop and Save");
    EXPECT_EQ(rec->Timer1.interval_ms(), 100);
    EXPECT_EQ(rec->Label1.caption(), "no signals");
    for (const char* name :
         {"Button_Save", "Button_Pause", "Button_Stop_and_Save", "Gauge1", "ComboBox_Memory", "Label1", "Timer1"})
        EXPECT_NE(rec->find(name), nullptr) << name;
}

}  // namespace
