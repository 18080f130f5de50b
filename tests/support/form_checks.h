#pragma once
// Checks of an editor window's description shared by the effect tests.
#include <vector>

#include "controls/form.h"

namespace zestrano::test {

struct SliderSpec {
    const char* name;
    int min, max, position;  // position after creation
    const char* label = nullptr;
};

// Each slider's range and creation position; with a label, the control placed
// right before the slider is a label with that caption, above it, shown or
// hidden together with it.
void expect_sliders(const Form& form, const std::vector<SliderSpec>& sliders);

// Every control lies inside the window's client area.
void expect_controls_inside(const Form& form);

}  // namespace zestrano::test
