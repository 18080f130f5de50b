#include "ui/led_meter.h"

#include <gtest/gtest.h>

using zestrano::ui::Led;
using zestrano::ui::led_states;

namespace {
// Counts of lit LEDs per colour.
struct Lit {
    int first, second, third;
    bool operator==(const Lit&) const = default;
};
Lit count(const std::vector<Led>& states) {
    Lit lit{0, 0, 0};
    for (Led s : states) {
        lit.first += s == Led::First;
        lit.second += s == Led::Second;
        lit.third += s == Led::Third;
    }
    return lit;
}
}  // namespace

TEST(LedMeter, LitLedsAndTheirColours) {
    struct Case {
        int min, max, second, third, value;
        Lit lit;
    };
    const Case cases[] = {
        {0, 100, 75, 90, 0, {0, 0, 0}},    {0, 100, 75, 90, 50, {15, 0, 0}},
        {0, 100, 75, 90, 80, {23, 1, 0}},                                   // LED 23 starts at 76.7
        {0, 100, 75, 90, 100, {23, 4, 3}},                                  // 90 is where LED 27 starts
        {0, 100, 75, 90, 250, {23, 4, 3}},                                  // above the maximum: full
        {0, 100, 75, 90, -5, {0, 0, 0}},   {0, 50, 7, 35, 50, {5, 16, 9}},  // latency: aqua from 7, red from 35
        {0, 50, 7, 45, 50, {5, 22, 3}},                                     // the red part follows the limit
        {0, 50, 7, 35, 20, {5, 7, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.min << ".." << c.max << " at " << c.value);
        const auto states = led_states(c.min, c.max, c.second, c.third, 30, c.value);
        ASSERT_EQ(states.size(), 30u);
        EXPECT_EQ(count(states), c.lit);
        // Lit LEDs come first, in rising colour order.
        for (std::size_t i = 1; i < states.size(); ++i) {
            if (states[i] != Led::Off) {
                EXPECT_GE(static_cast<int>(states[i]), static_cast<int>(states[i - 1]));
            }
        }
    }
}
