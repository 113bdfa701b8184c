#pragma once

#include <cmath>

namespace bench {

// The step-th value of a sweep through [low, high] that never comes back to a value it gave:
// steps of the golden ratio's fraction, wrapped. Benchmarks that change a value take a new one
// each iteration, so that nothing kept from an earlier frame can stand in for the work.
inline double sweep(long step, double low, double high) {
    constexpr double kGoldenFraction = 0.6180339887498949;
    return low + (high - low) * std::fmod(static_cast<double>(step) * kGoldenFraction, 1.0);
}

} // namespace bench
