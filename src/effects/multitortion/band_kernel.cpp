/*
 * Includes the same kernel source twice, each time in its own namespace with its own settings. The
 * first copy has two lanes and no target attribute. On x86-64 builds with GCC or Clang, a second
 * copy has four lanes and is compiled for AVX2. At run time the code picks one of the two tables.
 */
#include "effects/multitortion/band_kernel.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define ZESTRANO_AVX2_KERNEL 1
#endif

namespace zestrano::band_kernel {

namespace {

namespace portable {
#define KERNEL_LANES 2
#define KERNEL_TARGET
#define KERNEL_NAME "2-lanes"
#include "effects/multitortion/band_kernel.inc"
#undef KERNEL_LANES
#undef KERNEL_TARGET
#undef KERNEL_NAME
}  // namespace portable

#ifdef ZESTRANO_AVX2_KERNEL
namespace wide {
#define KERNEL_LANES 4
#define KERNEL_TARGET __attribute__((target("avx2")))
#define KERNEL_NAME "4-lanes-avx2"
// Rounds each of the four double lanes to float and back, so values stored by the wide variant
// stay float-rounded.
#define KERNEL_TO_FLOAT(v) ((Vec)_mm256_cvtps_pd(_mm256_cvtpd_ps((__m256d)(v))))
#include "effects/multitortion/band_kernel.inc"
#undef KERNEL_LANES
#undef KERNEL_TARGET
#undef KERNEL_NAME
#undef KERNEL_TO_FLOAT
}  // namespace wide
#endif

}  // namespace

const Kernels& portable_kernels() { return portable::kKernels; }

const Kernels* avx2_kernels() {
#ifdef ZESTRANO_AVX2_KERNEL
    // Also checks that the system saves the wide registers.
    if (__builtin_cpu_supports("avx2")) return &wide::kKernels;
#endif
    return nullptr;
}

const Kernels& best_kernels() {
    // The table is chosen on the first call and then kept. Without AVX2 the portable table is
    // used.
    static const Kernels& best = avx2_kernels() ? *avx2_kernels() : portable_kernels();
    return best;
}

}  // namespace zestrano::band_kernel
