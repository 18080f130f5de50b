#pragma once
// The 16-slot chain editor: each slot's effect list, On/Off box, Tune button
// and arrow pair, the ChainTable they own, and the engine's copy kept in step.
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "controls/control.h"
#include "engine/catalogue.h"
#include "engine/engine.h"

namespace zestrano {

class ChainEditor {
public:
    static constexpr int kSlots = kChainSlots;
    static constexpr int kRowPitch = 24;  // pixels between slot rows
    static constexpr int kFirstRowTop = 16;

    struct Slot {
        explicit Slot(int n);
        ListBox spSkinComboBox;
        CheckBox spSkinCheckRadioBox;
        Button spSkinButton;
        UpDown spSkinUpDown;
    };
    enum class Direction { Up, Down };

    explicit ChainEditor(Engine& engine);
    ~ChainEditor();
    ChainEditor(const ChainEditor&) = delete;
    ChainEditor& operator=(const ChainEditor&) = delete;

    // Slot n is 1..16.
    Slot& slot(int n) { return *slots_[static_cast<std::size_t>(n - 1)]; }
    const ChainTable& table() const { return table_; }
    Engine& engine() { return engine_; }
    // The effect object in slot n, or nullptr for an empty slot.
    Effect* instance(int n) const;

    // Start-up: fill the 16 lists from the catalogue, then build the chain.
    void FillSlotLists();
    void AppendSlot(ListBox& list);
    void RebuildChain();

    // Replaces slot index `i` (0-based) with a fresh instance of its list's row.
    void SelectSlotEffect(int i);
    void MoveSlot(const Control& sender, Direction direction);
    void MoveSlot(int n, Direction direction);
    // Right mouse button released over slot n's Tune button at height y.
    void TuneRightRelease(int n, int y);

    bool SlotMoving() const { return slot_moving_; }

    // Views: called after a slot got a new instance (nullptr for an empty row),
    // and to move the mouse pointer by dy pixels during a move.
    std::function<void(int n, Effect* instance)> on_instance_created;
    std::function<void(int dy)> move_pointer;

    static constexpr const char* kTuneHint =
        " Right mouse click on the low part of the button - move FX  Down \n\r"
        " Right mouse click on the top part of the button - move FX  Up ";
    static constexpr const char* kNoEffects = "There is no Effects";

private:
    void OnOffClick(int n);
    void TuneClick(int n);
    void copy_row_into(int i, int row);

    Engine& engine_;
    ChainTable table_;
    std::array<std::unique_ptr<Slot>, kSlots> slots_;
    bool slot_moving_ = false;
};

}  // namespace zestrano
