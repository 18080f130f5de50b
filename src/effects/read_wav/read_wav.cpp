#include "effects/read_wav/read_wav.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <filesystem>
#include <new>
#include <string_view>
#include <vector>

#include "common/dialogs.h"
#include "common/gain_law.h"
#include "common/ini_file.h"
#include "common/program_folder.h"
#include "effects/wav_file/wav_header.h"

namespace zestrano {

static_assert(std::endian::native == std::endian::little, "file samples are read as native 16-bit values");

std::string TReadWav::last_path;

namespace {
constexpr const char* kIniName = "playback.ini";
constexpr const char* kDemoName = "demo1.wav";
constexpr std::int64_t kFormatOffset = 20;  // the format block follows its 32-bit size at 16
}  // namespace

TReadWav::TReadWav() : Effect("TReadWav", "Read wav file", 333, 292) {
    place(spSkinButton1, 8, 8, 120, 28);
    place(spSkinScrollBar1, 140, 13, 185, 18);
    place(spSkinMemo1, 8, 44, 317, 240);
    spSkinScrollBar1.set_hint("Gain");

    spSkinButton1.on_click = [this] { spSkinButton1Click(); };
    spSkinScrollBar1.on_change = [this] { spSkinScrollBar1Change(); };

    // A first start points the player at the bundled backing loop.
    const std::string ini_path = in_program_folder(kIniName);
    std::error_code ec;
    if (!std::filesystem::exists(ini_path, ec)) {
        IniFile ini;
        ini.set_string("File", "Path", in_program_folder(kDemoName));
        ini.save(ini_path);  // a read-only folder only costs the remembered path
    }
    IniFile ini;
    ini.load(ini_path);
    last_path = ini.get_string("File", "Path", "ERROR");
    if (std::filesystem::exists(last_path, ec)) SaveFilePlayBack();
}

TReadWav::~TReadWav() {
    notify_destroyed();
    loaded = 0;
    fence_.wait_for_blocks();
}

std::uint16_t TReadWav::fmt_channels() const { return get_u16(fmt_block.data() + 2); }
std::uint32_t TReadWav::fmt_samples_per_sec() const { return get_u32(fmt_block.data() + 4); }
std::uint16_t TReadWav::fmt_bits_per_sample() const { return get_u16(fmt_block.data() + 14); }

void TReadWav::log(const std::string& line) { spSkinMemo1.set_caption(spSkinMemo1.caption() + line + "\n"); }

// --- handlers ---

void TReadWav::spSkinButton1Click() {
    FileDialogRequest request;
    request.title = kOpenDialogTitle;
    request.filter = kOpenDialogFilter;
    if (const auto chosen = dialogs().ask_open_file(request)) wav_name = *chosen;
    // Cancelling reloads the current file, which restarts it from its beginning.
    load_sequence(true);
}

// Position 0 gives 11, 50 gives 1, 100 gives 1/11: the bar works reversed.
void TReadWav::spSkinScrollBar1Change() {
    apply_centre50_gain(play_gain, static_cast<float>(100 - spSkinScrollBar1.position()));
}

void TReadWav::SaveFilePlayBack() {
    wav_name = last_path;
    load_sequence(false);
}

// --- the file ---

std::int32_t TReadWav::LoadFile(const std::string& path) {
    input_file_.close();
    if (input_file_.open(path) != 0) {
        dialogs().show_warning("File access error");
        return -1;
    }
    const auto refuse = [this](const char* text) {
        dialogs().show_error(text);
        input_file_.close();
        return -1;
    };
    // Reads exactly `bytes` or reports the read error (or the early end).
    const auto read = [&](std::int64_t offset, void* into, std::size_t bytes) {
        int error = 0;
        const std::int64_t got = input_file_.read_at(offset, into, bytes, error);
        if (got == static_cast<std::int64_t>(bytes)) return true;
        dialogs().show_error(path + ": " +
                             (got < 0 ? system_error_text(error) : std::string("unexpected end of file")));
        input_file_.close();
        return false;
    };

    file_size = input_file_.size();
    if (file_size < kMinFileBytes) {
        dialogs().show_warning("Too small file! There is no space for WaveFormatEx!");
        input_file_.close();
        return -1;
    }

    // Offsets 8..15 as text up to the first zero byte must hold "WAVEfmt";
    // "RIFF" and its size are not examined.
    std::uint8_t head[12];
    if (!read(8, head, sizeof head)) return -1;
    const std::string_view tag(reinterpret_cast<const char*>(head), ::strnlen(reinterpret_cast<const char*>(head), 8));
    if (tag.find("WAVEfmt") == std::string_view::npos) return refuse("WAVEfmt Substring not found");

    fmt_size = get_u32(head + 8);
    if (fmt_size < kMinFormatBytes) return refuse("Too small size of Wave-Format-Size sructure");
    if (fmt_size > kMaxFormatBytes) return refuse("Too big size of Wave-Format-Size sructure");
    fmt_block.fill(0);
    if (!read(kFormatOffset, fmt_block.data(), fmt_size)) return -1;

    // The "data" tag: tried right after the format block and then one byte
    // further each time, which steps over any chunks in between ("LIST", ...).
    const std::int64_t search_start = kFormatOffset + fmt_size;
    const std::int64_t window_bytes =
        std::clamp<std::int64_t>(file_size - search_start, 0, kDataSearchAttempts - 1 + 4);
    std::vector<std::uint8_t> window(static_cast<std::size_t>(window_bytes));
    if (!window.empty() && !read(search_start, window.data(), window.size())) return -1;
    std::int64_t found = -1;
    for (std::int64_t k = 0; k < kDataSearchAttempts && k + 4 <= window_bytes; ++k) {
        if (std::memcmp(window.data() + k, "data", 4) == 0) {
            found = k;
            break;
        }
    }
    if (found < 0) return refuse("data Substring not found");

    std::uint8_t size_field[4];
    if (!read(search_start + found + 4, size_field, 4)) return -1;
    const std::uint32_t declared = get_u32(size_field);
    data_offset = search_start + found + 8;

    log("Channels=" + std::to_string(fmt_channels()));
    log("Samples Per Second=" + std::to_string(fmt_samples_per_sec()));
    log("Bits Per Sample=" + std::to_string(fmt_bits_per_sample()));
    log("Data Size =" + std::to_string(declared));

    // Neither has a meaning: no frame to play, or more than a 32-bit signed size.
    if (fmt_channels() == 0) return refuse("Channels=0: there is no sound in this file");
    if (declared > 0x7FFFFFFFu) return refuse("Too big Data Size: 2 GB or more");
    data_size = static_cast<std::int32_t>(declared);
    return 0;
}

void TReadWav::load_sequence(bool remember) {
    log("file name: " + wav_name);
    loaded = 0;
    fence_.wait_for_blocks();  // from here no block reads the old samples

    if (LoadFile(wav_name) != 0) {
        dialogs().show_error("Error: wrong wav file format.");
        return;
    }
    // A header may promise more than the file holds: only what is there is
    // kept in memory, and the rest of each loop plays as silence.
    const std::int64_t available = std::clamp<std::int64_t>(file_size - data_offset, 0, data_size);
    const std::size_t samples = static_cast<std::size_t>(available + kSpareBytes) / 2;
    std::unique_ptr<std::int16_t[]> buffer(new (std::nothrow) std::int16_t[samples]);
    if (!buffer) {
        input_file_.close();
        dialogs().show_error("Error: Out of memory, use smaller wav file or add RAM to your PC!");
        return;
    }
    std::fill_n(buffer.get(), samples, std::int16_t{0});

    int error = 0;
    const std::int64_t got = input_file_.read_at(data_offset, buffer.get(), static_cast<std::size_t>(available), error);
    input_file_.close();
    if (got < 0) {
        dialogs().show_error(wav_name + ": " + system_error_text(error));
        return;
    }
    bytes_read = static_cast<std::int32_t>(got);
    log("Read from file: " + std::to_string(bytes_read) + " bytes.");
    log("");

    if (remember) {
        const std::string ini_path = in_program_folder(kIniName);
        IniFile ini;
        ini.load(ini_path);
        ini.set_string("File", "Path", wav_name);
        if (const std::string reason = ini.save(ini_path); !reason.empty())
            dialogs().show_error(ini_path + ": " + reason);
    }

    play_channels = fmt_channels();
    play_frames = (data_size / 2) / play_channels;
    play_pos = 0;
    held_samples = bytes_read / 2;
    play_buffer = std::move(buffer);  // the previous file's samples go here
    loaded = 1;
}

// --- processing ---

std::int32_t TReadWav::Read_wav_file(std::int32_t frames, std::int32_t, std::int32_t channels, float* samples) {
    const BlockScope block(fence_);
    if (loaded.load() != 1 || samples == nullptr || frames <= 0) return 0;
    const std::int16_t* buffer = play_buffer.get();
    const std::int64_t held = held_samples;
    const auto at = [buffer, held](std::int64_t i) -> std::int32_t { return i < held ? buffer[i] : 0; };
    const double gain = play_gain.load();
    const std::int32_t file_channels = play_channels;
    const std::int32_t loop_frames = play_frames;
    std::int64_t pos = play_pos;

    if (channels == 1) {
        for (std::int32_t i = 0; i < frames; ++i) {
            // A stereo file is folded down: the two samples summed as integers, then x 0.707.
            const double x = file_channels == 1 ? at(pos) : (at(2 * pos) + at(2 * pos + 1)) * 0.707;
            samples[i] = static_cast<float>(x * gain + samples[i]);
            if (++pos >= loop_frames) pos = 0;
        }
    } else {
        for (std::int32_t i = 0; i < frames; ++i) {
            std::int32_t left, right;
            if (file_channels == 2) {
                left = at(2 * pos);
                right = at(2 * pos + 1);
            } else {
                left = right = at(pos);
            }
            samples[2 * i] = static_cast<float>(left * gain + samples[2 * i]);
            samples[2 * i + 1] = static_cast<float>(right * gain + samples[2 * i + 1]);
            if (++pos >= loop_frames) pos = 0;
        }
    }
    play_pos = static_cast<std::int32_t>(pos);
    return 0;
}

}  // namespace zestrano
