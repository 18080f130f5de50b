// zestrano-cli live and devices, end to end: on the built-in devices, and on
// a real JACK server (dummy driver) where a test client feeds a known signal
// into the program's input ports and records its output ports.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <jack/jack.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/chain_editor.h"
#include "presets/preset_file.h"
#include "support/temp_folder.h"

using namespace zestrano;
using namespace std::chrono_literals;

namespace {

// A child process with its output in files; stopped by its PID.
class Child {
public:
    // Forks; the child sets the given environment, restores default SIGINT and SIGTERM, redirects
    // stdin from /dev/null and stdout and stderr to the files, then execs args[0] as a path with
    // no PATH search. The parent only keeps the PID.
    Child(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
          const std::string& out_file, const std::string& err_file) {
        pid_ = fork();
        if (pid_ == 0) {
            for (const auto& [k, v] : env) setenv(k.c_str(), v.c_str(), 1);
            // A test runner may have left these ignored; the program must see them.
            signal(SIGINT, SIG_DFL);
            signal(SIGTERM, SIG_DFL);
            const int in = open("/dev/null", O_RDONLY);
            const int out = open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int err = open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(in, 0);
            dup2(out, 1);
            dup2(err, 2);
            std::vector<char*> argv;
            for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            // _exit(127) ends a child whose exec failed without running the forked copy of the
            // test's exit handlers.
            _exit(127);
        }
    }
    ~Child() {
        // A child still unreaped is killed and reaped here, so none outlives the test or stays a
        // zombie.
        if (pid_ > 0 && !status_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    void signal_it(int sig) const { kill(pid_, sig); }
    // The exit status, or nothing when it still runs after `timeout`.
    std::optional<int> wait(std::chrono::milliseconds timeout) {
        // Polls with WNOHANG every 10 ms until the deadline. Once a status is stored, later calls
        // return it at once without calling waitpid again.
        for (auto end = std::chrono::steady_clock::now() + timeout; !status_;) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                status_ = status;
                break;
            }
            if (std::chrono::steady_clock::now() > end) break;
            std::this_thread::sleep_for(10ms);
        }
        return status_;
    }
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    std::optional<int> status_;
};

std::string cli_path() { return test::bin_folder() + "/zestrano-cli"; }

// Rereads the whole file every 20 ms and returns true as soon as `text` appears, or false at the
// deadline.
bool wait_for_text(const std::string& file, const std::string& text, std::chrono::milliseconds timeout) {
    for (auto end = std::chrono::steady_clock::now() + timeout; std::chrono::steady_clock::now() < end;) {
        if (test::read_bytes(file).find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(20ms);
    }
    return false;
}

// A preset with Gain in slot 1, switched on, at its defaults: both sides at
// unity, the right side inverted.
std::string write_gain_preset(const test::TempFolder& dir) {
    // Builds the chain with the same steps as the built-in device test, then saves it; SavePreset
    // is expected to return an empty string on success.
    Engine engine;
    ChainEditor chain(engine);
    chain.FillSlotLists();
    chain.RebuildChain();
    chain.slot(1).spSkinComboBox.set_item_index(kRowGain);
    chain.slot(1).spSkinCheckRadioBox.set_checked(true);
    PresetStore store(chain);
    const std::string path = dir.file("gain.pre");
    EXPECT_EQ(store.SavePreset(path), "");
    return path;
}

// Points the JACK library at a server name nobody runs, so the program ends up on the built-in
// devices, as the expected "Demo guitar (built in)" line shows.
const std::map<std::string, std::string> kNoJack{{"JACK_DEFAULT_SERVER", "zestrano_no_such_server"}};

}  // namespace

TEST(LiveCli, RunsOnTheBuiltInDevicesPrintingMetersAndStopsCleanlyOnSignals) {
    test::TempFolder dir;
    const std::string preset = write_gain_preset(dir);
    {
        // With --seconds 1.3 the program stops by itself; 10 s is only the limit for a hung run.
        Child live({cli_path(), "live", "--home", dir.path(), "--preset", preset, "--seconds", "1.3"}, kNoJack,
                   dir.file("out"), dir.file("err"));
        const auto status = live.wait(10s);
        ASSERT_TRUE(status);
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << test::read_bytes(dir.file("err"));
        const std::string out = test::read_bytes(dir.file("out"));
        EXPECT_NE(out.find("CPU "), std::string::npos) << out;
        EXPECT_NE(out.find("latency "), std::string::npos) << out;
        const std::string err = test::read_bytes(dir.file("err"));
        EXPECT_NE(err.find("input: Demo guitar (built in)"), std::string::npos) << err;
        EXPECT_NE(err.find("0 overruns, 0 underruns"), std::string::npos) << err;
    }
    // Each of SIGINT and SIGTERM must end a running program with exit code 0 and a "stopped:"
    // line. Each signal gets its own error file, so text from the earlier run cannot match.
    for (int sig : {SIGINT, SIGTERM}) {
        const std::string err = dir.file("err" + std::to_string(sig));
        Child live({cli_path(), "live", "--home", dir.path(), "--mono", "--rate", "22050"}, kNoJack, dir.file("out"),
                   err);
        // The signal is sent only after startup has printed its line, so it reaches a running
        // program.
        ASSERT_TRUE(wait_for_text(err, "running at 22050 Hz, mono", 10s)) << test::read_bytes(err);
        live.signal_it(sig);
        const auto status = live.wait(5s);
        ASSERT_TRUE(status) << "still running after signal " << sig;
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << sig;
        EXPECT_NE(test::read_bytes(err).find("stopped:"), std::string::npos);
    }
}

TEST(LiveCli, BadOptionsGiveAMessageAndAFailingExit) {
    test::TempFolder dir;
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const Case cases[] = {
        {{"--rate", "12345"}, "--rate"},
        {{"--input", "99"}, "--input 99"},
        {{"--output", "99"}, "--output 99"},
        {{"--latency", "0"}, "--latency"},
        {{"--preset", dir.file("none.pre")}, "preset"},
    };
    for (const Case& c : cases) {
        // --seconds 0.1 makes a wrongly accepted option end quickly instead of running on, and the
        // test still sees exit code 0.
        std::vector<std::string> args{cli_path(), "live", "--home", dir.path(), "--seconds", "0.1"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        Child live(args, kNoJack, dir.file("out"), dir.file("err"));
        const auto status = live.wait(10s);
        ASSERT_TRUE(status);
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) != 0) << c.message;
        EXPECT_NE(test::read_bytes(dir.file("err")).find(c.message), std::string::npos)
            << c.message << "\n"
            << test::read_bytes(dir.file("err"));
    }
}

