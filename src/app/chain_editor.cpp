/*
 * Keeps sixteen rows of slot controls and the ChainTable of effect instances behind them, and
 * hands that table to the engine whenever it changes. RebuildChain, SelectSlotEffect and MoveSlot
 * close the engine's chain gate first and open it again after InstallChain or SwapSlots, so no
 * audio block sees a half-changed table. Slots are numbered 1..kSlots in the controls and 0-based
 * in the table; each row's handlers capture their own number. Choosing an effect, toggling On/Off,
 * Tune and moving a slot all arrive through those handlers.
 */
#include "app/chain_editor.h"

#include <cstdlib>
#include <cstring>

namespace zestrano {

namespace {
// Both control names are 12 characters long, so the slot number starts right after them:
// "spSkinUpDown3" yields 3.
constexpr std::size_t kControlPrefix = 12;  // "spSkinButton" and "spSkinUpDown"
}

ChainEditor::Slot::Slot(int n)
    : spSkinComboBox("spSkinComboBox" + std::to_string(n)),
      spSkinCheckRadioBox("spSkinCheckRadioBox" + std::to_string(n), "Off", false),
      spSkinButton("spSkinButton" + std::to_string(n), "Tune"),
      spSkinUpDown("spSkinUpDown" + std::to_string(n)) {}

ChainEditor::ChainEditor(Engine& engine) : engine_(engine) {
    for (int n = 1; n <= kSlots; ++n) {
        auto s = std::make_unique<Slot>(n);
        // Row n sits kRowPitch pixels below row n-1: row 1 at 16, row 3 at 16 + 2 x 24 = 64.
        const int top = kFirstRowTop + kRowPitch * (n - 1);
        s->spSkinCheckRadioBox.set_bounds(16, top, 48, 20);
        s->spSkinComboBox.set_bounds(68, top, 170, 20);
        s->spSkinButton.set_bounds(242, top, 48, 20);
        s->spSkinUpDown.set_bounds(292, top, 34, 20);
        s->spSkinComboBox.on_change = [this, n] { SelectSlotEffect(n - 1); };
        s->spSkinCheckRadioBox.on_click = [this, n] { OnOffClick(n); };
        s->spSkinButton.on_click = [this, n] { TuneClick(n); };
        s->spSkinUpDown.on_up = [this, n] { MoveSlot(n, Direction::Up); };
        s->spSkinUpDown.on_down = [this, n] { MoveSlot(n, Direction::Down); };
        slots_[static_cast<std::size_t>(n - 1)] = std::move(s);
    }
}

ChainEditor::~ChainEditor() {
    // The engine gets an empty table before the instances are destroyed, so it holds none of the
    // handles freed below.
    engine_.close_chain_gate();
    ChainTable empty;
    engine_.InstallChain(empty);
    for (int i = 0; i < kMaxSlots; ++i) {
        destroy_effect(table_.handle[i]);
        table_.handle[i] = nullptr;
    }
}

Effect* ChainEditor::instance(int n) const {
    if (n < 1 || n > kSlots) return nullptr;
    const EffectHandle h = table_.handle[n - 1];
    return h ? h->object : nullptr;
}

void ChainEditor::FillSlotLists() {
    for (int n = 1; n <= kSlots; ++n) {
        const EffectCatalogue* catalogue = FillCatalogue();
        ListBox& list = slot(n).spSkinComboBox;
        list.clear();
        // count is the last row's index, not a number of rows: a negative count means no effects,
        // and a count of 0 still lists one name.
        if (catalogue->count < 0) {
            list.set_text(kNoEffects);
            continue;
        }
        for (int r = 0; r <= catalogue->count && r < EffectCatalogue::kRows; ++r) list.add(catalogue->names[r]);
        list.set_item_index(0);
    }
}

void ChainEditor::copy_row_into(int i, int row) {
    const EffectCatalogue* catalogue = FillCatalogue();
    // An out-of-range row, such as -1 from a list with nothing chosen, falls back to row 0.
    if (row < 0 || row > catalogue->count) row = 0;
    table_.process[i] = catalogue->process[row];
    std::memcpy(table_.names[i], catalogue->names[row], sizeof table_.names[i]);
    table_.parameter[i] = catalogue->parameter[row];
    table_.row[i] = row;
}

void ChainEditor::AppendSlot(ListBox& list) {
    const int i = table_.count;
    // Once the table is full, further appends are ignored.
    if (i >= kMaxSlots) return;
    const EffectCatalogue* catalogue = FillCatalogue();
    copy_row_into(i, list.item_index());
    table_.handle[i] = catalogue->create[table_.row[i]]();
    table_.count = i + 1;
    if (on_instance_created) on_instance_created(i + 1, instance(i + 1));
}

void ChainEditor::RebuildChain() {
    engine_.close_chain_gate();
    ChainTable empty;
    engine_.InstallChain(empty);
    for (int i = 0; i < kMaxSlots; ++i) {
        destroy_effect(table_.handle[i]);
        table_.handle[i] = nullptr;
    }
    table_.count = 0;
    // Each slot's current list row becomes the next table entry in slot order; AppendSlot stops
    // adding at kMaxSlots.
    for (int n = 1; n <= kSlots; ++n) AppendSlot(slot(n).spSkinComboBox);
    engine_.InstallChain(table_);
    engine_.open_chain_gate();
}

void ChainEditor::SelectSlotEffect(int i) {
    if (i < 0 || i >= kSlots) return;
    engine_.close_chain_gate();  // waits until no block is inside the callback
    if (slot_moving_) return;    // the move finishes the job and opens the gate

    ListBox& list = slot(i + 1).spSkinComboBox;
    list.set_enabled(false);
    EffectHandle old = table_.handle[i];
    // The slot is cleared before destruction, so the table itself never holds the freed handle.
    table_.handle[i] = nullptr;
    if (old) {
        // The engine still holds the old handle until the install below; the
        // gate is closed and no block is running, so nothing can reach it.
        destroy_effect(old);
    }
    const EffectCatalogue* catalogue = FillCatalogue();
    copy_row_into(i, list.item_index());
    table_.handle[i] = catalogue->create[table_.row[i]]();
    engine_.InstallChain(table_);
    list.set_enabled(true);
    engine_.open_chain_gate();
    if (on_instance_created) on_instance_created(i + 1, instance(i + 1));
}

void ChainEditor::OnOffClick(int n) {
    CheckBox& box = slot(n).spSkinCheckRadioBox;
    if (box.checked()) {
        table_.on[n - 1] = 1;
        engine_.SetSlotOn(n - 1);
        box.set_caption("On");
    } else {
        table_.on[n - 1] = 0;
        engine_.SetSlotOff(n - 1);
        box.set_caption("Off");
    }
}

void ChainEditor::TuneClick(int n) {
    // Slots whose name contains the placeholder text have nothing to tune.
    if (std::strstr(table_.names[n - 1], "--- select ---") != nullptr) return;
    Effect* object = instance(n);
    if (!object) return;
    Button& tune = slot(n).spSkinButton;
    // The button stays disabled while Show() runs, so it cannot be pressed again meanwhile.
    tune.set_enabled(false);
    tune.set_caption("wait");
    object->Show();
    tune.set_caption("Tune");
    tune.set_enabled(true);
}

void ChainEditor::TuneRightRelease(int n, int y) {
    if (n < 1 || n > kSlots) return;
    Button& tune = slot(n).spSkinButton;
    // The upper half of the button moves the slot up, the lower half down: with a height of 20, y
    // 9 is Up and y 10 is Down.
    MoveSlot(tune, y < tune.bounds().height / 2 ? Direction::Up : Direction::Down);
}

void ChainEditor::MoveSlot(int n, Direction direction) {
    if (n < 1 || n > kSlots) return;
    MoveSlot(slot(n).spSkinUpDown, direction);
}

void ChainEditor::MoveSlot(const Control& sender, Direction direction) {
    engine_.close_chain_gate();
    // Set before the lists change below, so any SelectSlotEffect that their on_change runs returns
    // early and leaves the gate for this method to open.
    slot_moving_ = true;

    int n = 0;
    // The slot number is read from the sender's name; a name no longer than the prefix leaves n at
    // 0, so no slots are swapped.
    if (sender.name().size() > kControlPrefix) n = std::atoi(sender.name().c_str() + kControlPrefix);
    const int t = direction == Direction::Up ? n - 1 : n + 1;

    if (move_pointer) {
        // The pointer follows the row only when a neighbour exists in that direction: Up from slot
        // 1 and Down from slot 16 leave it still.
        if (direction == Direction::Up && t >= 1) move_pointer(-kRowPitch);
        if (direction == Direction::Down && t <= kSlots) move_pointer(kRowPitch);
    }

    if (n >= 1 && n <= kSlots && t >= 1 && t <= kSlots) {
        Slot& from = slot(n);
        Slot& to = slot(t);

        const int former_t_index = to.spSkinComboBox.item_index();
        to.spSkinComboBox.set_item_index(from.spSkinComboBox.item_index());
        from.spSkinComboBox.set_item_index(former_t_index);

        // Every per-slot column of the table swaps together, the names through a 256-byte buffer,
        // and the engine's copy is then swapped to match.
        const int a = n - 1, b = t - 1;
        std::swap(table_.process[a], table_.process[b]);
        std::swap(table_.handle[a], table_.handle[b]);
        std::swap(table_.parameter[a], table_.parameter[b]);
        std::swap(table_.row[a], table_.row[b]);
        char name[256];
        std::memcpy(name, table_.names[a], sizeof name);
        std::memcpy(table_.names[a], table_.names[b], sizeof name);
        std::memcpy(table_.names[b], name, sizeof name);

        engine_.SwapSlots(b, a);

        const bool former_t_checked = to.spSkinCheckRadioBox.checked();
        to.spSkinCheckRadioBox.set_checked(from.spSkinCheckRadioBox.checked());
        from.spSkinCheckRadioBox.set_checked(former_t_checked);
    }

    slot_moving_ = false;
    engine_.open_chain_gate();
}

}  // namespace zestrano
