#pragma once
// "Gain": volume for mono, or per channel in stereo; in stereo the right
// channel can be inverted ("Air") and delayed by a plain line ("Simple Chorus").
#include <array>
#include <cstdint>

#include "common/shared.h"
#include "engine/effect.h"

namespace zestrano {

class Tgain_form : public Effect {
public:
    Tgain_form();

    // --- controls ---
    Label Label_Mono{"Label_Mono", "Mono Volume:"};
    Slider ScrollBar_Gain_Mono{"ScrollBar_Gain_Mono", 0, 100, 50, 5, 1};
    Label Label_Left{"Label_Left", "Left Chanel Volume:"};
    Slider ScrollBar_Gain_Left{"ScrollBar_Gain_Left", 0, 100, 50, 5, 1};
    Label Label_Right{"Label_Right", "Right Chanel Volume:"};
    Slider ScrollBar_Gain_Right{"ScrollBar_Gain_Right", 0, 100, 50, 5, 1};
    CheckBox RadioBox_SimpleChorus{"RadioBox_SimpleChorus", " Simple Chorus", false};
    Slider ScrollBar_SimpleChorus{"ScrollBar_SimpleChorus", 0, 100, 50, 5, 1};
    CheckBox CheckRadioBox_Air{"CheckRadioBox_Air", "   A i r", true};

    // --- handlers ---
    void ScrollBar_Gain_LeftChange();
    void ScrollBar_Gain_RightChange();
    void ScrollBar_Gain_MonoChange();
    void RadioBox_SimpleChorusClick();
    void ScrollBar_SimpleChorusChange();
    void CheckRadioBox_AirClick();

    // --- processing ---
    std::int32_t gain(std::int32_t frames, std::int32_t rate, std::int32_t channels, float* samples);

    void get_parameters(ParameterRecord& record) override;
    void put_parameters(const ParameterRecord& record) override;

    static constexpr std::int32_t kMarker = 117117;
    static constexpr int kChorusLineSize = 15000;   // samples
    static constexpr std::int32_t kChorusWrap = 14000;  // the delay step never reads past this index

    Shared<float> gain_mono{1.0f};
    Shared<float> gain_left{1.0f};
    Shared<float> gain_right{1.0f};
    Shared<float> air{1.0f};  // 1.0 inverts the right channel
    Shared<bool> chorus_on{false};
    Shared<std::int32_t> chorus_length{1800};  // samples

    // Audio thread only.
    std::array<float, kChorusLineSize> chorus_line;
    std::int32_t chorus_index = 1;

private:
    float chorus_step(float in) noexcept;
};

}  // namespace zestrano
