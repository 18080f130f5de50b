#pragma once
// The centre-50 gain law shared by every effect: a control position 0..100
// maps to a factor from 1/11 (position 0) through 1 (50) to 11 (100).

namespace zestrano {

// Factor for position p, computed in double and rounded to float.
float centre50_gain(float p) noexcept;

// Applies the law only for 0 <= p < 101; otherwise leaves `factor` as it was.
// Returns true when the factor was written.
template <class Field>
bool apply_centre50_gain(Field& factor, float p) noexcept {
    if (!(p >= 0.0f && p < 101.0f)) return false;
    factor = centre50_gain(p);
    return true;
}

}  // namespace zestrano
