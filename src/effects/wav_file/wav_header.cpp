/*
 * Builds the 44-byte header: fixed tags, little-endian format fields and, when data_bytes is
 * given, both sizes.
 */
#include "effects/wav_file/wav_header.h"

#include <cstring>

namespace zestrano {

std::array<std::byte, kWavHeaderBytes> wav_header(const PcmFormat& format, std::optional<std::uint32_t> data_bytes) {
    std::array<std::byte, kWavHeaderBytes> h{};
    std::memcpy(h.data(), "RIFF    WAVEfmt ", 16);
    put_u32(h.data() + 16, kPcmFormatBlockBytes);
    put_u16(h.data() + 20, format.format_tag);
    put_u16(h.data() + 22, format.channels);
    put_u32(h.data() + 24, format.samples_per_sec);
    put_u32(h.data() + 28, format.avg_bytes_per_sec);
    put_u16(h.data() + 32, format.block_align);
    put_u16(h.data() + 34, format.bits_per_sample);
    std::memcpy(h.data() + 36, "data    ", 8);
    if (data_bytes) {
        // The RIFF size counts everything after its own field: 36 plus the data bytes, so 1000
        // data bytes give 1036.
        put_u32(h.data() + kRiffSizeOffset, 36u + *data_bytes);
        put_u32(h.data() + kDataSizeOffset, *data_bytes);
    }
    return h;
}

}  // namespace zestrano
