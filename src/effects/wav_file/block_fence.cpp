/*
 * Polls the fence until the block inside at call time leaves; an even count returns at once.
 */
#include "effects/wav_file/block_fence.h"

#include <chrono>
#include <thread>

namespace zestrano {

void BlockFence::wait_for_blocks() const {
    const std::uint32_t seen = sequence_.load();
    if ((seen & 1u) == 0) return;
    while (sequence_.load() == seen) std::this_thread::sleep_for(std::chrono::microseconds(100));
}

}  // namespace zestrano
