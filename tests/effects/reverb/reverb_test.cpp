#include "effects/reverb/reverb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/gain_law.h"
#include "support/form_checks.h"
#include "support/fresh_effect.h"

using namespace zestrano;

namespace {

std::unique_ptr<Treverb_form> fresh() { return test::fresh_effect<Treverb_form>(); }

// Runs an interleaved signal through the effect in 256-frame blocks, as live capture does.
void run(Treverb_form& r, int channels, std::vector<float>& samples) {
    const int frames = static_cast<int>(samples.size()) / channels;
    for (int done = 0; done < frames; done += 256)
        r.rever(std::min(256, frames - done), 48000, channels, samples.data() + done * channels);
}

constexpr float kImpulse = 10000.0f;

// The wet part of the impulse response of one channel (the dry impulse removed).
std::vector<double> wet_response(Treverb_form& r, int channels, int side, int frames) {
    std::vector<float> s(static_cast<std::size_t>(frames * channels), 0.0f);
    for (int c = 0; c < channels; ++c) s[static_cast<std::size_t>(c)] = kImpulse;
    run(r, channels, s);
    std::vector<double> wet(static_cast<std::size_t>(frames));
    for (int n = 0; n < frames; ++n)
        wet[static_cast<std::size_t>(n)] = s[static_cast<std::size_t>(n * channels + side)];
    wet[0] -= kImpulse;
    return wet;
}

// What the combs put into the smoothing at each sample, per unit of impulse:
// the wet signal with the one-pole smoothing (coefficient c) taken out.
std::vector<double> comb_arrivals(const std::vector<double>& wet, double c) {
    std::vector<double> e(wet.size(), 0.0);
    for (std::size_t n = 1; n < wet.size(); ++n) e[n] = (wet[n] - c * wet[n - 1]) / kImpulse;
    return e;
}

}  // namespace

