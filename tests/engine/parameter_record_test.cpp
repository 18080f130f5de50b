/*
 * Checks that ParameterRecord's int, byte and float accessors all read and write one shared
 * little-endian store. It also checks that indices out of range are ignored on write and read as
 * zero, and that get_finite_float returns its fallback for infinity and NaN.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/parameter_record.h"

using namespace zestrano;

TEST(ParameterRecord, WordsBytesAndFloatsShareLittleEndianStorage) {
    ParameterRecord r;
    r.set_int(3, 117117);
    // Word 3 begins at byte 12, so byte 12 holds that word's lowest byte.
    EXPECT_EQ(r.get_byte(12), 117117 & 0xFF);
    EXPECT_EQ(r.get_word_byte(3, 1), (117117 >> 8) & 0xFF);
    r.set_word_byte(4, 0, 1);  // low byte only; the other bytes keep their values
    r.set_word_byte(4, 3, 0x7F);
    // Both writes land on a zero word, so bytes 1 and 2 stay zero and the result is 0x7F000001.
    EXPECT_EQ(r.get_int(4), 0x7F000001);
    r.set_float(0, 0.5f);
    // 0x3F000000 is the IEEE-754 bit pattern of 0.5f, which shows that floats share storage with
    // ints.
    EXPECT_EQ(static_cast<std::uint32_t>(r.get_int(0)), 0x3F000000u);
    // Out of range: ignored on write, zero on read.
    r.set_int(101, 5);
    r.set_byte(404, 5);
    EXPECT_EQ(r.get_int(101), 0);
    EXPECT_EQ(r.get_int(-1), 0);
}

TEST(ParameterRecord, NonFiniteFloatWordsFallBack) {
    ParameterRecord r;
    r.set_float(0, std::numeric_limits<float>::infinity());
    r.set_float(1, std::nanf(""));
    r.set_float(2, -3.0f);
    EXPECT_EQ(r.get_finite_float(0, 1.0f), 1.0f);
    EXPECT_EQ(r.get_finite_float(1, 2.0f), 2.0f);
    EXPECT_EQ(r.get_finite_float(2, 1.0f), -3.0f);
}
