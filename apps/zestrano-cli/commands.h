#pragma once
#include <CLI/CLI.hpp>

namespace zestrano::cli {

// Each command adds its subcommand and returns the code to exit with through
// `exit_code` when it runs.
void add_render_command(CLI::App& app, int& exit_code);
void add_demo_riff_command(CLI::App& app, int& exit_code);
void add_preset_command(CLI::App& app, int& exit_code);
void add_devices_command(CLI::App& app, int& exit_code);
void add_live_command(CLI::App& app, int& exit_code);
void add_demo_backing_command(CLI::App& app, int& exit_code);

}  // namespace zestrano::cli
