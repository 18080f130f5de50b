#pragma once
// What the main window asks of the audio devices: device lists and selection,
// the output's set-up, opening and closing, capture with the engine's
// callback, the output queue's size, adding or dropping one output buffer,
// levels and level settings. The operations keep the names the main window
// calls them by; PortAudioDevices is the real one, tests script their own.
#include <cstdint>
#include <string>
#include <vector>

#include "audio_io/duplex_path.h"

namespace zestrano {

// Input devices: names of devices 0..last; last is -1 when there is none.
struct WaveInDeviceList {
    std::int32_t last = -1;
    std::vector<std::string> names;
};

// Output devices: count names.
struct WdmDeviceList {
    std::int32_t count = 0;
    std::vector<std::string> names;
};

class AudioDevices {
public:
    virtual ~AudioDevices() = default;

    // --- output side ---
    virtual void setup_stereo(std::int32_t channels) = 0;
    virtual void setup_auto(std::int32_t on) = 0;
    virtual void setup_delta_delta(std::int32_t value) = 0;
    virtual void setup_freq_22_44(std::int32_t rate) = 0;
    virtual void setup_latency(std::int32_t ms) = 0;
    virtual void setup_b_size(std::int32_t frames) = 0;
    virtual void setup_max_chorus_delay(std::int32_t value) = 0;
    virtual void setup_bits_per_sample(std::int32_t bits) = 0;
    // Switches the output list and selection to the alternative host path.
    virtual void setup_ks_prefered() = 0;
    // Nonzero when output devices exist; fills `list`.
    virtual std::int32_t get_wdm_wavout_device_list(WdmDeviceList& list) = 0;
    // Nonzero on success.
    virtual std::int32_t select_wdm_waveOut_device(std::int32_t index) = 0;
    // Opens and starts the selected output device; -1 when it cannot be opened.
    virtual std::int32_t WinMain1() = 0;
    // The entry that queues a processed block for the output.
    virtual BlockEntry out_to_dsound() = 0;
    virtual void CloseDSound() = 0;
    // Bytes of 16-bit output queued (any thread).
    virtual float get_audio_pos() = 0;
    virtual void skip_buffer() = 0;
    virtual void insert_buffer() = 0;

    // --- input side ---
    virtual WaveInDeviceList get_waveIn_device_list() = 0;
    virtual void select_waveIn_device(std::int32_t index) = 0;
    // Smallest usable buffer, in frames, for a rate (Hz) and channel count.
    virtual std::int32_t get_min_buf_size_waveIn(std::int32_t rate, std::int32_t channels) = 0;
    // Starts capture: every block goes through `engine_callback`, then `output`.
    // Nonzero when capture runs, 0 when the input device cannot be opened.
    virtual std::int32_t setup_and_start_wave_In(std::int32_t rate, std::int32_t channels, std::int32_t buffer_size,
                                                 BlockEntry engine_callback, BlockEntry output) = 0;
    virtual void stop_and_close_wave_in() = 0;
    // Attenuation 0..100 (the main window sends 100 - slider position).
    virtual void set_waveIn_level(std::int32_t attenuation) = 0;
    virtual void set_waveOut_level(std::int32_t attenuation) = 0;
    // Peak level on the 16-bit scale since the previous reading; 32000 = full meter.
    virtual float get_waveIn_level() = 0;
    virtual float get_waveOut_level() = 0;
};

// The two devices that need no hardware.
inline constexpr const char* kDemoGuitarInput = "Demo guitar (built in)";
inline constexpr const char* kMetersOnlyOutput = "No output (meters only)";

}  // namespace zestrano
