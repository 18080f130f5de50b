/*
 * Tests a two-band distortion. Each channel is split by a one-pole filter with its own colour
 * coefficient and state. Both bands go through one static curve, set by a knee input, a knee
 * output, a corner steepness and an output level, and the shaped bands are summed. The static
 * distortion function is called directly to check the curve. The block entry point is checked for
 * mono and stereo, for long blocks, and for a record whose copied words survive a load unless it
 * moves a slider, whose handler then recomputes that field.
 */
#include "effects/distortion1/distortion1.h"
#include "support/fresh_effect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace zestrano;

namespace {

std::unique_ptr<TDistortion1_form> fresh() { return test::fresh_effect<TDistortion1_form>(); }

// Fills a fresh record from the effect's current words.
ParameterRecord record_of(TDistortion1_form& d) {
    ParameterRecord r;
    d.get_parameters(r);
    return r;
}

// Works on a copy, since values is taken by value; K is the knee input, Y the knee output, S the
// steepness and E the output level.
std::vector<float> shaped(std::vector<float> values, std::int32_t K, std::int32_t Y, float S, float E) {
    TDistortion1_form::distortion(values.data(), static_cast<std::int32_t>(values.size()), K, Y, S, E);
    return values;
}

// A guitar-like interleaved block on the 16-bit scale.
std::vector<float> chord(int frames, int channels) {
    // Three sines peaking at 12800 together, inside the 16-bit range; only the slowest one is
    // shifted per channel, so channels differ but stay alike.
    std::vector<float> s(static_cast<std::size_t>(frames * channels));
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            s[static_cast<std::size_t>(i * channels + c)] = static_cast<float>(
                9000.0 * std::sin(0.0108 * i + c) + 3000.0 * std::sin(0.0431 * i) + 800.0 * std::sin(0.31 * i));
    return s;
}

}  // namespace

TEST(Distortion1, CurveAtTheCreationValues) {
    const std::vector<float> in{0.0f, 100.0f, 1000.0f, 10000.0f, 32767.0f, -100.0f, -32767.0f};
    // Below the knee the slope is 4.9, so 100 gives 490; the curve is odd, so negative inputs give
    // negated values, and 32767 is pressed down to about 16056.
    const std::vector<float> expected{0.0f, 490.0f, 4885.5f, 8060.6f, 16055.8f, -490.0f, -16055.8f};
    const auto out = shaped(in, 1000, 10000, 0.1f, 0.49f);
    for (std::size_t i = 0; i < in.size(); ++i) EXPECT_NEAR(out[i], expected[i], 0.06) << in[i];
}

TEST(Distortion1, SmoothSetsTheCornerWidth) {
    // The weight rises from 0.25 to 0.75 over 2/S input steps around the knee:
    // about 10 steps at Smooth 1 (S = 0.2), 400 at Smooth 40 (S = 0.005).
    // (Smooth 10 is the shown position: moving there from elsewhere gives 0.02.)
    struct Case {
        int position;
        float steepness;
        double width;
    };
    // S follows 0.2 / position (0.2 at 1, 0.02 at 10, 0.005 at 40), and the width 2/S gives 10,
    // 100 and 400 steps.
    for (const Case& c : {Case{1, 0.2f, 10.0}, Case{10, 0.02f, 100.0}, Case{40, 0.005f, 400.0}}) {
        auto d = fresh();
        // Moving to position + 1 first makes the second move a real change, so the Smooth handler
        // runs even at the shown position 10.
        d->ScrollBar_Smooth_k2.set_position(c.position + 1);
        d->ScrollBar_Smooth_k2.set_position(c.position);
        EXPECT_FLOAT_EQ(d->steepness, c.steepness);
        // Local slope of the curve: a1 * scale far below the knee, a2 * scale far above.
        const auto slope_at = [&](float t) {
            const auto v = shaped({t, t + 1.0f}, 1000, 10000, d->steepness, 0.49f);
            return v[1] - v[0];
        };
        // Three widths either side of the knee at 1000 lie outside the corner, where the slope is
        // that of the straight parts.
        const float below = slope_at(static_cast<float>(1000.0 - 3.0 * c.width));
        const float above = slope_at(static_cast<float>(1000.0 + 3.0 * c.width));
        EXPECT_NEAR(below, 4.9f, 0.5f) << c.position;
        EXPECT_LT(above, 0.5f) << c.position;
        // Inside the corner the slope lies between the two.
        for (double offset : {-0.15 * c.width, 0.15 * c.width - 1.0}) {
            const float inside = slope_at(static_cast<float>(1000.0 + offset));
            EXPECT_GT(inside, 1.0f) << c.position;
            EXPECT_LT(inside, 4.0f) << c.position;
        }
    }
}

