#include "effects/flanger/flanger.h"
#include "support/form_checks.h"
#include "support/fresh_effect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace zestrano;

namespace {

std::unique_ptr<Tflanger_form> fresh() { return test::fresh_effect<Tflanger_form>(); }

void run(Tflanger_form& f, int channels, std::vector<float>& samples) {
    const int frames = static_cast<int>(samples.size()) / channels;
    for (int done = 0; done < frames; done += 256)
        f.flanger(std::min(256, frames - done), 48000, channels, samples.data() + done * channels);
}

std::vector<float> test_signal(int frames, int channels) {
    std::vector<float> s(static_cast<std::size_t>(frames * channels));
    for (int n = 0; n < frames; ++n)
        for (int c = 0; c < channels; ++c)
            s[static_cast<std::size_t>(n * channels + c)] = static_cast<float>(((n * 7919) % 2001) - 1000);
    return s;
}

}  // namespace

// Without feedback the output is x plus level times x delayed and interpolated.
// A ramp makes the delay readable: the delayed value of x[n] = n is n - delay.
// From creation the delay starts at 301 samples and falls by the speed,
// 0.0075 per sample, turns near 1 sample after 40000 samples and is back at
// 301 after 80000 (float rounding of the read position drifts by up to
// a sample over one sweep).
TEST(Flanger, DelaySweepsAsATriangleFrom301) {
    auto f = fresh();
    f->ScrollBar_Flanger_Tone.set_position(0);
    const int frames = 80000;
    std::vector<float> s(frames);
    for (int n = 0; n < frames; ++n) s[static_cast<std::size_t>(n)] = static_cast<float>(n);
    run(*f, 1, s);
    auto sweep = [](int n) { return n <= 40000 ? 0.0075 * n : 600.0 - 0.0075 * n; };
    // Early on the rounding has not added up yet, so the start is checked closely.
    const std::pair<int, double> points[] = {{1000, 0.05}, {20000, 1.0}, {39000, 1.0}, {41000, 1.0},
                                             {50000, 1.0}, {70000, 1.0}, {79000, 1.0}};
    for (auto [n, tolerance] : points) {
        const double delayed = (s[static_cast<std::size_t>(n)] - n) / 0.5;
        EXPECT_NEAR(n - delayed, 301.0 - sweep(n), tolerance) << "sample " << n;
    }
}

// The chorus line passes the flanger tap on after its length; it starts with
// 1.0 in entries 0..14999 and its position at 1, so the first `length`
// delayed samples are what it held at creation. Without feedback the tap
// itself does not depend on the chorus, so a twin without chorus shows it.
TEST(Flanger, ChorusStartsWithItsCreationContentThenDelaysTheTap) {
    struct Case {
        std::string name;
        int channels, side;
        std::function<void(Tflanger_form&)> setup;
        int length;  // samples
    };
    const Case cases[] = {
        {"creation length", 1, 0, {}, 1800},
        {"chorus tone 1", 1, 0, [](Tflanger_form& f) { f.ScrollBar_ChorusTone.set_position(1); }, 167},
        {"chorus tone 39 (562.5 to even)", 1, 0, [](Tflanger_form& f) { f.ScrollBar_ChorusTone.set_position(39); },
         562},
        {"chorus tone 100", 1, 0, [](Tflanger_form& f) { f.ScrollBar_ChorusTone.set_position(100); }, 19800},
        {"right channel, creation length", 2, 1, {}, 1800},
        {"right channel, chorus tone 1", 2, 1, [](Tflanger_form& f) { f.ScrollBar_ChorusTone.set_position(1); }, 167},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto with = fresh();
        auto without = fresh();
        for (Tflanger_form* f : {with.get(), without.get()}) f->ScrollBar_Flanger_Tone.set_position(0);
        if (c.setup) c.setup(*with);
        with->RadioBox_Chorus.set_checked(true);
        ASSERT_EQ(with->chorus_length[static_cast<std::size_t>(c.side)], c.length);

        const int frames = c.length + 3000;
        const std::vector<float> x = test_signal(frames, c.channels);
        std::vector<float> a = x, b = x;
        run(*with, c.channels, a);
        run(*without, c.channels, b);
        auto at = [&](const std::vector<float>& v, int n) {
            return v[static_cast<std::size_t>(n * c.channels + c.side)];
        };
        for (int n = 0; n < frames; ++n) {
            double expected;
            if (n < c.length) {
                const int pos = n + 1 < c.length ? n + 1 : 0;
                expected = pos < 15000 ? 1.0 : 0.0;
            } else {
                expected = (at(b, n - c.length) - at(x, n - c.length)) / 0.5;
            }
            ASSERT_NEAR((at(a, n) - at(x, n)) / 0.5, expected, 1e-3) << "sample " << n;
        }
    }
}