// --- on a JACK server ---

namespace {

constexpr const char* kServer = "zestrano_e2e";
constexpr int kRate = 48000;
constexpr int kSignalFrames = kRate;  // one second
// Three seconds of recording, room for the one-second signal plus the round-trip delay.
constexpr int kRecordFrames = 3 * kRate;

// Discards the JACK library's error and info messages.
void quiet(const char*) {}

// The JACK server for one test, started with the dummy driver and stopped by PID.
class JackServer {
public:
    // Runs jackd under the test's server name, without realtime scheduling and in synchronous mode
    // (-S), with the dummy driver at kRate, the given period and 2 capture and 2 playback
    // channels; both output streams go to one log.
    explicit JackServer(int period) {
        // Leftover shared-memory files from a server that was killed earlier are removed before
        // the start.
        remove_stale_files();
        const std::string log = std::filesystem::temp_directory_path() / "zestrano_e2e_jackd.log";
        server_.emplace(
            std::vector<std::string>{"/usr/bin/jackd", "-n", kServer, "--no-realtime", "-S", "-d", "dummy", "-r",
                                     std::to_string(kRate), "-p", std::to_string(period), "-C", "2", "-P", "2"},
            std::map<std::string, std::string>{}, log, log);
    }
    ~JackServer() {
        if (server_) {
            // SIGTERM first, SIGKILL after 5 s. Resetting the Child then reaps the process, and
            // kills it if it is still unreaped.
            server_->signal_it(SIGTERM);
            if (!server_->wait(5s)) server_->signal_it(SIGKILL);
            server_.reset();
        }
        remove_stale_files();
    }
    // A client of this server, once it answers (about a second after start).
    jack_client_t* open_client(const char* name) {
        // Retries every 50 ms for up to 10 s. JackNoStartServer keeps the library from starting a
        // server of its own; JackServerName selects kServer.
        for (auto end = std::chrono::steady_clock::now() + 10s; std::chrono::steady_clock::now() < end;) {
            jack_status_t status;
            jack_client_t* c = jack_client_open(name, static_cast<jack_options_t>(JackNoStartServer | JackServerName),
                                                &status, kServer);
            if (c) return c;
            std::this_thread::sleep_for(50ms);
        }
        return nullptr;
    }

private:
    static void remove_stale_files() {
        const std::string name = kServer;
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator("/dev/shm", ec)) {
            const std::string f = e.path().filename().string();
            // Removes entries named "jack_<server>_…" and "jack_sem.…" entries that contain
            // "_<server>_"; errors are only collected in `ec` and ignored.
            if (f.rfind("jack_" + name + "_", 0) == 0 ||
                (f.rfind("jack_sem.", 0) == 0 && f.find("_" + name + "_") != std::string::npos))
                std::filesystem::remove(e.path(), ec);
        }
    }
    std::optional<Child> server_;
};

