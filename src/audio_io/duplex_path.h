#pragma once
// The road of one block between the devices, without any device: the capture
// side converts the device's samples to the engine's 16-bit scale, runs the
// engine, and hands the block to the output side (out_to_dsound), which
// queues it; the output side's device drains the queue. Levels, level
// settings, the queued size and the add/drop-one-buffer requests live here.
//
// Threads: configure(), arm_*() and disarm_*() run on the window thread (or
// its worker) while the side in question is not running; capture_block() runs
// on the capture thread, render_output() on the output thread; the getters
// and requests may run on any thread. Nothing here allocates, locks or waits
// once configured.
#include <atomic>
#include <cstdint>
#include <vector>

#include "audio_io/block_queue.h"
#include "common/shared.h"

namespace zestrano {

// A block entry point: the engine's callback or the output side's
// out_to_dsound. Samples are interleaved on the 16-bit scale, processed in place.
struct BlockEntry {
    using Fn = std::int32_t (*)(void* context, std::int32_t frames, std::int32_t rate, std::int32_t channels,
                                float* samples);
    Fn fn = nullptr;
    void* context = nullptr;
    std::int32_t operator()(std::int32_t frames, std::int32_t rate, std::int32_t channels, float* samples) const {
        return fn ? fn(context, frames, rate, channels, samples) : 0;
    }
};

class DuplexPath {
public:
    static constexpr int kMaxPieceFrames = 1024;     // longer device buffers are handled in pieces
    static constexpr float kEngineScale = 32768.0f;  // device [-1, 1) <-> 16-bit scale
    static constexpr float kLevelFullScale = 32000.0f;

    DuplexPath();

    struct Format {
        int rate = 48000;          // Hz
        int channels = 2;          // 1 mono, 2 stereo (interleaved)
        int buffer_frames = 441;   // one device buffer; also the unit of add/drop
        int bits_per_sample = 16;  // the unit of queued_bytes()
        int queue_ms = 750;        // the most output the queue holds
        // Buffers that must wait before the output starts (and restarts after
        // running dry): 1 when both sides run on one thread, 2 when the
        // capture side's timing may jitter against the output's.
        int prime_buffers = 2;
    };

    // Output side: sizes the queue (allocates) and clears requests, levels and
    // counters. Call while neither side runs.
    void configure(const Format& format);
    const Format& format() const { return format_; }

    // Capture: blocks of `channels` at `rate` Hz go through `engine`, then
    // `output` (normally this path's output_entry()). Set while capture does
    // not run.
    void configure_capture(int rate, int channels, BlockEntry engine, BlockEntry output) {
        capture_rate_ = rate;
        capture_channels_ = channels == 1 ? 1 : 2;
        engine_ = engine;
        output_ = output;
    }
    // The out_to_dsound entry, for handing to a capture side.
    BlockEntry output_entry() { return {&DuplexPath::out_to_dsound_entry, this}; }

    // Publishes the configuration to the running side (release); a side that
    // is not armed does nothing (capture) or plays silence (output).
    void arm_capture() { capture_armed_.store(true, std::memory_order_release); }
    void disarm_capture() { capture_armed_.store(false, std::memory_order_release); }
    void arm_output() { output_armed_.store(true, std::memory_order_release); }
    void disarm_output() { output_armed_.store(false, std::memory_order_release); }
    // After a side's device has stopped: takes over what its thread wrote
    // last (acquire), whatever library ran that thread.
    void capture_stopped() const { (void)capture_calls_.load(std::memory_order_acquire); }
    void output_stopped() const { (void)output_calls_.load(std::memory_order_acquire); }
    // Device buffers handled so far by each side.
    std::uint32_t capture_calls() const { return capture_calls_.load(std::memory_order_acquire); }
    std::uint32_t output_calls() const { return output_calls_.load(std::memory_order_acquire); }
    bool output_armed() const { return output_armed_.load(std::memory_order_acquire); }

    // Capture thread: one device buffer of `device_channels` interleaved floats.
    void capture_block(const float* device, int device_channels, int frames) noexcept;

    // The output entry: applies the output level, measures it and queues the
    // block. Returns 0; a block that does not fit is dropped and counted.
    std::int32_t out_to_dsound(std::int32_t frames, std::int32_t rate, std::int32_t channels, float* samples) noexcept;

    // Output thread: fills `frames` frames of `device_channels` interleaved floats.
    void render_output(float* device, int device_channels, int frames) noexcept;

    // Level settings: attenuation 0..100 (0 = unchanged, 100 = silent),
    // a linear amplitude factor of (100 - attenuation) / 100.
    void set_input_attenuation(int attenuation);
    void set_output_attenuation(int attenuation);
    // Peak level on the 16-bit scale since the previous call (32000 = full meter).
    float take_input_level() { return input_peak_.exchange(0.0f, std::memory_order_relaxed); }
    float take_output_level() { return output_peak_.exchange(0.0f, std::memory_order_relaxed); }

    // Bytes of 16-bit output waiting to be played (queued plus added silence).
    float queued_bytes() const;
    void request_skip() { skip_requests_.fetch_add(1, std::memory_order_relaxed); }
    void request_insert() { insert_requests_.fetch_add(1, std::memory_order_relaxed); }

    // Blocks lost because the queue was full; output buffers that ran short.
    std::uint32_t overruns() const { return overruns_.load(std::memory_order_relaxed); }
    std::uint32_t underruns() const { return underruns_.load(std::memory_order_relaxed); }

private:
    static std::int32_t out_to_dsound_entry(void* self, std::int32_t frames, std::int32_t rate, std::int32_t channels,
                                            float* samples);
    static void note_peak(std::atomic<float>& peak, float value) noexcept;

    Format format_;
    int capture_rate_ = 48000;
    int capture_channels_ = 2;
    BlockEntry engine_;
    BlockEntry output_;
    BlockQueue queue_;
    std::atomic<bool> capture_armed_{false};
    std::atomic<bool> output_armed_{false};

    Shared<float> input_gain_{1.0f};
    Shared<float> output_gain_{1.0f};
    std::atomic<float> input_peak_{0.0f};
    std::atomic<float> output_peak_{0.0f};

    std::atomic<int> skip_requests_{0};
    std::atomic<int> insert_requests_{0};
    std::atomic<int> bytes_per_frame_{4};           // of 16-bit output, read by any thread
    std::atomic<std::int64_t> pending_silence_{0};  // frames; written by the output thread
    std::atomic<std::uint32_t> overruns_{0};
    std::atomic<std::uint32_t> underruns_{0};
    std::atomic<std::uint32_t> capture_calls_{0};  // released at the end of every capture buffer
    std::atomic<std::uint32_t> output_calls_{0};   // released at the end of every output buffer

    // Capture thread only.
    std::vector<float> capture_work_;
    // Output thread only.
    std::vector<float> output_work_;
    bool primed_ = false;
};

}  // namespace zestrano
