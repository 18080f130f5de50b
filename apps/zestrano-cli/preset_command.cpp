// zestrano-cli preset dump | build | list
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "commands.h"
#include "common/atomic_file.h"
#include "common/folder_search.h"
#include "common/program_folder.h"
#include "presets/preset_list.h"
#include "presets/preset_text.h"

namespace zestrano::cli {

namespace {

// One struct serves all three preset subcommands; each reads only the fields its own options fill.
struct PresetOptions {
    std::string home;
    std::string file;
    std::string text;
    std::string out;
};

// Reads in binary mode and replaces content. It returns false when the file cannot be opened or a
// hard read error occurs.
bool read_whole(const std::string& path, std::string& content) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

int dump(const PresetOptions& o) {
    std::string bytes;
    if (!read_whole(o.file, bytes)) {
        std::fprintf(stderr, "zestrano-cli preset dump: cannot read %s\n", o.file.c_str());
        return 1;
    }
    // A file longer than kSize is accepted, and only its first kSize bytes are copied into the
    // record.
    if (bytes.size() < PresetRecord::kSize) {
        std::fprintf(stderr, "zestrano-cli preset dump: %s is too short (%zu bytes, a preset has %zu)\n",
                     o.file.c_str(), bytes.size(), PresetRecord::kSize);
        return 1;
    }
    PresetRecord record;
    std::copy_n(bytes.begin(), PresetRecord::kSize, record.bytes().begin());
    std::fputs(dump_preset(record).c_str(), stdout);
    return 0;
}

int build(const PresetOptions& o) {
    std::string text;
    if (!read_whole(o.text, text)) {
        std::fprintf(stderr, "zestrano-cli preset build: cannot read %s\n", o.text.c_str());
        return 1;
    }
    // build_preset signals failure with a non-empty error string, and nothing is written in that
    // case.
    const PresetBuildResult built = build_preset(text);
    if (!built.error.empty()) {
        std::fprintf(stderr, "zestrano-cli preset build: %s: %s\n", o.text.c_str(), built.error.c_str());
        return 1;
    }
    const auto& bytes = built.record.bytes();
    // The record's bytes are viewed as std::byte for the writer through a span over the same
    // storage.
    const std::string error = write_file_atomically(
        o.out, std::span<const std::byte>(reinterpret_cast<const std::byte*>(bytes.data()), bytes.size()));
    if (!error.empty()) {
        std::fprintf(stderr, "zestrano-cli preset build: cannot write %s: %s\n", o.out.c_str(), error.c_str());
        return 1;
    }
    return 0;
}

// Lists each .pre file in the program folder's PRESETS folder. A key of 0 means no key and leaves
// the column blank; key 3 prints as "F3" padded to four characters before the name.
int list() {
    const std::string folder = in_program_folder("PRESETS");
    for (const std::string& name : search_folder(folder, "*.pre")) {
        const int key = PresetList::key_for_file(name);
        if (key)
            std::printf("F%-3d %s\n", key, name.c_str());
        else
            std::printf("     %s\n", name.c_str());
    }
    return 0;
}

}  // namespace

// --home belongs to preset itself, so it goes before the dump, build or list word. Each callback
// calls home() first, so the program folder is set before any work.
void add_preset_command(CLI::App& app, int& exit_code) {
    auto o = std::make_shared<PresetOptions>();
    auto* cmd = app.add_subcommand("preset", "Preset files: readable text form, build, list");
    // "preset" on its own is a parse error.
    cmd->require_subcommand(1);
    cmd->add_option("--home", o->home, "Program folder (default: beside the executable)");
    auto home = [o] { set_program_folder(resolve_program_folder(o->home)); };

    auto* d = cmd->add_subcommand("dump", "Print a preset as text");
    d->add_option("FILE", o->file, "Preset file (.pre)")->required();
    d->callback([o, home, &exit_code] {
        home();
        exit_code = dump(*o);
    });

    auto* b = cmd->add_subcommand("build", "Turn a text form into a preset file");
    b->add_option("TEXT", o->text, "Text form")->required();
    b->add_option("OUT", o->out, "Preset file to write")->required();
    b->callback([o, home, &exit_code] {
        home();
        exit_code = build(*o);
    });

    auto* l = cmd->add_subcommand("list", "List PRESETS/ with the key that loads each file");
    l->callback([home, &exit_code] {
        home();
        exit_code = list();
    });
}

}  // namespace zestrano::cli
