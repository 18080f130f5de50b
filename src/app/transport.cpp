/*
 * Drives the audio devices from the transport column: START and STOP collect their choices on the
 * UI thread and run the slow device calls on one worker thread, while phase_ keeps a second job
 * from starting until the first has finished. The worker leaves its Result under mutex_ and calls
 * wake; pump, run from Timer1Timer, takes that result, joins the worker and applies it to the
 * controls in finish. Here the engine's chain gate is closed before STOP begins and opened only
 * after a successful START. The timer also drives the CPU, level and latency meters and skips a
 * buffer when latency passes the threshold.
 */
#include "app/transport.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/dialogs.h"

namespace zestrano {

namespace {

// Levels are compared against this value; a level of 32000 fills the meter.
constexpr float kLevelFullScale = 32000.0f;  // 16-bit scale: a full level meter

// Sets a list's entries or text without running its handlers.
template <class F>
void quietly(ListBox& list, F&& f) {
    // The handlers are moved aside and put back after f, so the changes f makes reach no handler.
    auto on_change = std::move(list.on_change);
    auto on_click = std::move(list.on_click);
    list.on_change = nullptr;
    list.on_click = nullptr;
    f();
    list.on_change = std::move(on_change);
    list.on_click = std::move(on_click);
}

// Plain-function entry that the devices call for each block; the void* is the Engine passed as the
// BlockEntry's context in run_start.
std::int32_t engine_entry(void* engine, std::int32_t frames, std::int32_t rate, std::int32_t channels, float* samples) {
    return static_cast<Engine*>(engine)->EngineCallback(frames, rate, channels, samples);
}

}  // namespace

Transport::Transport(Engine& engine, AudioDevices& devices) : engine_(engine), devices_(devices) {
    // Right-hand column of the 587 x 572 main window.
    BitBtn_Init.set_bounds(340, 8, 116, 32);
    BitBtn_Reset.set_bounds(464, 8, 116, 32);
    ComboBox_waveIn.set_bounds(340, 48, 240, 22);
    ComboBox_waveOut.set_bounds(340, 76, 240, 22);
    rgSampleRate.set_bounds(340, 106, 240, 62);
    cbStereo.set_bounds(340, 174, 160, 20);
    EditBufferSize.set_bounds(520, 174, 60, 20);
    Label_input.set_bounds(340, 204, 64, 16);
    ScrollBar_waveInGain.set_bounds(404, 202, 176, 20);
    ProgressBar_inlevel.set_bounds(340, 226, 240, 12);
    Label_output.set_bounds(340, 248, 64, 16);
    ScrollBar_waveOutGain.set_bounds(404, 246, 176, 20);
    ProgressBar_outlevel.set_bounds(340, 270, 240, 12);
    Label_CPU.set_bounds(340, 292, 64, 16);
    ProgressBar_CPU.set_bounds(340, 312, 240, 12);
    Label_Latency_Porog.set_bounds(340, 336, 64, 16);
    TrackBar_Latency_Porog.set_bounds(404, 334, 176, 20);
    ProgressBar_Latency.set_bounds(340, 358, 240, 12);
    Label_delay.set_bounds(340, 376, 240, 16);
    spSkinButton19.set_bounds(340, 400, 116, 26);
    spSkinButton20.set_bounds(464, 400, 116, 26);

    // STOP is only offered after a successful START.
    BitBtn_Reset.set_enabled(false);
    ComboBox_waveIn.set_hint(" Audio Input Device  ");
    ComboBox_waveOut.set_hint(" Audio Output Device");
    EditBufferSize.set_visible(false);

    BitBtn_Init.on_click = [this] { BitBtn_InitClick(); };
    BitBtn_Reset.on_click = [this] { BitBtn_ResetClick(); };
    ComboBox_waveIn.on_change = [this] { ComboBox_waveInChange(); };
    ComboBox_waveOut.on_change = [this] { ComboBox_waveOutChange(); };
    rgSampleRate.on_click = [this] { rgSampleRateClick(); };
    cbStereo.on_click = [this] { cbStereoClick(); };
    EditBufferSize.on_key_press = [this](char key) { return EditBufferSizeKeyPress(key); };
    ScrollBar_waveInGain.on_change = [this] { ScrollBar_waveInGainChange(); };
    ScrollBar_waveOutGain.on_change = [this] { ScrollBar_waveOutGainChange(); };
    TrackBar_Latency_Porog.on_change = [this] { TrackBar_Latency_PorogChange(); };
    spSkinButton19.on_click = [this] { spSkinButton19Click(); };
    spSkinButton20.on_click = [this] { spSkinButton20Click(); };
    Timer1.on_timer = [this] { Timer1Timer(); };
}

Transport::~Transport() {
    {
        std::lock_guard lock(mutex_);
        // Cancelling wakes a STOP job out of its pauses at once; the worker must be joined before
        // the thread object is destroyed.
        cancel_waits_ = true;
    }
    waits_.notify_all();
    if (worker_.joinable()) worker_.join();
}

std::vector<Control*> Transport::controls() {
    return {&BitBtn_Init,
            &BitBtn_Reset,
            &ComboBox_waveIn,
            &ComboBox_waveOut,
            &rgSampleRate,
            &cbStereo,
            &EditBufferSize,
            &Label_input,
            &ScrollBar_waveInGain,
            &ProgressBar_inlevel,
            &Label_output,
            &ScrollBar_waveOutGain,
            &ProgressBar_outlevel,
            &Label_CPU,
            &ProgressBar_CPU,
            &Label_Latency_Porog,
            &TrackBar_Latency_Porog,
            &ProgressBar_Latency,
            &Label_delay,
            &spSkinButton19,
            &spSkinButton20,
            &Timer1};
}

int Transport::round_even(double value) {
    // NaN and infinities give 0; finite values round to nearest with ties to even and saturate at
    // the int limits: 2.5 gives 2, 3.5 gives 4, 1e12 gives INT_MAX.
    if (!std::isfinite(value)) return 0;
    const double r = std::nearbyint(value);  // the default rounding mode: to nearest, ties to even
    if (r >= std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (r <= std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(r);
}

// The device's minimum input buffer for the current rate and channel count, capped at limit.
int Transport::min_buffer(int limit) { return std::min(devices_.get_min_buf_size_waveIn(SampleRate, Channels), limit); }

void Transport::enable_choices(bool on) {
    ComboBox_waveIn.set_enabled(on);
    ComboBox_waveOut.set_enabled(on);
    rgSampleRate.set_enabled(on);
    cbStereo.set_enabled(on);
}

// --- START and STOP ---

void Transport::BitBtn_InitClick() {
    // Ignored while a job runs or while audio already plays.
    if (phase_ != Phase::Idle || AudioRunning == 1) return;
    BitBtn_Init.set_enabled(false);
    BitBtn_Init.set_caption("Wait...");
    Channels = cbStereo.checked() ? 2 : 1;
    // The chosen sample-rate label is read as a number, so "44100" gives 44100.
    if (rgSampleRate.item_index() >= 0)
        SampleRate = std::stoi(rgSampleRate.items()[static_cast<std::size_t>(rgSampleRate.item_index())]);
    const bool fallback = ComboBox_waveOut.text() == kFallbackOutput;
    // The fallback output starts with a 45 ms latency threshold.
    if (fallback) TrackBar_Latency_Porog.set_position(45);
    // The choices are locked while the worker uses them, not only once capture runs.
    enable_choices(false);
    // Everything the worker needs is copied here, so run_start reads no control from the other
    // thread.
    const StartJob job{SampleRate, Channels, fallback, ComboBox_waveOut.item_index()};
    phase_ = Phase::Starting;
    launch([this, job] { return run_start(job); });
}

Transport::Result Transport::run_start(const StartJob& job) {
    Result r{Outcome::Started};
    // buffer_size rides along in every outcome, so finish stores it even after a failure.
    r.buffer_size = std::min(devices_.get_min_buf_size_waveIn(job.rate, job.channels), kStartBufferLimit);
    devices_.setup_stereo(job.channels);
    devices_.setup_auto(1);
    devices_.setup_delta_delta(150);
    devices_.setup_freq_22_44(job.rate);
    devices_.setup_latency(750);
    devices_.setup_b_size(r.buffer_size);
    devices_.setup_max_chorus_delay(0);
    devices_.setup_bits_per_sample(16);
    // The fallback applies setup_ks_prefered and selects the first listed WDM output; any other
    // choice selects the list's own index.
    if (job.fallback) {
        devices_.setup_ks_prefered();
        WdmDeviceList list;
        if (devices_.get_wdm_wavout_device_list(list) == 0) return {Outcome::NoFallbackDevices, r.buffer_size};
        if (devices_.select_wdm_waveOut_device(0) == 0) return {Outcome::FallbackNotSelectable, r.buffer_size};
    } else if (devices_.select_wdm_waveOut_device(job.output_index) == 0) {
        return {Outcome::NotSelectable, r.buffer_size};
    }
    if (devices_.WinMain1() == -1) {
        // Each failure from here on closes the output before returning, leaving nothing open for
        // the next START.
        devices_.CloseDSound();
        return {Outcome::OpenFailed, r.buffer_size};
    }
    const BlockEntry engine{&engine_entry, &engine_};
    if (devices_.setup_and_start_wave_In(job.rate, job.channels, r.buffer_size, engine, devices_.out_to_dsound()) ==
        0) {
        devices_.CloseDSound();
        return {Outcome::CaptureFailed, r.buffer_size};
    }
    // Recorded only on success; closing stops capture only when this is set.
    capture_open_ = true;
    return r;
}

void Transport::BitBtn_ResetClick() {
    if (phase_ != Phase::Idle) return;
    // AudioRunning drops and the gate closes before the worker starts, so no block runs the chain
    // while the devices shut down.
    AudioRunning = 0;
    engine_.close_chain_gate();
    BitBtn_Reset.set_enabled(false);
    phase_ = Phase::Stopping;
    launch([this] { return run_stop(); });
}

Transport::Result Transport::run_stop() {
    // Both pauses are cut short when closing or the destructor cancels waits.
    wait(wait_input_);
    devices_.stop_and_close_wave_in();
    capture_open_ = false;
    wait(wait_output_);
    devices_.CloseDSound();
    return {Outcome::Stopped};
}

void Transport::launch(std::function<Result()> job) {
    // A worker already joined by pump or closing is not joinable; any other is joined here before
    // the new one starts.
    if (worker_.joinable()) worker_.join();
    {
        std::lock_guard lock(mutex_);
        cancel_waits_ = false;
        // A fresh job starts with waits enabled and no stale result.
        result_.reset();
    }
    worker_ = std::thread([this, job = std::move(job)] {
        const Result r = job();
        {
            std::lock_guard lock(mutex_);
            result_ = r;
        }
        // If set, wake is called after the result is stored, so a view can call pump without
        // waiting for Timer1.
        if (wake) wake();
    });
}

void Transport::wait(std::chrono::milliseconds ms) {
    std::unique_lock lock(mutex_);
    // Returns after ms, or as soon as cancel_waits_ is set and waits_ is notified.
    waits_.wait_for(lock, ms, [this] { return cancel_waits_; });
}

void Transport::set_stop_waits(std::chrono::milliseconds before_input, std::chrono::milliseconds before_output) {
    // run_stop reads these pauses each time it runs.
    wait_input_ = before_input;
    wait_output_ = before_output;
}

void Transport::pump() {
    std::optional<Result> r;
    {
        std::lock_guard lock(mutex_);
        // Swapping takes the result out and leaves result_ empty, so each result is finished only
        // once.
        r.swap(result_);
    }
    if (!r) return;
    // The worker has already stored its result, so this join only waits for it to return.
    worker_.join();
    finish(*r);
}

void Transport::finish(const Result& r) {
    phase_ = Phase::Idle;
    // STOP leaves BitBtn_Reset disabled, as BitBtn_ResetClick set it.
    if (r.outcome == Outcome::Stopped) {
        BitBtn_Init.set_enabled(true);
        enable_choices(true);
        return;
    }
    BufferSize = r.buffer_size;
    if (r.outcome == Outcome::Started) {
        BitBtn_Reset.set_enabled(true);
        BitBtn_Init.set_caption("START");
        // The chain gate opens only now, once capture is running.
        engine_.open_chain_gate();
        AudioRunning = 1;
        return;
    }
    // A failed START leaves the program running and stopped, ready to try again.
    switch (r.outcome) {
        case Outcome::NoFallbackDevices:
            quietly(ComboBox_waveOut,
                    [this] { ComboBox_waveOut.set_text("Standard wdm sound output device not found"); });
            dialogs().show_error("There is no standard wdm sound output device");
            break;
        case Outcome::FallbackNotSelectable:
            dialogs().show_error("Can not select standard wdm output device.");
            break;
        case Outcome::NotSelectable:
            dialogs().show_error("Can not select wdm output device. Restart Zestrano!");
            break;
        case Outcome::OpenFailed:
            dialogs().show_error("Error: Can not open  " + ComboBox_waveOut.text() + " " +
                                 std::to_string(ComboBox_waveOut.item_index()));
            break;
        case Outcome::CaptureFailed:
            dialogs().show_error("Error: Can not open  " + ComboBox_waveIn.text() + " " +
                                 std::to_string(ComboBox_waveIn.item_index()));
            break;
        default:
            break;
    }
    // Every failure ends with START and the device choices usable again.
    BitBtn_Init.set_caption("START");
    BitBtn_Init.set_enabled(true);
    enable_choices(true);
}

void Transport::closing() {
    {
        std::lock_guard lock(mutex_);
        cancel_waits_ = true;
    }
    waits_.notify_all();
    if (worker_.joinable()) worker_.join();
    {
        std::lock_guard lock(mutex_);
        // A result not yet pumped is dropped, so finish never runs for the job cut short here.
        result_.reset();
    }
    phase_ = Phase::Idle;
    if (capture_open_) devices_.stop_and_close_wave_in();
    capture_open_ = false;
    devices_.CloseDSound();
    AudioRunning = 0;
    BitBtn_Reset.set_enabled(false);
    // START is offered again only if an input device is selected.
    BitBtn_Init.set_enabled(ComboBox_waveIn.item_index() >= 0);
    enable_choices(true);
}

// --- device and format choices ---

void Transport::ComboBox_waveInChange() {
    // Device changes are ignored while audio runs.
    if (AudioRunning == 1) return;
    ComboBox_waveIn.set_enabled(false);
    devices_.select_waveIn_device(ComboBox_waveIn.item_index());
    // The buffer size is recomputed for the new input, capped at kStartBufferLimit.
    BufferSize = min_buffer(kStartBufferLimit);
    EditBufferSize.set_text(std::to_string(BufferSize));
    ComboBox_waveIn.set_enabled(true);
}

void Transport::rgSampleRateClick() {
    if (AudioRunning == 1 || rgSampleRate.item_index() < 0) return;
    rgSampleRate.set_enabled(false);
    SampleRate = std::stoi(rgSampleRate.items()[static_cast<std::size_t>(rgSampleRate.item_index())]);
    // A rate change caps the buffer at kRateBufferLimit instead.
    BufferSize = min_buffer(kRateBufferLimit);
    EditBufferSize.set_text(std::to_string(BufferSize));
    rgSampleRate.set_enabled(true);
}

void Transport::cbStereoClick() { Channels = cbStereo.checked() ? 2 : 1; }

// Returns true only for the digits '0'..'9'.
bool Transport::EditBufferSizeKeyPress(char key) { return key >= '0' && key <= '9'; }

// The bar is inverted: position 0 sets level 100, position 30 sets 70.
void Transport::ScrollBar_waveInGainChange() { devices_.set_waveIn_level(100 - ScrollBar_waveInGain.position()); }

void Transport::ScrollBar_waveOutGainChange() { devices_.set_waveOut_level(100 - ScrollBar_waveOutGain.position()); }

void Transport::TrackBar_Latency_PorogChange() {
    LatencyThreshold = TrackBar_Latency_Porog.position();
    // The threshold also marks the latency bar.
    ProgressBar_Latency.set_third(LatencyThreshold);
    Label_Latency_Porog.set_caption(std::to_string(LatencyThreshold) + " ms");
}

void Transport::TrackBar_Latency_PorogMouseEnter() {
    Label_Latency_Porog.set_caption(std::to_string(LatencyThreshold) + " ms");
}

void Transport::TrackBar_Latency_PorogMouseLeave() { Label_Latency_Porog.set_caption("Latency"); }

void Transport::spSkinButton19Click() { devices_.insert_buffer(); }

void Transport::spSkinButton20Click() { devices_.skip_buffer(); }

// --- meters ---

int Transport::level_meter(float level) const {
    // Percent of full scale, square-rooted and scaled by ten: 32000 gives sqrt(100) x 10 = 100,
    // 320 gives sqrt(1) x 10 = 10; negative levels show 0.
    return round_even(std::sqrt(std::max(0.0, static_cast<double>(level) / kLevelFullScale * 100.0)) * 10.0);
}

void Transport::Timer1Timer() {
    // Finishes a START or STOP whose result has arrived before the meters read the devices.
    pump();
    ProgressBar_CPU.set_value(round_even(100.0 * static_cast<double>(engine_.LoadFraction())));
    ProgressBar_inlevel.set_value(level_meter(devices_.get_waveIn_level()));
    ProgressBar_outlevel.set_value(level_meter(devices_.get_waveOut_level()));
    // Each tick moves the smoothed position a quarter of the way toward the device's new audio
    // position.
    SmoothedPosition = static_cast<double>(devices_.get_audio_pos()) * 0.25 + SmoothedPosition * 0.75;
    // Bytes per millisecond for 16-bit samples: 44100 Hz stereo gives 44.1 x 2 x 2 = 176.4, so a
    // smoothed position of 17640 bytes shows 100 ms; a rate of zero shows 0.
    const double bytes_per_ms = SampleRate * 0.001 * Channels * 2.0;
    LatencyMs = bytes_per_ms > 0.0 ? static_cast<float>(SmoothedPosition / bytes_per_ms) : 0.0f;
    const int shown = round_even(LatencyMs);
    Label_delay.set_caption("Latency " + std::to_string(shown) + " ms");
    ProgressBar_Latency.set_value(shown);
    // While latency stays above the threshold, one buffer is skipped on every tick.
    if (LatencyMs > static_cast<float>(LatencyThreshold)) devices_.skip_buffer();
}

// --- first showing ---

void Transport::FirstShowFormat() {
    Channels = cbStereo.checked() ? 2 : 1;
    devices_.setup_stereo(Channels);
    if (rgSampleRate.item_index() >= 0)
        SampleRate = std::stoi(rgSampleRate.items()[static_cast<std::size_t>(rgSampleRate.item_index())]);
    // The buffer size starts at 480 until a device or rate choice recomputes it.
    BufferSize = 480;
    EditBufferSize.set_text("480");
}

void Transport::FillInputDeviceList() {
    const WaveInDeviceList list = devices_.get_waveIn_device_list();
    // Filled quietly, so adding entries and picking row 0 does not run ComboBox_waveInChange.
    quietly(ComboBox_waveIn, [&] {
        ComboBox_waveIn.clear();
        // list.last is the index of the last device; a negative value means none, and START then
        // stays disabled.
        if (list.last < 0) {
            ComboBox_waveIn.set_text("There is no sound input device");
            return;
        }
        // Entries up to and including last are added, bounded by the names actually present.
        for (int i = 0; i <= list.last && i < static_cast<int>(list.names.size()); ++i)
            ComboBox_waveIn.add(list.names[static_cast<std::size_t>(i)]);
        ComboBox_waveIn.set_item_index(0);
    });
    if (list.last < 0) BitBtn_Init.set_enabled(false);
}

void Transport::UseFastWdm(long usefastwdm) {
    if (usefastwdm != 0) devices_.setup_ks_prefered();
}

void Transport::FillOutputDeviceList() {
    quietly(ComboBox_waveOut, [this] { ComboBox_waveOut.clear(); });
    WdmDeviceList list;
    // Unlike the input list, count here is a number of devices; the fallback entry is appended
    // after them, so with three devices it sits at index 3.
    if (devices_.get_wdm_wavout_device_list(list) != 0) {
        for (int i = 0; i < list.count && i < static_cast<int>(list.names.size()); ++i)
            ComboBox_waveOut.add(list.names[static_cast<std::size_t>(i)]);
        ComboBox_waveOut.add(kFallbackOutput);
        ComboBox_waveOut.set_item_index(0);
    } else {
        quietly(ComboBox_waveOut, [this] { ComboBox_waveOut.set_text("Wdm sound output device not found"); });
        dialogs().show_error("There is no wdm sound output device");
    }
}

void Transport::FirstShow(long usefastwdm) {
    // The order is kept as written: the format and the input list first, then the
    // setup_ks_prefered choice, and only then is the output list read.
    FirstShowFormat();
    FillInputDeviceList();
    UseFastWdm(usefastwdm);
    FillOutputDeviceList();
}

void Transport::RestoreSettings(const TransportSettings& s) {
    const auto in_list = [](const ListBox& list, int i) { return i >= 0 && i < static_cast<int>(list.items().size()); };
    // Saved indices outside the filled lists are ignored, keeping FirstShow's selection; latency
    // and stereo are applied as saved.
    if (in_list(ComboBox_waveIn, s.input)) ComboBox_waveIn.set_item_index(s.input);
    if (in_list(ComboBox_waveOut, s.output)) ComboBox_waveOut.set_item_index(s.output);
    TrackBar_Latency_Porog.set_position(s.latency);
    cbStereo.set_checked(s.MonoStereo);
    // SampleFreq is the index of a sample-rate button, not a rate in hertz.
    if (s.SampleFreq >= 0 && s.SampleFreq < static_cast<int>(rgSampleRate.items().size()))
        rgSampleRate.set_item_index(s.SampleFreq);
}

TransportSettings Transport::CurrentSettings() const {
    // The field order matches TransportSettings: input, output, latency, MonoStereo, SampleFreq,
    // the same indices that RestoreSettings takes back.
    return {ComboBox_waveIn.item_index(), ComboBox_waveOut.item_index(), TrackBar_Latency_Porog.position(),
            cbStereo.checked(), rgSampleRate.item_index()};
}

}  // namespace zestrano