// Feeds `left` and `right` once armed; records two inputs from activation.
struct TestClient {
    jack_client_t* feed = nullptr;
    jack_client_t* rec = nullptr;
    jack_port_t* out[2] = {};
    jack_port_t* in[2] = {};
    std::vector<float> signal[2];
    std::vector<float> recorded[2];
    std::atomic<bool> armed{false};
    std::atomic<jack_nframes_t> feed_start{0};    // frame time of the first fed frame
    std::atomic<jack_nframes_t> record_start{0};  // frame time of recorded frame 0
    std::atomic<int> recorded_frames{0};
    // -1 until feeding starts, then the index of the next signal frame.
    int fed = -1;

    // Every cycle first zeroes both outputs. In the first cycle after `armed`, feeding starts and
    // the frame time of that cycle is stored. Up to kSignalFrames samples are then copied and
    // silence follows.
    static int feed_cycle(jack_nframes_t n, void* arg) {
        auto* t = static_cast<TestClient*>(arg);
        float* o[2] = {static_cast<float*>(jack_port_get_buffer(t->out[0], n)),
                       static_cast<float*>(jack_port_get_buffer(t->out[1], n))};
        for (int c = 0; c < 2; ++c) std::fill(o[c], o[c] + n, 0.0f);
        if (t->fed < 0 && t->armed.load(std::memory_order_acquire)) {
            t->fed = 0;
            t->feed_start.store(jack_last_frame_time(t->feed), std::memory_order_release);
        }
        if (t->fed >= 0) {
            for (jack_nframes_t i = 0; i < n && t->fed < kSignalFrames; ++i, ++t->fed)
                for (int c = 0; c < 2; ++c) o[c][i] = t->signal[c][static_cast<std::size_t>(t->fed)];
        }
        return 0;
    }
    // The first call stores the frame time of recorded frame 0. `take` is clamped to the room
    // left, so once kRecordFrames are in, later cycles copy nothing. `recorded` must already hold
    // kRecordFrames samples per channel.
    static int record_cycle(jack_nframes_t n, void* arg) {
        auto* t = static_cast<TestClient*>(arg);
        const int done = t->recorded_frames.load(std::memory_order_relaxed);
        if (done == 0) t->record_start.store(jack_last_frame_time(t->rec), std::memory_order_relaxed);
        const int take = std::min<int>(static_cast<int>(n), kRecordFrames - done);
        for (int c = 0; c < 2; ++c) {
            const auto* i = static_cast<const float*>(jack_port_get_buffer(t->in[c], n));
            std::copy_n(i, take, t->recorded[c].begin() + done);
        }
        t->recorded_frames.store(done + take, std::memory_order_release);
        return 0;
    }
};

// One frame of pseudo-random noise in [-0.25, 0.25], never exactly 0.
std::vector<float> noise(std::uint32_t seed) {
    std::vector<float> v(kSignalFrames);
    for (float& s : v) {
        seed = seed * 1664525u + 1013904223u;
        s = (static_cast<float>(seed >> 9) / static_cast<float>(1u << 23) - 0.5f) * 0.5f;
        if (s == 0.0f) s = 0.001f;
    }
    return v;
}

