#include "effects/noise_gate/noise_gate.h"
#include "support/fresh_effect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace zestrano;

namespace {

std::unique_ptr<Tnoise_gate_form> fresh() { return test::fresh_effect<Tnoise_gate_form>(); }

// What the detector did at one value.
struct Step {
    float envelope, target, gain;
};

// Runs the gate pass one value at a time and records the state after each.
std::vector<Step> feed(Tnoise_gate_form& g, float value, int count) {
    std::vector<Step> steps;
    for (int i = 0; i < count; ++i) {
        float v = value;
        g.noise_gate_0(1, 48000, &v);
        steps.push_back({g.envelope, g.target_gain, g.gate_gain});
    }
    return steps;
}

int first_index(const std::vector<Step>& steps, auto predicate) {
    for (std::size_t i = 0; i < steps.size(); ++i)
        if (predicate(steps[i])) return static_cast<int>(i);
    return -1;
}

}  // namespace

TEST(NoiseGate, CreationValuesDifferFromWhatTheControlsShow) {
    auto g = fresh();
    EXPECT_EQ(g->porog_max, 1000.0f);  // position 67 would give 1024
    EXPECT_EQ(g->porog_min, 100.0f);   // position 45 would give about 101.6
    EXPECT_EQ(g->supress_gain, 0.1f);
    EXPECT_EQ(g->target_gain, 0.0f);
    EXPECT_EQ(g->gate_gain, 1.0f);
    EXPECT_EQ(g->count_above, 10);
    EXPECT_EQ(g->count_below, 100);
    EXPECT_EQ(g->Label_Porog_Max.caption(), "Pass signals greater than -33 dB    ");
    EXPECT_EQ(g->Label_porog_min.caption(), "Supress noise smaller than -55 dB  ");
}

TEST(NoiseGate, ControlMappingsAtTheirEndsAndDefaults) {
    struct Case {
        Slider Tnoise_gate_form::*slider;
        int position;
        Shared<float> Tnoise_gate_form::*field;
        float expected;
    };
    const Case cases[] = {
        {&Tnoise_gate_form::ScrollBar_Porog_Max, 100, &Tnoise_gate_form::porog_max, 32768.0f},
        {&Tnoise_gate_form::ScrollBar_Porog_Max, 4, &Tnoise_gate_form::porog_max, 1.3704f},
        {&Tnoise_gate_form::ScrollBar_min_porog, 67, &Tnoise_gate_form::porog_min, 1024.0f},
        {&Tnoise_gate_form::ScrollBar_Porog_Max, 45, &Tnoise_gate_form::porog_max, 101.59f},
        {&Tnoise_gate_form::ScrollBar_Supress, 0, &Tnoise_gate_form::supress_gain, 1.1f},
        {&Tnoise_gate_form::ScrollBar_Supress, 100, &Tnoise_gate_form::supress_gain, 0.1f / 11.0f},
        {&Tnoise_gate_form::ScrollBar_Gain_In, 0, &Tnoise_gate_form::gain_in, 1.0f / 11.0f},
        {&Tnoise_gate_form::ScrollBar_Gain_In, 100, &Tnoise_gate_form::gain_in, 11.0f},
        {&Tnoise_gate_form::ScrollBar_Gain_Out, 45, &Tnoise_gate_form::gain_out, 0.5f},
        {&Tnoise_gate_form::ScrollBar_Gain_Out, 100, &Tnoise_gate_form::gain_out, 11.0f},
    };
    for (const Case& c : cases) {
        auto g = fresh();
        ((*g).*c.slider).set_position(c.position);
        EXPECT_NEAR(((*g).*c.field).load(), c.expected, c.expected * 2e-4)
            << ((*g).*c.slider).name() << " at " << c.position;
    }
    EXPECT_EQ(Tnoise_gate_form::threshold_for(1), 1.0f);
    // Supress back at 50 gives 0.1 again; the labels show p - 100.
    auto g = fresh();
    g->ScrollBar_Supress.set_position(51);
    g->ScrollBar_Supress.set_position(50);
    EXPECT_FLOAT_EQ(g->supress_gain, 0.1f);
    g->ScrollBar_Porog_Max.set_position(100);
    g->ScrollBar_min_porog.set_position(4);
    EXPECT_EQ(g->Label_Porog_Max.caption(), "Pass signals greater than 0 dB  ");
    EXPECT_EQ(g->Label_porog_min.caption(), "Supress noise smaller than -96 dB  ");
}

