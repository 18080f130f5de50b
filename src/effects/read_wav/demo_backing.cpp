/*
 * Synthesizes a four-bar drum and bass loop into floating-point stereo buffers and packs it as a
 * 16-bit WAV file image. kick, snare, hat and bass each add one sound at a start time into a
 * shared Stereo accumulator. synthesize places them bar by bar from the riff table, then rounds
 * and clamps every frame. demo_backing_wav puts the header from wav_header in front and appends
 * the samples. Snares and hats draw from a single Noise instance in call order, so reordering
 * those calls changes the noise each sound gets.
 */
#include "effects/read_wav/demo_backing.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "effects/wav_file/wav_header.h"

namespace zestrano {

namespace {

constexpr int kRate = kDemoBackingRate;  // Hz
constexpr double kBeat = 0.5;          // s, 120 beats per minute
constexpr int kBars = 4;               // of four beats
constexpr double kEighth = kBeat / 2;  // s
// 4 bars x 4 beats x 0.5 s x 48000 Hz = 192000 frames, four seconds.
constexpr int kFrames = static_cast<int>(kBars * 4 * kBeat * kRate);
constexpr double kTwoPi = 6.283185307179586;

// Levels on the 16-bit scale: the loop sits under a guitar, so the sum stays
// below about a third of full scale.
constexpr double kKickLevel = 7200, kSnareLevel = 3600, kHatLevel = 1000, kBassLevel = 4200;

struct Stereo {
    std::vector<double> left = std::vector<double>(kFrames), right = std::vector<double>(kFrames);
    // Constant-power pan: the gains are cos and sin of pan x 90 degrees, so at 0.5 both are about
    // 0.707. Frames outside the loop are dropped, not wrapped.
    void add(int frame, double value, double pan) {  // pan 0 = left, 0.5 = centre, 1 = right
        if (frame < 0 || frame >= kFrames) return;
        left[static_cast<std::size_t>(frame)] += value * std::cos(pan * kTwoPi / 4);
        right[static_cast<std::size_t>(frame)] += value * std::sin(pan * kTwoPi / 4);
    }
};

class Noise {  // a fixed seed: the file is the same on every build
public:
    double next() {
        // A linear congruential step; the top 24 bits divided by 2^23 land in [0, 2), and
        // subtracting 1 gives [-1, 1).
        state_ = state_ * 1664525u + 1013904223u;
        return static_cast<double>(state_ >> 8) / 8388608.0 - 1.0;
    }

private:
    std::uint32_t state_ = 20240601u;
};

// Rounds to the nearest frame: 0.45 s gives 21600 frames.
int at(double seconds) { return static_cast<int>(std::lround(seconds * kRate)); }

// Sine falling from 110 to 45 Hz with a short click on top.
void kick(Stereo& out, double start) {
    double phase = 0;
    for (int i = 0; i < at(0.45); ++i) {
        const double t = static_cast<double>(i) / kRate;
        // The frequency glides from 110 Hz at t = 0 towards 45 Hz with a 30 ms time constant.
        // Accumulating phase keeps the wave continuous while it changes.
        const double f = 45 + 65 * std::exp(-t / 0.03);
        phase += kTwoPi * f / kRate;
        // The click lasts 96 frames, 2 ms, fades linearly from 0.4 and uses nine times the phase.
        const double click = i < 96 ? (1.0 - i / 96.0) * 0.4 : 0.0;
        out.add(at(start) + i, kKickLevel * (std::sin(phase) * std::exp(-t / 0.16) + click * std::sin(phase * 9)), 0.5);
    }
}

// Noise through a gentle high-pass with a 190 Hz body.
void snare(Stereo& out, double start, Noise& noise) {
    double previous = 0;
    for (int i = 0; i < at(0.3); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double n = noise.next();
        // Subtracting 0.6 of the previous value tilts the noise towards the highs.
        const double bright = n - 0.6 * previous;
        previous = n;
        const double body = std::sin(kTwoPi * 190 * t) * std::exp(-t / 0.05);
        out.add(at(start) + i, kSnareLevel * (0.6 * bright * std::exp(-t / 0.07) + 0.7 * body), 0.47);
    }
}

// Differenced noise: only the highs remain.
void hat(Stereo& out, double start, double decay, Noise& noise) {
    double previous = 0;
    // The hat runs for six decay time constants: 0.012 s gives 0.072 s, or 3456 frames.
    for (int i = 0; i < at(decay * 6); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double n = noise.next();
        out.add(at(start) + i, kHatLevel * (n - previous) * std::exp(-t / decay), 0.65);
        previous = n;
    }
}

// A band-limited saw (harmonics below 3 kHz) whose brightness falls over the note.
void bass(Stereo& out, double start, double length, int semitones_above_e1) {
    const double f = 41.203 * std::pow(2.0, semitones_above_e1 / 12.0);
    // The cap of 24 binds for every riff note; even the top note, 82.4 Hz at +12, would allow 36.
    const int harmonics = std::min(24, static_cast<int>(3000 / f));
    const int frames = at(length);
    const int release = at(0.015);
    for (int i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / kRate;
        double v = 0;
        // Harmonic k decays with time constant 0.5/k, so the upper harmonics fade first.
        for (int k = 1; k <= harmonics; ++k) v += std::sin(kTwoPi * f * k * t) / k * std::exp(-t * k / 0.5);
        const double attack = std::min(1.0, t / 0.004);
        // Ramps to zero over the last 720 frames (15 ms), after a 4 ms attack, so no note ends on
        // a step.
        const double tail = std::min(1.0, static_cast<double>(frames - i) / release);
        out.add(at(start) + i, kBassLevel * 0.6 * v * attack * tail * (0.75 + 0.25 * std::exp(-t / 0.08)), 0.5);
    }
}

std::vector<std::int16_t> synthesize() {
    Stereo out;
    Noise noise;
    // Semitones above E1, one per eighth note.
    const int riff[kBars][8] = {
        {0, 0, 12, 0, 0, 0, 3, 5},
        {0, 0, 12, 0, 0, 0, 7, 5},
        {0, 0, 12, 0, 0, 0, 3, 5},
        {5, 5, 5, 5, 3, 3, 2, 2},
    };
    for (int bar = 0; bar < kBars; ++bar) {
        const double b = bar * 4 * kBeat;
        kick(out, b);
        kick(out, b + 2 * kBeat);
        // Odd bars add a kick half a beat after beat three.
        if (bar % 2 == 1) kick(out, b + 2.5 * kBeat);
        snare(out, b + kBeat, noise);
        snare(out, b + 3 * kBeat, noise);
        for (int e = 0; e < 8; ++e) {
            // Only the last eighth of the last bar gets the open hat: 0.045 s decay, 0.27 s long.
            const bool open = bar == kBars - 1 && e == 7;
            hat(out, b + e * kEighth, open ? 0.045 : 0.012, noise);
            bass(out, b + e * kEighth, kEighth * 0.9, riff[bar][e]);
        }
    }
    std::vector<std::int16_t> pcm(2 * static_cast<std::size_t>(kFrames));
    for (int i = 0; i < kFrames; ++i) {
        const auto s = static_cast<std::size_t>(i);
        // The clamp is symmetric at 32767, leaving -32768 unused.
        pcm[2 * s] = static_cast<std::int16_t>(std::clamp(std::lround(out.left[s]), -32767L, 32767L));
        pcm[2 * s + 1] = static_cast<std::int16_t>(std::clamp(std::lround(out.right[s]), -32767L, 32767L));
    }
    return pcm;
}

}  // namespace

std::vector<std::byte> demo_backing_wav() {
    const std::vector<std::int16_t> pcm = synthesize();
    // 192000 frames x 2 channels x 2 bytes = 768000 bytes.
    const auto data_bytes = static_cast<std::uint32_t>(pcm.size() * 2);
    PcmFormat format;
    format.channels = 2;
    format.samples_per_sec = kRate;
    format.block_align = 4;
    // 4 bytes per frame at 48000 Hz gives 192000 bytes per second.
    format.avg_bytes_per_sec = kRate * 4;
    const auto header = wav_header(format, data_bytes);
    std::vector<std::byte> file(header.begin(), header.end());
    file.reserve(header.size() + data_bytes);
    for (std::int16_t s : pcm) {  // little-endian 16-bit samples
        const auto u = static_cast<std::uint16_t>(s);
        file.push_back(static_cast<std::byte>(u & 0xFF));
        file.push_back(static_cast<std::byte>(u >> 8));
    }
    return file;
}

}  // namespace zestrano
