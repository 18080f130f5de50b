#pragma once
// The engine's copy of the chain and the per-block callback that runs it.
// The window thread owns the ChainTable and pushes it here; the audio thread
// calls EngineCallback once per block and never waits.
#include <atomic>
#include <cstdint>

#include "engine/effect.h"

namespace zestrano {

constexpr int kMaxSlots = 32;
constexpr int kChainSlots = 16;        // slots the main window uses
constexpr int kMaxPieceFrames = 1024;  // longer blocks are processed in pieces of this size

// The main window's slot table.
struct ChainTable {
    std::int32_t count = 0;
    char names[kMaxSlots][256] = {};
    ProcessEntry process[kMaxSlots] = {};
    EffectHandle handle[kMaxSlots] = {};
    ParameterEntry parameter[kMaxSlots] = {};
    std::int32_t row[kMaxSlots] = {};
    std::int32_t on[kMaxSlots] = {};
};

class Engine {
public:
    // Monotonic counter readings and their frequency (counts per second).
    using CounterFn = std::int64_t (*)();

    Engine();  // InitEngine with the machine's performance counter
    Engine(CounterFn counter, std::int64_t frequency);
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // Empty chain, both gates open.
    void InitEngine();
    std::int32_t InstallChain(const ChainTable& table);
    std::int32_t SwapSlots(int a, int b);
    void SetSlotOn(int i);
    void SetSlotOff(int i);

    // Audio thread: runs every switched-on, non-empty slot over the block in
    // place, in slot order, and measures the load. Never allocates or waits.
    std::int32_t EngineCallback(std::int32_t frames, std::int32_t rate, std::int32_t channels,
                                float* samples) noexcept;

    // Gates: blocks are processed only while both are open. Closing one waits
    // until no block is inside the callback, so the caller may then destroy
    // effects or rewrite the chain safely.
    void close_chain_gate();
    void open_chain_gate();
    void close_preset_gate();
    void open_preset_gate();
    bool chain_gate() const { return ChainGate.load() != 0; }
    bool preset_gate() const { return PresetGate.load() != 0; }
    // Waits until no block is inside the callback (window thread only).
    void wait_until_idle() const;

    float ElapsedSeconds() const { return elapsed_seconds_.load(std::memory_order_relaxed); }
    float LoadFraction() const { return load_fraction_.load(std::memory_order_relaxed); }

    std::int32_t count() const { return count_.load(); }
    std::int32_t row(int i) const { return row_[i].load(); }
    std::int32_t on(int i) const { return on_[i].load(); }
    EffectHandle handle(int i) const { return handle_[i].load(); }

    std::atomic<std::int32_t> ChainGate{1};
    std::atomic<std::int32_t> PresetGate{1};

private:
    static bool slot_ok(int i) { return i >= 0 && i < kMaxSlots; }

    CounterFn counter_;
    std::int64_t frequency_;
    std::atomic<std::int32_t> busy_{0};
    std::atomic<std::int32_t> count_{0};
    std::atomic<ProcessEntry> process_[kMaxSlots] = {};
    std::atomic<EffectHandle> handle_[kMaxSlots] = {};
    std::atomic<ParameterEntry> parameter_[kMaxSlots] = {};
    std::atomic<std::int32_t> row_[kMaxSlots] = {};
    std::atomic<std::int32_t> on_[kMaxSlots] = {};
    std::atomic<float> elapsed_seconds_{0.0f};
    std::atomic<float> load_fraction_{0.0f};
};

}  // namespace zestrano