TEST(Flanger, GangTiesTheRightSpeedToTheLeft) {
    auto f = fresh();
    EXPECT_FLOAT_EQ(f->speed_left, 0.0075f);  // creation speed while the sliders show 10
    f->ScrollBar_Flanger_Speed.set_position(30);
    EXPECT_EQ(f->ScrollBar_Flanger_Speed_R.position(), 30);
    EXPECT_FLOAT_EQ(f->speed_left, 0.006f);
    EXPECT_FLOAT_EQ(f->speed_right, 0.006f);
    f->ScrollBar_Flanger_Speed_R.set_position(80);  // ganged: the right speed stays the left one
    EXPECT_FLOAT_EQ(f->speed_right, 0.006f);

    f->CheckRadioBox_Gang.set_checked(false);
    f->ScrollBar_Flanger_Speed.set_position(40);
    EXPECT_EQ(f->ScrollBar_Flanger_Speed_R.position(), 80);
    EXPECT_FLOAT_EQ(f->speed_left, 0.008f);
    EXPECT_FLOAT_EQ(f->speed_right, 0.006f);  // until the right slider moves
    f->ScrollBar_Flanger_Speed_R.set_position(20);
    EXPECT_FLOAT_EQ(f->speed_right, 0.004f);

    f->CheckRadioBox_Gang.set_checked(true);
    EXPECT_FLOAT_EQ(f->speed_right, 0.008f);
}

// Mono blocks and the stereo left channel share one line, sweep and chorus
// line; the right channel starts from the same creation state on its own.
TEST(Flanger, StereoLeftContinuesTheMonoStateAndRightStartsFresh) {
    const std::vector<float> x = test_signal(2000, 1);
    auto reference = fresh();
    std::vector<float> all = x;
    run(*reference, 1, all);

    auto f = fresh();
    std::vector<float> first(x.begin(), x.begin() + 1000);
    run(*f, 1, first);
    std::vector<float> stereo(2 * 1000);
    for (int n = 0; n < 1000; ++n) {
        stereo[static_cast<std::size_t>(2 * n)] = x[static_cast<std::size_t>(1000 + n)];
        stereo[static_cast<std::size_t>(2 * n + 1)] = x[static_cast<std::size_t>(n)];
    }
    run(*f, 2, stereo);
    for (int n = 0; n < 1000; ++n) {
        ASSERT_EQ(stereo[static_cast<std::size_t>(2 * n)], all[static_cast<std::size_t>(1000 + n)]) << n;
        ASSERT_EQ(stereo[static_cast<std::size_t>(2 * n + 1)], all[static_cast<std::size_t>(n)]) << n;
    }
}

TEST(Flanger, LongStereoBlocksMatchShortOnes) {
    const std::vector<float> x = test_signal(5000, 2);
    auto a = fresh();
    auto b = fresh();
    for (Tflanger_form* f : {a.get(), b.get()}) {
        f->CheckRadioBox_Gang.set_checked(false);
        f->ScrollBar_Flanger_Speed_R.set_position(100);
        f->RadioBox_Chorus.set_checked(true);
        f->ScrollBar_ChorusTone.set_position(1);
    }
    std::vector<float> in_blocks = x, whole = x;
    run(*a, 2, in_blocks);
    b->flanger(5000, 48000, 2, whole.data());
    EXPECT_EQ(in_blocks, whole);
}

