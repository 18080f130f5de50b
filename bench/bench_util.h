#pragma once
// Shared pieces of the benchmarks: a guitar-like test signal and a helper that
// runs an effect's ProcessEntry over 256-frame blocks, reporting ns per frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/catalogue.h"

namespace zestrano::bench {

constexpr int kBlockFrames = 256;
constexpr int kRate = 48000;

// Interleaved (or mono) block of a decaying chord around +-12000 on the 16-bit scale.
inline std::vector<float> test_signal(int frames, int channels) {
    std::vector<float> s(static_cast<std::size_t>(frames * channels));
    for (int i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double v = 6000.0 * std::sin(2 * M_PI * 82.4 * t) + 4000.0 * std::sin(2 * M_PI * 123.5 * t) +
                         2000.0 * std::sin(2 * M_PI * 329.6 * t);
        for (int c = 0; c < channels; ++c) s[static_cast<std::size_t>(i * channels + c)] = static_cast<float>(v);
    }
    return s;
}

// Runs `process` over consecutive blocks; with `silence_after_signal` the
// effect first hears one second of signal, then the measured blocks are zeros
// (the cost of a decaying tail). Reports items = frames.
inline void run_blocks(benchmark::State& state, ProcessEntry process, EffectHandle handle, int channels,
                       bool silence_after_signal) {
    std::vector<float> signal = test_signal(kRate, channels);
    std::vector<float> block(static_cast<std::size_t>(kBlockFrames * channels));
    if (silence_after_signal) {
        for (int done = 0; done + kBlockFrames <= kRate; done += kBlockFrames) {
            std::copy_n(signal.begin() + done * channels, block.size(), block.begin());
            process(kBlockFrames, kRate, channels, block.data(), handle);
        }
    }
    int offset = 0;
    for (auto _ : state) {
        if (silence_after_signal)
            std::fill(block.begin(), block.end(), 0.0f);
        else
            std::copy_n(signal.begin() + offset * channels, block.size(), block.begin());
        process(kBlockFrames, kRate, channels, block.data(), handle);
        benchmark::DoNotOptimize(block.data());
        offset = (offset + kBlockFrames) % (kRate - kBlockFrames);
    }
    state.SetItemsProcessed(state.iterations() * kBlockFrames);
    state.counters["ns_per_frame"] = benchmark::Counter(static_cast<double>(state.iterations() * kBlockFrames),
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace zestrano::bench
