/*
 * Lists the PortAudio input and output devices plus two built-in ones, opens one capture and one
 * output stream, and connects both to the DuplexPath member, which carries every block from
 * capture to output. Each side follows the same order: arm the path, open and start the device,
 * and on closing disarm, stop, then call the path's *_stopped() so the window thread sees the
 * side's last writes. A built-in device is a BuiltInClock thread that calls the path directly,
 * either feeding the cached demo riff to capture_block or draining render_output into a scratch
 * buffer. Output must be opened with WinMain1 before capture starts if capture is to reorder the
 * JACK streams.
 */
#include "audio_io/portaudio_devices.h"

#include <alsa/asoundlib.h>
#include <jack/jack.h>
#include <pa_jack.h>
#include <portaudio.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>

#include "common/demo_riff.h"

namespace zestrano {

namespace {

// ALSA and JACK print to the console while PortAudio probes them (no sound
// card, no JACK server); none of it is for the user.
void quiet_alsa(const char*, int, const char*, int, const char*, ...) {}
void quiet_jack(const char*) {}

// The third argument 0 of setenv leaves in place a JACK_NO_START_SERVER value already set in the
// environment.
void silence_host_libraries() {
    snd_lib_error_set_handler(&quiet_alsa);
    jack_set_error_function(&quiet_jack);
    jack_set_info_function(&quiet_jack);
    // Probing must never start a JACK server of its own.
    setenv("JACK_NO_START_SERVER", "1", 0);
}

// Smallest buffer size get_min_buf_size_waveIn reports, whatever the rate or device latency.
constexpr int kMinBufferFrames = 16;

// Gives an empty name when PortAudio has no info or no name for a device.
std::string device_name(const PaDeviceInfo* info) { return info && info->name ? info->name : ""; }

}  // namespace

// Calls `tick` once every `frames` frames of a `rate` Hz clock, on its own thread.
class PortAudioDevices::BuiltInClock {
public:
    // The period is frames / rate seconds, e.g. 441 frames at 44100 Hz gives 10 ms. The thread
    // starts in the body, after tick_ and stop_ already exist.
    BuiltInClock(int rate, int frames, std::function<void()> tick) : tick_(std::move(tick)) {
        const auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(static_cast<double>(frames) / rate));
        thread_ = std::thread([this, period] { run(period); });
    }
    // Joining means tick_ never runs after the clock is destroyed, so the state its lambda
    // captured stays valid while the thread runs.
    ~BuiltInClock() {
        stop_.store(true);
        thread_.join();
    }

private:
    // Sleeping until an absolute deadline, not for a fixed period, keeps the time tick_ takes from
    // adding up as drift.
    void run(std::chrono::steady_clock::duration period) {
        auto deadline = std::chrono::steady_clock::now();
        while (!stop_.load()) {
            tick_();
            deadline += period;
            const auto now = std::chrono::steady_clock::now();
            // After a stall (a suspended machine) start afresh rather than catch up in a burst.
            if (now - deadline > std::chrono::seconds(1)) deadline = now;
            std::this_thread::sleep_until(deadline);
        }
    }

