/*
 * Tests ChainEditor over a real Engine: sixteen slots, choosing an effect, switching it on and
 * off, moving it between slots and opening its window with Tune. Before each test the fixture
 * records pointer moves, fills the slot lists and rebuilds the chain. gain_in casts a slot's
 * instance to the Gain form, and run_mono pushes one mono sample through the engine and returns it
 * processed. Slots are numbered from 1, while engine rows and the on table are indexed from 0.
 */
#include <gtest/gtest.h>

#include <vector>

#include "app/chain_editor.h"
#include "effects/gain/gain.h"

using namespace zestrano;

namespace {

struct Rack : ::testing::Test {
    Engine engine;
    ChainEditor chain{engine};
    std::vector<int> pointer_moves;

    void SetUp() override {
        // Moving a slot moves the mouse pointer with it; the tests expect one row's 24 pixels per
        // move.
        chain.move_pointer = [this](int dy) { pointer_moves.push_back(dy); };
        chain.FillSlotLists();
        chain.RebuildChain();
    }
    Tgain_form* gain_in(int n) { return dynamic_cast<Tgain_form*>(chain.instance(n)); }
    float run_mono(float in) {
        // One frame at 48000 Hz, one channel, processed in place in `in`.
        engine.EngineCallback(1, 48000, 1, &in);
        return in;
    }
};

}  // namespace

TEST_F(Rack, StartsWith16EmptySlotsOffAndListsOfFourteenEntries) {
    EXPECT_EQ(chain.table().count, 16);
    EXPECT_EQ(engine.count(), 16);
    for (int n = 1; n <= 16; ++n) {
        EXPECT_EQ(chain.slot(n).spSkinComboBox.items().size(), 14u);
        EXPECT_EQ(chain.slot(n).spSkinComboBox.text(), "--- select ---");
        EXPECT_EQ(chain.slot(n).spSkinCheckRadioBox.caption(), "Off");
        EXPECT_EQ(chain.instance(n), nullptr);
    }
    // The list ends with "Gain", which kRowGain selects.
    EXPECT_EQ(chain.slot(16).spSkinComboBox.items().back(), "Gain");
    EXPECT_TRUE(engine.chain_gate());
}

TEST_F(Rack, SelectingReplacesTheInstanceAndKeepsOn) {
    chain.slot(2).spSkinCheckRadioBox.set_checked(true);
    chain.slot(2).spSkinComboBox.set_item_index(kRowGain);
    ASSERT_NE(gain_in(2), nullptr);
    // Engine row 1 is slot 2.
    EXPECT_EQ(engine.row(1), kRowGain);
    gain_in(2)->ScrollBar_Gain_Mono.set_position(100);
    // Observed gains: position 50 (the default) passes 1.0 unchanged, 55 gives 2.0 and 100 gives
    // 11.0.
    EXPECT_FLOAT_EQ(run_mono(1.0f), 11.0f);

    // Index 1 is slot 2 here; reselecting the same row still builds a new instance, and the slot
    // stays on.
    chain.SelectSlotEffect(1);  // same row again: a fresh instance with defaults
    EXPECT_NE(chain.instance(2), nullptr);
    EXPECT_EQ(gain_in(2)->ScrollBar_Gain_Mono.position(), 50);
    EXPECT_EQ(chain.table().on[1], 1);
    EXPECT_EQ(chain.slot(2).spSkinCheckRadioBox.caption(), "On");
    EXPECT_FLOAT_EQ(run_mono(1.0f), 1.0f);

    // A change to the same text fires nothing, so the instance and its settings survive.
    chain.slot(2).spSkinComboBox.set_item_index(kRowGain);  // same text: nothing replaced
    EXPECT_EQ(gain_in(2)->ScrollBar_Gain_Mono.position(), 50);
}

TEST_F(Rack, OffAndOnResumesTheSameInstance) {
    chain.slot(1).spSkinComboBox.set_item_index(kRowGain);
    chain.slot(1).spSkinCheckRadioBox.set_checked(true);
    gain_in(1)->ScrollBar_Gain_Mono.set_position(55);
    EXPECT_FLOAT_EQ(run_mono(1.0f), 2.0f);
    // Off bypasses the instance without destroying it, so switching on again restores the same
    // gain.
    chain.slot(1).spSkinCheckRadioBox.set_checked(false);
    EXPECT_EQ(chain.slot(1).spSkinCheckRadioBox.caption(), "Off");
    EXPECT_FLOAT_EQ(run_mono(1.0f), 1.0f);
    chain.slot(1).spSkinCheckRadioBox.set_checked(true);
    EXPECT_FLOAT_EQ(run_mono(1.0f), 2.0f);
}

TEST_F(Rack, MovingKeepsInstancesSettingsAndStates) {
    chain.slot(3).spSkinComboBox.set_item_index(kRowGain);
    chain.slot(3).spSkinCheckRadioBox.set_checked(true);
    Effect* gain = chain.instance(3);
    gain_in(3)->ScrollBar_Gain_Mono.set_position(55);
    gain->Show();

    // Down moves slot 3 to slot 4 with its instance, settings, on state and open window, leaving
    // slot 3 empty and off.
    chain.slot(3).spSkinUpDown.click_down();
    EXPECT_EQ(chain.slot(3).spSkinComboBox.text(), "--- select ---");
    EXPECT_EQ(chain.slot(3).spSkinCheckRadioBox.caption(), "Off");
    EXPECT_EQ(chain.slot(4).spSkinComboBox.text(), "Gain");
    EXPECT_EQ(chain.slot(4).spSkinCheckRadioBox.caption(), "On");
    EXPECT_EQ(chain.instance(4), gain);
    EXPECT_TRUE(gain->visible());
    EXPECT_EQ(engine.row(3), kRowGain);
    EXPECT_EQ(engine.on(3), 1);
    // on(2) is slot 3, now empty.
    EXPECT_EQ(engine.on(2), 0);
    EXPECT_FLOAT_EQ(run_mono(1.0f), 2.0f);
    // Exactly one pointer move, down by one row.
    EXPECT_EQ(pointer_moves, (std::vector<int>{24}));
    EXPECT_TRUE(engine.chain_gate());

    chain.TuneRightRelease(4, 3);  // upper half of the Tune button: up again
    EXPECT_EQ(chain.instance(3), gain);
}

TEST_F(Rack, FirstSlotUpAndLastSlotDownMoveNothing) {
    chain.slot(1).spSkinComboBox.set_item_index(kRowGain);
    chain.slot(16).spSkinComboBox.set_item_index(kRowGain);
    Effect* top = chain.instance(1);
    Effect* bottom = chain.instance(16);
    // The edges cannot move further: instances stay and the pointer does not move.
    chain.slot(1).spSkinUpDown.click_up();
    chain.slot(16).spSkinUpDown.click_down();
    EXPECT_EQ(chain.instance(1), top);
    EXPECT_EQ(chain.instance(16), bottom);
    EXPECT_TRUE(pointer_moves.empty());
    EXPECT_TRUE(engine.chain_gate());
}

TEST_F(Rack, TuneShowsTheWindowButNotForAnEmptySlot) {
    // An empty slot has no instance to show.
    chain.slot(5).spSkinButton.click();  // "--- select ---": nothing happens
    chain.slot(5).spSkinComboBox.set_item_index(kRowGain);
    chain.slot(5).spSkinButton.click();
    EXPECT_TRUE(chain.instance(5)->visible());
    EXPECT_EQ(chain.slot(5).spSkinButton.caption(), "Tune");
    EXPECT_TRUE(chain.slot(5).spSkinButton.enabled());
}
