/*
 * Converts a PresetRecord to the readable text form and back by running real effect instances.
 * dump_preset lets a fresh instance load each slot's area, replays onto a second fresh instance
 * only the controls that differ, saves that instance into a buffer kept across slots as
 * FillPresetRecord keeps it, and prints the words that still differ from the record. build_preset
 * parses the text line by line, sets the named controls on a fresh instance per slot, saves it
 * into the same kind of shared buffer and overlays the listed words. Both functions hold an
 * IsolatedProgramFolder for their whole run.
 */
#include "presets/preset_text.h"

#include <cinttypes>
#include <cstdlib>
#include <filesystem>
#include <cstdio>
#include <memory>
#include <optional>
#include <sstream>
#include <vector>

#include "common/dialogs.h"
#include "common/program_folder.h"
#include "engine/catalogue.h"

namespace zestrano {

namespace {

// The text form covers slots 1..16 only; build_preset leaves record slots 16..31 at zero.
constexpr int kSlots = 16;

// Effects read and write settings files of their own in the program's folder
// when instances come and go (and may report a missing backing track). The
// text form must not depend on, nor change, those files: both directions run
// against a fresh empty folder, with messages kept quiet.
class IsolatedProgramFolder {
public:
    IsolatedProgramFolder() : saved_folder_(program_folder()), saved_dialogs_(&dialogs()) {
        std::string pattern = (std::filesystem::temp_directory_path() / "zestrano-preset-XXXXXX").string();
        // mkdtemp replaces XXXXXX with a unique name and creates the folder; if it fails, the
        // program folder is left as it was and only the dialogs are swapped.
        if (::mkdtemp(pattern.data())) {
            folder_ = pattern;
            set_program_folder(folder_);
        }
        set_dialogs(&quiet_);
    }
    // Restores the dialogs and the folder, then deletes the temporary folder; any remove_all error
    // goes into ec and is ignored.
    ~IsolatedProgramFolder() {
        set_dialogs(saved_dialogs_);
        set_program_folder(saved_folder_);
        std::error_code ec;
        if (!folder_.empty()) std::filesystem::remove_all(folder_, ec);
    }
    IsolatedProgramFolder(const IsolatedProgramFolder&) = delete;
    IsolatedProgramFolder& operator=(const IsolatedProgramFolder&) = delete;

private:
    // Every message is dropped, and every file dialog returns no file.
    struct Quiet : Dialogs {
        void show_error(const std::string&) override {}
        void show_information(const std::string&) override {}
        void show_warning(const std::string&) override {}
        std::optional<std::string> ask_open_file(const FileDialogRequest&) override { return std::nullopt; }
        std::optional<std::string> ask_save_file(const FileDialogRequest&) override { return std::nullopt; }
        void open_address(const std::string&) override {}
    } quiet_;
    std::string saved_folder_;
    Dialogs* saved_dialogs_;
    std::string folder_;
};

struct InstanceDeleter {
    void operator()(EffectCell* cell) const { destroy_effect(cell); }
};
using Instance = std::unique_ptr<EffectCell, InstanceDeleter>;

// Row 0 and any row above the catalogue count give no instance, so their slots have no controls.
Instance create_row(std::int32_t row) {
    const EffectCatalogue* c = FillCatalogue();
    if (row <= 0 || row > c->count) return Instance(nullptr);
    return Instance(c->create[row]());
}

ParameterEntry parameter_entry_of(std::int32_t row) {
    const EffectCatalogue* c = FillCatalogue();
    // Unlike create_row, row 0 is valid here and gets the catalogue's own entry; only rows outside
    // 0..count fall back to empty_parameter_entry, and callers may invoke the entry with a null
    // instance.
    if (row < 0 || row > c->count) return &empty_parameter_entry;
    return c->parameter[row];
}

// The value a control shows, as text; nullopt for controls that hold no setting.
std::optional<std::string> value_of(const Control& control) {
    switch (control.kind()) {
        case ControlKind::Slider:
            return std::to_string(static_cast<const Slider&>(control).position());
        case ControlKind::CheckBox:
            return static_cast<const CheckBox&>(control).checked() ? "1" : "0";
        case ControlKind::List:
            return std::to_string(static_cast<const ListBox&>(control).item_index());
        case ControlKind::RadioGroup:
            return std::to_string(static_cast<const RadioGroup&>(control).item_index());
        case ControlKind::Edit:
            // set_value takes back everything between the first and the last character.
            return "\"" + static_cast<const Edit&>(control).text() + "\"";
        default:
            return std::nullopt;
    }
}

bool parse_int(const std::string& text, long long& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    // Base 0 accepts decimal, 0x hex and leading-0 octal, so "0x10" gives 16 and "010" gives 8;
    // any character left after the number makes the parse fail.
    out = std::strtoll(text.c_str(), &end, 0);
    return end && *end == '\0';
}

// Sets a control from its text value; returns an error or "".
std::string set_value(Control& control, const std::string& value) {
    long long n = 0;
    switch (control.kind()) {
        case ControlKind::Slider:
            if (!parse_int(value, n)) return "a slider takes a whole number";
            static_cast<Slider&>(control).set_position(static_cast<int>(n));
            return {};
        case ControlKind::CheckBox:
            if (!parse_int(value, n) || (n != 0 && n != 1)) return "a check box takes 0 or 1";
            static_cast<CheckBox&>(control).set_checked(n == 1);
            return {};
        case ControlKind::List:
            if (!parse_int(value, n)) return "a list takes an entry number";
            static_cast<ListBox&>(control).set_item_index(static_cast<int>(n));
            return {};
        case ControlKind::RadioGroup:
            if (!parse_int(value, n)) return "a radio group takes an item number";
            static_cast<RadioGroup&>(control).set_item_index(static_cast<int>(n));
            return {};
        case ControlKind::Edit:
            if (value.size() < 2 || value.front() != '"' || value.back() != '"') return "an edit takes \"text\"";
            static_cast<Edit&>(control).set_text(value.substr(1, value.size() - 2));
            return {};
        default:
            return "this control holds no setting";
    }
}

std::string row_name(std::int32_t row) {
    const EffectCatalogue* c = FillCatalogue();
    // A row outside the catalogue prints as its number, which build_preset accepts back as a
    // numeric name.
    if (row < 0 || row > c->count) return std::to_string(row);
    return c->names[row];
}

std::string hex_word(std::int32_t v) {
    char buf[16];
    // The unsigned cast prints the raw bits, so -1 becomes 0xffffffff.
    std::snprintf(buf, sizeof buf, "0x%08" PRIx32, static_cast<std::uint32_t>(v));
    return buf;
}

}  // namespace

std::string dump_preset(const PresetRecord& record) {
    // This is declared first so that it outlives every instance below, since instances coming and
    // going may write settings files.
    const IsolatedProgramFolder isolated;
    std::ostringstream out;
    out << "version " << record.version() << "\n";
    ParameterRecord simulated;  // the save buffer, zeroed once for all slots
    for (int i = 0; i < kSlots; ++i) {
        const std::int32_t row = record.row(i);
        const std::int32_t on = record.on(i);
        out << "slot " << (i + 1) << " \"" << row_name(row) << "\" ";
        // On values other than 0 and 1 print as plain numbers, which build_preset reads back.
        if (on == 0 || on == 1)
            out << (on == 1 ? "On" : "Off");
        else
            out << on;
        out << "\n";

        // What a load of the area sets up.
        Instance loaded = create_row(row);
        ParameterRecord area;
        record.copy_area_to(i, area);
        // With 1 as the last argument, the stored area is loaded into the first instance, so its
        // controls show the preset's values.
        parameter_entry_of(row)(&area, loaded.get(), 1);

        // Replay onto a fresh instance, listing each control that differs at its turn.
        Instance replay = create_row(row);
        if (loaded && replay) {
            const auto& targets = loaded->object->controls();
            // Each control is compared at its turn, after the earlier ones have been set on the
            // replay, so only the settings still needed when replaying in this order get listed;
            // build_preset applies them in the same order.
            for (Control* target : targets) {
                const auto wanted = value_of(*target);
                if (!wanted) continue;
                Control* mine = replay->object->find(target->name());
                if (!mine || value_of(*mine) == wanted) continue;
                out << "  " << target->name() << " " << *wanted << "\n";
                set_value(*mine, *wanted);
            }
        }
        // With 0 as the last argument, the replayed instance is saved into simulated as a save of
        // this slot would be, and unwritten words keep what the previous slot left.
        parameter_entry_of(row)(&simulated, replay.get(), 0);
        for (int w = 0; w < ParameterRecord::kPresetWords; ++w) {
            const std::int32_t stored = record.word(i, w);
            if (simulated.get_int(w) != stored) {
                out << "  word " << w << " " << hex_word(stored) << "\n";
                // Patching makes simulated equal the stored words 0..72, which is what
                // build_preset's buffer holds after it overlays the same words, so the next slot
                // starts from the same leftovers.
                simulated.set_int(w, stored);
            }
        }
    }
    return out.str();
}

PresetBuildResult build_preset(const std::string& text) {
    const IsolatedProgramFolder isolated;
    PresetBuildResult result;
    PresetRecord& record = result.record;
    record.set_version(PresetRecord::kVersion);
    ParameterRecord buffer;  // zeroed once, as a save does

    struct Pending {
        int slot = -1;
        std::int32_t row = 0;
        Instance instance{nullptr};
        std::vector<std::pair<int, std::int32_t>> words;
    } current;
    int next_slot = 0;  // slots come in ascending order; skipped ones are empty and off
    const EffectCatalogue* catalogue = FillCatalogue();
    // Each skipped slot gets row 0, Off, and a copy of the buffer as the previous slot left it,
    // without any parameter entry being called.
    auto empty_slots_until = [&](int end) {
        for (; next_slot < end; ++next_slot) {
            record.set_row(next_slot, 0);
            record.set_on(next_slot, 0);
            record.copy_area_from(next_slot, buffer);
        }
    };

    // Saves the slot's instance into the shared buffer, overlays its word lines in order (a
    // repeated index keeps its last value), copies words 0..72 into the area and resets current,
    // which destroys the instance.
    auto finish_slot = [&] {
        if (current.slot < 0) return;
        parameter_entry_of(current.row)(&buffer, current.instance.get(), 0);
        for (auto [w, v] : current.words) buffer.set_int(w, v);
        record.copy_area_from(current.slot, buffer);
        current = Pending{};
    };

    std::istringstream in(text);
    std::string line;
    int line_number = 0;
    // Returns a copy of result, so the caller also receives the record as far as it was built.
    auto fail = [&](const std::string& why) {
        result.error = "line " + std::to_string(line_number) + ": " + why;
        return result;
    };
    while (std::getline(in, line)) {
        ++line_number;
        // '#' starts a comment, except inside a quoted name or text.
        bool quoted = false;
        for (std::size_t i = 0; i < line.size(); ++i) {
            // Each double quote toggles the quoted state, so a '#' that follows an even number of
            // quotes cuts the line.
            if (line[i] == '"') quoted = !quoted;
            if (line[i] == '#' && !quoted) {
                line.erase(i);
                break;
            }
        }
        const auto first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos) continue;
        const auto last = line.find_last_not_of(" \t\r");
        line = line.substr(first, last - first + 1);

        std::istringstream words(line);
        std::string key;
        words >> key;
        if (key == "version") {
            long long v = 0;
            std::string value;
            words >> value;
            if (!parse_int(value, v) || v < INT16_MIN || v > INT16_MAX) return fail("version takes a number");
            record.set_version(static_cast<std::int16_t>(v));
        } else if (key == "slot") {
            finish_slot();
            std::string number;
            words >> number;
            long long n = 0;
            if (!parse_int(number, n) || n < 1 || n > kSlots) return fail("slot takes a number from 1 to 16");
            // This rejects both a repeated slot and one lower than the last. For example, after
            // slot 3 next_slot is 3, so "slot 3" fails, while "slot 5" first fills slot 4 as
            // empty.
            if (n - 1 < next_slot) return fail("slots go in ascending order, each once");
            empty_slots_until(static_cast<int>(n - 1));
            next_slot = static_cast<int>(n);
            const auto open = line.find('"');
            // The name runs from the first to the last double quote, so any quotes inside it are
            // kept.
            const auto close = line.rfind('"');
            if (open == std::string::npos || close == open) return fail("the effect name goes in double quotes");
            const std::string name = line.substr(open + 1, close - open - 1);
            std::string state = line.substr(close + 1);
            state.erase(0, state.find_first_not_of(" \t"));
            std::int32_t row = -1;
            // Every row including 0 is checked, and the last matching name wins.
            for (int r = 0; r <= catalogue->count; ++r)
                if (name == catalogue->names[r]) row = r;
            if (row < 0) {
                long long numeric = 0;
                if (!parse_int(name, numeric)) return fail("unknown effect \"" + name + "\"");
                row = static_cast<std::int32_t>(numeric);
            }
            // Besides On and Off, any whole number is accepted, matching dump_preset's numeric
            // form for other values.
            long long on_value = 0;
            if (state == "On")
                on_value = 1;
            else if (state == "Off")
                on_value = 0;
            else if (!parse_int(state, on_value))
                return fail("a slot is On or Off");
            current.slot = static_cast<int>(n - 1);
            current.row = row;
            current.instance = create_row(row);
            // Row and On go into the record at once; the area waits for finish_slot, after all of
            // the slot's lines have been read.
            record.set_row(current.slot, row);
            record.set_on(current.slot, static_cast<std::int32_t>(on_value));
        } else if (current.slot < 0) {
            return fail("settings come after a slot line");
        } else if (key == "word") {
            std::string index, value;
            words >> index >> value;
            long long w = 0, v = 0;
            if (!parse_int(index, w) || w < 0 || w >= ParameterRecord::kPresetWords)
                return fail("word takes a number from 0 to 72");
            // Both signed and unsigned forms are accepted, so -1 and 0xffffffff store the same
            // bits.
            if (!parse_int(value, v) || v < INT32_MIN || v > UINT32_MAX) return fail("word value out of range");
            current.words.emplace_back(static_cast<int>(w), static_cast<std::int32_t>(static_cast<std::uint32_t>(v)));
        } else {
            if (!current.instance) return fail("the slot's effect has no control " + key);
            Control* control = current.instance->object->find(key);
            if (!control) return fail(row_name(current.row) + " has no control " + key);
            // The value is the rest of the line, so quoted edit text keeps its inner spaces.
            std::string value = line.substr(key.size());
            value.erase(0, value.find_first_not_of(" \t"));
            if (const std::string why = set_value(*control, value); !why.empty()) return fail(key + ": " + why);
        }
    }
    // The last slot has no following slot line to finish it, and the slots after it up to 16 are
    // then filled as empty.
    finish_slot();
    empty_slots_until(kSlots);
    return result;
}

}  // namespace zestrano
