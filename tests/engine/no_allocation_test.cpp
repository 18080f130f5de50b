// The audio thread must never allocate: count every allocation while a full
// chain runs through the callback.
#include <gtest/gtest.h>

#pragma GCC diagnostic ignored "-Wmismatched-new-delete"  // malloc-backed new, free-backed delete

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "app/chain_editor.h"
#include "common/program_folder.h"
#include "support/recording_dialogs.h"
#include "support/temp_folder.h"
#include "engine/catalogue.h"

namespace {
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};
}  // namespace

void* operator new(std::size_t size) {
    if (counting) ++allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

using namespace zestrano;

TEST(NoAllocation, CallbackOverASixteenSlotChain) {
    test::TempFolder home;  // effects keep their settings files here
    set_program_folder(home.path());
    test::RecordingDialogs dialogs;
    Engine engine;
    ChainEditor chain(engine);
    chain.FillSlotLists();
    chain.RebuildChain();
    const EffectCatalogue* catalogue = FillCatalogue();
    // Every effect of the catalogue, round after round, all switched on.
    for (int n = 1; n <= ChainEditor::kSlots; ++n) {
        const int row = 1 + (n - 1) % catalogue->count;
        chain.slot(n).spSkinComboBox.set_item_index(row);
        chain.slot(n).spSkinCheckRadioBox.set_checked(true);
    }
    std::vector<float> block(2 * 2048);
    for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<float>((i * 7919) % 20000) - 10000.0f;

    counting = true;
    for (int round = 0; round < 50; ++round) {
        engine.EngineCallback(256, 48000, 2, block.data());
        engine.EngineCallback(256, 44100, 1, block.data());
        engine.EngineCallback(2048, 48000, 2, block.data());
    }
    counting = false;
    EXPECT_EQ(allocations.load(), 0);
}
