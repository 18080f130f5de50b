// The main window's transport: START and STOP, device and format choices,
// meters and the failure messages, against scripted devices.
#include "app/transport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <thread>

#include "support/recording_dialogs.h"

using namespace zestrano;
using namespace std::chrono_literals;

namespace {

// Devices that answer from a script and log every call as "name(args)".
class ScriptedDevices : public AudioDevices {
public:
    // Every call in order, as "name(args)".
    std::vector<std::string> log;
    // Two inputs, so get_waveIn_device_list reports 1, its last index.
    std::vector<std::string> inputs{"Line In", "Guitar"};
    std::vector<std::string> outputs{"Speakers", "Phones"};
    std::vector<std::string> ks_outputs{"system"};
    // What get_min_buf_size_waveIn reports.
    int min_buffer = 441;
    // Scripted answers: output selection, output opening, capture start.
    bool select_ok = true;
    int win_main = 0;
    int capture_ok = 1;
    float audio_pos = 0.0f, in_level = 0.0f, out_level = 0.0f;
    // Set by setup_ks_prefered; from then on the output list is ks_outputs.
    bool ks = false;

    void setup_stereo(std::int32_t v) override { note("setup_stereo", v); }
    void setup_auto(std::int32_t v) override { note("setup_auto", v); }
    void setup_delta_delta(std::int32_t v) override { note("setup_delta_delta", v); }
    void setup_freq_22_44(std::int32_t v) override { note("setup_freq_22_44", v); }
    void setup_latency(std::int32_t v) override { note("setup_latency", v); }
    void setup_b_size(std::int32_t v) override { note("setup_b_size", v); }
    void setup_max_chorus_delay(std::int32_t v) override { note("setup_max_chorus_delay", v); }
    void setup_bits_per_sample(std::int32_t v) override { note("setup_bits_per_sample", v); }
    void setup_ks_prefered() override {
        ks = true;
        log.push_back("setup_ks_prefered");
    }
    std::int32_t get_wdm_wavout_device_list(WdmDeviceList& list) override {
        log.push_back("get_wdm_wavout_device_list");
        list.names = ks ? ks_outputs : outputs;
        list.count = static_cast<std::int32_t>(list.names.size());
        // Nonzero only when some output exists.
        return list.count > 0;
    }
    std::int32_t select_wdm_waveOut_device(std::int32_t i) override {
        note("select_wdm_waveOut_device", i);
        // A negative index is refused too.
        return select_ok && i >= 0;
    }
    std::int32_t WinMain1() override {
        log.push_back("WinMain1");
        return win_main;
    }
    BlockEntry out_to_dsound() override { return {}; }
    void CloseDSound() override { log.push_back("CloseDSound"); }
    float get_audio_pos() override { return audio_pos; }
    void skip_buffer() override { log.push_back("skip_buffer"); }
    void insert_buffer() override { log.push_back("insert_buffer"); }
    WaveInDeviceList get_waveIn_device_list() override {
        // The first field is the last index, size minus one, so an empty list gives -1.
        return {static_cast<std::int32_t>(inputs.size()) - 1, inputs};
    }
    void select_waveIn_device(std::int32_t i) override { note("select_waveIn_device", i); }
    std::int32_t get_min_buf_size_waveIn(std::int32_t, std::int32_t) override { return min_buffer; }
    std::int32_t setup_and_start_wave_In(std::int32_t rate, std::int32_t channels, std::int32_t buffer,
                                         BlockEntry engine, BlockEntry) override {
        log.push_back("setup_and_start_wave_In(" + std::to_string(rate) + "," + std::to_string(channels) + "," +
                      std::to_string(buffer) + ")");
        // Kept so a test can call the engine the way capture would.
        if (engine.fn) engine_entry = engine;
        return capture_ok;
    }
    void stop_and_close_wave_in() override { log.push_back("stop_and_close_wave_in"); }
    void set_waveIn_level(std::int32_t v) override { note("set_waveIn_level", v); }
    void set_waveOut_level(std::int32_t v) override { note("set_waveOut_level", v); }
    float get_waveIn_level() override { return in_level; }
    float get_waveOut_level() override { return out_level; }

