/*
 * Stores presets as one fixed 13188-byte record and moves that record between a file and the chain
 * editor. The record holds a 16-bit version at byte 2, then 32 row words, 32 On words and 32
 * settings areas of 101 words each; only words 0..72 of an area are exchanged with a
 * ParameterRecord. LoadPreset replaces the record from the file, remaps old rows, sets each slot's
 * controls and then has each effect read its area while the preset gate is closed. SavePreset
 * first rebuilds the record from the chain's table.
 */
#include "presets/preset_file.h"

#include <cstring>
#include <fstream>
#include <span>

#include "app/chain_editor.h"
#include "common/atomic_file.h"

namespace zestrano {

// There is no bounds check here: each caller derives the offset from a slot and word it has
// already checked, so offset + 4 stays within kSize.
std::int32_t PresetRecord::get32(std::size_t offset) const {
    std::int32_t v;
    std::memcpy(&v, &bytes_[offset], 4);
    return v;
}

void PresetRecord::set32(std::size_t offset, std::int32_t value) { std::memcpy(&bytes_[offset], &value, 4); }

std::int16_t PresetRecord::version() const {
    std::int16_t v;
    std::memcpy(&v, &bytes_[kVersionOffset], 2);
    return v;
}

void PresetRecord::set_version(std::int16_t version) { std::memcpy(&bytes_[kVersionOffset], &version, 2); }

std::int32_t PresetRecord::row(int slot) const {
    return slot >= 0 && slot < kSlots ? get32(kRowsOffset + 4 * static_cast<std::size_t>(slot)) : 0;
}
void PresetRecord::set_row(int slot, std::int32_t row) {
    if (slot >= 0 && slot < kSlots) set32(kRowsOffset + 4 * static_cast<std::size_t>(slot), row);
}
std::int32_t PresetRecord::on(int slot) const {
    return slot >= 0 && slot < kSlots ? get32(kOnOffset + 4 * static_cast<std::size_t>(slot)) : 0;
}
void PresetRecord::set_on(int slot, std::int32_t on) {
    if (slot >= 0 && slot < kSlots) set32(kOnOffset + 4 * static_cast<std::size_t>(slot), on);
}

namespace {
bool area_word_ok(int slot, int w) {
    return slot >= 0 && slot < PresetRecord::kSlots && w >= 0 && w < ParameterRecord::kWords;
}
// For slot 31, word 100, the offset is 260 + (31*101 + 100)*4 = 13184, so the last word ends
// exactly at kSize.
std::size_t area_offset(int slot, int w) {
    return PresetRecord::kAreasOffset + (static_cast<std::size_t>(slot) * ParameterRecord::kWords + w) * 4;
}
}  // namespace

std::int32_t PresetRecord::word(int slot, int w) const { return area_word_ok(slot, w) ? get32(area_offset(slot, w)) : 0; }
void PresetRecord::set_word(int slot, int w, std::int32_t value) {
    if (area_word_ok(slot, w)) set32(area_offset(slot, w), value);
}

// Only 73*4 = 292 bytes are copied; words 73..100 of the ParameterRecord keep whatever they held
// before.
void PresetRecord::copy_area_to(int slot, ParameterRecord& record) const {
    if (slot < 0 || slot >= kSlots) return;
    std::memcpy(record.data(), &bytes_[area_offset(slot, 0)], ParameterRecord::kPresetWords * 4);
}

void PresetRecord::copy_area_from(int slot, const ParameterRecord& record) {
    if (slot < 0 || slot >= kSlots) return;
    std::memcpy(&bytes_[area_offset(slot, 0)], record.data(), ParameterRecord::kPresetWords * 4);
}

// Old rows 0..13 go through the table, so old 1 becomes 13 and old 0 stays 0; any other value
// passes through unchanged.
std::int32_t map_old_row(std::int32_t old_row) {
    static constexpr std::int32_t kMap[14] = {0, 13, 4, 3, 6, 7, 9, 2, 11, 8, 5, 12, 10, 1};
    return old_row >= 0 && old_row < 14 ? kMap[old_row] : old_row;
}

void PresetStore::LoadPreset(const std::string& path) {
    ParameterRecord buffer;  // zeroed once for the whole load

    std::array<std::uint8_t, PresetRecord::kSize> incoming;
    {
        std::ifstream in(path, std::ios::binary);
        if (!in) return;
        in.read(reinterpret_cast<char*>(incoming.data()), static_cast<std::streamsize>(incoming.size()));
        // Reading into a local array first means record_ and the current path stay untouched when
        // fewer than kSize bytes arrive; any bytes past kSize are not read.
        if (in.gcount() != static_cast<std::streamsize>(incoming.size())) return;
    }
    record_.bytes() = incoming;
    current_preset_path_ = path;

    Engine& engine = chain_.engine();
    // The gate is closed only once the file has been read in full, so the early returns above
    // never leave it shut.
    engine.close_preset_gate();

    const bool old_numbering = record_.version() < PresetRecord::kVersion;
    for (int n = 1; n <= ChainEditor::kSlots; ++n) {
        if (old_numbering) record_.set_row(n - 1, map_old_row(record_.row(n - 1)));
    }
    for (int n = 1; n <= ChainEditor::kSlots; ++n) {
        auto& slot = chain_.slot(n);
        const std::int32_t on = record_.on(n - 1);
        slot.spSkinCheckRadioBox.set_checked(on == 1);
        std::int32_t row = record_.row(n - 1);
        // A row outside the list selects the empty row.
        if (row < 0 || row >= static_cast<std::int32_t>(slot.spSkinComboBox.items().size())) row = 0;
        slot.spSkinComboBox.set_item_index(row);
        chain_.SelectSlotEffect(n - 1);
    }
    const ChainTable& table = chain_.table();
    for (int i = 0; i < table.count && i < ChainEditor::kSlots; ++i) {
        record_.copy_area_to(i, buffer);
        // The last argument is 1 here and 0 in FillPresetRecord. The buffer is not cleared between
        // slots, so words 73..100 hold whatever earlier calls left in it.
        if (table.parameter[i]) table.parameter[i](&buffer, table.handle[i], 1);
    }
    engine.open_preset_gate();
}

void PresetStore::FillPresetRecord() {
    ParameterRecord buffer;  // zeroed once, not per slot
    const ChainTable& table = chain_.table();
    for (int i = 0; i < ChainEditor::kSlots; ++i) {
        record_.set_row(i, table.row[i]);
        record_.set_on(i, table.on[i]);
        // Because the buffer is never cleared between slots, any word an effect leaves unwritten,
        // and the whole area of a slot with no parameter function, carries the previous slot's
        // values into this area.
        if (table.parameter[i]) table.parameter[i](&buffer, table.handle[i], 0);
        record_.copy_area_from(i, buffer);
    }
    // Stamping the current version means a reload of this file skips map_old_row.
    record_.set_version(PresetRecord::kVersion);
}

std::string PresetStore::SavePreset(const std::string& path) {
    FillPresetRecord();
    const auto& bytes = record_.bytes();
    return write_file_atomically(path, std::span<const std::byte>(reinterpret_cast<const std::byte*>(bytes.data()),
                                                                  bytes.size()));
}

}  // namespace zestrano
