// zestrano-cli: the engine without a window (render, presets, devices, live).
#include <CLI/CLI.hpp>

#include "commands.h"

int main(int argc, char** argv) {
    CLI::App app{"Zestrano guitar multi-effects: command-line tool"};
    // Exactly one subcommand is required, so running with none is a parse error.
    app.require_subcommand(1);
    int exit_code = 0;
    zestrano::cli::add_render_command(app, exit_code);
    zestrano::cli::add_demo_riff_command(app, exit_code);
    zestrano::cli::add_preset_command(app, exit_code);
    zestrano::cli::add_devices_command(app, exit_code);
    zestrano::cli::add_live_command(app, exit_code);
    zestrano::cli::add_demo_backing_command(app, exit_code);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // CLI11's exit prints the help or the error. A help request yields 0 and stays 0; every
        // other parse error becomes 2, apart from the commands' own 1.
        return app.exit(e) == 0 ? 0 : 2;
    }
    // Stays 0 unless the chosen command's callback sets it.
    return exit_code;
}
