/*
 * Checks the Tgain_form effect through its fields and controls: how gain() treats interleaved
 * stereo and mono blocks, how slider positions become gain factors and a chorus delay length, how
 * the delay line behaves across successive blocks, and how settings are saved to and loaded from a
 * ParameterRecord.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "effects/gain/gain.h"
#include "support/fresh_effect.h"

using namespace zestrano;

namespace {
std::unique_ptr<Tgain_form> fresh() { return test::fresh_effect<Tgain_form>(); }
}  // namespace

// With creation settings a stereo block keeps each left sample and negates each right one, so
// frames (100, 200) and (-300, 400) become (100, -200) and (-300, -400). A one-channel block comes
// back untouched.
TEST(Gain, InitialStateKeepsLeftInvertsRightAndLeavesMono) {
    auto g = fresh();
    std::vector<float> stereo{100, 200, -300, 400};
    g->gain(2, 48000, 2, stereo.data());
    EXPECT_EQ(stereo, (std::vector<float>{100, -200, -300, -400}));
    std::vector<float> mono{100, -200};
    g->gain(2, 48000, 1, mono.data());
    EXPECT_EQ(mono, (std::vector<float>{100, -200}));
}

// Moving the mono slider also moves both channel sliders and sets their factors. A mono block is
// then scaled by gain_mono alone, so 1 and 2 become 11 and 22 even with the left slider at 50 and
// the chorus on.
TEST(Gain, MonoSliderDrivesBothChannelSlidersAndTheLaw) {
    auto g = fresh();
    g->ScrollBar_Gain_Mono.set_position(0);
    EXPECT_FLOAT_EQ(g->gain_mono, 1.0f / 11.0f);
    EXPECT_EQ(g->ScrollBar_Gain_Left.position(), 0);
    EXPECT_EQ(g->ScrollBar_Gain_Right.position(), 0);
    EXPECT_FLOAT_EQ(g->gain_left, 1.0f / 11.0f);
    g->ScrollBar_Gain_Mono.set_position(100);
    EXPECT_FLOAT_EQ(g->gain_mono, 11.0f);
    // Mono blocks ignore the channel factors, Air and the chorus.
    g->ScrollBar_Gain_Left.set_position(50);
    g->RadioBox_SimpleChorus.set_checked(true);
    std::vector<float> mono{1, 2};
    g->gain(2, 48000, 1, mono.data());
    EXPECT_EQ(mono, (std::vector<float>{11, 22}));
}

// The length is 1800 times the slider factor. Position 50 gives 1800, position 100 gives 11 × 1800
// = 19800, position 51 gives 1.2 × 1800 = 2160, and position 0 gives 1800 / 11 ≈ 163.6, stored as
// 164.
TEST(Gain, ChorusLengthFollowsTheLawTimes1800RoundedToEven) {
    auto g = fresh();
    const std::pair<int, int> cases[] = {{0, 164}, {7, 187}, {39, 562}, {51, 2160}, {100, 19800}, {50, 1800}};
    for (auto [position, length] : cases) {
        g->ScrollBar_SimpleChorus.set_position(position);
        EXPECT_EQ(g->chorus_length, length) << "position " << position;
    }
}

// Only the right channel, at odd indices, is filled and checked. Input i + 10 comes out 1800
// frames later. Calls of 256 frames, ending with 4000 - 15 × 256 = 160 frames, show that the line
// keeps its content between calls.
TEST(Gain, ChorusStartsWithTheLineContentThenDelaysBy1800) {
    auto g = fresh();
    g->CheckRadioBox_Air.set_checked(false);
    g->RadioBox_SimpleChorus.set_checked(true);
    const int frames = 4000;
    std::vector<float> block(2 * frames);
    for (int i = 0; i < frames; ++i) block[2 * i + 1] = static_cast<float>(i + 10);
    // Blocks of 256 frames, as live capture delivers them.
    for (int done = 0; done < frames; done += 256)
        g->gain(std::min(256, frames - done), 48000, 2, block.data() + 2 * done);
    for (int i = 0; i < 1800; ++i) ASSERT_EQ(block[2 * i + 1], 1.0f) << i;
    for (int i = 1800; i < frames; ++i) ASSERT_EQ(block[2 * i + 1], static_cast<float>(i - 1800 + 10)) << i;
}

// Position 100 asks for 19800 frames, yet frame 20000 carries the input from frame 6000.
TEST(Gain, ChorusLengthsAbove14000DelayBy14000) {
    auto g = fresh();
    g->CheckRadioBox_Air.set_checked(false);
    g->ScrollBar_SimpleChorus.set_position(100);
    g->RadioBox_SimpleChorus.set_checked(true);
    const int frames = 30000;
    std::vector<float> block(2 * frames);
    for (int i = 0; i < frames; ++i) block[2 * i + 1] = static_cast<float>(i + 10);
    g->gain(frames, 48000, 2, block.data());
    EXPECT_EQ(block[2 * 20000 + 1], static_cast<float>(20000 - 14000 + 10));
}

// Word 3 holds the marker, word 5 the chorus slider, word 6 the mono slider and word 8 the right
// slider. A second instance that loads this record must save the same words and must rebuild
// chorus_length, chorus_on and air from them.
TEST(Gain, RecordRoundTripAndMarkerRule) {
    auto g = fresh();
    g->ScrollBar_Gain_Mono.set_position(60);
    g->ScrollBar_Gain_Right.set_position(30);
    g->ScrollBar_SimpleChorus.set_position(39);
    g->RadioBox_SimpleChorus.set_checked(true);
    g->CheckRadioBox_Air.set_checked(false);
    ParameterRecord saved;
    saved.set_int(4, 0x7F7F7F00);  // bytes a boolean word does not own keep their values
    g->get_parameters(saved);
    EXPECT_EQ(saved.get_int(3), 117117);
    EXPECT_EQ(saved.get_int(4), 0x7F7F7F01);
    EXPECT_EQ(saved.get_int(5), 39);
    EXPECT_EQ(saved.get_int(6), 60);
    EXPECT_EQ(saved.get_int(8), 30);

    auto loaded = fresh();
    loaded->put_parameters(saved);
    ParameterRecord again;
    again.set_int(4, 0x7F7F7F00);
    loaded->get_parameters(again);
    EXPECT_EQ(again, saved);
    EXPECT_EQ(loaded->chorus_length, 562);
    EXPECT_TRUE(loaded->chorus_on);
    EXPECT_EQ(loaded->air, 0.0f);

    // Without the marker only the factors and the three volume sliders load.
    ParameterRecord no_marker = saved;
    no_marker.set_int(3, 0);
    auto partial = fresh();
    partial->put_parameters(no_marker);
    EXPECT_EQ(partial->ScrollBar_Gain_Mono.position(), 60);
    EXPECT_EQ(partial->chorus_length, 1800);
    EXPECT_FALSE(partial->chorus_on);
    EXPECT_EQ(partial->air, 1.0f);
}

// Because word 6 equals the slider's position, loading does not move the slider, and the slider
// law cannot overwrite the stored 3.0. A non-finite word 0 on the next load keeps the 3.0.
TEST(Gain, AStoredFactorSurvivesWhenTheSliderDoesNotMove) {
    auto g = fresh();
    ParameterRecord r;
    g->get_parameters(r);
    r.set_float(0, 3.0f);  // word 6 still holds 50, the slider's current position
    g->put_parameters(r);
    EXPECT_EQ(g->gain_mono, 3.0f);
    // A damaged file cannot put a non-finite factor into the signal path.
    r.set_int(0, 0x7FC00000);
    g->put_parameters(r);
    EXPECT_EQ(g->gain_mono, 3.0f);
}

TEST(Gain, WindowDescription) {
    auto g = fresh();
    EXPECT_EQ(g->caption(), "Gain");
    EXPECT_EQ(g->client_width(), 306);
    EXPECT_EQ(g->client_height(), 230);
    for (const char* name : {"ScrollBar_Gain_Left", "ScrollBar_Gain_Right", "ScrollBar_Gain_Mono",
                             "RadioBox_SimpleChorus", "ScrollBar_SimpleChorus", "CheckRadioBox_Air"})
        EXPECT_NE(g->find(name), nullptr) << name;
    EXPECT_EQ(g->RadioBox_SimpleChorus.caption(), " Simple Chorus");
    EXPECT_EQ(g->CheckRadioBox_Air.caption(), "   A i r");
}
