/*
 * Checks the effect catalogue that FillCatalogue returns: row names, function pointers and row
 * count, what the empty row does, and how a row's parameter entry picks between saving and loading
 * a ParameterRecord by its direction argument. The catalogue comes back as one shared object, so
 * every test reads the same table.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/catalogue.h"

using namespace zestrano;

TEST(Catalogue, FourteenRowsInTheirFixedOrder) {
    const char* expected[] = {"--- select ---",        "noise gate",        "EQ (8 bands) + Filters",
                              "Distortion-Compresor",  "Distortion (Simple)", "Distortorton Plus",
                              "Distortion (Soft/Hard)", "Reverberator",      "Delay",
                              "Flanger / Chorus",       "wah",               "Playback wav file",
                              "Record wav",             "Gain"};
    const EffectCatalogue* c = FillCatalogue();
    // count is the index of the last row, not the number of rows, so the loop runs to count
    // inclusive and covers rows 0 to 13.
    ASSERT_EQ(c->count, 13);
    for (int r = 0; r <= c->count; ++r) {
        EXPECT_EQ(std::string(c->names[r]), expected[r]) << "row " << r;
        EXPECT_NE(c->process[r], nullptr);
        EXPECT_NE(c->create[r], nullptr);
        EXPECT_NE(c->parameter[r], nullptr);
    }
    // The slot after the last row holds an empty name.
    EXPECT_EQ(c->names[14][0], '\0');
    EXPECT_EQ(FillCatalogue(), c);  // every call writes the same content
    EXPECT_EQ(c->count, 13);
}

TEST(Catalogue, EmptyRowMakesNoInstanceAndPlaybackStoresNothing) {
    const EffectCatalogue* c = FillCatalogue();
    EXPECT_EQ(c->create[0](), nullptr);
    ParameterRecord record;
    c->parameter[0](&record, nullptr, 0);
    c->parameter[0](&record, nullptr, 1);
    // Playback shares the empty row's parameter entry, so it saves and loads nothing.
    EXPECT_EQ(c->parameter[11], c->parameter[0]);
    // The empty row's process entry accepts null samples and a null handle and returns 0.
    EXPECT_EQ(c->process[0](1, 48000, 1, nullptr, nullptr), 0);
}

TEST(Catalogue, ParameterEntryDirectionZeroGetsAnyOtherPuts) {
    const EffectCatalogue* c = FillCatalogue();
    EffectHandle h = c->create[kRowGain]();
    ASSERT_NE(h, nullptr);
    ParameterRecord record;
    c->parameter[kRowGain](&record, h, 0);
    EXPECT_EQ(record.get_int(3), 117117);
    // Word 6 is cleared before loading so that reading it back shows whether the load took it.
    record.set_int(6, 0);
    c->parameter[kRowGain](&record, h, 2);  // any nonzero value loads
    ParameterRecord after;
    c->parameter[kRowGain](&after, h, 0);
    EXPECT_EQ(after.get_int(6), 0);
    destroy_effect(h);
}
