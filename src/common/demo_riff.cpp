#include "common/demo_riff.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace zestrano {

namespace {

struct Note {
    int midi;        // 40 = low E string
    double beat;     // start, in beats
    double length;   // in beats (the string is damped after it)
    double velocity; // 0..1
};

// Deterministic white noise for the pluck excitation.
class Noise {
public:
    double next() {
        state_ = state_ * 1664525u + 1013904223u;
        return static_cast<double>(state_ >> 8) / static_cast<double>(1u << 24) * 2.0 - 1.0;
    }

private:
    std::uint32_t state_ = 0x2545F491u;
};

// One plucked string (Karplus-Strong with a fractional delay and a pick-position comb).
void pluck(std::vector<double>& out, int rate, std::size_t start, std::size_t length, const Note& note,
           Noise& noise) {
    const double freq = 440.0 * std::pow(2.0, (note.midi - 69) / 12.0);
    const double period = rate / freq;
    const auto n = static_cast<std::size_t>(period);
    const double frac = period - static_cast<double>(n);
    std::vector<double> line(n + 2, 0.0);

    // Excitation: noise, low-passed, with a comb for a pick near the bridge.
    double lp = 0.0;
    for (auto& v : line) {
        lp += 0.55 * (noise.next() - lp);
        v = lp * note.velocity;
    }
    const std::size_t pick = std::max<std::size_t>(1, n / 7);
    for (std::size_t i = line.size() - 1; i >= pick; --i) line[i] -= 0.8 * line[i - pick];

    const double decay = std::pow(0.001, 1.0 / (4.0 * freq)) ;  // about 4 s to -60 dB at the fundamental
    const auto ring = length + static_cast<std::size_t>(0.04 * rate);  // release after the note ends
    std::size_t pos = 0;
    double prev = 0.0;
    for (std::size_t i = 0; i < ring && start + i < out.size(); ++i) {
        const std::size_t a = pos;
        const std::size_t b = (pos + 1) % line.size();
        const double y = line[a] * (1.0 - frac) + line[b] * frac;
        double damping = decay;
        if (i >= length) damping *= 0.93;  // fretting hand releases: fast mute
        const double filtered = damping * (0.5 * (y + prev));
        prev = y;
        line[a] = filtered;
        pos = b;
        out[start + i] += y;
    }
}

}  // namespace

std::vector<float> synthesize_demo_riff(int rate) {
    constexpr double kBpm = 112.0;
    // A four-bar phrase: palm-muted low E chugs, a power-chord figure and a short lick.
    static const Note kNotes[] = {
        {40, 0.0, 0.4, 0.9},  {40, 0.5, 0.4, 0.7},  {40, 1.0, 0.4, 0.8},  {47, 1.0, 0.4, 0.6},
        {43, 1.5, 0.9, 0.9},  {50, 1.5, 0.9, 0.7},  {45, 2.5, 0.9, 0.9},  {52, 2.5, 0.9, 0.7},
        {40, 4.0, 0.4, 0.9},  {40, 4.5, 0.4, 0.7},  {40, 5.0, 0.4, 0.8},  {47, 5.0, 0.4, 0.6},
        {50, 5.5, 0.45, 0.8}, {52, 6.0, 0.45, 0.8}, {55, 6.5, 0.45, 0.9}, {57, 7.0, 1.0, 1.0},
        {40, 8.0, 0.4, 0.9},  {40, 8.5, 0.4, 0.7},  {43, 9.0, 0.9, 0.9},  {50, 9.0, 0.9, 0.7},
        {45, 10.0, 0.9, 0.9}, {52, 10.0, 0.9, 0.7}, {47, 11.0, 0.9, 0.9}, {54, 11.0, 0.9, 0.7},
        {64, 12.0, 0.5, 0.9}, {62, 12.5, 0.5, 0.8}, {59, 13.0, 0.5, 0.8}, {57, 13.5, 0.5, 0.8},
        {55, 14.0, 0.5, 0.8}, {52, 14.5, 0.5, 0.8}, {40, 15.0, 2.5, 1.0}, {47, 15.0, 2.5, 0.8},
        {52, 15.0, 2.5, 0.7},
    };
    const double samples_per_beat = rate * 60.0 / kBpm;
    const auto total = static_cast<std::size_t>(18.5 * samples_per_beat);
    std::vector<double> mix(total, 0.0);
    Noise noise;
    for (const Note& note : kNotes) {
        const auto start = static_cast<std::size_t>(note.beat * samples_per_beat);
        const auto length = static_cast<std::size_t>(note.length * samples_per_beat);
        pluck(mix, rate, start, length, note, noise);
    }
    // A gentle fade at the end so that the loop restarts without a click.
    const std::size_t fade = static_cast<std::size_t>(0.05 * rate);
    for (std::size_t i = 0; i < fade && i < total; ++i) mix[total - 1 - i] *= static_cast<double>(i) / fade;

    double peak = 0.0;
    for (double v : mix) peak = std::max(peak, std::abs(v));
    const double scale = peak > 0.0 ? 0.5 / peak : 0.0;
    std::vector<float> out(total);
    for (std::size_t i = 0; i < total; ++i) out[i] = static_cast<float>(mix[i] * scale);
    return out;
}

}  // namespace zestrano
