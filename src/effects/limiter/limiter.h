#pragma once
// "Distortion (Simple)": a band-split limiter. Mono splits the signal with a
// one-pole low-pass, limits (or bends) each band, smooths each band and adds
// them; the "Soft Limiter" mode replaces that, in mono, by a one-step circuit
// simulation (a series capacitor into a non-linear conductance). Stereo runs
// a plainer split per channel. Output gain last. Levels on the 16-bit scale.
//
// The main settings come from an HTML page shown at the top of the editor
// window, which reports slider moves through its title; the native controls
// below it ("Advanced") reach the mode, the slope and the smoothing filters.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/shared.h"
#include "engine/effect.h"

namespace zestrano {

class Tlimiter_form : public Effect {
public:
    Tlimiter_form();

    // Where the desktop window puts the web view (WebBrowser1) that shows the
    // page; the native controls sit below it.
    static constexpr Bounds kPageArea{0, 0, 327, 302};

    // --- controls (the "Advanced" area, below the page) ---
    Label Label_Advanced{"Label_Advanced", "Advanced"};
    Label Label_Limiter_Porog{"Label_Limiter_Porog", "Threshold"};
    Slider ScrollBar_Limiter_Porog{"ScrollBar_Limiter_Porog", 1, 5000, 500};
    CheckBox CheckBox_soft_limiter{"CheckBox_soft_limiter", "Soft Limiter", false};
    Label Label_Koeff{"Label_Koeff", "Color"};
    Slider ScrollBar_Koeff{"ScrollBar_Koeff", 0, 100, 0};
    Label Label_koeff_R{"Label_koeff_R", "Color (R) / Slope"};
    Slider ScrollBar_koeff_R{"ScrollBar_koeff_R", 0, 100, 0};
    Label Label_FNC_1{"Label_FNC_1", "Low Band Smoothing"};
    Slider ScrollBar_FNC_1{"ScrollBar_FNC_1", 0, 100, 0};
    Label Label_FNC_2{"Label_FNC_2", "High Band Smoothing"};
    Slider ScrollBar_FNC_2{"ScrollBar_FNC_2", 1, 100, 1};

    // --- handlers ---
    void ScrollBar_Limiter_PorogChange();
    void ScrollBar_KoeffChange();
    void ScrollBar_koeff_RChange();
    void CheckBox_soft_limiterClick();
    void ScrollBar_FNC_1Change();
    void ScrollBar_FNC_2Change();

    // The page reports a slider move as its title: a key ("porog =", "gain =",
    // "color =", "colorl =", "colorr =") followed by the position 0..100.
    // Titles without a key, or with a position outside 0..100, change nothing.
    void WebBrowser1TitleChange(std::string_view title);

    // The address the web view opens at the window's first showing: the page
    // beside the program, "?", then one statement per slider that puts it at
    // its stored position. page_file() and page_query() are its two parts,
    // for a view that builds a file address itself.
    std::string page_address() const;
    static std::string page_file();
    std::string page_query() const;

    // --- processing ---
    std::int32_t limiter(std::int32_t frames, std::int32_t rate, std::int32_t channels, float* samples);
    // One step of the circuit simulation; forward Euler at 1/44100 s, no
    // sub-steps, so large steps alternate in sign (part of the mode's sound).
    float Rotalumis(float x) noexcept;

    void get_parameters(ParameterRecord& record) override;
    void put_parameters(const ParameterRecord& record) override;

    enum Mode : std::int32_t { kHardLimiter = 0, kSoftLimiter = 1, kPowerLaw = 2 };
    enum PageSlider { kPorog, kGain, kColor, kColorL, kColorR, kPageSliders };

    // Written by the window thread. The creation values are not what the
    // controls or the page (all at 0) would give.
    Shared<float> threshold{500.0f};         // T, 16-bit scale
    Shared<float> output_gain{1.0f};         // g
    Shared<float> split_coefficient{0.98f};  // c, mono band split
    Shared<float> low_coefficient{0.1f};     // c1, mono low-band smoothing
    Shared<float> slope{0.0f};               // k, beyond +-T; 0 = flat
    Shared<float> high_coefficient{0.71f};   // c2, mono high-band smoothing
    Shared<float> split_coefficient_left{0.98f};
    Shared<float> split_coefficient_right{0.98f};
    Shared<std::int32_t> mode{kHardLimiter};
    // Page slider positions 0..100 in PageSlider order (window thread only).
    std::array<std::int32_t, kPageSliders> page_positions{};

    // Audio thread only.
    double capacitor_voltage = 0.0;  // vc, of the circuit simulation
    float split_state = 0.0f;        // s
    float low_state = 0.0f;          // p1
    float high_state = 0.0f;         // p2
    float split_state_left = 0.0f;   // sL
    float split_state_right = 0.0f;  // sR

private:
    void process_mono(std::int32_t frames, float* samples) noexcept;
    void process_stereo(std::int32_t frames, float* samples) noexcept;
};

}  // namespace zestrano
