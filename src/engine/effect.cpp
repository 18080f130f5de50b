/*
 * Empty-row entry points that do nothing, and destroy_effect, which hides and closes the window
 * before deleting the object and cell.
 */
#include "engine/effect.h"

namespace zestrano {

std::int32_t empty_process_entry(std::int32_t, std::int32_t, std::int32_t, float*, EffectHandle) { return 0; }
EffectHandle empty_create_entry() { return nullptr; }
void empty_parameter_entry(ParameterRecord*, EffectHandle, std::int32_t) {}

void destroy_effect(EffectHandle handle) {
    if (!handle) return;
    if (Effect* object = handle->object) {
        object->Hide();
        object->Close();
        // The cell is cleared before the delete.
        handle->object = nullptr;
        delete object;
    }
    delete handle;
}

}  // namespace zestrano
