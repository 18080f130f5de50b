#include "effects/reverb/reverb.h"

#include <algorithm>
#include <cmath>

#include "common/gain_law.h"

namespace zestrano {

namespace {

// Brightness law: sqrt(position / 100). Position 100 would give exactly 1,
// which freezes the low-pass it drives: the comb stores (damping) or the
// smoothing state stop moving, the tail disappears and whatever value the
// state held stays in the output as a constant offset. The law therefore
// stops at position 99.
float brightness_law(int position) {
    return static_cast<float>(std::sqrt(static_cast<double>(std::min(position, 99)) / 100.0));
}

float decay_law(int position) { return static_cast<float>(position / 100.0); }

// Limits for values read from a record, which may come from a damaged file:
// what the controls can produce (or the creation values), so the combs and
// the smoothing stay stable and the wet gain finite.
constexpr float kMinDecay = 0.05f, kMaxDecay = 0.99f;

float record_float(const ParameterRecord& record, int word, float current, float lo, float hi) {
    return std::clamp(record.get_finite_float(word, current), lo, hi);
}

}  // namespace

Treverb_form::Treverb_form()
    : Effect("Treverb_form", "Reverberator", 522, 200),
      comb_memory_(static_cast<std::size_t>((kLeftCombs + kRightCombs) * kCombSize), 0.0f),
      line_left_(kDelayLineSize, 0.0f),
      line_right_(kDelayLineSize, 0.0f),
      work_left_(kWorkFrames, 0.0f),
      work_right_(kWorkFrames, 0.0f) {
    for (int k = 0; k < kLeftCombs; ++k)
        left_[k] = {comb_memory_.data() + static_cast<std::size_t>(k) * kCombSize, kLeftLengths[k], 0, 0.0};
    for (int k = 0; k < kRightCombs; ++k)
        right_[k] = {comb_memory_.data() + static_cast<std::size_t>(kLeftCombs + k) * kCombSize, kRightLengths[k], 0,
                     0.0f};

    // Columns at x = 8 (mono), 180 (left), 352 (right); rows of 49 pixels.
    const int column[3] = {8, 180, 352};
    Label* labels[4][3] = {{&Label_Gain_Mono, &Label_Gain_Left, &Label_Gain_Right},
                           {&Label_Mono_Delay, &Label_Left_Delay, &Label_Right_Delay},
                           {&Label_Mono_Decay, &Label_Left_Decay, &Label_Right_Decay},
                           {&Label_Mono_Brightness, &Label_Left_Brightness, &Label_Right_Brightness}};
    Slider* sliders[4][3] = {{&ScrollBar_Gain_Mono, &ScrollBar_Gain_Left, &ScrollBar_Gain_Right},
                             {&ScrollBar_Mono_Delay, &ScrollBar_Left_Delay, &ScrollBar_Right_Delay},
                             {&ScrollBar_Mono_Decay, &ScrollBar_Left_Decay, &ScrollBar_Right_Decay},
                             {&ScrollBar_Mono_Brightness, &ScrollBar_Left_Brightness, &ScrollBar_Right_Brightness}};
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 3; ++col) {
            place(*labels[row][col], column[col], 4 + 49 * row, 162, 14);
            place(*sliders[row][col], column[col], 20 + 49 * row, 162, 18);
        }
    }
    Label_Right_Brightness.set_visible(false);
    ScrollBar_Right_Brightness.set_visible(false);

    ScrollBar_Gain_Mono.on_change = [this] { ScrollBar_Gain_MonoChange(); };
    ScrollBar_Gain_Left.on_change = [this] { ScrollBar_Gain_LeftChange(); };
    ScrollBar_Gain_Right.on_change = [this] { ScrollBar_Gain_RightChange(); };
    ScrollBar_Mono_Delay.on_change = [this] { ScrollBar_Mono_DelayChange(); };
    ScrollBar_Left_Delay.on_change = [this] { ScrollBar_Left_DelayChange(); };
    ScrollBar_Right_Delay.on_change = [this] { ScrollBar_Right_DelayChange(); };
    ScrollBar_Mono_Decay.on_change = [this] { ScrollBar_Mono_DecayChange(); };
    ScrollBar_Left_Decay.on_change = [this] { ScrollBar_Left_DecayChange(); };
    ScrollBar_Right_Decay.on_change = [this] { ScrollBar_Right_DecayChange(); };
    ScrollBar_Mono_Brightness.on_change = [this] { ScrollBar_Mono_BrightnessChange(); };
    ScrollBar_Left_Brightness.on_change = [this] { ScrollBar_Left_BrightnessChange(); };
}

