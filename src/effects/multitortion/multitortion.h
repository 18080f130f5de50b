#pragma once
// "Distortorton Plus": a multi-band distortion and graphic equaliser in one.
// A bank of 16 band-pass filters (centres 50..1550 Hz, 100 Hz apart) splits
// the signal; each band is folded back ("Standard") and/or softly limited
// ("True"), optionally band-passed once more ("Filter 2"), weighted by its
// equaliser slider and summed. Only the band sum is output: there is no dry
// path, so little above about 1.6 kHz gets through. Two independent band sets
// exist: mono uses set A (upper slider row); stereo sends the left channel
// through set B (lower row) and the right channel through set A.
//
// Levels are on the 16-bit sample scale. The filters are designed once for
// 48000 Hz and the block's sampling frequency is not used, so at 44100 Hz
// every band sits at 44100/48000 of its nominal centre.
//
// The last window settings live in MTEQ.ini in the program's folder: read at
// the end of creation, written at every close of the window (also the close
// that comes before the object is destroyed).
//
// The band editor (limiter thresholds, a readout, frequency edit boxes and
// the Filter 2 band enables) lies outside the 435 x 433 client area, in
// kBandEditorArea; a view offers it separately (for example as an extra
// panel), moving each control by (-left, -top) of that area.
#include <array>
#include <cstdint>
#include <string>

#include "common/shared.h"
#include "effects/multitortion/band_kernel.h"
#include "engine/effect.h"

namespace zestrano {

class TMultiTortion_form : public Effect {
public:
    static constexpr int kBands = 16;
    static constexpr int kEdits = 64;
    static constexpr Bounds kBandEditorArea{440, 440, 740, 330};

    TMultiTortion_form();

    // --- controls of the window (client area 435 x 433; steps of 1) ---
    Label Label_Left{"Label_Left", "Guitar Equalizer Left (Mono)  "};
    std::array<Slider, kBands> upper_row;  // ScrollBar0 .. ScrollBar15, vertical, 0..100, at 50
    Label Label_Right{"Label_Right", "Guitar Equalizer Right   "};
    std::array<Slider, kBands> lower_row;  // spSkinScrollBar1 .. spSkinScrollBar16, vertical, 0..100, at 50
    Label Label_Drive{"Label_Drive", "Drive"};
    Slider ScrollBar_gain_In{"ScrollBar_gain_In", 0, 100, 50, 1, 1};
    Label Label_Level{"Label_Level", "Level"};
    Slider ScrollBar_gain_Out{"ScrollBar_gain_Out", 0, 100, 50, 1, 1};
    CheckBox CheckBox_Standard{"CheckBox_Standard", "  Standard", false};
    CheckBox CheckBox_True{"CheckBox_True", "  True", false};
    CheckBox CheckBox_Filter2{"CheckBox_Filter2", "  Filter 2", false};
    CheckBox Gang{"Gang", "  Gang   ", true};
    Button spSkinButton2{"spSkinButton2", "reset left"};
    Button spSkinButton1{"spSkinButton1", "reset right"};

    // --- band editor (in kBandEditorArea) ---
    std::array<Slider, kBands> threshold_row;  // spSkinScrollBar17 .. spSkinScrollBar32, vertical, 0..100, at 50
    // spSkinHeaderControl1: a header of four sections, not visible, here as
    // four labels: band, threshold, position in dB, band centre.
    std::array<Label, 4> spSkinHeaderControl1;
    Button spSkinButton3{"spSkinButton3", "- 30 dB"};
    Button spSkinButton4{"spSkinButton4", "-40 dB"};
    Button spSkinButton5{"spSkinButton5", "-50 dB"};
    Button spSkinButton6{"spSkinButton6", "-60 dB"};
    Button spSkinButton7{"spSkinButton7", "-70 dB"};
    // spSkinEdit1..16 centres, 17..32 bandwidths of set A; 33..48 and 49..64
    // the second bank's centres and bandwidths.
    std::array<Edit, kEdits> freq_edits;
    Button spSkinButton8{"spSkinButton8", "Show freq dsp"};
    Button spSkinButton9{"spSkinButton9", "Save freq dsp"};
    Button spSkinButton10{"spSkinButton10", "Show freq EQ"};
    Button spSkinButton11{"spSkinButton11", "Save freq EQ"};
    std::array<CheckBox, kBands> band_enables;  // spSkinCheckRadioBox1 .. 16, " Off"