TEST(Distortion1, ControlMappings) {
    struct Case {
        Slider TDistortion1_form::*slider;
        int position;
        double (*read)(const TDistortion1_form&);
        double expected;
    };
    // Each reader loads a field into a double, so one table holds both int and float fields.
    const auto gin = [](const TDistortion1_form& d) { return static_cast<double>(d.gain_in.load()); };
    const auto gout = [](const TDistortion1_form& d) { return static_cast<double>(d.gain_out.load()); };
    const auto knee_y = [](const TDistortion1_form& d) { return static_cast<double>(d.knee_output.load()); };
    const auto knee_k = [](const TDistortion1_form& d) { return static_cast<double>(d.knee_input.load()); };
    const auto cl = [](const TDistortion1_form& d) { return static_cast<double>(d.color_left.load()); };
    const auto cr = [](const TDistortion1_form& d) { return static_cast<double>(d.color_right.load()); };
    // Tone 1 and Tone 2 store their positions unchanged as knee output and knee input; Color N 49
    // gives 0.7, the square root of 0.49.
    const Case cases[] = {
        {&TDistortion1_form::ScrollBar_Gain_In, 0, gin, 1.0 / 11.0},
        {&TDistortion1_form::ScrollBar_Gain_In, 100, gin, 11.0},
        {&TDistortion1_form::ScrollBar_Gain_Out, 0, gout, 1.0 / 11.0},
        {&TDistortion1_form::ScrollBar_Gain_Out, 100, gout, 11.0},
        {&TDistortion1_form::ScrollBar_Tone1_k4, 5000, knee_y, 5000.0},
        {&TDistortion1_form::ScrollBar_Tone1_k4, 30000, knee_y, 30000.0},
        {&TDistortion1_form::ScrollBar_Tone2_k3, 50, knee_k, 50.0},
        {&TDistortion1_form::ScrollBar_Tone2_k3, 1000, knee_k, 1000.0},
        {&TDistortion1_form::ScrollBar_Color_M, 1, cl, 0.1},
        {&TDistortion1_form::ScrollBar_Color_M, 100, cl, 0.999},
        {&TDistortion1_form::ScrollBar_Color_N, 49, cr, 0.7},
        {&TDistortion1_form::ScrollBar_Color_N, 100, cr, 0.999},
    };
    for (const Case& c : cases) {
        auto d = fresh();
        ((*d).*c.slider).set_position(c.position);
        // The tolerance scales with the expected value, so 1/11 and 30000 are held to the same
        // relative precision.
        EXPECT_NEAR(c.read(*d), c.expected, 1e-6 * c.expected) << ((*d).*c.slider).name() << " at " << c.position;
    }
    // Back at 50 the gains are exactly 1.
    auto d = fresh();
    // A move to 49 first makes the move to 50 run the handler.
    d->ScrollBar_Gain_In.set_position(49);
    d->ScrollBar_Gain_In.set_position(50);
    EXPECT_EQ(d->gain_in, 1.0f);
}

TEST(Distortion1, CreationValuesDifferFromWhatTheControlsShow) {
    auto d = fresh();
    EXPECT_EQ(d->knee_output, 10000);  // Tone 1 shows 15000
    EXPECT_EQ(d->ScrollBar_Tone1_k4.position(), 15000);
    EXPECT_EQ(d->knee_input, 1000);  // Tone 2 shows 500
    EXPECT_EQ(d->ScrollBar_Tone2_k3.position(), 500);
    EXPECT_EQ(d->steepness, 0.1f);    // Smooth shows 10, i.e. 0.02
    EXPECT_EQ(d->color_left, 0.98f);  // both Colors show 70, i.e. about 0.837
    EXPECT_EQ(d->color_right, 0.98f);
    EXPECT_EQ(d->output_level, 0.49f);
}

