#pragma once
// "Delay": a five-tap echo without feedback. Each input sample goes into a
// long circular line; the output is the input plus five earlier inputs at
// multiples of the delay time, weighted echo gain x decay^j, all scaled by the
// output gain. "  Ping pong" shifts the taps by a slow triangle of up to about
// 600 samples; without it, in stereo, the right taps lie half a delay time
// earlier than the left ones so the echoes alternate between the channels.
// Times count samples: the sampling frequency is not used.
#include <array>
#include <cstdint>
#include <vector>

#include "common/shared.h"
#include "engine/effect.h"

namespace zestrano {

class TDelay_form : public Effect {
public:
    TDelay_form();

    // --- controls (positions of the window description; the constructor then
    // moves the sliders to 75, 45, 65, 85) ---
    Label Label_Delay_Time{"Label_Delay_Time", "Delay "};
    Slider ScrollBar_Delay_Time{"ScrollBar_Delay_Time", 0, 100, 25};
    Label Label_Delay_Decay{"Label_Delay_Decay", "Decay "};
    Slider ScrollBar_Delay_Decay{"ScrollBar_Delay_Decay", 0, 100, 40};
    Label Label_Delay_Gain{"Label_Delay_Gain", "Gain  "};
    Slider ScrollBar_Delay_Gain{"ScrollBar_Delay_Gain", 0, 100, 60};
    Label Label_Delay_I_Gain{"Label_Delay_I_Gain", "Echo Gain  "};
    Slider ScrollBar_Delay_I_Gain{"ScrollBar_Delay_I_Gain", 1, 100, 45};
    CheckBox CheckRadioBox_Small_Flanger{"CheckRadioBox_Small_Flanger", "  Ping pong", false};

    // --- handlers ---
    void ScrollBar_Delay_TimeChange();
    void ScrollBar_Delay_DecayChange();
    void ScrollBar_Delay_GainChange();
    void ScrollBar_Delay_I_GainChange();
    void CheckRadioBox_Small_FlangerClick();

    // --- processing ---
    std::int32_t Delay(std::int32_t frames, std::int32_t rate, std::int32_t channels, float* samples);

    void get_parameters(ParameterRecord& record) override;
    void put_parameters(const ParameterRecord& record) override;

    static constexpr std::int32_t kLineSize = 268000;  // samples; the longest tap is 5 x 52000
    static constexpr int kTaps = 5;
    static constexpr std::int32_t kSamplesPerStep = 520;    // delay time per slider step
    static constexpr std::int32_t kModulationPeriod = 128;  // samples per step of the tap shift
    static constexpr std::int32_t kModulationTop = 600;     // the shift turns above this and below 0
    static constexpr int kWorkFrames = 2049;                // longer blocks are processed in pieces of this size

    // Window thread writes, audio thread reads.
    Shared<std::int32_t> delay_a{39000};  // samples between taps
    Shared<float> decay{0.45f};           // ratio between successive tap weights
    Shared<float> echo_gain{0.85f};       // weight of the first tap
    std::array<Shared<float>, kTaps> tap_weights{0.85f, 0.3825f, 0.172125f, 0.07745625f, 0.0348553125f};
    Shared<float> output_gain{0.65f};   // multiplies input and echoes together
    Shared<std::int32_t> modulated{0};  // 1 while "  Ping pong" is checked

private:
    // Audio thread only. Left serves mono blocks and the stereo left channel.
    struct Channel {
        std::vector<float> line;   // kLineSize past input samples
        std::int32_t w = 0;        // where the next input sample goes
        std::int32_t m = 0;        // tap shift of the modulated mode, -1..601
        std::int32_t counter = 0;  // samples since the last shift step, 0..127
        std::int32_t direction = 1;
        std::vector<float> work;  // kWorkFrames
    };

    void recompute_tap_weights();
    // The channel algorithm over its work buffer, in place, with delay a.
    void Delay_RT(std::int32_t frames, std::int32_t a);
    void Delay_RT1(std::int32_t frames, std::int32_t a);
    template <bool Right>
    void run_channel(Channel& c, std::int32_t frames, std::int32_t a);

    Channel left_, right_;
};

}  // namespace zestrano