    // --- handlers ---
    void ScrollBar0Change(int band);        // upper row; with Gang it moves the lower row
    void spSkinScrollBar1Change(int band);  // lower row
    void ScrollBar_gain_InChange();
    void ScrollBar_gain_OutChange();
    void CheckBox_StandardClick();
    void CheckBox_TrueClick();
    void CheckBox_Filter2Click();
    void GangClick();
    void spSkinButton2Click();               // reset left
    void spSkinButton1Click();               // reset right
    void spSkinScrollBar17Change(int band);  // threshold row
    void spSkinButton3Click();
    void spSkinButton4Click();
    void spSkinButton5Click();
    void spSkinButton6Click();
    void spSkinButton7Click();
    bool spSkinEdit1KeyPress(Edit& edit, char key);
    void spSkinEdit1Change(Edit& edit);
    void spSkinButton8Click();   // Show freq dsp
    void spSkinButton9Click();   // Save freq dsp
    void spSkinButton10Click();  // Show freq EQ
    void spSkinButton11Click();  // Save freq EQ
    void spSkinCheckRadioBox1Click();

    // --- processing ---
    std::int32_t MultiTortion(std::int32_t frames, std::int32_t rate, std::int32_t channels, float* samples);

    void get_parameters(ParameterRecord& record) override;
    void put_parameters(const ParameterRecord& record) override;

    static constexpr double kDesignRate = 48000.0;    // Hz, whatever the block's rate
    static constexpr float kStartThreshold = 200.0f;  // every band's limiter threshold at creation, 16-bit scale
    static constexpr std::size_t kLastTextLength = 255;
    static constexpr long kHighestFrequency = 22049;  // Hz, the edit boxes' limit

    // Threshold slider position -> T = e^(0.1050223 (99 - p)): 0 -> ~32768, 99 -> 1.
    static float threshold_of(int position);

    Shared<float> gain_in{1.0f};   // gIn, "Drive"
    Shared<float> gain_out{1.0f};  // gOut, "Level"
    // Off at creation; the settings file then sets them through their boxes.
    Shared<bool> standard{false};
    Shared<bool> limiter{false};  // the True flag
    Shared<std::int32_t> filter2{0};
    bool gang = true;                               // window thread only
    std::array<Shared<float>, kBands> upper_gains;  // G_A, set A
    std::array<Shared<float>, kBands> lower_gains;  // G_B, set B
    // Shared by both sets; start at 200 whatever the threshold sliders show.
    std::array<Shared<float>, kBands> thresholds;
    std::array<Shared<bool>, kBands> filter2_enables;  // set A's second bank, per band

    // Set A's design tables (Hz), shown and edited by the band editor; the
    // filters keep the coefficients designed at creation.
    std::array<float, kBands> band_centre{};
    std::array<float, kBands> band_width{};
    std::string last_accepted_text = "0";  // of any frequency edit box

    // Audio thread only: set A (upper row, mono and right) and set B (lower
    // row, left). Set A's second stage is its own bank at twice each band's
    // centre and width; set B's borrows the first-bank coefficients of the
    // next band up, and its two highest bands stay silent under Filter 2.
    band_kernel::BandState set_a{}, set_b{};
    // The kernel variant in use (vector width), chosen once for the processor.
    const band_kernel::Kernels* kernels = &band_kernel::best_kernels();

protected:
    void FormClose() override;

private:
    void FormCreate();
    void init_mb_dsp();
    void init_mb_dsp_1();
    void init_EQ_dsp();
    void read_settings();
    void write_settings() const;
    void set_thresholds(int position);
    void show_readout(int band);
    std::string hint_of(int band) const;

    band_kernel::BandControls band_controls(const std::array<Shared<float>, kBands>& gains, bool set_a) const noexcept;
    void mb_dsp(float* samples, std::int32_t frames) noexcept;
    void mb_dsp_stereo(float* samples, std::int32_t frames) noexcept;
    unsigned flags() const noexcept;
};

}  // namespace zestrano
