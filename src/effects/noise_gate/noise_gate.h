#pragma once
// "noise gate": input gain, a gate that opens (gain 1) after a short run above
// an upper threshold and closes (gain = suppression) after a long run below a
// lower one, gliding between the two, then output gain. Levels are on the
// 16-bit sample scale.
#include <cstdint>

#include "common/shared.h"
#include "engine/effect.h"

namespace zestrano {

class Tnoise_gate_form : public Effect {
public:
    Tnoise_gate_form();

    // --- controls, top to bottom ---
    Label Label_Gain_In{"Label_Gain_In", "Input Level  "};
    Slider ScrollBar_Gain_In{"ScrollBar_Gain_In", 0, 100, 50};
    Label Label_Porog_Max{"Label_Porog_Max", "Pass signals greater than -33 dB    "};
    Slider ScrollBar_Porog_Max{"ScrollBar_Porog_Max", 4, 100, 67};
    Label Label_porog_min{"Label_porog_min", "Supress noise smaller than -55 dB  "};
    Slider ScrollBar_min_porog{"ScrollBar_min_porog", 4, 100, 45};
    Label Label_Supress{"Label_Supress", "Noise Supression  "};
    Slider ScrollBar_Supress{"ScrollBar_Supress", 0, 100, 50};
    Label Label_Gain_Out{"Label_Gain_Out", "Output Level  "};
    Slider ScrollBar_Gain_Out{"ScrollBar_Gain_Out", 0, 100, 50};

    // --- handlers ---
    void ScrollBar_Gain_InChange();
    void ScrollBar_Porog_MaxChange();
    void ScrollBar_min_porogChange();
    void ScrollBar_SupressChange();
    void ScrollBar_Gain_OutChange();

    // --- processing ---
    std::int32_t noise_gate(std::int32_t frames, std::int32_t rate, std::int32_t channels, float* samples);
    // The gate over `count` consecutive values; stereo passes both channels
    // interleaved, so one detector serves both and the holds count values.
    void noise_gate_0(std::int32_t count, std::int32_t rate, float* samples) noexcept;

    void get_parameters(ParameterRecord& record) override;
    void put_parameters(const ParameterRecord& record) override;

    // Threshold law: position 1 -> 1.0, 100 -> 32768.0 (16-bit scale).
    static float threshold_for(int position) noexcept;

    // Written by the window thread. The thresholds start near, not at, what
    // the initial positions map to (1024.0 and about 101.6).
    Shared<float> gain_in{1.0f};
    Shared<float> gain_out{1.0f};
    Shared<float> porog_max{1000.0f};  // sample units
    Shared<float> porog_min{100.0f};   // sample units
    Shared<float> supress_gain{0.1f};  // gain of the closed gate

    // Fixed for the life of the instance; no control reaches them.
    const float release_k = 0.01f;     // per value while the gain falls or holds
    const float attack_k = 0.1f;       // per value while the gain rises
    const float hold_open = 10.0f;     // values above porog_max that must be exceeded
    const float hold_close = 1000.0f;  // values below porog_min that must be exceeded

    // Audio thread only. The counters start part-way, so a fresh instance
    // closes after 901 quiet values and opens at once on a loud first value.
    std::int32_t count_above = 10;
    std::int32_t count_below = 100;
    float gate_gain = 1.0f;
    float envelope = 0.0f;
    float target_gain = 0.0f;  // a fresh gate fades towards silence until it first opens or closes

private:
    // Input gain, the gate pass and output gain over `count` values.
    void run_gate(std::int32_t count, float* samples, float in, float out) noexcept;
};

}  // namespace zestrano
