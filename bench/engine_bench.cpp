/*
 * Times EngineCallback on a full chain of 16 slots holding Gain: once with every slot switched
 * off, where only the callback's own walk counts, and once with all switched on, where each Gain
 * stage runs.
 */
#include "app/chain_editor.h"
#include "bench_util.h"

namespace zestrano::bench {
namespace {

// The callback's own cost: 16 slots holding Gain but switched off.
void BM_EngineCallback_16SlotsOff(benchmark::State& state) {
    Engine engine;
    ChainEditor chain(engine);
    chain.FillSlotLists();
    chain.RebuildChain();
    // Slots are numbered 1 to 16, and each is given the Gain row.
    for (int n = 1; n <= 16; ++n) chain.slot(n).spSkinComboBox.set_item_index(kRowGain);
    std::vector<float> block = test_signal(kBlockFrames, 2);
    for (auto _ : state) {
        engine.EngineCallback(kBlockFrames, kRate, 2, block.data());
        benchmark::DoNotOptimize(block.data());
    }
    // Reported per block rather than per frame, since switched-off slots do no per-sample work.
    state.counters["ns_per_block"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_EngineCallback_16SlotsOff);

void BM_EngineCallback_16GainSlots(benchmark::State& state) {
    Engine engine;
    ChainEditor chain(engine);
    chain.FillSlotLists();
    chain.RebuildChain();
    for (int n = 1; n <= 16; ++n) {
        chain.slot(n).spSkinComboBox.set_item_index(kRowGain);
        chain.slot(n).spSkinCheckRadioBox.set_checked(true);
    }
    std::vector<float> signal = test_signal(kBlockFrames, 2), block(signal.size());
    for (auto _ : state) {
        // The block is refilled from the signal on each iteration, so 16 gain stages do not keep
        // compounding on their own output.
        std::copy(signal.begin(), signal.end(), block.begin());
        engine.EngineCallback(kBlockFrames, kRate, 2, block.data());
        benchmark::DoNotOptimize(block.data());
    }
    state.counters["ns_per_frame"] = benchmark::Counter(static_cast<double>(state.iterations() * kBlockFrames),
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_EngineCallback_16GainSlots);

}  // namespace
}  // namespace zestrano::bench
