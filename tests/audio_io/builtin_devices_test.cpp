// START and STOP on the two built-in devices, through the real PortAudio
// layer: the demo riff plays through the chain into the meters-only output.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "app/chain_editor.h"
#include "app/transport.h"
#include "audio_io/portaudio_devices.h"
#include "effects/gain/gain.h"
#include "support/recording_dialogs.h"

using namespace zestrano;
using namespace std::chrono_literals;

namespace {

// Returns the position of the first item equal to `name`, or -1 when none matches, so the
// ASSERT_GE checks below stop the test when a device is not listed.
int index_of(const ListBox& list, const std::string& name) {
    const auto& items = list.items();
    const auto it = std::find(items.begin(), items.end(), name);
    return it == items.end() ? -1 : static_cast<int>(it - items.begin());
}

struct Meters {
    int input = 0, output = 0;
};

// Ticks the meter timer for `ms` and keeps the highest readings.
Meters run_for(Transport& t, std::chrono::milliseconds ms) {
    // Samples both meters every 50 ms until the deadline and keeps each maximum, so one loud tick
    // is enough; a 700 ms run takes about 14 samples.
    Meters m;
    for (auto end = std::chrono::steady_clock::now() + ms; std::chrono::steady_clock::now() < end;) {
        std::this_thread::sleep_for(50ms);
        t.Timer1.tick();
        m.input = std::max(m.input, t.ProgressBar_inlevel.value());
        m.output = std::max(m.output, t.ProgressBar_outlevel.value());
    }
    return m;
}

void settle(Transport& t) {
    // Ticks the timer every 10 ms while the transport reports busy, at most 200 times, so it waits
    // about 2 s at most and returns as soon as busy clears.
    for (int i = 0; i < 200 && t.busy(); ++i) {
        std::this_thread::sleep_for(10ms);
        t.Timer1.tick();
    }
}

}  // namespace

TEST(BuiltInDevices, StartPlaysTheDemoRiffThroughTheChainAndStopEndsIt) {
    setenv("JACK_DEFAULT_SERVER", "zestrano_no_such_server", 1);  // never join a server that happens to run
    test::RecordingDialogs dialogs;
    Engine engine;
    ChainEditor chain(engine);
    chain.FillSlotLists();
    chain.RebuildChain();
    // Slot 1 gets Gain and is switched on; its form is kept so the loop below can move its scroll
    // bars.
    chain.slot(1).spSkinComboBox.set_item_index(kRowGain);
    chain.slot(1).spSkinCheckRadioBox.set_checked(true);
    auto* gain = dynamic_cast<Tgain_form*>(chain.instance(1));

    PortAudioDevices devices;
    Transport t(engine, devices);
    t.set_stop_waits(0ms, 0ms);
    t.FirstShow(0);
    const int input = index_of(t.ComboBox_waveIn, kDemoGuitarInput);
    const int output = index_of(t.ComboBox_waveOut, kMetersOnlyOutput);
    ASSERT_GE(input, 0);
    ASSERT_GE(output, 0);
    // The fallback output is expected as the last entry of the output list.
    EXPECT_EQ(t.ComboBox_waveOut.items().back(), Transport::kFallbackOutput);
    t.ComboBox_waveIn.set_item_index(input);
    t.ComboBox_waveOut.set_item_index(output);
    EXPECT_EQ(t.BufferSize, 480) << "10 ms at 48000 Hz";

    // Two rounds check that START works again after a STOP, with the same devices and chain.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        t.BitBtn_Init.click();
        settle(t);
        // On failure the message shows the first error dialog recorded, if any.
        ASSERT_EQ(t.AudioRunning, 1) << (dialogs.errors.empty() ? "" : dialogs.errors.front());
        Meters m = run_for(t, 700ms);
        EXPECT_GT(m.input, 20);
        EXPECT_GT(m.output, 20);
        EXPECT_LT(t.LatencyMs, 35.0f);
        EXPECT_GT(devices.path().output_calls(), 30u) << "the output runs at its own clock";

        // The chain is on the road: Gain at its lowest (1/11) lowers the output meter to about 0.3 of
        // the input's; the output level at 0 silences it.
        gain->ScrollBar_Gain_Left.set_position(0);
        gain->ScrollBar_Gain_Right.set_position(0);
        // The first 150 ms run is thrown away so readings taken before the new gain reached the
        // meters do not count.
        run_for(t, 150ms);
        m = run_for(t, 400ms);
        EXPECT_GT(m.input, 20);
        EXPECT_GT(m.output, 0);
        // Half the input is the bound, which leaves room around the expected ratio of about 0.3.
        EXPECT_LT(m.output, m.input / 2);
        t.ScrollBar_waveOutGain.set_position(0);
        run_for(t, 150ms);
        m = run_for(t, 300ms);
        EXPECT_EQ(m.output, 0);
        // Output level and Gain are put back to 100 and 50 so the next round starts from the same
        // settings.
        t.ScrollBar_waveOutGain.set_position(100);
        gain->ScrollBar_Gain_Left.set_position(50);
        gain->ScrollBar_Gain_Right.set_position(50);

        t.BitBtn_Reset.click();
        settle(t);
        EXPECT_EQ(t.AudioRunning, 0);
        EXPECT_TRUE(t.BitBtn_Init.enabled());
        // The capture count is taken after STOP has settled; if it still rises 100 ms later,
        // blocks kept arriving.
        const std::uint32_t blocks = devices.path().capture_calls();
        std::this_thread::sleep_for(100ms);
        EXPECT_EQ(devices.path().capture_calls(), blocks) << "no block after STOP";
        EXPECT_EQ(devices.path().underruns(), 0u);
        EXPECT_EQ(devices.path().overruns(), 0u);
    }
    EXPECT_TRUE(dialogs.errors.empty());
    t.closing();
}