    BlockEntry engine_entry;
    // Counts exact matches, arguments included.
    int count(const std::string& call) const { return static_cast<int>(std::count(log.begin(), log.end(), call)); }

private:
    void note(const char* name, std::int32_t v) { log.push_back(std::string(name) + "(" + std::to_string(v) + ")"); }
};

struct TransportTest : ::testing::Test {
    test::RecordingDialogs dialogs;
    Engine engine;
    ScriptedDevices devices;
    // Declared after engine and devices, so both exist before the transport is built.
    Transport t{engine, devices};

    // No waits, so STOP finishes within a few pumps.
    void SetUp() override { t.set_stop_waits(0ms, 0ms); }
    void show() {
        t.FirstShow(0);
        // The log then holds only the test's own calls.
        devices.log.clear();
    }
    // Runs timer ticks until the click in progress has finished.
    void settle() {
        // At most 500 rounds of 2 ms plus a pump; the assertion fails if the click is still under
        // way.
        for (int i = 0; i < 500 && t.busy(); ++i) {
            std::this_thread::sleep_for(2ms);
            t.pump();
        }
        ASSERT_FALSE(t.busy());
    }
    void start() {
        t.BitBtn_Init.click();
        settle();
    }
    bool choices_enabled() const {
        return t.ComboBox_waveIn.enabled() && t.ComboBox_waveOut.enabled() && t.rgSampleRate.enabled() &&
               t.cbStereo.enabled();
    }
};

}  // namespace

TEST_F(TransportTest, ControlsStartAsTheWindowShowsThem) {
    std::map<std::string, Control*> by_name;
    for (Control* c : t.controls()) by_name[c->name()] = c;
    for (const char* name :
         {"BitBtn_Init", "BitBtn_Reset", "spSkinButton19", "spSkinButton20", "ComboBox_waveIn", "ComboBox_waveOut",
          "rgSampleRate", "cbStereo", "EditBufferSize", "ScrollBar_waveInGain", "ScrollBar_waveOutGain",
          "TrackBar_Latency_Porog", "Label_Latency_Porog", "ProgressBar_Latency", "ProgressBar_inlevel",
          "ProgressBar_outlevel", "ProgressBar_CPU", "Label_delay", "Timer1"})
        EXPECT_EQ(by_name.count(name), 1u) << name;
    for (Control* c : t.controls()) {
        // A timer has no place in the window.
        if (c->kind() == ControlKind::Timer) continue;
        const Bounds& b = c->bounds();
        // Transport controls lie between x = 330 and the client's right edge, 587.
        EXPECT_GE(b.left, 330) << c->name();
        EXPECT_LE(b.left + b.width, 587) << c->name();
        EXPECT_LE(b.top + b.height, 572) << c->name();
    }
    EXPECT_EQ(t.BitBtn_Init.caption(), " START");
    EXPECT_FALSE(t.BitBtn_Reset.enabled());
    EXPECT_EQ(t.rgSampleRate.item_index(), 3);
    EXPECT_EQ(t.rgSampleRate.columns(), 2);
    EXPECT_TRUE(t.cbStereo.checked());
    EXPECT_FALSE(t.EditBufferSize.visible());
    EXPECT_EQ(t.EditBufferSize.text(), "256");
    EXPECT_EQ(t.ComboBox_waveIn.hint(), " Audio Input Device  ");
    EXPECT_EQ(t.ComboBox_waveOut.hint(), " Audio Output Device");
    EXPECT_EQ(t.ProgressBar_Latency.max(), 50);
    EXPECT_EQ(t.ProgressBar_Latency.second(), 7);
    // The third mark follows the latency limit, 35 by default.
    EXPECT_EQ(t.ProgressBar_Latency.third(), 35);
    EXPECT_EQ(t.Timer1.interval_ms(), 100);
    EXPECT_TRUE(t.Timer1.enabled());
    // Before showing, the buffer size is the device minimum, 441.
    EXPECT_EQ(t.BufferSize, 441);
}

