#include "effects/noise_gate/noise_gate.h"

#include <cmath>
#include <limits>
#include <string>

#include "common/cpu_dispatch.h"
#include "common/gain_law.h"

namespace zestrano {

namespace {
// exp((p - 1) * kThresholdExponent) spans 1.0 .. 32768.0 over positions 1 .. 100.
constexpr double kThresholdExponent = 0.1050223;
constexpr std::int32_t kCountLimit = std::numeric_limits<std::int32_t>::max();

// The label shows p - 100 as "dB"; it is not the threshold's true level.
std::string db_text(int position) { return std::to_string(position - 100) + " dB  "; }

struct GateState {
    std::int32_t above, below;
    float envelope, gain, target;
};

struct GateSettings {
    float upper, lower, closed;
    double attack, release;
    float hold_open, hold_close;
};

// One envelope and one gain serve every value, so each value waits for the
// one before: the pass is bound by the latency of two short chains. A fused
// multiply-add keeps each chain one operation shorter; std::fma rounds the
// same with or without the instruction, so every machine gets the same
// values, and the clone for processors with it inlines the instruction.
// The input and output gains ride along: v * gain_in on the way in,
// * gain_out on the way out, as separate passes would give.
ZESTRANO_FMA_CLONES void gate_pass(GateState& s, const GateSettings& k, float* samples,
                                                                std::int32_t count, float gain_in,
                                                                float gain_out) noexcept {
    std::int32_t above = s.above, below = s.below;
    float env = s.envelope, g = s.gain, target = s.target;
    bool settled = false;
    for (std::int32_t i = 0; i < count; ++i) {
        const float v = samples[i] * gain_in;
        env = static_cast<float>(std::fma(static_cast<double>(env), 0.9, std::fabs(static_cast<double>(v)) * 0.1));
        // The counters saturate rather than wrap during hours of steady signal.
        if (env > k.upper)
            above += above < kCountLimit ? 1 : 0;
        else
            above = 0;
        if (env < k.lower)
            below += below < kCountLimit ? 1 : 0;
        else
            below = 0;
        float next_target = target;
        if (static_cast<float>(above) > k.hold_open) next_target = 1.0f;
        if (static_cast<float>(below) > k.hold_close) next_target = k.closed;  // closing wins a tie
        if (next_target != target) {
            target = next_target;
            settled = false;
        }
        if (!settled) {
            const float before = g;
            if (target > g) g = static_cast<float>(std::fma(1.0 - k.attack, static_cast<double>(g), k.attack * target));
            if (!(target > g))
                g = static_cast<float>(std::fma(1.0 - k.release, static_cast<double>(g), k.release * target));
            // The glide ends on a float that the step maps to itself (often
            // one step short of the target); it stays there until the
            // target changes.
            settled = g == before;
        }
        samples[i] = (g * v) * gain_out;
    }
    s = {above, below, env, g, target};
}
}  // namespace

Tnoise_gate_form::Tnoise_gate_form() : Effect("Tnoise_gate_form", "Noise Gate", 279, 326) {
    place(Label_Gain_In, 12, 12, 255, 16);
    place(ScrollBar_Gain_In, 12, 30, 255, 18);
    place(Label_Porog_Max, 12, 74, 255, 16);
    place(ScrollBar_Porog_Max, 12, 92, 255, 18);
    place(Label_porog_min, 12, 136, 255, 16);
    place(ScrollBar_min_porog, 12, 154, 255, 18);
    place(Label_Supress, 12, 198, 255, 16);
    place(ScrollBar_Supress, 12, 216, 255, 18);
    place(Label_Gain_Out, 12, 260, 255, 16);
    place(ScrollBar_Gain_Out, 12, 278, 255, 18);

    ScrollBar_Gain_In.on_change = [this] { ScrollBar_Gain_InChange(); };
    ScrollBar_Porog_Max.on_change = [this] { ScrollBar_Porog_MaxChange(); };
    ScrollBar_min_porog.on_change = [this] { ScrollBar_min_porogChange(); };
    ScrollBar_Supress.on_change = [this] { ScrollBar_SupressChange(); };
    ScrollBar_Gain_Out.on_change = [this] { ScrollBar_Gain_OutChange(); };
}

float Tnoise_gate_form::threshold_for(int position) noexcept {
    return static_cast<float>(std::exp((static_cast<double>(position) - 1.0) * kThresholdExponent));
}

void Tnoise_gate_form::ScrollBar_Gain_InChange() {
    apply_centre50_gain(gain_in, static_cast<float>(ScrollBar_Gain_In.position()));
}

void Tnoise_gate_form::ScrollBar_Porog_MaxChange() {
    const int p = ScrollBar_Porog_Max.position();
    porog_max = threshold_for(p);
    Label_Porog_Max.set_caption("Pass signals greater than " + db_text(p));
}

void Tnoise_gate_form::ScrollBar_min_porogChange() {
    const int p = ScrollBar_min_porog.position();
    porog_min = threshold_for(p);
    Label_porog_min.set_caption("Supress noise smaller than " + db_text(p));
}

void Tnoise_gate_form::ScrollBar_SupressChange() {
    // Reversed: position 0 gives 0.1 * 11 (a slight boost), 100 gives 0.1 / 11.
    const float p = static_cast<float>(ScrollBar_Supress.position());
    if (!(p >= 0.0f && p < 101.0f)) return;
    supress_gain = static_cast<float>(0.1 * static_cast<double>(centre50_gain(100.0f - p)));
}

void Tnoise_gate_form::ScrollBar_Gain_OutChange() {
    apply_centre50_gain(gain_out, static_cast<float>(ScrollBar_Gain_Out.position()));
}

void Tnoise_gate_form::noise_gate_0(std::int32_t count, std::int32_t, float* samples) noexcept {
    run_gate(count, samples, 1.0f, 1.0f);  // x 1.0 is exact: the plain gate
}

void Tnoise_gate_form::run_gate(std::int32_t count, float* samples, float in, float out) noexcept {
    GateState state{count_above, count_below, envelope, gate_gain, target_gain};
    const GateSettings settings{porog_max, porog_min, supress_gain, attack_k, release_k, hold_open, hold_close};
    gate_pass(state, settings, samples, count, in, out);
    count_above = state.above;
    count_below = state.below;
    envelope = state.envelope;
    gate_gain = state.gain;
    target_gain = state.target;
}

std::int32_t Tnoise_gate_form::noise_gate(std::int32_t frames, std::int32_t, std::int32_t channels, float* samples) {
    if (frames <= 0 || samples == nullptr) return 0;
    // Stereo is one stream of interleaved values through one detector.
    run_gate(channels == 1 ? frames : 2 * frames, samples, gain_in, gain_out);
    return 0;
}

// Words 0..4: positions of Gain_In, Porog_Max, min_porog, Supress, Gain_Out.
void Tnoise_gate_form::get_parameters(ParameterRecord& record) {
    record.set_int(0, ScrollBar_Gain_In.position());
    record.set_int(1, ScrollBar_Porog_Max.position());
    record.set_int(2, ScrollBar_min_porog.position());
    record.set_int(3, ScrollBar_Supress.position());
    record.set_int(4, ScrollBar_Gain_Out.position());
}

void Tnoise_gate_form::put_parameters(const ParameterRecord& record) {
    ScrollBar_Gain_In.set_position(record.get_int(0));
    ScrollBar_Porog_Max.set_position(record.get_int(1));
    ScrollBar_min_porog.set_position(record.get_int(2));
    ScrollBar_Supress.set_position(record.get_int(3));
    ScrollBar_Gain_Out.set_position(record.get_int(4));
}

}  // namespace zestrano
