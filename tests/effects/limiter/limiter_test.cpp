/*
 * Exercises Tlimiter_form, which splits each sample into a low and a high band, limits each band
 * by hard clipping, a power law or a simulated circuit step, and adds the bands back. In mono the
 * bands are weighted by one minus the low and high coefficients. Settings arrive three ways: page
 * titles of the form "key =N" passed to WebBrowser1TitleChange, the native controls under
 * "Advanced", and a ParameterRecord. Tests compare whole records to show that rejected input
 * changes nothing. The page address rebuilds the page's sliders from the stored positions.
 */
#include "effects/limiter/limiter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "common/program_folder.h"
#include "support/temp_folder.h"
#include "support/fresh_effect.h"

using namespace zestrano;

namespace {

std::unique_ptr<Tlimiter_form> fresh() { return test::fresh_effect<Tlimiter_form>(); }

std::vector<float> constant(std::size_t count, float value) { return std::vector<float>(count, value); }

// Snapshot of everything get_parameters writes, so two whole states can be compared with one
// equality.
ParameterRecord record_of(Tlimiter_form& l) {
    ParameterRecord r;
    l.get_parameters(r);
    return r;
}

}  // namespace

// The native Porog slider starts at position 500, which matches this threshold of 500.
TEST(Limiter, CreationValues) {
    auto l = fresh();
    EXPECT_EQ(l->threshold, 500.0f);  // not what the page's porog position 0 gives
    EXPECT_EQ(l->output_gain, 1.0f);
    EXPECT_EQ(l->split_coefficient, 0.98f);
    EXPECT_EQ(l->low_coefficient, 0.1f);
    EXPECT_EQ(l->high_coefficient, 0.71f);
    EXPECT_EQ(l->slope, 0.0f);
    EXPECT_EQ(l->split_coefficient_left, 0.98f);
    EXPECT_EQ(l->split_coefficient_right, 0.98f);
    EXPECT_EQ(l->mode, 0);
    EXPECT_EQ(l->page_positions, (std::array<std::int32_t, 5>{0, 0, 0, 0, 0}));
}

// With split coefficient 0.98, the first sample's low band is (1 - 0.98) × 10000 = 200. The
// weights are 1 - low_coefficient = 0.9 and 1 - high_coefficient = 0.29, so the result is 180 +
// 145 = 325.
TEST(Limiter, MonoHardLimiterHoldsEachBandAtTheThreshold) {
    auto l = fresh();
    // First sample of 10000: low band ~200 passes, high band ~9800 is held at 500;
    // the output filters give 0.9 * 200 + 0.29 * 500.
    auto block = constant(1, 10000.0f);
    l->limiter(1, 48000, 1, block.data());
    EXPECT_NEAR(block[0], 0.9 * 0.02 * 10000.0 + 0.29 * 500.0, 0.01);

    // Steady inputs settle where the low band ends: held at +-500, or passed within it.
    const std::pair<float, float> cases[] = {{20000.0f, 500.0f}, {-20000.0f, -500.0f}, {300.0f, 300.0f}};
    // Each steady input gets its own instance and 4096 samples so the split state settles. An
    // input of ±20000 ends at ±500, and 300, being below the threshold, ends at 300.
    for (auto [in, settled] : cases) {
        auto settle = fresh();
        auto steady = constant(4096, in);
        settle->limiter(4096, 48000, 1, steady.data());
        EXPECT_NEAR(steady.back(), settled, 0.05) << in;
    }
}

// The burst is three samples of +20000 and four of -20000 in every seven. With threshold 0 it must
// have died below 1e-6 by the last of 512 samples.
TEST(Limiter, ZeroThresholdDecaysToSilence) {
    auto l = fresh();
    l->WebBrowser1TitleChange("porog =0");
    ASSERT_EQ(l->threshold, 0.0f);
    std::vector<float> block(512);
    for (std::size_t i = 0; i < block.size(); ++i) block[i] = (i % 7 < 3 ? 1.0f : -1.0f) * 20000.0f;
    l->limiter(512, 48000, 1, block.data());
    EXPECT_LT(std::fabs(block.back()), 1e-6f);
}

