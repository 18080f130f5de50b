/*
 * Maps a position to a gain: p=75 gives (75-50)/5+1 = 6, p=25 gives 1/6.
 */
#include "common/gain_law.h"

namespace zestrano {

float centre50_gain(float p) noexcept {
    const double x = p;
    if (x >= 50.0) return static_cast<float>((x - 50.0) / 5.0 + 1.0);
    return static_cast<float>(1.0 / ((50.0 - x) / 5.0 + 1.0));
}

}  // namespace zestrano
