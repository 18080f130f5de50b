#pragma once
// Hot loops with long multiply-add chains get a fused multiply-add version
// that the loader picks on processors that have it. Sanitizer builds keep the
// plain version only: the loader runs the chooser before the sanitizer's
// runtime is ready, which crashes at start-up.
#if defined(ZESTRANO_PLAIN_DISPATCH) || defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ZESTRANO_FMA_CLONES
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define ZESTRANO_FMA_CLONES
#endif
#endif
#if !defined(ZESTRANO_FMA_CLONES)
#if defined(__x86_64__) && defined(__GNUC__)
#define ZESTRANO_FMA_CLONES __attribute__((target_clones("fma", "default")))
#else
#define ZESTRANO_FMA_CLONES
#endif
#endif