TEST(Flanger, RecordRoundTripMarkerAndByteWord) {
    auto f = fresh();
    f->ScrollBar_Flanger_Level.set_position(40);
    f->ScrollBar_Flanger_Speed.set_position(30);
    f->ScrollBar_Flanger_Tone.set_position(10);
    f->ScrollBar_ChorusTone.set_position(39);
    f->RadioBox_Chorus.set_checked(true);
    ParameterRecord saved;
    saved.set_int(7, 0x3C3C3C00);  // bytes the box does not own keep their values
    f->get_parameters(saved);
    const std::pair<int, float> floats[] = {{0, 0.8f}, {1, 0.006f}, {2, 0.006f}, {3, 0.2f}, {4, 0.2f}};
    for (auto [word, value] : floats) EXPECT_FLOAT_EQ(saved.get_float(word), value) << "word " << word;
    const std::pair<int, std::int32_t> ints[] = {{5, 117117}, {6, 39},  {7, 0x3C3C3C01}, {8, 40},
                                                 {9, 30},     {10, 30}, {11, 10},        {12, 0}};
    for (auto [word, value] : ints) EXPECT_EQ(saved.get_int(word), value) << "word " << word;

    auto loaded = fresh();
    loaded->put_parameters(saved);
    ParameterRecord again;
    again.set_int(7, 0x3C3C3C00);
    loaded->get_parameters(again);
    EXPECT_EQ(again, saved);
    EXPECT_EQ(loaded->chorus_length[0], 562);
    EXPECT_TRUE(loaded->chorus_on);

    // Without the marker the chorus tone and the chorus box stay as they are.
    ParameterRecord no_marker = saved;
    no_marker.set_int(5, 117116);
    auto partial = fresh();
    partial->put_parameters(no_marker);
    EXPECT_EQ(partial->ScrollBar_Flanger_Level.position(), 40);
    EXPECT_EQ(partial->ScrollBar_ChorusTone.position(), 50);
    EXPECT_EQ(partial->chorus_length[0], 1800);
    EXPECT_FALSE(partial->RadioBox_Chorus.checked());
}

// Speeds are saved with their current sign. Loaded into a fresh object whose
// sliders already show the saved positions, they are used as stored: a
// negative speed makes the sweep turn on the first sample.
TEST(Flanger, StoredSpeedsKeepTheirSignUntilTheSweepTurns) {
    auto f = fresh();
    ParameterRecord r;
    f->get_parameters(r);
    r.set_float(1, -0.01f);
    r.set_float(2, -0.004f);
    f->put_parameters(r);
    EXPECT_FLOAT_EQ(f->speed_left, -0.01f);
    EXPECT_FLOAT_EQ(f->speed_right, -0.004f);
    ParameterRecord again;
    f->get_parameters(again);
    EXPECT_FLOAT_EQ(again.get_float(1), -0.01f);
    std::vector<float> one_frame(2, 0.0f);
    f->flanger(1, 48000, 2, one_frame.data());
    EXPECT_FLOAT_EQ(f->speed_left, 0.01f);
    EXPECT_FLOAT_EQ(f->speed_right, 0.004f);
}

// A damaged file cannot make the feedback grow, move the read position by
// more than the line per sample, or put non-finite values into the signal.
TEST(Flanger, DamagedRecordValuesAreLimitedToWhatTheControlsGive) {
    auto f = fresh();
    ParameterRecord r;
    f->get_parameters(r);
    r.set_int(0, 0x7F800000);  // +inf
    r.set_float(1, 1e9f);
    r.set_float(2, -1e9f);
    r.set_float(3, 1.5f);
    r.set_float(4, -2.0f);
    f->put_parameters(r);
    EXPECT_EQ(f->level, 0.5f);
    EXPECT_EQ(f->speed_left, 0.02f);
    EXPECT_EQ(f->speed_right, -0.02f);
    EXPECT_EQ(f->tone_left, 0.96f);
    EXPECT_EQ(f->tone_right, 0.0f);
    std::vector<float> s = test_signal(20000, 2);
    for (float& v : s) v *= 30.0f;
    run(*f, 2, s);
    for (float v : s) ASSERT_TRUE(std::isfinite(v));
}

TEST(Flanger, WindowDescription) {
    auto f = fresh();
    EXPECT_EQ(f->name(), "Tflanger_form");
    EXPECT_EQ(f->caption(), "Flanger");
    EXPECT_EQ(f->client_width(), 291);
    EXPECT_EQ(f->client_height(), 304);
    test::expect_sliders(*f, {
                                 {"ScrollBar_Flanger_Level", 1, 100, 25, "Level "},
                                 {"ScrollBar_Flanger_Speed", 1, 100, 10, "Swep Speed (mono / Left)   "},
                                 {"ScrollBar_Flanger_Speed_R", 1, 100, 10, "Sweep Speed (Right)   "},
                                 {"ScrollBar_Flanger_Tone", 0, 48, 25, "Flanger Tone "},
                                 {"ScrollBar_ChorusTone", 1, 100, 50, "Chorus Tone   "},
                             });
    EXPECT_EQ(f->CheckRadioBox_Gang.caption(), "  Gang");
    EXPECT_TRUE(f->CheckRadioBox_Gang.checked());
    EXPECT_EQ(f->RadioBox_Chorus.caption(), "  Chorus");
    EXPECT_FALSE(f->RadioBox_Chorus.checked());
    test::expect_controls_inside(*f);
}
