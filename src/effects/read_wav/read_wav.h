#pragma once
// "Playback wav file": reads a WAV file completely into memory and adds its
// 16-bit samples, unscaled, to every block that passes the slot, looping
// endlessly. The file opened last is remembered in playback.ini and loaded
// again by every new instance.
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "common/shared.h"
#include "effects/wav_file/block_fence.h"
#include "effects/wav_file/file_io.h"
#include "engine/effect.h"

namespace zestrano {

class TReadWav : public Effect {
public:
    TReadWav();            // FormCreate
    ~TReadWav() override;  // FormDestroy

    // --- controls ---
    Button spSkinButton1{"spSkinButton1", "Open wav file"};
    Label spSkinMemo1{"spSkinMemo1", ""};  // read-only log, one line per "\n"
    Slider spSkinScrollBar1{"spSkinScrollBar1", 0, 100, 50, 2, 5};

    static constexpr const char* kOpenDialogTitle = "Open file";
    static constexpr const char* kOpenDialogFilter = "wav|*.wav";
    static constexpr std::uint32_t kMinFormatBytes = 16;
    static constexpr std::uint32_t kMaxFormatBytes = 400;
    static constexpr std::int64_t kMinFileBytes = 46;
    static constexpr int kDataSearchAttempts = 50001;  // one byte further each time
    static constexpr std::int32_t kSpareBytes = 100;   // allocated beyond the samples

    // --- handlers ---
    void spSkinButton1Click();      // "Open wav file"
    void spSkinScrollBar1Change();  // "Gain"

    // Parses the file's header: 0 on success, -1 after reporting why not.
    // On success the file stays open for the sample read.
    std::int32_t LoadFile(const std::string& path);
    // Loads `last_path` (despite its name it only reads).
    void SaveFilePlayBack();

    // --- processing ---
    std::int32_t Read_wav_file(std::int32_t frames, std::int32_t rate, std::int32_t channels, float* samples);

    // Nothing of the player travels in presets; its catalogue row uses the
    // empty parameter entry, these exist for the contract.
    void get_parameters(ParameterRecord&) override {}
    void put_parameters(const ParameterRecord&) override {}
    void write_create_defaults() override { play_gain = 1.0f; }

    // The path read from playback.ini when a window was created last; shared
    // by all instances.
    static std::string last_path;

    Shared<float> play_gain{1.0f};  // factor on the file's samples
    std::string wav_name;           // path of the current file
    // The file's format block: tag, channels, samples per second, average
    // bytes per second, block align, bits per sample, extra size, ...
    std::array<std::uint8_t, kMaxFormatBytes> fmt_block{};
    std::int64_t file_size = 0;
    std::int32_t data_size = 0;    // bytes, from the data header
    std::int64_t data_offset = 0;  // file position of the first sample byte
    std::uint32_t fmt_size = 0;    // bytes in the format block
    std::int32_t bytes_read = 0;   // sample bytes the last read delivered

    std::uint16_t fmt_channels() const;
    std::uint32_t fmt_samples_per_sec() const;
    std::uint16_t fmt_bits_per_sample() const;

    // Playback state. Replaced by the window thread only while `loaded` is 0
    // and no block is inside Read_wav_file (see BlockFence).
    std::unique_ptr<std::int16_t[]> play_buffer;
    std::int32_t play_pos = 0;            // current frame
    std::int32_t play_frames = 0;         // frames in the loop: (data_size / 2) / channels
    std::int32_t play_channels = 0;       // the file's channel count
    std::int64_t held_samples = 0;        // samples actually in play_buffer; the rest of the loop is silence
    std::atomic<std::int32_t> loaded{0};  // 1 when play_buffer holds a playable file

private:
    // The load sequence of the button (remember = true) and of SaveFilePlayBack.
    void load_sequence(bool remember);
    void log(const std::string& line);
    void report_read_error(int error);

    InputFile input_file_;
    BlockFence fence_;
};

}  // namespace zestrano
