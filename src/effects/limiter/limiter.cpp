#include "effects/limiter/limiter.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "common/gain_law.h"
#include "common/program_folder.h"

namespace zestrano {

namespace {

// Every coefficient stays inside 0.001..0.999, so every one-pole filter is stable.
constexpr double kCoefficientMin = 0.001;
constexpr double kCoefficientMax = 0.999;

double limit_coefficient(double c) {
    if (c > kCoefficientMax) c = kCoefficientMax;
    if (c < kCoefficientMin) c = kCoefficientMin;
    return c;
}

// sqrt(p / 100) limited: position 0 gives 0.001, 100 gives 0.999.
float root_coefficient(int position) {
    return static_cast<float>(limit_coefficient(std::sqrt(static_cast<double>(position) / 100.0)));
}

// Circuit constants: time step (s), capacitance (F), voltage limit (16-bit scale).
constexpr double kDt = 1.0 / 44100.0;
constexpr double kC = 1e-7;
constexpr double kVoltageLimit = 50000.0;
constexpr double kKnee = 500.0;           // where the conductance turns non-linear
constexpr double kResistance = 100000.0;  // i = v / 100000 below the knee
constexpr double kKneeCurrent = 0.005;    // kKnee / kResistance: i is continuous at the knee
constexpr double kExponent = 1.85;

double limit_voltage(double v) {
    if (v > kVoltageLimit) v = kVoltageLimit;
    if (v < -kVoltageLimit) v = -kVoltageLimit;
    return v;
}

// v^e keeping the sign. exp(e * ln|v|) is within about 1e-15 of the power
// (far below the float it is stored as) and costs two thirds of std::pow.
float signed_power(float v, double e) {
    if (v == 0.0f) return 0.0f;  // silence: no logarithm of zero
    const double magnitude = std::exp(e * std::log(std::fabs(static_cast<double>(v))));
    return static_cast<float>(v < 0.0f ? -magnitude : magnitude);
}

// Hard limit with slope k beyond +-T; the second test sees the first's result.
float hard_limit(float v, double t, double k) {
    if (v >= t) v = static_cast<float>(t + (v - t) * k);
    if (v <= -t) v = static_cast<float>(-t + (v + t) * k);
    return v;
}

// One-pole smoothing: state <- state * c + (1 - c) * input.
float smooth(float state, double c, double one_minus_c, float input) {
    return static_cast<float>(state * c + one_minus_c * input);
}

// Title keys in the order they are looked for; "color =" is no part of "colorl =".
constexpr std::string_view kTitleKeys[Tlimiter_form::kPageSliders] = {
    "porog =", "gain =", "color =", "colorl =", "colorr ="};
// The page's script objects, in the same order.
constexpr std::string_view kPageElements[Tlimiter_form::kPageSliders] = {"elm12", "elm32", "elm33", "elm34", "elm35"};

// A decimal integer, optionally signed and surrounded by blanks; false when the text is anything else.
bool parse_position(std::string_view text, long long& n) {
    const auto blank = [](char ch) { return ch == ' ' || ch == '\t'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
    return error == std::errc() && end == text.data() + text.size();
}

}  // namespace

Tlimiter_form::Tlimiter_form() : Effect("Tlimiter_form", " Distortion ", 327, 460) {
    // Two columns under the page.
    place(Label_Advanced, 8, 308, 150, 16);
    place(Label_Limiter_Porog, 8, 330, 150, 16);
    place(ScrollBar_Limiter_Porog, 8, 348, 150, 18);
    place(CheckBox_soft_limiter, 169, 346, 150, 20);
    place(Label_Koeff, 8, 376, 150, 16);
    place(ScrollBar_Koeff, 8, 394, 150, 18);
    place(Label_koeff_R, 169, 376, 150, 16);
    place(ScrollBar_koeff_R, 169, 394, 150, 18);
    place(Label_FNC_1, 8, 422, 150, 16);
    place(ScrollBar_FNC_1, 8, 440, 150, 18);
    place(Label_FNC_2, 169, 422, 150, 16);
    place(ScrollBar_FNC_2, 169, 440, 150, 18);

    ScrollBar_Limiter_Porog.on_change = [this] { ScrollBar_Limiter_PorogChange(); };
    ScrollBar_Koeff.on_change = [this] { ScrollBar_KoeffChange(); };
    ScrollBar_koeff_R.on_change = [this] { ScrollBar_koeff_RChange(); };
    CheckBox_soft_limiter.on_click = [this] { CheckBox_soft_limiterClick(); };
    ScrollBar_FNC_1.on_change = [this] { ScrollBar_FNC_1Change(); };
    ScrollBar_FNC_2.on_change = [this] { ScrollBar_FNC_2Change(); };
}

void Tlimiter_form::ScrollBar_Limiter_PorogChange() {
    threshold = static_cast<float>(ScrollBar_Limiter_Porog.position());
}

void Tlimiter_form::ScrollBar_KoeffChange() {
    const float c = root_coefficient(ScrollBar_Koeff.position());
    split_coefficient = c;
    split_coefficient_left = c;
}

void Tlimiter_form::ScrollBar_koeff_RChange() {
    const float c = root_coefficient(ScrollBar_koeff_R.position());
    split_coefficient_right = c;
    slope = static_cast<float>(0.2 * static_cast<double>(c));
}

void Tlimiter_form::CheckBox_soft_limiterClick() {
    mode = CheckBox_soft_limiter.checked() ? kSoftLimiter : kHardLimiter;
}

void Tlimiter_form::ScrollBar_FNC_1Change() { low_coefficient = root_coefficient(ScrollBar_FNC_1.position()); }

void Tlimiter_form::ScrollBar_FNC_2Change() { high_coefficient = root_coefficient(ScrollBar_FNC_2.position()); }

void Tlimiter_form::WebBrowser1TitleChange(std::string_view title) {
    for (int key = 0; key < kPageSliders; ++key) {
        const std::string_view name = kTitleKeys[key];
        const std::size_t at = title.find(name);
        if (at == std::string_view::npos) continue;
        std::string rest(title.substr(0, at));
        rest += title.substr(at + name.size());
        long long n = 0;
        if (!parse_position(rest, n) || n < 0 || n > 100) continue;
        const int p = static_cast<int>(n);
        page_positions[static_cast<std::size_t>(key)] = p;
        switch (key) {
            case kPorog:  // p * sqrt(p), rounded: 0..1000
                threshold = static_cast<float>(std::nearbyint(p * std::sqrt(static_cast<double>(p))));
                break;
            case kGain:  // reversed: the page's top gives 11
                output_gain = centre50_gain(static_cast<float>(100 - p));
                break;
            case kColor:  // linear, unlike the other two
                split_coefficient = static_cast<float>(limit_coefficient(p / 100.0));
                break;
            case kColorL:
                split_coefficient_left = root_coefficient(p);
                break;
            case kColorR:
                split_coefficient_right = root_coefficient(p);
                break;
        }
    }
}

std::string Tlimiter_form::page_address() const { return page_file() + "?" + page_query(); }

std::string Tlimiter_form::page_file() { return in_program_folder("html/limiter1.htm"); }

std::string Tlimiter_form::page_query() const {
    std::string query;
    for (int i = 0; i < kPageSliders; ++i) {
        query += kPageElements[i];
        query += ".setPos(0," + std::to_string(page_positions[static_cast<std::size_t>(i)]) + ",1);";
    }
    return query;
}

float Tlimiter_form::Rotalumis(float x) noexcept {
    double vc = limit_voltage(capacitor_voltage);
    const double v = limit_voltage(static_cast<double>(x) - vc);
    float i;  // current through the conductance
    if (std::fabs(v) < kKnee)
        i = static_cast<float>(v / kResistance);
    else if (v >= kKnee)
        i = static_cast<float>(std::pow(v - kKnee, kExponent) / kResistance + kKneeCurrent);
    else
        i = static_cast<float>(-(std::pow(-v - kKnee, kExponent) / kResistance + kKneeCurrent));
    const double charged = vc + static_cast<double>(i) * kDt / kC;
    // One forward step per sample overshoots above about 2240 and the
    // alternation grows; once a step would throw the capacitor past the
    // +-50000 rails the circuit would hold a full-scale tone at half the
    // sampling rate for ever, even in silence. Such a step charges the
    // capacitor to the input instead, which ends the swing.
    vc = std::fabs(charged) > kVoltageLimit ? static_cast<double>(x) : charged;
    capacitor_voltage = limit_voltage(vc);
    return static_cast<float>(v);
}

void Tlimiter_form::process_mono(std::int32_t frames, float* samples) noexcept {
    const std::int32_t m = mode;
    if (m == kSoftLimiter) {
        for (std::int32_t i = 0; i < frames; ++i) samples[i] = Rotalumis(samples[i]);
        return;
    }
    const double c = split_coefficient, c1 = low_coefficient, c2 = high_coefficient;
    const double t = threshold, k = slope;
    float s = split_state, p1 = low_state, p2 = high_state;
    for (std::int32_t i = 0; i < frames; ++i) {
        const float x = samples[i];
        s = smooth(s, c, 1.0 - c, x);
        float lo = s;
        float hi = x - s;
        if (m == kPowerLaw) {
            lo = signed_power(lo, 0.85);
            hi = signed_power(hi, 0.85);
        } else {
            lo = hard_limit(lo, t, k);
            hi = hard_limit(hi, t, k);
        }
        p1 = smooth(p1, c1, 1.0 - c1, lo);
        p2 = smooth(p2, c2, 1.0 - c2, hi);
        samples[i] = p1 + p2;
    }
    split_state = s;
    low_state = p1;
    high_state = p2;
}

void Tlimiter_form::process_stereo(std::int32_t frames, float* samples) noexcept {
    const bool power = mode == kSoftLimiter;  // stereo's soft mode is a power law, never the circuit
    const double cl = split_coefficient_left, cr = split_coefficient_right;
    const float t = threshold;
    float sl = split_state_left, sr = split_state_right;
    const auto band = [&](float v) {
        if (power) return signed_power(v, 0.707);
        if (v >= t) v = t;  // flat: k does not apply in stereo
        if (v <= -t) v = -t;
        return v;
    };
    for (std::int32_t i = 0; i < frames; ++i) {
        float& left = samples[2 * i];
        float& right = samples[2 * i + 1];
        sl = smooth(sl, cl, 1.0 - cl, left);
        left = band(sl) + band(left - sl);
        sr = smooth(sr, cr, 1.0 - cr, right);
        right = band(sr) + band(right - sr);
    }
    split_state_left = sl;
    split_state_right = sr;
}

std::int32_t Tlimiter_form::limiter(std::int32_t frames, std::int32_t, std::int32_t channels, float* samples) {
    if (frames <= 0 || samples == nullptr) return 0;
    if (channels == 1)
        process_mono(frames, samples);
    else
        process_stereo(frames, samples);
    const float g = output_gain;
    const std::int32_t count = channels == 1 ? frames : 2 * frames;
    for (std::int32_t i = 0; i < count; ++i) samples[i] *= g;
    return 0;
}

// Words: 0 T, 1 g, 2 c, 3 k, 4 cL, 5 cR (float bits), 6 mode, 7..11 page slider positions.
void Tlimiter_form::get_parameters(ParameterRecord& record) {
    record.set_float(0, threshold);
    record.set_float(1, output_gain);
    record.set_float(2, split_coefficient);
    record.set_float(3, slope);
    record.set_float(4, split_coefficient_left);
    record.set_float(5, split_coefficient_right);
    record.set_int(6, mode);
    for (int i = 0; i < kPageSliders; ++i) record.set_int(7 + i, page_positions[static_cast<std::size_t>(i)]);
}

// Fields as stored, no control touched. A word outside what the page and the
// controls can give (only a damaged file holds one) is limited to that range,
// so no record can make a filter diverge or the output overflow.
void Tlimiter_form::put_parameters(const ParameterRecord& record) {
    const auto word = [&](int w, float fallback, float lo, float hi) {
        return std::clamp(record.get_finite_float(w, fallback), lo, hi);
    };
    constexpr auto cmin = static_cast<float>(kCoefficientMin), cmax = static_cast<float>(kCoefficientMax);
    threshold = word(0, threshold, 0.0f, 5000.0f);
    output_gain = word(1, output_gain, centre50_gain(0.0f), centre50_gain(100.0f));
    split_coefficient = word(2, split_coefficient, cmin, cmax);
    slope = word(3, slope, 0.0f, 0.2f);
    split_coefficient_left = word(4, split_coefficient_left, cmin, cmax);
    split_coefficient_right = word(5, split_coefficient_right, cmin, cmax);
    mode = record.get_int(6);
    for (int i = 0; i < kPageSliders; ++i) page_positions[static_cast<std::size_t>(i)] = record.get_int(7 + i);
}

}  // namespace zestrano