// Traced laws: porog gives p√p (100 → 1000). Gain maps 0 → 11, 50 → 1 and 100 → 1/11. Color gives
// p/100 held within 0.001..0.999. Colorl and colorr give √(p/100) with the same limits (25 → 0.5,
// 64 → 0.8, 0 → 0.001).
TEST(Limiter, TitleKeysSetPositionsAndCoefficients) {
    struct Case {
        const char* title;
        int slider;
        int position;
        // Member pointer to the Shared<float> that the key should change, read through load().
        Shared<float> Tlimiter_form::*field;
        float expected;
    };
    const Case cases[] = {
        {"porog =0", Tlimiter_form::kPorog, 0, &Tlimiter_form::threshold, 0.0f},
        {"porog =37", Tlimiter_form::kPorog, 37, &Tlimiter_form::threshold, 225.0f},  // 37 * sqrt(37) = 225.06
        {"porog =100", Tlimiter_form::kPorog, 100, &Tlimiter_form::threshold, 1000.0f},
        {"gain =0", Tlimiter_form::kGain, 0, &Tlimiter_form::output_gain, 11.0f},
        {"gain =50", Tlimiter_form::kGain, 50, &Tlimiter_form::output_gain, 1.0f},
        {"gain =100", Tlimiter_form::kGain, 100, &Tlimiter_form::output_gain, 1.0f / 11.0f},
        {"color =100", Tlimiter_form::kColor, 100, &Tlimiter_form::split_coefficient, 0.999f},
        {"color =0", Tlimiter_form::kColor, 0, &Tlimiter_form::split_coefficient, 0.001f},
        {"color =25", Tlimiter_form::kColor, 25, &Tlimiter_form::split_coefficient, 0.25f},  // no square root
        {"colorl =25", Tlimiter_form::kColorL, 25, &Tlimiter_form::split_coefficient_left, 0.5f},
        {"colorr =64", Tlimiter_form::kColorR, 64, &Tlimiter_form::split_coefficient_right, 0.8f},
        {"colorr =0", Tlimiter_form::kColorR, 0, &Tlimiter_form::split_coefficient_right, 0.001f},
    };
    for (const Case& c : cases) {
        auto l = fresh();
        // Writing 77 into the slot first shows that the key stored its own position and did not
        // just find it already there.
        l->page_positions[static_cast<std::size_t>(c.slider)] = 77;
        l->WebBrowser1TitleChange(c.title);
        EXPECT_FLOAT_EQ(((*l).*c.field).load(), c.expected) << c.title;
        EXPECT_EQ(l->page_positions[static_cast<std::size_t>(c.slider)], c.position) << c.title;
    }
    // The colour keys leave the slope alone; only the native control sets it.
    auto l = fresh();
    l->WebBrowser1TitleChange("colorr =100");
    EXPECT_EQ(l->slope, 0.0f);
}

// Rejected titles: a position above 100 or below 0, a missing or trailing-garbage number, no key
// at all, a capitalised key, and a number too large to hold. The whole record must stay equal.
TEST(Limiter, TitlesWithoutAKeyOrWithAPositionOutOfRangeChangeNothing) {
    for (const char* title : {"porog =101", "gain =-1", "color =", "colorl =1x", "limiter1.htm", "", "Porog =5",
                              "porog = 99999999999999999999"}) {
        auto l = fresh();
        const ParameterRecord before = record_of(*l);
        l->WebBrowser1TitleChange(title);
        EXPECT_EQ(record_of(*l), before) << '"' << title << '"';
    }
}

