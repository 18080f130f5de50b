// libFuzzer target: any bytes as a WAV file through the player's header
// parser and load sequence, then one mono and one stereo block. Built with
// clang's -fsanitize=fuzzer,address when ZESTRANO_FUZZ is on.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "common/dialogs.h"
#include "common/program_folder.h"
#include "effects/read_wav/read_wav.h"

namespace {

using namespace zestrano;

class SilentDialogs : public Dialogs {
public:
    void show_error(const std::string&) override {}
    void show_information(const std::string&) override {}
    void show_warning(const std::string&) override {}
    std::optional<std::string> ask_open_file(const FileDialogRequest&) override { return std::nullopt; }
    std::optional<std::string> ask_save_file(const FileDialogRequest&) override { return std::nullopt; }
    void open_address(const std::string&) override {}
};

struct Bench {
    Bench() {
        char pattern[] = "/tmp/zestrano-fuzz-XXXXXX";
        folder = ::mkdtemp(pattern);
        set_program_folder(folder);
        set_dialogs(&dialogs);
        player = std::make_unique<TReadWav>();
        path = folder + "/input.wav";
    }
    std::string folder, path;
    SilentDialogs dialogs;
    std::unique_ptr<TReadWav> player;
    std::vector<float> block = std::vector<float>(2 * 512);
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Bench bench;
    {
        std::ofstream out(bench.path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    TReadWav& p = *bench.player;
    p.spSkinMemo1.set_caption("");
    TReadWav::last_path = bench.path;
    p.SaveFilePlayBack();
    for (int channels : {1, 2}) {
        std::fill(bench.block.begin(), bench.block.end(), 0.0f);
        p.Read_wav_file(512 / channels, 48000, channels, bench.block.data());
        // Read what was produced, so nothing is optimised away.
        float sum = 0.0f;
        for (float v : bench.block) sum += v;
        if (sum != sum) std::abort();  // NaN from 16-bit samples would be a fault
    }
    return 0;
}
