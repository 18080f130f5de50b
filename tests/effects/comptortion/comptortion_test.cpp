/*
 * Tests a compressor-distortion effect. It splits each channel with a one-pole low-pass and drives
 * the high band into a delay ring. The sample at the centre tap is then scaled by a gain law, fed
 * by a running level over the window or, for a one-sample window, by that sample itself. Slider
 * handlers set the law's fields and the window length, and the tap positions are rebuilt only when
 * the next block starts. The Model below replays the same arithmetic with matching float
 * roundings, so whole outputs can be compared exactly.
 */
#include "effects/comptortion/comptortion.h"
#include "support/fresh_effect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <tuple>
#include <vector>

using namespace zestrano;

namespace {

std::unique_ptr<TCompTortion_form> fresh() { return test::fresh_effect<TCompTortion_form>(); }

// A linear congruential generator whose top 24 bits map to [-1, 1) times amplitude; the seed is
// taken by value, so equal seeds give equal blocks.
std::vector<float> noise(int n, std::uint32_t seed, float amplitude) {
    std::vector<float> v(static_cast<std::size_t>(n));
    for (float& s : v) {
        seed = seed * 1664525u + 1013904223u;
        s = (static_cast<float>(seed >> 8) / 16777216.0f * 2.0f - 1.0f) * amplitude;
    }
    return v;
}

// An independent model built the straightforward way: whole-block scratch
// buffers, the low-pass over the block, then the compressor with explicit taps.
struct Model {
    // Split coefficient, drive, level, knee, exponent and crunch gain, in the order model_of fills
    // them; N is the window length and D the centre tap.
    float c, gD, gL, K, B, gC;
    int N, D;
    // Low-pass state and running level sum, both carried across calls like the effect's own
    // per-channel state.
    float split = 0, level = 0;
    // 501 slots with the write index starting at 398, the same start the effect's channels show
    // after creation or a rebuild.
    std::vector<float> ring = std::vector<float>(501, 0.0f);
    int w = 398;

    // Reads the value written back samples ago; adding 501 before the modulo keeps the index
    // non-negative for any back up to 501.
    float at(int back) const { return ring[static_cast<std::size_t>((w - back + 501) % 501)]; }

    void block(float* x, int n, int stride) {
        std::vector<float> low(static_cast<std::size_t>(n)), high(low.size());
        for (int i = 0; i < n; ++i) {
            // The product is formed in double and rounded to float at each step, so the split
            // matches the effect bit for bit.
            split = static_cast<float>(static_cast<double>(c) * split + (1.0 - c) * x[i * stride]);
            low[static_cast<std::size_t>(i)] = split;
        }
        for (int i = 0; i < n; ++i)
            high[static_cast<std::size_t>(i)] = x[i * stride] - low[static_cast<std::size_t>(i)];
        // The level sum never drops below 50, even on the first block of a fresh model.
        if (level < 50) level = 50;
        for (int i = 0; i < n; ++i) {
            // The index advances before the write, wrapping 500 to 0, so slot w always holds the
            // newest driven sample.
            w = w + 1 > 500 ? 0 : w + 1;
            const float t = static_cast<float>(static_cast<double>(high[static_cast<std::size_t>(i)]) * gD);
            ring[static_cast<std::size_t>(w)] = t;
            // Sliding-window sum: the newest magnitude enters and the one written N samples ago
            // leaves, so for N = 15 the sum covers the last 15 driven samples.
            level = static_cast<float>(std::fabs(t) + static_cast<double>(level) - std::fabs(at(N)));
            if (level < 50) level = 50;
            const double d = at(D);
            double g;
            // With a window the law uses the mean magnitude times the crunch gain; with N of 1 or
            // less it uses the delayed sample itself, so crunch has no effect there.
            if (N > 1) {
                const double a = static_cast<float>(static_cast<double>(level) / N * gC);
                // With B = 2 numerator and denominator are both a * a + K, so g is exactly 1.
                g = static_cast<float>((std::pow(a, static_cast<double>(B)) + K) / (a * a + K));
            } else {
                g = static_cast<float>((std::pow(std::fabs(d), static_cast<double>(B)) + K) / (d * d + K));
            }
            x[i * stride] = static_cast<float>(gL * d * g);
        }
    }
};

// Copies the effect's current fields, so it must be called after the sliders are set; D is (N - 1)
// / 2, e.g. 7 for N = 15.
Model model_of(const TCompTortion_form& e) {
    const int n = e.window_length;
    return Model{e.split_coefficient, e.drive_gain, e.level_gain, e.knee, e.exponent, e.crunch_gain, n, (n - 1) / 2};
}

}  // namespace

