#pragma once
// The audio devices on PortAudio (ALSA, JACK, ...), plus two built-in devices
// that need no hardware: the input "Demo guitar (built in)" loops the demo
// riff in real time, the output "No output (meters only)" consumes blocks at
// the device clock. Capture runs on PortAudio's thread (or the demo's own);
// the output drains the queue on PortAudio's thread (or a clock thread).
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "audio_io/audio_devices.h"
#include "audio_io/duplex_path.h"

namespace zestrano {

class PortAudioDevices : public AudioDevices {
public:
    // Initialises PortAudio (once per instance) with the host libraries'
    // console messages silenced. Without PortAudio only the built-ins exist.
    PortAudioDevices();
    ~PortAudioDevices() override;
    PortAudioDevices(const PortAudioDevices&) = delete;
    PortAudioDevices& operator=(const PortAudioDevices&) = delete;

    void setup_stereo(std::int32_t channels) override { format_.channels = channels; }
    void setup_auto(std::int32_t on) override { auto_ = on; }
    void setup_delta_delta(std::int32_t value) override { delta_delta_ = value; }
    void setup_freq_22_44(std::int32_t rate) override { format_.rate = rate; }
    void setup_latency(std::int32_t ms) override { format_.queue_ms = ms; }
    void setup_b_size(std::int32_t frames) override { format_.buffer_frames = frames; }
    void setup_max_chorus_delay(std::int32_t value) override { max_chorus_delay_ = value; }
    void setup_bits_per_sample(std::int32_t bits) override { format_.bits_per_sample = bits; }
    void setup_ks_prefered() override;
    std::int32_t get_wdm_wavout_device_list(WdmDeviceList& list) override;
    std::int32_t select_wdm_waveOut_device(std::int32_t index) override;
    std::int32_t WinMain1() override;
    BlockEntry out_to_dsound() override { return path_.output_entry(); }
    void CloseDSound() override;
    float get_audio_pos() override { return path_.queued_bytes(); }
    void skip_buffer() override { path_.request_skip(); }
    void insert_buffer() override { path_.request_insert(); }

    WaveInDeviceList get_waveIn_device_list() override;
    void select_waveIn_device(std::int32_t index) override;
    std::int32_t get_min_buf_size_waveIn(std::int32_t rate, std::int32_t channels) override;
    std::int32_t setup_and_start_wave_In(std::int32_t rate, std::int32_t channels, std::int32_t buffer_size,
                                         BlockEntry engine_callback, BlockEntry output) override;
    void stop_and_close_wave_in() override;
    void set_waveIn_level(std::int32_t attenuation) override { path_.set_input_attenuation(attenuation); }
    void set_waveOut_level(std::int32_t attenuation) override { path_.set_output_attenuation(attenuation); }
    float get_waveIn_level() override { return path_.take_input_level(); }
    float get_waveOut_level() override { return path_.take_output_level(); }

    // The set-up values that have no meaning on PortAudio are kept as given.
    std::int32_t auto_start() const { return auto_; }
    std::int32_t delta_delta() const { return delta_delta_; }
    std::int32_t max_chorus_delay() const { return max_chorus_delay_; }
    bool ks_prefered() const { return ks_prefered_; }

    DuplexPath& path() { return path_; }
    // The JACK client name this process shows while using a JACK device.
    static constexpr const char* kJackClientName = "zestrano";

private:
    static constexpr int kBuiltIn = -1;  // device index of a built-in device

    struct Device {
        std::string name;
        int pa_index = kBuiltIn;
    };
    // What a PortAudio stream's callback is handed.
    struct StreamUser {
        DuplexPath* path = nullptr;
        int device_channels = 1;
    };
    class BuiltInClock;

    std::vector<Device> output_devices() const;
    bool on_jack(int pa_index) const;
    bool open_output_stream(const Device& device);
    bool open_input_stream(const Device& device, int rate, int channels, int buffer_size);

    bool pa_ok_ = false;
    std::vector<Device> inputs_;
    std::vector<Device> outputs_;  // the list as last handed out
    bool ks_prefered_ = false;
    int input_index_ = 0;
    Device chosen_output_;

    DuplexPath::Format format_;
    std::int32_t auto_ = 0;
    std::int32_t delta_delta_ = 0;
    std::int32_t max_chorus_delay_ = 0;

    DuplexPath path_;
    void* input_stream_ = nullptr;   // PaStream*
    void* output_stream_ = nullptr;  // PaStream*
    StreamUser input_user_;
    StreamUser output_user_;
    std::vector<float> demo_riff_;  // mono, [-1, 1), at demo_rate_
    int demo_rate_ = 0;
    std::unique_ptr<BuiltInClock> demo_input_;
    std::unique_ptr<BuiltInClock> meters_only_output_;
};

}  // namespace zestrano
