#pragma once
// Loops over every pixel are built twice, for AVX2 and for the baseline
// x86-64, and the loader picks the one the processor runs: the program
// stays one portable binary and still gets wide vector code.

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define VECTOR_CLONES
#endif
