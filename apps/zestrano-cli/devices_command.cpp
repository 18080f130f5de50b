// zestrano-cli devices: the input and output lists with the indices that
// `live --input N --output N` takes.
#include <cstdio>
#include <memory>
#include <string>

#include "commands.h"
#include "live_setup.h"

namespace zestrano::cli {

// Sets the program folder, runs the same first showing as the window to fill both device lists,
// and prints each entry with the index that live's --input and --output accept.
void add_devices_command(CLI::App& app, int& exit_code) {
    auto* cmd = app.add_subcommand("devices", "List the audio input and output devices");
    auto home = std::make_shared<std::string>();
    cmd->add_option("--home", *home, "Program folder (default: beside the executable)");
    cmd->callback([home, &exit_code] {
        set_program_folder(resolve_program_folder(*home));
        LiveRig rig;
        rig.first_show();
        // For a list with no entries, the list's own text is printed in parentheses in place of
        // the entries.
        const auto print = [](const char* title, const ListBox& list) {
            std::printf("%s\n", title);
            for (std::size_t i = 0; i < list.items().size(); ++i)
                std::printf("  %zu: %s\n", i, list.items()[i].c_str());
            if (list.items().empty()) std::printf("  (%s)\n", list.text().c_str());
        };
        print("Input devices:", rig.transport.ComboBox_waveIn);
        print("Output devices:", rig.transport.ComboBox_waveOut);
        std::fflush(stdout);
        // The transport is closed before returning, and exit_code is 0 whatever the lists hold,
        // even when both are empty.
        rig.transport.closing();
        exit_code = 0;
    });
}

}  // namespace zestrano::cli
