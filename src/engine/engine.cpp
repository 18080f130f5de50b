#include "engine/engine.h"

#include <chrono>
#include <thread>

#include "common/denormals.h"

namespace zestrano {

namespace {
std::int64_t steady_nanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
}  // namespace

Engine::Engine() : Engine(&steady_nanoseconds, 1'000'000'000) {}

Engine::Engine(CounterFn counter, std::int64_t frequency) : counter_(counter), frequency_(frequency) { InitEngine(); }

void Engine::InitEngine() {
    count_.store(0);
    ChainGate.store(1);
    PresetGate.store(1);
}

std::int32_t Engine::InstallChain(const ChainTable& table) {
    // An empty count first, the new count last: a block that slips in sees an empty chain.
    count_.store(0);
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
    if (PresetGate.load() == 0 || ChainGate.load() == 0) {
        busy_.fetch_sub(1);
        return 0;
    }
    const DenormalGuard denormals;
    const std::int64_t start = counter_();

    const int n = count_.load();
    const int per_frame = channels == 1 ? 1 : 2;
    if (samples != nullptr && frames > 0) {
        for (std::int32_t done = 0; done < frames; done += kMaxPieceFrames) {
            const std::int32_t piece = frames - done < kMaxPieceFrames ? frames - done : kMaxPieceFrames;
            float* piece_samples = samples + static_cast<std::ptrdiff_t>(done) * per_frame;
            for (int i = 0; i < n; ++i) {
                if (on_[i].load(std::memory_order_relaxed) != 1 || row_[i].load(std::memory_order_relaxed) == 0)
                    continue;
                const ProcessEntry process = process_[i].load(std::memory_order_relaxed);
                if (process) process(piece, rate, channels, piece_samples, handle_[i].load(std::memory_order_relaxed));
            }
        }
    }

    const std::int64_t end = counter_();
    if (frequency_ != 0 && rate != 0) {
        const long double elapsed = static_cast<long double>(end - start) / static_cast<long double>(frequency_);
        const float elapsed_seconds = static_cast<float>(elapsed);
        elapsed_seconds_.store(elapsed_seconds, std::memory_order_relaxed);
        if (frames != 0) {
            const double load = static_cast<double>(rate) * static_cast<double>(elapsed_seconds) / frames;
            load_fraction_.store(static_cast<float>(load), std::memory_order_relaxed);
        }
    }
    busy_.fetch_sub(1);
    return 0;
}

void Engine::wait_until_idle() const {
    for (int spins = 0; busy_.load() != 0; ++spins) {
        if (spins < 64)
            std::this_thread::yield();
        else
            std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
}

void Engine::close_chain_gate() {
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