TEST(CompTortion, CreationValuesDifferFromSharpAndColor) {
    auto e = fresh();
    EXPECT_EQ(e->knee, 6e7f);                // "Sharp" shows 48, which would give 3e7
    EXPECT_EQ(e->split_coefficient, 0.98f);  // "Color" shows 70, which would give ~0.837
    EXPECT_EQ(e->exponent, 1.25f);
    // N = 15 gives the centre tap 7 = (15 - 1) / 2 and the oldest tap 15.
    EXPECT_EQ(e->window_length, 15);
    EXPECT_EQ(e->left.centre_tap, 7);
    EXPECT_EQ(e->left.oldest_tap, 15);
    EXPECT_EQ(e->right.write_position, 398);
}

TEST(CompTortion, ControlsMapTheirEndsAndMiddles) {
    auto e = fresh();
    struct Case {
        Slider* slider;
        int position;
        Shared<float>* field;
        float value;
    };
    // Color 1 gives 0.1, the square root of 0.01, while Color 100 stops at 0.999 instead of 1.
    const Case cases[] = {
        {&e->ScrollBar_Drive, 0, &e->drive_gain, 1.0f / 11.0f},
        {&e->ScrollBar_Drive, 100, &e->drive_gain, 11.0f},
        {&e->SkinScroll_Level, 55, &e->level_gain, 2.0f},
        {&e->ScrollBar_Popravka, 45, &e->crunch_gain, 0.5f},
        {&e->ScrollBar_Sharp, 1, &e->knee, 5e8f},
        {&e->ScrollBar_Sharp, 50, &e->knee, 1e7f},
        {&e->ScrollBar_Distortion, 0, &e->exponent, 2.0f},
        {&e->ScrollBar_Distortion, 100, &e->exponent, 1.0f},
        {&e->ScrollBar_Color, 1, &e->split_coefficient, 0.1f},
        {&e->ScrollBar_Color, 100, &e->split_coefficient, 0.999f},
        {&e->ScrollBar_Color, 70, &e->split_coefficient, static_cast<float>(std::sqrt(0.7))},
    };
    for (const Case& c : cases) {
        c.slider->set_position(c.position);
        EXPECT_FLOAT_EQ(*c.field, c.value) << c.slider->name() << " at " << c.position;
    }
    // Softness maps to N = 101 - 2 * position: 0 gives 101, 20 gives 61, 50 gives 1.
    for (auto [position, n] : {std::pair{0, 101}, {50, 1}, {20, 61}}) {
        e->ScrollBar_Softness2.set_position(position);
        EXPECT_EQ(e->window_length, n) << position;
    }
}

// The output of an impulse appears D = (N - 1) / 2 samples late; with
// "Distortion" at 0 the gain law is 1, so Drive 55 (x2) and Level 45 (x0.5)
// give back the high band exactly.
TEST(CompTortion, UnityLawDelaysTheHighBandByTheCentreTap) {
    // Softness 43, 0 and 50 give N = 15, 101 and 1, hence delays of 7, 50 and 0.
    for (auto [softness, delay] : {std::pair{43, 7}, {0, 50}, {50, 0}}) {
        auto e = fresh();
        e->ScrollBar_Softness2.set_position(softness);
        e->ScrollBar_Distortion.set_position(0);
        e->ScrollBar_Drive.set_position(55);
        e->SkinScroll_Level.set_position(45);
        // expected starts as zeros, so the first delay samples must come out silent.
        std::vector<float> x = noise(300, 7, 20000.0f), expected(x.size(), 0.0f);
        // The split coefficient stays at its creation value 0.98, with the same double-then-float
        // rounding as the effect.
        const double c = 0.98f;
        float s = 0.0f;
        for (std::size_t i = 0; i < x.size(); ++i) {
            s = static_cast<float>(c * s + (1.0 - c) * x[i]);
            if (i + static_cast<std::size_t>(delay) < x.size())
                expected[i + static_cast<std::size_t>(delay)] = x[i] - s;
        }
        // The taps move only when the first block after the rebuild starts.
        e->CompTortion(300, 48000, 1, x.data());
        // Exact equality holds because the law is exactly 1 and the two gains are powers of two.
        EXPECT_EQ(x, expected) << "softness " << softness;
    }
}

