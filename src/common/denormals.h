#pragma once
// Flushes denormal floats to zero for the lifetime of the guard and restores
// the caller's floating-point mode afterwards. Decaying filters and feedback
// lines otherwise slow down by two orders of magnitude on silence.
#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#endif

namespace zestrano {

class DenormalGuard {
public:
    DenormalGuard() noexcept {
#if defined(__SSE__) || defined(__x86_64__)
        saved_ = _mm_getcsr();
        _mm_setcsr(saved_ | 0x8040u);  // FTZ (bit 15) and DAZ (bit 6)
#elif defined(__aarch64__)
        __asm__ volatile("mrs %0, fpcr" : "=r"(saved_));
        const unsigned long long fz = saved_ | (1ull << 24);
        __asm__ volatile("msr fpcr, %0" : : "r"(fz));
#endif
    }
    ~DenormalGuard() {
#if defined(__SSE__) || defined(__x86_64__)
        _mm_setcsr(saved_);
#elif defined(__aarch64__)
        __asm__ volatile("msr fpcr, %0" : : "r"(saved_));
#endif
    }
    DenormalGuard(const DenormalGuard&) = delete;
    DenormalGuard& operator=(const DenormalGuard&) = delete;

private:
#if defined(__aarch64__)
    unsigned long long saved_ = 0;
#else
    unsigned saved_ = 0;
#endif
};

}  // namespace zestrano
