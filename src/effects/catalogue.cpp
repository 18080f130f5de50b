// The catalogue rows in their fixed order. The row number is stored in
// preset files, so rows are never reordered.
#include <cstring>

#include "effects/comptortion/comptortion.h"
#include "effects/delay/delay.h"
#include "effects/distortion1/distortion1.h"
#include "effects/eq8/eq8.h"
#include "effects/flanger/flanger.h"
#include "effects/gain/gain.h"
#include "effects/limiter/limiter.h"
#include "effects/multitortion/multitortion.h"
#include "effects/noise_gate/noise_gate.h"
#include "effects/read_wav/read_wav.h"
#include "effects/record_wav/record_wav.h"
#include "effects/reverb/reverb.h"
#include "effects/wah/wah.h"
#include "engine/catalogue.h"

namespace zestrano {

namespace {

// One catalogue entry; FillCatalogue copies its name and three entry points into the catalogue's
// parallel arrays at the row's index.
struct Row {
    const char* name;
    ProcessEntry process;
    CreateEntry create;
    ParameterEntry parameter;
};

// Row 0, the selection placeholder: every entry point is an empty entry.
constexpr Row kEmpty{"--- select ---", &empty_process_entry, &empty_create_entry, &empty_parameter_entry};

// A row whose effect class has not been added yet behaves as the empty row.
constexpr Row pending(const char* name) {
    return {name, &empty_process_entry, &empty_create_entry, &empty_parameter_entry};
}

// Process must be a member of T taking frames, rate, channels and samples and returning int32, the
// signature every listed effect's handler has.
template <class T, std::int32_t (T::*Process)(std::int32_t, std::int32_t, std::int32_t, float*)>
constexpr Row row(const char* name) {
    return {name, &process_entry<T, Process>, &create_entry<T>, &parameter_entry<T>};
}

// Each row's array index is its row number. The playback row is spelled out in full because it
// pairs TReadWav's process and create entries with the empty parameter entry.
const Row kRows[] = {
    kEmpty,
    row<Tnoise_gate_form, &Tnoise_gate_form::noise_gate>("noise gate"),
    row<TEQ8_form, &TEQ8_form::EQ8_dsp>("EQ (8 bands) + Filters"),
    row<TCompTortion_form, &TCompTortion_form::CompTortion>("Distortion-Compresor"),
    row<Tlimiter_form, &Tlimiter_form::limiter>("Distortion (Simple)"),
    row<TMultiTortion_form, &TMultiTortion_form::MultiTortion>("Distortorton Plus"),
    row<TDistortion1_form, &TDistortion1_form::distortion1>("Distortion (Soft/Hard)"),
    row<Treverb_form, &Treverb_form::rever>("Reverberator"),
    row<TDelay_form, &TDelay_form::Delay>("Delay"),
    row<Tflanger_form, &Tflanger_form::flanger>("Flanger / Chorus"),
    row<Twah_form, &Twah_form::wah>("wah"),
    {"Playback wav file", &process_entry<TReadWav, &TReadWav::Read_wav_file>, &create_entry<TReadWav>,
     &empty_parameter_entry},
    row<TRecord_wav_form, &TRecord_wav_form::Record_wav>("Record wav"),
    row<Tgain_form, &Tgain_form::gain>("Gain"),
};

// FillCatalogue writes into this one static object, so each call refills the same catalogue and
// returns the same pointer.
EffectCatalogue catalogue;

}  // namespace

EffectCatalogue* FillCatalogue() {
    // Counts every row, the empty one included; with these rows n is 14.
    constexpr int n = static_cast<int>(sizeof kRows / sizeof kRows[0]);
    for (int i = 0; i < n; ++i) {
        // Clearing the slot first and copying at most kNameBytes - 1 characters leaves each name
        // null-terminated, cutting off longer ones.
        std::memset(catalogue.names[i], 0, EffectCatalogue::kNameBytes);
        std::strncpy(catalogue.names[i], kRows[i].name, EffectCatalogue::kNameBytes - 1);
        catalogue.process[i] = kRows[i].process;
        catalogue.create[i] = kRows[i].create;
        catalogue.parameter[i] = kRows[i].parameter;
    }
    // The count leaves out the empty row, so 14 filled rows give a count of 13 selectable effects.
    catalogue.count = n - 1;
    return &catalogue;
}

}  // namespace zestrano
