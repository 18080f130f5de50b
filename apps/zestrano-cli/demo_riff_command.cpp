/*
 * Registers the demo-riff subcommand, which synthesizes the riff at kDemoRiffRate and writes it
 * with libsndfile as a one-channel, 16-bit PCM WAV at that same rate.
 */
#include <sndfile.h>

#include <cstdio>
#include <memory>
#include <string>

#include "commands.h"
#include "common/demo_riff.h"

namespace zestrano::cli {

void add_demo_riff_command(CLI::App& app, int& exit_code) {
    auto* cmd = app.add_subcommand("demo-riff", "Write the built-in demo riff as a 16-bit mono WAV file");
    auto output = std::make_shared<std::string>();
    cmd->add_option("OUTPUT", *output, "WAV file to write")->required();
    cmd->callback([output, &exit_code] {
        const std::vector<float> riff = synthesize_demo_riff(kDemoRiffRate);
        SF_INFO info{};
        info.samplerate = kDemoRiffRate;
        info.channels = 1;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        // There is no handle when the open fails, so sf_strerror(nullptr) reports the error left
        // by the failed open.
        SNDFILE* file = sf_open(output->c_str(), SFM_WRITE, &info);
        if (!file) {
            std::fprintf(stderr, "zestrano-cli: cannot write %s: %s\n", output->c_str(), sf_strerror(nullptr));
            exit_code = 1;
            return;
        }
        // With one channel, each sample is one frame, so the frame count equals the vector length.
        // A short write counts as a failure, and the file is closed before that check either way.
        const auto frames = static_cast<sf_count_t>(riff.size());
        const bool ok = sf_writef_float(file, riff.data(), frames) == frames;
        sf_close(file);
        if (!ok) {
            std::fprintf(stderr, "zestrano-cli: cannot write %s\n", output->c_str());
            exit_code = 1;
        }
    });
}

}  // namespace zestrano::cli
