/*
 * Registers the demo-backing subcommand, which writes the bytes from demo_backing_wav() to the
 * required OUTPUT path through write_file_atomically and sets exit code 1 when that returns an
 * error.
 */
#include <cstdio>
#include <memory>
#include <string>

#include "commands.h"
#include "common/atomic_file.h"
#include "effects/read_wav/demo_backing.h"

namespace zestrano::cli {

void add_demo_backing_command(CLI::App& app, int& exit_code) {
    auto* cmd = app.add_subcommand("demo-backing",
                                   "Write the bundled backing loop (demo1.wav): drums and bass, "
                                   "16-bit stereo WAV");
    // The path sits in a shared_ptr so that the callback, which runs during parsing after this
    // function has returned, still owns it.
    auto output = std::make_shared<std::string>();
    cmd->add_option("OUTPUT", *output, "WAV file to write")->required();
    cmd->callback([output, &exit_code] {
        const std::string error = write_file_atomically(*output, demo_backing_wav());
        if (!error.empty()) {
            std::fprintf(stderr, "zestrano-cli: cannot write %s: %s\n", output->c_str(), error.c_str());
            exit_code = 1;
        }
    });
}

}  // namespace zestrano::cli
