#pragma once
// The main window's right-hand column: START and STOP, the device lists,
// sampling frequency, mono or stereo, the level and latency track bars, the
// four LED meters and the add/drop-one-buffer buttons. Window thread only,
// except the worker described below.
//
// START and STOP talk to the devices, and STOP waits between its steps; none
// of that may freeze a window. So a click does its control steps at once and
// hands the device steps and waits to a worker thread; the window thread
// finishes the click (buttons, gate, messages) in pump(), which every Timer1
// tick calls. A window that wants it sooner calls pump() when `wake` fires
// (on the worker thread: post to the window thread, never pump there).
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "audio_io/audio_devices.h"
#include "controls/control.h"
#include "engine/engine.h"

namespace zestrano {

// The devices part of face.ini's "Wave Devices" section.
struct TransportSettings {
    int input = 0;           // input list index
    int output = 0;          // output list index
    int latency = 35;        // latency limit track bar, ms
    bool MonoStereo = true;  // checked = stereo
    int SampleFreq = 3;      // index into 22050, 32075, 44100, 48000
};

class Transport {
public:
    static constexpr const char* kFallbackOutput = "output: use this if other do not work";
    static constexpr int kStartBufferLimit = 512;  // frames: START and a new input device
    static constexpr int kRateBufferLimit = 480;   // frames: a new sampling frequency

    Transport(Engine& engine, AudioDevices& devices);
    ~Transport();
    Transport(const Transport&) = delete;
    Transport& operator=(const Transport&) = delete;

    // --- settings ---
    std::int32_t SampleRate = 48000;     // Hz
    std::int32_t Channels = 2;           // 1 mono, 2 stereo
    std::int32_t BufferSize = 441;       // frames, handed to both sides
    std::int32_t LatencyThreshold = 35;  // ms above which one output buffer is dropped
    double SmoothedPosition = 0.0;       // bytes of 16-bit output queued, smoothed
    float LatencyMs = 0.0f;
    std::int32_t AudioRunning = 0;  // 1 between a successful START and the next STOP

    // --- controls ---
    Button BitBtn_Init{"BitBtn_Init", " START"};
    Button BitBtn_Reset{"BitBtn_Reset", "STOP"};
    ListBox ComboBox_waveIn{"ComboBox_waveIn"};
    ListBox ComboBox_waveOut{"ComboBox_waveOut"};
    RadioGroup rgSampleRate{"rgSampleRate", "  Sampling Frequency (Hz)", {"22050", "32075", "44100", "48000"}, 3, 2};
    CheckBox cbStereo{"cbStereo", " Mono / Stereo", true};
    Edit EditBufferSize{"EditBufferSize", "256"};
    Label Label_input{"Label_input", "INPUT"};
    Slider ScrollBar_waveInGain{"ScrollBar_waveInGain", 0, 100, 50};
    Meter ProgressBar_inlevel{"ProgressBar_inlevel", 0, 100, 75, 90, 30};
    Label Label_output{"Label_output", "OUTPUT"};
    Slider ScrollBar_waveOutGain{"ScrollBar_waveOutGain", 0, 100, 50};
    Meter ProgressBar_outlevel{"ProgressBar_outlevel", 0, 100, 75, 90, 30};
    Label Label_CPU{"Label_CPU", "CPU %"};
    Meter ProgressBar_CPU{"ProgressBar_CPU", 0, 100, 75, 90, 30};
    Label Label_Latency_Porog{"Label_Latency_Porog", "Latency"};
    Slider TrackBar_Latency_Porog{"TrackBar_Latency_Porog", 1, 50, 35};
    Meter ProgressBar_Latency{"ProgressBar_Latency", 0, 50, 7, 35, 30};
    Label Label_delay{"Label_delay", ""};
    Button spSkinButton19{"spSkinButton19", "Increase Delay"};
    Button spSkinButton20{"spSkinButton20", "Decrease Delay"};
    Timer Timer1{"Timer1", 100};

    // Every control above, in creation order (Timer1 last).
    std::vector<Control*> controls();

    // --- handlers ---
    void BitBtn_InitClick();
    void BitBtn_ResetClick();
    void ComboBox_waveInChange();
    void ComboBox_waveOutChange() {}  // the choice is used at the next START
    void rgSampleRateClick();
    void cbStereoClick();
    bool EditBufferSizeKeyPress(char key);  // false discards the key
    void ScrollBar_waveInGainChange();
    void ScrollBar_waveOutGainChange();
    void TrackBar_Latency_PorogChange();
    void TrackBar_Latency_PorogMouseEnter();
    void TrackBar_Latency_PorogMouseLeave();
    void spSkinButton19Click();
    void spSkinButton20Click();
    void Timer1Timer();

    // --- first showing of the main window, in this order ---
    // Channels, setup_stereo, SampleRate, BufferSize 480.
    void FirstShowFormat();
    void FillInputDeviceList();
    // "usefastwdm" nonzero: the output uses the alternative path.
    void UseFastWdm(long usefastwdm);
    void FillOutputDeviceList();
    // All four steps above.
    void FirstShow(long usefastwdm);
    // After the chain is built: sets input list, output list, latency limit,
    // Mono / Stereo and frequency in this order, each running its handler as
    // a user's change would. An index outside its list keeps the current choice.
    void RestoreSettings(const TransportSettings& settings);
    // What face.ini keeps at close.
    TransportSettings CurrentSettings() const;

    // Window thread: finishes a START or STOP whose device steps are done.
    void pump();
    // True while a START or STOP is under way.
    bool busy() const { return phase_ != Phase::Idle; }
    // Called on the worker thread when pump() has something to finish.
    std::function<void()> wake;

    // The window closes: stops capture if running (without STOP's waits),
    // closes the output. Returns when everything is stopped, in the stopped
    // state (START usable again).
    void closing();

    // STOP's waits before stopping capture and before closing the output.
    void set_stop_waits(std::chrono::milliseconds before_input, std::chrono::milliseconds before_output);

    // Nearest integer, ties to even; 0 for a value that is not finite.
    static int round_even(double value);

private:
    enum class Phase { Idle, Starting, Stopping };
    enum class Outcome {
        Started,
        NoFallbackDevices,
        FallbackNotSelectable,
        NotSelectable,
        OpenFailed,
        CaptureFailed,
        Stopped,
    };
    struct StartJob {
        std::int32_t rate, channels;
        bool fallback;
        int output_index;
    };
    struct Result {
        Outcome outcome;
        std::int32_t buffer_size = 0;
    };

    Result run_start(const StartJob& job);
    Result run_stop();
    void launch(std::function<Result()> job);
    // Sleeps unless closing() cancels the waits.
    void wait(std::chrono::milliseconds ms);
    void finish(const Result& result);
    void enable_choices(bool on);
    int min_buffer(int limit);
    int level_meter(float level) const;

    Engine& engine_;
    AudioDevices& devices_;
    Phase phase_ = Phase::Idle;
    bool capture_open_ = false;  // written by the worker, read after join
    std::chrono::milliseconds wait_input_{1000};
    std::chrono::milliseconds wait_output_{2000};

    std::thread worker_;
    std::mutex mutex_;
    std::condition_variable waits_;
    bool cancel_waits_ = false;     // guarded by mutex_
    std::optional<Result> result_;  // guarded by mutex_
};

}  // namespace zestrano
