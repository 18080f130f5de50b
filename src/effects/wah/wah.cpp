/*
 * A wah effect whose handlers write shared settings that wah() reads once per block into a
 * Settings and then filters sample by sample. Mono blocks run the left path over contiguous
 * samples. Stereo blocks first copy the left sweep state to the right path, then run the left path
 * over even samples and the right path over odd ones. get_parameters and put_parameters exchange
 * the four slider positions.
 */
#include "effects/wah/wah.h"

#include "common/gain_law.h"

namespace zestrano {

Twah_form::Twah_form() : Effect("Twah_form", "wah", 341, 291) {
    place(Label_Fc, 16, 8, 300, 16);
    place(ScrollBar_Fc, 16, 26, 309, 18);
    place(Label_res, 16, 54, 300, 16);
    place(ScrollBar_res, 16, 72, 309, 18);
    place(CheckRadioBox_Sweep_OnOff, 16, 100, 140, 20);
    place(Label_deviation, 16, 128, 300, 16);
    place(ScrollBar_deviation, 16, 146, 309, 18);
    place(Label_Speed, 16, 174, 300, 16);
    place(ScrollBar_Speed, 16, 192, 309, 18);
    place(Label_Level, 16, 220, 300, 16);
    place(ScrollBar_Level, 16, 238, 309, 18);

    ScrollBar_Fc.on_change = [this] { ScrollBar_FcChange(); };
    ScrollBar_res.on_change = [this] { ScrollBar_resChange(); };
    CheckRadioBox_Sweep_OnOff.on_click = [this] { CheckRadioBox_Sweep_OnOffClick(); };
    ScrollBar_deviation.on_change = [this] { ScrollBar_deviationChange(); };
    ScrollBar_Speed.on_change = [this] { ScrollBar_SpeedChange(); };
    ScrollBar_Level.on_change = [this] { ScrollBar_LevelChange(); };
}

// Position over 200: the default 10 gives 0.05, and the range 1..190 gives 0.005..0.95.
void Twah_form::ScrollBar_FcChange() { f_start = static_cast<float>(ScrollBar_Fc.position() / 200.0); }

// Position over 10: the default 30 gives 3.0, and the range 1..39 gives 0.1..3.9.
void Twah_form::ScrollBar_resChange() { res = ScrollBar_res.position() / 10.0; }

void Twah_form::CheckRadioBox_Sweep_OnOffClick() { sweep_on = CheckRadioBox_Sweep_OnOff.checked(); }

// Position over 200, the same scale as the start: the default 50 gives 0.25.
void Twah_form::ScrollBar_deviationChange() { f_stop = static_cast<float>(ScrollBar_deviation.position() / 200.0); }

void Twah_form::ScrollBar_SpeedChange() {
    // Per-sample ratio 1 + 6e-6 x position, so position 100 gives 1.0006. Falling uses the
    // reciprocal, so a downward leg takes as many samples as an upward one.
    const float up = static_cast<float>(1.0 + 6e-6 * ScrollBar_Speed.position());
    u = up;
    v = 1.0f / up;
}

void Twah_form::ScrollBar_LevelChange() { apply_centre50_gain(level, static_cast<float>(ScrollBar_Level.position())); }

namespace {

// One sample of one path: advance the sweep, then run the ladder at the swept
// cut-off times m (1.0 for mono and left, 1.1 for right). 64-bit throughout.
inline float wah_step(float x, double& f, float& r, Twah_form::Ladder& h, double m, const Twah_form::Settings& c) {
    // The test comes after the multiply, so f overshoots a bound by at most one step before
    // turning. Example: start 0.05, stop 0.25 and up 1.0006 give ln(5)/ln(1.0006), about 2683
    // samples per leg. With the sweep off, f stays where it last was.
    if (c.sweep) {
        f *= r;
        if (f < c.start) r = c.up;
        if (f > c.stop) r = c.down;
    }
    // Example: f 0.25 on the right path (m 1.1) gives k = 0.319.
    double k = 1.16 * f * m;
    if (k > Twah_form::kMaxK) k = Twah_form::kMaxK;
    // Feedback shrinks as k rises: at k = 1.16 it is 0.798 x res.
    const double fb = (1.0 - 0.15 * k * k) * c.res;
    // The input gain grows as k to the fourth: k = 1 gives 0.35013.
    const double g = (0.35013 * k * k) * (k * k);
    // Each stage computes y = x + 0.3 x[n-1] + pole x y[n-1]. At kMaxK the pole is -0.16.
    const double pole = 1.0 - k;
    // The feedback uses the fourth stage's output from the previous sample.
    h.in = static_cast<double>(x) - h.out4 * fb;
    h.in = h.in * g;
    // Each out uses the stage's stored input from the previous sample before that input is
    // overwritten. Swapping the two lines of any pair would drop the one-sample delay.
    h.out1 = h.in + 0.3 * h.in1 + pole * h.out1;
    h.in1 = h.in;
    h.out2 = h.out1 + 0.3 * h.in2 + pole * h.out2;
    h.in2 = h.out1;
    h.out3 = h.out2 + 0.3 * h.in3 + pole * h.out3;
    h.in3 = h.out2;
    h.out4 = h.out3 + 0.3 * h.in4 + pole * h.out4;
    h.in4 = h.out3;
    // Only the returned sample is scaled; the ladder state stays unscaled.
    return static_cast<float>(c.level * h.out4);
}

}  // namespace

// Each routine works on local copies of its path's state (so the compiler
// keeps them in registers while the samples are written) and stores them back.
void Twah_form::filter_fnc_1(std::int32_t frames, float* samples, const Settings& c) {
    double f = f_L;
    float r = r_L;
    Ladder h = left;
    for (std::int32_t i = 0; i < frames; ++i) samples[i] = wah_step(samples[i], f, r, h, 1.0, c);
    f_L = f;
    r_L = r;
    left = h;
}

// Stereo samples are interleaved L R, so the left path touches the even indices 0, 2, 4 and so on.
void Twah_form::filter_fnc_2(std::int32_t frames, float* samples, const Settings& c) {
    double f = f_L;
    float r = r_L;
    Ladder h = left;
    for (std::int32_t i = 0; i < frames; ++i) samples[2 * i] = wah_step(samples[2 * i], f, r, h, 1.0, c);
    f_L = f;
    r_L = r;
    left = h;
}

// Odd indices, with the cut-off raised by 1.1 and clamped at kMaxK inside wah_step.
void Twah_form::filter_fnc_3(std::int32_t frames, float* samples, const Settings& c) {
    double f = f_R;
    float r = r_R;
    Ladder h = right;
    for (std::int32_t i = 0; i < frames; ++i) samples[2 * i + 1] = wah_step(samples[2 * i + 1], f, r, h, 1.1, c);
    f_R = f;
    r_R = r;
    right = h;
}

// The sampling rate is ignored and the result is always 0. An empty or null block returns without
// touching any state.
std::int32_t Twah_form::wah(std::int32_t frames, std::int32_t, std::int32_t channels, float* samples) {
    if (frames <= 0 || samples == nullptr) return 0;
    // Each shared value is read once here, so the sample loops keep fixed settings even if a
    // handler writes during the block.
    const Settings c{sweep_on, f_start.load(), f_stop.load(), u, v, res, level.load()};
    // Any channel count other than 1 is treated as interleaved stereo.
    if (channels == 1) {
        filter_fnc_1(frames, samples, c);
        return 0;
    }
    // The right sweep restarts from the left sweep's state at every stereo block.
    f_R = f_L;
    // The copy must happen before filter_fnc_2, which advances f_L and r_L to the end of the
    // block.
    r_R = r_L;
    filter_fnc_2(frames, samples, c);
    filter_fnc_3(frames, samples, c);
    return 0;
}

// Words 0..3: positions of ScrollBar_Fc, ScrollBar_deviation, ScrollBar_Speed,
// ScrollBar_Level. The resonance and the sweep switch are not stored.
void Twah_form::get_parameters(ParameterRecord& record) {
    record.set_int(0, ScrollBar_Fc.position());
    record.set_int(1, ScrollBar_deviation.position());
    record.set_int(2, ScrollBar_Speed.position());
    record.set_int(3, ScrollBar_Level.position());
}

void Twah_form::put_parameters(const ParameterRecord& record) {
    // The indices mirror get_parameters. Resonance and the sweep switch keep whatever values they
    // already have.
    ScrollBar_Fc.set_position(record.get_int(0));
    ScrollBar_deviation.set_position(record.get_int(1));
    ScrollBar_Speed.set_position(record.get_int(2));
    ScrollBar_Level.set_position(record.get_int(3));
}

}  // namespace zestrano
