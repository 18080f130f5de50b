/*
 * Tests TMultiTortion_form, a 16-band distortion. Each sample is multiplied by gain_in and sent
 * through one band-pass per band. It is then optionally folded (Standard), clipped softly at a
 * per-band threshold (True) and filtered again (Filter 2). Finally it is summed with per-band
 * gains and multiplied by gain_out. Mono and the right channel use filter set A and the upper row
 * of gains; the left channel uses set B and the lower row. ReferenceSet recomputes all of this
 * band by band in plain code, and every available kernel table must match it bit for bit. Other
 * tests cover slider laws, buttons, frequency boxes, the record layout and the MTEQ.ini settings
 * file.
 */
#include "effects/multitortion/multitortion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "common/ini_file.h"
#include "common/program_folder.h"
#include "support/temp_folder.h"
#include "support/fresh_effect.h"

using namespace zestrano;

namespace {

constexpr int kBands = 16;

// SetUp points the program folder at a fresh temporary folder before any effect is built, so each
// construction reads MTEQ.ini from there and each close writes it there.
class MultiTortion : public ::testing::Test {
protected:
    void SetUp() override { set_program_folder(home.path()); }
    std::unique_ptr<TMultiTortion_form> fresh() { return test::fresh_effect<TMultiTortion_form>(); }
    std::string ini_path() const { return home.file("MTEQ.ini"); }
    test::TempFolder home;
};

// One linear congruential step per sample. The top 24 bits divided by 2^24 give [0, 1), which is
// mapped to [-amplitude, amplitude). The same seed always gives the same block.
std::vector<float> noise(int n, std::uint32_t seed, float amplitude) {
    std::vector<float> v(static_cast<std::size_t>(n));
    for (float& s : v) {
        seed = seed * 1664525u + 1013904223u;
        s = (static_cast<float>(seed >> 8) / 16777216.0f * 2.0f - 1.0f) * amplitude;
    }
    return v;
}

std::vector<float> sine(int n, double hz, double amplitude) {
    std::vector<float> v(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        v[static_cast<std::size_t>(i)] =
            static_cast<float>(amplitude * std::sin(2 * std::numbers::pi * hz * i / 48000.0));
    return v;
}

// Takes the RMS of v[from + offset], v[from + offset + stride] and so on. Stride 2 with offset 0
// or 1 picks the left or right channel of an interleaved block.
double rms(const std::vector<float>& v, std::size_t from, std::size_t stride = 1, std::size_t offset = 0) {
    double sum = 0;
    std::size_t n = 0;
    for (std::size_t i = from + offset; i < v.size(); i += stride, ++n) sum += static_cast<double>(v[i]) * v[i];
    return std::sqrt(sum / static_cast<double>(n));
}

// One band set computed the plain way, one band after the other with the
// branches as they are usually written down.
struct ReferenceSet {
    float a0[kBands], a1[kBands], a2[kBands];  // first bank
    float b0[kBands], b1[kBands], b2[kBands];  // second stage
    // True for set B. Its second stage runs only bands 0..13, using the next band's first-bank
    // coefficients in place of its own b coefficients.
    bool set_b = false;
    // Filter memories per band: x holds past inputs and y past outputs, one and two samples back.
    // The s-prefixed arrays belong to the second stage, and s holds each band's latest
    // second-stage output.
    float x1[kBands] = {}, x2[kBands] = {}, y1[kBands] = {}, y2[kBands] = {};
    float sx1[kBands] = {}, sx2[kBands] = {}, sy1[kBands] = {}, sy2[kBands] = {}, s[kBands] = {};

    // Fold curve with L = 200 and f = 0.0125. It is the identity below 200. It falls as 200 - f·v
    // to 0 at 16000, rises as 0.5·f·(v - 16000) to 200 at 48000, then rises at 0.125·f (100000 →
    // 281.25), and stays flat at 200 from 180000. The negative side mirrors this with strict
    // comparisons, so -180000 still takes the sloped branch and gives -406.25.
    static double fold(double v) {
        const double L = 200.0, f = L / 16000.0;
        if (v >= 0) {
            if (v >= 180000) return L;
            if (v >= 48000) return L + 0.125 * f * (v - 48000);
            if (v >= 16000) return 0.5 * f * (v - 16000);
            if (v >= L) return L - f * v;
            return v;
        }
        if (v < -180000) return -L;
        if (v < -48000) return 0.125 * f * (v + 48000) - L;
        if (v < -16000) return 0.5 * f * (v + 16000);
        if (v < -L) return -L - f * v;
        return v;
    }

    // The first filter is y = (x - x[n-2] - a1·y1 - a2·y2) / a0, computed in double and stored as
    // float. Above threshold t only 1% of the excess passes: t = 200 and v = 1200 give 12 + 198 =
    // 210. The float roundings matter because the kernel test compares samples exactly.
    float step(float x, const TMultiTortion_form& e, const float* gains) {
        // This is the float 0.01f widened to double, not the double 0.01.
        const double slope = 0.01f;
        float q[kBands];
        for (int k = 0; k < kBands; ++k) {
            const float y = static_cast<float>((static_cast<double>(x) - x2[k] - static_cast<double>(a1[k]) * y1[k] -
                                                static_cast<double>(a2[k]) * y2[k]) /
                                               a0[k]);
            y2[k] = y1[k], y1[k] = y, x2[k] = x1[k], x1[k] = x;
            double v = y;
            if (e.standard) v = fold(v);
            if (e.limiter) {
                const double t = e.thresholds[k];
                if (v >= 0) {
                    if (v >= t) v = slope * v + (1 - slope) * t;
                } else if (-v > t) {
                    v = -(slope * -v + (1 - slope) * t);
                }
            }
            q[k] = static_cast<float>(v);
        }
        // In set A a band runs its second stage only when its filter2 enable is set; otherwise its
        // first-stage value is copied into s. In set B, bands 14 and 15 never write s, so they add
        // their starting zero to the sum.
        if (e.filter2) {
            for (int k = 0; k < kBands; ++k) {
                const bool runs = set_b ? k <= 13 : static_cast<bool>(e.filter2_enables[k]);
                if (!runs) {
                    if (!set_b) s[k] = q[k];
                    continue;
                }
                const float c0 = set_b ? a0[k + 1] : b0[k], c1 = set_b ? a1[k + 1] : b1[k],
                            c2 = set_b ? a2[k + 1] : b2[k];
                const float y =
                    static_cast<float>((static_cast<double>(q[k]) - sx2[k] - static_cast<double>(c1) * sy1[k] -
                                        static_cast<double>(c2) * sy2[k]) /
                                       c0);
                sy2[k] = sy1[k], sy1[k] = y, sx2[k] = sx1[k], sx1[k] = q[k];
                s[k] = y;
            }
        }
        double sum = 0;
        // Sums in double, using s when Filter 2 is on and q otherwise, weighted by the row's
        // gains.
        for (int k = 0; k < kBands; ++k) sum += static_cast<double>(e.filter2 ? s[k] : q[k]) * gains[k];
        return static_cast<float>(sum);
    }
};

// Coefficients are narrowed to float, and all memories start at zero, as in a freshly built
// effect.
ReferenceSet reference_of(const band_kernel::BandState& b, bool set_b) {
    ReferenceSet r;
    for (int k = 0; k < kBands; ++k) {
        r.a0[k] = static_cast<float>(b.a0[k]), r.a1[k] = static_cast<float>(b.a1[k]),
        r.a2[k] = static_cast<float>(b.a2[k]);
        r.b0[k] = static_cast<float>(b.b0[k]), r.b1[k] = static_cast<float>(b.b1[k]),
        r.b2[k] = static_cast<float>(b.b2[k]);
    }
    r.set_b = set_b;
    return r;
}

// The portable table is always included; the AVX2 table is added when avx2_kernels returns one.
std::vector<const band_kernel::Kernels*> every_kernel() {
    std::vector<const band_kernel::Kernels*> all{&band_kernel::portable_kernels()};
    if (const auto* wide = band_kernel::avx2_kernels()) all.push_back(wide);
    return all;
}

}  // namespace

// Traced for band 1, width 180: 1/tan(π·180/48000) ≈ 84.88, so a0 = 85.88 and a2 = 83.88. Band 0,
// width 50, gives 306.58 and 304.58.
TEST_F(MultiTortion, FilterDesignGivesTheBandPassCoefficients) {
    auto e = fresh();
    EXPECT_FLOAT_EQ(e->set_a.a0[0], 306.576385f);
    EXPECT_FLOAT_EQ(e->set_a.a1[0], -611.143005f);
    EXPECT_FLOAT_EQ(e->set_a.a2[0], 304.576385f);
    EXPECT_FLOAT_EQ(e->set_a.a1[1], -169.736481f);
    for (int k = 1; k < kBands; ++k) {
        EXPECT_FLOAT_EQ(e->set_a.a0[k], 85.878708f) << k;
        EXPECT_FLOAT_EQ(e->set_a.a2[k], 83.878708f) << k;
    }
    for (int k = 0; k < kBands; ++k) {
        EXPECT_EQ(e->set_b.a0[k], e->set_a.a0[k]);
        EXPECT_EQ(e->set_b.a1[k], e->set_a.a1[k]);
        EXPECT_EQ(e->band_centre[k], 50.0f + 100.0f * k);
        EXPECT_EQ(e->band_width[k], k == 0 ? 50.0f : 180.0f);
        // Set A's second bank: twice the centre and twice the width; a0 - a2 = 2 always.
        const double width = 2.0 * e->band_width[k] / 48000.0;
        const double c = 1.0 / std::tan(std::numbers::pi * width);
        EXPECT_FLOAT_EQ(e->set_a.b0[k], static_cast<float>(c + 1.0)) << k;
        EXPECT_FLOAT_EQ(e->set_a.b2[k], static_cast<float>(c - 1.0)) << k;
    }
    // Set B's second stage borrows the next band's first bank.
    for (int k = 0; k < kBands - 2; ++k) EXPECT_EQ(e->set_b.b1[k], e->set_b.a1[k + 1]) << k;
}

// Every case runs on each kernel table and also against ReferenceSet::fold, exactly. Traces: 1000
// → 200 - 12.5 = 187.5, and 32000 → 0.00625 × 16000 = 100.
TEST_F(MultiTortion, FoldCurveExamples) {
    const std::pair<double, double> cases[] = {
        {199, 199},         {200, 197.5},          {1000, 187.5},      {8000, 100},
        {16000, 0},         {32000, 100},          {48000, 200},       {100000, 281.25},
        {180000, 200},      {-200, -200},          {-1000, -187.5},    {0, 0},
        {-199.5, -199.5},   {-16000, 0},           {-16001, -0.00625}, {-48000, -200},
        {-180000, -406.25}, {179999, 406.2484375},
    };
    for (const auto* kernels : every_kernel()) {
        for (auto [v, expected] : cases) {
            EXPECT_FLOAT_EQ(static_cast<float>(kernels->fold(v)), static_cast<float>(expected))
                << kernels->name << ": fold(" << v << ")";
            EXPECT_EQ(static_cast<float>(kernels->fold(v)), static_cast<float>(ReferenceSet::fold(v))) << v;
        }
    }
}

// Every combination of the three boxes, mono and stereo, with uneven gains,
// thresholds and enables: the vector kernels give the samples of the plain
// per-band computation exactly, and stereo sends left through set B (lower
// row) and right through set A (upper row).
TEST_F(MultiTortion, KernelsMatchThePlainComputation) {
    for (const auto* kernels : every_kernel()) {
        // Bit 4 is Standard, bit 2 True and bit 1 Filter 2, so all eight combinations run.
        for (int flags = 0; flags < 8; ++flags) {
            for (int channels : {1, 2}) {
                auto e = fresh();
                e->kernels = kernels;
                // With Gang off the two rows stay independent, so left and right see different
                // gains.
                e->Gang.set_checked(false);
                e->CheckBox_Standard.set_checked((flags & 4) != 0);
                e->CheckBox_True.set_checked((flags & 2) != 0);
                e->CheckBox_Filter2.set_checked((flags & 1) != 0);
                e->ScrollBar_gain_In.set_position(70);
                e->ScrollBar_gain_Out.set_position(40);
                // Upper and lower positions use different spreads over 0..100, and thresholds
                // cover 0..99. Bands with k % 3 != 0 enable their second stage.
                for (int k = 0; k < kBands; ++k) {
                    e->upper_row[k].set_position((k * 37) % 101);
                    e->lower_row[k].set_position((k * 53 + 11) % 101);
                    e->threshold_row[k].set_position((k * 29) % 100);
                    if (k % 3 != 0) e->band_enables[k].set_checked(true);
                }
                // The references copy coefficients and gains only after every control is set, so
                // they see the final values.
                ReferenceSet ref_a = reference_of(e->set_a, false), ref_b = reference_of(e->set_b, true);
                float gains_a[kBands], gains_b[kBands];
                for (int k = 0; k < kBands; ++k) gains_a[k] = e->upper_gains[k], gains_b[k] = e->lower_gains[k];
                const double g_in = e->gain_in, g_out = e->gain_out;
                std::uint32_t seed = 1;
                // Blocks of 256, 1 and 100 frames on the same instance and references check that
                // filter memories carry over between calls, including a one-frame call.
                for (int n : {256, 1, 100}) {
                    std::vector<float> block = noise(n * channels, seed++, 30000.0f), expected = block;
                    for (int i = 0; i < n * channels; ++i) {
                        const float x = static_cast<float>(expected[static_cast<std::size_t>(i)] * g_in);
                        // In a stereo block the even indices are left samples, which go through
                        // set B with the lower gains.
                        const bool left_of_stereo = channels == 2 && i % 2 == 0;
                        const float y = left_of_stereo ? ref_b.step(x, *e, gains_b) : ref_a.step(x, *e, gains_a);
                        expected[static_cast<std::size_t>(i)] = static_cast<float>(y * g_out);
                    }
                    e->MultiTortion(n, 48000, channels, block.data());
                    ASSERT_EQ(block, expected) << kernels->name << ", flags " << flags << ", channels " << channels;
                }
            }
        }
    }
}

// With every box off and every slider in the middle the output is the plain
// sum of the 16 band-passes: the overlapping bands lift 50..1550 Hz, and
// there is no dry path, so the highs fall away.
TEST_F(MultiTortion, PlainBandSumPassesTheGuitarRangeOnly) {
    // Runs 0.2 s of a sine with amplitude 1000. It compares the RMS of the second half, after the
    // filters settle, with the input's 1000/√2.
    auto gain_at = [&](double hz) {
        auto e = fresh();
        e->CheckBox_Standard.set_checked(false);
        std::vector<float> x = sine(9600, hz, 1000.0);
        e->MultiTortion(9600, 48000, 1, x.data());
        return rms(x, 4800) / (1000.0 / std::sqrt(2.0));
    };
    for (double hz : {50.0, 300.0, 850.0, 1550.0}) {
        EXPECT_GT(gain_at(hz), 1.3) << hz;
        EXPECT_LT(gain_at(hz), 4.0) << hz;
    }
    const double mid = gain_at(850.0);
    EXPECT_LT(gain_at(5000.0), mid / 4);    // below -12 dB
    EXPECT_LT(gain_at(10000.0), mid / 10);  // below -20 dB
    EXPECT_LT(gain_at(15000.0), gain_at(10000.0));
}

// Lower-row position 100 gives 1/11, so the left RMS times 11 must equal the right RMS within 1%.
// The twin, run in mono, needs its own filter memories and must reproduce the right channel sample
// for sample.
TEST_F(MultiTortion, StereoLeftFollowsTheLowerRowAndRightTheUpper) {
    auto e = fresh();
    e->CheckBox_Standard.set_checked(false);
    e->Gang.set_checked(false);
    for (Slider& s : e->lower_row) s.set_position(100);  // bottom: 1/11
    std::vector<float> mono = sine(4800, 650.0, 1000.0), stereo(2 * mono.size());
    for (std::size_t i = 0; i < mono.size(); ++i) stereo[2 * i] = stereo[2 * i + 1] = mono[i];
    auto twin = fresh();
    twin->CheckBox_Standard.set_checked(false);
    twin->Gang.set_checked(false);
    for (Slider& s : twin->lower_row) s.set_position(100);
    e->MultiTortion(4800, 48000, 2, stereo.data());
    twin->MultiTortion(4800, 48000, 1, mono.data());
    EXPECT_NEAR(rms(stereo, 2400, 2, 0) * 11.0, rms(stereo, 2400, 2, 1), 0.01 * rms(stereo, 2400, 2, 1));
    for (std::size_t i = 0; i < mono.size(); ++i) ASSERT_EQ(stereo[2 * i + 1], mono[i]) << i;  // mono: upper row
}

// Row law: 0 → 11, 50 → 1, 100 → 1/11, and 45 → (50 - 45)/5 + 1 = 2. With Gang on, the upper row
// sets the lower row's position and gain.
TEST_F(MultiTortion, BandSlidersGangAndResets) {
    auto e = fresh();
    const std::pair<int, float> law[] = {{0, 11.0f}, {50, 1.0f}, {100, 1.0f / 11.0f}, {45, 2.0f}};
    for (auto [p, gain] : law) {
        e->upper_row[4].set_position(p);
        EXPECT_FLOAT_EQ(e->upper_gains[4], gain) << p;
        EXPECT_EQ(e->lower_row[4].position(), p);  // Gang is on
        EXPECT_FLOAT_EQ(e->lower_gains[4], gain) << p;
    }
    e->lower_row[4].set_position(10);
    EXPECT_EQ(e->upper_row[4].position(), 45);  // never moved by the lower row
    e->spSkinButton2.click();                   // "reset left", with Gang
    EXPECT_EQ(e->upper_gains[4], 1.0f);
    EXPECT_EQ(e->lower_row[4].position(), 50);

    // With Gang off each reset button touches only its own row, so upper slider 2 stays at 0.
    e->Gang.set_checked(false);
    e->upper_row[2].set_position(0);
    EXPECT_EQ(e->lower_row[2].position(), 50);
    e->lower_row[7].set_position(0);
    e->spSkinButton1.click();  // "reset right"
    EXPECT_EQ(e->lower_gains[7], 1.0f);
    EXPECT_EQ(e->upper_row[2].position(), 0);

    // In at 100 gives 11 and Out at 0 gives 1/11, the reverse of a row slider's ends.
    e->ScrollBar_gain_In.set_position(100);
    e->ScrollBar_gain_Out.set_position(0);
    EXPECT_EQ(e->gain_in, 11.0f);
    EXPECT_FLOAT_EQ(e->gain_out, 1.0f / 11.0f);
    EXPECT_EQ(e->upper_row[1].hint(), "  150 Hz  ");
    EXPECT_EQ(e->lower_row[15].hint(), "  1550 Hz  ");
}

// Threshold law traced from the cases: exp(0.1050223 × (99 - p)). So 99 → 1, 70 → about 21.02, 30
// → about 1403, and 0 → about 32768. Each button moves all 16 threshold sliders.
TEST_F(MultiTortion, ThresholdSlidersButtonsAndReadout) {
    auto e = fresh();
    for (int k = 0; k < kBands; ++k) EXPECT_EQ(e->thresholds[k], 200.0f);  // sliders show 50, which is not 200
    struct Case {
        Button* button;
        const char* caption;
        int position;
        float threshold;
    };
    const Case cases[] = {
        {&e->spSkinButton7, "-70 dB", 70, 21.02f},
        {&e->spSkinButton3, "- 30 dB", 30, 1403.0f},
        {&e->spSkinButton4, "-40 dB", 35, std::exp(0.1050223f * 64)},
        {&e->spSkinButton5, "-50 dB", 40, std::exp(0.1050223f * 59)},
        {&e->spSkinButton6, "-60 dB", 50, std::exp(0.1050223f * 49)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.button->caption(), c.caption);
        c.button->click();
        for (int k = 0; k < kBands; ++k) {
            EXPECT_EQ(e->threshold_row[k].position(), c.position);
            EXPECT_NEAR(e->thresholds[k], c.threshold, c.threshold * 1e-3) << c.caption;
        }
    }
    EXPECT_NEAR(TMultiTortion_form::threshold_of(0), 32768.0f, 5.0f);
    EXPECT_FLOAT_EQ(TMultiTortion_form::threshold_of(99), 1.0f);

    // The readout shows the slider index, the whole-number threshold, the position as dB and band
    // 3's centre, 350 Hz. Its first field is hidden.
    e->threshold_row[3].set_position(70);
    EXPECT_EQ(e->spSkinHeaderControl1[0].caption(), "Slider 3");
    EXPECT_EQ(e->spSkinHeaderControl1[1].caption(), "porog 21");
    EXPECT_EQ(e->spSkinHeaderControl1[2].caption(), "-70 dB  ");
    EXPECT_EQ(e->spSkinHeaderControl1[3].caption(), "350 Hz  ");
    EXPECT_FALSE(e->spSkinHeaderControl1[0].visible());
}

// Typed keys are accepted only as digits while the value stays at most 22049, and deleting
// everything shows 0. Text set by the program is taken only if it is all digits within range, with
// leading zeros dropped; otherwise the previous text stays.
TEST_F(MultiTortion, FrequencyBoxesAcceptDigitsUpTo22049) {
    auto e = fresh();
    Edit& box = e->freq_edits[5];
    struct Step {
        const char* typed;  // typed keys, '\b' is Backspace; nullptr: the text is set by the program
        const char* set;
        const char* shown;
    };
    const Step steps[] = {
        {"12", nullptr, "12"},   {"x-.", nullptr, "12"},    {"\b\b", nullptr, "0"},         {"7", nullptr, "7"},
        {"00", nullptr, "700"},  {"0", nullptr, "7000"},    {"0", nullptr, "7000"},  // 70000 > 22049
        {nullptr, "", "0"},      {"2204", nullptr, "2204"}, {"9", nullptr, "22049"},        {"0", nullptr, "22049"},
        {nullptr, "0042", "42"}, {nullptr, "abc", "42"},    {nullptr, "99999999999", "42"},
    };
    for (const Step& s : steps) {
        if (s.typed)
            for (const char* k = s.typed; *k; ++k) box.type_key(*k);
        else
            box.set_text(s.set);
        EXPECT_EQ(box.text(), s.shown) << (s.typed ? s.typed : s.set);
    }
    // type_key returns false for a rejected key. last_accepted_text is the last text the box took.
    EXPECT_FALSE(box.type_key('a'));
    EXPECT_EQ(e->last_accepted_text, "42");
}

// Boxes 0..15 show band centres and 16..31 band widths. Boxes 32..63 show each of these doubled,
// for example 100 for 50 and 360 for 180.
TEST_F(MultiTortion, ShowAndSaveFrequenciesChangeOnlyWhatIsShown) {
    auto e = fresh();
    e->spSkinButton8.click();  // "Show freq dsp"
    EXPECT_EQ(e->freq_edits[0].text(), "50");
    EXPECT_EQ(e->freq_edits[15].text(), "1550");
    EXPECT_EQ(e->freq_edits[16].text(), "50");
    EXPECT_EQ(e->freq_edits[31].text(), "180");
    e->spSkinButton10.click();  // "Show freq EQ"
    EXPECT_EQ(e->freq_edits[32].text(), "100");
    EXPECT_EQ(e->freq_edits[63].text(), "360");

    // Built before any change, the twin serves as the untouched reference for the audio check at
    // the end.
    auto twin = fresh();
    e->freq_edits[3].set_text("333");
    e->freq_edits[20].set_text("99");
    // Box 3 goes into band_centre[3] and box 20 into band_width[20 - 16]. The readout and box 32 +
    // 3 then show 333 and 666.
    e->spSkinButton9.click();  // "Save freq dsp"
    EXPECT_EQ(e->band_centre[3], 333.0f);
    EXPECT_EQ(e->band_width[4], 99.0f);
    e->threshold_row[3].set_position(10);
    EXPECT_EQ(e->spSkinHeaderControl1[3].caption(), "333 Hz  ");
    e->spSkinButton10.click();
    EXPECT_EQ(e->freq_edits[35].text(), "666");
    e->freq_edits[3].set_text("444");
    e->spSkinButton11.click();  // "Save freq EQ" stores the same boxes
    EXPECT_EQ(e->band_centre[3], 444.0f);

    // Saved frequencies do not change the filter coefficients, so the output equals the twin's
    // sample for sample.
    std::vector<float> a = noise(512, 4, 20000.0f), b = a;
    e->MultiTortion(512, 48000, 1, a.data());
    twin->MultiTortion(512, 48000, 1, b.data());
    EXPECT_EQ(a, b);
}

// Checking box 2 rewrites all 16 enables and captions. Only band 2 is on and shows "On", replacing
// the creation caption " Off" on every box.
TEST_F(MultiTortion, BandEnableBoxesSetEveryEnableAndCaption) {
    auto e = fresh();
    EXPECT_EQ(e->band_enables[0].caption(), " Off");
    e->band_enables[2].set_checked(true);
    for (int k = 0; k < kBands; ++k) {
        EXPECT_EQ(static_cast<bool>(e->filter2_enables[k]), k == 2);
        EXPECT_EQ(e->band_enables[k].caption(), k == 2 ? "On" : "Off");
    }
}

// Layout: int words 0 and 1 hold the In and Out positions, and bytes 8..11 hold Gang, Standard,
// True and Filter 2. Bytes 12..27 hold the upper row and 29..44 the lower row, one byte per band.
// Bytes 28 and 45 keep what was there.
TEST_F(MultiTortion, RecordLayoutAndRoundTrip) {
    auto e = fresh();
    e->ScrollBar_gain_In.set_position(77);
    e->ScrollBar_gain_Out.set_position(12);
    e->CheckBox_True.set_checked(true);
    e->upper_row[0].set_position(3);  // Gang moves lower 0 too
    e->lower_row[15].set_position(99);
    ParameterRecord saved;
    saved.set_byte(28, 0xAB);  // nobody's byte
    saved.set_byte(45, 0xCD);
    e->get_parameters(saved);
    EXPECT_EQ(saved.get_int(0), 77);
    EXPECT_EQ(saved.get_int(1), 12);
    EXPECT_EQ(saved.get_byte(8), 1);   // Gang
    EXPECT_EQ(saved.get_byte(9), 1);   // Standard, from the settings defaults
    EXPECT_EQ(saved.get_byte(10), 1);  // True
    EXPECT_EQ(saved.get_byte(11), 0);  // Filter 2
    EXPECT_EQ(saved.get_byte(12), 3);
    EXPECT_EQ(saved.get_byte(27), 50);
    EXPECT_EQ(saved.get_byte(28), 0xAB);
    EXPECT_EQ(saved.get_byte(29), 3);
    EXPECT_EQ(saved.get_byte(44), 99);
    EXPECT_EQ(saved.get_byte(45), 0xCD);

    auto loaded = fresh();
    loaded->put_parameters(saved);
    ParameterRecord again;
    again.set_byte(28, 0xAB);
    again.set_byte(45, 0xCD);
    loaded->get_parameters(again);
    EXPECT_EQ(again, saved);
    EXPECT_TRUE(loaded->limiter);
    // Lower position 99 gives 1/((99 - 50)/5 + 1) = 1/10.8.
    EXPECT_FLOAT_EQ(loaded->lower_gains[15], 1.0f / (49.0f / 5.0f + 1.0f));
}

TEST_F(MultiTortion, RecordAppliesRowsAfterTheBoxesAndLimitsBytes) {
    auto e = fresh();
    ParameterRecord r;
    e->get_parameters(r);
    r.set_byte(8, 1);  // Gang on: the upper row moves the lower one ...
    r.set_byte(12 + 6, 20);
    r.set_byte(29 + 6, 80);   // ... and the lower bytes applied afterwards win
    r.set_byte(12 + 9, 250);  // limited to 100
    r.set_byte(10, 2);        // only 1 checks a box
    e->put_parameters(r);
    EXPECT_EQ(e->upper_row[6].position(), 20);
    EXPECT_EQ(e->lower_row[6].position(), 80);
    EXPECT_EQ(e->upper_row[9].position(), 100);
    EXPECT_FALSE(e->CheckBox_True.checked());

    // Positions equal to the current ones run no gain handler, while the
    // check bytes always run their handlers.
    e->upper_gains[6] = 7.0f;
    e->standard = false;
    e->put_parameters(r);
    // Position 20 was already set, so upper_gains[6] keeps 7, while byte 9 sets standard again.
    EXPECT_EQ(e->upper_gains[6], 7.0f);
    EXPECT_TRUE(e->standard);
}

// With no MTEQ.ini in the fresh folder, each box and its flag must agree on the creation defaults.
TEST_F(MultiTortion, NoSettingsFileGivesTheDefaults) {
    auto e = fresh();
    for (int k = 0; k < kBands; ++k) {
        EXPECT_EQ(e->upper_gains[k], 1.0f);
        EXPECT_EQ(e->lower_gains[k], 1.0f);
        EXPECT_EQ(static_cast<bool>(e->filter2_enables[k]), false);
    }
    EXPECT_EQ(e->gain_in, 1.0f);
    EXPECT_EQ(e->gain_out, 1.0f);
    EXPECT_TRUE(e->Gang.checked() && e->gang);
    EXPECT_TRUE(e->CheckBox_Standard.checked() && e->standard);
    EXPECT_FALSE(e->CheckBox_True.checked() || e->limiter);
    EXPECT_FALSE(e->CheckBox_Filter2.checked() || e->filter2 != 0);
}

// The file is written before construction, and the effect reads Drive into the In slider. Closing
// must keep [Mine] and Other's extra key while writing its own keys.
TEST_F(MultiTortion, SettingsFileRoundTripKeepsOtherKeys) {
    test::write_bytes(ini_path(), "[Mine]\nkeep=yes\n[Other]\nDrive=70\nextra=1\n");
    auto e = fresh();
    EXPECT_EQ(e->ScrollBar_gain_In.position(), 70);
    e->Gang.set_checked(false);
    e->lower_row[5].set_position(12);
    e->upper_row[5].set_position(88);
    e->CheckBox_Filter2.set_checked(true);
    e->CheckBox_Standard.set_checked(false);
    e->Close();  // every close writes the file
    IniFile ini;
    ASSERT_TRUE(ini.load(ini_path()));
    EXPECT_EQ(ini.get_string("Mine", "keep", ""), "yes");
    EXPECT_EQ(ini.get_string("Other", "extra", ""), "1");
    // EQR holds the lower row and EQL the upper row, one key "s" plus band index each.
    EXPECT_EQ(ini.get_int("EQR", "s5", -1), 12);
    EXPECT_EQ(ini.get_int("EQL", "s5", -1), 88);
    EXPECT_EQ(ini.get_int("Other", "Gang", -1), 0);
    EXPECT_EQ(ini.get_int("Other", "Filter2", -1), 1);

    // A new instance reads it back; with Gang on while the upper row is read,
    // the lower row follows it until its own keys are read.
    auto next = fresh();
    EXPECT_EQ(next->lower_row[5].position(), 12);
    EXPECT_EQ(next->upper_row[5].position(), 88);
    EXPECT_FALSE(next->Gang.checked());
    EXPECT_FALSE(next->standard);
    EXPECT_EQ(next->filter2, 1);

    // The close that precedes destruction writes too.
    auto* handle = new EffectCell{new TMultiTortion_form()};
    static_cast<TMultiTortion_form*>(handle->object)->lower_row[5].set_position(33);
    destroy_effect(handle);
    ini.load(ini_path());
    EXPECT_EQ(ini.get_int("EQR", "s5", -1), 33);
}

// Observed readings: Gang is unchecked for 0 and -1 and checked for 1, 2 and a non-number.
// Standard=5 and True=-3 both check their boxes, and Level=900 puts Out at 100. Row values are
// limited to 0..100, and a non-number leaves the slider at 50.
TEST_F(MultiTortion, SettingsFileValuesAreLimitedAndReadAsTheirKeysSay) {
    const std::pair<const char*, bool> gang_cases[] = {
        {"1", true}, {"2", true}, {"0", false}, {"-1", false}, {"x", true}};
    for (auto [value, checked] : gang_cases) {
        test::write_bytes(ini_path(), std::string("[Other]\nGang=") + value + "\nStandard=5\nTrue=-3\nLevel=900\n" +
                                          "[EQL]\ns3=-20\ns4=abc\n[EQR]\ns15=101\n");
        auto e = fresh();
        EXPECT_EQ(e->Gang.checked(), checked) << value;
        EXPECT_TRUE(e->standard);
        EXPECT_TRUE(e->limiter);
        EXPECT_EQ(e->ScrollBar_gain_Out.position(), 100);
        EXPECT_EQ(e->upper_row[3].position(), 0);
        EXPECT_EQ(e->upper_row[4].position(), 50);
        EXPECT_EQ(e->lower_row[15].position(), 100);
    }
}

// Names map onto the arrays: ScrollBar0..15 is the upper row, spSkinScrollBar1..16 the lower row
// and 17..32 the threshold row. spSkinEdit64 is the last frequency box and spSkinCheckRadioBox16
// the last enable.
TEST_F(MultiTortion, WindowDescriptionAndBandEditorArea) {
    auto e = fresh();
    EXPECT_EQ(e->caption(), "Distortion Plus");
    EXPECT_EQ(e->client_width(), 435);
    EXPECT_EQ(e->client_height(), 433);
    EXPECT_EQ(e->find("ScrollBar0"), &e->upper_row[0]);
    EXPECT_EQ(e->find("ScrollBar15"), &e->upper_row[15]);
    EXPECT_EQ(e->find("spSkinScrollBar1"), &e->lower_row[0]);
    EXPECT_EQ(e->find("spSkinScrollBar16"), &e->lower_row[15]);
    EXPECT_EQ(e->find("spSkinScrollBar17"), &e->threshold_row[0]);
    EXPECT_EQ(e->find("spSkinScrollBar32"), &e->threshold_row[15]);
    EXPECT_EQ(e->find("spSkinEdit64"), &e->freq_edits[63]);
    EXPECT_EQ(e->find("spSkinCheckRadioBox16"), &e->band_enables[15]);
    EXPECT_EQ(e->Label_Left.caption(), "Guitar Equalizer Left (Mono)  ");
    EXPECT_EQ(e->Label_Right.caption(), "Guitar Equalizer Right   ");
    EXPECT_EQ(e->Gang.caption(), "  Gang   ");
    EXPECT_EQ(e->CheckBox_Filter2.caption(), "  Filter 2");
    EXPECT_EQ(e->spSkinButton2.caption(), "reset left");
    EXPECT_EQ(e->spSkinButton1.caption(), "reset right");
    EXPECT_EQ(e->upper_row[0].orientation(), Orientation::Vertical);

    const Bounds area = TMultiTortion_form::kBandEditorArea;
    const Control* editor_first = &e->threshold_row[0];
    bool in_editor = false;
    // controls() lists the main controls first. From threshold_row[0] on, every control must lie
    // in kBandEditorArea, which starts right of and below the client area.
    for (const Control* c : e->controls()) {
        in_editor = in_editor || c == editor_first;
        const Bounds& b = c->bounds();
        if (in_editor) {
            EXPECT_TRUE(b.left >= area.left && b.top >= area.top && b.left + b.width <= area.left + area.width &&
                        b.top + b.height <= area.top + area.height)
                << c->name();
        } else {
            EXPECT_LE(b.left + b.width, e->client_width()) << c->name();
            EXPECT_LE(b.top + b.height, e->client_height()) << c->name();
        }
    }
    EXPECT_TRUE(area.left >= e->client_width() && area.top >= e->client_height());
}
