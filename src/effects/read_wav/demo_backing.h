#pragma once
// demo1.wav, the backing loop that "Playback wav file" plays on a first
// start: four bars of drums and bass in E at 120 beats per minute, synthesized
// here, 48 kHz 16-bit stereo PCM. The loop is seamless: every sound has died
// away before the loop starts again.
#include <cstddef>
#include <vector>

namespace zestrano {

constexpr int kDemoBackingRate = 48000;  // Hz

// The whole file, header and samples, a few seconds long.
std::vector<std::byte> demo_backing_wav();

}  // namespace zestrano
