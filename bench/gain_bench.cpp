/*
 * Times the catalogue's Gain effect over 256-frame blocks at 48000 Hz, mono and stereo, and stereo
 * silence after a second of signal. It also times a plain stereo block copy as the lowest cost any
 * effect could have.
 */
#include "bench_util.h"
#include "common/denormals.h"
#include "effects/gain/gain.h"

namespace zestrano::bench {
namespace {

void BM_Gain(benchmark::State& state) {
    const int channels = static_cast<int>(state.range(0));
    const bool silence = state.range(1) != 0;
    const EffectCatalogue* c = FillCatalogue();
    EffectHandle h = c->create[kRowGain]();
    const DenormalGuard denormals;  // as inside EngineCallback
    run_blocks(state, c->process[kRowGain], h, channels, silence);
    destroy_effect(h);
}
BENCHMARK(BM_Gain)->ArgNames({"channels", "silence"})->Args({1, 0})->Args({2, 0})->Args({2, 1});

// The floor: a plain copy of a stereo block.
void BM_PlainCopy(benchmark::State& state) {
    std::vector<float> src = test_signal(kBlockFrames, 2), dst(src.size());
    for (auto _ : state) {
        std::copy(src.begin(), src.end(), dst.begin());
        benchmark::DoNotOptimize(dst.data());
        // ClobberMemory forces the copied data to be treated as used, so the copy cannot be
        // dropped as dead stores.
        benchmark::ClobberMemory();
    }
    // Frames per second, inverted, gives ns per frame, comparable with the Gain runs above.
    state.counters["ns_per_frame"] = benchmark::Counter(static_cast<double>(state.iterations() * kBlockFrames),
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PlainCopy);

}  // namespace
}  // namespace zestrano::bench
