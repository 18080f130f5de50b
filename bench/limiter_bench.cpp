#include "bench_util.h"
#include "common/denormals.h"
#include "engine/parameter_record.h"

namespace zestrano::bench {
namespace {

// Mode 0 hard limiter, 1 soft limiter (mono: the circuit; stereo: the 0.707
// power law), 2 power law (mono; stereo acts as mode 0). Modes come from a record.
void BM_DistortionSimple(benchmark::State& state) {
    const int channels = static_cast<int>(state.range(0));
    const auto mode = static_cast<std::int32_t>(state.range(1));
    const bool silence = state.range(2) != 0;
    const EffectCatalogue* c = FillCatalogue();
    EffectHandle h = c->create[kRowDistortionSimple]();
    ParameterRecord record;
    c->parameter[kRowDistortionSimple](&record, h, 0);
    record.set_int(6, mode);
    c->parameter[kRowDistortionSimple](&record, h, 1);
    const DenormalGuard denormals;
    run_blocks(state, c->process[kRowDistortionSimple], h, channels, silence);
    destroy_effect(h);
}
BENCHMARK(BM_DistortionSimple)->ArgNames({"channels", "mode", "silence"})->ArgsProduct({{1, 2}, {0, 1, 2}, {0, 1}});

}  // namespace
}  // namespace zestrano::bench
