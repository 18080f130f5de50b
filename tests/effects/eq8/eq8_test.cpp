/*
 * Tests for the eight-band equaliser form. They cover the slider laws that turn positions into
 * band gains, output gain G and smoothing d, the stored band-pass coefficients, and gains measured
 * with sines through EQ8_dsp. They also cover Gang and the reset and copy buttons, the extra
 * filter stages, how mono and stereo blocks share filter history, and the parameter record layout.
 * Most tests drive the object only through slider positions and box clicks, then read back public
 * fields or processed samples. The helpers gain_db, mono and band_response let measured output be
 * set against a response computed from the object's own coefficients.
 */
#include "effects/eq8/eq8.h"
#include "support/fresh_effect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <memory>
#include <numbers>
#include <vector>

using namespace zestrano;

namespace {

// Sample rate of the test sines and of band_response's z; it matches the 48000 that mono passes to
// EQ8_dsp, so measured and computed gains refer to the same frequency axis.
constexpr double kRate = 48000.0;

// Each test builds its own objects, so filter histories and slider positions start from creation
// values and earlier tests cannot leak state into later ones.
std::unique_ptr<TEQ8_form> fresh() { return test::fresh_effect<TEQ8_form>(); }

// An object with the equaliser off and only the given stage switched on.
std::unique_ptr<TEQ8_form> stage_only(CheckBox TEQ8_form::*stage) {
    auto eq = fresh();
    // Unchecking the Equalizer box clears eq_on, which makes EQ8_dsp pass the band section through
    // unchanged. The measured gain then belongs to the one stage switched on next.
    eq->CheckRadioBox_EQ8_OnOff.set_checked(false);
    ((*eq).*stage).set_checked(true);
    return eq;
}

using Block = std::function<void(std::vector<float>&)>;  // processes a mono block in place

// Gain in dB at `hz`: a sine of amplitude 1000 runs for 0.3 s to settle, then
// the RMS of the output over whole periods is compared with the input's.
double gain_db(const Block& process, double hz) {
    // 0.3 s at 48000 Hz is 14400 samples, long enough for the filters' transients to die before
    // measuring.
    const int settle = 14400;
    // Measure over roughly 0.3 s of whole cycles, for example 1000 Hz gives 300 periods.
    const int periods = static_cast<int>(std::ceil(0.3 * hz));
    // 300 periods at 1000 Hz is 300 × 48000 / 1000 = 14400 samples. At 62 Hz it is 19 periods,
    // rounded to 14710 samples, close enough to whole cycles that the RMS ratio is not skewed by a
    // partial cycle.
    const int measure = static_cast<int>(std::lround(periods * kRate / hz));
    std::vector<float> x(static_cast<std::size_t>(settle + measure));
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = static_cast<float>(1000.0 * std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(i) / kRate));
    // y starts as a copy of the input and is overwritten block by block with the processed output.
    std::vector<float> y = x;
    // Feed 256-sample blocks as a host would; the last block may be shorter, e.g. 28800 samples
    // end with a 128-sample block.
    for (std::size_t done = 0; done < y.size(); done += 256) {
        // The block is copied out because mono passes the vector's size as the frame count, so
        // each call sees exactly that block.
        std::vector<float> block(y.begin() + static_cast<long>(done),
                                 y.begin() + static_cast<long>(std::min(y.size(), done + 256)));
        process(block);
        std::copy(block.begin(), block.end(), y.begin() + static_cast<long>(done));
    }
    // Only samples after the settling time count; sums are kept in double to avoid float rounding
    // over about 14000 terms.
    double in = 0.0, out = 0.0;
    for (std::size_t i = static_cast<std::size_t>(settle); i < y.size(); ++i) {
        in += static_cast<double>(x[i]) * x[i];
        out += static_cast<double>(y[i]) * y[i];
    }
    // Ten times log10 of the power ratio is the amplitude gain in dB; half the power gives -3.01
    // dB.
    return 10.0 * std::log10(out / in);
}

// The lambda holds a reference to eq, so the object must outlive the Block; gain_db uses it only
// within the call.
Block mono(TEQ8_form& eq) {
    return [&eq](std::vector<float>& b) { eq.EQ8_dsp(static_cast<std::int32_t>(b.size()), 48000, 1, b.data()); };
}

// The response of band k of a set, from its stored coefficients.
std::complex<double> band_response(const TEQ8_form::BandSet& set, int k, double hz) {
    // z1 is z^-1 on the unit circle, e^{-jω} with ω = 2π·hz/kRate.
    const std::complex<double> z1 = std::polar(1.0, -2.0 * std::numbers::pi * hz / kRate);
    // The band is taken as (1 - z^-2) / (a0 + a1 z^-1 + a2 z^-2), zero at 0 Hz and at half the
    // rate. Only the stored a-coefficients enter, so tests check what the object will actually
    // use.
    return (1.0 - z1 * z1) / (static_cast<double>(set.a0[k]) + static_cast<double>(set.a1[k]) * z1 +
                              static_cast<double>(set.a2[k]) * z1 * z1);
}

}  // namespace