void Treverb_form::write_create_defaults() {
    gain_mono = 1.0f;
    gain_left = 1.0f;
    gain_right = 1.0f;
}

// --- handlers: the mono column drives its left and right twins, never the other way ---

void Treverb_form::ScrollBar_Gain_MonoChange() {
    const int p = ScrollBar_Gain_Mono.position();
    apply_centre50_gain(gain_mono, static_cast<float>(p));
    ScrollBar_Gain_Left.set_position(p);
    ScrollBar_Gain_Right.set_position(p);
}

void Treverb_form::ScrollBar_Gain_LeftChange() {
    apply_centre50_gain(gain_left, static_cast<float>(ScrollBar_Gain_Left.position()));
}

void Treverb_form::ScrollBar_Gain_RightChange() {
    apply_centre50_gain(gain_right, static_cast<float>(ScrollBar_Gain_Right.position()));
}

void Treverb_form::ScrollBar_Mono_DelayChange() {
    const int p = ScrollBar_Mono_Delay.position();
    delay_mono = p;
    ScrollBar_Left_Delay.set_position(p);
    ScrollBar_Right_Delay.set_position(p);
}

void Treverb_form::ScrollBar_Left_DelayChange() { delay_left = ScrollBar_Left_Delay.position(); }

void Treverb_form::ScrollBar_Right_DelayChange() { delay_right = ScrollBar_Right_Delay.position(); }

void Treverb_form::ScrollBar_Mono_DecayChange() {
    const int p = ScrollBar_Mono_Decay.position();
    mono_decay = decay_law(p);
    ScrollBar_Left_Decay.set_position(p);
    ScrollBar_Right_Decay.set_position(p);
}

void Treverb_form::ScrollBar_Left_DecayChange() { feedback_left = decay_law(ScrollBar_Left_Decay.position()); }

void Treverb_form::ScrollBar_Right_DecayChange() { feedback_right = decay_law(ScrollBar_Right_Decay.position()); }

void Treverb_form::ScrollBar_Mono_BrightnessChange() {
    const float c = brightness_law(ScrollBar_Mono_Brightness.position());
    smoothing_mono = c;
    smoothing_left = c;
    smoothing_right = c;
}

// Sits in the left column but sets the damping of every comb of both sets.
void Treverb_form::ScrollBar_Left_BrightnessChange() {
    const float d1 = brightness_law(ScrollBar_Left_Brightness.position());
    damping_d1 = d1;
    damping_d2 = 1.0f - d1;
}

// --- processing ---

// Each comb, one sample x at a time (fb the feedback of its set):
//   out = buffer[position]; store = out d2 + store d1; buffer[position] =
//   x + store fb; position advances and wraps at the comb's length.
// The combs' outputs are summed in index order, rounded after each addition.
// The buffer is worked through in stretches in which no comb wraps, so each
// comb reads and writes a contiguous run and its state stays in registers.
template <int Count>
void Treverb_form::comb_bank(Comb* combs, std::int32_t frames, float* buffer, double feedback, double d1, double d2) {
    for (std::int32_t done = 0; done < frames;) {
        std::int32_t stretch = frames - done;
        for (int k = 0; k < Count; ++k) stretch = std::min(stretch, combs[k].length - combs[k].position);
        float* run[Count];
        double store[Count];
        for (int k = 0; k < Count; ++k) {
            run[k] = combs[k].buffer + combs[k].position;
            store[k] = combs[k].store;
        }
        float* b = buffer + done;
        for (std::int32_t i = 0; i < stretch; ++i) {
            const double x = b[i];
            float sum = 0.0f;
#pragma GCC unroll 12
            for (int k = 0; k < Count; ++k) {
                const float out = run[k][i];
                store[k] = static_cast<float>(out * d2 + store[k] * d1);
                run[k][i] = static_cast<float>(x + store[k] * feedback);
                sum += out;
            }
            b[i] = static_cast<float>(0.2 * sum);
        }
        for (int k = 0; k < Count; ++k) {
            combs[k].store = store[k];
            combs[k].position += stretch;
            if (combs[k].position >= combs[k].length) combs[k].position = 0;
        }
        done += stretch;
    }
}

