#pragma once
// "Reverberator": a bank of parallel feedback combs, each with a one-pole
// low-pass (the damping) in its feedback path, summed and scaled by 0.2, then
// smoothed by a one-pole low-pass, delayed, and added to the dry signal.
// Mono blocks run twelve combs; stereo blocks run eight per channel, with
// their own lengths on the right. Lengths count samples: the sampling
// frequency is not used, so reverberation times scale with it.
#include <array>
#include <cstdint>
#include <vector>

#include "common/shared.h"
#include "engine/effect.h"

namespace zestrano {

class Treverb_form : public Effect {
public:
    Treverb_form();

    // --- controls: three columns (mono, left, right), each slider under its label ---
    Label Label_Gain_Mono{"Label_Gain_Mono", "Mono Gain"};
    Slider ScrollBar_Gain_Mono{"ScrollBar_Gain_Mono", 0, 100, 50};
    Label Label_Gain_Left{"Label_Gain_Left", "Left Gain"};
    Slider ScrollBar_Gain_Left{"ScrollBar_Gain_Left", 0, 100, 50};
    Label Label_Gain_Right{"Label_Gain_Right", "Right Gain"};
    Slider ScrollBar_Gain_Right{"ScrollBar_Gain_Right", 0, 100, 50};

    Label Label_Mono_Delay{"Label_Mono_Delay", "Mono Delay"};
    Slider ScrollBar_Mono_Delay{"ScrollBar_Mono_Delay", 10, 4999, 10};
    Label Label_Left_Delay{"Label_Left_Delay", "Left Delay"};
    Slider ScrollBar_Left_Delay{"ScrollBar_Left_Delay", 10, 4999, 10};
    Label Label_Right_Delay{"Label_Right_Delay", "Right Delay"};
    Slider ScrollBar_Right_Delay{"ScrollBar_Right_Delay", 10, 4999, 10};

    Label Label_Mono_Decay{"Label_Mono_Decay", "Mono Decay"};
    Slider ScrollBar_Mono_Decay{"ScrollBar_Mono_Decay", 5, 99, 75};
    Label Label_Left_Decay{"Label_Left_Decay", "Left Decay"};
    Slider ScrollBar_Left_Decay{"ScrollBar_Left_Decay", 5, 99, 75};
    Label Label_Right_Decay{"Label_Right_Decay", "Right Decay"};
    Slider ScrollBar_Right_Decay{"ScrollBar_Right_Decay", 5, 99, 75};

    Label Label_Mono_Brightness{"Label_Mono_Brightness", "Brightness"};
    Slider ScrollBar_Mono_Brightness{"ScrollBar_Mono_Brightness", 1, 100, 75};
    Label Label_Left_Brightness{"Label_Left_Brightness", "Brightness"};
    Slider ScrollBar_Left_Brightness{"ScrollBar_Left_Brightness", 0, 100, 75};
    Label Label_Right_Brightness{"Label_Right_Brightness", "Brightness"};         // hidden
    Slider ScrollBar_Right_Brightness{"ScrollBar_Right_Brightness", 0, 100, 75};  // hidden, drives nothing

    // --- handlers ---
    void ScrollBar_Gain_MonoChange();
    void ScrollBar_Gain_LeftChange();
    void ScrollBar_Gain_RightChange();
    void ScrollBar_Mono_DelayChange();
    void ScrollBar_Left_DelayChange();
    void ScrollBar_Right_DelayChange();
    void ScrollBar_Mono_DecayChange();
    void ScrollBar_Left_DecayChange();
    void ScrollBar_Right_DecayChange();
    void ScrollBar_Mono_BrightnessChange();
    void ScrollBar_Left_BrightnessChange();

    // --- processing ---
    std::int32_t rever(std::int32_t frames, std::int32_t rate, std::int32_t channels, float* samples);

    void get_parameters(ParameterRecord& record) override;
    void put_parameters(const ParameterRecord& record) override;
    void write_create_defaults() override;