// A temporary program folder, set before the effect is built, fixes the page path. The query sets
// page sliders elm12 and elm32 to elm35, in the order porog, gain, color, colorl, colorr, each as
// setPos(0,position,1).
TEST(Limiter, PageAddressCarriesTheStoredPositions) {
    test::TempFolder home;
    set_program_folder(home.path());
    auto l = fresh();
    const std::string page = in_program_folder("html/limiter1.htm");
    EXPECT_EQ(l->page_address(), page +
                                     "?elm12.setPos(0,0,1);elm32.setPos(0,0,1);elm33.setPos(0,0,1);"
                                     "elm34.setPos(0,0,1);elm35.setPos(0,0,1);");
    for (const char* title : {"porog =12", "gain =50", "color =3", "colorl =100", "colorr =7"})
        l->WebBrowser1TitleChange(title);
    EXPECT_EQ(l->page_address(), page +
                                     "?elm12.setPos(0,12,1);elm32.setPos(0,50,1);elm33.setPos(0,3,1);"
                                     "elm34.setPos(0,100,1);elm35.setPos(0,7,1);");
    // page_address is page_file(), then '?', then page_query().
    EXPECT_EQ(l->page_address(), Tlimiter_form::page_file() + "?" + l->page_query());
}

// Native laws: Porog sets the threshold to its position. Koeff sets split_coefficient and
// split_coefficient_left together to √(p/100), so 25 gives 0.5. koeff_R sets
// split_coefficient_right the same way and sets slope to 0.2 times it, so 0.999 gives 0.1998.
// FNC_1 and FNC_2 give 0.999 at 100.
TEST(Limiter, NativeControlMappings) {
    struct Case {
        Slider Tlimiter_form::*slider;
        int position;
        std::vector<std::pair<Shared<float> Tlimiter_form::*, float>> fields;
    };
    const Case cases[] = {
        {&Tlimiter_form::ScrollBar_Limiter_Porog, 1, {{&Tlimiter_form::threshold, 1.0f}}},
        {&Tlimiter_form::ScrollBar_Limiter_Porog, 5000, {{&Tlimiter_form::threshold, 5000.0f}}},
        {&Tlimiter_form::ScrollBar_Koeff,
         25,
         {{&Tlimiter_form::split_coefficient, 0.5f}, {&Tlimiter_form::split_coefficient_left, 0.5f}}},
        {&Tlimiter_form::ScrollBar_Koeff,
         100,
         {{&Tlimiter_form::split_coefficient, 0.999f}, {&Tlimiter_form::split_coefficient_left, 0.999f}}},
        {&Tlimiter_form::ScrollBar_koeff_R,
         100,
         {{&Tlimiter_form::split_coefficient_right, 0.999f}, {&Tlimiter_form::slope, 0.1998f}}},
        {&Tlimiter_form::ScrollBar_FNC_1, 100, {{&Tlimiter_form::low_coefficient, 0.999f}}},
        {&Tlimiter_form::ScrollBar_FNC_2, 100, {{&Tlimiter_form::high_coefficient, 0.999f}}},
    };
    for (const Case& c : cases) {
        auto l = fresh();
        ((*l).*c.slider).set_position(c.position);
        for (auto [field, expected] : c.fields)
            EXPECT_FLOAT_EQ(((*l).*field).load(), expected) << ((*l).*c.slider).name() << " at " << c.position;
    }
    // Back to the lower ends: sqrt(0) is limited to 0.001, FNC_2's 1 gives 0.1.
    auto l = fresh();
    // Going to 50 first makes the move to 0 a real change. The slope follows as 0.2 × 0.001 =
    // 0.0002.
    l->ScrollBar_koeff_R.set_position(50);
    l->ScrollBar_koeff_R.set_position(0);
    EXPECT_FLOAT_EQ(l->split_coefficient_right, 0.001f);
    EXPECT_FLOAT_EQ(l->slope, 0.0002f);
    l->ScrollBar_FNC_2.set_position(2);
    l->ScrollBar_FNC_2.set_position(1);
    EXPECT_FLOAT_EQ(l->high_coefficient, 0.1f);
    // The check box alone switches mode between kSoftLimiter and kHardLimiter.
    l->CheckBox_soft_limiter.set_checked(true);
    EXPECT_EQ(l->mode, Tlimiter_form::kSoftLimiter);
    l->CheckBox_soft_limiter.set_checked(false);
    EXPECT_EQ(l->mode, Tlimiter_form::kHardLimiter);
}