void Treverb_form::CombL(int count, std::int32_t frames, float* buffer) {
    if (count == kLeftCombs)
        comb_bank<kLeftCombs>(left_.data(), frames, buffer, block_.feedback_left, block_.d1, block_.d2);
    else
        comb_bank<kStereoCombs>(left_.data(), frames, buffer, block_.feedback_left, block_.d1, block_.d2);
}

void Treverb_form::CombR(std::int32_t frames, float* buffer) {
    comb_bank<kRightCombs>(right_.data(), frames, buffer, block_.feedback_right, block_.d1, block_.d2);
}

void Treverb_form::FNC(std::int32_t frames, float coefficient, float* buffer, float& state) {
    const double c = coefficient;
    float s = state;
    for (std::int32_t i = 0; i < frames; ++i) {
        s = static_cast<float>(c * s + (1.0 - c) * buffer[i]);
        buffer[i] = s;
    }
    state = s;
}

// A length shortened while sound runs takes effect at once: a position at or
// beyond it wraps to 0 after the next step (positions stay below 4999, inside
// the line).
void Treverb_form::Delay(std::int32_t frames, float* buffer, std::int32_t length, std::int32_t& position, float* line) {
    std::int32_t p = position;
    for (std::int32_t i = 0; i < frames; ++i) {
        const float v = buffer[i];
        buffer[i] = line[p];
        line[p] = v;
        if (++p >= length) p = 0;
    }
    position = p;
}

void Treverb_form::mono_piece(std::int32_t frames, float* samples) {
    float* w = work_left_.data();
    std::copy_n(samples, frames, w);
    CombL(kLeftCombs, frames, w);
    FNC(frames, smoothing_mono, w, smooth_left_);
    Delay(frames, w, delay_mono, position_left_, line_left_.data());
    const double g = gain_mono.load();
    for (std::int32_t i = 0; i < frames; ++i) samples[i] = static_cast<float>(samples[i] + w[i] * g);
}

void Treverb_form::stereo_piece(std::int32_t frames, float* samples) {
    float* wl = work_left_.data();
    for (std::int32_t i = 0; i < frames; ++i) wl[i] = samples[2 * i];
    CombL(kStereoCombs, frames, wl);
    FNC(frames, smoothing_left, wl, smooth_left_);
    Delay(frames, wl, delay_left, position_left_, line_left_.data());
    const double gl = gain_left.load();
    for (std::int32_t i = 0; i < frames; ++i) samples[2 * i] = static_cast<float>(samples[2 * i] + wl[i] * gl);

    float* wr = work_right_.data();
    for (std::int32_t i = 0; i < frames; ++i) wr[i] = samples[2 * i + 1];
    CombR(frames, wr);
    FNC(frames, smoothing_right, wr, smooth_right_);
    Delay(frames, wr, delay_right, position_right_, line_right_.data());
    const double gr = gain_right.load();
    for (std::int32_t i = 0; i < frames; ++i) samples[2 * i + 1] = static_cast<float>(samples[2 * i + 1] + wr[i] * gr);
}

std::int32_t Treverb_form::rever(std::int32_t frames, std::int32_t, std::int32_t channels, float* samples) {
    if (frames <= 0 || samples == nullptr) return 0;
    block_ = {damping_d1, damping_d2, feedback_left, feedback_right};
    const bool mono = channels == 1;
    for (std::int32_t done = 0; done < frames; done += kWorkFrames) {
        const std::int32_t n = std::min<std::int32_t>(kWorkFrames, frames - done);
        if (mono)
            mono_piece(n, samples + done);
        else
            stereo_piece(n, samples + 2 * done);
    }
    return 0;
}