TEST_F(TransportTest, BufferSizeFollowsTheMinimumWithTheLimitOfEachStep) {
    show();
    devices.min_buffer = 600;
    // Item 0 is 22050 Hz; with a minimum of 600 the size becomes 480.
    t.rgSampleRate.set_item_index(0);
    EXPECT_EQ(t.SampleRate, 22050);
    EXPECT_EQ(t.BufferSize, 480);
    EXPECT_EQ(t.EditBufferSize.text(), "480");
    start();
    // START sets the size again: with the same minimum of 600 it becomes 512, and that value
    // reaches the device.
    EXPECT_EQ(t.BufferSize, 512);
    EXPECT_EQ(devices.count("setup_b_size(512)"), 1);
    EXPECT_EQ(devices.count("setup_and_start_wave_In(22050,2,512)"), 1);

    t.BitBtn_Reset.click();
    settle();
    devices.min_buffer = 300;
    t.ComboBox_waveIn.set_item_index(1);
    // An input choice is sent to the device at once.
    EXPECT_EQ(devices.count("select_waveIn_device(1)"), 1);
    EXPECT_EQ(t.EditBufferSize.text(), "300");
    devices.min_buffer = 700;
    t.ComboBox_waveIn.set_item_index(0);
    // A minimum of 300 gives 300; a minimum of 700 gives 512.
    EXPECT_EQ(t.EditBufferSize.text(), "512");
    t.cbStereo.set_checked(false);
    EXPECT_EQ(t.Channels, 1);
    EXPECT_EQ(t.EditBufferSize.text(), "512") << "Mono / Stereo changes nothing else";
}

TEST_F(TransportTest, StartConfiguresOpensAndStartsCaptureThenOpensTheGate) {
    show();
    t.rgSampleRate.set_item_index(2);
    t.ComboBox_waveOut.set_item_index(1);
    devices.log.clear();
    // Closed beforehand, so the test shows START opening it.
    engine.close_chain_gate();
    t.BitBtn_Init.click();
    // During the click START and every choice are disabled, and audio is not yet running.
    EXPECT_FALSE(t.BitBtn_Init.enabled());
    EXPECT_FALSE(choices_enabled());
    EXPECT_EQ(t.AudioRunning, 0);
    settle();
    // Item 2 is 44100 Hz: format settings first, then the output is chosen and opened, and capture
    // starts last with rate, channels and buffer size.
    const std::vector<std::string> expected{"setup_stereo(2)",
                                            "setup_auto(1)",
                                            "setup_delta_delta(150)",
                                            "setup_freq_22_44(44100)",
                                            "setup_latency(750)",
                                            "setup_b_size(441)",
                                            "setup_max_chorus_delay(0)",
                                            "setup_bits_per_sample(16)",
                                            "select_wdm_waveOut_device(1)",
                                            "WinMain1",
                                            "setup_and_start_wave_In(44100,2,441)"};
    EXPECT_EQ(devices.log, expected);
    EXPECT_EQ(t.AudioRunning, 1);
    EXPECT_TRUE(engine.chain_gate());
    EXPECT_FALSE(t.BitBtn_Init.enabled());
    // The caption comes back without its leading space.
    EXPECT_EQ(t.BitBtn_Init.caption(), "START");
    EXPECT_TRUE(t.BitBtn_Reset.enabled());
    EXPECT_FALSE(choices_enabled());
    // Capture calls the engine's callback.
    float block[2] = {1.0f, 2.0f};
    // The callback handed to capture runs the engine and returns 0.
    EXPECT_EQ(devices.engine_entry(1, 44100, 2, block), 0);

    // While running, a new frequency or input device is ignored.
    t.rgSampleRate.set_item_index(0);
    // Item 0 would be 22050 Hz; the rate stays 44100.
    EXPECT_EQ(t.SampleRate, 44100);
}

