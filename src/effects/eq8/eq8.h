#pragma once
// "EQ (8 bands) + Filters": a graphic equaliser built as a parallel bank of
// nine band-pass filters whose outputs are weighted, summed, smoothed by a
// one-pole low-pass and scaled by an output gain, one bank for the left (and
// mono) channel and one for the right; then up to five further filters, each
// with its own switch: a resonant high-pass, a resonant ladder low-pass, a
// high shelf, a guitar speaker simulator and a low cut.
//
// All filters are linear, so the sample scale does not matter to them. The
// band filters, the speaker simulator and the low cut are designed for
// 48000 Hz and used unchanged at other rates.
#include <array>
#include <cstdint>

#include "common/shared.h"
#include "engine/effect.h"

namespace zestrano {

class TEQ8_form : public Effect {
public:
    static constexpr int kBands = 9;  // band 0 (62 Hz) has no slider; its gain stays 10.0

    TEQ8_form();
    void write_create_defaults() override;

    // --- controls: left column (left and mono) ---
    Slider ScrollBar_EQ8G{"ScrollBar_EQ8G", 0, 100, 50, 1, 1, Orientation::Vertical};
    Slider ScrollBar_EQ8_125{"ScrollBar_EQ8_125", 0, 100, 50, 1, 1, Orientation::Vertical};
    Slider ScrollBar_EQ8_250{"ScrollBar_EQ8_250", 0, 100, 50, 1, 1, Orientation::Vertical};
    Slider ScrollBar_EQ8_450{"ScrollBar_EQ8_450", 0, 100, 50, 1, 1, Orientation::Vertical};
    Slider ScrollBar_EQ8_850{"ScrollBar_EQ8_850", 0, 100, 50, 1, 1, Orientation::Vertical};
    Slider ScrollBar_EQ8_17{"ScrollBar_EQ8_17", 0, 100, 50, 1, 1, Orientation::Vertical};
    Slider ScrollBar_EQ8_34{"ScrollBar_EQ8_34", 0, 100, 50, 1, 1, Orientation::Vertical};
    Slider ScrollBar_EQ8_50{"ScrollBar_EQ8_50", 0, 100, 50, 1, 1, Orientation::Vertical};
    Slider ScrollBar_EQ8_80{"ScrollBar_EQ8_80", 0, 100, 50, 1, 1, Orientation::Vertical};
    Slider ScrollBar_EQ8_FNC_LM{"ScrollBar_EQ8_FNC_LM", 0, 100, 0, 1, 1, Orientation::Vertical};
    // --- right column ---
    Slider ScrollBar_EQ8GR{"ScrollBar_EQ8GR", 0, 100, 50, 1, 1, Orientation::Vertical};
    Slider ScrollBar_EQ8_125s{"ScrollBar_EQ8_125s", 0, 100, 50, 1, 1, Orientation::Vertical};
    Slider ScrollBar_EQ8_250s{"ScrollBar_EQ8_250s", 0, 100, 50, 1, 1, Orientation::Vertical};
    Slider ScrollBar_EQ8_450s{"ScrollBar_EQ8_450s", 0, 100, 50, 1, 1, Orientation::Vertical};
    Slider ScrollBar_EQ8_850s{"ScrollBar_EQ8_850s", 0, 100, 50, 1, 1, Orientation::Vertical};
    Slider ScrollBar_EQ8_17s{"ScrollBar_EQ8_17s", 0, 100, 50, 1, 1, Orientation::Vertical};
    Slider ScrollBar_EQ8_34s{"ScrollBar_EQ8_34s", 0, 100, 50, 1, 1, Orientation::Vertical};
    Slider ScrollBar_EQ8_50s{"ScrollBar_EQ8_50s", 0, 100, 50, 1, 1, Orientation::Vertical};
    Slider ScrollBar_EQ8_80s{"ScrollBar_EQ8_80s", 0, 100, 50, 1, 1, Orientation::Vertical};
    Slider ScrollBar_EQ8_FNC_R{"ScrollBar_EQ8_FNC_R", 0, 100, 0, 1, 1, Orientation::Vertical};
    // Labels under the sliders, left column then right column.
    std::array<Label, 10> left_labels{{{"Label_G", "G"},
                                       {"Label_125", "0.1"},
                                       {"Label_250", "0.2"},
                                       {"Label_450", "0.4"},
                                       {"Label_850", "0.8"},
                                       {"Label_17", "1.7"},
                                       {"Label_34", "3.4"},
                                       {"Label_50", "5.0"},
                                       {"Label_80", "8.0"},
                                       {"Label_H", "H"}}};
    std::array<Label, 10> right_labels{{{"Label_GR", "G"},
                                        {"Label_125s", "0.1"},
                                        {"Label_250s", "0.2"},
                                        {"Label_450s", "0.4"},
                                        {"Label_850s", "0.8"},
                                        {"Label_17s", "1.7"},
                                        {"Label_34s", "3.4"},
                                        {"Label_50s", "5.0"},
                                        {"Label_80s", "8.0"},
                                        {"Label_HR", "H"}}};
    Button Reset_Left{"Reset_Left", "Reset (left)"};
    Button Copy_Left_to_Right{"Copy_Left_to_Right", "Copy Left to Right"};
    Button Reset_Right{"Reset_Right", "Reset (right)"};
    Button Copy_Right_to_Left{"Copy_Right_to_Left", "Copy Right to Left"};
    CheckBox CheckRadioBox_EQ8_OnOff{"CheckRadioBox_EQ8_OnOff", "  Equalizer", true};
    CheckBox Gang{"Gang", "  Gang", true};