TEST(CompTortion, OneSampleWindowIsAStaticCurve) {
    auto e = fresh();
    e->ScrollBar_Softness2.set_position(50);    // N = 1
    e->ScrollBar_Sharp.set_position(21);        // K = 3e8
    e->ScrollBar_Distortion.set_position(100);  // B = 1
    e->ScrollBar_Popravka.set_position(100);    // crunch does not act on a one-sample window
    // With N = 1 the law reads this sample itself: the high band from rest is 0.98 * 20000 =
    // 19600.
    float x = 20000.0f;
    e->CompTortion(1, 48000, 1, &x);
    const double d = 20000.0f - static_cast<float>((1.0 - static_cast<double>(0.98f)) * 20000.0f);
    // B = 1 makes the numerator |d| + K; d is positive here.
    const double g = static_cast<float>((d + 3e8) / (d * d + 3e8));
    EXPECT_EQ(x, static_cast<float>(d * g));
    EXPECT_NEAR(x, 19600.0 * (19600.0 + 3e8) / (19600.0 * 19600.0 + 3e8), 0.01);  // about 8595
}

TEST(CompTortion, MatchesTheBlockModelAcrossSettingsBlocksAndChannels) {
    struct Setting {
        int drive, level, crunch, sharp, distortion, softness, color;
    };
    // The second setting uses Softness 0 (N = 101) and Color 1, the fourth Softness 50 (N = 1), so
    // both branches of the law and the longest window are covered.
    const Setting settings[] = {{50, 50, 50, 48, 75, 43, 70},
                                {80, 40, 70, 5, 100, 0, 1},
                                {60, 50, 20, 30, 40, 49, 100},
                                {70, 50, 90, 50, 90, 50, 40}};
    // Odd and one-sample sizes check that block boundaries leave no trace, since the models keep
    // their state across the same sequence of calls.
    const int sizes[] = {256, 1, 37, 1024, 255};
    for (const Setting& st : settings) {
        for (int channels : {1, 2}) {
            auto e = fresh();
            e->ScrollBar_Drive.set_position(st.drive);
            e->SkinScroll_Level.set_position(st.level);
            e->ScrollBar_Popravka.set_position(st.crunch);
            e->ScrollBar_Sharp.set_position(st.sharp);
            e->ScrollBar_Distortion.set_position(st.distortion);
            e->ScrollBar_Softness2.set_position(st.softness);
            e->ScrollBar_Color.set_position(st.color);
            // Separate models, because each channel has its own split, level and ring.
            Model left = model_of(*e), right = model_of(*e);
            std::uint32_t seed = 1;
            for (int n : sizes) {
                std::vector<float> block = noise(n * channels, seed++, 30000.0f), expected = block;
                left.block(expected.data(), n, channels);
                // In stereo the right model reads the odd samples with stride 2.
                if (channels == 2) right.block(expected.data() + 1, n, 2);
                e->CompTortion(n, 48000, channels, block.data());
                ASSERT_EQ(block, expected) << "drive " << st.drive << ", softness " << st.softness << ", channels "
                                           << channels << ", block of " << n;
            }
        }
    }
}

TEST(CompTortion, SilenceSettlesTheLevelAtTheFloorAndDcDies) {
    auto e = fresh();
    std::vector<float> x = noise(512, 3, 30000.0f);
    e->CompTortion(512, 48000, 1, x.data());
    std::vector<float> silence(1024, 0.0f);
    // 1024 silent samples empty the 15-sample window, so the sum falls to its floor.
    e->CompTortion(1024, 48000, 1, silence.data());
    EXPECT_EQ(e->left.level_sum, 50.0f);

    std::vector<float> dc;
    // Five constant blocks let the low-pass converge on the DC value, so the high band and the
    // output shrink towards zero.
    for (int i = 0; i < 5; ++i) {
        dc.assign(1024, 10000.0f);
        e->CompTortion(1024, 48000, 1, dc.data());
    }
    // Rounding stalls the low-pass 25 float steps short of 10000: what is
    // left stays far below one 16-bit step.
    for (float s : dc) ASSERT_LT(std::fabs(s), 0.05f);
}