TEST(Limiter, SoftLimiterIsOneForwardStepPerSample) {
    // Reference outputs of the stated step (dt = 1/44100 s, C = 1e-7) for a
    // step input from rest: small steps decay, above about 2240 the first
    // step overshoots and changes sign, above about 3930 the alternation
    // grows; the step that would throw the capacitor past the rails charges
    // it to the input instead, so the swing ends.
    struct Case {
        float input;
        std::vector<float> first;
    };
    const Case cases[] = {
        {1000.0f, {1000.0f, 775.68585f, 700.36499f, 658.12268f}},
        {2300.0f, {2300.0f, -87.93107f, -87.73168f, -87.53275f}},
        {4000.0f, {4000.0f, -4168.5991f, 4742.7227f, -6918.5562f, 18162.172f, 0.0f, 0.0f}},
    };
    // Each case starts from rest. The tolerance is 2e-6 of each expected value, so the first
    // sample must come out equal to the input.
    for (const Case& c : cases) {
        auto l = fresh();
        l->CheckBox_soft_limiter.set_checked(true);
        auto block = constant(c.first.size(), c.input);
        l->limiter(static_cast<std::int32_t>(block.size()), 48000, 1, block.data());
        for (std::size_t i = 0; i < c.first.size(); ++i)
            EXPECT_NEAR(block[i], c.first[i], std::fabs(c.first[i]) * 2e-6) << c.input << " sample " << i;
        // The split and output filters keep their states in this mode.
        EXPECT_EQ(l->split_state, 0.0f);
        EXPECT_EQ(l->low_state, 0.0f);
    }
    // A hard stop from a loud note never leaves a tone running in silence.
    {
        // 64 samples of 11000 push the circuit above the knee, then 4800 silent samples follow.
        // Only the last 100 must be below 1.
        auto l = fresh();
        l->CheckBox_soft_limiter.set_checked(true);
        auto loud = constant(64, 11000.0f);
        l->limiter(64, 48000, 1, loud.data());
        auto silence = constant(4800, 0.0f);
        l->limiter(4800, 48000, 1, silence.data());
        for (std::size_t i = 4700; i < silence.size(); ++i) ASSERT_LT(std::fabs(silence[i]), 1.0f) << i;
    }
    // Below the knee a constant input decays by 1 - dt / (100000 C) per sample.
    auto l = fresh();
    l->CheckBox_soft_limiter.set_checked(true);
    auto block = constant(100, 300.0f);
    l->limiter(100, 48000, 1, block.data());
    for (std::size_t i = 1; i < block.size(); ++i)
        ASSERT_NEAR(block[i] / block[i - 1], 1.0 - 1.0 / 44100.0 / 1e-7 / 100000.0, 1e-6) << i;
}

// With gain =0 the output is multiplied by 11. 100 and -40 both stay below the threshold of 500,
// so each channel comes back as its own input times 11.
TEST(Limiter, StereoSplitsEachChannelAndNeverRunsTheCircuit) {
    // Mode 0 (and 2) clip each band flat at T; small signals pass re-added.
    auto l = fresh();
    l->WebBrowser1TitleChange("gain =0");  // output x11
    std::vector<float> block{100.0f, -40.0f, 100.0f, -40.0f};
    l->limiter(2, 48000, 2, block.data());
    for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(block[i], (i % 2 ? -40.0f : 100.0f) * 11.0f, 0.01f) << i;

    // Puts a mode into word 6 and a slope into word 3, runs one stereo frame (x, x) and returns
    // the left output. The capacitor and the mono split state must stay at zero.
    const auto first_frame = [](std::int32_t mode, float x) {
        auto s = fresh();
        ParameterRecord r = record_of(*s);
        r.set_int(6, mode);
        r.set_float(3, 0.1f);  // a slope: stereo ignores it
        s->put_parameters(r);
        std::vector<float> frame{x, x};
        s->limiter(1, 48000, 2, frame.data());
        EXPECT_EQ(s->capacitor_voltage, 0.0);
        EXPECT_EQ(s->split_state, 0.0f);
        return frame[0];
    };
    // The split is the same as in mono: lo = 200 and hi = 9800 for x = 10000. Stereo applies no
    // output weights. Modes 0 and 2 give 200 + 500, and mode 1 raises each band's magnitude to
    // 0.707 and keeps the sign.
    const double lo = (1.0 - 0.98f) * 10000.0, hi = 10000.0 - lo;
    EXPECT_NEAR(first_frame(0, 10000.0f), lo + 500.0, 0.01);
    EXPECT_NEAR(first_frame(2, 10000.0f), lo + 500.0, 0.01);
    EXPECT_NEAR(first_frame(1, 10000.0f), std::pow(lo, 0.707) + std::pow(hi, 0.707), 0.01);
    EXPECT_NEAR(first_frame(1, -10000.0f), -(std::pow(lo, 0.707) + std::pow(hi, 0.707)), 0.01);
}