    // --- controls of the additional filters ---
    Label Label_LPF_1{"Label_LPF_1", "Hi Pass Filter  Cut off Frequency  "};
    Slider ScrollBar_LPF_1{"ScrollBar_LPF_1", 50, 500, 100};
    Label Label_Q{"Label_Q", "Resonance for Hi Pass Filter  "};
    Slider ScrollBar_Q{"ScrollBar_Q", 1, 10, 1};
    CheckBox CheckRadioBox_FVC_OnOff{"CheckRadioBox_FVC_OnOff", " Hi Pass Filter  ", false};
    Label Label_fnc_FC{"Label_fnc_FC", "Low Pass Filter  Cut Off Frequency   "};
    Slider ScrollBar_fnc_FC{"ScrollBar_fnc_FC", 1, 99, 10};
    Label Label_fnc_res{"Label_fnc_res", "Resonance for Low Pass Filter     "};
    Slider ScrollBar_fnc_res{"ScrollBar_fnc_res", 1, 39, 10};
    CheckBox CheckRadioBox_FNC_OnOff{"CheckRadioBox_FNC_OnOff", " Low Pass Filter  ", false};
    Label Label_Shelf_fvc_F{"Label_Shelf_fvc_F", "Hi Pass (shelf) Filter Cut Off Frequency  "};
    Slider ScrollBar_Shelf_fvc_F{"ScrollBar_Shelf_fvc_F", 1, 100, 50};
    Label Label_Shelf_fvc_G{"Label_Shelf_fvc_G", "Shelf Gain  "};
    Slider ScrollBar_Shelf_fvc_G{"ScrollBar_Shelf_fvc_G", 1, 100, 1};
    CheckBox CheckRadioBox_Shelf{"CheckRadioBox_Shelf", "  Shelf Filter", false};
    Label Label_fnc_2000{"Label_fnc_2000", "Low Pass Filter (guitar speaker simulator)    "};
    Slider ScrollBar_fnc_2000{"ScrollBar_fnc_2000", 0, 5, 0};
    CheckBox CheckRadioBox_fnc_2000_OnOff{"CheckRadioBox_fnc_2000_OnOff", " Low Pass Filter", false};
    CheckBox CheckRadioBox_Filter_Notch{"CheckRadioBox_Filter_Notch", "Cut off low freq", false};