TEST(CompTortion, BusyBlockPassesUntouchedAndRebuildRestartsPositions) {
    auto e = fresh();
    std::vector<float> x = noise(100, 5, 20000.0f);
    // 50 stereo frames advance each channel's write position by 50 from 398.
    e->CompTortion(50, 48000, 2, x.data());
    EXPECT_EQ(e->left.write_position, 398 + 50);
    const auto before = e->left.ring;

    // With busy set, the block must leave the samples, the ring and the write position as they
    // were.
    e->busy = 1;
    std::vector<float> y = noise(100, 6, 20000.0f), original = y;
    e->CompTortion(50, 48000, 2, y.data());
    EXPECT_EQ(y, original);
    EXPECT_EQ(e->left.ring, before);
    EXPECT_EQ(e->left.write_position, 398 + 50);
    e->busy = 0;

    // A rebuild restarts the positions and the level sums but keeps the rings.
    e->ScrollBar_Softness2.set_position(40);  // N = 21
    // This block starts the rebuild for N = 21 (101 - 40): the left position restarts at 398 and
    // advances to 399, and the centre tap becomes 10; the right channel is restarted too, though
    // it is not processed.
    float one = 0.0f;
    e->CompTortion(1, 48000, 1, &one);
    EXPECT_EQ(e->left.write_position, 399);
    EXPECT_EQ(e->left.centre_tap, 10);
    EXPECT_EQ(e->right.oldest_tap, 21);
    EXPECT_EQ(e->right.write_position, 398);
    // Slot 400 was written before the rebuild and still holds its value.
    EXPECT_EQ(e->left.ring[400], before[400]);
}

TEST(CompTortion, RecordRoundTripAndStoredWordsThatTheSlidersKeep) {
    auto e = fresh();
    // Sharp 10 stores K = 4.1e8 in word 2, and Softness 30 gives N = 41 in word 5, beside the
    // positions in words 9 and 12.
    e->ScrollBar_Drive.set_position(70);
    e->ScrollBar_Sharp.set_position(10);
    e->ScrollBar_Softness2.set_position(30);
    e->ScrollBar_Color.set_position(20);
    ParameterRecord saved;
    // get_parameters must leave words it does not own untouched, so word 14 keeps 1234.
    saved.set_int(14, 1234);  // not this effect's word
    e->get_parameters(saved);
    EXPECT_EQ(saved.get_float(2), 4.1e8f);
    EXPECT_EQ(saved.get_int(5), 41);
    EXPECT_EQ(saved.get_int(9), 10);
    EXPECT_EQ(saved.get_int(12), 30);
    EXPECT_EQ(saved.get_int(14), 1234);

    auto loaded = fresh();
    loaded->put_parameters(saved);
    ParameterRecord again;
    again.set_int(14, 1234);
    loaded->get_parameters(again);
    EXPECT_EQ(again, saved);
    float one = 0.0f;
    loaded->CompTortion(1, 48000, 1, &one);
    // Loading runs the Softness handler, so the next block rebuilds the taps for N = 41.
    EXPECT_EQ(loaded->left.oldest_tap, 41);

    // Positions equal to the current ones run no handler: the stored words stay.
    auto kept = fresh();
    ParameterRecord r;
    kept->get_parameters(r);
    // put_parameters copies these words; the sliders keep their current positions and run no
    // handler to overwrite them.
    r.set_float(2, 4e7f);  // K, while "Sharp" stays at 48
    r.set_float(6, 0.5f);  // c, while "Color" stays at 70
    r.set_int(5, 9);       // N, while "Softness" stays at 43: only the divisor changes
    kept->put_parameters(r);
    EXPECT_EQ(kept->knee, 4e7f);
    EXPECT_EQ(kept->split_coefficient, 0.5f);
    EXPECT_EQ(kept->window_length, 9);
    // The divisor is now 9, but no rebuild was asked for, so the taps stay at 15 and 7.
    kept->CompTortion(1, 48000, 1, &one);
    EXPECT_EQ(kept->left.oldest_tap, 15);
    EXPECT_EQ(kept->left.centre_tap, 7);
}

