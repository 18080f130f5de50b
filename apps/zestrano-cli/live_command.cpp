// zestrano-cli live: plays through a preset in real time, without a window,
// on the same transport as the desktop window. Prints the meters once a
// second until Ctrl-C, SIGTERM or --seconds.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "app/chain_editor.h"
#include "commands.h"
#include "live_setup.h"
#include "presets/preset_file.h"

namespace zestrano::cli {

namespace {

// Written only by request_stop. Being volatile sig_atomic_t lets the signal handler set it and
// lets the loops in run_live see the change.
volatile std::sig_atomic_t g_stop = 0;

// Installed for SIGINT and SIGTERM. It only raises the flag and leaves shutdown to run_live's
// loops.
extern "C" void request_stop(int) { g_stop = 1; }

// Parsed option values. A value of -1 for input or output, and 0 for rate, latency or seconds,
// means the option was not given.
struct LiveOptions {
    std::string home;
    std::string preset;
    int input = -1;
    int output = -1;
    int rate = 0;
    bool mono = false;
    int latency = 0;
    double seconds = 0.0;
};

int fail(const std::string& message) {
    std::fprintf(stderr, "zestrano-cli live: %s\n", message.c_str());
    return 1;
}

// Returns false and leaves the list untouched when index is outside 0..size-1; for example, index
// 3 in a three-entry list.
bool select_entry(ListBox& list, int index) {
    if (index < 0 || index >= static_cast<int>(list.items().size())) return false;
    list.set_item_index(index);
    return true;
}

// Order matters: first_show fills the device lists, then the chain is built and the saved settings
// restored, then the preset loads, and command-line choices go on last so that they win over the
// restored ones.
int run_live(const LiveOptions& o) {
    set_program_folder(resolve_program_folder(o.home));
    LiveRig rig;
    Transport& t = rig.transport;
    rig.first_show();

    ChainEditor chain(rig.engine);
    chain.FillSlotLists();
    chain.RebuildChain();
    t.RestoreSettings(rig.saved);
    if (!o.preset.empty()) {
        std::error_code ec;
        // The size is checked before LoadPreset so that a missing or short file gets its own
        // message.
        const auto size = std::filesystem::file_size(o.preset, ec);
        if (ec) return fail("cannot read preset " + o.preset + ": " + ec.message());
        if (size < PresetRecord::kSize) return fail("preset " + o.preset + " is too short");
        PresetStore store(chain);
        store.LoadPreset(o.preset);
        // LoadPreset returns nothing here. A load that did not take leaves the store's current
        // path different from the requested one.
        if (store.CurrentPresetPath() != o.preset) return fail("cannot read preset " + o.preset);
    }

    if (o.input >= 0 && !select_entry(t.ComboBox_waveIn, o.input))
        return fail("--input " + std::to_string(o.input) + " is not in the list (see zestrano-cli devices)");
    if (o.output >= 0 && !select_entry(t.ComboBox_waveOut, o.output))
        return fail("--output " + std::to_string(o.output) + " is not in the list (see zestrano-cli devices)");
    if (o.rate != 0) {
        const auto& items = t.rgSampleRate.items();
        int index = -1;
        for (std::size_t i = 0; i < items.size(); ++i)
            if (items[i] == std::to_string(o.rate)) index = static_cast<int>(i);
        if (index < 0) return fail("--rate must be 22050, 32075, 44100 or 48000");
        t.rgSampleRate.set_item_index(index);
    }
    if (o.mono) t.cbStereo.set_checked(false);
    // The option check limits --latency to 1..50, so 0 can only mean it was not given.
    if (o.latency != 0) t.TrackBar_Latency_Porog.set_position(o.latency);

    std::fprintf(stderr, "input: %s\noutput: %s\n", t.ComboBox_waveIn.text().c_str(),
                 t.ComboBox_waveOut.text().c_str());
    // The handlers go in only after every option is applied, so a Ctrl-C before this point ends
    // the process the default way.
    struct sigaction action {};
    action.sa_handler = &request_stop;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);

    using Clock = std::chrono::steady_clock;
    // Timer1's interval paces both loops. next_tick advances in fixed steps from one starting
    // point, so a late wake-up does not push back later ticks.
    const auto tick = std::chrono::milliseconds(t.Timer1.interval_ms());
    auto next_tick = Clock::now();
    t.BitBtn_Init.click();
    // Start-up runs through the same timer ticks the window would get; it ends when the transport
    // stops being busy or a stop is requested.
    while (t.busy() && !g_stop) {
        next_tick += tick;
        std::this_thread::sleep_until(next_tick);
        t.Timer1.tick();
    }
    // Any AudioRunning other than 1 means start-up failed. A stop requested during start-up still
    // exits with 0.
    if (t.AudioRunning != 1) {
        t.closing();
        return g_stop ? 0 : fail("could not start");
    }
    std::fprintf(stderr, "running at %d Hz, %s, %d frames per buffer; Ctrl-C stops\n", t.SampleRate,
                 t.Channels == 1 ? "mono" : "stereo", t.BufferSize);
    const auto started = Clock::now();
    int ticks = 0;
    while (!g_stop) {
        // The --seconds limit counts from when audio is running, not from launch.
        if (o.seconds > 0 && std::chrono::duration<double>(Clock::now() - started).count() >= o.seconds) break;
        next_tick += tick;
        std::this_thread::sleep_until(next_tick);
        t.Timer1.tick();
        // Meters print every tenth tick; with a 100 ms interval, that is once a second.
        if (++ticks % 10 == 0) {
            std::printf("CPU %3d %%  input %3d  output %3d  latency %.1f ms\n", t.ProgressBar_CPU.value(),
                        t.ProgressBar_inlevel.value(), t.ProgressBar_outlevel.value(),
                        static_cast<double>(t.LatencyMs));
            std::fflush(stdout);
        }
    }
    // The path belongs to rig.devices, not to the transport, so its counters can still be read
    // after closing().
    const DuplexPath& path = rig.devices.path();
    t.closing();
    std::fprintf(stderr, "stopped: %u input buffers, %u output buffers, %u overruns, %u underruns\n",
                 path.capture_calls(), path.output_calls(), path.overruns(), path.underruns());
    return 0;
}

}  // namespace

// The options live in a shared_ptr that the callback keeps. Device indices must be non-negative,
// and latency must be 1..50, before run_live sees them.
void add_live_command(CLI::App& app, int& exit_code) {
    auto o = std::make_shared<LiveOptions>();
    auto* cmd = app.add_subcommand("live", "Play through a preset in real time, printing the meters");
    cmd->add_option("--home", o->home, "Program folder (default: beside the executable)");
    cmd->add_option("--preset", o->preset, "Preset file (.pre); none means an empty chain");
    cmd->add_option("--input", o->input, "Input device index (see devices)")->check(CLI::NonNegativeNumber);
    cmd->add_option("--output", o->output, "Output device index (see devices)")->check(CLI::NonNegativeNumber);
    cmd->add_option("--rate", o->rate, "Sampling frequency: 22050, 32075, 44100 or 48000 Hz");
    cmd->add_flag("--mono", o->mono, "Mono instead of stereo");
    cmd->add_option("--latency", o->latency, "Latency limit, 1..50 ms")->check(CLI::Range(1, 50));
    cmd->add_option("--seconds", o->seconds, "Stop after this many seconds (default: at Ctrl-C)")
        ->check(CLI::NonNegativeNumber);
    cmd->callback([o, &exit_code] { exit_code = run_live(*o); });
}

}  // namespace zestrano::cli
