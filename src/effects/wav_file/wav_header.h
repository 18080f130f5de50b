#pragma once
// The 44-byte header of a PCM WAV file, written and read byte by byte:
// "RIFF", size, "WAVEfmt ", 16, the 16-byte PCM format block, "data", size.
// All numbers are little-endian.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace zestrano {

// The PCM description as it stands in the format block.
struct PcmFormat {
    std::uint16_t format_tag = 1;  // 1 = PCM
    std::uint16_t channels = 1;
    std::uint32_t samples_per_sec = 48000;    // Hz
    std::uint32_t avg_bytes_per_sec = 96000;  // samples per second x block align
    std::uint16_t block_align = 2;            // bytes per frame
    std::uint16_t bits_per_sample = 16;
};

constexpr std::size_t kWavHeaderBytes = 44;
constexpr std::uint32_t kPcmFormatBlockBytes = 16;
constexpr std::size_t kRiffSizeOffset = 4;
constexpr std::size_t kDataSizeOffset = kPcmFormatBlockBytes + 24;  // 40

// The header for `format`. Without `data_bytes` both size fields hold four
// spaces, to be patched once the sample bytes are known.
std::array<std::byte, kWavHeaderBytes> wav_header(const PcmFormat& format,
                                                  std::optional<std::uint32_t> data_bytes = std::nullopt);

inline void put_u16(std::byte* at, std::uint16_t v) {
    at[0] = static_cast<std::byte>(v & 0xFF);
    at[1] = static_cast<std::byte>(v >> 8);
}
inline void put_u32(std::byte* at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<std::byte>((v >> (8 * i)) & 0xFF);
}
inline std::uint16_t get_u16(const std::uint8_t* at) { return static_cast<std::uint16_t>(at[0] | (at[1] << 8)); }
inline std::uint32_t get_u32(const std::uint8_t* at) {
    return static_cast<std::uint32_t>(at[0]) | (static_cast<std::uint32_t>(at[1]) << 8) |
           (static_cast<std::uint32_t>(at[2]) << 16) | (static_cast<std::uint32_t>(at[3]) << 24);
}

}  // namespace zestrano