TEST(Distortion1, BlockSplitsShapesAndRecombinesEachChannel) {
    // One value from rest: low band (1 - c) x, high band c x, each shaped.
    auto d = fresh();
    // From rest the low band is (1 - 0.98) * 100 = 2 and the high band 98, both below the knee of
    // 1000.
    std::vector<float> one{100.0f};
    d->distortion1(1, 48000, 1, one.data());
    const auto bands = shaped({100.0f - (1.0f - 0.98f) * 100.0f, (1.0f - 0.98f) * 100.0f}, 1000, 10000, 0.1f, 0.49f);
    EXPECT_NEAR(one[0], bands[0] + bands[1], 1e-3);
    // Both bands lie on the linear part with slope 4.9, so the sum is 4.9 * 100 = 490.
    EXPECT_NEAR(one[0], 490.0f, 0.01f);  // below the knee the curve is linear, so the split cancels

    // Mono uses the left coefficient and state: it matches stereo's left channel.
    auto mono = fresh();
    auto stereo = fresh();
    // Color N at 10 changes only the right coefficient, so the left channel must match the mono
    // run.
    stereo->ScrollBar_Color_N.set_position(10);  // right differs
    auto m = chord(512, 1);
    auto s = chord(512, 2);
    for (std::size_t i = 0; i < 512; ++i) s[2 * i] = m[i];
    mono->distortion1(512, 48000, 1, m.data());
    stereo->distortion1(512, 48000, 2, s.data());
    for (std::size_t i = 0; i < 512; ++i) ASSERT_EQ(m[i], s[2 * i]) << i;
    // The right channel has its own coefficient: the same input comes out differently.
    auto same = chord(512, 2);
    // Copying left into right gives both channels the same input; with different coefficients more
    // than 400 of 512 samples must differ.
    for (std::size_t i = 0; i < 512; ++i) same[2 * i + 1] = same[2 * i];
    stereo->distortion1(512, 48000, 2, same.data());
    int differ = 0;
    for (std::size_t i = 0; i < 512; ++i) differ += same[2 * i] != same[2 * i + 1];
    EXPECT_GT(differ, 400);
}

TEST(Distortion1, LongBlocksMatchShortOnes) {
    // Beyond the scratch buffers a block goes in pieces; the result is the same.
    auto whole = fresh();
    auto pieces = fresh();
    // Gain In 80 drives the chord past the knee, so the bent part of the curve is exercised.
    for (auto* d : {whole.get(), pieces.get()}) d->ScrollBar_Gain_In.set_position(80);
    auto a = chord(5000, 2);
    auto b = a;
    whole->distortion1(5000, 48000, 2, a.data());
    // 256-frame pieces carry the filter state across calls; the whole 5000-frame block must give
    // the same bits.
    for (int done = 0; done < 5000; done += 256)
        pieces->distortion1(std::min(256, 5000 - done), 48000, 2, b.data() + 2 * done);
    EXPECT_EQ(a, b);
}

TEST(Distortion1, RecordCopiesWordsThenMovedPositionsOverrideThem) {
    auto d = fresh();
    d->ScrollBar_Smooth_k2.set_position(4);
    d->ScrollBar_Tone2_k3.set_position(300);
    d->ScrollBar_Tone1_k4.set_position(20000);
    d->ScrollBar_Gain_In.set_position(70);
    d->ScrollBar_Gain_Out.set_position(30);
    d->ScrollBar_Color_M.set_position(25);
    const ParameterRecord saved = record_of(*d);
    // Words 0 to 5 hold output level, steepness, knee input, knee output, gain in and gain out:
    // Smooth 4 gives 0.2 / 4 = 0.05, Gain In 70 gives 5 and Gain Out 30 gives 0.2.
    EXPECT_FLOAT_EQ(saved.get_float(0), 0.49f);
    EXPECT_FLOAT_EQ(saved.get_float(1), 0.05f);
    EXPECT_EQ(saved.get_int(2), 300);
    EXPECT_EQ(saved.get_int(3), 20000);
    EXPECT_FLOAT_EQ(saved.get_float(4), 5.0f);
    EXPECT_FLOAT_EQ(saved.get_float(5), 0.2f);
    // Words 6 to 10 hold the five positions; word 11 stays zero, so the record ends at word 10.
    for (auto [word, position] : {std::pair{6, 4}, {7, 300}, {8, 20000}, {9, 70}, {10, 30}})
        EXPECT_EQ(saved.get_int(word), position) << "word " << word;
    EXPECT_EQ(saved.get_int(11), 0);

    auto loaded = fresh();
    loaded->put_parameters(saved);
    EXPECT_EQ(record_of(*loaded), saved);
    // d moved Color M to 25, yet loaded keeps 0.98, since no word carries it.
    EXPECT_EQ(loaded->color_left, 0.98f);  // colours are not in the record

    // Positions equal to the current ones keep the copied words; moved ones recompute.
    auto kept = fresh();
    // Only word 9 moves a position, from 50 to 60; the hand-changed words 1 to 3 keep their
    // values.
    ParameterRecord r = record_of(*kept);  // positions 10, 500, 15000, 50, 50
    r.set_float(1, 0.07f);
    r.set_int(2, 800);
    r.set_int(3, 12345);
    r.set_float(4, 2.5f);
    r.set_int(9, 60);  // Drive moves: its word is overridden
    kept->put_parameters(r);
    EXPECT_EQ(kept->steepness, 0.07f);
    EXPECT_EQ(kept->knee_input, 800);
    EXPECT_EQ(kept->knee_output, 12345);
    // Gain In 60 gives 3, overriding the stored 2.5.
    EXPECT_FLOAT_EQ(kept->gain_in, 3.0f);
}