    std::function<void()> tick_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// The JACK client name is set before Pa_Initialize. The demo input is appended after every
// PortAudio input, so inputs_ is never empty and input_index_ 0 stays valid even without
// PortAudio.
PortAudioDevices::PortAudioDevices() {
    silence_host_libraries();
    PaJack_SetClientName(kJackClientName);
    pa_ok_ = Pa_Initialize() == paNoError;
    if (pa_ok_) {
        for (PaDeviceIndex i = 0; i < Pa_GetDeviceCount(); ++i) {
            const PaDeviceInfo* info = Pa_GetDeviceInfo(i);
            if (info && info->maxInputChannels > 0) inputs_.push_back({device_name(info), i});
        }
    }
    inputs_.push_back({kDemoGuitarInput, kBuiltIn});
    outputs_ = output_devices();
    if (!outputs_.empty()) chosen_output_ = outputs_.front();
}

// Capture stops before output, and PortAudio shuts down only after both streams are closed.
PortAudioDevices::~PortAudioDevices() {
    stop_and_close_wave_in();
    CloseDSound();
    if (pa_ok_) Pa_Terminate();
}

// The normal list ends with the meters-only output. The JACK-preferring list never includes it and
// is empty when PortAudio failed to start.
std::vector<PortAudioDevices::Device> PortAudioDevices::output_devices() const {
    std::vector<Device> list;
    if (ks_prefered_) {
        // The alternative path: JACK's outputs while a JACK server runs, else
        // the host's default output.
        if (!pa_ok_) return list;
        const PaHostApiIndex jack = Pa_HostApiTypeIdToHostApiIndex(paJACK);
        const PaHostApiInfo* api = jack >= 0 ? Pa_GetHostApiInfo(jack) : nullptr;
        for (int d = 0; api && d < api->deviceCount; ++d) {
            const PaDeviceIndex i = Pa_HostApiDeviceIndexToDeviceIndex(jack, d);
            const PaDeviceInfo* info = Pa_GetDeviceInfo(i);
            if (info && info->maxOutputChannels > 0) list.push_back({device_name(info), i});
        }
        if (list.empty()) {
            const PaDeviceIndex i = Pa_GetDefaultOutputDevice();
            const PaDeviceInfo* info = i == paNoDevice ? nullptr : Pa_GetDeviceInfo(i);
            if (info) list.push_back({device_name(info), i});
        }
        return list;
    }
    // Lists every PortAudio device with at least one output channel, whatever its host API.
    for (PaDeviceIndex i = 0; pa_ok_ && i < Pa_GetDeviceCount(); ++i) {
        const PaDeviceInfo* info = Pa_GetDeviceInfo(i);
        if (info && info->maxOutputChannels > 0) list.push_back({device_name(info), i});
    }
    list.push_back({kMetersOnlyOutput, kBuiltIn});
    return list;
}

// Only the list is rebuilt; chosen_output_ keeps whatever device was chosen before.
void PortAudioDevices::setup_ks_prefered() {
    ks_prefered_ = true;
    outputs_ = output_devices();
}

// outputs_ is replaced here, so the indices given to select_wdm_waveOut_device refer to this exact
// list. Returns 1 when it has any entry.
std::int32_t PortAudioDevices::get_wdm_wavout_device_list(WdmDeviceList& list) {
    outputs_ = output_devices();
    list.count = static_cast<std::int32_t>(outputs_.size());
    list.names.clear();
    for (const Device& d : outputs_) list.names.push_back(d.name);
    return list.count > 0 ? 1 : 0;
}

// An out-of-range index returns 0 and keeps the previous choice.
std::int32_t PortAudioDevices::select_wdm_waveOut_device(std::int32_t index) {
    if (index < 0 || index >= static_cast<std::int32_t>(outputs_.size())) return 0;
    chosen_output_ = outputs_[static_cast<std::size_t>(index)];
    return 1;
}

// Without a JACK host API the index lookup is negative and matches no device's hostApi, so the
// result is false.
bool PortAudioDevices::on_jack(int pa_index) const {
    if (!pa_ok_ || pa_index == kBuiltIn) return false;
    const PaDeviceInfo* info = Pa_GetDeviceInfo(pa_index);
    return info && info->hostApi == Pa_HostApiTypeIdToHostApiIndex(paJACK);
}

// Returns 0 on success and -1 on failure, leaving the output disarmed. The path is configured and
// armed before any device runs, so the first render_output sees the new format. A built-in entry
// other than meters-only (the empty default Device when no output was listed) fails.
std::int32_t PortAudioDevices::WinMain1() {
    CloseDSound();
    DuplexPath::Format format = format_;
    // On JACK both sides run in the same process cycle, so the output needs
    // no margin against the capture side's timing.
    const bool one_thread =
        on_jack(chosen_output_.pa_index) && on_jack(inputs_[static_cast<std::size_t>(input_index_)].pa_index);
    format.prime_buffers = one_thread ? 1 : 2;
    path_.configure(format);
    // Reads the format back from the path, so the clock and scratch buffer use what configure
    // stored.
    const DuplexPath::Format f = path_.format();
    path_.arm_output();
    if (chosen_output_.pa_index == kBuiltIn) {
        if (chosen_output_.name != kMetersOnlyOutput) {
            path_.disarm_output();
            return -1;
        }
        // One buffer of interleaved floats, e.g. 441 frames × 2 channels = 882. It moves into the
        // lambda so only the clock thread touches it, and nothing reads what render_output writes
        // there.
        std::vector<float> scratch(static_cast<std::size_t>(f.buffer_frames) * static_cast<std::size_t>(f.channels));
        meters_only_output_ = std::make_unique<BuiltInClock>(
            f.rate, f.buffer_frames,
            [this, scratch = std::move(scratch), frames = f.buffer_frames, channels = f.channels]() mutable {
                path_.render_output(scratch.data(), channels, frames);
            });
        return 0;
    }
    if (!open_output_stream(chosen_output_)) {
        path_.disarm_output();
        return -1;
    }
    return 0;
}

// The channel count is capped at the device's maximum, e.g. a stereo format on a mono device opens
// 1 channel, and render_output is told that count. output_user_ is a member so it outlives the
// stream that points to it.
bool PortAudioDevices::open_output_stream(const Device& device) {
    const PaDeviceInfo* info = pa_ok_ ? Pa_GetDeviceInfo(device.pa_index) : nullptr;
    if (!info || info->maxOutputChannels < 1) return false;
    const DuplexPath::Format& f = path_.format();
    PaStreamParameters params{};
    params.device = device.pa_index;
    params.channelCount = std::min(f.channels, info->maxOutputChannels);
    params.sampleFormat = paFloat32;
    params.suggestedLatency = info->defaultLowOutputLatency;
    output_user_ = {&path_, params.channelCount};
    PaStream* stream = nullptr;
    if (Pa_OpenStream(
            &stream, nullptr, &params, f.rate, static_cast<unsigned long>(f.buffer_frames), paClipOff | paDitherOff,
            [](const void*, void* out, unsigned long frames, const PaStreamCallbackTimeInfo*, PaStreamCallbackFlags,
               void* user) -> int {
                const auto* u = static_cast<const StreamUser*>(user);
                u->path->render_output(static_cast<float*>(out), u->device_channels, static_cast<int>(frames));
                return paContinue;
            },
            &output_user_) != paNoError)
        return false;
    // A stream that opened but failed to start is closed here.
    if (Pa_StartStream(stream) != paNoError) {
        Pa_CloseStream(stream);
        return false;
    }
    output_stream_ = stream;
    return true;
}

// Disarming first makes a still-running render play silence. Resetting the clock joins its thread,
// and stopping the stream ends PortAudio's callbacks before output_stopped acquires their last
// writes. Calling it with nothing open is harmless.
void PortAudioDevices::CloseDSound() {
    path_.disarm_output();
    meters_only_output_.reset();
    if (output_stream_) {
        Pa_StopStream(output_stream_);
        Pa_CloseStream(output_stream_);
        output_stream_ = nullptr;
    }
    path_.output_stopped();
}

// last is the index of the final entry, which is always the demo input.
WaveInDeviceList PortAudioDevices::get_waveIn_device_list() {
    WaveInDeviceList list;
    for (const Device& d : inputs_) list.names.push_back(d.name);
    list.last = static_cast<std::int32_t>(inputs_.size()) - 1;
    return list;
}

// Indices out of range are ignored, keeping the current input.
void PortAudioDevices::select_waveIn_device(std::int32_t index) {
    if (index >= 0 && index < static_cast<std::int32_t>(inputs_.size())) input_index_ = index;
}

// Example: a low input latency of 0.005 s at 48000 Hz gives 240 frames. Subtracting 1e-6 keeps a
// product like 240.0000001 from rounding up to 241. Built-ins use 10 ms, e.g. 480 frames at 48000
// Hz.
std::int32_t PortAudioDevices::get_min_buf_size_waveIn(std::int32_t rate, std::int32_t) {
    if (rate <= 0) return kMinBufferFrames;
    const Device& d = inputs_[static_cast<std::size_t>(input_index_)];
    if (d.pa_index == kBuiltIn) return std::max(rate / 100, kMinBufferFrames);  // 10 ms
    const PaDeviceInfo* info = Pa_GetDeviceInfo(d.pa_index);
    if (!info) return std::max(rate / 100, kMinBufferFrames);
    const double frames = std::ceil(info->defaultLowInputLatency * rate - 1e-6);
    return std::max(static_cast<std::int32_t>(frames), kMinBufferFrames);
}

// Returns 1 when capture runs and 0 otherwise. Any previous capture is stopped first, and the
// buffer is clamped to 1..kMaxPieceFrames frames.
std::int32_t PortAudioDevices::setup_and_start_wave_In(std::int32_t rate, std::int32_t channels,
                                                       std::int32_t buffer_size, BlockEntry engine_callback,
                                                       BlockEntry output) {
    stop_and_close_wave_in();
    if (rate <= 0) return 0;
    const int frames = std::clamp(buffer_size, 1, DuplexPath::kMaxPieceFrames);
    path_.configure_capture(rate, channels, engine_callback, output);
    const Device& d = inputs_[static_cast<std::size_t>(input_index_)];
    if (d.pa_index == kBuiltIn) {
        // The riff is synthesized only when none exists yet or the rate changed, and is cached
        // after that.
        if (demo_riff_.empty() || demo_rate_ != rate) {
            demo_riff_ = synthesize_demo_riff(rate);
            demo_rate_ = rate;
        }
        // An empty riff fails before capture is armed.
        if (demo_riff_.empty()) return 0;
        path_.arm_capture();
        demo_input_ = std::make_unique<BuiltInClock>(
            rate, frames,
            [this, block = std::vector<float>(static_cast<std::size_t>(frames)), position = std::size_t{0}]() mutable {
                for (float& s : block) {
                    s = demo_riff_[position];
                    if (++position == demo_riff_.size()) position = 0;
                }
                path_.capture_block(block.data(), 1, static_cast<int>(block.size()));
            });
        return 1;
    }
    const PaDeviceInfo* info = pa_ok_ ? Pa_GetDeviceInfo(d.pa_index) : nullptr;
    if (!info || info->maxInputChannels < 1) return 0;
    PaStreamParameters params{};
    params.device = d.pa_index;
    // Requests mono or stereo, capped at what the device offers.
    params.channelCount = std::min(channels == 1 ? 1 : 2, info->maxInputChannels);
    params.sampleFormat = paFloat32;
    params.suggestedLatency = info->defaultLowInputLatency;
    input_user_ = {&path_, params.channelCount};
    // Armed before the stream opens, so the first callback already sees the configuration set
    // above.
    path_.arm_capture();
    PaStream* stream = nullptr;
    if (Pa_OpenStream(
            &stream, &params, nullptr, rate, static_cast<unsigned long>(frames), paClipOff | paDitherOff,
            [](const void* in, void*, unsigned long n, const PaStreamCallbackTimeInfo*, PaStreamCallbackFlags,
               void* user) -> int {
                const auto* u = static_cast<const StreamUser*>(user);
                u->path->capture_block(static_cast<const float*>(in), u->device_channels, static_cast<int>(n));
                return paContinue;
            },
            &input_user_) != paNoError) {
        path_.disarm_capture();
        return 0;
    }
    // PortAudio runs its JACK streams in the order they were opened, each
    // cycle. Reopening the output after the input (before any block is
    // queued) lets a block play in the cycle it was captured in, one period sooner.
    if (output_stream_ && on_jack(d.pa_index) && on_jack(chosen_output_.pa_index)) {
        Pa_StopStream(output_stream_);
        Pa_CloseStream(output_stream_);
        output_stream_ = nullptr;
        // If the output cannot be reopened, the input stream, not yet started, is closed and
        // capture fails.
        if (!open_output_stream(chosen_output_)) {
            path_.disarm_capture();
            Pa_CloseStream(stream);
            return 0;
        }
    }
    if (Pa_StartStream(stream) != paNoError) {
        path_.disarm_capture();
        Pa_CloseStream(stream);
        return 0;
    }
    input_stream_ = stream;
    return 1;
}

// Same order as CloseDSound: disarm, join the demo clock, stop the stream, then acquire the
// capture thread's last writes.
void PortAudioDevices::stop_and_close_wave_in() {
    path_.disarm_capture();
    demo_input_.reset();
    if (input_stream_) {
        Pa_StopStream(input_stream_);
        Pa_CloseStream(input_stream_);
        input_stream_ = nullptr;
    }
    path_.capture_stopped();
}

}  // namespace zestrano
