/*
 * The engine mirrors the window's ChainTable in per-slot atomic arrays that the audio thread reads
 * without locks. The window thread closes a gate, which waits until busy_ drops to zero, then
 * changes effects or the chain and reopens the gate. EngineCallback splits each block into pieces,
 * runs the active slots over every piece, and stores the elapsed time and load. The timing comes
 * from a counter chosen once per process: the x86 time-stamp counter when cpuinfo reports constant
 * and nonstop TSC, otherwise steady_clock nanoseconds.
 */
#include "engine/engine.h"

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "common/denormals.h"

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

namespace zestrano {

namespace {

std::int64_t steady_nanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

#if defined(__x86_64__) || defined(__i386__)
// The time-stamp counter costs half a clock_gettime call; it is usable as a
// monotonic counter when it runs at a constant rate through sleep states.
bool invariant_tsc() {
    std::ifstream cpuinfo("/proc/cpuinfo");
    std::string line;
    while (std::getline(cpuinfo, line)) {
        // Only the first "flags" line is examined.
        if (line.rfind("flags", 0) == 0)
            return line.find(" constant_tsc") != std::string::npos && line.find(" nonstop_tsc") != std::string::npos;
    }
    return false;
}

std::int64_t tsc_counter() { return static_cast<std::int64_t>(__rdtsc()); }

// Counts per second, measured once against the monotonic clock (about 5 ms).
std::int64_t calibrate_tsc() {
    const std::int64_t t0 = steady_nanoseconds();
    const std::int64_t c0 = tsc_counter();
    std::int64_t t1 = t0;
    while (t1 - t0 < 5'000'000) t1 = steady_nanoseconds();
    const std::int64_t c1 = tsc_counter();
    return static_cast<std::int64_t>(static_cast<double>(c1 - c0) * 1e9 / static_cast<double>(t1 - t0));
}
#endif

struct PerformanceCounter {
    Engine::CounterFn read = &steady_nanoseconds;
    std::int64_t frequency = 1'000'000'000;
};

const PerformanceCounter& performance_counter() {
    // The static local is initialised once and thread-safely, so only the first
    // default-constructed Engine pays for calibration.
    static const PerformanceCounter counter = [] {
        PerformanceCounter c;
#if defined(__x86_64__) || defined(__i386__)
        if (invariant_tsc()) {
            const std::int64_t f = calibrate_tsc();
            // A non-positive calibration keeps the steady-clock default.
            if (f > 0) c = {&tsc_counter, f};
        }
#endif
        return c;
    }();
    return counter;
}

}  // namespace

Engine::Engine() : Engine(performance_counter().read, performance_counter().frequency) {}

Engine::Engine(CounterFn counter, std::int64_t frequency) : counter_(counter), frequency_(frequency) { InitEngine(); }

void Engine::InitEngine() {
    count_.store(0);
    // Opening both gates lets blocks be processed.
    ChainGate.store(1);
    PresetGate.store(1);
}

std::int32_t Engine::InstallChain(const ChainTable& table) {
    // An empty count first, the new count last: a block that slips in sees an empty chain.
    count_.store(0);
    // The count is clamped to 0..kMaxSlots. Slots beyond n keep their old contents, but the
    // callback never reaches them.
    const int n = table.count < 0 ? 0 : (table.count > kMaxSlots ? kMaxSlots : table.count);
    for (int i = 0; i < n; ++i) {
        process_[i].store(table.process[i]);
        handle_[i].store(table.handle[i]);
        parameter_[i].store(table.parameter[i]);
        row_[i].store(table.row[i]);
        on_[i].store(table.on[i]);
    }
    count_.store(n);
    return 0;
}

std::int32_t Engine::SwapSlots(int a, int b) {
    // Out-of-range indices are ignored. Each array is swapped element by element.
    if (!slot_ok(a) || !slot_ok(b)) return 0;
    auto swap = [a, b](auto& array) {
        auto tmp = array[a].load();
        array[a].store(array[b].load());
        array[b].store(tmp);
    };
    swap(process_);
    swap(handle_);
    swap(parameter_);
    swap(row_);
    swap(on_);
    return 0;
}

void Engine::SetSlotOn(int i) {
    if (slot_ok(i)) on_[i].store(1);
}

void Engine::SetSlotOff(int i) {
    if (slot_ok(i)) on_[i].store(0);
}

std::int32_t Engine::EngineCallback(std::int32_t frames, std::int32_t rate, std::int32_t channels,
                                    float* samples) noexcept {
    // Announce the block before reading the gates; the window thread closes a
    // gate before reading busy_, so one of the two always sees the other.
    busy_.fetch_add(1);
    // The counter is decremented before leaving, so a waiting wait_until_idle is not held up. The
    // samples stay untouched.
    if (PresetGate.load() == 0 || ChainGate.load() == 0) {
        busy_.fetch_sub(1);
        return 0;
    }
    const DenormalGuard denormals;
    const std::int64_t start = counter_();

    const int n = count_.load();
    // Stereo interleaves two samples per frame, so the piece offset in samples is done x
    // per_frame.
    const int per_frame = channels == 1 ? 1 : 2;
    if (samples != nullptr && frames > 0) {
        for (std::int32_t done = 0; done < frames; done += kMaxPieceFrames) {
            // Example: 2500 frames make pieces of 1024, 1024 and 452. In stereo, the second piece
            // starts at sample 2048.
            const std::int32_t piece = frames - done < kMaxPieceFrames ? frames - done : kMaxPieceFrames;
            float* piece_samples = samples + static_cast<std::ptrdiff_t>(done) * per_frame;
            for (int i = 0; i < n; ++i) {
                // A slot runs only when it is switched on (1) and its row is not 0, the empty row.
                // A null process entry is skipped.
                if (on_[i].load(std::memory_order_relaxed) != 1 || row_[i].load(std::memory_order_relaxed) == 0)
                    continue;
                const ProcessEntry process = process_[i].load(std::memory_order_relaxed);
                if (process) process(piece, rate, channels, piece_samples, handle_[i].load(std::memory_order_relaxed));
            }
        }
    }

    const std::int64_t end = counter_();
    if (frequency_ != 0 && rate != 0) {
        // Counter ticks divided by counts per second give seconds.
        const long double elapsed = static_cast<long double>(end - start) / static_cast<long double>(frequency_);
        const float elapsed_seconds = static_cast<float>(elapsed);
        elapsed_seconds_.store(elapsed_seconds, std::memory_order_relaxed);
        if (frames != 0) {
            // Processing time over block duration: 480 frames at 48000 Hz last 10 ms, so 2 ms of
            // work stores 0.2.
            const double load = static_cast<double>(rate) * static_cast<double>(elapsed_seconds) / frames;
            load_fraction_.store(static_cast<float>(load), std::memory_order_relaxed);
        }
    }
    busy_.fetch_sub(1);
    return 0;
}

void Engine::wait_until_idle() const {
    // Yields for the first 64 rounds, then sleeps 100 µs per round.
    for (int spins = 0; busy_.load() != 0; ++spins) {
        if (spins < 64)
            std::this_thread::yield();
        else
            std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
}

void Engine::close_chain_gate() {
    // The gate is closed before the wait, so blocks that start later leave at once and cannot
    // touch slots or effects.
    ChainGate.store(0);
    wait_until_idle();
}

void Engine::open_chain_gate() { ChainGate.store(1); }

void Engine::close_preset_gate() {
    PresetGate.store(0);
    wait_until_idle();
}

void Engine::open_preset_gate() { PresetGate.store(1); }

}  // namespace zestrano
