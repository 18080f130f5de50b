// The output queue and the block path between the devices, without devices.
#include "audio_io/duplex_path.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "audio_io/block_queue.h"

using namespace zestrano;

namespace {

// Fills frames × channels interleaved samples with start, start+1, start+2, …; every value
// differs, so any reordering or loss shows up.
std::vector<float> ramp(int frames, int channels, float start) {
    std::vector<float> v(static_cast<std::size_t>(frames * channels));
    for (std::size_t i = 0; i < v.size(); ++i) v[i] = start + static_cast<float>(i);
    return v;
}

// The engine stand-in: negates every sample and remembers the block's format.
struct Negate {
    int frames = 0, rate = 0, channels = 0;
    std::vector<float> seen;
    // Has the engine callback signature: it stores the format of the call, copies the block before
    // negating it in place, and returns 0.
    static std::int32_t call(void* self, std::int32_t frames, std::int32_t rate, std::int32_t channels, float* s) {
        auto* n = static_cast<Negate*>(self);
        n->frames = frames;
        n->rate = rate;
        n->channels = channels;
        n->seen.assign(s, s + frames * channels);
        for (int i = 0; i < frames * channels; ++i) s[i] = -s[i];
        return 0;
    }
};

struct PathFixture : ::testing::Test {
    DuplexPath path;
    Negate engine;
    // Order matters: the format is configured first, then capture is wired to the engine and to
    // the output entry, then both sides are armed. By default the output waits for one buffer
    // before it starts.
    void start(int channels, int buffer, int rate = 48000, int prime = 1) {
        DuplexPath::Format f;
        f.rate = rate;
        f.channels = channels;
        f.buffer_frames = buffer;
        f.prime_buffers = prime;
        path.configure(f);
        path.configure_capture(rate, channels, {&Negate::call, &engine}, path.output_entry());
        path.arm_output();
        path.arm_capture();
    }
    std::vector<float> render(int frames, int device_channels) {
        // The output is pre-filled with 99 so that any sample the path leaves unwritten shows up.
        std::vector<float> out(static_cast<std::size_t>(frames * device_channels), 99.0f);
        path.render_output(out.data(), device_channels, frames);
        return out;
    }
};

}  // namespace

TEST(BlockQueue, KeepsOrderAcrossTheRingEdgeAndRefusesWhatDoesNotFit) {
    BlockQueue q;
    // Capacity is 5 frames of 2 channels, that is 10 samples.
    q.reset(5, 2);
    const auto a = ramp(3, 2, 0.0f), b = ramp(4, 2, 100.0f);
    ASSERT_TRUE(q.push(a.data(), 3));
    std::vector<float> out(20);
    // Two of the three frames come out, which is 4 interleaved samples.
    ASSERT_EQ(q.pop(out.data(), 2), 2);
    EXPECT_EQ(std::vector<float>(out.begin(), out.begin() + 4), std::vector<float>(a.begin(), a.begin() + 4));
    ASSERT_TRUE(q.push(b.data(), 4));  // wraps: 1 left + 4 = 5 = capacity
    EXPECT_EQ(q.queued_frames(), 5);
    EXPECT_FALSE(q.push(a.data(), 1)) << "a full queue takes nothing";
    // Ten frames are asked for, but only the 5 queued are returned.
    ASSERT_EQ(q.pop(out.data(), 10), 5);
    std::vector<float> expected(a.begin() + 4, a.end());
    expected.insert(expected.end(), b.begin(), b.end());
    EXPECT_EQ(std::vector<float>(out.begin(), out.begin() + 10), expected);
    ASSERT_TRUE(q.push(a.data(), 3));
    // Discard returns the frames actually dropped: 2 of the 3, then only the 1 left, although 9
    // were asked for.
    EXPECT_EQ(q.discard(2), 2);
    EXPECT_EQ(q.discard(9), 1);
    EXPECT_EQ(q.queued_frames(), 0);
}