// No control selects kPowerLaw. For -10000 each band's magnitude is raised to 0.85, weighted by
// 0.9 and 0.29 as in the hard mode, and the sign is put back.
TEST(Limiter, MonoPowerLawModeComesOnlyFromARecord) {
    auto l = fresh();
    ParameterRecord r = record_of(*l);
    r.set_int(6, Tlimiter_form::kPowerLaw);
    l->put_parameters(r);
    std::vector<float> block{-10000.0f};
    l->limiter(1, 48000, 1, block.data());
    const double lo = (1.0 - 0.98f) * 10000.0, hi = 10000.0 - lo;
    EXPECT_NEAR(block[0], -((1.0 - 0.1f) * std::pow(lo, 0.85) + (1.0 - 0.71f) * std::pow(hi, 0.85)), 0.01);
    EXPECT_EQ(l->split_state_left, 0.0f);  // mono leaves the stereo states alone
}

// Traced words: slope 0.14 comes from koeff_R 49, √0.49 = 0.7 times 0.2. Word 4 is the left split,
// where colorl 81 gives 0.9. Word 6 is the mode, 1 once Soft Limiter is checked. Words 8 and 10
// are the page positions of gain and colorl.
TEST(Limiter, RecordCopiesWordsAsStoredAndTouchesNoControl) {
    auto l = fresh();
    l->WebBrowser1TitleChange("porog =40");
    l->WebBrowser1TitleChange("gain =30");
    l->WebBrowser1TitleChange("colorl =81");
    l->ScrollBar_koeff_R.set_position(49);
    l->CheckBox_soft_limiter.set_checked(true);
    const ParameterRecord saved = record_of(*l);
    EXPECT_FLOAT_EQ(saved.get_float(0), 253.0f);  // 40 * sqrt(40) = 252.98
    EXPECT_FLOAT_EQ(saved.get_float(3), 0.14f);
    EXPECT_FLOAT_EQ(saved.get_float(4), 0.9f);
    EXPECT_EQ(saved.get_int(6), 1);
    EXPECT_EQ(saved.get_int(8), 30);
    EXPECT_EQ(saved.get_int(10), 81);

    // Loading writes fields without moving any control, so koeff_R and the check box stay at
    // creation state. The FNC_1 setting made before loading survives.
    auto loaded = fresh();
    loaded->ScrollBar_FNC_1.set_position(64);
    loaded->put_parameters(saved);
    EXPECT_EQ(record_of(*loaded), saved);
    EXPECT_EQ(loaded->ScrollBar_koeff_R.position(), 0);  // no control moves
    EXPECT_FALSE(loaded->CheckBox_soft_limiter.checked());
    EXPECT_FLOAT_EQ(loaded->low_coefficient, 0.8f);  // c1 and c2 are not in the record

    // Odd but possible combinations load as they are.
    ParameterRecord odd = saved;
    odd.set_float(0, 1234.5f);
    odd.set_float(1, 3.0f);
    loaded->put_parameters(odd);
    EXPECT_EQ(loaded->threshold, 1234.5f);
    EXPECT_EQ(loaded->output_gain, 3.0f);
}

