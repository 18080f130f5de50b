#pragma once
// The catalogue of effects: a fixed table of rows, each a display name and
// three entry points. The row number is what slots and preset files store.
#include <cstdint>

#include "engine/effect.h"

namespace zestrano {

struct EffectCatalogue {
    static constexpr int kRows = 32;
    static constexpr int kNameBytes = 256;

    std::int32_t count = -1;  // index of the last filled row; negative = no effects
    char names[kRows][kNameBytes] = {};
    ProcessEntry process[kRows] = {};
    CreateEntry create[kRows] = {};
    ParameterEntry parameter[kRows] = {};
};

// Writes the 14 rows and count = 13; every call writes the same content.
// Defined beside the effects (src/effects/catalogue.cpp), which sit above the engine.
EffectCatalogue* FillCatalogue();

// Row numbers, in catalogue order.
enum EffectRow : std::int32_t {
    kRowEmpty = 0,
    kRowNoiseGate = 1,
    kRowEq = 2,
    kRowCompresor = 3,
    kRowDistortionSimple = 4,
    kRowDistortortonPlus = 5,
    kRowDistortionSoftHard = 6,
    kRowReverberator = 7,
    kRowDelay = 8,
    kRowFlanger = 9,
    kRowWah = 10,
    kRowPlayback = 11,
    kRowRecord = 12,
    kRowGain = 13,
};

}  // namespace zestrano
