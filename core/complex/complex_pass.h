// The complex means' passes over every sample (the extrema scans and the
// walks of the envelopes), built twice on x86-64 ELF systems: for
// processors with AVX2 and for any other, the loader picking one. The lanes
// stay two doubles wide; the AVX2 build gains the three-operand forms,
// which spare the register copies the two-lane arithmetic is full of. Both
// compute the same operations on the same values, so give the same bits.
// Not under ThreadSanitizer, whose runtime is not up yet when the loader
// runs the choosing code; clang refuses `flatten` on a cloned function.
#ifndef EMD_CORE_COMPLEX_COMPLEX_PASS_H
#define EMD_CORE_COMPLEX_COMPLEX_PASS_H

#if defined(__x86_64__) && defined(__ELF__) && defined(__clang__) && !defined(__SANITIZE_THREAD__)
#define EMD_COMPLEX_PASS __attribute__((target_clones("avx2", "default")))
#elif defined(__x86_64__) && defined(__ELF__) && defined(__GNUC__) && !defined(__SANITIZE_THREAD__)
#define EMD_COMPLEX_PASS __attribute__((flatten, target_clones("avx2", "default")))
#else
#define EMD_COMPLEX_PASS
#endif

#endif  // EMD_CORE_COMPLEX_COMPLEX_PASS_H