TEST(NoiseGate, FreshInstanceFadesForNineHundredValuesThenGlidesToSuppression) {
    auto g = fresh();
    // Values of 1.0 keep the envelope far below porog_min and show the gain.
    std::vector<float> block(1000, 1.0f);
    g->noise_gate(1000, 48000, 1, block.data());
    double expected = 1.0;
    for (int i = 0; i < 900; ++i) {
        expected *= 0.99;  // towards the creation target 0.0 at the release rate
        ASSERT_NEAR(block[i], expected, expected * 1e-4) << "value " << i + 1;
    }
    // The 901st value closes the gate: the gain rises a tenth of the way to 0.1.
    EXPECT_NEAR(block[900], 0.9 * block[899] + 0.01, 1e-6);
    EXPECT_NEAR(block[901], 0.9 * block[900] + 0.01, 1e-6);
    EXPECT_FLOAT_EQ(g->target_gain, 0.1f);
}

TEST(NoiseGate, FreshInstanceOpensOnALoudFirstValue) {
    auto g = fresh();
    const auto steps = feed(*g, 20000.0f, 1);  // envelope 2000 > 1000 with the counter already at 10
    EXPECT_EQ(steps[0].target, 1.0f);
}

TEST(NoiseGate, OpensOnThe11thValueAboveAndClosesOnThe1001stBelow) {
    auto g = fresh();
    feed(*g, 300.0f, 100);  // an envelope between the thresholds resets both counters
    ASSERT_EQ(g->count_above, 0);
    ASSERT_EQ(g->count_below, 0);
    const float closed_target = g->target_gain;

    const auto loud = feed(*g, 20000.0f, 40);
    const int above = first_index(loud, [&](const Step& s) { return s.envelope > g->porog_max; });
    const int opened = first_index(loud, [](const Step& s) { return s.target == 1.0f; });
    ASSERT_GE(above, 0);
    EXPECT_EQ(opened - above, 10);
    EXPECT_EQ(loud[opened - 1].target, closed_target);

    const auto quiet = feed(*g, 0.0f, 1200);
    const int below = first_index(quiet, [&](const Step& s) { return s.envelope < g->porog_min; });
    const int closed = first_index(quiet, [](const Step& s) { return s.target != 1.0f; });
    ASSERT_GE(below, 0);
    EXPECT_EQ(closed - below, 1000);
    EXPECT_EQ(quiet[closed].target, 0.1f);
    // Attack: a tenth of the remaining distance; release: a hundredth.
    EXPECT_NEAR(loud[opened].gain, 0.9 * loud[opened - 1].gain + 0.1, 1e-6);
    EXPECT_NEAR(quiet[closed].gain, 0.99 * quiet[closed - 1].gain + 0.001, 1e-6);
}

TEST(NoiseGate, LowerThresholdAboveUpperOpensThenClosesForGood) {
    auto g = fresh();
    feed(*g, 300.0f, 100);                       // between the default thresholds: counters to 0, target still 0
    g->ScrollBar_Porog_Max.set_position(4);      // about 1.37
    g->ScrollBar_min_porog.set_position(100);    // 32768
    const auto steps = feed(*g, 5000.0f, 1100);  // every envelope lies between the two
    EXPECT_EQ(first_index(steps, [](const Step& s) { return s.target == 1.0f; }), 10);
    const int closed = first_index(steps, [](const Step& s) { return s.target == 0.1f; });
    EXPECT_EQ(closed, 1000);
    for (std::size_t i = static_cast<std::size_t>(closed); i < steps.size(); ++i) ASSERT_EQ(steps[i].target, 0.1f);
}

TEST(NoiseGate, StereoRunsOneDetectorOverInterleavedValues) {
    // Loud left, silent right: the shared envelope alternates but stays above
    // porog_max, so the gate opens on the 11th interleaved value.
    auto g = fresh();
    feed(*g, 300.0f, 100);  // counters to 0, gate headed nowhere in particular
    const std::size_t frames = 32;
    std::vector<float> stereo(2 * frames, 0.0f);
    for (std::size_t i = 0; i < frames; ++i) stereo[2 * i] = 30000.0f;
    std::vector<Step> steps;
    for (float v : stereo) {
        g->noise_gate_0(1, 48000, &v);
        steps.push_back({g->envelope, g->target_gain, g->gate_gain});
    }
    for (std::size_t i = 1; i < 12; i += 2) EXPECT_LT(steps[i].envelope, steps[i - 1].envelope);
    EXPECT_EQ(first_index(steps, [](const Step& s) { return s.target == 1.0f; }), 10);

    // The block routine treats any channel count but 1 as that same stream.
    const auto run = [&](int channels, std::vector<float> block) {
        auto fresh_gate = fresh();
        fresh_gate->ScrollBar_Gain_In.set_position(55);
        fresh_gate->ScrollBar_Gain_Out.set_position(45);
        fresh_gate->noise_gate(static_cast<std::int32_t>(channels == 1 ? block.size() : block.size() / 2), 48000,
                               channels, block.data());
        return block;
    };
    const auto as_stereo = run(2, stereo);
    EXPECT_EQ(as_stereo, run(5, stereo));
    EXPECT_EQ(as_stereo, run(1, stereo));
    for (std::size_t i = 0; i < frames; ++i) ASSERT_EQ(as_stereo[2 * i + 1], 0.0f);
    EXPECT_NEAR(as_stereo[0], 30000.0f * 2.0f * 1.0f * 0.5f, 1.0f);  // in 2x, gate still 1.0, out 0.5x
}

