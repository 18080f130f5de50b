// zestrano-cli render: runs an audio file through a preset, block by block,
// exactly as live capture would, and writes 32-bit float WAV.
#include <sndfile.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/chain_editor.h"
#include "common/program_folder.h"
#include "commands.h"
#include "engine/engine.h"
#include "presets/preset_file.h"

namespace zestrano::cli {

namespace {

// The engine works on the 16-bit scale. For example, a file sample of 0.5 becomes 16384 before
// EngineCallback and is divided back afterwards.
constexpr float kEngineScale = 32768.0f;  // file samples in [-1, 1) <-> 16-bit scale

struct RenderOptions {
    std::string home;
    std::string preset;
    int block = 256;
    std::string input;
    std::string output;
};

// Closes the handle when it goes out of scope, so every early return in run_render closes whatever
// is open. Setting file to null hands closing over to the caller.
struct SndFile {
    SNDFILE* file = nullptr;
    ~SndFile() {
        if (file) sf_close(file);
    }
};

int fail(const std::string& message) {
    std::fprintf(stderr, "zestrano-cli render: %s\n", message.c_str());
    return 1;
}

// Draws nothing when the length is unknown (total <= 0). Example: 128 of 512 frames gives 10 of
// the 40 '#' characters, 30 spaces and 25%.
void draw_progress(sf_count_t done, sf_count_t total) {
    if (total <= 0) return;
    const int width = 40;
    const int filled = static_cast<int>(static_cast<double>(done) / static_cast<double>(total) * width);
    std::fprintf(stderr, "\r[%.*s%*s] %3d%%", filled, "########################################",
                 width - filled, "", static_cast<int>(100.0 * static_cast<double>(done) / static_cast<double>(total)));
    std::fflush(stderr);
}

int run_render(const RenderOptions& o) {
    // The option check already limits --block to 1..1048576; this covers a zero or negative block
    // reaching run_render by another route.
    if (o.block < 1) return fail("--block must be at least 1 frame");
    set_program_folder(resolve_program_folder(o.home));

    SndFile in;
    SF_INFO in_info{};
    in.file = sf_open(o.input.c_str(), SFM_READ, &in_info);
    if (!in.file) return fail("cannot read " + o.input + ": " + sf_strerror(nullptr));
    // Only mono and stereo files are processed, because the output keeps the input's channel
    // count.
    if (in_info.channels < 1 || in_info.channels > 2)
        return fail(o.input + " has " + std::to_string(in_info.channels) + " channels; only 1 or 2 are supported");
    if (in_info.samplerate <= 0) return fail(o.input + " has no valid sampling rate");

    Engine engine;
    ChainEditor chain(engine);
    chain.FillSlotLists();
    chain.RebuildChain();
    if (!o.preset.empty()) {
        std::error_code ec;
        const auto size = std::filesystem::file_size(o.preset, ec);
        if (ec) return fail("cannot read preset " + o.preset + ": " + ec.message());
        if (size < PresetRecord::kSize)
            return fail("preset " + o.preset + " is too short (" + std::to_string(size) + " bytes, a preset has " +
                        std::to_string(PresetRecord::kSize) + ")");
        PresetStore store(chain);
        store.LoadPreset(o.preset);
        if (store.CurrentPresetPath() != o.preset) return fail("cannot read preset " + o.preset);
    }

    // The output is opened only after the preset has loaded, so a bad preset leaves no output file
    // behind.
    SndFile out;
    SF_INFO out_info{};
    out_info.samplerate = in_info.samplerate;
    out_info.channels = in_info.channels;
    out_info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    out.file = sf_open(o.output.c_str(), SFM_WRITE, &out_info);
    if (!out.file) return fail("cannot write " + o.output + ": " + sf_strerror(nullptr));

    const int channels = in_info.channels;
    // Holds one interleaved block: block frames times channels floats, for example 256 × 2 = 512
    // in stereo.
    std::vector<float> buffer(static_cast<std::size_t>(o.block) * static_cast<std::size_t>(channels));
    const bool progress = ::isatty(STDERR_FILENO) != 0;
    const auto started = std::chrono::steady_clock::now();
    sf_count_t processed = 0;
    for (;;) {
        // The last block may be shorter than o.block. got <= 0 ends the loop on end of file and on
        // a read error alike, and sf_error below tells the two apart.
        const sf_count_t got = sf_readf_float(in.file, buffer.data(), o.block);
        if (got <= 0) break;
        const std::size_t n = static_cast<std::size_t>(got) * static_cast<std::size_t>(channels);
        for (std::size_t i = 0; i < n; ++i) buffer[i] *= kEngineScale;
        // Processes the got frames in place, at the file's own rate and channel count, as one
        // capture block would be.
        engine.EngineCallback(static_cast<std::int32_t>(got), in_info.samplerate, channels, buffer.data());
        for (std::size_t i = 0; i < n; ++i) buffer[i] /= kEngineScale;
        if (sf_writef_float(out.file, buffer.data(), got) != got)
            return fail("cannot write " + o.output + ": " + sf_strerror(out.file));
        processed += got;
        // Redraws when the count of whole blocks is a multiple of 256; with the default 256-frame
        // block, that is every 65536 frames.
        if (progress && (processed / o.block) % 256 == 0) draw_progress(processed, in_info.frames);
    }
    if (sf_error(in.file) != SF_ERR_NO_ERROR) return fail("cannot read " + o.input + ": " + sf_strerror(in.file));
    // Closing explicitly catches a failure to flush. Nulling file afterwards keeps the destructor
    // from closing it a second time.
    if (sf_close(out.file) != 0) {
        out.file = nullptr;
        return fail("cannot write " + o.output);
    }
    out.file = nullptr;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    if (progress) {
        draw_progress(in_info.frames, in_info.frames);
        std::fputc('\n', stderr);
    }
    const double audio_seconds = static_cast<double>(processed) / in_info.samplerate;
    std::fprintf(stderr, "rendered %lld frames (%.2f s of audio) in %.3f s: %.0fx realtime\n",
                 static_cast<long long>(processed), audio_seconds, seconds,
                 seconds > 0 ? audio_seconds / seconds : 0.0);
    return 0;
}

}  // namespace

// The options live in a shared_ptr that the callback keeps. --block is checked to 1..2^20 frames,
// and INPUT and OUTPUT are both required.
void add_render_command(CLI::App& app, int& exit_code) {
    auto options = std::make_shared<RenderOptions>();
    auto* cmd = app.add_subcommand("render", "Process an audio file through a preset, offline");
    cmd->add_option("--home", options->home, "Program folder (default: beside the executable)");
    cmd->add_option("--preset", options->preset, "Preset file (.pre); none means an empty chain");
    cmd->add_option("--block", options->block, "Frames per block (default 256)")->check(CLI::Range(1, 1 << 20));
    cmd->add_option("INPUT", options->input, "Audio file to process (1 or 2 channels)")->required();
    cmd->add_option("OUTPUT", options->output, "32-bit float WAV file to write")->required();
    cmd->callback([options, &exit_code] { exit_code = run_render(*options); });
}

}  // namespace zestrano::cli
