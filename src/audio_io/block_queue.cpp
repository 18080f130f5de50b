/*
 * Implements the output queue's ring. reset() sizes it, push() copies a block in and pop() copies
 * frames out, each in at most two pieces split where the ring wraps, and discard() only moves the
 * read position. write_ and read_ grow without limit from zero. A frame's slot is its position
 * modulo the capacity, so queued frames are write minus read.
 */
#include "audio_io/block_queue.h"

#include <algorithm>

namespace zestrano {

void BlockQueue::reset(int capacity_frames, int channels) {
    // Any channel count other than 1 becomes 2. A capacity of at least 1 keeps the modulo in
    // push() and pop() from dividing by zero.
    channels_ = channels == 1 ? 1 : 2;
    capacity_ = std::max(capacity_frames, 1);
    ring_.assign(static_cast<std::size_t>(capacity_) * static_cast<std::size_t>(channels_), 0.0f);
    write_.store(0, std::memory_order_release);
    read_.store(0, std::memory_order_release);
}

bool BlockQueue::push(const float* samples, int frames) noexcept {
    if (frames <= 0) return true;
    const std::int64_t write = write_.load(std::memory_order_relaxed);
    const std::int64_t read = read_.load(std::memory_order_acquire);
    // A block is taken whole or not at all. With capacity 512, write 1000 and read 600, 400 frames
    // are queued, so a 200-frame push would need 600 and is refused.
    if (write - read + frames > capacity_) return false;
    const int start = static_cast<int>(write % capacity_);
    // With capacity 512, start 500 and 20 frames, 12 frames fill slots 500..511 and the other 8 go
    // to slots 0..7. Without a wrap, the second copy_n copies nothing.
    const int first = std::min(frames, capacity_ - start);
    const std::size_t ch = static_cast<std::size_t>(channels_);
    std::copy_n(samples, static_cast<std::size_t>(first) * ch, ring_.data() + static_cast<std::size_t>(start) * ch);
    std::copy_n(samples + static_cast<std::size_t>(first) * ch, static_cast<std::size_t>(frames - first) * ch,
                ring_.data());
    // The release store makes the copied samples visible before the consumer can see the new write
    // position.
    write_.store(write + frames, std::memory_order_release);
    return true;
}

int BlockQueue::pop(float* out, int frames) noexcept {
    const std::int64_t read = read_.load(std::memory_order_relaxed);
    const std::int64_t write = write_.load(std::memory_order_acquire);
    const int n = static_cast<int>(std::min<std::int64_t>(std::max(frames, 0), write - read));
    if (n <= 0) return 0;
    const int start = static_cast<int>(read % capacity_);
    const int first = std::min(n, capacity_ - start);
    const std::size_t ch = static_cast<std::size_t>(channels_);
    std::copy_n(ring_.data() + static_cast<std::size_t>(start) * ch, static_cast<std::size_t>(first) * ch, out);
    std::copy_n(ring_.data(), static_cast<std::size_t>(n - first) * ch, out + static_cast<std::size_t>(first) * ch);
    // The release store lets the producer reuse these slots only after the copy out has finished.
    read_.store(read + n, std::memory_order_release);
    return n;
}

int BlockQueue::discard(int frames) noexcept {
    const std::int64_t read = read_.load(std::memory_order_relaxed);
    const std::int64_t write = write_.load(std::memory_order_acquire);
    const int n = static_cast<int>(std::min<std::int64_t>(std::max(frames, 0), write - read));
    if (n > 0) read_.store(read + n, std::memory_order_release);
    return n;
}

}  // namespace zestrano