TEST_F(TransportTest, StopClosesTheGateAtOnceAndWaitsWithoutBlockingTheWindow) {
    show();
    start();
    // Two waits of 500 ms each.
    t.set_stop_waits(500ms, 500ms);
    devices.log.clear();
    const auto clicked = std::chrono::steady_clock::now();
    t.BitBtn_Reset.click();
    // The click returns long before the first wait is over (generous for a loaded machine).
    EXPECT_LT(std::chrono::steady_clock::now() - clicked, 400ms);
    EXPECT_EQ(t.AudioRunning, 0);
    // STOP closes the gate before any wait, so the chain stops processing at once.
    EXPECT_FALSE(engine.chain_gate());
    EXPECT_FALSE(t.BitBtn_Reset.enabled());
    EXPECT_FALSE(t.BitBtn_Init.enabled());
    t.Timer1.tick();  // the window keeps ticking meanwhile
    settle();
    // Both waits ran one after the other: at least 1000 ms in total.
    EXPECT_GE(std::chrono::steady_clock::now() - clicked, 1000ms);
    // Capture is stopped before the output is closed.
    EXPECT_EQ(devices.log, (std::vector<std::string>{"stop_and_close_wave_in", "CloseDSound"}));
    EXPECT_TRUE(t.BitBtn_Init.enabled());
    EXPECT_TRUE(choices_enabled());
    start();
    EXPECT_EQ(t.AudioRunning, 1) << "START works again after STOP";
}

TEST_F(TransportTest, ClosingWhileRunningOrStoppingStopsWithoutTheWaits) {
    show();
    start();
    // Waits of 10 s; closing must skip them.
    t.set_stop_waits(10s, 10s);
    devices.log.clear();
    const auto began = std::chrono::steady_clock::now();
    t.closing();
    EXPECT_LT(std::chrono::steady_clock::now() - began, 1s);
    EXPECT_EQ(devices.log, (std::vector<std::string>{"stop_and_close_wave_in", "CloseDSound"}));
    EXPECT_EQ(t.AudioRunning, 0);

    start();
    // Closing in the middle of STOP does not stop capture twice and still closes the output last.
    t.BitBtn_Reset.click();  // STOP's first wait is under way
    devices.log.clear();
    const auto again = std::chrono::steady_clock::now();
    t.closing();
    EXPECT_LT(std::chrono::steady_clock::now() - again, 1s);
    EXPECT_EQ(devices.count("stop_and_close_wave_in"), 1);
    EXPECT_EQ(devices.log.back(), "CloseDSound");
}

TEST_F(TransportTest, TheFallbackOutputEntryRaisesTheLatencyLimitAndTakesTheAlternativePath) {
    show();
    // After FirstShow(0) the outputs are Speakers, Phones and the fallback entry at index 2.
    t.ComboBox_waveOut.set_item_index(2);
    ASSERT_EQ(t.ComboBox_waveOut.text(), Transport::kFallbackOutput);
    start();
    // The limit rises from 35 to 45, and the label and third mark follow.
    EXPECT_EQ(t.TrackBar_Latency_Porog.position(), 45);
    EXPECT_EQ(t.LatencyThreshold, 45);
    EXPECT_EQ(t.ProgressBar_Latency.third(), 45);
    EXPECT_EQ(t.Label_Latency_Porog.caption(), "45 ms");
    // The fallback asks for the other list and selects its device 0, then opens and starts at the
    // default 48000 Hz.
    const std::vector<std::string> tail(devices.log.end() - 5, devices.log.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"setup_ks_prefered", "get_wdm_wavout_device_list",
                                              "select_wdm_waveOut_device(0)", "WinMain1",
                                              "setup_and_start_wave_In(48000,2,441)"}));
    EXPECT_EQ(t.AudioRunning, 1);
}

