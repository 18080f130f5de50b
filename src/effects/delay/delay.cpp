#include "effects/delay/delay.h"

#include <algorithm>

namespace zestrano {

TDelay_form::TDelay_form() : Effect("TDelay_form", "Delay", 266, 245) {
    for (Channel* c : {&left_, &right_}) {
        c->line.assign(kLineSize, 0.0f);
        c->work.assign(kWorkFrames, 0.0f);
    }

    place(Label_Delay_Time, 12, 8, 242, 14);
    place(ScrollBar_Delay_Time, 12, 24, 242, 18);
    place(Label_Delay_Decay, 12, 60, 242, 14);
    place(ScrollBar_Delay_Decay, 12, 76, 242, 18);
    place(Label_Delay_Gain, 12, 112, 242, 14);
    place(ScrollBar_Delay_Gain, 12, 128, 242, 18);
    place(Label_Delay_I_Gain, 12, 164, 242, 14);
    place(ScrollBar_Delay_I_Gain, 12, 180, 242, 18);
    place(CheckRadioBox_Small_Flanger, 12, 214, 140, 20);

    ScrollBar_Delay_Time.on_change = [this] { ScrollBar_Delay_TimeChange(); };
    ScrollBar_Delay_Decay.on_change = [this] { ScrollBar_Delay_DecayChange(); };
    ScrollBar_Delay_Gain.on_change = [this] { ScrollBar_Delay_GainChange(); };
    ScrollBar_Delay_I_Gain.on_change = [this] { ScrollBar_Delay_I_GainChange(); };
    CheckRadioBox_Small_Flanger.on_click = [this] { CheckRadioBox_Small_FlangerClick(); };

    // The creation settings come from moving the sliders away from the window
    // description's positions, so every handler runs: a = 39000 samples,
    // decay 0.45 (weighted first with the description's echo gain 0.45),
    // output gain 0.65, echo gain 0.85.
    ScrollBar_Delay_Time.set_position(75);
    ScrollBar_Delay_Decay.set_position(45);
    ScrollBar_Delay_Gain.set_position(65);
    ScrollBar_Delay_I_Gain.set_position(85);
}

// --- handlers ---

void TDelay_form::ScrollBar_Delay_TimeChange() { delay_a = kSamplesPerStep * ScrollBar_Delay_Time.position(); }

void TDelay_form::ScrollBar_Delay_DecayChange() { recompute_tap_weights(); }

void TDelay_form::ScrollBar_Delay_GainChange() {
    output_gain = static_cast<float>(ScrollBar_Delay_Gain.position() / 100.0);
}

void TDelay_form::ScrollBar_Delay_I_GainChange() { recompute_tap_weights(); }

void TDelay_form::CheckRadioBox_Small_FlangerClick() { modulated = CheckRadioBox_Small_Flanger.checked() ? 1 : 0; }

// d[j] = echo gain x decay^j in 32-bit steps, from both sliders' current
// positions. The weights are written one after another, so a block may mix
// old and new ones.
void TDelay_form::recompute_tap_weights() {
    const float gain = static_cast<float>(ScrollBar_Delay_I_Gain.position() / 100.0);
    const float ratio = static_cast<float>(ScrollBar_Delay_Decay.position() / 100.0);
    echo_gain = gain;
    decay = ratio;
    std::array<float, kTaps> d{};
    d[0] = 1.0f;
    for (int j = 1; j < kTaps; ++j) d[j] = d[j - 1] * ratio;
    for (int j = 0; j < kTaps; ++j) tap_weights[j] = d[j] * gain;
}

// --- processing ---

// Per sample x: line[w] = x; the modulation clock steps; acc = x plus the
// five taps line[r] d[j], rounded to 32 bits after each addition; the sample
// becomes output gain x acc; w advances. The buffer is worked through in
// stretches in which the tap shift stays put and neither w nor any tap index
// wraps, so every tap reads a contiguous run of the line.
template <bool Right>
void TDelay_form::run_channel(Channel& c, std::int32_t frames, std::int32_t a) {
    const bool shifted = modulated.load() != 0;
    double d[kTaps];
    std::int32_t back[kTaps];  // how far behind w each tap reads, before the shift
    for (int j = 0; j < kTaps; ++j) {
        d[j] = tap_weights[j].load();
        // Right taps sit half a delay earlier (a/2 truncated), except in the modulated mode.
        back[j] = (Right && !shifted) ? a * j + a / 2 : a * (j + 1);
    }
    const double out_gain = output_gain.load();
    float* line = c.line.data();
    float* buffer = c.work.data();

    for (std::int32_t i = 0; i < frames;) {
        // The clock runs in both modes: m walks a triangle between -1 and
        // 601, one step per 128 samples (a full cycle every 154112 samples).
        if (++c.counter == kModulationPeriod) {
            c.counter = 0;
            c.m += c.direction;
        }
        if (c.m > kModulationTop) c.direction = -1;
        if (c.m < 0) c.direction = 1;

        // This sample and the following ones up to the clock's next step share the shift.
        std::int32_t stretch = std::min(frames - i, kModulationPeriod - c.counter);
        stretch = std::min(stretch, kLineSize - c.w);
        const std::int32_t shift = shifted ? c.m : 0;
        const float* tap[kTaps];
        for (int j = 0; j < kTaps; ++j) {
            std::int32_t r = c.w - back[j] + shift;
            if (r < 0)
                r += kLineSize;
            else if (r >= kLineSize)  // a shift beyond a short delay reads ahead of w
                r -= kLineSize;
            stretch = std::min(stretch, kLineSize - r);
            tap[j] = line + r;
        }

        float* in = line + c.w;
        float* b = buffer + i;
        for (std::int32_t t = 0; t < stretch; ++t) {
            const float x = b[t];
            in[t] = x;
            float acc = x;
#pragma GCC unroll 5
            for (int j = 0; j < kTaps; ++j) acc = static_cast<float>(acc + tap[j][t] * d[j]);
            b[t] = static_cast<float>(out_gain * acc);
        }

        c.counter += stretch - 1;  // the clock steps of the stretch's later samples
        c.w += stretch;
        if (c.w >= kLineSize) c.w = 0;
        i += stretch;
    }
}

void TDelay_form::Delay_RT(std::int32_t frames, std::int32_t a) { run_channel<false>(left_, frames, a); }

void TDelay_form::Delay_RT1(std::int32_t frames, std::int32_t a) { run_channel<true>(right_, frames, a); }

std::int32_t TDelay_form::Delay(std::int32_t frames, std::int32_t, std::int32_t channels, float* samples) {
    if (frames <= 0 || samples == nullptr) return 0;
    const std::int32_t a = delay_a;
    for (std::int32_t done = 0; done < frames; done += kWorkFrames) {
        const std::int32_t n = std::min<std::int32_t>(kWorkFrames, frames - done);
        if (channels == 1) {
            float* block = samples + done;
            std::copy_n(block, n, left_.work.data());
            Delay_RT(n, a);
            std::copy_n(left_.work.data(), n, block);
        } else {
            float* block = samples + 2 * done;
            for (std::int32_t i = 0; i < n; ++i) left_.work[static_cast<std::size_t>(i)] = block[2 * i];
            Delay_RT(n, a);
            for (std::int32_t i = 0; i < n; ++i) block[2 * i] = left_.work[static_cast<std::size_t>(i)];
            for (std::int32_t i = 0; i < n; ++i) right_.work[static_cast<std::size_t>(i)] = block[2 * i + 1];
            Delay_RT1(n, a);
            for (std::int32_t i = 0; i < n; ++i) block[2 * i + 1] = right_.work[static_cast<std::size_t>(i)];
        }
    }
    return 0;
}

// --- record: words 0..3 slider positions (time, decay, gain, echo gain),
// word 4 low byte the "  Ping pong" box; no marker ---

void TDelay_form::get_parameters(ParameterRecord& record) {
    record.set_int(0, ScrollBar_Delay_Time.position());
    record.set_int(1, ScrollBar_Delay_Decay.position());
    record.set_int(2, ScrollBar_Delay_Gain.position());
    record.set_int(3, ScrollBar_Delay_I_Gain.position());
    record.set_word_byte(4, 0, CheckRadioBox_Small_Flanger.checked() ? 1 : 0);
}

void TDelay_form::put_parameters(const ParameterRecord& record) {
    ScrollBar_Delay_Time.set_position(record.get_int(0));
    ScrollBar_Delay_Decay.set_position(record.get_int(1));
    ScrollBar_Delay_Gain.set_position(record.get_int(2));
    ScrollBar_Delay_I_Gain.set_position(record.get_int(3));
    CheckRadioBox_Small_Flanger.set_checked(record.get_word_byte(4, 0) != 0);
}

}  // namespace zestrano