// Starts at the section header, skips it, then reads lines of the form "  N: name" while they
// begin with two spaces. For example, "  3: system" gives 3 for "system". The result is -1 when
// the section ends without a match.
int device_index(const std::string& listing, const std::string& section, const std::string& name) {
    std::istringstream in(listing.substr(listing.find(section)));
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line) && line.rfind("  ", 0) == 0) {
        const auto colon = line.find(": ");
        if (line.substr(colon + 2) == name) return std::stoi(line.substr(2, colon - 2));
    }
    return -1;
}

class LiveOnJack : public ::testing::TestWithParam<int> {};

}  // namespace

TEST_P(LiveOnJack, OutputIsTheProcessedInputWithoutDropouts) {
    // The test is skipped, not failed, where jackd is missing.
    if (!std::filesystem::exists("/usr/bin/jackd")) GTEST_SKIP() << "jackd is not installed";
    jack_set_error_function(&quiet);
    jack_set_info_function(&quiet);
    const int period = GetParam();
    test::TempFolder dir;
    const std::string preset = write_gain_preset(dir);
    JackServer server(period);
    TestClient tc;
    tc.feed = server.open_client("zt_feed");
    ASSERT_NE(tc.feed, nullptr) << "the JACK server did not start";
    tc.rec = server.open_client("zt_rec");
    ASSERT_NE(tc.rec, nullptr);

    const std::map<std::string, std::string> env{{"JACK_DEFAULT_SERVER", kServer}};
    // The devices command runs under the same JACK environment, so its indices refer to this
    // server's devices.
    Child devices({cli_path(), "devices", "--home", dir.path()}, env, dir.file("devices"), dir.file("devices.err"));
    ASSERT_TRUE(devices.wait(10s));
    const std::string listing = test::read_bytes(dir.file("devices"));
    const int input = device_index(listing, "Input devices:", "system");
    const int output = device_index(listing, "Output devices:", "system");
    ASSERT_GE(input, 0) << listing;
    ASSERT_GE(output, 0) << listing;

    tc.signal[0] = noise(1);
    tc.signal[1] = noise(2);
    tc.recorded[0].assign(kRecordFrames, 0.0f);
    tc.recorded[1].assign(kRecordFrames, 0.0f);
    const char* names[2] = {"L", "R"};
    for (int c = 0; c < 2; ++c) {
        tc.out[c] = jack_port_register(tc.feed, names[c], JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
        tc.in[c] = jack_port_register(tc.rec, names[c], JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    }
    jack_set_process_callback(tc.feed, &TestClient::feed_cycle, &tc);
    jack_set_process_callback(tc.rec, &TestClient::record_cycle, &tc);

    Child live({cli_path(), "live", "--home", dir.path(), "--preset", preset, "--input", std::to_string(input),
                "--output", std::to_string(output), "--rate", std::to_string(kRate), "--seconds", "30"},
               env, dir.file("live"), dir.file("live.err"));
    ASSERT_TRUE(wait_for_text(dir.file("live.err"), "running at", 15s)) << test::read_bytes(dir.file("live.err"));
    const std::string err = test::read_bytes(dir.file("live.err"));
    // The program must report the server's period as its buffer size.
    EXPECT_NE(err.find(std::to_string(period) + " frames per buffer"), std::string::npos) << err;

    // Zestrano's ports come connected to the server's own; route them through the test.
    const auto ports_of = [&](unsigned long flags) {
        std::vector<std::string> names;
        if (const char** found = jack_get_ports(tc.feed, "^zestrano:", JACK_DEFAULT_AUDIO_TYPE, flags)) {
            for (const char** p = found; *p; ++p) names.emplace_back(*p);
            jack_free(found);
        }
        return names;
    };
    const std::vector<std::string> ins = ports_of(JackPortIsInput), outs = ports_of(JackPortIsOutput);
    ASSERT_EQ(ins.size(), 2u);
    ASSERT_EQ(outs.size(), 2u);
    // Every zestrano port is cut from its existing connections, so only the test's routes below
    // carry signal.
    for (const auto& p : {ins[0], ins[1], outs[0], outs[1]})
        jack_port_disconnect(tc.feed, jack_port_by_name(tc.feed, p.c_str()));
    // Both clients are activated before connecting; recording starts counting from this
    // activation.
    ASSERT_EQ(jack_activate(tc.feed), 0);
    ASSERT_EQ(jack_activate(tc.rec), 0);
    ASSERT_EQ(jack_connect(tc.feed, "zt_feed:L", ins[0].c_str()), 0);
    ASSERT_EQ(jack_connect(tc.feed, "zt_feed:R", ins[1].c_str()), 0);
    ASSERT_EQ(jack_connect(tc.rec, outs[0].c_str(), "zt_rec:L"), 0);
    ASSERT_EQ(jack_connect(tc.rec, outs[1].c_str(), "zt_rec:R"), 0);
    // Feeding is armed only after a short pause, so the new connections are in place before the
    // first signal frame.
    std::this_thread::sleep_for(200ms);
    tc.armed.store(true, std::memory_order_release);
    // Waits for the full 3 s of recording, at most 10 s.
    for (auto end = std::chrono::steady_clock::now() + 10s;
         tc.recorded_frames.load(std::memory_order_acquire) < kRecordFrames && std::chrono::steady_clock::now() < end;)
        std::this_thread::sleep_for(20ms);

    live.signal_it(SIGTERM);
    const auto status = live.wait(10s);
    // Both clients are deactivated before the frame count is read and they are closed, so the
    // process callbacks no longer touch `tc`.
    jack_deactivate(tc.feed);
    jack_deactivate(tc.rec);
    const int frames = tc.recorded_frames.load(std::memory_order_acquire);
    jack_client_close(tc.feed);
    jack_client_close(tc.rec);
    ASSERT_TRUE(status) << "live did not stop on SIGTERM";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << test::read_bytes(dir.file("live.err"));
    EXPECT_NE(test::read_bytes(dir.file("live")).find("CPU "), std::string::npos);
    ASSERT_EQ(frames, kRecordFrames);

    // The signal reaches the recording `latency` frames after it was fed.
    const long fed_at = static_cast<long>(tc.feed_start.load()) - static_cast<long>(tc.record_start.load());
    ASSERT_GE(fed_at, 0);
    long first = -1;
    // The signal is never exactly 0, so the first nonzero left sample after `fed_at` is where it
    // arrived.
    for (long i = fed_at; i < kRecordFrames && first < 0; ++i)
        if (tc.recorded[0][static_cast<std::size_t>(i)] != 0.0f) first = i;
    ASSERT_GE(first, 0) << "nothing came back";
    const long latency = first - fed_at;
    // The whole one-second signal must lie inside the recording for the comparison below.
    ASSERT_LE(first + kSignalFrames, kRecordFrames) << "latency " << latency;
    int wrong = 0;
    long first_wrong = -1;
    for (int i = 0; i < kSignalFrames; ++i) {
        const float l = tc.recorded[0][static_cast<std::size_t>(first + i)];
        const float r = tc.recorded[1][static_cast<std::size_t>(first + i)];
        // The preset leaves the left side at unity and inverts the right, so left must equal the
        // fed signal and right its negation, within 1e-6.
        if (std::fabs(l - tc.signal[0][static_cast<std::size_t>(i)]) > 1e-6f ||
            std::fabs(r + tc.signal[1][static_cast<std::size_t>(i)]) > 1e-6f) {
            if (first_wrong < 0) first_wrong = i;
            ++wrong;
        }
    }
    EXPECT_EQ(wrong, 0) << "first differing frame " << first_wrong << " of " << kSignalFrames;
    // For example, 128 frames at 48000 Hz is about 2.67 ms.
    const double ms = 1000.0 * static_cast<double>(latency) / kRate;
    RecordProperty("latency_frames", static_cast<int>(latency));
    std::printf(
        "JACK dummy, %d frames per period: round trip %ld frames (%.2f ms); floor of one buffer each way %d "
        "frames (%.2f ms)\n",
        period, latency, ms, 2 * period, 2000.0 * period / kRate);
    // At most one period each way: with a 128-frame period, 256 frames.
    EXPECT_LE(latency, 2 * period) << "more than one buffer each way";
}

// Runs the whole round trip once for each of the periods 64, 128 and 256.
INSTANTIATE_TEST_SUITE_P(Periods, LiveOnJack, ::testing::Values(64, 128, 256));
