#include "effects/eq8/eq8.h"

#include <cmath>
#include <numbers>

#include "common/gain_law.h"

namespace zestrano {

namespace {

// Band centres and widths (Hz), the same for both sets.
constexpr std::array<float, TEQ8_form::kBands> kBandCentre{62, 125, 250, 425, 850, 1700, 3400, 5500, 8000};
constexpr std::array<float, TEQ8_form::kBands> kBandWidth{40, 100, 200, 400, 800, 1200, 2000, 4000, 3500};

constexpr float kDesignRate = 48000.0f;  // Hz
constexpr long double kPi = std::numbers::pi_v<long double>;

// Smoothing coefficient of a column's "H" slider: sqrt(position / 100) kept
// within 0.001..0.999, so the one-pole smoother always stays stable.
float smoothing(int position) {
    double d = std::sqrt(position / 100.0);
    if (d > 0.999) d = 0.999;
    if (d < 0.001) d = 0.001;
    return static_cast<float>(d);
}

// Output gain of a column's "G" slider; the top (position 0) is loudest.
float output_gain(int position) { return static_cast<float>(0.1 * centre50_gain(static_cast<float>(100 - position))); }

void init_band_set(TEQ8_form::BandSet& set, float rate) {
    for (int k = 0; k < TEQ8_form::kBands; ++k) {
        set.gain[k] = 10.0f;
        set.fc[k] = kBandCentre[k];
        set.bw[k] = kBandWidth[k];
        const long double fl = (set.fc[k] - set.bw[k] / 2.0L) / rate;
        const long double fh = (set.fc[k] + set.bw[k] / 2.0L) / rate;
        const long double C = std::cos(kPi * (fh - fl)) / std::sin(kPi * (fh - fl));
        const long double D = std::cos(kPi * (fh + fl)) / std::cos(kPi * (fh - fl));
        set.a0[k] = static_cast<float>(C + 1.0L);
        set.a1[k] = static_cast<float>(-2.0L * D * C);
        set.a2[k] = static_cast<float>(C - 1.0L);
    }
    set.G = 0.1f;
}

// Band gain from a = 101 - slider position (1..101): ten times the centre-50
// law of a, so the slider's middle gives 12.0 and the top 112.0.
float band_gain(int a) { return static_cast<float>(10.0 * static_cast<double>(centre50_gain(static_cast<float>(a)))); }

}  // namespace

TEQ8_form::TEQ8_form() : Effect("TEQ8_form", "8 bands Equalizer and Filters", 537, 496) {
    // Two columns of ten vertical sliders (G, bands 1..8, H) with their labels.
    place(CheckRadioBox_EQ8_OnOff, 10, 8, 120, 20);
    place(Gang, 280, 8, 120, 20);
    const auto left = left_column();
    const auto right = right_column();
    for (int k = 1; k < kBands; ++k) {
        left_band_sliders[k] = left[k];
        right_band_sliders[k] = right[k];
    }
    for (int i = 0; i < 10; ++i) {
        place(*left[i], 14 + 24 * i, 32, 16, 160);
        place(left_labels[i], 10 + 24 * i, 196, 24, 14);
        place(*right[i], 284 + 24 * i, 32, 16, 160);
        place(right_labels[i], 280 + 24 * i, 196, 24, 14);
    }
    place(Reset_Left, 10, 216, 115, 24);
    place(Copy_Left_to_Right, 130, 216, 130, 24);
    place(Reset_Right, 280, 216, 115, 24);
    place(Copy_Right_to_Left, 400, 216, 130, 24);

    // The additional filters: high-pass and ladder low-pass on the left,
    // shelf, speaker simulator and low cut on the right.
    place(Label_LPF_1, 10, 252, 250, 14);
    place(ScrollBar_LPF_1, 10, 268, 250, 16);
    place(Label_Q, 10, 290, 250, 14);
    place(ScrollBar_Q, 10, 306, 250, 16);
    place(CheckRadioBox_FVC_OnOff, 10, 328, 150, 20);
    place(Label_fnc_FC, 10, 356, 250, 14);
    place(ScrollBar_fnc_FC, 10, 372, 250, 16);
    place(Label_fnc_res, 10, 394, 250, 14);
    place(ScrollBar_fnc_res, 10, 410, 250, 16);
    place(CheckRadioBox_FNC_OnOff, 10, 432, 150, 20);
    place(Label_Shelf_fvc_F, 280, 252, 250, 14);
    place(ScrollBar_Shelf_fvc_F, 280, 268, 250, 16);
    place(Label_Shelf_fvc_G, 280, 290, 250, 14);
    place(ScrollBar_Shelf_fvc_G, 280, 306, 250, 16);
    place(CheckRadioBox_Shelf, 280, 328, 150, 20);
    place(Label_fnc_2000, 280, 356, 250, 14);
    place(ScrollBar_fnc_2000, 280, 372, 250, 16);
    place(CheckRadioBox_fnc_2000_OnOff, 280, 394, 150, 20);
    place(CheckRadioBox_Filter_Notch, 280, 432, 150, 20);

    ScrollBar_EQ8G.on_change = [this] { ScrollBar_EQ8GChange(); };
    ScrollBar_EQ8_FNC_LM.on_change = [this] { ScrollBar_EQ8_FNC_LMChange(); };
    ScrollBar_EQ8GR.on_change = [this] { ScrollBar_EQ8GRChange(); };
    ScrollBar_EQ8_FNC_R.on_change = [this] { ScrollBar_EQ8_FNC_RChange(); };
    for (int k = 1; k < kBands; ++k) {
        left_band_sliders[k]->on_change = [this, k] { left_band_change(k); };
        right_band_sliders[k]->on_change = [this, k] { right_band_change(k); };
    }
    Reset_Left.on_click = [this] { Reset_LeftClick(); };
    Copy_Left_to_Right.on_click = [this] { Copy_Left_to_RightClick(); };
    Reset_Right.on_click = [this] { Reset_RightClick(); };
    Copy_Right_to_Left.on_click = [this] { Copy_Right_to_LeftClick(); };
    CheckRadioBox_EQ8_OnOff.on_click = [this] { CheckRadioBox_EQ8_OnOffClick(); };
    Gang.on_click = [this] { CheckRadioBox_EQ8_OnOffClick(); };

    ScrollBar_LPF_1.on_change = [this] { ScrollBar_LPF_1Change(); };
    ScrollBar_Q.on_change = [this] { ScrollBar_QChange(); };
    CheckRadioBox_FVC_OnOff.on_click = [this] { CheckRadioBox_FVC_OnOffClick(); };
    ScrollBar_fnc_FC.on_change = [this] { ScrollBar_fnc_FCChange(); };
    ScrollBar_fnc_res.on_change = [this] { ScrollBar_fnc_resChange(); };
    CheckRadioBox_FNC_OnOff.on_click = [this] { CheckRadioBox_FNC_OnOffClick(); };
    ScrollBar_Shelf_fvc_F.on_change = [this] { ScrollBar_Shelf_fvc_FChange(); };
    ScrollBar_Shelf_fvc_G.on_change = [this] { ScrollBar_Shelf_fvc_GChange(); };
    CheckRadioBox_Shelf.on_click = [this] { CheckRadioBox_ShelfClick(); };
    ScrollBar_fnc_2000.on_change = [this] { ScrollBar_fnc_2000Change(); };
    CheckRadioBox_fnc_2000_OnOff.on_click = [this] { CheckRadioBox_fnc_2000_OnOffClick(); };
    CheckRadioBox_Filter_Notch.on_click = [this] { CheckRadioBox_Filter_NotchClick(); };

    // The window's creation: the filter stages' coefficients for 100 Hz and
    // 2500 Hz at the sampling-frequency field (48000 Hz now), speaker row 0.
    recalc_a_fvc_1(fs, F_hp);
    recalc_a_fvcs_1(fs);
    const SpeakerRow& row = kSpeakerTable[0];
    GAIN = row.GAIN;
    c0 = row.c0;
    c1 = row.c1;
    c2 = row.c2;
    c3 = row.c3;
    c4 = row.c4;
}

void TEQ8_form::write_create_defaults() {
    left_set.count = kBands;
    right_set.count = kBands;
    d_mono = 0.0f;
    s_mono = 0.0f;
    d_left = 0.0f;
    s_left = 0.0f;
    d_right = 0.0f;
    s_right = 0.0f;
    init_pre_EQ_dsp(kDesignRate);
    init_post_EQ_dsp(kDesignRate);
}

void TEQ8_form::init_pre_EQ_dsp(float rate) {
    init_band_set(left_set, rate);
    fs = rate;
}

void TEQ8_form::init_post_EQ_dsp(float rate) {
    init_band_set(right_set, rate);
    fs = rate;
}

void TEQ8_form::pre_EQ_setup(int band, int a) { left_set.gain[band] = band_gain(a); }

void TEQ8_form::post_EQ_setup(int band, int a) { right_set.gain[band] = band_gain(a); }

// --- equaliser handlers: the left column copies to the right while Gang is
// checked; the right column never copies back ---

void TEQ8_form::ScrollBar_EQ8GChange() {
    left_set.G = output_gain(ScrollBar_EQ8G.position());
    if (Gang.checked()) ScrollBar_EQ8GR.set_position(ScrollBar_EQ8G.position());
}

void TEQ8_form::left_band_change(int band) {
    const int position = left_band_sliders[band]->position();
    pre_EQ_setup(band, 101 - position);
    if (Gang.checked()) right_band_sliders[band]->set_position(position);
}

void TEQ8_form::ScrollBar_EQ8_FNC_LMChange() {
    const float d = smoothing(ScrollBar_EQ8_FNC_LM.position());
    d_mono = d;
    d_left = d;
    if (Gang.checked()) ScrollBar_EQ8_FNC_R.set_position(ScrollBar_EQ8_FNC_LM.position());
}

void TEQ8_form::ScrollBar_EQ8GRChange() { right_set.G = output_gain(ScrollBar_EQ8GR.position()); }

void TEQ8_form::right_band_change(int band) { post_EQ_setup(band, 101 - right_band_sliders[band]->position()); }

void TEQ8_form::ScrollBar_EQ8_FNC_RChange() { d_right = smoothing(ScrollBar_EQ8_FNC_R.position()); }

void TEQ8_form::Reset_LeftClick() {
    ScrollBar_EQ8G.set_position(50);
    for (int k = 1; k < kBands; ++k) left_band_sliders[k]->set_position(50);
    ScrollBar_EQ8_FNC_LM.set_position(0);
}

void TEQ8_form::Copy_Left_to_RightClick() {
    ScrollBar_EQ8GR.set_position(ScrollBar_EQ8G.position());
    for (int k = 1; k < kBands; ++k) right_band_sliders[k]->set_position(left_band_sliders[k]->position());
    ScrollBar_EQ8_FNC_R.set_position(ScrollBar_EQ8_FNC_LM.position());
}

void TEQ8_form::Reset_RightClick() {
    ScrollBar_EQ8GR.set_position(50);
    for (int k = 1; k < kBands; ++k) right_band_sliders[k]->set_position(50);
    ScrollBar_EQ8_FNC_R.set_position(0);
}

void TEQ8_form::Copy_Right_to_LeftClick() {
    ScrollBar_EQ8G.set_position(ScrollBar_EQ8GR.position());
    for (int k = 1; k < kBands; ++k) left_band_sliders[k]->set_position(right_band_sliders[k]->position());
    ScrollBar_EQ8_FNC_LM.set_position(ScrollBar_EQ8_FNC_R.position());
}

void TEQ8_form::CheckRadioBox_EQ8_OnOffClick() { eq_on = CheckRadioBox_EQ8_OnOff.checked(); }

// --- additional filter handlers ---

void TEQ8_form::recalc_a_fvc_1(float rate, float F) {
    // A rate that cannot carry the cut-off would give non-finite coefficients
    // (tan at or past pi/2); the filter then keeps the ones it has.
    if (!(rate > 2.0f * F)) return;
    const long double c = std::tan(kPi * F / rate);
    const long double r = r_hp.load();
    A0 = static_cast<float>(c * c + r * c + 1.0L);
    A1 = static_cast<float>(c * c - 2.0L);
    A2 = static_cast<float>(c * c - r * c + 1.0L);
}

void TEQ8_form::recalc_a_fvcs_1(float rate) {
    r_sh = 1.41f;
    const float F = F_sh;
    if (!(rate > 2.0f * F)) return;
    const long double c = std::tan(kPi * F / rate);
    const long double r = r_sh.load();
    B0 = static_cast<float>(c * c + r * c + 1.0L);
    B1 = static_cast<float>(c * c - 2.0L);
    B2 = static_cast<float>(c * c - r * c + 1.0L);
}

void TEQ8_form::ScrollBar_LPF_1Change() {
    F_hp = static_cast<float>(ScrollBar_LPF_1.position());
    recalc_a_fvc_1(kDesignRate, F_hp);
}

// The only handler that brings the block's sampling frequency into a stage.
void TEQ8_form::ScrollBar_QChange() {
    r_hp = static_cast<float>(1.41 / ScrollBar_Q.position());
    recalc_a_fvc_1(fs, F_hp);
}

void TEQ8_form::CheckRadioBox_FVC_OnOffClick() { fvc_on = CheckRadioBox_FVC_OnOff.checked(); }

void TEQ8_form::ScrollBar_fnc_FCChange() { F_lp = ScrollBar_fnc_FC.position() / 100.0; }

void TEQ8_form::ScrollBar_fnc_resChange() { R_lp = ScrollBar_fnc_res.position() / 10.0; }

void TEQ8_form::CheckRadioBox_FNC_OnOffClick() { fnc_on = CheckRadioBox_FNC_OnOff.checked(); }

void TEQ8_form::ScrollBar_Shelf_fvc_FChange() {
    F_sh = static_cast<float>(50 * ScrollBar_Shelf_fvc_F.position());
    recalc_a_fvcs_1(kDesignRate);
}

void TEQ8_form::ScrollBar_Shelf_fvc_GChange() { g_sh = static_cast<float>(ScrollBar_Shelf_fvc_G.position() / 10.0); }

void TEQ8_form::CheckRadioBox_ShelfClick() { shelf_on = CheckRadioBox_Shelf.checked(); }

void TEQ8_form::ScrollBar_fnc_2000Change() {
    const int position = ScrollBar_fnc_2000.position();
    if (position < 0 || position >= static_cast<int>(kSpeakerTable.size())) return;
    const SpeakerRow& row = kSpeakerTable[static_cast<std::size_t>(position)];
    GAIN = row.GAIN;
    c0 = row.c0;
    c1 = row.c1;
    c2 = row.c2;
    c3 = row.c3;
    c4 = row.c4;
}

void TEQ8_form::CheckRadioBox_fnc_2000_OnOffClick() { fnc_2000_on = CheckRadioBox_fnc_2000_OnOff.checked(); }

void TEQ8_form::CheckRadioBox_Filter_NotchClick() { notch_on = CheckRadioBox_Filter_Notch.checked(); }

// --- processing ---
// Every filter below is written once over a lane type T: `double` runs one
// path (a mono block), `Pair` runs the left and right paths of a stereo block
// side by side, lane 0 left and lane 1 right. Each lane keeps its own state
// and coefficients and does exactly the arithmetic a single path does, so a
// stereo block gives what running the left path and then the right path
// gives, at about the cost of one path. Each routine copies its state into
// locals (kept in registers while the samples are written) and stores it back
// at the end of the block.

namespace {

using Pair = double __attribute__((vector_size(16)));
using FloatPair = float __attribute__((vector_size(8)));

template <class T>
constexpr int kLanes = 1;
template <>
constexpr int kLanes<Pair> = 2;

// The same value in every lane.
template <class T>
T splat(double v) {
    if constexpr (kLanes<T> == 1)
        return v;
    else
        return Pair{v, v};
}

// One value per lane, from lane-ordered sources.
template <class T, class Get>
T gather(Get get) {
    if constexpr (kLanes<T> == 1)
        return static_cast<double>(get(0));
    else
        return Pair{static_cast<double>(get(0)), static_cast<double>(get(1))};
}

template <class T, class Put>
void scatter(T v, Put put) {
    if constexpr (kLanes<T> == 1) {
        put(0, v);
    } else {
        put(0, v[0]);
        put(1, v[1]);
    }
}

// Rounds each lane to 32-bit float precision (a value that is stored).
template <class T>
T round32(T v) {
    if constexpr (kLanes<T> == 1)
        return static_cast<double>(static_cast<float>(v));
    else
        return __builtin_convertvector(__builtin_convertvector(v, FloatPair), Pair);
}

// A frame's samples: one for mono, left and right for stereo.
template <class T>
T load(const float* frame) {
    if constexpr (kLanes<T> == 1)
        return static_cast<double>(frame[0]);
    else
        return Pair{static_cast<double>(frame[0]), static_cast<double>(frame[1])};
}

template <class T>
void store(float* frame, T v) {
    if constexpr (kLanes<T> == 1) {
        frame[0] = static_cast<float>(v);
    } else {
        const FloatPair f = __builtin_convertvector(v, FloatPair);
        frame[0] = f[0];
        frame[1] = f[1];
    }
}

template <class T>
using BandSets = std::array<TEQ8_form::BandSet*, kLanes<T>>;

// The equaliser: nine band-pass sections per path, weighted and summed in
// 64-bit, smoothed by s = s d + (1 - d) S and scaled by G.
template <class T>
void equaliser(std::int32_t frames, float* samples, const BandSets<T>& sets, std::array<float, kLanes<T>> d,
               std::array<float*, kLanes<T>> state) {
    constexpr int n = TEQ8_form::kBands;
    constexpr int lanes = kLanes<T>;
    T a0[n], a1[n], a2[n], gain[n], y1[n], y2[n];
    for (int k = 0; k < n; ++k) {
        a0[k] = gather<T>([&](int l) { return sets[l]->a0[k]; });
        a1[k] = gather<T>([&](int l) { return sets[l]->a1[k]; });
        a2[k] = gather<T>([&](int l) { return sets[l]->a2[k]; });
        gain[k] = gather<T>([&](int l) { return sets[l]->gain[k].load(); });
        y1[k] = gather<T>([&](int l) { return sets[l]->y1[k]; });
        y2[k] = gather<T>([&](int l) { return sets[l]->y2[k]; });
    }
    const T G = gather<T>([&](int l) { return sets[l]->G.load(); });
    const T dd = gather<T>([&](int l) { return d[l]; });
    const T one_minus_d = splat<T>(1.0) - dd;
    T x1 = gather<T>([&](int l) { return sets[l]->x1; });
    T x2 = gather<T>([&](int l) { return sets[l]->x2; });
    T s = gather<T>([&](int l) { return *state[l]; });
    for (std::int32_t i = 0; i < frames; ++i) {
        float* frame = samples + i * lanes;
        const T x = load<T>(frame);
        const T xx = x - x2;
        T sum = splat<T>(0.0);
        for (int k = 0; k < n; ++k) {
            const T y = round32<T>((xx - a1[k] * y1[k] - a2[k] * y2[k]) / a0[k]);
            y2[k] = y1[k];
            y1[k] = y;
            sum += gain[k] * y;
        }
        x2 = x1;
        x1 = x;
        s = round32<T>(s * dd + one_minus_d * sum);
        store<T>(frame, s * G);
    }
    for (int k = 0; k < n; ++k) {
        scatter<T>(y1[k], [&](int l, double v) { sets[l]->y1[k] = static_cast<float>(v); });
        scatter<T>(y2[k], [&](int l, double v) { sets[l]->y2[k] = static_cast<float>(v); });
    }
    scatter<T>(x1, [&](int l, double v) { sets[l]->x1 = static_cast<float>(v); });
    scatter<T>(x2, [&](int l, double v) { sets[l]->x2 = static_cast<float>(v); });
    scatter<T>(s, [&](int l, double v) { *state[l] = static_cast<float>(v); });
}

template <class T, class H>
using Histories = std::array<H*, kLanes<T>>;

struct SecondOrder {
    float a0, a1, a2;
    float shelf_gain;
    bool shelf;  // false: the high-pass gives y; true: the shelf gives x + shelf_gain y
};

// Stages 1 and 3: y = (x - 2 x1 + x2 - (A1 y1 + A2 y2)) / A0, 32-bit history.
template <class T>
void second_order(std::int32_t frames, float* samples, const Histories<T, TEQ8_form::History2>& h,
                  const SecondOrder& c) {
    constexpr int lanes = kLanes<T>;
    const T a0 = splat<T>(c.a0), a1 = splat<T>(c.a1), a2 = splat<T>(c.a2), g = splat<T>(c.shelf_gain);
    T x = gather<T>([&](int l) { return h[l]->x; }), x1 = gather<T>([&](int l) { return h[l]->x1; }),
      x2 = gather<T>([&](int l) { return h[l]->x2; }), y = gather<T>([&](int l) { return h[l]->y; }),
      y1 = gather<T>([&](int l) { return h[l]->y1; }), y2 = gather<T>([&](int l) { return h[l]->y2; });
    for (std::int32_t i = 0; i < frames; ++i) {
        float* frame = samples + i * lanes;
        x = load<T>(frame);
        y = round32<T>((x - 2.0 * x1 + x2 - (a1 * y1 + a2 * y2)) / a0);
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        store<T>(frame, c.shelf ? x + g * y : y);
    }
    scatter<T>(x, [&](int l, double v) { h[l]->x = static_cast<float>(v); });
    scatter<T>(x1, [&](int l, double v) { h[l]->x1 = static_cast<float>(v); });
    scatter<T>(x2, [&](int l, double v) { h[l]->x2 = static_cast<float>(v); });
    scatter<T>(y, [&](int l, double v) { h[l]->y = static_cast<float>(v); });
    scatter<T>(y1, [&](int l, double v) { h[l]->y1 = static_cast<float>(v); });
    scatter<T>(y2, [&](int l, double v) { h[l]->y2 = static_cast<float>(v); });
}

struct LadderCoefficients {
    double f, fb, k4;
};

// Once per block, from the cut-off and resonance fractions.
LadderCoefficients ladder_coefficients(double F_lp, double R_lp) {
    const double f = 1.16 * F_lp;
    return {f, (1.0 - 0.15 * f * f) * R_lp, (0.35013 * f * f) * (f * f)};
}

// Stage 2: four one-pole sections with feedback of the last, 64-bit.
template <class T>
void ladder(std::int32_t frames, float* samples, const Histories<T, TEQ8_form::Ladder>& h,
            const LadderCoefficients& c) {
    constexpr int lanes = kLanes<T>;
    using L = TEQ8_form::Ladder;
    const T fb = splat<T>(c.fb), k4 = splat<T>(c.k4), pole = splat<T>(1.0 - c.f);
    auto get = [&](double L::*m) { return gather<T>([&](int l) { return h[l]->*m; }); };
    T in = get(&L::in), out1 = get(&L::out1), out2 = get(&L::out2), out3 = get(&L::out3), out4 = get(&L::out4),
      in1 = get(&L::in1), in2 = get(&L::in2), in3 = get(&L::in3), in4 = get(&L::in4);
    for (std::int32_t i = 0; i < frames; ++i) {
        float* frame = samples + i * lanes;
        in = load<T>(frame) - out4 * fb;
        in = in * k4;
        out1 = in + 0.3 * in1 + pole * out1;
        in1 = in;
        out2 = out1 + 0.3 * in2 + pole * out2;
        in2 = out1;
        out3 = out2 + 0.3 * in3 + pole * out3;
        in3 = out2;
        out4 = out3 + 0.3 * in4 + pole * out4;
        in4 = out3;
        store<T>(frame, out4);
    }
    auto put = [&](double L::*m, T v) { scatter<T>(v, [&](int l, double x) { h[l]->*m = x; }); };
    put(&L::in, in), put(&L::out1, out1), put(&L::out2, out2), put(&L::out3, out3), put(&L::out4, out4);
    put(&L::in1, in1), put(&L::in2, in2), put(&L::in3, in3), put(&L::in4, in4);
}

// Stages 4 and 5: fifth-order sections whose numerator is (1 + z^-1)^5 (low
// pass, the speaker simulator) or (1 - z^-1)^5 (high pass, the low cut).
using FifthOrder = TEQ8_form::SpeakerRow;

template <class T, bool HighPass>
void fifth_order(std::int32_t frames, float* samples, const Histories<T, TEQ8_form::History5>& h, const FifthOrder& c) {
    constexpr int lanes = kLanes<T>;
    T x[6], y[6];
    for (int j = 0; j < 6; ++j) {
        x[j] = gather<T>([&](int l) { return h[l]->xv[j]; });
        y[j] = gather<T>([&](int l) { return h[l]->yv[j]; });
    }
    const T gain = splat<T>(c.GAIN);
    for (std::int32_t i = 0; i < frames; ++i) {
        float* frame = samples + i * lanes;
        x[0] = x[1], x[1] = x[2], x[2] = x[3], x[3] = x[4], x[4] = x[5];
        x[5] = load<T>(frame) / gain;
        y[0] = y[1], y[1] = y[2], y[2] = y[3], y[3] = y[4], y[4] = y[5];
        if constexpr (HighPass)
            y[5] = (x[5] - x[0]) + 5.0 * (x[1] - x[4]) + 10.0 * (x[3] - x[2]) + c.c0 * y[0] + c.c1 * y[1] +
                   c.c2 * y[2] + c.c3 * y[3] + c.c4 * y[4];
        else
            y[5] = (x[0] + x[5]) + 5.0 * (x[1] + x[4]) + 10.0 * (x[2] + x[3]) + c.c0 * y[0] + c.c1 * y[1] +
                   c.c2 * y[2] + c.c3 * y[3] + c.c4 * y[4];
        store<T>(frame, y[5]);
    }
    for (int j = 0; j < 6; ++j) {
        scatter<T>(x[j], [&](int l, double v) { h[l]->xv[j] = v; });
        scatter<T>(y[j], [&](int l, double v) { h[l]->yv[j] = v; });
    }
}

// The low cut: -3 dB at 75.9 Hz and about -26 dB at 50 Hz for 48000 Hz.
constexpr FifthOrder kLowCut{1.019684607, 0.961746123, -4.8462783871, 9.7683493471, -9.8448479614, 4.961030878};

SecondOrder high_pass_design(const TEQ8_form& e) { return {e.A0, e.A1, e.A2, 0.0f, false}; }
SecondOrder shelf_design(const TEQ8_form& e) { return {e.B0, e.B1, e.B2, e.g_sh, true}; }
FifthOrder speaker_design(const TEQ8_form& e) { return {e.GAIN, e.c0, e.c1, e.c2, e.c3, e.c4}; }

}  // namespace

// Stage routines: mono, and stereo with the left path (lane 0) and the right
// path (lane 1) side by side. The mono path shares its history set with one
// of the stereo paths, so a change between mono and stereo blocks continues
// that set.

void TEQ8_form::filter_fvc_1(std::int32_t frames, float* samples) {
    second_order<double>(frames, samples, {&fvc_P}, high_pass_design(*this));
}
void TEQ8_form::filter_fvc_2_3(std::int32_t frames, float* samples) {
    second_order<Pair>(frames, samples, {&fvc_Q, &fvc_P}, high_pass_design(*this));
}

void TEQ8_form::filter_fnc_1(std::int32_t frames, float* samples) {
    ladder<double>(frames, samples, {&fnc_P}, ladder_coefficients(F_lp, R_lp));
}
void TEQ8_form::filter_fnc_2_3(std::int32_t frames, float* samples) {
    ladder<Pair>(frames, samples, {&fnc_P, &fnc_Q}, ladder_coefficients(F_lp, R_lp));
}

void TEQ8_form::filter_fvcs_1(std::int32_t frames, float* samples) {
    second_order<double>(frames, samples, {&fvcs_P}, shelf_design(*this));
}
void TEQ8_form::filter_fvcs_2_3(std::int32_t frames, float* samples) {
    second_order<Pair>(frames, samples, {&fvcs_Q, &fvcs_P}, shelf_design(*this));
}

void TEQ8_form::filter_fnc_2000(std::int32_t frames, float* samples) {
    fifth_order<double, false>(frames, samples, {&fnc_2000_P}, speaker_design(*this));
}
void TEQ8_form::filter_fnc_2000_LR(std::int32_t frames, float* samples) {
    fifth_order<Pair, false>(frames, samples, {&fnc_2000_P, &fnc_2000_Q}, speaker_design(*this));
}

void TEQ8_form::filter_notch(std::int32_t frames, float* samples) {
    fifth_order<double, true>(frames, samples, {&notch}, kLowCut);
}
void TEQ8_form::filter_notch_LR(std::int32_t frames, float* samples) {
    fifth_order<Pair, true>(frames, samples, {&notch, &notch_R}, kLowCut);
}

std::int32_t TEQ8_form::EQ8_dsp(std::int32_t frames, std::int32_t rate, std::int32_t channels, float* samples) {
    if (frames <= 0 || samples == nullptr) return 0;
    fs = static_cast<float>(rate);
    if (channels == 1) {
        if (eq_on) equaliser<double>(frames, samples, {&left_set}, {d_mono}, {&s_mono});
        // Each stage over the whole block before the next, whether or not the
        // equaliser is on.
        if (fvc_on) filter_fvc_1(frames, samples);
        if (fnc_on) filter_fnc_1(frames, samples);
        if (shelf_on) filter_fvcs_1(frames, samples);
        if (fnc_2000_on) filter_fnc_2000(frames, samples);
        if (notch_on) filter_notch(frames, samples);
        return 0;
    }
    if (eq_on) equaliser<Pair>(frames, samples, {&left_set, &right_set}, {d_left, d_right}, {&s_left, &s_right});
    if (fvc_on) filter_fvc_2_3(frames, samples);
    if (fnc_on) filter_fnc_2_3(frames, samples);
    if (shelf_on) filter_fvcs_2_3(frames, samples);
    if (fnc_2000_on) filter_fnc_2000_LR(frames, samples);
    if (notch_on) filter_notch_LR(frames, samples);
    return 0;
}

// --- record ---
// Words 0..9: left column (G, bands 1..8, H); 10..19: right column; then the
// switches and sliders of the additional filters. Check boxes take one byte
// each (the low byte of their word; word 31 holds two, bytes 124 and 125);
// the other bytes of those words are left as they were.

namespace {
constexpr int kWordLeft = 0;
constexpr int kWordRight = 10;
}  // namespace

std::array<Slider*, 10> TEQ8_form::left_column() {
    return {&ScrollBar_EQ8G,   &ScrollBar_EQ8_125, &ScrollBar_EQ8_250, &ScrollBar_EQ8_450, &ScrollBar_EQ8_850,
            &ScrollBar_EQ8_17, &ScrollBar_EQ8_34,  &ScrollBar_EQ8_50,  &ScrollBar_EQ8_80,  &ScrollBar_EQ8_FNC_LM};
}

std::array<Slider*, 10> TEQ8_form::right_column() {
    return {&ScrollBar_EQ8GR,   &ScrollBar_EQ8_125s, &ScrollBar_EQ8_250s, &ScrollBar_EQ8_450s, &ScrollBar_EQ8_850s,
            &ScrollBar_EQ8_17s, &ScrollBar_EQ8_34s,  &ScrollBar_EQ8_50s,  &ScrollBar_EQ8_80s,  &ScrollBar_EQ8_FNC_R};
}

void TEQ8_form::get_parameters(ParameterRecord& record) {
    const auto left = left_column();
    const auto right = right_column();
    for (int i = 0; i < 10; ++i) {
        record.set_int(kWordLeft + i, left[i]->position());
        record.set_int(kWordRight + i, right[i]->position());
    }
    record.set_word_byte(20, 0, CheckRadioBox_EQ8_OnOff.checked() ? 1 : 0);
    record.set_int(21, ScrollBar_LPF_1.position());
    record.set_int(22, ScrollBar_Q.position());
    record.set_word_byte(23, 0, CheckRadioBox_FVC_OnOff.checked() ? 1 : 0);
    record.set_int(24, ScrollBar_Shelf_fvc_F.position());
    record.set_int(25, ScrollBar_Shelf_fvc_G.position());
    record.set_word_byte(26, 0, CheckRadioBox_Shelf.checked() ? 1 : 0);
    record.set_int(27, ScrollBar_fnc_FC.position());
    record.set_int(28, ScrollBar_fnc_res.position());
    record.set_word_byte(29, 0, CheckRadioBox_FNC_OnOff.checked() ? 1 : 0);
    record.set_int(30, ScrollBar_fnc_2000.position());
    record.set_word_byte(31, 0, CheckRadioBox_fnc_2000_OnOff.checked() ? 1 : 0);
    record.set_word_byte(31, 1, Gang.checked() ? 1 : 0);
}

// The right column first, then the left (whose handlers copy to the right
// while Gang is checked), the switches and filters in word order, Gang last.
void TEQ8_form::put_parameters(const ParameterRecord& record) {
    const auto left = left_column();
    const auto right = right_column();
    for (int i = 0; i < 10; ++i) right[i]->set_position(record.get_int(kWordRight + i));
    for (int i = 0; i < 10; ++i) left[i]->set_position(record.get_int(kWordLeft + i));
    CheckRadioBox_EQ8_OnOff.set_checked(record.get_word_byte(20, 0) != 0);
    ScrollBar_LPF_1.set_position(record.get_int(21));
    ScrollBar_Q.set_position(record.get_int(22));
    CheckRadioBox_FVC_OnOff.set_checked(record.get_word_byte(23, 0) != 0);
    ScrollBar_Shelf_fvc_F.set_position(record.get_int(24));
    ScrollBar_Shelf_fvc_G.set_position(record.get_int(25));
    CheckRadioBox_Shelf.set_checked(record.get_word_byte(26, 0) != 0);
    ScrollBar_fnc_FC.set_position(record.get_int(27));
    ScrollBar_fnc_res.set_position(record.get_int(28));
    CheckRadioBox_FNC_OnOff.set_checked(record.get_word_byte(29, 0) != 0);
    ScrollBar_fnc_2000.set_position(record.get_int(30));
    CheckRadioBox_fnc_2000_OnOff.set_checked(record.get_word_byte(31, 0) != 0);
    Gang.set_checked(record.get_word_byte(31, 1) != 0);
}

}  // namespace zestrano
