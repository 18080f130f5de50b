#pragma once
// FX chain preset files (*.pre): one 13188-byte little-endian record holding,
// per slot, the catalogue row, the On/Off state and the effect's settings.
#include <array>
#include <cstdint>
#include <string>

#include "engine/parameter_record.h"

namespace zestrano {

class ChainEditor;

class PresetRecord {
public:
    static constexpr std::size_t kSize = 13188;
    static constexpr std::size_t kVersionOffset = 2;
    static constexpr std::size_t kRowsOffset = 4;
    static constexpr std::size_t kOnOffset = 132;
    static constexpr std::size_t kAreasOffset = 260;
    static constexpr int kSlots = 32;
    static constexpr std::int16_t kVersion = 303;

    std::int16_t version() const;
    void set_version(std::int16_t version);
    std::int32_t row(int slot) const;  // slot 0..31
    void set_row(int slot, std::int32_t row);
    std::int32_t on(int slot) const;
    void set_on(int slot, std::int32_t on);
    // Word w (0..100) of slot's settings area.
    std::int32_t word(int slot, int w) const;
    void set_word(int slot, int w, std::int32_t value);

    // Words 0..72 of a slot's area to and from a ParameterRecord.
    void copy_area_to(int slot, ParameterRecord& record) const;
    void copy_area_from(int slot, const ParameterRecord& record);

    std::array<std::uint8_t, kSize>& bytes() { return bytes_; }
    const std::array<std::uint8_t, kSize>& bytes() const { return bytes_; }

private:
    std::int32_t get32(std::size_t offset) const;
    void set32(std::size_t offset, std::int32_t value);
    std::array<std::uint8_t, kSize> bytes_{};
};

// Rows of files older than version 303 use an older numbering.
std::int32_t map_old_row(std::int32_t old_row);

// Loads and saves presets for a chain editor through one in-memory record,
// so the areas a save does not write keep the values of the file loaded last.
class PresetStore {
public:
    explicit PresetStore(ChainEditor& chain) : chain_(chain) {}

    // Reads and applies a preset; a missing, unreadable or short file changes
    // nothing and says nothing.
    void LoadPreset(const std::string& path);
    void FillPresetRecord();
    // FillPresetRecord, then writes the record atomically. Returns an empty
    // string on success, else the system's reason; the old file stays intact.
    std::string SavePreset(const std::string& path);

    const std::string& CurrentPresetPath() const { return current_preset_path_; }
    void set_current_preset_path(std::string path) { current_preset_path_ = std::move(path); }
    PresetRecord& record() { return record_; }

private:
    ChainEditor& chain_;
    PresetRecord record_;
    std::string current_preset_path_;
};

}  // namespace zestrano
