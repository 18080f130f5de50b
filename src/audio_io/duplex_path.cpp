/*
 * DuplexPath carries audio from capture to output. capture_block() scales device samples to the
 * engine's 16-bit scale, records the input peak and hands each piece to engine_ and then output_.
 * out_to_dsound() applies the output gain and pushes the block into queue_. render_output() drains
 * queue_ into the output device. It first applies skip and insert requests, waits for a prime
 * before playing and converts the channel layout. configure() calls capture_stopped() and
 * output_stopped() before it replaces the format and resets the queue and counters.
 */
#include "audio_io/duplex_path.h"

#include <algorithm>
#include <cmath>

namespace zestrano {

namespace {

// 16-bit scale to the device's [-1, 1]: a device gets full scale at most and
// never a NaN or an infinity.
inline float to_device(float v) {
    v *= 1.0f / DuplexPath::kEngineScale;
    // A NaN fails both the fabs test and the comparisons, so it becomes 0. Infinities and
    // over-range values clamp to ±1.
    return std::fabs(v) <= 1.0f ? v : (v > 1.0f ? 1.0f : (v < -1.0f ? -1.0f : 0.0f));
}

// Attenuation 30 gives gain 0.7. Out-of-range values clamp first, so 150 gives 0.
float attenuation_factor(int attenuation) { return static_cast<float>(100 - std::clamp(attenuation, 0, 100)) / 100.0f; }

}  // namespace

// Each work buffer holds kMaxPieceFrames stereo frames. That is the most any piece needs, because
// channels are normalised to 1 or 2.
DuplexPath::DuplexPath()
    : capture_work_(static_cast<std::size_t>(kMaxPieceFrames) * 2),
      output_work_(static_cast<std::size_t>(kMaxPieceFrames) * 2) {
    configure(Format{});
}

void DuplexPath::configure(const Format& format) {
    capture_stopped();
    output_stopped();
    format_ = format;
    format_.channels = format.channels == 1 ? 1 : 2;
    format_.rate = std::max(format.rate, 1);
    format_.buffer_frames = std::clamp(format.buffer_frames, 1, kMaxPieceFrames);
    format_.bits_per_sample = format.bits_per_sample > 0 ? format.bits_per_sample : 16;
    format_.queue_ms = std::max(format.queue_ms, 1);
    format_.prime_buffers = std::clamp(format.prime_buffers, 1, 4);
    // With queue_ms 35 at 48000 Hz this gives 1680 frames. With 441-frame buffers the four-buffer
    // floor is 1764, so the capacity becomes 1764.
    const std::int64_t queue_frames = static_cast<std::int64_t>(format_.queue_ms) * format_.rate / 1000;
    // Room for at least four buffers, so a short latency setting cannot starve the output.
    const int capacity = static_cast<int>(std::max<std::int64_t>(queue_frames, 4 * format_.buffer_frames));
    queue_.reset(capacity, format_.channels);
    // Stereo 16-bit gives 4 bytes per frame. Bit depths under 8 still count one byte per sample.
    bytes_per_frame_.store(format_.channels * std::max(format_.bits_per_sample / 8, 1), std::memory_order_relaxed);
    // Requests, counters and peaks are cleared so nothing from the previous format applies to the
    // new queue.
    skip_requests_.store(0, std::memory_order_relaxed);
    insert_requests_.store(0, std::memory_order_relaxed);
    pending_silence_.store(0, std::memory_order_relaxed);
    overruns_.store(0, std::memory_order_relaxed);
    underruns_.store(0, std::memory_order_relaxed);
    input_peak_.store(0.0f, std::memory_order_relaxed);
    output_peak_.store(0.0f, std::memory_order_relaxed);
    primed_ = false;
}

void DuplexPath::note_peak(std::atomic<float>& peak, float value) noexcept {
    // Only this thread raises the peak; a reader's reset in between is merely late.
    if (value > peak.load(std::memory_order_relaxed)) peak.store(value, std::memory_order_relaxed);
}

void DuplexPath::capture_block(const float* device, int device_channels, int frames) noexcept {
    if (!capture_armed_.load(std::memory_order_acquire) || device == nullptr || frames <= 0 || device_channels < 1)
        return;
    const int channels = capture_channels_;
    // One multiply applies both the attenuation and the move to the engine's scale.
    const float gain = input_gain_.load() * kEngineScale;
    // The device block is processed in pieces because capture_work_ holds only kMaxPieceFrames
    // frames.
    for (int done = 0; done < frames; done += kMaxPieceFrames) {
        const int piece = std::min(frames - done, kMaxPieceFrames);
        const float* in = device + static_cast<std::ptrdiff_t>(done) * device_channels;
        float* work = capture_work_.data();
        if (device_channels == channels) {
            for (int i = 0; i < piece * channels; ++i) work[i] = in[i] * gain;
        } else {
            // A mono device feeds both sides; extra device channels are not used.
            for (int i = 0; i < piece; ++i)
                for (int c = 0; c < channels; ++c)
                    work[i * channels + c] = in[i * device_channels + std::min(c, device_channels - 1)] * gain;
        }
        float peak = 0.0f;
        for (int i = 0; i < piece * channels; ++i) peak = std::max(peak, std::fabs(work[i]));
        note_peak(input_peak_, peak);
        // engine_ and output_ get the same work buffer, with engine_ called first.
        engine_(piece, capture_rate_, channels, work);
        output_(piece, capture_rate_, channels, work);
    }
    // Only the capture thread writes this counter, so a plain load and store replace an atomic
    // add.
    capture_calls_.store(capture_calls_.load(std::memory_order_relaxed) + 1, std::memory_order_release);
}

std::int32_t DuplexPath::out_to_dsound_entry(void* self, std::int32_t frames, std::int32_t rate, std::int32_t channels,
                                             float* samples) {
    // The void* carries the object, so a plain function entry can reach this member.
    return static_cast<DuplexPath*>(self)->out_to_dsound(frames, rate, channels, samples);
}

std::int32_t DuplexPath::out_to_dsound(std::int32_t frames, std::int32_t, std::int32_t channels,
                                       float* samples) noexcept {
    if (samples == nullptr || frames <= 0) return 0;
    // The queue's interleaving is fixed at configure(). A block with another channel count is
    // dropped and counted as an overrun.
    if ((channels == 1 ? 1 : 2) != queue_.channels()) {
        overruns_.fetch_add(1, std::memory_order_relaxed);
        return 0;
    }
    const std::size_t n = static_cast<std::size_t>(frames) * static_cast<std::size_t>(queue_.channels());
    const float gain = output_gain_.load();
    float peak = 0.0f;
    for (std::size_t i = 0; i < n; ++i) {
        // The gain is applied in place to the caller's samples before they are queued.
        samples[i] *= gain;
        peak = std::max(peak, std::fabs(samples[i]));
    }
    // A NaN never reaches the meter: max() keeps the running peak.
    note_peak(output_peak_, peak);
    // On a full queue the whole block is lost and counted. The return value is 0 either way.
    if (!queue_.push(samples, frames)) overruns_.fetch_add(1, std::memory_order_relaxed);
    return 0;
}

void DuplexPath::render_output(float* device, int device_channels, int frames) noexcept {
    if (device == nullptr || frames <= 0 || device_channels < 1) return;
    const auto silence = [&](int from, int to) {
        std::fill(device + static_cast<std::ptrdiff_t>(from) * device_channels,
                  device + static_cast<std::ptrdiff_t>(to) * device_channels, 0.0f);
    };
    if (!output_armed_.load(std::memory_order_acquire)) {
        silence(0, frames);
        return;
    }
    const int buffer = format_.buffer_frames;
    // Each skip request drops up to one buffer. Two requests with 441-frame buffers drop up to 882
    // queued frames.
    for (int n = skip_requests_.exchange(0, std::memory_order_relaxed); n > 0; --n) queue_.discard(buffer);
    // Each insert request adds one buffer of silence to what the previous call left unplayed.
    std::int64_t pending = pending_silence_.load(std::memory_order_relaxed) +
                           static_cast<std::int64_t>(insert_requests_.exchange(0, std::memory_order_relaxed)) * buffer;

    const int channels = queue_.channels();
    int done = 0;
    while (done < frames) {
        // Pending silence plays before any queued frames.
        if (pending > 0) {
            const int n = static_cast<int>(std::min<std::int64_t>(pending, frames - done));
            silence(done, done + n);
            pending -= n;
            done += n;
            continue;
        }
        // Start (and restart after running short) only once the prime waits,
        // so the capture side's timing jitter does not chop the sound.
        if (!primed_) {
            // With 441-frame buffers and prime_buffers 2, playback waits until 882 frames are
            // queued. Until then the rest of the device block stays silent.
            if (queue_.queued_frames() < static_cast<std::int64_t>(buffer) * format_.prime_buffers) break;
            primed_ = true;
        }
        const int piece = std::min(frames - done, kMaxPieceFrames);
        const int got = queue_.pop(output_work_.data(), piece);
        const float* q = output_work_.data();
        float* out = device + static_cast<std::ptrdiff_t>(done) * device_channels;
        if (device_channels == channels) {
            for (int i = 0; i < got * channels; ++i) out[i] = to_device(q[i]);
        } else {
            for (int i = 0; i < got; ++i) {
                for (int c = 0; c < device_channels; ++c) {
                    float v = 0.0f;  // device channels beyond the second stay silent
                    // A stereo queue feeding a mono device plays the average of both sides. A mono
                    // queue feeding a multichannel device plays on the first two channels.
                    if (channels == 2 && device_channels == 1)
                        v = 0.5f * (q[2 * i] + q[2 * i + 1]);
                    else if (c < channels)
                        v = q[i * channels + c];
                    else if (channels == 1 && c < 2)
                        v = q[i];
                    out[i * device_channels + c] = to_device(v);
                }
            }
        }
        done += got;
        // A short pop means the queue ran dry. Clearing primed_ makes the next call wait for a
        // full prime again.
        if (got < piece) {
            primed_ = false;
            // Running dry after capture has stopped is the end, not a dropout.
            if (capture_armed_.load(std::memory_order_relaxed)) underruns_.fetch_add(1, std::memory_order_relaxed);
            break;
        }
    }
    if (done < frames) silence(done, frames);
    // Silence not played in this call carries over to the next one.
    pending_silence_.store(pending, std::memory_order_relaxed);
    output_calls_.store(output_calls_.load(std::memory_order_relaxed) + 1, std::memory_order_release);
}

void DuplexPath::set_input_attenuation(int attenuation) { input_gain_ = attenuation_factor(attenuation); }

void DuplexPath::set_output_attenuation(int attenuation) { output_gain_ = attenuation_factor(attenuation); }

float DuplexPath::queued_bytes() const {
    // Pending silence counts as queued output. 441 frames at stereo 16-bit report 1764 bytes.
    const std::int64_t frames = queue_.queued_frames() + pending_silence_.load(std::memory_order_relaxed);
    return static_cast<float>(frames * bytes_per_frame_.load(std::memory_order_relaxed));
}

}  // namespace zestrano
