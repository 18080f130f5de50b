#include "effects/record_wav/record_wav.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "common/dialogs.h"
#include "effects/wav_file/file_io.h"

namespace zestrano {

namespace {

std::vector<std::string> memory_captions() {
    std::vector<std::string> captions;
    for (const auto& choice : TRecord_wav_form::kMemoryChoices) captions.emplace_back(choice.caption);
    return captions;
}

// Errors of a full disk (or a file size limit): the write stopped short.
bool is_short_write(int error) { return error == ENOSPC || error == EDQUOT || error == EFBIG; }

}  // namespace

TRecord_wav_form::TRecord_wav_form()
    : Effect("TRecord_wav_form", "Record wav", 371, 191), ComboBox_Memory("ComboBox_Memory", memory_captions(), 0) {
    place(Button_Save, 12, 12, 109, 30);
    place(Button_Pause, 131, 12, 109, 30);
    place(Button_Stop_and_Save, 250, 12, 109, 30);
    place(Gauge1, 12, 56, 347, 24);
    place(ComboBox_Memory, 12, 94, 347, 24);
    place(Label1, 12, 134, 347, 20);
    own(Timer1);

    Button_Stop_and_Save.set_enabled(false);
    Button_Pause.set_enabled(false);

    Button_Save.on_click = [this] { Button_SaveClick(); };
    Button_Pause.on_click = [this] { Button_PauseClick(); };
    Button_Stop_and_Save.on_click = [this] { Button_Stop_and_SaveClick(); };
    ComboBox_Memory.on_change = [this] { ComboBox_MemoryChange(); };
    Timer1.on_timer = [this] { Timer1Timer(); };

    // Five seconds of 48 kHz stereo, although the list shows its first entry.
    allocate_buffer(kCreateBufferBytes, "Error: out of memory, use smaller buffer or add RAM to your PC!");
}

TRecord_wav_form::~TRecord_wav_form() {
    notify_destroyed();
    stop_storing();
}

PcmFormat TRecord_wav_form::WaveFormat::snapshot() const {
    PcmFormat f;
    f.format_tag = format_tag;
    f.channels = channels;
    f.samples_per_sec = samples_per_sec;
    f.avg_bytes_per_sec = avg_bytes_per_sec;
    f.block_align = block_align;
    f.bits_per_sample = bits_per_sample;
    return f;
}

bool TRecord_wav_form::allocate_buffer(std::int32_t bytes, const char* out_of_memory_text) {
    rec_buffer.reset();
    rec_bytes = bytes;
    rec_capacity = rec_bytes / 2;
    const std::size_t samples = static_cast<std::size_t>(bytes + kSpareBytes) / 2;
    rec_buffer.reset(new (std::nothrow) std::int16_t[samples]);
    if (!rec_buffer) {
        rec_bytes = 0;
        rec_capacity = 0;
        dialogs().show_error(out_of_memory_text);
        return false;
    }
    // Touching every page now commits the memory before a recording needs it.
    std::fill_n(rec_buffer.get(), samples, std::int16_t{0});
    return true;
}

void TRecord_wav_form::stop_storing() {
    recording = false;
    fence_.wait_for_blocks();
}

// --- handlers ---

void TRecord_wav_form::Button_SaveClick() {
    ComboBox_Memory.set_enabled(false);
    stop_storing();  // a block in progress must not store after the restart
    rec_count = 0;
    if (!rec_buffer) {
        dialogs().show_error("Error: memory for wav recording buffer was not allocated");
        return;
    }
    // A restart from "Continue" records at once, so the button offers "Pause".
    Button_Pause.set_caption("Pause");
    recording = true;
    Button_Save.set_enabled(false);
    Button_Pause.set_enabled(true);
    Button_Stop_and_Save.set_enabled(true);
}

void TRecord_wav_form::Button_PauseClick() {
    if (recording) {
        recording = false;
        Button_Pause.set_caption("Continue");
    } else {
        recording = true;
        Button_Pause.set_caption("Pause");
    }
}

void TRecord_wav_form::Button_Stop_and_SaveClick() {
    stop_storing();
    FileDialogRequest request;
    request.title = kSaveDialogTitle;
    request.filter = kSaveDialogFilter;
    const std::optional<std::string> name = dialogs().ask_save_file(request);
    if (!name) return;  // the take stays in memory; Pause resumes it
    if (!write_take(*name)) return;
    rec_count = 0;
    Button_Save.set_enabled(true);
    Button_Pause.set_enabled(false);
    Button_Pause.set_caption("Pause");
    Button_Stop_and_Save.set_enabled(false);
    ComboBox_Memory.set_enabled(true);
}

void TRecord_wav_form::ComboBox_MemoryChange() {
    const int index = ComboBox_Memory.item_index();
    const std::int32_t bytes = index >= 0 && index < static_cast<int>(kMemoryChoices.size())
                                   ? kMemoryChoices[static_cast<std::size_t>(index)].bytes
                                   : rec_bytes;
    // The list is disabled while a take exists, so nothing is recording here;
    // the flag is restored all the same should a program change the list.
    const bool was_recording = recording;
    stop_storing();
    allocate_buffer(bytes, "Error: out of memory, use smaller buffer or add RAM to your PC!");
    recording = was_recording;
}

void TRecord_wav_form::Timer1Timer() {
    const std::int32_t count = rec_count;
    Gauge1.set_value(
        rec_capacity > 0 ? static_cast<int>(std::nearbyint(static_cast<double>(count) / rec_capacity * 100.0)) : 0);
    if (tick_phase == 0) signal_seen = 0;
    if (tick_phase == 1) {
        if (signal_seen == 1) {
            // The block hands over Hz; shown in kHz with one decimal (44.1, 48.0).
            char khz[32];
            std::snprintf(khz, sizeof khz, "%.1f", static_cast<double>(rec_rate) / 1000.0);
            Label1.set_caption(std::string("Signals detected : ") +
                               (wave_format.channels == 1 ? "mono  " : "stereo  ") + khz + " kHz");
            if (!Button_Save.enabled()) Button_Save.set_enabled(true);
        } else {
            // No block during the last tick: the sound stopped or the slot is off.
            recording = false;
            Label1.set_caption("no signals");
            Button_Save.set_enabled(false);
            Button_Pause.set_enabled(false);
            // A take already held can still be saved.
            if (count == 0) Button_Stop_and_Save.set_enabled(false);
        }
    }
    tick_phase = 1 - tick_phase;
}

// --- processing ---

std::int16_t TRecord_wav_form::to_pcm16(float x) noexcept {
    if (x >= 32000.0f) x = 32000.0f;
    if (!(x > -32000.0f)) x = -32000.0f;
    // Adding and removing 1.5 * 2^23 leaves no fraction bits: the float unit
    // rounds to the nearest integer, ties to even, for any |x| < 2^22. Unlike
    // a libm call this stays inline and vectorises.
    constexpr float kRoundingMagic = 12582912.0f;
    return static_cast<std::int16_t>(static_cast<std::int32_t>((x + kRoundingMagic) - kRoundingMagic));
}

std::int32_t TRecord_wav_form::Record_wav(std::int32_t frames, std::int32_t rate, std::int32_t channels,
                                          float* samples) {
    const auto c = static_cast<std::uint16_t>(channels);
    wave_format.channels = c;
    wave_format.samples_per_sec = static_cast<std::uint32_t>(rate);
    wave_format.avg_bytes_per_sec = static_cast<std::uint32_t>(rate) * 2u * c;
    wave_format.block_align = static_cast<std::uint16_t>(c * 2u);
    rec_rate = rate;
    signal_seen = 1;

    const BlockScope block(fence_);
    if (!recording) return 0;
    std::int16_t* buffer = rec_buffer.get();
    if (buffer == nullptr || samples == nullptr || frames <= 0) return 0;
    const std::int32_t capacity = rec_capacity;
    std::int32_t count = rec_count;
    // A value is stored while rec_count < capacity - 2 (mono), a frame while
    // rec_count < capacity - 4 (stereo); the rest of the block is dropped.
    // How many fit is worked out first, so the copy runs without a test.
    if (channels == 1) {
        const std::int32_t fit = std::clamp(capacity - 2 - count, 0, frames);
        for (std::int32_t i = 0; i < fit; ++i) buffer[count + i] = to_pcm16(samples[i]);
        count += fit;
    } else {
        const std::int32_t room = capacity - 4 - count;
        const std::int32_t fit = room > 0 ? std::min((room + 1) / 2, frames) : 0;
        for (std::int32_t i = 0; i < 2 * fit; ++i) buffer[count + i] = to_pcm16(samples[i]);
        count += 2 * fit;
    }
    rec_count = count;
    return 0;
}

// --- the file ---

int TRecord_wav_form::InitFile(ReplacingFile& file, const PcmFormat& format) {
    const auto header = wav_header(format);
    int error = 0;
    file.write(header.data(), header.size(), error);
    return error;
}

int TRecord_wav_form::UpdateFile(ReplacingFile& file, const PcmFormat&, std::uint32_t written) {
    std::byte field[4];
    put_u32(field, 36u + written);
    if (const int error = file.write_at(kRiffSizeOffset, field, 4)) return error;
    put_u32(field, written);
    return file.write_at(kDataSizeOffset, field, 4);
}

bool TRecord_wav_form::write_take(const std::string& path) {
    std::error_code ec;
    if (path.empty() || std::filesystem::is_directory(path, ec)) {
        dialogs().show_warning("Error! Can NOT open Out wav");
        return false;
    }
    ReplacingFile file;
    if (const int error = file.create(path)) {
        dialogs().show_warning("Error! Can NOT Rewrite Out wav");
        dialogs().show_error(path + ": " + system_error_text(error));
        return false;
    }
    // The format of the last block before the save.
    const PcmFormat format = wave_format.snapshot();
    const auto report = [&](int error) {
        if (is_short_write(error))
            dialogs().show_error(
                "Error during recording into wav file, may be there is no enough free space on hard disk");
        else
            dialogs().show_error(path + ": " + system_error_text(error));
        return false;  // the temporary goes with `file`; the take stays in memory
    };
    if (const int error = InitFile(file, format)) return report(error);
    const std::size_t wanted = static_cast<std::size_t>(rec_count.load()) * 2;
    int error = 0;
    const std::size_t written = file.write(rec_buffer.get(), wanted, error);
    if (written < wanted) return report(error != 0 ? error : ENOSPC);
    if (const int e = UpdateFile(file, format, static_cast<std::uint32_t>(written))) return report(e);
    if (const int e = file.commit()) return report(e);
    return true;
}

}  // namespace zestrano