TEST(Eq8, SliderLawsGiveTheStatedGainsAndSmoothing) {
    auto eq = fresh();
    // Creation values: gains 10.0, G 0.1, smoothing 0, reached by no slider position.
    for (int k = 0; k < TEQ8_form::kBands; ++k) EXPECT_EQ(eq->left_set.gain[k], 10.0f);
    // Creation values are checked before any slider moves, since no slider position reproduces
    // them.
    EXPECT_EQ(eq->left_set.G, 0.1f);
    EXPECT_EQ(eq->d_mono, 0.0f);

    struct Case {
        int position;
        float band_gain, G, d;
    };
    // Four points of each law: 25, 0, 100 and 50 give band gains 62, 112, 10/10.8 and 12, G 0.6,
    // 1.1, 0.1/11 and 0.1, and smoothing 0.5, 0.001, 0.999 and √0.5. The last row is 50, so the
    // checks after the loop see the values position 50 leaves.
    const Case cases[] = {{25, 62.0f, 0.6f, 0.5f},
                          {0, 112.0f, 1.1f, 0.001f},
                          {100, 10.0f / 10.8f, 0.1f / 11.0f, 0.999f},
                          {50, 12.0f, 0.1f, std::sqrt(0.5f)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        // Every case moves every slider to a new position (the first from 50, 50 and 0 to 25),
        // which matters because a set_position to the current value runs no handler.
        eq->ScrollBar_EQ8_450.set_position(c.position);
        eq->ScrollBar_EQ8G.set_position(c.position);
        eq->ScrollBar_EQ8_FNC_LM.set_position(c.position);
        // ScrollBar_EQ8_450 drives band 3 of the left set.
        EXPECT_FLOAT_EQ(eq->left_set.gain[3], c.band_gain);
        EXPECT_FLOAT_EQ(eq->left_set.G, c.G);
        // The smoothing slider sets d_mono and d_left alike, so mono and stereo-left blocks are
        // smoothed the same way.
        EXPECT_FLOAT_EQ(eq->d_mono, c.d);
        EXPECT_FLOAT_EQ(eq->d_left, c.d);
    }
    // Band 0 has no slider and keeps 10.0; the right column follows through Gang.
    EXPECT_EQ(eq->left_set.gain[0], 10.0f);
    // Gang is checked at creation, so the left sliders also set the right column; position 50
    // gives 12 and √0.5.
    EXPECT_FLOAT_EQ(eq->right_set.gain[3], 12.0f);
    EXPECT_FLOAT_EQ(eq->d_right, std::sqrt(0.5f));
}

// The creation coefficients of both sets are checked band by band, not through audio.
TEST(Eq8, EveryBandPeaksAtUnityJustBelowItsCentre) {
    auto eq = fresh();
    // Nominal centres, indexed by band k.
    const double centres[] = {62, 125, 250, 425, 850, 1700, 3400, 5500, 8000};
    for (const TEQ8_form::BandSet* set : {&eq->left_set, &eq->right_set}) {
        for (int k = 0; k < TEQ8_form::kBands; ++k) {
            double peak = 0.0, at = 0.0;
            // Sweep from 0.5 to 1.2 times the centre in steps of 0.1 % of it; for a 1000 Hz centre
            // that is 500 to 1200 Hz in 1 Hz steps.
            for (double hz = 0.5 * centres[k]; hz <= 1.2 * centres[k]; hz += 0.01 * centres[k] / 10.0) {
                const double g = std::abs(band_response(*set, k, hz));
                // Strict comparison keeps the first frequency that reaches the maximum.
                if (g > peak) peak = g, at = hz;
            }
            EXPECT_NEAR(peak, 1.0, 1e-4) << "band " << k;
            // The peak lies between 0.8 and 1.0 times the nominal centre.
            EXPECT_LT(at, centres[k]) << "band " << k;
            EXPECT_GT(at, 0.8 * centres[k]) << "band " << k;
        }
    }
}

// The equaliser's output is G x sum(gain_k x band_k), smoothed by
// (1 - d) / (1 - d z^-1): checked with sines against the stored coefficients.
TEST(Eq8, SinesFollowTheWeightedBandSumAndTheSmoother) {
    // A label and a setup applied to a fresh object before the expected and measured gains are
    // compared.
    struct Case {
        const char* what;
        std::function<void(TEQ8_form&)> set;
    };
    const Case cases[] = {
        {"fresh", [](TEQ8_form&) {}},
        {"band 0.4 up, output gain up",
         [](TEQ8_form& e) {
             // Position 0 gives band 3 a gain of 112 per the first test; the G slider moves too.
             e.ScrollBar_EQ8_450.set_position(0);
             e.ScrollBar_EQ8G.set_position(20);
         }},
        {"bands down, smoothing 25",
         [](TEQ8_form& e) {
             // Starts at 1 because band 0 has no slider.
             for (int k = 1; k < TEQ8_form::kBands; ++k) e.left_band_sliders[k]->set_position(100);
             // Smoothing position 25 gives d = 0.5, so the smoother's frequency dependence is
             // tested, not just unity.
             e.ScrollBar_EQ8_FNC_LM.set_position(25);
         }},
    };
    for (const Case& c : cases) {
        for (double hz : {62.0, 300.0, 1000.0, 3400.0, 9000.0}) {
            // A fresh object per frequency keeps one measurement's filter history out of the next.
            auto eq = fresh();
            c.set(*eq);
            // Complex sum of every band's response weighted by its gain, as stored after the setup
            // ran.
            std::complex<double> sum = 0.0;
            for (int k = 0; k < TEQ8_form::kBands; ++k)
                sum += static_cast<double>(eq->left_set.gain[k]) * band_response(eq->left_set, k, hz);
            // Mono blocks are smoothed with d_mono.
            const double d = eq->d_mono;
            const std::complex<double> z1 = std::polar(1.0, -2.0 * std::numbers::pi * hz / kRate);
            const double expected =
                20.0 * std::log10(std::abs(static_cast<double>(eq->left_set.G) * sum * (1.0 - d) / (1.0 - d * z1)));
            // 0.01 dB tolerance checks that the processing matches the coefficients, not merely
            // the shape of the response.
            EXPECT_NEAR(gain_db(mono(*eq), hz), expected, 0.01) << c.what << " at " << hz << " Hz";
        }
    }
}

TEST(Eq8, BandSliderBackAtFiftyGivesTwelveNotTen) {
    auto eq = fresh();
    // The slider already shows 50 at creation, so gain 5 keeps its creation value of 10.
    eq->ScrollBar_EQ8_17.set_position(50);  // no change, no handler
    EXPECT_EQ(eq->left_set.gain[5], 10.0f);
    // Moving away and back runs the handler, which applies the law at 50 and gives 12.
    eq->ScrollBar_EQ8_17.set_position(49);
    eq->ScrollBar_EQ8_17.set_position(50);
    EXPECT_EQ(eq->left_set.gain[5], 12.0f);
}

TEST(Eq8, GangCopiesLeftToRightOnly) {
    auto eq = fresh();
    eq->ScrollBar_EQ8_250.set_position(10);
    eq->ScrollBar_EQ8G.set_position(30);
    // Position 64 on the smoothing law gives d = 0.8, reaching the right column through Gang.
    eq->ScrollBar_EQ8_FNC_LM.set_position(64);
    EXPECT_EQ(eq->ScrollBar_EQ8_250s.position(), 10);
    EXPECT_EQ(eq->right_set.gain[2], eq->left_set.gain[2]);
    EXPECT_EQ(eq->ScrollBar_EQ8GR.position(), 30);
    EXPECT_EQ(eq->right_set.G, eq->left_set.G);
    EXPECT_EQ(eq->ScrollBar_EQ8_FNC_R.position(), 64);
    EXPECT_FLOAT_EQ(eq->d_right, 0.8f);

    // Gang works left to right only: moving a right slider leaves its left twin and gain alone.
    eq->ScrollBar_EQ8_250s.set_position(90);
    EXPECT_EQ(eq->ScrollBar_EQ8_250.position(), 10);
    EXPECT_NE(eq->left_set.gain[2], eq->right_set.gain[2]);

    eq->Gang.set_checked(false);
    // With Gang unchecked the right twin of band 8 stays at 50 and its gain keeps the creation
    // value of 10.
    eq->ScrollBar_EQ8_80.set_position(0);
    EXPECT_EQ(eq->ScrollBar_EQ8_80s.position(), 50);
    EXPECT_EQ(eq->right_set.gain[8], 10.0f);
}

TEST(Eq8, ResetAndCopyButtons) {
    auto eq = fresh();
    eq->Gang.set_checked(false);
    eq->ScrollBar_EQ8G.set_position(5);
    eq->ScrollBar_EQ8_34.set_position(7);
    eq->ScrollBar_EQ8_FNC_LM.set_position(9);
    // The copy carries band, output gain and smoothing positions, and the gains they set.
    eq->Copy_Left_to_Right.click();
    EXPECT_EQ(eq->ScrollBar_EQ8GR.position(), 5);
    EXPECT_EQ(eq->ScrollBar_EQ8_34s.position(), 7);
    EXPECT_EQ(eq->ScrollBar_EQ8_FNC_R.position(), 9);
    EXPECT_EQ(eq->right_set.gain[6], eq->left_set.gain[6]);

    // Reset puts band and G sliders at 50 and smoothing at 0. Gain 12 and d 0.001, rather than
    // creation values 10 and 0, show the handlers ran.
    eq->Reset_Left.click();
    EXPECT_EQ(eq->ScrollBar_EQ8G.position(), 50);
    EXPECT_EQ(eq->ScrollBar_EQ8_34.position(), 50);
    EXPECT_EQ(eq->ScrollBar_EQ8_FNC_LM.position(), 0);
    EXPECT_EQ(eq->left_set.gain[6], 12.0f);
    EXPECT_FLOAT_EQ(eq->d_mono, 0.001f);
    EXPECT_EQ(eq->ScrollBar_EQ8_34s.position(), 7);  // the right column keeps its positions

    // The right column still held 7, 5 and 9 from the earlier copy, so copying back restores the
    // left.
    eq->Copy_Right_to_Left.click();
    EXPECT_EQ(eq->ScrollBar_EQ8_34.position(), 7);
    EXPECT_EQ(eq->ScrollBar_EQ8G.position(), 5);
    EXPECT_EQ(eq->ScrollBar_EQ8_FNC_LM.position(), 9);

    eq->Reset_Right.click();
    EXPECT_EQ(eq->ScrollBar_EQ8_34s.position(), 50);
    EXPECT_EQ(eq->ScrollBar_EQ8GR.position(), 50);
    EXPECT_EQ(eq->ScrollBar_EQ8_FNC_R.position(), 0);
    EXPECT_EQ(eq->ScrollBar_EQ8_34.position(), 7);

    // With Gang checked, resetting the left column carries the right along.
    eq->Gang.set_checked(true);
    // Copying first makes the right column differ from the reset values, so the reset's effect on
    // it can be seen.
    eq->Copy_Left_to_Right.click();
    eq->Reset_Left.click();
    EXPECT_EQ(eq->ScrollBar_EQ8_34s.position(), 50);
    EXPECT_EQ(eq->ScrollBar_EQ8_FNC_R.position(), 0);
}

TEST(Eq8, EqualiserOffPassesTheBlockAndFreezesTheBands) {
    auto eq = fresh();
    std::vector<float> block{100, -200, 300, 50, 7, 9};
    // Three interleaved stereo frames, six floats, with the equaliser on to give the band state a
    // non-creation value.
    eq->EQ8_dsp(3, 48000, 2, block.data());
    // The left band history after one processed block, kept to show that an off block does not
    // touch it.
    const auto y1 = eq->left_set.y1;
    eq->CheckRadioBox_EQ8_OnOff.set_checked(false);
    EXPECT_FALSE(eq->eq_on);
    std::vector<float> again{1, 2, 3, 4, 5, 6};
    eq->EQ8_dsp(3, 48000, 2, again.data());
    EXPECT_EQ(again, (std::vector<float>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(eq->left_set.y1, y1);
    // Gang's own click re-reads the Equalizer box.
    eq->Gang.set_checked(true);
    EXPECT_FALSE(eq->eq_on);
}

TEST(Eq8, MonoUsesTheLeftColumnAndEveryRateTheSameCoefficients) {
    auto a = fresh(), b = fresh(), c = fresh();
    for (auto* e : {a.get(), b.get(), c.get()}) {
        e->Gang.set_checked(false);
        e->ScrollBar_EQ8_125.set_position(10);
        e->ScrollBar_EQ8_FNC_LM.set_position(30);
        // Only right-column controls differ from creation, so any left or mono difference would
        // come from the right settings.
        e->ScrollBar_EQ8_850s.set_position(0);  // right column only
        e->ScrollBar_EQ8GR.set_position(0);
    }
    std::vector<float> m(512), s(1024), r(512);
    for (int i = 0; i < 512; ++i) {
        // Two sines of different speed; s holds the same signal in both channels.
        m[i] = static_cast<float>(8000.0 * std::sin(i * 0.05) + 3000.0 * std::sin(i * 0.7));
        s[2 * i] = s[2 * i + 1] = m[i];
    }
    r = m;
    a->EQ8_dsp(512, 48000, 1, m.data());
    b->EQ8_dsp(512, 48000, 2, s.data());
    c->EQ8_dsp(512, 44100, 1, r.data());
    bool right_differs = false;
    for (int i = 0; i < 512; ++i) {
        // Mono output equals stereo left sample for sample, so both use the left column.
        ASSERT_EQ(m[i], s[2 * i]) << i;
        // A 44100 Hz block gives identical output, so the band coefficients do not change with the
        // block's rate.
        ASSERT_EQ(m[i], r[i]) << i;
        // The right channel must differ somewhere, since its band and gain sliders were moved.
        right_differs |= s[2 * i + 1] != s[2 * i];
    }
    EXPECT_TRUE(right_differs);
}

TEST(Eq8, SpeakerRowsCutAtTheirMinusThreeDecibelPoints) {
    // Measured half-power frequencies for rows 0 to 5 of ScrollBar_fnc_2000, rising with the row.
    const double minus_3db[] = {2265.7, 2829.6, 3391.8, 3951.9, 4509.8, 5065.1};
    for (int row = 0; row < 6; ++row) {
        auto eq = stage_only(&TEQ8_form::CheckRadioBox_fnc_2000_OnOff);
        eq->ScrollBar_fnc_2000.set_position(row);
        // Half power: -3.01 dB; 0.02 dB here is about 1 Hz.
        EXPECT_NEAR(gain_db(mono(*eq), minus_3db[row]), -3.01, 0.02) << "row " << row;
        // 200 Hz lies well below every row's cutoff and passes within 0.1 dB.
        EXPECT_NEAR(gain_db(mono(*eq), 200.0), 0.0, 0.1) << "row " << row;
    }
    auto row0 = stage_only(&TEQ8_form::CheckRadioBox_fnc_2000_OnOff);
    EXPECT_NEAR(gain_db(mono(*row0), 1000.0), 0.0, 0.1);
    // Row 0 is down 20 dB at 3000 Hz; row 5, with the highest cutoff, is down 14 dB at 6000 Hz.
    EXPECT_NEAR(gain_db(mono(*row0), 3000.0), -20.0, 0.2);
    auto row5 = stage_only(&TEQ8_form::CheckRadioBox_fnc_2000_OnOff);
    row5->ScrollBar_fnc_2000.set_position(5);
    EXPECT_NEAR(gain_db(mono(*row5), 6000.0), -14.0, 0.2);
}

TEST(Eq8, LowCutIsMinusThreeDecibelsAt76Hz) {
    auto eq = stage_only(&TEQ8_form::CheckRadioBox_Filter_Notch);
    // The low cut falls steeply: -3 dB at 75.9 Hz and -26 dB at 50 Hz.
    EXPECT_NEAR(gain_db(mono(*eq), 75.9), -3.0, 0.02);
    EXPECT_NEAR(gain_db(mono(*eq), 50.0), -26.0, 0.5);
    for (double hz : {95.0, 150.0, 400.0, 1000.0, 5000.0}) {
        // From 95 Hz up the passband stays within +0.04 dB and -0.10 dB.
        const double g = gain_db(mono(*eq), hz);
        EXPECT_LE(g, 0.04) << hz;
        EXPECT_GE(g, -0.10) << hz;
    }
}

TEST(Eq8, HighPassCoefficientsFollowTheSliders) {
    auto eq = fresh();
    // The expected high-pass coefficients with c = tan(π F / rate): A0 = c² + r c + 1, A1 = c² -
    // 2, A2 = c² - r c + 1.
    auto expect_coefficients = [&](double rate, double F, double r) {
        const double c = std::tan(std::numbers::pi * F / rate);
        EXPECT_FLOAT_EQ(eq->A0, static_cast<float>(c * c + r * c + 1.0));
        EXPECT_FLOAT_EQ(eq->A1, static_cast<float>(c * c - 2.0));
        EXPECT_FLOAT_EQ(eq->A2, static_cast<float>(c * c - r * c + 1.0));
    };
    // Creation values are F 100 Hz and r 1.41.
    expect_coefficients(48000, 100, 1.41);
    // The Q position divides 1.41: position 10 gives r = 0.141.
    eq->ScrollBar_Q.set_position(10);
    EXPECT_FLOAT_EQ(eq->r_hp, 0.141f);
    expect_coefficients(48000, 100, 0.141);

    // ScrollBar_Q takes the last block's rate; ScrollBar_LPF_1 always 48000.
    std::vector<float> block(64, 0.0f);
    // A 44100 Hz block records its rate, which the next ScrollBar_Q change uses.
    eq->EQ8_dsp(32, 44100, 2, block.data());
    eq->ScrollBar_Q.set_position(1);
    expect_coefficients(44100, 100, 1.41);
    eq->ScrollBar_LPF_1.set_position(500);
    expect_coefficients(48000, 500, 1.41);

    // A block that arrives with no usable rate leaves the coefficients as they are.
    const float a0 = eq->A0;
    // A rate of 0 would give tan(π F / 0), which has no finite value; the coefficients keep their
    // values.
    eq->EQ8_dsp(32, 0, 2, block.data());
    eq->ScrollBar_Q.set_position(2);
    EXPECT_EQ(eq->A0, a0);
    EXPECT_TRUE(std::isfinite(eq->A0));

    // Shelf: 50 Hz per position, resonance always 1.41.
    eq->ScrollBar_Shelf_fvc_F.set_position(20);
    const double c = std::tan(std::numbers::pi * 1000.0 / 48000.0);
    EXPECT_FLOAT_EQ(eq->B0, static_cast<float>(c * c + 1.41 * c + 1.0));
    EXPECT_FLOAT_EQ(eq->B1, static_cast<float>(c * c - 2.0));
}

TEST(Eq8, StageGainsAtLowAndHighFrequencies) {
    // High-pass: blocks low frequencies, passes high ones.
    auto hp = stage_only(&TEQ8_form::CheckRadioBox_FVC_OnOff);
    // 20 Hz is blocked by more than 20 dB and 5000 Hz passes within 0.5 dB.
    EXPECT_LT(gain_db(mono(*hp), 20.0), -20.0);
    EXPECT_NEAR(gain_db(mono(*hp), 5000.0), 0.0, 0.5);

    // Ladder: unity open-loop gain at 0 Hz, so the closed loop gives 1 / (1 + fb);
    // creation values F 0.1, resonance 3.0 (the slider shows 1.0).
    auto lp = stage_only(&TEQ8_form::CheckRadioBox_FNC_OnOff);
    // f = 0.116 and fb = (1 - 0.15 × 0.013456) × 3 ≈ 2.994, so 10 Hz comes out near 1/3.994, about
    // -12.03 dB.
    const double f = 1.16 * 0.1, fb = (1.0 - 0.15 * f * f) * 3.0;
    EXPECT_NEAR(gain_db(mono(*lp), 10.0), 20.0 * std::log10(1.0 / (1.0 + fb)), 0.05);
    // Position 1 gives resonance 0.1, so fb ≈ 0.0998 and the low-frequency loss shrinks to about
    // -0.83 dB.
    lp->ScrollBar_fnc_res.set_position(1);
    EXPECT_NEAR(gain_db(mono(*lp), 10.0), 20.0 * std::log10(1.0 / (1.0 + (1.0 - 0.15 * f * f) * 0.1)), 0.05);

    // Shelf: x + g_sh x high-pass: creation g_sh 1.0 doubles the top end; the
    // slider at 1 gives 0.1 and at 10 gives 1.0 again.
    auto shelf = stage_only(&TEQ8_form::CheckRadioBox_Shelf);
    EXPECT_NEAR(gain_db(mono(*shelf), 100.0), 0.0, 0.1);
    EXPECT_NEAR(gain_db(mono(*shelf), 15000.0), 20.0 * std::log10(2.0), 0.3);
    // The slider shows 1 at creation, so it moves to 2 first; setting 1 straight away would run no
    // handler.
    shelf->ScrollBar_Shelf_fvc_G.set_position(2);
    shelf->ScrollBar_Shelf_fvc_G.set_position(1);
    EXPECT_FLOAT_EQ(shelf->g_sh, 0.1f);
    // g_sh 0.1 gives 1 + 0.1 at the top end, about +0.83 dB.
    EXPECT_NEAR(gain_db(mono(*shelf), 15000.0), 20.0 * std::log10(1.1), 0.3);
}

// Mono blocks share each stage's history with one stereo path: stages 1 and 3
// with the right, stages 2, 4 and 5 with the left.
TEST(Eq8, MonoSharesEachStageHistoryWithOneStereoPath) {
    // The stage switched on alone and whether its mono history carries into the left stereo
    // channel or the right.
    struct Case {
        CheckBox TEQ8_form::*stage;
        bool shared_with_left;
    };
    const Case cases[] = {{&TEQ8_form::CheckRadioBox_FVC_OnOff, false},
                          {&TEQ8_form::CheckRadioBox_FNC_OnOff, true},
                          {&TEQ8_form::CheckRadioBox_Shelf, false},
                          {&TEQ8_form::CheckRadioBox_fnc_2000_OnOff, true},
                          {&TEQ8_form::CheckRadioBox_Filter_Notch, true}};
    // first runs as a mono block, then second is processed in three ways and compared.
    std::vector<float> first(256), second(256);
    for (int i = 0; i < 256; ++i) {
        first[i] = static_cast<float>(9000.0 * std::sin(i * 0.02) + 2000.0 * std::sin(i * 1.3));
        second[i] = static_cast<float>(5000.0 * std::sin(i * 0.11 + 1.0));
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shared_with_left ? "left" : "right");
        // A: a mono block, then a stereo block carrying `second` in both channels.
        auto a = stage_only(c.stage);
        std::vector<float> m = first, s(512);
        a->EQ8_dsp(256, 48000, 1, m.data());
        for (int i = 0; i < 256; ++i) s[2 * i] = s[2 * i + 1] = second[i];
        a->EQ8_dsp(256, 48000, 2, s.data());
        // B continues the mono history; C starts from nothing.
        auto b = stage_only(c.stage), fresh_c = stage_only(c.stage);
        std::vector<float> bm = first, continued = second, fresh_out = second;
        b->EQ8_dsp(256, 48000, 1, bm.data());
        b->EQ8_dsp(256, 48000, 1, continued.data());
        fresh_c->EQ8_dsp(256, 48000, 1, fresh_out.data());
        for (int i = 0; i < 256; ++i) {
            // The sharing side must equal the continued output and the other side the fresh one,
            // exactly.
            ASSERT_EQ(s[2 * i + (c.shared_with_left ? 0 : 1)], continued[i]) << i;
            ASSERT_EQ(s[2 * i + (c.shared_with_left ? 1 : 0)], fresh_out[i]) << i;
        }
    }
}

TEST(Eq8, RecordLayoutRoundTripAndOrder) {
    auto eq = fresh();
    eq->Gang.set_checked(false);
    eq->ScrollBar_EQ8G.set_position(11);
    eq->ScrollBar_EQ8_50.set_position(17);  // band 7: word 7
    eq->ScrollBar_EQ8_FNC_LM.set_position(19);
    eq->ScrollBar_EQ8GR.set_position(21);
    eq->ScrollBar_EQ8_125s.set_position(23);  // band 1 right: word 11
    eq->ScrollBar_EQ8_FNC_R.set_position(29);
    eq->CheckRadioBox_EQ8_OnOff.set_checked(false);
    eq->ScrollBar_LPF_1.set_position(321);
    eq->ScrollBar_Q.set_position(7);
    eq->CheckRadioBox_FVC_OnOff.set_checked(true);
    eq->ScrollBar_Shelf_fvc_F.set_position(77);
    eq->ScrollBar_Shelf_fvc_G.set_position(33);
    eq->CheckRadioBox_Shelf.set_checked(true);
    eq->ScrollBar_fnc_FC.set_position(44);
    eq->ScrollBar_fnc_res.set_position(38);
    eq->CheckRadioBox_FNC_OnOff.set_checked(true);
    eq->ScrollBar_fnc_2000.set_position(4);
    eq->CheckRadioBox_fnc_2000_OnOff.set_checked(true);
    eq->CheckRadioBox_Filter_Notch.set_checked(true);  // not stored

    ParameterRecord saved;
    // A filler in every word shows which words, and which bytes within them, get_parameters
    // writes.
    for (int w = 0; w < ParameterRecord::kWords; ++w) saved.set_int(w, 0x5A5A5A5A);
    eq->get_parameters(saved);
    // Word 0 is the left G, words 1 to 8 the left bands, 9 the left smoothing, 10 to 19 the same
    // for the right. Words 20, 23, 26 and 29 have only their low byte written: 0 for the unchecked
    // Equalizer box, 1 for checked stage boxes. Word 31 has its two low bytes written. Words 32
    // and 72 are never written.
    const std::pair<int, std::int32_t> words[] = {
        {0, 11},   {7, 17},          {9, 19},          {10, 21},         {11, 23}, {19, 29},         {20, 0x5A5A5A00},
        {21, 321}, {22, 7},          {23, 0x5A5A5A01}, {24, 77},         {25, 33}, {26, 0x5A5A5A01}, {27, 44},
        {28, 38},  {29, 0x5A5A5A01}, {30, 4},          {31, 0x5A5A0001}, {1, 50},  {32, 0x5A5A5A5A}, {72, 0x5A5A5A5A},
    };
    for (auto [w, v] : words) EXPECT_EQ(saved.get_int(w), v) << "word " << w;

    // A fresh object's Gang box is checked, which would copy the left column
    // over the right one while loading (see the next test).
    auto loaded = fresh();
    loaded->Gang.set_checked(false);
    // With Gang unchecked, loading writes each column as stored.
    loaded->put_parameters(saved);
    ParameterRecord again;
    for (int w = 0; w < ParameterRecord::kWords; ++w) again.set_int(w, 0x5A5A5A5A);
    loaded->get_parameters(again);
    // A second save into the same filler reproduces the first record word for word.
    EXPECT_EQ(again, saved);
    EXPECT_FALSE(loaded->Gang.checked());
    EXPECT_FALSE(loaded->eq_on);
    EXPECT_TRUE(loaded->fvc_on && loaded->shelf_on && loaded->fnc_on && loaded->fnc_2000_on);
    EXPECT_FALSE(loaded->notch_on);
    // Loaded values follow the slider laws: F_hp = 321, r_hp = 1.41 / 7, F_sh = 77 × 50, g_sh = 33
    // / 10, F_lp = 44 / 100, R_lp = 38 / 10, and GAIN comes from row 4 of the speaker table.
    EXPECT_FLOAT_EQ(loaded->F_hp, 321.0f);
    EXPECT_FLOAT_EQ(loaded->r_hp, static_cast<float>(1.41 / 7));
    EXPECT_FLOAT_EQ(loaded->F_sh, 3850.0f);
    EXPECT_FLOAT_EQ(loaded->g_sh, 3.3f);
    EXPECT_DOUBLE_EQ(loaded->F_lp, 0.44);
    EXPECT_DOUBLE_EQ(loaded->R_lp, 3.8);
    EXPECT_DOUBLE_EQ(loaded->GAIN, TEQ8_form::kSpeakerTable[4].GAIN);
    EXPECT_EQ(loaded->right_set.gain[1], eq->right_set.gain[1]);
    EXPECT_EQ(loaded->left_set.gain[7], eq->left_set.gain[7]);
}

// The right column loads first, then the left: while the loading object's
// Gang box is checked, every left slider that moves drags its right twin.
TEST(Eq8, RecordLoadedWhileGangIsCheckedMakesTheRightFollowMovedLeftSliders) {
    ParameterRecord r;
    // Every band and G word at 50, matching creation positions, so only the words changed below
    // move a slider.
    for (int i = 0; i < 20; ++i) r.set_int(i, 50);
    r.set_int(9, 0);
    r.set_int(19, 0);
    r.set_int(1, 20);   // left band 1 moves
    r.set_int(11, 80);  // its right twin is overwritten
    r.set_int(12, 70);  // right band 2: its left twin stays at 50, so it keeps 70
    // Words 21 to 28 are set to the sliders' creation positions, so those sliders do not move
    // while loading.
    r.set_int(21, 100);
    r.set_int(22, 1);
    r.set_int(24, 50);
    r.set_int(25, 1);
    r.set_int(27, 10);
    r.set_int(28, 10);
    r.set_word_byte(20, 0, 1);  // Gang byte (125) stays 0: Gang is set last

    auto ganged = fresh();
    ganged->put_parameters(r);
    // Gang was still checked when the left band 1 slider moved, so its right twin follows to 20,
    // not the stored 80.
    EXPECT_EQ(ganged->ScrollBar_EQ8_125s.position(), 20);
    EXPECT_EQ(ganged->ScrollBar_EQ8_250s.position(), 70);
    // The stored Gang byte of 0 is applied last and leaves Gang unchecked.
    EXPECT_FALSE(ganged->Gang.checked());

    auto loose = fresh();
    loose->Gang.set_checked(false);
    loose->put_parameters(r);
    // With Gang unchecked beforehand, the right twin keeps its stored 80.
    EXPECT_EQ(loose->ScrollBar_EQ8_125s.position(), 80);

    // Values outside a slider's range are limited by the slider.
    r.set_int(21, 9999);
    r.set_int(30, -4);
    loose->put_parameters(r);
    // 9999 is held at the maximum of 500 and -4 at the minimum of 0.
    EXPECT_EQ(loose->ScrollBar_LPF_1.position(), 500);
    EXPECT_EQ(loose->ScrollBar_fnc_2000.position(), 0);
}

TEST(Eq8, WindowDescription) {
    auto eq = fresh();
    EXPECT_EQ(eq->caption(), "8 bands Equalizer and Filters");
    // Client area of 537 by 496 pixels; the last loop checks that every control fits inside it.
    EXPECT_EQ(eq->client_width(), 537);
    EXPECT_EQ(eq->client_height(), 496);
    struct SliderCase {
        const char* name;
        int min, max, position;
        Orientation orientation;
    };
    const SliderCase sliders[] = {
        {"ScrollBar_EQ8G", 0, 100, 50, Orientation::Vertical},
        {"ScrollBar_EQ8_450", 0, 100, 50, Orientation::Vertical},
        {"ScrollBar_EQ8_80s", 0, 100, 50, Orientation::Vertical},
        {"ScrollBar_EQ8_FNC_LM", 0, 100, 0, Orientation::Vertical},
        {"ScrollBar_EQ8_FNC_R", 0, 100, 0, Orientation::Vertical},
        {"ScrollBar_LPF_1", 50, 500, 100, Orientation::Horizontal},
        {"ScrollBar_Q", 1, 10, 1, Orientation::Horizontal},
        {"ScrollBar_fnc_FC", 1, 99, 10, Orientation::Horizontal},
        {"ScrollBar_fnc_res", 1, 39, 10, Orientation::Horizontal},
        {"ScrollBar_Shelf_fvc_F", 1, 100, 50, Orientation::Horizontal},
        {"ScrollBar_Shelf_fvc_G", 1, 100, 1, Orientation::Horizontal},
        {"ScrollBar_fnc_2000", 0, 5, 0, Orientation::Horizontal},
    };
    for (const SliderCase& s : sliders) {
        // Controls are looked up by name, so a renamed control fails the ASSERT here, not with a
        // crash.
        auto* slider = eq->find_as<Slider>(s.name);
        ASSERT_NE(slider, nullptr) << s.name;
        EXPECT_EQ(slider->min(), s.min) << s.name;
        EXPECT_EQ(slider->max(), s.max) << s.name;
        EXPECT_EQ(slider->position(), s.position) << s.name;
        EXPECT_EQ(slider->orientation(), s.orientation) << s.name;
    }
    const std::pair<const char*, const char*> captions[] = {
        {"CheckRadioBox_EQ8_OnOff", "  Equalizer"},         {"Gang", "  Gang"},
        {"CheckRadioBox_FVC_OnOff", " Hi Pass Filter  "},   {"CheckRadioBox_FNC_OnOff", " Low Pass Filter  "},
        {"CheckRadioBox_Shelf", "  Shelf Filter"},          {"CheckRadioBox_fnc_2000_OnOff", " Low Pass Filter"},
        {"CheckRadioBox_Filter_Notch", "Cut off low freq"},
    };
    for (auto [name, caption] : captions) {
        auto* box = eq->find_as<CheckBox>(name);
        ASSERT_NE(box, nullptr) << name;
        EXPECT_EQ(box->caption(), caption);
    }
    EXPECT_TRUE(eq->Gang.checked());
    EXPECT_TRUE(eq->CheckRadioBox_EQ8_OnOff.checked());
    EXPECT_EQ(eq->find_as<Button>("Reset_Left")->caption(), "Reset (left)");
    EXPECT_EQ(eq->find_as<Button>("Copy_Left_to_Right")->caption(), "Copy Left to Right");
    EXPECT_EQ(eq->find_as<Button>("Reset_Right")->caption(), "Reset (right)");
    EXPECT_EQ(eq->find_as<Button>("Copy_Right_to_Left")->caption(), "Copy Right to Left");
    // Right and bottom edges of every control must lie within the client width and height.
    for (const Control* c : eq->controls()) {
        const Bounds& b = c->bounds();
        EXPECT_LE(b.left + b.width, 537) << c->name();
        EXPECT_LE(b.top + b.height, 496) << c->name();
    }
}
