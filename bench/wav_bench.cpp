/*
 * Times the recorder and the player effects on blocks of kBlockFrames frames, fed from a
 * one-second test signal or from silence; the recorder is driven directly, the player through the
 * catalogue after a WAV loop has been written into a scratch program folder as demo1.wav.
 */
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench_util.h"
#include "common/atomic_file.h"
#include "common/denormals.h"
#include "common/program_folder.h"
#include "effects/read_wav/read_wav.h"
#include "effects/record_wav/record_wav.h"
#include "effects/wav_file/wav_header.h"

namespace zestrano::bench {
namespace {

// Recording: every block is converted and stored; the take restarts (outside
// the timing) before the 72 MB buffer fills, so the dropping path is not measured.
void BM_RecordWav(benchmark::State& state) {
    const int channels = static_cast<int>(state.range(0));
    const bool silence = state.range(1) != 0;
    TRecord_wav_form rec;
    // Item 7 of the memory list picks the buffer size; Button_SaveClick is the call that starts a
    // take here, and the loop calls it again to restart.
    rec.ComboBox_Memory.set_item_index(7);
    rec.Button_SaveClick();
    std::vector<float> signal = test_signal(kRate, channels);
    std::vector<float> block(static_cast<std::size_t>(kBlockFrames * channels));
    const DenormalGuard denormals;
    int offset = 0;
    for (auto _ : state) {
        // Restarts with four blocks of room left, so no timed block ever reaches the full buffer.
        if (rec.rec_count > rec.rec_capacity - 4 * kBlockFrames) {
            state.PauseTiming();
            rec.Button_SaveClick();
            state.ResumeTiming();
        }
        if (silence)
            std::fill(block.begin(), block.end(), 0.0f);
        else
            std::copy_n(signal.begin() + offset * channels, block.size(), block.begin());
        rec.Record_wav(kBlockFrames, kRate, channels, block.data());
        benchmark::DoNotOptimize(block.data());
        // The offset wraps at kRate - kBlockFrames, so the next copy of kBlockFrames frames never
        // runs past the end of the one-second signal.
        offset = (offset + kBlockFrames) % (kRate - kBlockFrames);
    }
    // An inverted rate counter: elapsed time divided by the frames processed, so it reports time
    // per frame rather than frames per second.
    state.counters["ns_per_frame"] = benchmark::Counter(static_cast<double>(state.iterations() * kBlockFrames),
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RecordWav)->ArgNames({"channels", "silence"})->Args({1, 0})->Args({2, 0})->Args({2, 1});

// Playback of a two-second 16-bit stereo loop, created through the catalogue
// from a demo1.wav in a scratch program folder.
void BM_ReadWav(benchmark::State& state) {
    const int channels = static_cast<int>(state.range(0));
    const bool silence = state.range(1) != 0;
    char pattern[] = "/tmp/zestrano-bench-XXXXXX";
    const std::string folder = ::mkdtemp(pattern);
    set_program_folder(folder);
    const std::vector<float> loop = test_signal(2 * kRate, 2);
    PcmFormat format;
    format.channels = 2;
    // Four bytes per frame, two channels of two-byte samples; the data size passed below is
    // likewise two bytes per sample value.
    format.block_align = 4;
    format.avg_bytes_per_sec = kRate * 4;
    const auto header = wav_header(format, static_cast<std::uint32_t>(loop.size() * 2));
    std::string file(reinterpret_cast<const char*>(header.data()), header.size());
    for (float v : loop) {
        const auto s = static_cast<std::int16_t>(v);
        file.append(reinterpret_cast<const char*>(&s), 2);
    }
    write_file_atomically(folder + "/demo1.wav", file);

    const EffectCatalogue* c = FillCatalogue();
    EffectHandle h = c->create[kRowPlayback]();
    // loaded must be 1 once the effect has read the file; otherwise the run is reported as an
    // error instead of timing an empty player.
    if (static_cast<TReadWav*>(h->object)->loaded != 1) state.SkipWithError("the loop did not load");
    const DenormalGuard denormals;
    run_blocks(state, c->process[kRowPlayback], h, channels, silence);
    destroy_effect(h);
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_ReadWav)->ArgNames({"channels", "silence"})->Args({1, 0})->Args({2, 0})->Args({2, 1});

}  // namespace
}  // namespace zestrano::bench
