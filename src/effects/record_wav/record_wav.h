#pragma once
// "Record wav": copies the samples that reach its slot into memory while the
// user records, and on "Stop and Save" writes them to a 16-bit PCM WAV file.
// The block passes unchanged. A status line tells whether blocks arrive.
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "common/shared.h"
#include "effects/wav_file/block_fence.h"
#include "effects/wav_file/wav_header.h"
#include "engine/effect.h"

namespace zestrano {

class ReplacingFile;

class TRecord_wav_form : public Effect {
public:
    TRecord_wav_form();            // FormCreate
    ~TRecord_wav_form() override;  // FormDestroy

    // --- controls ---
    Button Button_Stop_and_Save{"Button_Stop_and_Save", "Stop and Save"};
    Meter Gauge1{"Gauge1", 0, 100, 100, 100};  // percent of the buffer in use
    Button Button_Pause{"Button_Pause", "Pause"};
    Button Button_Save{"Button_Save", "Start Recording"};
    ListBox ComboBox_Memory;
    Timer Timer1{"Timer1", 100};
    Label Label1{"Label1", "no signals"};

    static constexpr const char* kSaveDialogTitle = "Save wav file";
    static constexpr const char* kSaveDialogFilter = "wav files|*.wav";

    // Memory list: caption and buffer size in bytes, by item index.
    struct MemoryChoice {
        const char* caption;
        std::int32_t bytes;
    };
    static constexpr std::array<MemoryChoice, 8> kMemoryChoices{{
        {"Allocate 200 KB (1 sec on 48 kHz stereo)", 200000},
        {"Allocate 2MB  (10 sec on 48 kHz stereo)", 2000000},
        {"Allocate 4 MB (20 sec on 48 kHz stereo)", 4000000},
        {"Allocate 8 MB (40 sec on 48 kHz stereo)", 8000000},
        {"Allocate 12 MB (1 min on 48 kHz stereo)", 12000000},
        {"Allocate 24 MB (2 min on 48 kHz stereo)", 24000000},
        {"Allocate 50 MB (4 min on 48 kHz stereo)", 50000000},
        {"Allocate 72 MB (6 min on 48 kHz stereo)", 72000000},
    }};
    static constexpr std::int32_t kCreateBufferBytes = 960000;  // 5 s of 48 kHz stereo
    static constexpr std::int32_t kSpareBytes = 100;            // allocated beyond rec_bytes

    // --- handlers ---
    void Button_SaveClick();
    void Button_PauseClick();
    void Button_Stop_and_SaveClick();
    void ComboBox_MemoryChange();
    void Timer1Timer();

    // --- processing ---
    // Audio thread: notes the block's format and, while recording, stores its
    // samples as 16-bit values.
    std::int32_t Record_wav(std::int32_t frames, std::int32_t rate, std::int32_t channels, float* samples);

    // A value on the 16-bit scale as stored: clamped to +-32000 (not 32767;
    // NaN gives -32000), rounded to the nearest integer, ties to even.
    static std::int16_t to_pcm16(float x) noexcept;

    // The file's header up to "data" with four spaces in both size fields, and
    // the patch of those fields once `written` sample bytes are known.
    // Return 0 or the errno of the failed write.
    int InitFile(ReplacingFile& file, const PcmFormat& format);
    int UpdateFile(ReplacingFile& file, const PcmFormat& format, std::uint32_t written);

    // "Record wav" stores nothing in presets.
    void get_parameters(ParameterRecord&) override {}
    void put_parameters(const ParameterRecord&) override {}

    // The PCM description of the last block (written by the audio thread).
    struct WaveFormat {
        Shared<std::uint16_t> format_tag{1};
        Shared<std::uint16_t> channels{1};
        Shared<std::uint32_t> samples_per_sec{48000};
        Shared<std::uint32_t> avg_bytes_per_sec{96000};
        Shared<std::uint16_t> block_align{2};
        Shared<std::uint16_t> bits_per_sample{16};
        Shared<std::uint16_t> extra_size{0};
        PcmFormat snapshot() const;
    } wave_format;

    Shared<std::int32_t> rec_count{0};     // 16-bit samples stored so far
    std::atomic<bool> recording{false};    // samples are being stored
    std::int32_t tick_phase = 0;           // alternates 0/1 on every timer tick
    Shared<std::uint32_t> signal_seen{0};  // set by every processed block
    Shared<std::int32_t> rec_rate{0};      // Hz of the last block

    // The buffer and its size. Replaced by the window thread only while no
    // block can be storing (recording cleared, fence passed).
    std::unique_ptr<std::int16_t[]> rec_buffer;
    std::int32_t rec_bytes = 0;
    std::int32_t rec_capacity = 0;  // samples: rec_bytes / 2

private:
    // Returns false and reports when the allocation fails.
    bool allocate_buffer(std::int32_t bytes, const char* out_of_memory_text);
    // Clears `recording` and returns once no block is storing any more.
    void stop_storing();
    // Writes the held samples to `path`; true when the file is complete.
    bool write_take(const std::string& path);

    BlockFence fence_;
};

}  // namespace zestrano