TEST(Distortion1, KneeWordsThatWouldDivideByZeroAreGuarded) {
    struct Case {
        std::int32_t K, Y;
        float S;
        std::int32_t stored_K;
        bool silent;
    };
    // Knee inputs below 1 are raised to 1 and those above 32766 lowered to 32766.
    const Case cases[] = {
        {0, 10000, 0.1f, 1, false},
        {-7, 10000, 0.1f, 1, false},
        {32767, 10000, 0.1f, 32766, false},
        {40000, 10000, 0.1f, 32766, false},
        // Slopes +32767 and -32767 with a flat blend: the curve ends where it starts.
        {16384, 536854528, 0.0f, 16384, true},
    };
    for (const Case& c : cases) {
        auto d = fresh();
        ParameterRecord r = record_of(*d);
        r.set_int(2, c.K);
        r.set_int(3, c.Y);
        r.set_float(1, c.S);
        d->put_parameters(r);
        EXPECT_EQ(d->knee_input, c.stored_K) << c.K;
        for (int channels : {1, 2}) {
            auto block = chord(256, channels);
            d->distortion1(256, 48000, channels, block.data());
            for (float v : block) {
                ASSERT_TRUE(std::isfinite(v)) << c.K << " " << c.Y;
                // In the last case Y = 16384 * 32767, and with S = 0 every output sample must be
                // exactly zero.
                if (c.silent) {
                    ASSERT_EQ(v, 0.0f);
                }
            }
        }
    }
    // Other damaged words: non-finite keeps the field, huge gains are limited to the law's range.
    auto d = fresh();
    ParameterRecord r = record_of(*d);
    // The integer written to word 0 reads back as a non-finite float, so the output level stays
    // 0.49.
    r.set_int(0, 0x7F800000);
    r.set_float(4, 1e30f);
    r.set_float(5, -1e30f);
    d->put_parameters(r);
    EXPECT_EQ(d->output_level, 0.49f);
    // 1e30 and -1e30 end at the gain law's ends, 11 and 1/11.
    EXPECT_EQ(d->gain_in, 11.0f);
    EXPECT_FLOAT_EQ(d->gain_out, 1.0f / 11.0f);
}

TEST(Distortion1, WindowDescription) {
    auto d = fresh();
    EXPECT_EQ(d->caption(), "Distortion");
    EXPECT_EQ(d->client_width(), 380);
    EXPECT_EQ(d->client_height(), 191);
    // Each label must sit above its slider and share its left edge; each slider must fit the
    // client area and step by 1.
    const std::pair<const char*, const char*> labelled[] = {
        {"Label_Gain_In", "ScrollBar_Gain_In"},  {"Label_Gain_Out", "ScrollBar_Gain_Out"},
        {"Label_Tone1", "ScrollBar_Tone1_k4"},   {"Label_Tone2", "ScrollBar_Tone2_k3"},
        {"Label_Smooth", "ScrollBar_Smooth_k2"}, {"Label_Color_M", "ScrollBar_Color_M"},
        {"Label_Color_N", "ScrollBar_Color_N"},
    };
    for (auto [label, bar] : labelled) {
        const Control* l = d->find(label);
        const auto* s = d->find_as<Slider>(bar);
        ASSERT_TRUE(l && s) << bar;
        EXPECT_LT(l->bounds().top, s->bounds().top) << bar;  // each under its label
        EXPECT_EQ(l->bounds().left, s->bounds().left) << bar;
        EXPECT_LE(s->bounds().top + s->bounds().height, d->client_height()) << bar;
        EXPECT_LE(s->bounds().left + s->bounds().width, d->client_width()) << bar;
        EXPECT_EQ(s->small_change(), 1) << bar;
        EXPECT_EQ(s->large_change(), 1) << bar;
    }
    // Only three captions are checked, trailing spaces included.
    EXPECT_EQ(d->find_as<Label>("Label_Tone1")->caption(), "Tone 1 ");
    EXPECT_EQ(d->find_as<Label>("Label_Color_M")->caption(), "Color (L)  ");
    EXPECT_EQ(d->find_as<Label>("Label_Smooth")->caption(), "Smooth ");
}
