// End to end: a preset with "Playback wav file" rendered by the real
// command-line tool mixes the home folder's demo1.wav into the sound.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/chain_editor.h"
#include "common/ini_file.h"
#include "common/program_folder.h"
#include "presets/preset_file.h"
#include "support/temp_folder.h"

using namespace zestrano;

namespace {

// Reads every frame as interleaved floats, so the vector holds frames × channels values; when the
// file cannot be opened it returns an empty vector, and callers check info.frames before indexing.
std::vector<float> read_wav(const std::string& path, SF_INFO& info) {
    info = {};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f) return {};
    std::vector<float> samples(static_cast<std::size_t>(info.frames * info.channels));
    sf_readf_float(f, samples.data(), info.frames);
    sf_close(f);
    return samples;
}

// Writes a silent stereo 48 kHz float WAV as the render input, so anything audible in the output
// must come from the preset's slot; its length also fixes the output length.
void write_silence(const std::string& path, int frames) {
    SF_INFO info{};
    info.channels = 2;
    info.samplerate = 48000;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    // ASSERT_NE in a void helper leaves only this helper on failure, and the calling test then
    // goes on.
    ASSERT_NE(f, nullptr);
    const std::vector<float> zeros(static_cast<std::size_t>(2 * frames), 0.0f);
    sf_writef_float(f, zeros.data(), frames);
    sf_close(f);
}

// A 16-bit stereo WAV file, header written out in full.
void write_pcm16(const std::string& path, const std::vector<std::int16_t>& interleaved) {
    // Takes the first bytes of v as it lies in memory; on a little-endian host those are the
    // low-order bytes in the order a WAV header stores them.
    auto le = [](std::uint32_t v, int bytes) {
        std::string s(static_cast<std::size_t>(bytes), '\0');
        std::memcpy(s.data(), &v, static_cast<std::size_t>(bytes));
        return s;
    };
    std::string data(interleaved.size() * 2, '\0');
    std::memcpy(data.data(), interleaved.data(), data.size());
    // Header fields: RIFF size is 36 plus the data size, covering "WAVE", the 24-byte fmt chunk
    // and the 8-byte data header; format 1 is PCM, 2 channels, 48000 Hz, byte rate 192000 = 48000
    // × 2 channels × 2 bytes, block align 4, 16 bits. The 10-sample loop gives 20 data bytes, so
    // the RIFF size is 56.
    const std::string file = "RIFF" + le(36 + static_cast<std::uint32_t>(data.size()), 4) + "WAVEfmt " + le(16, 4) +
                             le(1, 2) + le(2, 2) + le(48000, 4) + le(192000, 4) + le(4, 2) + le(16, 2) + "data" +
                             le(static_cast<std::uint32_t>(data.size()), 4) + data;
    test::write_bytes(path, file);
}

// A preset whose slot 1 plays the backing track.
void write_playback_preset(const std::string& path) {
    test::TempFolder scratch;  // the in-process player looks for its files here
    // The program folder is set before the Engine and chain are built, since building them comes
    // right after.
    set_program_folder(scratch.path());
    Engine engine;
    ChainEditor chain(engine);
    // The slot lists are filled and the chain built before slot 1 is changed, so the combo box has
    // rows for set_item_index to select.
    chain.FillSlotLists();
    chain.RebuildChain();
    // Picking the playback row and ticking the box together switch slot 1 on; both are what
    // SavePreset writes.
    chain.slot(1).spSkinComboBox.set_item_index(kRowPlayback);
    chain.slot(1).spSkinCheckRadioBox.set_checked(true);
    PresetStore store(chain);
    // SavePreset returns an empty string on success and a reason otherwise.
    ASSERT_EQ(store.SavePreset(path), "");
}

// Expects the preset at dir/p.pre already; stderr goes to a file so a failing test can print it,
// and WEXITSTATUS pulls the exit code out of system's status.
int render(const test::TempFolder& dir, const std::string& home, int frames) {
    write_silence(dir.file("in.wav"), frames);
    const std::string cmd = test::bin_folder() + "/zestrano-cli render --home " + home + " --preset " +
                            dir.file("p.pre") + " --block 300 " + dir.file("in.wav") + " " + dir.file("out.wav") +
                            " 2>" + dir.file("stderr.txt");
    return WEXITSTATUS(std::system(cmd.c_str()));
}

}  // namespace

TEST(PlaybackRender, TheHomeFoldersDemo1IsMixedInAndLooped) {
    test::TempFolder dir, home;
    write_playback_preset(dir.file("p.pre"));
    // Five stereo frames, left and right of opposite sign, so a swapped or shifted channel shows
    // at once.
    const std::vector<std::int16_t> loop{1000, -1000, 2000, -2000, 3000, -3000, 4000, -4000, 5000, -5000};
    write_pcm16(home.file("demo1.wav"), loop);

    // 1000 frames are three full blocks of 300 and a last block of 100, so the loop must carry on
    // across block edges.
    const int frames = 1000;  // 200 loops of 5 frames, over blocks of 300
    ASSERT_EQ(render(dir, home.path(), frames), 0) << test::read_bytes(dir.file("stderr.txt"));
    SF_INFO info;
    const auto out = read_wav(dir.file("out.wav"), info);
    ASSERT_EQ(info.frames, frames);
    for (int i = 0; i < frames; ++i) {
        // The input is silent, so each output sample is a loop sample divided by 32768;
        // multiplying back is exact in float for 16-bit values. Frame 7, for example, maps to 7 %
        // 5 = 2 and expects 3000 left, -3000 right.
        ASSERT_EQ(out[2 * i] * 32768.0f, loop[static_cast<std::size_t>(2 * (i % 5))]) << i;
        ASSERT_EQ(out[2 * i + 1] * 32768.0f, loop[static_cast<std::size_t>(2 * (i % 5) + 1)]) << i;
    }
    // A first start left the path behind for the next one.
    IniFile ini;
    // load returns false for a missing file, so this also checks that the render created
    // playback.ini.
    ASSERT_TRUE(ini.load(home.file("playback.ini")));
    EXPECT_EQ(ini.get_string("File", "Path", ""), home.file("demo1.wav"));
}

TEST(PlaybackRender, TheBundledLoopPlaysAsAnyReaderHearsIt) {
    test::TempFolder dir, home;
    write_playback_preset(dir.file("p.pre"));
    // The file shipped beside the binaries is used, and the output is held against libsndfile's
    // own decoding of it.
    std::filesystem::copy_file(test::bin_folder() + "/demo1.wav", home.file("demo1.wav"));
    const int frames = 20000;
    ASSERT_EQ(render(dir, home.path(), frames), 0) << test::read_bytes(dir.file("stderr.txt"));
    SF_INFO out_info, demo_info;
    const auto out = read_wav(dir.file("out.wav"), out_info);
    const auto demo = read_wav(home.file("demo1.wav"), demo_info);
    // These checks pin the shipped file to stereo 16-bit PCM, the shape the sample-by-sample
    // comparison below assumes.
    ASSERT_EQ(demo_info.channels, 2);
    ASSERT_EQ(demo_info.format & SF_FORMAT_SUBMASK, SF_FORMAT_PCM_16);
    ASSERT_EQ(out.size(), 2u * frames);
    // The input is silent, so the output must equal the decoded loop value for value; the first
    // mismatch stops the test and prints its index.
    for (std::size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], demo[i]) << i;
}
