/*
 * Implements the shared form checks with gtest assertions. expect_sliders looks up each named
 * slider, compares its range and position, and for labelled sliders inspects the control just
 * before it in the form's control order. expect_controls_inside compares every control's right and
 * bottom edges with the client size.
 */
#include "support/form_checks.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace zestrano::test {

void expect_sliders(const Form& form, const std::vector<SliderSpec>& sliders) {
    const auto& controls = form.controls();
    for (const SliderSpec& c : sliders) {
        auto* s = form.find_as<Slider>(c.name);
        ASSERT_NE(s, nullptr) << c.name;
        EXPECT_EQ(s->min(), c.min) << c.name;
        EXPECT_EQ(s->max(), c.max) << c.name;
        EXPECT_EQ(s->position(), c.position) << c.name;
        if (!c.label) continue;
        const auto it = std::find(controls.begin(), controls.end(), s);
        // A slider that comes first in the control list has no control before it, so it cannot
        // carry a label.
        ASSERT_NE(it, controls.begin()) << c.name;
        auto* label = dynamic_cast<Label*>(*(it - 1));
        ASSERT_NE(label, nullptr) << c.name;
        EXPECT_EQ(label->caption(), c.label) << c.name;
        // A smaller top means the label sits above the slider.
        EXPECT_LT(label->bounds().top, s->bounds().top) << c.name;
        EXPECT_EQ(label->visible(), s->visible()) << c.name;
    }
}

void expect_controls_inside(const Form& form) {
    for (const Control* c : form.controls()) {
        const Bounds& b = c->bounds();
        EXPECT_LE(b.left + b.width, form.client_width()) << c->name();
        EXPECT_LE(b.top + b.height, form.client_height()) << c->name();
    }
}

}  // namespace zestrano::test
