#pragma once
// A small random generator of our own, so that a seed gives the same chart
// with every standard library.

#include <cstdint>

class TSplitMix64 {
public:
    explicit TSplitMix64(uint64_t seed) : FState(seed) {}
    uint64_t Next()
    {
        uint64_t z = (FState += 0x9E3779B97F4A7C15u);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
        return z ^ (z >> 31);
    }
    // Uniform in [0, 1).
    double Unit() { return double(Next() >> 11) * 0x1.0p-53; }

private:
    uint64_t FState;
};
