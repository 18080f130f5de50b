#include "effects/comptortion/comptortion.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/gain_law.h"

namespace zestrano {

namespace {
constexpr int kRingSize = TCompTortion_form::kRingTop + 1;

// x^B for x >= 0 and B in 1..2 (0^B = 0). exp2(B log2 x) costs two thirds
// of std::pow here, and its relative error (~1e-15) is far below the float
// rounding that the gain law's result goes through.
inline double power(double x, double b) noexcept { return x > 0.0 ? std::exp2(b * std::log2(x)) : 0.0; }

// Position `back` samples behind `position` on the ring.
inline std::int32_t behind(std::int32_t position, std::int32_t back) noexcept {
    const std::int32_t p = position - back;
    return p < 0 ? p + kRingSize : p;
}
}  // namespace

// Window: 481 x 218, centred on the desktop, no border icons. Two columns of
// labelled scroll bars.
TCompTortion_form::TCompTortion_form() : Effect("TCompTortion_form", "Compressor-Distortion", 481, 218) {
    place(Label_Drive, 16, 8, 210, 16);
    place(ScrollBar_Drive, 16, 26, 210, 18);
    place(Label_Level, 16, 58, 210, 16);
    place(SkinScroll_Level, 16, 76, 210, 18);
    place(Label_Crunch, 16, 108, 210, 16);
    place(ScrollBar_Popravka, 16, 126, 210, 18);
    place(Label_Sharp, 16, 158, 210, 16);
    place(ScrollBar_Sharp, 16, 176, 210, 18);
    place(Label_Distortion, 255, 8, 210, 16);
    place(ScrollBar_Distortion, 255, 26, 210, 18);
    place(Label_Softness, 255, 58, 210, 16);
    place(ScrollBar_Softness2, 255, 76, 210, 18);
    place(Label_Color, 255, 108, 210, 16);
    place(ScrollBar_Color, 255, 126, 210, 18);

    ScrollBar_Drive.on_change = [this] { ScrollBar_DriveChange(); };
    SkinScroll_Level.on_change = [this] { SkinScroll_LevelChange(); };
    ScrollBar_Popravka.on_change = [this] { ScrollBar_PopravkaChange(); };
    ScrollBar_Sharp.on_change = [this] { ScrollBar_SharpChange(); };
    ScrollBar_Distortion.on_change = [this] { ScrollBar_DistortionChange(); };
    ScrollBar_Softness2.on_change = [this] { ScrollBar_Softness2Change(); };
    ScrollBar_Color.on_change = [this] { ScrollBar_ColorChange(); };
}

void TCompTortion_form::ScrollBar_DriveChange() {
    apply_centre50_gain(drive_gain, static_cast<float>(ScrollBar_Drive.position()));
}

void TCompTortion_form::SkinScroll_LevelChange() {
    apply_centre50_gain(level_gain, static_cast<float>(SkinScroll_Level.position()));
}

void TCompTortion_form::ScrollBar_PopravkaChange() {
    apply_centre50_gain(crunch_gain, static_cast<float>(ScrollBar_Popravka.position()));
}

// 1 -> 5e8 (soft knee) ... 50 -> 1e7.
void TCompTortion_form::ScrollBar_SharpChange() {
    knee = static_cast<float>((51.0 - ScrollBar_Sharp.position()) * 1e7);
}

// 0 -> B = 2 (gain law is 1 everywhere) ... 100 -> B = 1 (hardest).
void TCompTortion_form::ScrollBar_DistortionChange() {
    exponent = static_cast<float>((100.0 - ScrollBar_Distortion.position()) / 100.0 + 1.0);
}

void TCompTortion_form::ScrollBar_Softness2Change() {
    busy.store(1);
    const std::int32_t n = 101 - 2 * ScrollBar_Softness2.position();
    window_length = n;
    build_length = n;
    build_serial.fetch_add(1);
    busy.store(0);
}

void TCompTortion_form::ScrollBar_ColorChange() {
    double c = std::sqrt(ScrollBar_Color.position() / 100.0);
    if (c > 0.999) c = 0.999;
    if (c < 0.001) c = 0.001;
    split_coefficient = static_cast<float>(c);
}

// Every position goes back to the start and the level sums restart; the
// rings keep their content.
void TCompTortion_form::apply_pending_build() noexcept {
    const std::uint32_t serial = build_serial.load();
    if (serial == applied_serial) return;
    applied_serial = serial;
    const std::int32_t n = std::clamp<std::int32_t>(build_length, 1, 101);
    for (Channel* ch : {&left, &right}) {
        ch->write_position = kStartPosition;
        ch->centre_tap = (n - 1) / 2;
        ch->oldest_tap = n;
        ch->level_sum = 0.001f;
    }
}

// One-pole low-pass: s <- c s + (1 - c) value; the low band is s.
inline float TCompTortion_form::FNC(float value, float& state, double c) noexcept {
    state = static_cast<float>(c * state + (1.0 - c) * value);
    return state;
}

inline void TCompTortion_form::begin_Comp_Tortion(Channel& ch) noexcept {
    if (ch.level_sum < kLevelFloor) ch.level_sum = kLevelFloor;
}

inline float TCompTortion_form::Comp_Tortion(Channel& ch, float value, const Settings& s) noexcept {
    std::int32_t w = ch.write_position + 1;
    if (w > kRingTop) w = 0;
    ch.write_position = w;
    const float t = static_cast<float>(value * s.drive);
    ch.ring[static_cast<std::size_t>(w)] = t;

    const float oldest = ch.ring[static_cast<std::size_t>(behind(w, ch.oldest_tap))];
    float level = static_cast<float>(std::fabs(t) + static_cast<double>(ch.level_sum) - std::fabs(oldest));
    if (level < kLevelFloor) level = kLevelFloor;
    ch.level_sum = level;

    const double d = ch.ring[static_cast<std::size_t>(behind(w, ch.centre_tap))];
    double g;
    if (s.length > 1) {
        const double a = static_cast<float>(level / static_cast<double>(s.length) * s.crunch);
        g = static_cast<float>((power(a, s.exponent) + s.knee) / (a * a + s.knee));
    } else {
        // A window of one sample: a static curve on the sample itself.
        g = static_cast<float>((power(std::fabs(d), s.exponent) + s.knee) / (d * d + s.knee));
    }
    return static_cast<float>(s.level * d * g);
}

void TCompTortion_form::process_mono(float* samples, std::int32_t frames, const Settings& s) noexcept {
    begin_Comp_Tortion(left);
    for (std::int32_t i = 0; i < frames; ++i) {
        float& x = samples[i];
        const float low = FNC(x, left.split_state, s.split);
        const float high = x - low;  // only the high band goes on
        x = Comp_Tortion(left, high, s);
    }
}

std::int32_t TCompTortion_form::CompTortion(std::int32_t frames, std::int32_t, std::int32_t channels, float* samples) {
    if (busy.load() != 0) return 0;
    if (frames <= 0 || samples == nullptr) return 0;
    apply_pending_build();
    const Settings s{drive_gain.load(),  level_gain.load(),        knee.load(),         exponent.load(),
                     crunch_gain.load(), split_coefficient.load(), window_length.load()};
    if (channels == 1) {
        process_mono(samples, frames, s);
        return 0;
    }
    // The channels share no state, so both go through one loop (the same
    // result as left first, then right, with twice the work in flight).
    begin_Comp_Tortion(left);
    begin_Comp_Tortion(right);
    for (std::int32_t i = 0; i < frames; ++i) {
        float& l = samples[2 * static_cast<std::ptrdiff_t>(i)];
        float& r = samples[2 * static_cast<std::ptrdiff_t>(i) + 1];
        const float low_l = FNC(l, left.split_state, s.split);
        const float low_r = FNC(r, right.split_state, s.split);
        l = Comp_Tortion(left, l - low_l, s);
        r = Comp_Tortion(right, r - low_r, s);
    }
    return 0;
}

// Words: 0 gD, 1 gL, 2 K, 3 B, 4 gC (float bits), 5 N, 6 c (float bits),
// 7..13 positions of Drive, Level, Sharp, Distortion, Crunch, Softness, Color.
void TCompTortion_form::get_parameters(ParameterRecord& record) {
    record.set_float(0, drive_gain);
    record.set_float(1, level_gain);
    record.set_float(2, knee);
    record.set_float(3, exponent);
    record.set_float(4, crunch_gain);
    record.set_int(5, window_length);
    record.set_float(6, split_coefficient);
    record.set_int(7, ScrollBar_Drive.position());
    record.set_int(8, SkinScroll_Level.position());
    record.set_int(9, ScrollBar_Sharp.position());
    record.set_int(10, ScrollBar_Distortion.position());
    record.set_int(11, ScrollBar_Popravka.position());
    record.set_int(12, ScrollBar_Softness2.position());
    record.set_int(13, ScrollBar_Color.position());
}

// The stored words are taken as they are, limited to what the controls can
// produce where a value outside would make the output infinite or NaN (a
// negative crunch gives a^B of a negative number, an exponent above 2 grows
// without bound, c above 1 makes the split filter unstable). Controls set
// afterwards recompute their field only when their position changes.
void TCompTortion_form::put_parameters(const ParameterRecord& record) {
    const float min_gain = centre50_gain(0.0f), max_gain = centre50_gain(100.0f);
    auto gain_word = [&](int word, float current) {
        return std::clamp(record.get_finite_float(word, current), min_gain, max_gain);
    };
    drive_gain = gain_word(0, drive_gain);
    level_gain = gain_word(1, level_gain);
    float k = record.get_finite_float(2, knee);
    // Zero, negative and subnormal knees (flushed to zero while audio runs)
    // would let the gain law divide zero by zero.
    if (k < std::numeric_limits<float>::min()) k = kSmallestKnee;
    knee = k;
    exponent = std::clamp(record.get_finite_float(3, exponent), 1.0f, 2.0f);
    crunch_gain = gain_word(4, crunch_gain);
    window_length = record.get_int(5);
    split_coefficient = std::clamp(record.get_finite_float(6, split_coefficient), 0.001f, 0.999f);

    ScrollBar_Drive.set_position(record.get_int(7));
    SkinScroll_Level.set_position(record.get_int(8));
    ScrollBar_Sharp.set_position(record.get_int(9));
    ScrollBar_Distortion.set_position(record.get_int(10));
    ScrollBar_Popravka.set_position(record.get_int(11));
    ScrollBar_Softness2.set_position(record.get_int(12));
    ScrollBar_Color.set_position(record.get_int(13));
}

}  // namespace zestrano