// Each comb returns the impulse after its own length; the wet path adds the
// delay (10 samples from creation), scales by 0.2 and smooths. Until the first
// comb comes round a second time nothing else arrives.
TEST(Reverberator, FirstEchoesAtEveryCombLengthPlusTheDelay) {
    const std::vector<int> left12{1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617, 1669, 1747, 1811, 1901};
    const std::vector<int> left8(left12.begin(), left12.begin() + 8);
    const std::vector<int> right8{1117, 1187, 1279, 1327, 1423, 1489, 1559, 1613};
    struct Case {
        std::string name;
        int channels, side;
        std::function<void(Treverb_form&)> setup;
        double smoothing;  // coefficient of the path after the setup
        int delay;         // samples
        std::vector<int> combs;
    };
    const Case cases[] = {
        {"mono, creation", 1, 0, {}, 0.75, 10, left12},
        {"stereo left, creation", 2, 0, {}, 0.75, 10, left8},
        {"stereo right, creation (no smoothing)", 2, 1, {}, 0.0, 10, right8},
        {"mono, delay 500, brightness 25", 1, 0,
         [](Treverb_form& r) {
             r.ScrollBar_Mono_Delay.set_position(500);
             r.ScrollBar_Mono_Brightness.set_position(25);
         },
         0.5, 500, left12},
        {"stereo right follows the mono delay and brightness", 2, 1,
         [](Treverb_form& r) {
             r.ScrollBar_Mono_Delay.set_position(4999);
             r.ScrollBar_Mono_Brightness.set_position(64);
         },
         0.8, 4999, right8},
        {"stereo left, own delay", 2, 0, [](Treverb_form& r) { r.ScrollBar_Left_Delay.set_position(37); }, 0.75, 37,
         left8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = fresh();
        if (c.setup) c.setup(*r);
        const int first_return = 2 * c.combs.front();
        const auto e = comb_arrivals(wet_response(*r, c.channels, c.side, first_return + c.delay), c.smoothing);
        std::vector<double> expected(e.size(), 0.0);
        for (int length : c.combs) expected[static_cast<std::size_t>(length + c.delay)] = 0.2 * (1.0 - c.smoothing);
        for (std::size_t n = 1; n < e.size(); ++n) ASSERT_NEAR(e[n], expected[n], 1e-6) << "sample " << n;
    }
}

// The second pass of comb 0 carries damping d2 times the feedback of its set.
// d1 = 0.05 from creation although the left brightness slider shows 75; that
// slider sets the damping of both sets, the hidden right one nothing; mono
// blocks feed back with the left decay.
TEST(Reverberator, SecondPassFollowsDampingAndFeedbackOfEachSet) {
    struct Case {
        std::string name;
        std::function<void(Treverb_form&)> setup;
        double mono, right;  // expected second pass of comb 0, per unit of impulse
    };
    const double d2_creation = 0.95;
    const double d2_at_36 = 1.0 - 0.6;  // sqrt(0.36) = 0.6
    const Case cases[] = {
        {"creation", {}, 0.05 * d2_creation * 0.75, 0.2 * d2_creation * 0.75},
        {"left brightness 36", [](Treverb_form& r) { r.ScrollBar_Left_Brightness.set_position(36); },
         0.05 * d2_at_36 * 0.75, 0.2 * d2_at_36 * 0.75},
        {"right brightness changes nothing", [](Treverb_form& r) { r.ScrollBar_Right_Brightness.set_position(0); },
         0.05 * d2_creation * 0.75, 0.2 * d2_creation * 0.75},
        {"left decay 20", [](Treverb_form& r) { r.ScrollBar_Left_Decay.set_position(20); }, 0.05 * d2_creation * 0.20,
         0.2 * d2_creation * 0.75},
        {"right decay 30", [](Treverb_form& r) { r.ScrollBar_Right_Decay.set_position(30); }, 0.05 * d2_creation * 0.75,
         0.2 * d2_creation * 0.30},
        {"mono decay 50 moves both", [](Treverb_form& r) { r.ScrollBar_Mono_Decay.set_position(50); },
         0.05 * d2_creation * 0.50, 0.2 * d2_creation * 0.50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto mono = fresh();
        if (c.setup) c.setup(*mono);
        const auto e_mono = comb_arrivals(wet_response(*mono, 1, 0, 2 * 1116 + 11), 0.75);
        EXPECT_NEAR(e_mono[2 * 1116 + 10], c.mono, 1e-6);
        auto stereo = fresh();
        if (c.setup) c.setup(*stereo);
        const auto e_right = comb_arrivals(wet_response(*stereo, 2, 1, 2 * 1117 + 11), 0.0);
        EXPECT_NEAR(e_right[2 * 1117 + 10], c.right, 1e-6);
    }
}

TEST(Reverberator, WetGainFollowsTheLawAndTheDryPathStaysAtUnity) {
    for (int position : {0, 45, 100}) {
        auto r = fresh();
        r->ScrollBar_Gain_Mono.set_position(position);
        EXPECT_EQ(r->ScrollBar_Gain_Left.position(), position);
        EXPECT_EQ(r->ScrollBar_Gain_Right.position(), position);
        std::vector<float> s(2 * 1200, 0.0f);
        s[0] = s[1] = kImpulse;
        run(*r, 2, s);
        const double g = centre50_gain(static_cast<float>(position));
        EXPECT_EQ(s[0], kImpulse) << position;
        EXPECT_NEAR(s[2 * 1126], 0.05 * kImpulse * g, 1e-3) << position;
        EXPECT_NEAR(s[2 * 1127 + 1], 0.2 * kImpulse * g, 1e-3) << position;
    }
}

// Mono blocks and the stereo left channel share the left set, its smoothing
// and its delay line: a stereo block continues what a mono block started.
TEST(Reverberator, StereoLeftContinuesTheMonoState) {
    auto r = fresh();
    std::vector<float> mono(256, 0.0f);
    mono[0] = kImpulse;
    run(*r, 1, mono);
    std::vector<float> stereo(2 * 1000, 0.0f);
    run(*r, 2, stereo);
    EXPECT_NEAR(stereo[2 * (1126 - 256)], 0.05 * kImpulse, 1e-3);
    for (int n = 0; n < 1000; ++n) ASSERT_EQ(stereo[2 * n + 1], 0.0f) << n;
}

TEST(Reverberator, LongBlocksMatchShortOnes) {
    for (int channels : {1, 2}) {
        std::vector<float> signal(static_cast<std::size_t>(6000 * channels));
        for (std::size_t i = 0; i < signal.size(); ++i) signal[i] = static_cast<float>((i * 7919) % 2001) - 1000.0f;
        auto a = fresh();
        auto b = fresh();
        std::vector<float> in_blocks = signal, whole = signal;
        run(*a, channels, in_blocks);
        b->rever(6000, 48000, channels, whole.data());
        EXPECT_EQ(in_blocks, whole) << channels;
    }
}

// A shortened delay takes effect at once, the position wrapping from beyond
// the new length.
TEST(Reverberator, ShorteningTheDelayWhileRunning) {
    auto r = fresh();
    r->ScrollBar_Mono_Delay.set_position(4000);
    std::vector<float> silence(3000, 0.0f);
    run(*r, 1, silence);
    r->ScrollBar_Mono_Delay.set_position(10);
    const auto e = comb_arrivals(wet_response(*r, 1, 0, 1127), 0.75);
    EXPECT_NEAR(e[1126], 0.05, 1e-6);
}

// At the brightness sliders' top the low-passes would freeze and hold their
// last value as a constant offset; the tail must still die away.
TEST(Reverberator, TailDiesAwayWithBothBrightnessSlidersAtTheTop) {
    auto r = fresh();
    std::vector<float> noise(4096);
    for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<float>((i * 7919) % 20001) - 10000.0f;
    run(*r, 1, noise);
    r->ScrollBar_Mono_Brightness.set_position(100);
    r->ScrollBar_Left_Brightness.set_position(100);
    std::vector<float> silence(100000, 0.0f);
    run(*r, 1, silence);
    for (std::size_t i = silence.size() - 1000; i < silence.size(); ++i) ASSERT_LT(std::abs(silence[i]), 0.01f) << i;
}

TEST(Reverberator, RecordRoundTrip) {
    auto r = fresh();
    r->ScrollBar_Gain_Mono.set_position(60);
    r->ScrollBar_Gain_Right.set_position(20);
    r->ScrollBar_Mono_Decay.set_position(40);
    r->ScrollBar_Left_Decay.set_position(90);
    r->ScrollBar_Mono_Brightness.set_position(49);
    r->ScrollBar_Left_Brightness.set_position(16);
    r->ScrollBar_Mono_Delay.set_position(1234);
    r->ScrollBar_Right_Delay.set_position(4321);
    ParameterRecord saved;
    r->get_parameters(saved);
    const std::pair<int, std::int32_t> ints[] = {{3, 60},    {4, 60},    {5, 20},    {9, 40},    {10, 90},
                                                 {11, 40},   {15, 49},   {16, 16},   {17, 75},   {18, 1234},
                                                 {19, 1234}, {20, 4321}, {21, 1234}, {22, 1234}, {23, 4321}};
    for (auto [word, value] : ints) EXPECT_EQ(saved.get_int(word), value) << "word " << word;
    const std::pair<int, float> floats[] = {{0, 3.0f},  {1, 3.0f},  {2, centre50_gain(20)},
                                            {6, 0.4f},  {7, 0.9f},  {8, 0.4f},
                                            {12, 0.7f}, {13, 0.7f}, {14, 0.7f}};
    for (auto [word, value] : floats) EXPECT_FLOAT_EQ(saved.get_float(word), value) << "word " << word;
    EXPECT_EQ(saved.get_int(24), 0);  // nothing beyond word 23

    auto loaded = fresh();
    loaded->put_parameters(saved);
    ParameterRecord again;
    loaded->get_parameters(again);
    EXPECT_EQ(again, saved);
    EXPECT_FLOAT_EQ(loaded->damping_d1, 0.4f);  // follows word 16 through the slider
    EXPECT_FLOAT_EQ(loaded->damping_d2, 0.6f);
}

// put_parameters stores each group's values, then sets that group's sliders;
// a handler overwrites a value only where its slider's position changes.
TEST(Reverberator, RecordValuesAndSliderOrder) {
    auto fresh_record = [] {
        ParameterRecord p;
        fresh()->get_parameters(p);
        return p;
    };
    {  // Values whose sliders do not move stay as stored.
        ParameterRecord p = fresh_record();
        p.set_float(0, 2.5f);
        p.set_float(7, 0.6f);
        p.set_float(14, 0.3f);
        p.set_int(18, 300);
        auto r = fresh();
        r->put_parameters(p);
        EXPECT_EQ(r->gain_mono, 2.5f);
        EXPECT_EQ(r->feedback_left, 0.6f);
        EXPECT_EQ(r->smoothing_right, 0.3f);
        EXPECT_EQ(r->delay_mono, 300);
        EXPECT_EQ(r->damping_d1, 0.05f);  // word 16 shows the slider's 75: the creation damping stays
    }
    {  // The mono gain slider moves the left one after word 1 was stored.
        ParameterRecord p = fresh_record();
        p.set_float(1, 5.0f);
        p.set_int(3, 60);
        p.set_int(4, 60);
        auto r = fresh();
        r->put_parameters(p);
        EXPECT_EQ(r->gain_left, 3.0f);
    }
    {  // Damaged words: lengths limited to the lines, values to what the controls give.
        ParameterRecord p = fresh_record();
        p.set_int(18, 9999);
        p.set_int(19, -5);
        p.set_int(20, 0);
        p.set_int(0, 0x7FC00000);  // NaN
        p.set_float(1, 1e30f);
        p.set_float(7, 1.5f);
        p.set_float(12, -3.0f);
        p.set_float(13, 1.0f);
        auto r = fresh();
        r->put_parameters(p);
        EXPECT_EQ(r->delay_mono, 4999);
        EXPECT_EQ(r->delay_left, 10);
        EXPECT_EQ(r->delay_right, 10);
        EXPECT_EQ(r->gain_mono, 1.0f);
        EXPECT_EQ(r->gain_left, 11.0f);
        EXPECT_EQ(r->feedback_left, 0.99f);
        EXPECT_EQ(r->smoothing_mono, 0.0f);
        EXPECT_LT(r->smoothing_left, 1.0f);
    }
}

TEST(Reverberator, WindowDescription) {
    auto r = fresh();
    EXPECT_EQ(r->name(), "Treverb_form");
    EXPECT_EQ(r->caption(), "Reverberator");
    EXPECT_EQ(r->client_width(), 522);
    EXPECT_EQ(r->client_height(), 200);
    test::expect_sliders(*r, {
                                 {"ScrollBar_Gain_Mono", 0, 100, 50, "Mono Gain"},
                                 {"ScrollBar_Gain_Left", 0, 100, 50, "Left Gain"},
                                 {"ScrollBar_Gain_Right", 0, 100, 50, "Right Gain"},
                                 {"ScrollBar_Mono_Delay", 10, 4999, 10, "Mono Delay"},
                                 {"ScrollBar_Left_Delay", 10, 4999, 10, "Left Delay"},
                                 {"ScrollBar_Right_Delay", 10, 4999, 10, "Right Delay"},
                                 {"ScrollBar_Mono_Decay", 5, 99, 75, "Mono Decay"},
                                 {"ScrollBar_Left_Decay", 5, 99, 75, "Left Decay"},
                                 {"ScrollBar_Right_Decay", 5, 99, 75, "Right Decay"},
                                 {"ScrollBar_Mono_Brightness", 1, 100, 75, "Brightness"},
                                 {"ScrollBar_Left_Brightness", 0, 100, 75, "Brightness"},
                                 {"ScrollBar_Right_Brightness", 0, 100, 75, "Brightness"},
                             });
    EXPECT_FALSE(r->ScrollBar_Right_Brightness.visible());
    test::expect_controls_inside(*r);
}