TEST(NoiseGate, RecordRoundTripAndUnmovedPositionsKeepTheirCoefficients) {
    auto g = fresh();
    g->ScrollBar_Gain_In.set_position(60);
    g->ScrollBar_Porog_Max.set_position(80);
    g->ScrollBar_min_porog.set_position(30);
    g->ScrollBar_Supress.set_position(70);
    g->ScrollBar_Gain_Out.set_position(40);
    ParameterRecord saved;
    saved.set_int(5, 777);  // a word the gate does not own
    g->get_parameters(saved);
    for (auto [word, value] : {std::pair{0, 60}, {1, 80}, {2, 30}, {3, 70}, {4, 40}, {5, 777}})
        EXPECT_EQ(saved.get_int(word), value) << "word " << word;

    auto loaded = fresh();
    loaded->put_parameters(saved);
    ParameterRecord again;
    again.set_int(5, 777);
    loaded->get_parameters(again);
    EXPECT_EQ(again, saved);
    EXPECT_EQ(loaded->porog_max, g->porog_max);
    EXPECT_EQ(loaded->supress_gain, g->supress_gain);
    EXPECT_EQ(loaded->Label_porog_min.caption(), "Supress noise smaller than -70 dB  ");

    // Positions equal to the shown ones run no handler: the creation values stay.
    auto unmoved = fresh();
    ParameterRecord defaults;
    unmoved->get_parameters(defaults);
    unmoved->put_parameters(defaults);
    EXPECT_EQ(unmoved->porog_max, 1000.0f);
    EXPECT_EQ(unmoved->porog_min, 100.0f);

    // Out-of-range positions are clamped to the scroll bar's range.
    ParameterRecord low;
    low.set_int(1, -5);
    low.set_int(3, 300);
    auto clamped = fresh();
    clamped->put_parameters(low);
    EXPECT_EQ(clamped->ScrollBar_Porog_Max.position(), 4);
    EXPECT_NEAR(clamped->porog_max, 1.3704f, 1e-4f);
    EXPECT_FLOAT_EQ(clamped->supress_gain, 0.1f / 11.0f);
}

TEST(NoiseGate, WindowDescription) {
    auto g = fresh();
    EXPECT_EQ(g->caption(), "Noise Gate");
    EXPECT_EQ(g->client_width(), 279);
    EXPECT_EQ(g->client_height(), 326);
    const char* order[] = {"Label_Gain_In",   "ScrollBar_Gain_In",   "Label_Porog_Max", "ScrollBar_Porog_Max",
                           "Label_porog_min", "ScrollBar_min_porog", "Label_Supress",   "ScrollBar_Supress",
                           "Label_Gain_Out",  "ScrollBar_Gain_Out"};
    int last_top = -1;
    for (const char* name : order) {
        const Control* c = g->find(name);
        ASSERT_NE(c, nullptr) << name;
        EXPECT_GT(c->bounds().top, last_top) << name;  // each label over its scroll bar, top to bottom
        EXPECT_LE(c->bounds().top + c->bounds().height, g->client_height()) << name;
        last_top = c->bounds().top;
    }
    EXPECT_EQ(g->find_as<Label>("Label_Gain_In")->caption(), "Input Level  ");
    EXPECT_EQ(g->find_as<Label>("Label_Supress")->caption(), "Noise Supression  ");
    EXPECT_EQ(g->find_as<Label>("Label_Gain_Out")->caption(), "Output Level  ");
    EXPECT_EQ(g->ScrollBar_Porog_Max.min(), 4);
    EXPECT_EQ(g->ScrollBar_Porog_Max.large_change(), 1);
}
