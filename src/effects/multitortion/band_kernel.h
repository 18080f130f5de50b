#pragma once
// The per-sample work of one band set of "Distortorton Plus": 16 band-pass
// filters, the fold-back curve and soft limiter per band, the optional second
// band-pass stage and the weighted band sum. Several bands run side by side
// in vectors; on x86-64 a wider variant is chosen when the processor has AVX2.
// Both give the same samples.
//
// Plain data and free functions only: the wide variant is compiled for
// another instruction set, so nothing here may be shared with the rest of
// the program as an inline function.
#include <cstdint>

namespace zestrano::band_kernel {

constexpr int kBands = 16;
constexpr double kFoldLevel = 200.0;     // L, 16-bit scale
constexpr double kLimiterSlope = 0.01f;  // e, stored as a float

// Coefficients and states hold float values (every stored value is rounded
// to float) in double storage, where the arithmetic runs.
struct alignas(64) BandState {
    double a0[kBands], a1[kBands], a2[kBands];                  // first bank
    double b0[kBands], b1[kBands], b2[kBands];                  // second stage
    double y1[kBands], y2[kBands];                              // first bank's previous outputs
    double sx1[kBands], sx2[kBands], sy1[kBands], sy2[kBands];  // second stage's previous inputs and outputs
    double x1, x2;  // previous inputs: the same input feeds every first-bank band
};

// What the window thread set, read once per block.
struct alignas(64) BandControls {
    double gain[kBands];       // equaliser gain per band
    double threshold[kBands];  // soft limiter threshold per band
    double second[kBands];     // 1 where the second stage runs, else 0
    double pass[kBands];       // where it does not: 1 passes the band, 0 silences it
};

enum Flags : unsigned { kFilter2 = 1, kLimiter = 2, kStandard = 4 };

// Runs `frames` samples (every `stride`-th float) through one set, in place.
using BlockFunction = void (*)(BandState&, const BandControls&, float* samples, std::int32_t frames,
                               std::int32_t stride);

// Runs a stereo block: left (even positions) through `left`, right through `right`.
using StereoFunction = void (*)(BandState& left, const BandControls& left_controls, BandState& right,
                                const BandControls& right_controls, float* samples, std::int32_t frames);

struct Kernels {
    const char* name;
    BlockFunction run[8];  // indexed by Flags
    StereoFunction run_stereo[8];
    double (*fold)(double);
};

const Kernels& portable_kernels();
// Null where the processor or the build has no AVX2.
const Kernels* avx2_kernels();
// The fastest that this processor runs.
const Kernels& best_kernels();

}  // namespace zestrano::band_kernel
