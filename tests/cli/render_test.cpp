// End to end: a preset saved through the core, a WAV rendered by the real
// command-line tool, samples checked.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/chain_editor.h"
#include "effects/gain/gain.h"
#include "presets/preset_file.h"
#include "support/temp_folder.h"

using namespace zestrano;

namespace {

// The frame count is samples.size() / channels; the format defaults to float WAV and can be
// overridden, as the PCM 16 case uses.
void write_wav(const std::string& path, int channels, int rate, const std::vector<float>& samples,
               int format = SF_FORMAT_WAV | SF_FORMAT_FLOAT) {
    SF_INFO info{};
    info.channels = channels;
    info.samplerate = rate;
    info.format = format;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(f, nullptr);
    // Integer division drops any trailing partial frame.
    sf_writef_float(f, samples.data(), static_cast<sf_count_t>(samples.size() / channels));
    sf_close(f);
}

std::vector<float> read_wav(const std::string& path, SF_INFO& info) {
    info = {};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f) return {};
    std::vector<float> samples(static_cast<std::size_t>(info.frames * info.channels));
    sf_readf_float(f, samples.data(), info.frames);
    sf_close(f);
    return samples;
}

// Exit code of the tool and everything it wrote to stderr.
struct Result {
    int code;
    std::string err;
};

// stderr.txt is overwritten on each call, so err holds only this run's messages.
Result cli(const std::string& args, const test::TempFolder& dir) {
    const std::string err = dir.file("stderr.txt");
    const std::string cmd = test::bin_folder() + "/zestrano-cli " + args + " 2>" + err;
    const int status = std::system(cmd.c_str());
    return {WEXITSTATUS(status), test::read_bytes(err)};
}

}  // namespace

TEST(RenderCli, StereoThroughAGainPresetIsProcessedSampleBySample) {
    test::TempFolder dir;
    {
        Engine engine;
        ChainEditor chain(engine);
        chain.FillSlotLists();
        chain.RebuildChain();
        chain.slot(1).spSkinComboBox.set_item_index(kRowGain);
        chain.slot(1).spSkinCheckRadioBox.set_checked(true);
        // The cast relies on slot 1 now holding a gain form; the two scroll bar positions are what
        // the saved preset carries.
        auto* gain = dynamic_cast<Tgain_form*>(chain.instance(1));
        gain->ScrollBar_Gain_Left.set_position(55);   // x2
        gain->ScrollBar_Gain_Right.set_position(45);  // x0.5, inverted by Air
        PresetStore store(chain);
        ASSERT_EQ(store.SavePreset(dir.file("g.pre")), "");
    }
    // 1000 = 3 × 300 + 100, so the last block is short.
    const int frames = 1000;  // not a multiple of the block size
    std::vector<float> in(2 * frames);
    for (int i = 0; i < frames; ++i) {
        // Left peaks at 0.4, which doubles to 0.8; right peaks at 0.9, which becomes at most 0.45
        // in size.
        in[2 * i] = 0.4f * std::sin(i * 0.05f);
        in[2 * i + 1] = 0.9f * std::cos(i * 0.03f);
    }
    write_wav(dir.file("in.wav"), 2, 44100, in);

    const Result r = cli("render --home " + dir.path() + " --preset " + dir.file("g.pre") + " --block 300 " +
                             dir.file("in.wav") + " " + dir.file("out.wav"),
                         dir);
    ASSERT_EQ(r.code, 0) << r.err;
    // The tool reports the frame count on stderr.
    EXPECT_NE(r.err.find("rendered 1000 frames"), std::string::npos) << r.err;
    SF_INFO info;
    const auto out = read_wav(dir.file("out.wav"), info);
    ASSERT_EQ(info.frames, frames);
    EXPECT_EQ(info.channels, 2);
    EXPECT_EQ(info.samplerate, 44100);
    // Channel count, sample rate and float format are carried over from the input.
    EXPECT_EQ(info.format & SF_FORMAT_SUBMASK, SF_FORMAT_FLOAT);
    for (int i = 0; i < frames; ++i) {
        ASSERT_NEAR(out[2 * i], 2.0f * in[2 * i], 1e-6f) << i;  // not clipped although above 0.8
        // The right channel's factor is -0.5.
        ASSERT_NEAR(out[2 * i + 1], -0.5f * in[2 * i + 1], 1e-6f) << i;
    }
}

// With no preset the tool passes samples through unchanged.
TEST(RenderCli, WithoutAPresetTheChainIsEmpty) {
    test::TempFolder dir;
    // 0.25, -0.5 and 0.125 are exact in 16-bit PCM (0.25 × 32768 = 8192), so reading back as float
    // gives the input exactly.
    std::vector<float> in{0.25f, -0.5f, 0.125f};
    write_wav(dir.file("in.wav"), 1, 48000, in, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    ASSERT_EQ(cli("render --home " + dir.path() + " " + dir.file("in.wav") + " " + dir.file("out.wav"), dir).code, 0);
    SF_INFO info;
    EXPECT_EQ(read_wav(dir.file("out.wav"), info), in);
}

TEST(RenderCli, BadInputsGiveAMessageAndAFailingExit) {
    test::TempFolder dir;
    write_wav(dir.file("three.wav"), 3, 48000, std::vector<float>(30, 0.0f));
    write_wav(dir.file("ok.wav"), 1, 48000, std::vector<float>(30, 0.0f));
    // 100 zero bytes make a preset that the tool rejects as too short.
    test::write_bytes(dir.file("short.pre"), std::string(100, '\0'));
    // Starts with "RIFF" but has no valid WAV layout, so the read fails rather than the type
    // check.
    test::write_bytes(dir.file("garbage.wav"), "RIFF not really");
    struct Case {
        std::string args, message;
    };
    const Case cases[] = {
        {"render " + dir.file("missing.wav") + " " + dir.file("o.wav"), "cannot read"},
        {"render " + dir.file("garbage.wav") + " " + dir.file("o.wav"), "cannot read"},
        {"render " + dir.file("three.wav") + " " + dir.file("o.wav"), "3 channels"},
        {"render " + dir.file("ok.wav") + " /no/such/folder/o.wav", "cannot write"},
        {"render --preset " + dir.file("short.pre") + " " + dir.file("ok.wav") + " " + dir.file("o.wav"), "too short"},
        {"render --preset " + dir.file("none.pre") + " " + dir.file("ok.wav") + " " + dir.file("o.wav"), "preset"},
        {"render --block 0 " + dir.file("ok.wav") + " " + dir.file("o.wav"), "block"},
        {"render --bogus " + dir.file("ok.wav") + " " + dir.file("o.wav"), "bogus"},
    };
    // Each case must fail with a nonzero exit and a stderr message containing its word; the
    // unknown option is named back in the message.
    for (const Case& c : cases) {
        const Result r = cli(c.args, dir);
        EXPECT_NE(r.code, 0) << c.args;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << "\n" << r.err;
    }
}
