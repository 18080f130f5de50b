#include "effects/distortion1/distortion1.h"

#include <algorithm>
#include <cmath>

#include "common/cpu_dispatch.h"
#include "common/gain_law.h"

namespace zestrano {

namespace {

constexpr double kFullScale = 32767.0;  // the curve's end point, both axes
// Deliberately not pi/2 and 1/pi: the block-level and per-value weights use these.
constexpr double kHalfPi = 1.5707963267945;
constexpr double kInvPi = 0.318309886183871;

// The split low-pass is a chain: each value waits for the one before. A
// fused multiply-add keeps the chain one operation shorter; std::fma rounds
// the same with or without the instruction, so every machine gets the same
// values, and the clone for processors with it inlines the instruction.
ZESTRANO_FMA_CLONES void smooth_in_place(float* buffer, std::int32_t count, double c,
                                                                      float& state) noexcept {
    const double rest = 1.0 - c;
    float s = state;
    for (std::int32_t i = 0; i < count; ++i) {
        s = static_cast<float>(std::fma(c, static_cast<double>(s), rest * buffer[i]));
        buffer[i] = s;
    }
    state = s;
}

// Stereo: drive, then split both channels in one pass so their two chains
// overlap. Left bands go to [0, n), right bands to [n, 2n).
ZESTRANO_FMA_CLONES void drive_and_split_pair(float* x, std::int32_t n, float drive,
                                                                           double cl, double cr, float& sl, float& sr,
                                                                           float* low, float* high) noexcept {
    const double rest_l = 1.0 - cl, rest_r = 1.0 - cr;
    float l_state = sl, r_state = sr;
    for (std::int32_t i = 0; i < n; ++i) {
        const float l = x[2 * i] * drive;
        const float r = x[2 * i + 1] * drive;
        l_state = static_cast<float>(std::fma(cl, static_cast<double>(l_state), rest_l * l));
        r_state = static_cast<float>(std::fma(cr, static_cast<double>(r_state), rest_r * r));
        low[i] = l_state;
        low[n + i] = r_state;
        high[i] = l - l_state;
        high[n + i] = r - r_state;
    }
    sl = l_state;
    sr = r_state;
}

double limit_coefficient(double c) {
    if (c > 0.999) c = 0.999;
    if (c < 0.001) c = 0.001;
    return c;
}

}  // namespace

TDistortion1_form::TDistortion1_form() : Effect("TDistortion1_form", "Distortion", 380, 191) {
    place(Label_Gain_In, 12, 6, 170, 16);
    place(ScrollBar_Gain_In, 12, 24, 170, 18);
    place(Label_Gain_Out, 12, 50, 170, 16);
    place(ScrollBar_Gain_Out, 12, 68, 170, 18);
    place(Label_Tone1, 12, 94, 170, 16);
    place(ScrollBar_Tone1_k4, 12, 112, 170, 18);
    place(Label_Tone2, 12, 138, 170, 16);
    place(ScrollBar_Tone2_k3, 12, 156, 170, 18);
    place(Label_Smooth, 198, 6, 170, 16);
    place(ScrollBar_Smooth_k2, 198, 24, 170, 18);
    place(Label_Color_M, 198, 50, 170, 16);
    place(ScrollBar_Color_M, 198, 68, 170, 18);
    place(Label_Color_N, 198, 94, 170, 16);
    place(ScrollBar_Color_N, 198, 112, 170, 18);

    ScrollBar_Gain_In.on_change = [this] { ScrollBar_Gain_InChange(); };
    ScrollBar_Gain_Out.on_change = [this] { ScrollBar_Gain_OutChange(); };
    ScrollBar_Tone1_k4.on_change = [this] { ScrollBar_Tone1_k4Change(); };
    ScrollBar_Tone2_k3.on_change = [this] { ScrollBar_Tone2_k3Change(); };
    ScrollBar_Smooth_k2.on_change = [this] { ScrollBar_Smooth_k2Change(); };
    ScrollBar_Color_M.on_change = [this] { ScrollBar_Color_MChange(); };
    ScrollBar_Color_N.on_change = [this] { ScrollBar_Color_NChange(); };
}

void TDistortion1_form::ScrollBar_Gain_InChange() {
    apply_centre50_gain(gain_in, static_cast<float>(ScrollBar_Gain_In.position()));
}

void TDistortion1_form::ScrollBar_Gain_OutChange() {
    apply_centre50_gain(gain_out, static_cast<float>(ScrollBar_Gain_Out.position()));
}

void TDistortion1_form::ScrollBar_Tone1_k4Change() { knee_output = ScrollBar_Tone1_k4.position(); }

void TDistortion1_form::ScrollBar_Tone2_k3Change() { knee_input = ScrollBar_Tone2_k3.position(); }

// 1 gives 0.2 (a corner about 5 input steps wide), 40 gives 0.005 (about 200).
void TDistortion1_form::ScrollBar_Smooth_k2Change() {
    steepness = static_cast<float>(0.2 / ScrollBar_Smooth_k2.position());
}

void TDistortion1_form::ScrollBar_Color_MChange() {
    color_left = static_cast<float>(limit_coefficient(std::sqrt(ScrollBar_Color_M.position() / 100.0)));
}

void TDistortion1_form::ScrollBar_Color_NChange() {
    color_right = static_cast<float>(limit_coefficient(std::sqrt(ScrollBar_Color_N.position() / 100.0)));
}

void TDistortion1_form::FNC(float* buffer, std::int32_t count, float c, float& state) noexcept {
    smooth_in_place(buffer, count, c, state);
}

void TDistortion1_form::distortion(float* buffer, std::int32_t count, std::int32_t K, std::int32_t Y, float S,
                                   float E) noexcept {
    const double k = K, y = Y, steep = S;
    // Once per call, each rounded to float: the two lines and the scaling
    // that maps the curve's end to E * 32767.
    const float a1 = static_cast<float>(y / k);
    const float a2 = static_cast<float>((kFullScale - y) / (kFullScale - k));
    const float b2 = static_cast<float>(y - (kFullScale - y) * k / (kFullScale - k));
    const auto slope_at = [&](double w) { return static_cast<float>(a1 - (a1 - a2) * w); };
    const auto intercept_at = [&](double w) { return static_cast<float>(b2 * w); };
    const auto block_weight = [&](double t) { return (std::atan((t - k) * steep) / kHalfPi + 1.0) * 0.5; };
    const double w_top = block_weight(32768.0);
    const float top = static_cast<float>(slope_at(w_top) * kFullScale + intercept_at(w_top));
    const float bottom = intercept_at(block_weight(0.0));
    float scale = static_cast<float>(E * kFullScale / (static_cast<double>(top) - bottom));
    float offset = static_cast<float>(static_cast<double>(bottom) * scale);
    // A curve without span (top = bottom) has no scaling: it gives silence.
    if (!std::isfinite(scale) || !std::isfinite(offset)) scale = offset = 0.0f;

    for (std::int32_t i = 0; i < count; ++i) {
        const float v = buffer[i];
        const double t = std::fabs(static_cast<double>(v));
        const double w = std::atan((t - k) * steep) * kInvPi + 0.5;
        const double f = static_cast<double>(slope_at(w)) * t + intercept_at(w);
        const double out = f * scale - offset;
        buffer[i] = static_cast<float>(v < 0.0f ? -out : out);
    }
}

// Per channel: drive, split by FNC into low band and rest, shape both
// bands with the same curve, add them and apply the level. Both channels of
// a stereo block share one pass per step; their results are those of
// processing the left channel and then the right.
std::int32_t TDistortion1_form::distortion1(std::int32_t frames, std::int32_t, std::int32_t channels, float* samples) {
    if (frames <= 0 || samples == nullptr) return 0;
    const std::int32_t K = knee_input, Y = knee_output;
    const float S = steepness, E = output_level;
    const float drive = gain_in;
    const double level = gain_out;
    float* high = high_band.data();
    float* low = low_band.data();
    for (std::int32_t done = 0; done < frames; done += kScratchFrames) {
        const std::int32_t n = std::min(kScratchFrames, frames - done);
        if (channels == 1) {
            float* x = samples + done;
            for (std::int32_t i = 0; i < n; ++i) low[i] = x[i] *= drive;
            FNC(low, n, color_left, split_left);
            for (std::int32_t i = 0; i < n; ++i) high[i] = x[i] - low[i];
            distortion(high, n, K, Y, S, E);
            distortion(low, n, K, Y, S, E);
            for (std::int32_t i = 0; i < n; ++i)
                x[i] = static_cast<float>((static_cast<double>(high[i]) + low[i]) * level);
        } else {
            float* x = samples + 2 * static_cast<std::ptrdiff_t>(done);
            drive_and_split_pair(x, n, drive, color_left, color_right, split_left, split_right, low, high);
            distortion(high, 2 * n, K, Y, S, E);
            distortion(low, 2 * n, K, Y, S, E);
            for (std::int32_t i = 0; i < n; ++i) {
                x[2 * i] = static_cast<float>((static_cast<double>(high[i]) + low[i]) * level);
                x[2 * i + 1] = static_cast<float>((static_cast<double>(high[n + i]) + low[n + i]) * level);
            }
        }
    }
    return 0;
}

// Words: 0 E, 1 S (float bits), 2 K, 3 Y, 4 gIn, 5 gOut (float bits),
// 6..10 positions of Smooth, Tone 2, Tone 1, Drive, Level.
void TDistortion1_form::get_parameters(ParameterRecord& record) {
    record.set_float(0, output_level);
    record.set_float(1, steepness);
    record.set_int(2, knee_input);
    record.set_int(3, knee_output);
    record.set_float(4, gain_in);
    record.set_float(5, gain_out);
    record.set_int(6, ScrollBar_Smooth_k2.position());
    record.set_int(7, ScrollBar_Tone2_k3.position());
    record.set_int(8, ScrollBar_Tone1_k4.position());
    record.set_int(9, ScrollBar_Gain_In.position());
    record.set_int(10, ScrollBar_Gain_Out.position());
}

// Words 0..5 first, as stored; then the scroll bars, whose handlers override
// a word only where the position really moves. The colours and the filter
// states are not in the record. A word that only a damaged file can hold is
// limited: K to 1..32766, the gains to the law's 1/11..11, E to 0..1, so no
// record makes the curve divide by zero or the output overflow.
void TDistortion1_form::put_parameters(const ParameterRecord& record) {
    const float gain_min = centre50_gain(0.0f), gain_max = centre50_gain(100.0f);
    output_level = std::clamp(record.get_finite_float(0, output_level), 0.0f, 1.0f);
    steepness = record.get_finite_float(1, steepness);
    knee_input = std::clamp(record.get_int(2), kKneeMin, kKneeMax);
    knee_output = record.get_int(3);
    gain_in = std::clamp(record.get_finite_float(4, gain_in), gain_min, gain_max);
    gain_out = std::clamp(record.get_finite_float(5, gain_out), gain_min, gain_max);
    ScrollBar_Smooth_k2.set_position(record.get_int(6));
    ScrollBar_Tone2_k3.set_position(record.get_int(7));
    ScrollBar_Tone1_k4.set_position(record.get_int(8));
    ScrollBar_Gain_In.set_position(record.get_int(9));
    ScrollBar_Gain_Out.set_position(record.get_int(10));
}

}  // namespace zestrano
