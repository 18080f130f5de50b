#pragma once
// The contract of every effect: one class that is its editor window (a Form
// with its controls) and its processing state, reached by the engine through
// three plain entry points that take an EffectHandle.
#include <cstdint>
#include <type_traits>

#include "controls/form.h"
#include "engine/parameter_record.h"

namespace zestrano {

class Effect : public Form {
public:
    using Form::Form;
    // Fills the record from the current settings.
    virtual void get_parameters(ParameterRecord& record) = 0;
    // Applies a record: sets fields and controls, whose handlers run as if the
    // user had moved them.
    virtual void put_parameters(const ParameterRecord& record) = 0;
    // Signal-processing defaults written right after construction, where they
    // differ from what the window's creation left.
    virtual void write_create_defaults() {}
};

// The small heap cell a handle points to; it holds the effect object.
struct EffectCell {
    Effect* object = nullptr;
};
using EffectHandle = EffectCell*;

// frames, sampling frequency (Hz), channels (1 = mono, else stereo), samples.
using ProcessEntry = std::int32_t (*)(std::int32_t, std::int32_t, std::int32_t, float*, EffectHandle);
using CreateEntry = EffectHandle (*)();
// direction 0 = get, any other value = put.
using ParameterEntry = void (*)(ParameterRecord*, EffectHandle, std::int32_t);

// The entry points of the empty row: nothing to process, create or store.
std::int32_t empty_process_entry(std::int32_t, std::int32_t, std::int32_t, float*, EffectHandle);
EffectHandle empty_create_entry();
void empty_parameter_entry(ParameterRecord*, EffectHandle, std::int32_t);

template <class T, std::int32_t (T::*Process)(std::int32_t, std::int32_t, std::int32_t, float*)>
std::int32_t process_entry(std::int32_t frames, std::int32_t rate, std::int32_t channels, float* samples,
                           EffectHandle handle) {
    if (handle && handle->object) (static_cast<T*>(handle->object)->*Process)(frames, rate, channels, samples);
    return 0;
}

template <class T>
EffectHandle create_entry() {
    static_assert(std::is_base_of_v<Effect, T>);
    auto* cell = new EffectCell;
    cell->object = new T();
    cell->object->write_create_defaults();
    return cell;
}

template <class T>
void parameter_entry(ParameterRecord* record, EffectHandle handle, std::int32_t direction) {
    if (!record || !handle || !handle->object) return;
    if (direction == 0)
        handle->object->get_parameters(*record);
    else
        handle->object->put_parameters(*record);
}

// Hides, closes and destroys the object in the cell and frees the cell.
void destroy_effect(EffectHandle handle);

}  // namespace zestrano