TEST_F(PathFixture, ConvertsToThe16BitScaleAndBackWithChannelMapping) {
    struct Case {
        int device_in, channels, device_out;
        std::vector<float> in;      // device frames
        std::vector<float> engine;  // what the engine sees
        std::vector<float> out;     // device frames after the engine negated them
    };
    // Device samples are scaled by 32768 for the engine: 0.5 → 16384 and -0.25 → -8192. In the
    // last case the mono output gets the mean of -0.5 and 0.25, which is -0.125.
    const Case cases[] = {
        {2, 2, 2, {0.5f, -0.25f}, {16384.0f, -8192.0f}, {-0.5f, 0.25f}},
        {1, 2, 2, {0.5f}, {16384.0f, 16384.0f}, {-0.5f, -0.5f}},     // a mono device feeds both sides
        {2, 1, 2, {0.5f, -0.25f}, {16384.0f}, {-0.5f, -0.5f}},       // mono takes the first input, plays on both
        {2, 2, 1, {0.5f, -0.25f}, {16384.0f, -8192.0f}, {-0.125f}},  // a mono output hears both sides
    };
    for (const Case& c : cases) {
        start(c.channels, 1);
        path.capture_block(c.in.data(), c.device_in, 1);
        EXPECT_EQ(engine.seen, c.engine) << c.device_in << " " << c.channels;
        EXPECT_EQ(engine.rate, 48000);
        EXPECT_EQ(render(1, c.device_out), c.out) << c.device_in << " " << c.channels << " " << c.device_out;
    }
}

TEST_F(PathFixture, LongDeviceBuffersReachTheEngineInPiecesOfAtMost1024Frames) {
    // The buffer is 1000 frames, but 2500 frames arrive at once: the engine gets 1024, 1024 and
    // then 452 frames, and `frames` keeps only the last call's 452.
    start(1, 1000);
    std::vector<float> in(2500, 0.25f);
    path.capture_block(in.data(), 1, 2500);
    EXPECT_EQ(engine.frames, 2500 - 2 * 1024);
    // Mono 16-bit output counts 2 bytes per frame: 2500 × 2 = 5000.
    EXPECT_EQ(path.queued_bytes(), 2500.0f * 2);
}

TEST_F(PathFixture, LevelsArePeaksOnThe16BitScaleAfterTheAttenuation) {
    struct Case {
        int input_attenuation, output_attenuation;
        float input_level, output_level;
    };
    // The peak of the input block is |-0.5| → 16384. An input attenuation of 50 halves it to 8192,
    // and so does the output that follows it. An output attenuation of 75 leaves a quarter: 16384
    // × 0.25 = 4096.
    const Case cases[] = {{0, 0, 16384.0f, 16384.0f},
                          {50, 0, 8192.0f, 8192.0f},
                          {0, 75, 16384.0f, 4096.0f},
                          {100, 0, 0.0f, 0.0f},
                          {-5, 120, 16384.0f, 0.0f}};  // settings outside 0..100 are limited
    for (const Case& c : cases) {
        start(1, 4);
        path.set_input_attenuation(c.input_attenuation);
        path.set_output_attenuation(c.output_attenuation);
        const std::vector<float> in{0.1f, -0.5f, 0.25f, 0.0f};
        path.capture_block(in.data(), 1, 4);
        EXPECT_EQ(path.take_input_level(), c.input_level) << c.input_attenuation;
        EXPECT_EQ(path.take_output_level(), c.output_level) << c.output_attenuation;
        // Reading a level resets it, so a second read with no new block gives 0.
        EXPECT_EQ(path.take_input_level(), 0.0f) << "a reading starts a new peak";
    }
}

TEST_F(PathFixture, QueuedBytesCount16BitOutput) {
    start(2, 441, 44100);
    const std::vector<float> block(441 * 2, 0.0f);
    for (int i = 0; i < 10; ++i) path.capture_block(block.data(), 2, 441);
    // 10 blocks × 441 frames × 2 channels × 2 bytes = 17640; rendering 441 stereo frames removes
    // 441 × 4 bytes.
    EXPECT_EQ(path.queued_bytes(), 17640.0f);  // 4410 stereo frames, 100 ms at 44100 Hz
    render(441, 2);
    EXPECT_EQ(path.queued_bytes(), 17640.0f - 441 * 4);
}

