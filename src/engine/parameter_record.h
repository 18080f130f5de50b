#pragma once
// The settings block that an effect fills on save and reads on load:
// 101 little-endian 32-bit words, of which words 0..72 travel in presets.
// Words hold integers or float bits; an effect may also use single bytes.
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace zestrano {

static_assert(std::endian::native == std::endian::little, "the record layout assumes a little-endian machine");

class ParameterRecord {
public:
    static constexpr int kWords = 101;
    static constexpr int kPresetWords = 73;  // words 0..72 are stored in preset files
    static constexpr int kBytes = kWords * 4;

    void clear() { bytes_.fill(0); }

    // Out-of-range positions read as 0 and are not written.
    std::int32_t get_int(int word) const {
        std::int32_t v = 0;
        if (word_ok(word)) std::memcpy(&v, &bytes_[static_cast<std::size_t>(word) * 4], 4);
        return v;
    }
    void set_int(int word, std::int32_t value) {
        if (word_ok(word)) std::memcpy(&bytes_[static_cast<std::size_t>(word) * 4], &value, 4);
    }
    float get_float(int word) const { return std::bit_cast<float>(get_int(word)); }
    void set_float(int word, float value) { set_int(word, std::bit_cast<std::int32_t>(value)); }
    // The word as a float, or `fallback` when its bits are not a finite number
    // (a damaged file must not put inf or NaN into the signal path).
    float get_finite_float(int word, float fallback) const {
        const float v = get_float(word);
        return std::isfinite(v) ? v : fallback;
    }

    std::uint8_t get_byte(int byte) const { return byte_ok(byte) ? bytes_[static_cast<std::size_t>(byte)] : 0; }
    void set_byte(int byte, std::uint8_t value) {
        if (byte_ok(byte)) bytes_[static_cast<std::size_t>(byte)] = value;
    }
    // Byte `index` (0..3) of word `word`: the low byte is index 0.
    std::uint8_t get_word_byte(int word, int index) const { return get_byte(word * 4 + index); }
    void set_word_byte(int word, int index, std::uint8_t value) { set_byte(word * 4 + index, value); }

    std::uint8_t* data() { return bytes_.data(); }
    const std::uint8_t* data() const { return bytes_.data(); }

    bool operator==(const ParameterRecord&) const = default;

private:
    static bool word_ok(int word) { return word >= 0 && word < kWords; }
    static bool byte_ok(int byte) { return byte >= 0 && byte < kBytes; }
    std::array<std::uint8_t, kBytes> bytes_{};
};

}  // namespace zestrano
