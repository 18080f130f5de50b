#pragma once
// The output queue: a lock-free single-producer, single-consumer ring of
// interleaved frames. The capture side pushes whole processed blocks; the
// output side pops whatever its device asks for. Positions are counted in
// frames since reset(), so the queued amount is one subtraction.
#include <atomic>
#include <cstdint>
#include <vector>

namespace zestrano {

class BlockQueue {
public:
    // Window thread, while neither side runs: room for `capacity_frames`
    // frames of `channels` interleaved samples. Allocates.
    void reset(int capacity_frames, int channels);

    int channels() const { return channels_; }
    int capacity_frames() const { return capacity_; }

    // Producer: appends a whole block, or nothing when it does not fit
    // (returns false: an overrun, the block is lost).
    bool push(const float* samples, int frames) noexcept;

    // Consumer: copies up to `frames` frames to `out`; returns the frames copied.
    int pop(float* out, int frames) noexcept;
    // Consumer: drops up to `frames` queued frames; returns the frames dropped.
    int discard(int frames) noexcept;

    // Any thread: frames pushed and not yet popped or dropped.
    std::int64_t queued_frames() const noexcept {
        return write_.load(std::memory_order_acquire) - read_.load(std::memory_order_acquire);
    }

private:
    std::vector<float> ring_;
    int capacity_ = 0;  // frames
    int channels_ = 1;
    std::atomic<std::int64_t> write_{0};  // written by the producer only
    std::atomic<std::int64_t> read_{0};   // written by the consumer only
};

}  // namespace zestrano