    // The band sliders by band number; index 0 (band 0) has none.
    std::array<Slider*, kBands> left_band_sliders{};
    std::array<Slider*, kBands> right_band_sliders{};

    // --- handlers ---
    void ScrollBar_EQ8GChange();
    void left_band_change(int band);  // the eight left band sliders
    void ScrollBar_EQ8_FNC_LMChange();
    void ScrollBar_EQ8GRChange();
    void right_band_change(int band);  // the eight right band sliders
    void ScrollBar_EQ8_FNC_RChange();
    void Reset_LeftClick();
    void Copy_Left_to_RightClick();
    void Reset_RightClick();
    void Copy_Right_to_LeftClick();
    void CheckRadioBox_EQ8_OnOffClick();  // also the Gang box's click handler
    void ScrollBar_LPF_1Change();
    void ScrollBar_QChange();
    void CheckRadioBox_FVC_OnOffClick();
    void ScrollBar_fnc_FCChange();
    void ScrollBar_fnc_resChange();
    void CheckRadioBox_FNC_OnOffClick();
    void ScrollBar_Shelf_fvc_FChange();
    void ScrollBar_Shelf_fvc_GChange();
    void CheckRadioBox_ShelfClick();
    void ScrollBar_fnc_2000Change();
    void CheckRadioBox_fnc_2000_OnOffClick();
    void CheckRadioBox_Filter_NotchClick();

    // --- equaliser ---
    struct BandSet {
        std::int32_t count = 0;  // bands in use
        Shared<float> G{0.0f};   // output gain
        std::array<Shared<float>, kBands> gain{};
        // Written at creation only, before any block.
        std::array<float, kBands> a0{}, a1{}, a2{}, fc{}, bw{};
        // Audio thread only. Every band hears the same input, so one pair of
        // input history values serves all nine bands.
        float x1 = 0.0f, x2 = 0.0f;
        std::array<float, kBands> y1{}, y2{};
    };
    BandSet left_set;   // mono and stereo left
    BandSet right_set;  // stereo right

    void init_pre_EQ_dsp(float rate);
    void init_post_EQ_dsp(float rate);
    void pre_EQ_setup(int band, int a);
    void post_EQ_setup(int band, int a);

    std::int32_t EQ8_dsp(std::int32_t frames, std::int32_t rate, std::int32_t channels, float* samples);

    void get_parameters(ParameterRecord& record) override;
    void put_parameters(const ParameterRecord& record) override;

    Shared<float> fs{48000.0f};  // the last block's sampling frequency (Hz)
    Shared<bool> eq_on{true};
    Shared<float> d_mono{0.0f}, d_left{0.0f}, d_right{0.0f};  // smoothing coefficients
    float s_mono = 0.0f, s_left = 0.0f, s_right = 0.0f;       // smoothing states, audio thread

    // --- additional filters ---
    // Second-order history (stages 1 and 3), 32-bit.
    struct History2 {
        float x = 0, x1 = 0, x2 = 0, y = 0, y1 = 0, y2 = 0;
    };
    // Ladder history (stage 2), 64-bit.
    struct Ladder {
        double in = 0, out1 = 0, out2 = 0, out3 = 0, out4 = 0, in1 = 0, in2 = 0, in3 = 0, in4 = 0;
    };
    // Fifth-order history (stages 4 and 5), 64-bit.
    struct History5 {
        std::array<double, 6> xv{}, yv{};
    };

    // Stage 1, resonant high-pass.
    Shared<bool> fvc_on{false};
    Shared<float> F_hp{100.0f};  // Hz
    Shared<float> r_hp{1.41f};
    Shared<float> A0{0.0f}, A1{0.0f}, A2{0.0f};
    History2 fvc_P;  // mono and stereo right
    History2 fvc_Q;  // stereo left
    void recalc_a_fvc_1(float rate, float F);

