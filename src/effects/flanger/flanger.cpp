#include "effects/flanger/flanger.h"

#include <algorithm>
#include <cmath>

#include "common/gain_law.h"

namespace zestrano {

namespace {

// Limits for values read from a record, which may come from a damaged file:
// what the controls can produce. A tone of 1 or more makes the feedback loop
// grow without bound, and a speed far beyond the sliders' would move the read
// position by more than one wrap of the line per sample.
constexpr float kMinLevel = 0.02f, kMaxLevel = 2.0f;  // positions 1..100 / 50
constexpr float kMaxTone = 0.96f;                     // position 48 / 50
constexpr float kMaxSpeed = 0.02f;                    // position 100 x 0.0002, either sign

float record_float(const ParameterRecord& record, int word, float current, float lo, float hi) {
    return std::clamp(record.get_finite_float(word, current), lo, hi);
}

}  // namespace

Tflanger_form::Tflanger_form() : Effect("Tflanger_form", "Flanger", 291, 304), work_(kWorkFrames, 0.0f) {
    for (Channel* c : {&left_, &right_}) c->line.assign(kLineSize, 0.0f);
    // The chorus lines start with 1.0 in front: switching the chorus on for
    // the first time plays those out before the delayed flanger output.
    for (auto& line : chorus_line_) {
        line.assign(kChorusLineSize, 0.0f);
        std::fill_n(line.begin(), kChorusPrefill, 1.0f);
    }

    place(Label_Flanger_Level, 12, 8, 267, 14);
    place(ScrollBar_Flanger_Level, 12, 24, 267, 18);
    place(Label_Flanger_Speed, 12, 54, 267, 14);
    place(ScrollBar_Flanger_Speed, 12, 70, 267, 18);
    place(Label_Flanger_Speed_R, 12, 100, 267, 14);
    place(ScrollBar_Flanger_Speed_R, 12, 116, 267, 18);
    place(CheckRadioBox_Gang, 12, 140, 120, 20);
    place(Label_Flanger_Tone, 12, 168, 267, 14);
    place(ScrollBar_Flanger_Tone, 12, 184, 267, 18);
    place(RadioBox_Chorus, 12, 212, 120, 20);
    place(Label_ChorusTone, 12, 240, 267, 14);
    place(ScrollBar_ChorusTone, 12, 256, 267, 18);

    ScrollBar_Flanger_Level.on_change = [this] { ScrollBar_Flanger_LevelChange(); };
    ScrollBar_Flanger_Speed.on_change = [this] { ScrollBar_Flanger_SpeedChange(); };
    ScrollBar_Flanger_Speed_R.on_change = [this] { ScrollBar_Flanger_Speed_RChange(); };
    CheckRadioBox_Gang.on_click = [this] { CheckRadioBox_GangClick(); };
    ScrollBar_Flanger_Tone.on_change = [this] { ScrollBar_Flanger_ToneChange(); };
    ScrollBar_ChorusTone.on_change = [this] { ScrollBar_ChorusToneChange(); };
    RadioBox_Chorus.on_click = [this] { RadioBox_ChorusClick(); };
}

// --- handlers. A speed handler always stores a positive speed, so moving a
// speed slider restarts that sweep upwards. ---

void Tflanger_form::ScrollBar_Flanger_LevelChange() {
    level = static_cast<float>(ScrollBar_Flanger_Level.position() / 50.0);
}

void Tflanger_form::ScrollBar_Flanger_SpeedChange() {
    const int p = ScrollBar_Flanger_Speed.position();
    if (CheckRadioBox_Gang.checked()) ScrollBar_Flanger_Speed_R.set_position(p);
    speed_left = static_cast<float>(kSpeedPerStep * p);
    if (CheckRadioBox_Gang.checked()) speed_right = speed_left.load();
}

void Tflanger_form::ScrollBar_Flanger_Speed_RChange() {
    speed_right = static_cast<float>(kSpeedPerStep * ScrollBar_Flanger_Speed_R.position());
    if (CheckRadioBox_Gang.checked()) speed_right = speed_left.load();
}

void Tflanger_form::CheckRadioBox_GangClick() {
    if (CheckRadioBox_Gang.checked()) speed_right = speed_left.load();
}

void Tflanger_form::ScrollBar_Flanger_ToneChange() {
    const float tone = static_cast<float>(ScrollBar_Flanger_Tone.position() / 50.0);
    tone_left = tone;
    tone_right = tone;
}

void Tflanger_form::ScrollBar_ChorusToneChange() {
    float factor = 0.0f;
    if (!apply_centre50_gain(factor, static_cast<float>(ScrollBar_ChorusTone.position()))) return;
    // 167 samples at position 1, 1800 at 50, 19800 at 100; halves go to even.
    const auto length = static_cast<std::int32_t>(std::nearbyint(1800.0 * factor));
    chorus_length[0] = length;
    chorus_length[1] = length;
}

void Tflanger_form::RadioBox_ChorusClick() { chorus_on = RadioBox_Chorus.checked(); }

// --- processing ---

// Positions stay below the longest length the slider gives (19800), inside
// the line; a shortened length wraps a position beyond it after one step.
float Tflanger_form::delay_d(int k, float value) {
    float* line = chorus_line_[static_cast<std::size_t>(k)].data();
    std::int32_t& pos = chorus_position_[static_cast<std::size_t>(k)];
    const float out = line[pos];
    line[pos] = value;
    if (++pos >= chorus_length[static_cast<std::size_t>(k)].load()) pos = 0;
    return out;
}

void Tflanger_form::run_channel(Channel& c, Shared<float>& speed, float tone, int chorus, std::int32_t frames,
                                float* buffer) {
    const bool with_chorus = chorus_on.load();
    const double lvl = level.load();
    float* line = c.line.data();
    std::int32_t W = c.W, i0 = c.i0, i1 = c.i1;
    float R = c.R, y = c.y, s = c.s;

    for (std::int32_t i = 0; i < frames; ++i) {
        const float x = buffer[i];
        line[W] = static_cast<float>(static_cast<double>(tone) * y + x);
        const float f = static_cast<float>(static_cast<double>(R) - i0);
        float t = static_cast<float>((static_cast<double>(line[i1]) - line[i0]) * f + line[i0]);
        if (with_chorus) t = delay_d(chorus, t);
        y = t;
        if (++W >= kLineWrap) W -= kLineWrap;

        // Triangular sweep; the speed is read every sample so a handler's
        // new value takes effect at once, and written back only on a turn.
        float v = speed.load();
        s = static_cast<float>(static_cast<double>(s) + v);
        if (s > kSweepTop) speed = v = -v;
        if (s < 0.0f) speed = v = -v;

        // The read position runs 1 + v per sample against the write position's 1.
        R = static_cast<float>((static_cast<double>(R) + 1.0) + v);
        if (R >= static_cast<float>(kLineWrap)) R -= static_cast<float>(kLineWrap);
        if (R < 0.0f) R += static_cast<float>(kLineWrap);
        i0 = static_cast<std::int32_t>(R);
        if (i0 >= kLineWrap) i0 -= kLineWrap;
        if (i0 < 0) i0 += kLineWrap;
        i1 = i0 + 1;
        if (i1 >= kLineWrap) i1 -= kLineWrap;

        buffer[i] = static_cast<float>(x + t * lvl);
    }
    c.W = W;
    c.i0 = i0;
    c.i1 = i1;
    c.R = R;
    c.y = y;
    c.s = s;
}

void Tflanger_form::Flanger_RT(std::int32_t frames, float* buffer) {
    run_channel(left_, speed_left, tone_left, 0, frames, buffer);
}

void Tflanger_form::Flanger_RT1(std::int32_t frames, float* buffer) {
    run_channel(right_, speed_right, tone_right, 1, frames, buffer);
}

std::int32_t Tflanger_form::flanger(std::int32_t frames, std::int32_t, std::int32_t channels, float* samples) {
    if (frames <= 0 || samples == nullptr) return 0;
    if (channels == 1) {
        Flanger_RT(frames, samples);
        return 0;
    }
    float* w = work_.data();
    for (std::int32_t done = 0; done < frames; done += kWorkFrames) {
        const std::int32_t n = std::min<std::int32_t>(kWorkFrames, frames - done);
        float* block = samples + 2 * done;
        for (std::int32_t i = 0; i < n; ++i) w[i] = block[2 * i];
        Flanger_RT(n, w);
        for (std::int32_t i = 0; i < n; ++i) block[2 * i] = w[i];
        for (std::int32_t i = 0; i < n; ++i) w[i] = block[2 * i + 1];
        Flanger_RT1(n, w);
        for (std::int32_t i = 0; i < n; ++i) block[2 * i + 1] = w[i];
    }
    return 0;
}

// --- record: 0 level, 1..2 left / right speed with their signs, 3..4 left /
// right tone (float bits); 5 marker 117117; 6 chorus tone position; 7 low
// byte the chorus box; 8..11 level, speed, right speed, tone positions ---

void Tflanger_form::get_parameters(ParameterRecord& record) {
    record.set_float(0, level);
    record.set_float(1, speed_left);
    record.set_float(2, speed_right);
    record.set_float(3, tone_left);
    record.set_float(4, tone_right);
    record.set_int(5, kMarker);
    record.set_int(6, ScrollBar_ChorusTone.position());
    record.set_word_byte(7, 0, RadioBox_Chorus.checked() ? 1 : 0);
    record.set_int(8, ScrollBar_Flanger_Level.position());
    record.set_int(9, ScrollBar_Flanger_Speed.position());
    record.set_int(10, ScrollBar_Flanger_Speed_R.position());
    record.set_int(11, ScrollBar_Flanger_Tone.position());
}

// The stored values first (a negative speed, saved during a falling sweep,
// is kept), then the sliders, whose handlers overwrite a value only where a
// position changes; the chorus settings only behind the marker.
void Tflanger_form::put_parameters(const ParameterRecord& record) {
    level = record_float(record, 0, level, kMinLevel, kMaxLevel);
    speed_left = record_float(record, 1, speed_left, -kMaxSpeed, kMaxSpeed);
    speed_right = record_float(record, 2, speed_right, -kMaxSpeed, kMaxSpeed);
    tone_left = record_float(record, 3, tone_left, 0.0f, kMaxTone);
    tone_right = record_float(record, 4, tone_right, 0.0f, kMaxTone);
    ScrollBar_Flanger_Level.set_position(record.get_int(8));
    ScrollBar_Flanger_Speed.set_position(record.get_int(9));
    ScrollBar_Flanger_Speed_R.set_position(record.get_int(10));
    ScrollBar_Flanger_Tone.set_position(record.get_int(11));
    if (record.get_int(5) != kMarker) return;
    ScrollBar_ChorusTone.set_position(record.get_int(6));
    RadioBox_Chorus.set_checked(record.get_word_byte(7, 0) != 0);
}

}  // namespace zestrano
