#pragma once

#include <cstddef>  // defines __GLIBC__ where it applies

// A function that counts bits in bulk is built twice on x86-64 when the build may not assume the
// popcnt instruction: once with it, once without, and the loader picks one for the CPU it runs
// on. Without it std::popcount is a call into libgcc a count. Elsewhere (other CPUs, a build
// with popcnt enabled, a C library without the loader's support) it is built once, and
// std::popcount is already the best the target has.
#if defined(__x86_64__) && !defined(__POPCNT__) && defined(__GLIBC__) && \
    (defined(__GNUC__) || defined(__clang__))
// Plain functions only: clang multiversions neither templates nor members.
#define TENFOLD_COUNTS_BITS __attribute__((target_clones("popcnt", "default")))
#else
#define TENFOLD_COUNTS_BITS
#endif