// --- record: 24 words, no marker ---
// 0..2 gains (float), 3..5 gain slider positions, 6..8 mono decay / fbL / fbR
// (float), 9..11 decay positions, 12..14 smoothing (float), 15..17 brightness
// positions, 18..20 delay lengths (samples), 21..23 delay positions.

void Treverb_form::get_parameters(ParameterRecord& record) {
    record.set_float(0, gain_mono);
    record.set_float(1, gain_left);
    record.set_float(2, gain_right);
    record.set_int(3, ScrollBar_Gain_Mono.position());
    record.set_int(4, ScrollBar_Gain_Left.position());
    record.set_int(5, ScrollBar_Gain_Right.position());
    record.set_float(6, mono_decay);
    record.set_float(7, feedback_left);
    record.set_float(8, feedback_right);
    record.set_int(9, ScrollBar_Mono_Decay.position());
    record.set_int(10, ScrollBar_Left_Decay.position());
    record.set_int(11, ScrollBar_Right_Decay.position());
    record.set_float(12, smoothing_mono);
    record.set_float(13, smoothing_left);
    record.set_float(14, smoothing_right);
    record.set_int(15, ScrollBar_Mono_Brightness.position());
    record.set_int(16, ScrollBar_Left_Brightness.position());
    record.set_int(17, ScrollBar_Right_Brightness.position());
    record.set_int(18, delay_mono);
    record.set_int(19, delay_left);
    record.set_int(20, delay_right);
    record.set_int(21, ScrollBar_Mono_Delay.position());
    record.set_int(22, ScrollBar_Left_Delay.position());
    record.set_int(23, ScrollBar_Right_Delay.position());
}

// Group by group: the stored values first, then the sliders, whose handlers
// overwrite a value only where a slider's position changes.
void Treverb_form::put_parameters(const ParameterRecord& record) {
    const float min_gain = centre50_gain(0.0f), max_gain = centre50_gain(100.0f);
    gain_mono = record_float(record, 0, gain_mono, min_gain, max_gain);
    gain_left = record_float(record, 1, gain_left, min_gain, max_gain);
    gain_right = record_float(record, 2, gain_right, min_gain, max_gain);
    ScrollBar_Gain_Mono.set_position(record.get_int(3));
    ScrollBar_Gain_Left.set_position(record.get_int(4));
    ScrollBar_Gain_Right.set_position(record.get_int(5));

    mono_decay = record_float(record, 6, mono_decay, kMinDecay, kMaxDecay);
    feedback_left = record_float(record, 7, feedback_left, kMinDecay, kMaxDecay);
    feedback_right = record_float(record, 8, feedback_right, kMinDecay, kMaxDecay);
    ScrollBar_Mono_Decay.set_position(record.get_int(9));
    ScrollBar_Left_Decay.set_position(record.get_int(10));
    ScrollBar_Right_Decay.set_position(record.get_int(11));

    const float max_smoothing = brightness_law(100);
    smoothing_mono = record_float(record, 12, smoothing_mono, 0.0f, max_smoothing);
    smoothing_left = record_float(record, 13, smoothing_left, 0.0f, max_smoothing);
    smoothing_right = record_float(record, 14, smoothing_right, 0.0f, max_smoothing);
    ScrollBar_Mono_Brightness.set_position(record.get_int(15));
    ScrollBar_Left_Brightness.set_position(record.get_int(16));
    ScrollBar_Right_Brightness.set_position(record.get_int(17));

    // Lengths beyond the 5001-sample lines would read outside them.
    delay_mono = std::clamp(record.get_int(18), kMinDelay, kMaxDelay);
    delay_left = std::clamp(record.get_int(19), kMinDelay, kMaxDelay);
    delay_right = std::clamp(record.get_int(20), kMinDelay, kMaxDelay);
    ScrollBar_Mono_Delay.set_position(record.get_int(21));
    ScrollBar_Left_Delay.set_position(record.get_int(22));
    ScrollBar_Right_Delay.set_position(record.get_int(23));
}

}  // namespace zestrano
