/*
 * Times the catalogue's eight-band equaliser over 256-frame blocks, on signal or on silence after
 * a second of signal. Extra runs switch on its five optional filter stages to show what they add
 * over the bands alone.
 */
#include "bench_util.h"
#include "common/denormals.h"
#include "effects/eq8/eq8.h"

namespace zestrano::bench {
namespace {

// range(2): 1 = all five filter stages switched on, 0 = the equaliser alone.
void BM_EQ8(benchmark::State& state) {
    const int channels = static_cast<int>(state.range(0));
    const bool silence = state.range(1) != 0;
    const EffectCatalogue* c = FillCatalogue();
    EffectHandle h = c->create[kRowEq]();
    if (state.range(2) != 0) {
        // The handle's object is the equaliser form, so its switches can be set directly before
        // timing.
        auto& eq = *static_cast<TEQ8_form*>(h->object);
        eq.CheckRadioBox_FVC_OnOff.set_checked(true);
        eq.CheckRadioBox_FNC_OnOff.set_checked(true);
        eq.CheckRadioBox_Shelf.set_checked(true);
        eq.CheckRadioBox_fnc_2000_OnOff.set_checked(true);
        eq.CheckRadioBox_Filter_Notch.set_checked(true);
    }
    const DenormalGuard denormals;  // as inside EngineCallback
    run_blocks(state, c->process[kRowEq], h, channels, silence);
    destroy_effect(h);
}
BENCHMARK(BM_EQ8)
    ->ArgNames({"channels", "silence", "stages"})
    ->Args({1, 0, 1})
    ->Args({2, 0, 1})
    ->Args({2, 1, 1})
    ->Args({2, 0, 0})
    ->Args({2, 1, 0});

}  // namespace
}  // namespace zestrano::bench
