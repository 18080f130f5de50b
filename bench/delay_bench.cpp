/*
 * Times the catalogue's delay effect over 256-frame blocks at 48000 Hz, mono and stereo, on signal
 * and on silence after a second of signal, reporting ns per frame.
 */
#include "bench_util.h"
#include "common/denormals.h"

namespace zestrano::bench {
namespace {

void BM_Delay(benchmark::State& state) {
    const int channels = static_cast<int>(state.range(0));
    const bool silence = state.range(1) != 0;
    const EffectCatalogue* c = FillCatalogue();
    EffectHandle h = c->create[kRowDelay]();
    const DenormalGuard denormals;  // as inside EngineCallback
    run_blocks(state, c->process[kRowDelay], h, channels, silence);
    // The effect is created and destroyed through the catalogue functions in each run.
    destroy_effect(h);
}
BENCHMARK(BM_Delay)->ArgNames({"channels", "silence"})->Args({1, 0})->Args({1, 1})->Args({2, 0})->Args({2, 1});

}  // namespace
}  // namespace zestrano::bench