TEST_F(PathFixture, DropAndAddOneBufferTakeEffectAtTheNextOutputBuffer) {
    start(1, 4);
    // The device values are i/32768, so the engine sees exactly 1..12.
    const auto in = ramp(12, 1, 1.0f);  // 1..12 on the device scale times 1/32768
    std::vector<float> device(12);
    for (int i = 0; i < 12; ++i) device[i] = in[i] / 32768.0f;
    path.capture_block(device.data(), 1, 12);
    path.request_skip();
    auto out = render(4, 1);  // 1..4 dropped, 5..8 played
    // The engine negated the block, so multiplying by -32768 gives back the engine value, here 5.
    EXPECT_FLOAT_EQ(out[0] * -32768.0f, 5.0f);
    path.request_insert();
    // Frames 9..12 are left, 4 frames × 2 bytes; the requested insert only counts from the next
    // output buffer.
    EXPECT_EQ(path.queued_bytes(), 4 * 2.0f);
    out = render(2, 1);  // two frames of the added silence
    EXPECT_EQ(out, (std::vector<float>{0.0f, 0.0f}));
    // One buffer of silence (4 frames) was added and 2 of them played: 2 silent frames plus the 4
    // real ones are still queued, 12 bytes.
    EXPECT_EQ(path.queued_bytes(), (4 + 2) * 2.0f) << "the rest of the silence still counts";
    out = render(4, 1);
    EXPECT_EQ(out[0], 0.0f);
    // The two remaining silent frames come first, so frame 9 lands at index 2.
    EXPECT_FLOAT_EQ(out[2] * -32768.0f, 9.0f);
    EXPECT_EQ(path.underruns(), 0u);
}

TEST_F(PathFixture, OutputStartsOnceThePrimeIsQueuedAndCountsOnlyRealDropouts) {
    // Buffers are 2 frames and the prime is 2 buffers, so output starts only once 4 frames are
    // queued.
    start(1, 2, 48000, 2);
    const std::vector<float> two{0.5f, 0.5f};
    path.capture_block(two.data(), 1, 2);
    EXPECT_EQ(render(2, 1), (std::vector<float>{0.0f, 0.0f})) << "waiting for two buffers";
    path.capture_block(two.data(), 1, 2);
    EXPECT_EQ(render(2, 1), (std::vector<float>{-0.5f, -0.5f}));
    // Only 2 frames are left for a 4-frame request: the rest is silence and one underrun is
    // counted.
    EXPECT_EQ(render(4, 1), (std::vector<float>{-0.5f, -0.5f, 0.0f, 0.0f}));
    EXPECT_EQ(path.underruns(), 1u);
    // Re-arming capture queues 4 frames; after disarming, draining 8 frames runs dry without
    // counting an underrun.
    path.disarm_capture();
    path.arm_capture();
    path.capture_block(two.data(), 1, 2);
    path.capture_block(two.data(), 1, 2);
    path.disarm_capture();
    render(8, 1);
    EXPECT_EQ(path.underruns(), 1u) << "running dry after capture stopped is no dropout";
}

TEST_F(PathFixture, TheDeviceNeverGetsMoreThanFullScaleOrANonFiniteSample) {
    start(1, 5);
    // An empty engine callback passes the block unchanged. out_to_dsound takes engine-scale
    // samples: 2 × 32768 → 1.0, -inf → -1.0, NaN → 0.0, 16384 → 0.5.
    path.configure_capture(48000, 1, {}, path.output_entry());  // no engine: the block passes as it came
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<float> block{2.0f * 32768.0f, -inf, std::nanf(""), inf, 0.5f * 32768.0f};
    path.out_to_dsound(5, 48000, 1, block.data());
    EXPECT_EQ(render(5, 1), (std::vector<float>{1.0f, -1.0f, 0.0f, 1.0f, 0.5f}));
}

TEST_F(PathFixture, AFullQueueDropsWholeBlocksAndCountsThem) {
    DuplexPath::Format f;
    f.rate = 1000;
    f.channels = 1;
    f.buffer_frames = 10;
    // At 1000 Hz, 50 ms is 50 frames. With 20-frame blocks the first two fit (40), the third would
    // make 60, so it is dropped whole and counted as one overrun.
    f.queue_ms = 50;  // 50 frames
    path.configure(f);
    path.configure_capture(1000, 1, {}, path.output_entry());
    path.arm_capture();
    const std::vector<float> block(20, 0.1f);
    for (int i = 0; i < 3; ++i) path.capture_block(block.data(), 1, 20);
    EXPECT_EQ(path.queued_bytes(), 40 * 2.0f);
    EXPECT_EQ(path.overruns(), 1u);
}