TEST_F(TransportTest, AFailedStartShowsItsMessageAndLeavesTheProgramStoppedAndReady) {
    struct Case {
        const char* what;
        int output_entry;
        std::vector<std::string> ks_outputs;
        bool select_ok;
        int win_main, capture_ok;
        std::string message, list_text;
        std::vector<std::string> log_tail;
    };
    // Each case names the failing step, the one error expected, what the output list shows
    // afterwards and the last calls logged.
    const Case cases[] = {
        {"no device on the alternative path",
         2,
         {},
         true,
         0,
         1,
         "There is no standard wdm sound output device",
         "Standard wdm sound output device not found",
         {"setup_ks_prefered", "get_wdm_wavout_device_list"}},
        {"alternative device 0 refused",
         2,
         {"system"},
         false,
         0,
         1,
         "Can not select standard wdm output device.",
         Transport::kFallbackOutput,
         {"select_wdm_waveOut_device(0)"}},
        {"chosen device refused",
         1,
         {"system"},
         false,
         0,
         1,
         "Can not select wdm output device. Restart Zestrano!",
         "Phones",
         {"select_wdm_waveOut_device(1)"}},
        {"output does not open",
         1,
         {"system"},
         true,
         -1,
         1,
         "Error: Can not open  Phones 1",
         "Phones",
         {"WinMain1", "CloseDSound"}},
        {"capture does not start",
         0,
         {"system"},
         true,
         0,
         0,
         "Error: Can not open  Guitar 1",
         "Speakers",
         {"setup_and_start_wave_In(48000,2,441)", "CloseDSound"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dialogs.errors.clear();
        // Fresh devices and transport per case, so no state carries over; input 1 is "Guitar",
        // which the capture message names.
        ScriptedDevices d;
        d.ks_outputs = c.ks_outputs;
        d.select_ok = c.select_ok;
        d.win_main = c.win_main;
        d.capture_ok = c.capture_ok;
        Transport tr(engine, d);
        tr.FirstShow(0);
        tr.ComboBox_waveIn.set_item_index(1);
        tr.ComboBox_waveOut.set_item_index(c.output_entry);
        tr.BitBtn_Init.click();
        for (int i = 0; i < 500 && tr.busy(); ++i) {
            std::this_thread::sleep_for(2ms);
            tr.pump();
        }
        EXPECT_EQ(dialogs.errors, std::vector<std::string>{c.message});
        EXPECT_EQ(tr.ComboBox_waveOut.text(), c.list_text);
        // Only the last calls are compared; earlier ones do not matter here.
        const std::vector<std::string> tail(d.log.end() - static_cast<long>(c.log_tail.size()), d.log.end());
        EXPECT_EQ(tail, c.log_tail);
        EXPECT_EQ(tr.AudioRunning, 0);
        // After any failure START is ready again, STOP is off and every choice can be changed.
        EXPECT_TRUE(tr.BitBtn_Init.enabled());
        EXPECT_EQ(tr.BitBtn_Init.caption(), "START");
        EXPECT_FALSE(tr.BitBtn_Reset.enabled());
        EXPECT_TRUE(tr.ComboBox_waveIn.enabled() && tr.ComboBox_waveOut.enabled() && tr.rgSampleRate.enabled() &&
                    tr.cbStereo.enabled());
    }
}

TEST_F(TransportTest, MetersRoundTiesToEvenAndDropABufferOnlyAboveTheLimit) {
    // Load: a counter that advances by a fixed step per reading.
    static std::int64_t now = 0;
    static std::int64_t step = 0;
    Engine timed([] { return now += step; }, 1'000'000);
    Transport tr(timed, devices);
    float block[480] = {};
    struct Load {
        std::int64_t step_us;  // processing time of a 480-frame block at 48000 Hz (10 ms)
        int cpu;
    };
    // 1250 us of a 10 ms block is 12.5 %, rounded to even 12; 3750 us is 37.5 %, giving 38; 5000
    // us gives 50.
    for (const Load& l : {Load{1250, 12}, Load{3750, 38}, Load{5000, 50}}) {
        step = l.step_us;
        timed.EngineCallback(480, 48000, 1, block);
        tr.Timer1.tick();
        EXPECT_EQ(tr.ProgressBar_CPU.value(), l.cpu) << l.step_us;
    }

    struct Level {
        float level;
        int meter;
    };
    for (const Level& l :
         {Level{32000, 100}, Level{0, 0}, Level{320, 10}, Level{8000, 50}, Level{500, 12}, Level{64000, 141}}) {
        devices.in_level = l.level;
        devices.out_level = l.level / 4;
        tr.Timer1.tick();
        EXPECT_EQ(tr.ProgressBar_inlevel.value(), l.meter) << l.level;
        // The output meter uses the same formula on its own level.
        EXPECT_EQ(tr.ProgressBar_outlevel.value(), Transport::round_even(std::sqrt(l.level / 4 / 320.0) * 10))
            << l.level;
    }
}

TEST_F(TransportTest, LatencyIsTheSmoothedQueueInMilliseconds) {
    devices.log.clear();
    // 17640 bytes of stereo 16-bit output at 44100 Hz are 100 ms.
    t.SampleRate = 44100;
    t.Channels = 2;
    t.SmoothedPosition = 17640;
    devices.audio_pos = 17640;
    t.Timer1.tick();
    EXPECT_EQ(t.LatencyMs, 100.0f);
    EXPECT_EQ(t.Label_delay.caption(), "Latency 100 ms");
    EXPECT_EQ(t.ProgressBar_Latency.value(), 100);
    // 100 ms is above the limit of 35, so one buffer is dropped.
    EXPECT_EQ(devices.count("skip_buffer"), 1);

    // The queue's size enters at a quarter per tick.
    t.SmoothedPosition = 0;
    devices.audio_pos = 1000;
    t.Timer1.tick();
    // Each tick adds a quarter of the gap: 0 + 1000/4 = 250, then 250 + 750/4 = 437.5.
    EXPECT_EQ(t.SmoothedPosition, 250.0);
    t.Timer1.tick();
    EXPECT_EQ(t.SmoothedPosition, 437.5);

    // Mono at 48000 Hz: 96 bytes per ms. Equal to the limit drops nothing; above it, one buffer per tick.
    struct Case {
        float bytes;
        int skips;
        const char* label;
    };
    t.SampleRate = 48000;
    t.Channels = 1;
    // 35 ms equals the limit, so nothing is dropped; 36 ms drops one buffer on each of the two
    // ticks; 34.5 ms shows 34 by rounding to even; 35.5 ms shows 36 and is above the limit.
    for (const Case& c : {Case{35 * 96, 0, "Latency 35 ms"}, Case{36 * 96, 2, "Latency 36 ms"},
                          Case{34.5f * 96, 0, "Latency 34 ms"}, Case{35.5f * 96, 2, "Latency 36 ms"}}) {
        devices.log.clear();
        // Equal smoothed and device positions keep the value steady over both ticks.
        t.SmoothedPosition = c.bytes;
        devices.audio_pos = c.bytes;
        t.Timer1.tick();
        t.Timer1.tick();
        EXPECT_EQ(devices.count("skip_buffer"), c.skips) << c.bytes;
        EXPECT_EQ(t.Label_delay.caption(), c.label);
    }
}

TEST_F(TransportTest, FirstShowingFillsTheListsAndRestoresTheSavedChoices) {
    // Choices made before the first showing are applied by it.
    t.cbStereo.set_checked(false);
    t.rgSampleRate.set_item_index(1);
    devices.log.clear();
    t.FirstShow(1);
    EXPECT_EQ(t.Channels, 1);
    EXPECT_EQ(t.SampleRate, 32075);
    EXPECT_EQ(t.BufferSize, 480);
    EXPECT_EQ(t.EditBufferSize.text(), "480");
    EXPECT_EQ(t.ComboBox_waveIn.items(), devices.inputs);
    EXPECT_EQ(t.ComboBox_waveIn.item_index(), 0);
    EXPECT_EQ(t.ComboBox_waveOut.items(), (std::vector<std::string>{"system", Transport::kFallbackOutput}));
    EXPECT_EQ(t.ComboBox_waveOut.item_index(), 0);
    // FirstShow(1) asks for the other output list first, giving "system" and the fallback entry.
    EXPECT_EQ(devices.log,
              (std::vector<std::string>{"setup_stereo(1)", "setup_ks_prefered", "get_wdm_wavout_device_list"}))
        << "no device is selected until a choice changes";

    devices.log.clear();
    // Fields: input, output, latency, stereo flag, rate item; item 2 is 44100 Hz. Only the input
    // is sent to the device; the output index is just selected.
    t.RestoreSettings({1, 1, 20, true, 2});
    EXPECT_EQ(devices.log, (std::vector<std::string>{"select_waveIn_device(1)"}));
    EXPECT_EQ(t.ComboBox_waveOut.item_index(), 1);
    EXPECT_EQ(t.LatencyThreshold, 20);
    EXPECT_EQ(t.Channels, 2);
    EXPECT_EQ(t.SampleRate, 44100);
    const TransportSettings saved = t.CurrentSettings();
    EXPECT_EQ(saved.input, 1);
    EXPECT_EQ(saved.output, 1);
    EXPECT_EQ(saved.latency, 20);
    EXPECT_TRUE(saved.MonoStereo);
    EXPECT_EQ(saved.SampleFreq, 2);

    // Indices that no longer exist keep the current choices.
    t.RestoreSettings({7, 9, 99, false, 8});
    EXPECT_EQ(t.ComboBox_waveIn.item_index(), 1);
    EXPECT_EQ(t.ComboBox_waveOut.item_index(), 1);
    EXPECT_EQ(t.LatencyThreshold, 50);
    EXPECT_EQ(t.SampleRate, 44100);
}

TEST_F(TransportTest, MissingDeviceListsSayWhatIsMissing) {
    // No devices: each list shows why, START stays disabled, and only the missing output raises an
    // error box.
    devices.inputs.clear();
    devices.outputs.clear();
    t.FirstShow(0);
    EXPECT_EQ(t.ComboBox_waveIn.text(), "There is no sound input device");
    EXPECT_FALSE(t.BitBtn_Init.enabled());
    EXPECT_EQ(t.ComboBox_waveOut.text(), "Wdm sound output device not found");
    EXPECT_EQ(dialogs.errors, std::vector<std::string>{"There is no wdm sound output device"});
    // The -1 index of an empty input list is never selected.
    EXPECT_EQ(devices.count("select_waveIn_device(-1)"), 0);
}

TEST_F(TransportTest, SmallControlsDoWhatTheirCaptionsSay) {
    // Level track bars send attenuation 100 - position, and only on a change.
    t.ScrollBar_waveInGain.set_position(80);
    t.ScrollBar_waveOutGain.set_position(0);
    t.ScrollBar_waveOutGain.set_position(0);
    EXPECT_EQ(devices.log, (std::vector<std::string>{"set_waveIn_level(20)", "set_waveOut_level(100)"}));
    devices.log.clear();
    // Button 19 inserts a buffer, button 20 skips one.
    t.spSkinButton19.click();
    t.spSkinButton20.click();
    EXPECT_EQ(devices.log, (std::vector<std::string>{"insert_buffer", "skip_buffer"}));

    // The buffer field takes digits only; Backspace is discarded too.
    t.EditBufferSize.set_text("480");
    // false means the key was refused and the text is unchanged.
    for (char key : {'a', '\b', ' ', '-'}) EXPECT_FALSE(t.EditBufferSize.type_key(key)) << key;
    EXPECT_TRUE(t.EditBufferSize.type_key('7'));
    EXPECT_EQ(t.EditBufferSize.text(), "4807");

    // The latency label shows the limit while the mouse is over its track bar.
    t.TrackBar_Latency_Porog.set_position(12);
    EXPECT_EQ(t.Label_Latency_Porog.caption(), "12 ms");
    EXPECT_EQ(t.ProgressBar_Latency.third(), 12);
    // Leaving shows "Latency"; entering again shows the limit.
    t.TrackBar_Latency_PorogMouseLeave();
    EXPECT_EQ(t.Label_Latency_Porog.caption(), "Latency");
    t.TrackBar_Latency_PorogMouseEnter();
    EXPECT_EQ(t.Label_Latency_Porog.caption(), "12 ms");
}