// Loading limits each word. A non-finite threshold or right split keeps the value already held
// (500, 0.98). Gain is capped at 11, split coefficients go to 0.999 or 0.001, and slope goes to
// 0.2. Fifty blocks of ±30000, mono and then stereo on the same instance, must give only finite
// samples.
TEST(Limiter, DamagedWordsCannotMakeTheOutputDiverge) {
    auto l = fresh();
    ParameterRecord r = record_of(*l);
    r.set_int(0, 0x7FC00000);  // NaN threshold: kept as it was
    r.set_float(1, 1e30f);     // gain beyond the law's 11
    r.set_float(2, 5.0f);      // coefficients outside 0.001..0.999 would make the splits diverge
    r.set_float(3, 1e20f);     // slope beyond what the controls give
    r.set_float(4, -3.0f);
    r.set_int(5, 0x7F800000);  // +inf
    l->put_parameters(r);
    EXPECT_EQ(l->threshold, 500.0f);
    EXPECT_EQ(l->output_gain, 11.0f);
    EXPECT_FLOAT_EQ(l->split_coefficient, 0.999f);
    EXPECT_FLOAT_EQ(l->slope, 0.2f);
    EXPECT_FLOAT_EQ(l->split_coefficient_left, 0.001f);
    EXPECT_FLOAT_EQ(l->split_coefficient_right, 0.98f);
    for (int channels : {1, 2}) {
        std::vector<float> block(2 * 1024);
        for (int round = 0; round < 50; ++round) {
            for (std::size_t i = 0; i < block.size(); ++i) block[i] = (i % 3 ? 30000.0f : -30000.0f);
            l->limiter(1024, 48000, channels, block.data());
            for (float v : block) ASSERT_TRUE(std::isfinite(v));
        }
    }
}

// The page sits at the top left and is as wide as the client area. Every advanced control must be
// visible, below the Advanced label and inside the client area. Porog's range is 1..5000, and its
// position of 500 matches the creation threshold.
TEST(Limiter, WindowLeavesThePageAreaAndShowsTheAdvancedControlsBelowIt) {
    auto l = fresh();
    EXPECT_EQ(l->caption(), " Distortion ");
    EXPECT_EQ(Tlimiter_form::kPageArea.left, 0);
    EXPECT_EQ(Tlimiter_form::kPageArea.top, 0);
    EXPECT_EQ(Tlimiter_form::kPageArea.width, 327);
    EXPECT_EQ(Tlimiter_form::kPageArea.height, 302);
    EXPECT_EQ(l->client_width(), 327);
    const Bounds advanced = l->Label_Advanced.bounds();
    EXPECT_EQ(l->Label_Advanced.caption(), "Advanced");
    EXPECT_GE(advanced.top, Tlimiter_form::kPageArea.top + Tlimiter_form::kPageArea.height);
    EXPECT_EQ(l->CheckBox_soft_limiter.caption(), "Soft Limiter");
    for (const char* name : {"ScrollBar_Limiter_Porog", "ScrollBar_Koeff", "ScrollBar_koeff_R", "CheckBox_soft_limiter",
                             "ScrollBar_FNC_1", "ScrollBar_FNC_2"}) {
        const Control* c = l->find(name);
        ASSERT_NE(c, nullptr) << name;
        EXPECT_TRUE(c->visible()) << name;
        EXPECT_GT(c->bounds().top, advanced.top) << name;
        EXPECT_GE(c->bounds().left, 0) << name;
        EXPECT_LE(c->bounds().left + c->bounds().width, l->client_width()) << name;
        EXPECT_LE(c->bounds().top + c->bounds().height, l->client_height()) << name;
    }
    EXPECT_EQ(l->ScrollBar_Limiter_Porog.min(), 1);
    EXPECT_EQ(l->ScrollBar_Limiter_Porog.max(), 5000);
    EXPECT_EQ(l->ScrollBar_Limiter_Porog.position(), 500);
    EXPECT_EQ(l->ScrollBar_FNC_2.min(), 1);
}
