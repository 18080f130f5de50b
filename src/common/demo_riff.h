#pragma once
// The demo riff: a short DI-style electric guitar phrase that the program
// synthesizes itself (plucked strings), mono, for demos and the built-in input.
#include <vector>

namespace zestrano {

constexpr int kDemoRiffRate = 48000;  // Hz

// Samples in [-1, 1), peak about 0.5 (a guitar straight into the sound card).
std::vector<float> synthesize_demo_riff(int rate = kDemoRiffRate);

}  // namespace zestrano
