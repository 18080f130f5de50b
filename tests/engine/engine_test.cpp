/*
 * Checks the Engine's audio callback against a table of small process functions. It runs only
 * filled, switched-on slots, in slot order, and only while both gates are open. It cuts long
 * blocks into pieces, measures load against an injected counter, flushes denormals only inside the
 * callback, and makes a gate close wait for the block in progress.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "common/denormals.h"
#include "engine/engine.h"

using namespace zestrano;

namespace {

// Mono blocks hold frames samples, any other channel count is treated as interleaved stereo with
// two per frame.
std::int32_t times_two(std::int32_t frames, std::int32_t, std::int32_t channels, float* s, EffectHandle) {
    const int n = frames * (channels == 1 ? 1 : 2);
    for (int i = 0; i < n; ++i) s[i] *= 2.0f;
    return 0;
}
std::int32_t plus_one(std::int32_t frames, std::int32_t, std::int32_t channels, float* s, EffectHandle) {
    const int n = frames * (channels == 1 ? 1 : 2);
    for (int i = 0; i < n; ++i) s[i] += 1.0f;
    return 0;
}
// Filled by record_piece with the frame count of each call, so a test can see how a block was
// split.
std::vector<int> piece_sizes;
std::int32_t record_piece(std::int32_t frames, std::int32_t, std::int32_t, float* s, EffectHandle) {
    piece_sizes.push_back(frames);
    s[0] = 7.0f;  // marks the first sample of each piece
    return 0;
}

// A counter that advances 5 ms (in microseconds) per reading pair.
std::int64_t fake_now = 0;
// Each call returns the current time and moves it on by 2500 microseconds, so two readings around
// one block are 2.5 ms apart.
std::int64_t fake_counter() {
    const std::int64_t t = fake_now;
    fake_now += 2500;
    return t;
}

// Each entry goes into the next slot with row 13, which is not the empty row, and on set to 1, so
// it runs unless a test changes it.
ChainTable table_of(std::initializer_list<ProcessEntry> entries) {
    ChainTable t;
    for (ProcessEntry e : entries) {
        t.process[t.count] = e;
        t.row[t.count] = 13;
        t.on[t.count] = 1;
        ++t.count;
    }
    return t;
}

}  // namespace

TEST(Engine, RunsSwitchedOnFilledSlotsInOrderAndSwapReversesIt) {
    Engine engine;
    engine.InstallChain(table_of({&times_two, &plus_one}));
    float s = 1.0f;
    engine.EngineCallback(1, 48000, 1, &s);
    EXPECT_EQ(s, 3.0f);  // (1 * 2) + 1
    engine.SwapSlots(0, 1);
    s = 1.0f;
    engine.EngineCallback(1, 48000, 1, &s);
    EXPECT_EQ(s, 4.0f);  // (1 + 1) * 2
}

TEST(Engine, SkipsEmptyAndSwitchedOffSlots) {
    Engine engine;
    ChainTable t = table_of({&times_two, &times_two, &times_two});
    t.row[0] = 0;  // empty but on
    t.on[1] = 0;   // filled but off
    t.on[2] = 2;   // only exactly 1 means on
    engine.InstallChain(t);
    float s = 1.0f;
    engine.EngineCallback(1, 48000, 1, &s);
    EXPECT_EQ(s, 1.0f);
    // SetSlotOn(2) turns the third slot on by index; the value was still 1 after the first pass,
    // so it doubles once to 2.
    engine.SetSlotOn(2);
    engine.EngineCallback(1, 48000, 1, &s);
    EXPECT_EQ(s, 2.0f);
    // An empty table leaves the block untouched.
    engine.InstallChain(ChainTable{});
    engine.EngineCallback(1, 48000, 1, &s);
    EXPECT_EQ(s, 2.0f);
}

TEST(Engine, GatesFramesAndRateDecideWhatIsProcessedAndMeasured) {
    struct Case {
        int chain_gate, preset_gate, frames, rate;
        bool processed, load_measured, elapsed_measured;
    };
    // Elapsed 2.5 ms over a 480-frame block at 48000 Hz, which lasts 10 ms, gives a load of 0.25.
    // With zero frames the block has no duration, so only elapsed time is kept. With rate 0 the
    // block is still processed but neither value is measured.
    const Case cases[] = {
        {1, 1, 480, 48000, true, true, true},   {0, 1, 480, 48000, false, false, false},
        {1, 0, 480, 48000, false, false, false}, {1, 1, 0, 48000, false, false, true},
        {1, 1, 480, 0, true, false, false},
    };
    for (const Case& c : cases) {
        fake_now = 0;
        Engine engine(&fake_counter, 1'000'000);  // counts in microseconds, 2.5 ms per block
        engine.InstallChain(table_of({&times_two}));
        engine.ChainGate = c.chain_gate;
        engine.PresetGate = c.preset_gate;
        std::vector<float> block(480, 1.0f);
        engine.EngineCallback(c.frames, c.rate, 1, block.data());
        EXPECT_EQ(block[0] == 2.0f, c.processed);
        EXPECT_EQ(engine.LoadFraction(), c.load_measured ? 0.25f : 0.0f);
        EXPECT_EQ(engine.ElapsedSeconds(), c.elapsed_measured ? 0.0025f : 0.0f);
    }
}

TEST(Engine, LoadFractionIsElapsedOverBlockDuration) {
    static std::int64_t now;
    now = 0;
    // 480 frames at 48000 Hz last 10 ms; readings 5 ms apart give 5 / 10 = 0.5.
    Engine engine([] { return (now += 5000) - 5000; }, 1'000'000);  // each reading 5 ms later
    engine.InstallChain(table_of({&times_two}));
    std::vector<float> block(480, 0.0f);
    engine.EngineCallback(480, 48000, 1, block.data());
    EXPECT_FLOAT_EQ(engine.LoadFraction(), 0.5f);

    Engine frozen([] { return (now += 5000) - 5000; }, 0);  // a counter without frequency
    frozen.EngineCallback(480, 48000, 1, block.data());
    EXPECT_EQ(frozen.LoadFraction(), 0.0f);
    EXPECT_EQ(frozen.ElapsedSeconds(), 0.0f);
}

TEST(Engine, LongBlocksArriveInPiecesOfAtMost1024Frames) {
    Engine engine;
    engine.InstallChain(table_of({&record_piece}));
    std::vector<float> stereo(2 * 2500, 0.0f);
    piece_sizes.clear();
    engine.EngineCallback(2500, 48000, 2, stereo.data());
    // 2500 frames split as 1024 + 1024 + 452; each piece starts 1024 frames, or 2048 floats, after
    // the last.
    EXPECT_EQ(piece_sizes, (std::vector<int>{1024, 1024, 452}));
    EXPECT_EQ(stereo[0], 7.0f);
    EXPECT_EQ(stereo[2 * 1024], 7.0f);
    EXPECT_EQ(stereo[2 * 2048], 7.0f);
}

TEST(Engine, FlushesDenormalsInsideAndRestoresTheCallersMode) {
    static float seen;
    Engine engine;
    engine.InstallChain(table_of({[](std::int32_t, std::int32_t, std::int32_t, float* s, EffectHandle) {
        volatile float tiny = 1e-39f;  // a denormal
        seen = tiny * s[0];
        return 0;
    }}));
    float s = 1.0f;
    engine.EngineCallback(1, 48000, 1, &s);
    // The product of the denormal and 1 reads as zero inside the callback.
    EXPECT_EQ(seen, 0.0f);
    volatile float tiny = 1e-39f;
    volatile float one = 1.0f;
    // After the callback returns, the same product is nonzero again, so the caller's
    // floating-point mode was restored.
    EXPECT_NE(tiny * one, 0.0f);
}

TEST(Engine, ClosingAGateWaitsForTheBlockInProgress) {
    static std::atomic<bool> inside{false}, release{false};
    Engine engine;
    engine.InstallChain(table_of({[](std::int32_t, std::int32_t, std::int32_t, float*, EffectHandle) {
        inside = true;
        while (!release) std::this_thread::yield();
        return 0;
    }}));
    float s = 0.0f;
    std::thread audio([&] { engine.EngineCallback(1, 48000, 1, &s); });
    while (!inside) std::this_thread::yield();
    std::atomic<bool> closed{false};
    std::thread window([&] {
        engine.close_chain_gate();
        closed = true;
    });
    // The callback is held inside the process function, so after 20 ms the window thread must
    // still be waiting in close_chain_gate.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(closed);
    release = true;
    audio.join();
    window.join();
    EXPECT_TRUE(closed);
}
