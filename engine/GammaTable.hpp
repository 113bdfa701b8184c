#pragma once

#include "platform/displays/DisplayTypes.hpp"

#include <cstdint>
#include <optional>
#include <vector>

namespace noctavo {

// A display's gamma transfer table: per-channel transfer values, the number of entries the
// window server uses, and the brightness the table was scaled for (absent for a captured
// table and for the linear one). The captured, calibrated table is the source of every
// scaled copy, so the picture darkens while keeping its calibration.
struct GammaTable {
    std::vector<float> red;
    std::vector<float> green;
    std::vector<float> blue;
    uint32_t samples = 0;
    std::optional<double> brightness;

    bool operator==(const GammaTable&) const = default;

    // The display's current table: 256 entries per channel whatever it reports, and the
    // reported sample count (0 when the table cannot be read).
    static GammaTable capture(platform::displays::DisplayID id);
    // The identity ramp: 257 entries 0, 1/256, ..., 1 with 256 samples in use.
    static const GammaTable& linear();

    // No samples, or every entry of every channel zero.
    bool isZero() const;
    // Every entry multiplied by 0.08 + 0.92 × b^0.8 (32-bit arithmetic).
    GammaTable adjust(double brightness) const;
    // The same into `scaled`, reusing its lists: no allocation once they have this table's
    // lengths (the brightness path runs on every key press and slider step).
    void adjust(double brightness, GammaTable& scaled) const;
    // Writes the table. A zero table (unless forced) is logged and replaced by the linear
    // table, which is written instead; the result then is false.
    bool apply(platform::displays::DisplayID id, bool force = false) const;
};

// (max − min) × x^gamma + min for x from `from` through `through` by `by`, the i-th x computed
// as from + i × by in one fused multiply-add.
std::vector<float> gammaRamp(float from, float through, float by, float min, float max,
                             float gamma);

} // namespace noctavo
