/*
 * Pins the centre-50 gain law: position 50 gives unity, 45 and 55 give 0.5 and 2, and the ends 0
 * and 100 give 1/11 and 11. apply_centre50_gain returns false and leaves the factor alone for
 * positions it rejects.
 */
#include <gtest/gtest.h>

#include "common/gain_law.h"

using namespace zestrano;

TEST(GainLaw, CentreFiftyValues) {
    struct Case {
        float p, factor;
    };
    const Case cases[] = {{0, 1.0f / 11.0f}, {45, 0.5f}, {50, 1.0f}, {55, 2.0f}, {100, 11.0f}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(centre50_gain(c.p), c.factor) << c.p;
}

TEST(GainLaw, PositionsOutsideTheRangeLeaveTheFactor) {
    float factor = 3.0f;
    EXPECT_FALSE(apply_centre50_gain(factor, 101.0f));
    EXPECT_FALSE(apply_centre50_gain(factor, -1.0f));
    EXPECT_EQ(factor, 3.0f);
    // 100.5 is accepted while 101 is not, and it gives 11.1.
    EXPECT_TRUE(apply_centre50_gain(factor, 100.5f));
    EXPECT_FLOAT_EQ(factor, 11.1f);
}
