/*
 * Scales audio by per-channel gains that the window thread sets from slider positions through
 * apply_centre50_gain and the audio thread reads in gain(). Mono blocks get only the mono gain.
 * Stereo blocks scale left and right separately and invert the right channel while air is nonzero.
 * With chorus on, the right channel then passes through a circular delay line whose length comes
 * from the chorus slider. get_parameters and put_parameters store the gains as float bits and the
 * slider and box states as integers, with a marker word guarding the chorus and Air fields.
 */
#include "effects/gain/gain.h"

#include <cmath>

#include "common/gain_law.h"

namespace zestrano {

Tgain_form::Tgain_form() : Effect("Tgain_form", "Gain", 306, 230) {
    // The line starts full of 1.0, so the first samples the chorus gives out are 1.0 rather than
    // silence until the cycle has been refilled.
    chorus_line.fill(1.0f);

    place(Label_Mono, 16, 10, 200, 16);
    place(ScrollBar_Gain_Mono, 16, 28, 274, 18);
    place(Label_Left, 16, 56, 200, 16);
    place(ScrollBar_Gain_Left, 16, 74, 274, 18);
    place(Label_Right, 16, 102, 200, 16);
    place(ScrollBar_Gain_Right, 16, 120, 274, 18);
    place(RadioBox_SimpleChorus, 16, 156, 116, 20);
    place(ScrollBar_SimpleChorus, 136, 158, 154, 18);
    place(CheckRadioBox_Air, 16, 192, 116, 20);

    ScrollBar_Gain_Left.on_change = [this] { ScrollBar_Gain_LeftChange(); };
    ScrollBar_Gain_Right.on_change = [this] { ScrollBar_Gain_RightChange(); };
    ScrollBar_Gain_Mono.on_change = [this] { ScrollBar_Gain_MonoChange(); };
    RadioBox_SimpleChorus.on_click = [this] { RadioBox_SimpleChorusClick(); };
    ScrollBar_SimpleChorus.on_change = [this] { ScrollBar_SimpleChorusChange(); };
    CheckRadioBox_Air.on_click = [this] { CheckRadioBox_AirClick(); };
}

void Tgain_form::ScrollBar_Gain_LeftChange() {
    apply_centre50_gain(gain_left, static_cast<float>(ScrollBar_Gain_Left.position()));
}

void Tgain_form::ScrollBar_Gain_RightChange() {
    apply_centre50_gain(gain_right, static_cast<float>(ScrollBar_Gain_Right.position()));
}

void Tgain_form::ScrollBar_Gain_MonoChange() {
    const int p = ScrollBar_Gain_Mono.position();
    ScrollBar_Gain_Left.set_position(p);
    ScrollBar_Gain_Right.set_position(p);
    // Only gain_mono is written here; the channel sliders are just moved to match.
    apply_centre50_gain(gain_mono, static_cast<float>(p));
}

void Tgain_form::RadioBox_SimpleChorusClick() { chorus_on = RadioBox_SimpleChorus.checked(); }

void Tgain_form::ScrollBar_SimpleChorusChange() {
    float factor = 0.0f;
    // When apply_centre50_gain reports false, the stored length stays as it was.
    if (!apply_centre50_gain(factor, static_cast<float>(ScrollBar_SimpleChorus.position()))) return;
    // Ties to even: position 39 gives 562.5 -> 562.
    chorus_length = static_cast<std::int32_t>(std::nearbyint(static_cast<double>(factor) * 1800.0));
}

void Tgain_form::CheckRadioBox_AirClick() { air = CheckRadioBox_Air.checked() ? 1.0f : 0.0f; }

float Tgain_form::chorus_step(float in) noexcept {
    // With a length above 14000 the index reaches kChorusWrap and is reset here, so the cycle is
    // 0..13999 and the delay is capped at 14000 samples.
    if (chorus_index >= kChorusWrap || chorus_index < 0) chorus_index = 0;
    const float out = chorus_line[static_cast<std::size_t>(chorus_index)];
    chorus_line[static_cast<std::size_t>(chorus_index)] = in;
    ++chorus_index;
    // A length L cycles positions 0..L-1, so each sample leaves L calls later; for example, L = 3
    // writes at 0, 1 and 2 and reads each back three steps on. L of 0 or 1 gives a one-sample
    // delay.
    if (chorus_index >= chorus_length) chorus_index = 0;
    return out;
}

// The rate argument is unused; a stereo buffer holds 2 * frames interleaved floats, left first.
std::int32_t Tgain_form::gain(std::int32_t frames, std::int32_t, std::int32_t channels, float* samples) {
    if (frames <= 0 || samples == nullptr) return 0;
    if (channels == 1) {
        // Each Shared value is read once, so a control change takes effect at a block boundary.
        const float g = gain_mono;
        for (std::int32_t i = 0; i < frames; ++i) samples[i] *= g;
        return 0;
    }
    const float gl = gain_left;
    const float gr = gain_right;
    // Any nonzero air inverts the right channel, before the right gain is applied.
    const float polarity = air.load() != 0.0f ? -1.0f : 1.0f;
    for (std::int32_t i = 0; i < frames; ++i) {
        samples[2 * i] *= gl;
        samples[2 * i + 1] = (polarity * samples[2 * i + 1]) * gr;
    }
    // While the chorus is off the line is not advanced, so switching it on again first replays the
    // samples held from before.
    if (chorus_on) {
        for (std::int32_t i = 0; i < frames; ++i) samples[2 * i + 1] = chorus_step(samples[2 * i + 1]);
    }
    return 0;
}

// Words: 0..2 factors (float bits), 3 marker, 4 chorus box (low byte),
// 5 chorus position, 6..8 mono/left/right positions, 9 Air box (low byte).
void Tgain_form::get_parameters(ParameterRecord& record) {
    record.set_float(0, gain_mono);
    record.set_float(1, gain_left);
    record.set_float(2, gain_right);
    record.set_int(3, kMarker);
    record.set_word_byte(4, 0, RadioBox_SimpleChorus.checked() ? 1 : 0);
    record.set_int(5, ScrollBar_SimpleChorus.position());
    record.set_int(6, ScrollBar_Gain_Mono.position());
    record.set_int(7, ScrollBar_Gain_Left.position());
    record.set_int(8, ScrollBar_Gain_Right.position());
    record.set_word_byte(9, 0, CheckRadioBox_Air.checked() ? 1 : 0);
}

void Tgain_form::put_parameters(const ParameterRecord& record) {
    // A non-finite stored float keeps the current gain. Slider positions load whatever the marker
    // holds. chorus_on, air and chorus_length are not written here, only the controls.
    gain_mono = record.get_finite_float(0, gain_mono);
    gain_left = record.get_finite_float(1, gain_left);
    gain_right = record.get_finite_float(2, gain_right);
    ScrollBar_Gain_Mono.set_position(record.get_int(6));
    ScrollBar_Gain_Left.set_position(record.get_int(7));
    ScrollBar_Gain_Right.set_position(record.get_int(8));
    if (record.get_int(3) != kMarker) return;
    ScrollBar_SimpleChorus.set_position(record.get_int(5));
    RadioBox_SimpleChorus.set_checked(record.get_word_byte(4, 0) != 0);
    CheckRadioBox_Air.set_checked(record.get_word_byte(9, 0) != 0);
}

}  // namespace zestrano
