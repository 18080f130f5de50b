#pragma once
// "Distortion (Soft/Hard)": a two-band waveshaper. Each channel is driven,
// split by a one-pole low-pass into a low band and the rest, both bands pass
// one odd-symmetric curve (steep below a knee, flat above, the corner rounded
// by an arctangent blend: sharp = hard clipping, broad = soft saturation), and
// the sum is scaled by the output level. Levels on the 16-bit scale.
#include <array>
#include <cstdint>

#include "common/shared.h"
#include "engine/effect.h"

namespace zestrano {

class TDistortion1_form : public Effect {
public:
    TDistortion1_form();

    // --- controls, each under its label ---
    Label Label_Gain_In{"Label_Gain_In", "Drive"};
    Slider ScrollBar_Gain_In{"ScrollBar_Gain_In", 0, 100, 50};
    Label Label_Gain_Out{"Label_Gain_Out", "Level"};
    Slider ScrollBar_Gain_Out{"ScrollBar_Gain_Out", 0, 100, 50};
    Label Label_Tone1{"Label_Tone1", "Tone 1 "};
    Slider ScrollBar_Tone1_k4{"ScrollBar_Tone1_k4", 5000, 30000, 15000};
    Label Label_Tone2{"Label_Tone2", "Tone 2 "};
    Slider ScrollBar_Tone2_k3{"ScrollBar_Tone2_k3", 50, 1000, 500};
    Label Label_Smooth{"Label_Smooth", "Smooth "};
    Slider ScrollBar_Smooth_k2{"ScrollBar_Smooth_k2", 1, 40, 10};
    Label Label_Color_M{"Label_Color_M", "Color (L)  "};
    Slider ScrollBar_Color_M{"ScrollBar_Color_M", 1, 100, 70};
    Label Label_Color_N{"Label_Color_N", "Color (R)  "};
    Slider ScrollBar_Color_N{"ScrollBar_Color_N", 1, 100, 70};

    // --- handlers ---
    void ScrollBar_Gain_InChange();
    void ScrollBar_Gain_OutChange();
    void ScrollBar_Tone1_k4Change();
    void ScrollBar_Tone2_k3Change();
    void ScrollBar_Smooth_k2Change();
    void ScrollBar_Color_MChange();
    void ScrollBar_Color_NChange();

    // --- processing ---
    std::int32_t distortion1(std::int32_t frames, std::int32_t rate, std::int32_t channels, float* samples);
    // One-pole low-pass in place: state <- c * state + (1 - c) * value.
    static void FNC(float* buffer, std::int32_t count, float c, float& state) noexcept;
    // The curve in place, through (0, 0), the knee (K, Y) and (32767, 32767),
    // scaled so that full scale maps to E * 32767.
    static void distortion(float* buffer, std::int32_t count, std::int32_t K, std::int32_t Y, float S,
                           float E) noexcept;

    void get_parameters(ParameterRecord& record) override;
    void put_parameters(const ParameterRecord& record) override;

    // The knee input stays inside 1..32766 so the curve's slopes are finite.
    static constexpr std::int32_t kKneeMin = 1;
    static constexpr std::int32_t kKneeMax = 32766;
    // Frames the scratch buffers hold (per channel); longer blocks go in pieces.
    static constexpr std::int32_t kScratchFrames = 2049;

    // Written by the window thread. The creation values differ from what the
    // controls show: Tone 1 15000, Tone 2 500, Smooth 10 (S = 0.02), both
    // Colors 70 (c ~ 0.837).
    Shared<float> output_level{0.49f};        // E: full-scale output as a fraction of 32767; no control
    Shared<float> steepness{0.1f};            // S: knee blend sharpness, 1/S ~ corner width in input steps
    Shared<std::int32_t> knee_input{1000};    // K, 16-bit scale
    Shared<std::int32_t> knee_output{10000};  // Y, before scaling
    Shared<float> gain_in{1.0f};
    Shared<float> gain_out{1.0f};
    Shared<float> color_left{0.98f};   // split coefficient, left and mono
    Shared<float> color_right{0.98f};  // split coefficient, right

    // Audio thread only.
    float split_left = 0.0f;  // low-pass memory, left and mono
    float split_right = 0.0f;
    // Scratch: one block of a mono channel, or of both stereo channels (left half, right half).
    std::array<float, 2 * kScratchFrames> high_band{};
    std::array<float, 2 * kScratchFrames> low_band{};
};

}  // namespace zestrano