// A damaged record must not make the output infinite or NaN.
TEST(CompTortion, RecordWordsThatWouldBreakTheLawAreLimited) {
    const float nan = std::nanf("");
    struct Case {
        int word;
        float stored;
        Shared<float> TCompTortion_form::*field;
        float expected;
    };
    // Out-of-range words are limited to the ends the sliders reach: 1/11 and 11 for the gains, 1
    // and 2 for the exponent, 0.999 for the split. Zero, negative and denormal knees become 1e7,
    // while a NaN knee keeps its creation 6e7.
    const Case cases[] = {
        {2, 0.0f, &TCompTortion_form::knee, 1e7f},
        {2, -5.0f, &TCompTortion_form::knee, 1e7f},
        {2, 1e-40f, &TCompTortion_form::knee, 1e7f},
        {2, 2e9f, &TCompTortion_form::knee, 2e9f},
        {2, nan, &TCompTortion_form::knee, 6e7f},
        {3, -1.0f, &TCompTortion_form::exponent, 1.0f},
        {3, 40.0f, &TCompTortion_form::exponent, 2.0f},
        {4, -3.0f, &TCompTortion_form::crunch_gain, 1.0f / 11.0f},
        {0, 1e30f, &TCompTortion_form::drive_gain, 11.0f},
        {1, std::numeric_limits<float>::infinity(), &TCompTortion_form::level_gain, 1.0f},
        {6, 1.5f, &TCompTortion_form::split_coefficient, 0.999f},
    };
    for (const Case& c : cases) {
        auto e = fresh();
        ParameterRecord r;
        e->get_parameters(r);
        r.set_float(c.word, c.stored);
        r.set_int(5, 0);  // a window length of 0 takes the static curve, no division
        e->put_parameters(r);
        EXPECT_FLOAT_EQ((*e).*(c.field), c.expected) << "word " << c.word << " = " << c.stored;
        std::vector<float> x = noise(512, 9, 30000.0f);
        // On the static curve a zero sample gives the denominator 0 * 0 + K, so the limited
        // positive knee keeps it non-zero.
        x.resize(1024, 0.0f);  // silence after: zero samples on the static curve
        e->CompTortion(1024, 48000, 1, x.data());
        for (float s : x) ASSERT_TRUE(std::isfinite(s)) << "word " << c.word;
    }
}

TEST(CompTortion, WindowDescription) {
    auto e = fresh();
    EXPECT_EQ(e->caption(), "Compressor-Distortion");
    EXPECT_EQ(e->client_width(), 481);
    EXPECT_EQ(e->client_height(), 218);
    // Each row gives the label name, slider name, minimum, maximum and creation position; the
    // captions follow in the same order.
    const std::tuple<const char*, const char*, int, int, int> rows[] = {
        {"Label_Drive", "ScrollBar_Drive", 0, 100, 50},           {"Label_Level", "SkinScroll_Level", 0, 100, 50},
        {"Label_Crunch", "ScrollBar_Popravka", 0, 100, 50},       {"Label_Sharp", "ScrollBar_Sharp", 1, 50, 48},
        {"Label_Distortion", "ScrollBar_Distortion", 0, 100, 75}, {"Label_Softness", "ScrollBar_Softness2", 0, 50, 43},
        {"Label_Color", "ScrollBar_Color", 1, 100, 70},
    };
    // Trailing spaces are part of the compared captions.
    const char* captions[] = {"Drive ", "Level ", "Crunch ", "Sharp ", "Distortion ", "Softness ", "Color  "};
    int i = 0;
    for (auto [label, slider, min, max, position] : rows) {
        auto* l = e->find_as<Label>(label);
        auto* s = e->find_as<Slider>(slider);
        ASSERT_TRUE(l && s) << slider;
        EXPECT_EQ(l->caption(), captions[i++]);
        EXPECT_EQ(std::tuple(s->min(), s->max(), s->position(), s->small_change(), s->large_change()),
                  std::tuple(min, max, position, 1, 1))
            << slider;
        // Each label sits above its slider, and each slider fits inside the client area.
        EXPECT_LT(l->bounds().top, s->bounds().top);
        EXPECT_LE(s->bounds().left + s->bounds().width, e->client_width());
        EXPECT_LE(s->bounds().top + s->bounds().height, e->client_height());
    }
}
