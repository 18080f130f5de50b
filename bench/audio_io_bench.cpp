// The device layer's own cost around EngineCallback: converting a device
// buffer to the 16-bit scale, the input level, the output level and queueing
// (capture side), then popping and converting back (output side). The chain
// is empty, so EngineCallback costs only its gate checks and load measurement.
#include "audio_io/duplex_path.h"
#include "bench_util.h"
#include "common/denormals.h"
#include "engine/engine.h"

namespace zestrano::bench {
namespace {

std::int32_t engine_entry(void* engine, std::int32_t frames, std::int32_t rate, std::int32_t channels, float* samples) {
    return static_cast<Engine*>(engine)->EngineCallback(frames, rate, channels, samples);
}

void BM_DeviceRoundTrip(benchmark::State& state) {
    const int channels = static_cast<int>(state.range(0));
    const bool with_engine = state.range(1) != 0;
    const DenormalGuard denormals;
    Engine engine;
    DuplexPath path;
    DuplexPath::Format f;
    f.rate = kRate;
    f.channels = channels;
    f.buffer_frames = kBlockFrames;
    f.prime_buffers = 1;
    path.configure(f);
    path.configure_capture(kRate, channels, with_engine ? BlockEntry{&engine_entry, &engine} : BlockEntry{},
                           path.output_entry());
    path.arm_output();
    path.arm_capture();
    std::vector<float> device_in = test_signal(kBlockFrames, channels);
    for (float& s : device_in) s /= 32768.0f;
    std::vector<float> device_out(device_in.size());
    for (auto _ : state) {
        path.capture_block(device_in.data(), channels, kBlockFrames);
        path.render_output(device_out.data(), channels, kBlockFrames);
        benchmark::DoNotOptimize(device_out.data());
    }
    state.SetLabel(std::string(channels == 1 ? "mono" : "stereo") + (with_engine ? ", EngineCallback" : ", path only"));
    state.counters["ns_per_frame"] = benchmark::Counter(static_cast<double>(state.iterations() * kBlockFrames),
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DeviceRoundTrip)->Args({2, 1})->Args({1, 1})->Args({2, 0})->Args({1, 0});

}  // namespace
}  // namespace zestrano::bench
