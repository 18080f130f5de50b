#pragma once
// An effect as the catalogue creates it: constructed, then its create defaults.
#include <memory>

namespace zestrano::test {

template <class T>
std::unique_ptr<T> fresh_effect() {
    auto effect = std::make_unique<T>();
    effect->write_create_defaults();
    return effect;
}

}  // namespace zestrano::test
