#pragma once
// Lets the window thread replace a buffer that the audio thread reads,
// without a lock and without the audio thread ever waiting.
//
// The audio thread brackets each block with enter()/leave() and tests its
// own "buffer ready" flag after enter(). The window thread clears that flag,
// then calls wait_for_blocks(): once it returns, every block that could have
// seen the flag set has left, and later blocks see it cleared. Both sides use
// sequentially consistent operations, so the flag test and the counter read
// cannot both miss each other.
#include <atomic>
#include <cstdint>

namespace zestrano {

class BlockFence {
public:
    void enter() noexcept { sequence_.fetch_add(1); }  // odd while a block is inside
    void leave() noexcept { sequence_.fetch_add(1); }

    // Window thread: returns once the block inside at the time of the call (if
    // any) has left. Waits at most one block's duration.
    void wait_for_blocks() const;

private:
    std::atomic<std::uint32_t> sequence_{0};
};

// Brackets one block on the audio thread.
class BlockScope {
public:
    explicit BlockScope(BlockFence& fence) noexcept : fence_(fence) { fence_.enter(); }
    ~BlockScope() { fence_.leave(); }
    BlockScope(const BlockScope&) = delete;
    BlockScope& operator=(const BlockScope&) = delete;

private:
    BlockFence& fence_;
};

}  // namespace zestrano