    static constexpr int kLeftCombs = 12;  // mono uses all twelve, stereo left the first eight
    static constexpr int kRightCombs = 8;
    static constexpr int kStereoCombs = 8;
    static constexpr int kCombSize = 2501;  // samples per comb buffer; the lengths below use the front
    static constexpr std::array<std::int32_t, kLeftCombs> kLeftLengths{1116, 1188, 1277, 1356, 1422, 1491,
                                                                       1557, 1617, 1669, 1747, 1811, 1901};
    static constexpr std::array<std::int32_t, kRightCombs> kRightLengths{1117, 1187, 1279, 1327,
                                                                         1423, 1489, 1559, 1613};
    static constexpr int kDelayLineSize = 5001;                      // samples
    static constexpr std::int32_t kMinDelay = 10, kMaxDelay = 4999;  // samples
    static constexpr int kWorkFrames = 2501;  // longer blocks are processed in pieces of this size

    // Window thread writes, audio thread reads. Creation values that differ
    // from the sliders: d1 = 0.05 (the left brightness slider shows 75, which
    // gives 0.866) and the smoothing 0.75 / 0.75 / 0 (the mono brightness
    // slider shows 75, which gives 0.866); they hold until a slider moves.
    Shared<float> damping_d1{0.05f};  // weight of the old filter store, every comb of both sets
    Shared<float> damping_d2{0.95f};  // 1 - d1, weight of the comb output
    Shared<float> feedback_left{0.75f};
    Shared<float> feedback_right{0.75f};
    Shared<float> mono_decay{0.75f};  // kept for the record only; no processing reads it
    Shared<float> smoothing_mono{0.75f};
    Shared<float> smoothing_left{0.75f};
    Shared<float> smoothing_right{0.0f};
    Shared<std::int32_t> delay_mono{10};  // samples
    Shared<std::int32_t> delay_left{10};
    Shared<std::int32_t> delay_right{10};
    Shared<float> gain_mono{1.0f};  // weight of the wet signal
    Shared<float> gain_left{1.0f};
    Shared<float> gain_right{1.0f};

private:
    struct Comb {
        float* buffer = nullptr;
        std::int32_t length = 0;
        std::int32_t position = 0;
        // Damping low-pass state: a 32-bit float value, held widened so the
        // next step needs no conversion.
        double store = 0.0;
    };

    // Settings as read once at the start of a block, widened for the arithmetic.
    struct BlockSettings {
        double d1 = 0.0, d2 = 0.0, feedback_left = 0.0, feedback_right = 0.0;
    };

    // The first `count` combs of the left set (12 or 8) / the eight combs of
    // the right set over a buffer, in place: every comb takes the same input
    // sample, and the sample becomes 0.2 x the sum of their outputs.
    void CombL(int count, std::int32_t frames, float* buffer);
    void CombR(std::int32_t frames, float* buffer);
    template <int Count>
    static void comb_bank(Comb* combs, std::int32_t frames, float* buffer, double feedback, double d1, double d2);
    // One-pole smoothing over a buffer, in place.
    static void FNC(std::int32_t frames, float coefficient, float* buffer, float& state);
    // Circular delay of `length` samples over a buffer, in place.
    static void Delay(std::int32_t frames, float* buffer, std::int32_t length, std::int32_t& position, float* line);
    void mono_piece(std::int32_t frames, float* samples);
    void stereo_piece(std::int32_t frames, float* samples);

    // Audio thread only: buffers and states, allocated once here.
    std::vector<float> comb_memory_;  // 20 buffers of kCombSize
    std::array<Comb, kLeftCombs> left_;
    std::array<Comb, kRightCombs> right_;
    float smooth_left_ = 0.0f, smooth_right_ = 0.0f;  // s_L serves mono and stereo left
    std::vector<float> line_left_, line_right_;       // kDelayLineSize each
    std::int32_t position_left_ = 0, position_right_ = 0;
    std::vector<float> work_left_, work_right_;  // kWorkFrames each
    BlockSettings block_;
};

}  // namespace zestrano