    // Stage 2, ladder low-pass; cut-off and resonance as fractions. The
    // resonance slider shows 10 (1.0) while the creation value is 3.0.
    Shared<bool> fnc_on{false};
    Shared<double> F_lp{0.1};
    Shared<double> R_lp{3.0};
    Ladder fnc_P;  // mono and stereo left
    Ladder fnc_Q;  // stereo right

    // Stage 3, high shelf: input plus g_sh times a high-pass of it. The gain
    // slider shows 1 (0.1) while the creation value is 1.0.
    Shared<bool> shelf_on{false};
    Shared<float> F_sh{2500.0f};  // Hz
    Shared<float> r_sh{1.41f};
    Shared<float> B0{0.0f}, B1{0.0f}, B2{0.0f};
    Shared<float> g_sh{1.0f};
    History2 fvcs_P;  // mono and stereo right
    History2 fvcs_Q;  // stereo left
    void recalc_a_fvcs_1(float rate);

    // Stage 4, speaker simulator: one row of a table of fifth-order low-passes.
    Shared<bool> fnc_2000_on{false};
    Shared<double> GAIN{0.0}, c0{0.0}, c1{0.0}, c2{0.0}, c3{0.0}, c4{0.0};
    History5 fnc_2000_P;  // mono and stereo left
    History5 fnc_2000_Q;  // stereo right

    struct SpeakerRow {
        double GAIN, c0, c1, c2, c3, c4;
    };
    // Fifth-order Chebyshev low-passes (0.1 dB ripple) for 48000 Hz whose pass
    // band ends at 2000 + 500 x row Hz; unity gain at 0 Hz.
    static constexpr std::array<SpeakerRow, 6> kSpeakerTable{{
        {79249.31199, 0.6336952704, -3.3995811835, 7.3674538128, -8.0661749703, 4.4642032817},
        {27378.15898, 0.5655430721, -3.0679824667, 6.7591833652, -7.5659363135, 4.308023528},
        {11588.52026, 0.5048078043, -2.7620823998, 6.1768464404, -7.0664866071, 4.1441534087},
        {5641.398882, 0.4506870507, -2.4807459866, 5.6224108613, -6.5712003287, 3.9731760513},
        {3041.405688, 0.4024625183, -2.2227455784, 5.097326135, -6.0832227372, 3.7956582115},
        {1772.16991, 0.3594917375, -1.9867946045, 4.60256738, -5.6054686491, 3.6121471769},
    }};

    // Stage 5, low cut: a fixed fifth-order high-pass, -3 dB at 75.9 Hz for 48000 Hz.
    Shared<bool> notch_on{false};
    History5 notch;    // mono and stereo left
    History5 notch_R;  // stereo right

private:
    // The ten sliders of a column in record order: G, bands 1..8, H.
    std::array<Slider*, 10> left_column();
    std::array<Slider*, 10> right_column();

    // Stage routines: mono (`_1`, or no suffix) and stereo, which runs the
    // left path and the right path side by side in one pass.
    void filter_fvc_1(std::int32_t frames, float* samples);
    void filter_fvc_2_3(std::int32_t frames, float* samples);
    void filter_fnc_1(std::int32_t frames, float* samples);
    void filter_fnc_2_3(std::int32_t frames, float* samples);
    void filter_fvcs_1(std::int32_t frames, float* samples);
    void filter_fvcs_2_3(std::int32_t frames, float* samples);
    void filter_fnc_2000(std::int32_t frames, float* samples);
    void filter_fnc_2000_LR(std::int32_t frames, float* samples);
    void filter_notch(std::int32_t frames, float* samples);
    void filter_notch_LR(std::int32_t frames, float* samples);
};

}  // namespace zestrano
