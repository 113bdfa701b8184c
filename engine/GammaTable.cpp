/*
 * Reads, scales and writes display gamma transfer tables through the display services, and builds
 * value ramps. A captured table is scaled into copies by adjust. Apply writes a table unless it is
 * all zero; in that case the linear ramp is written instead.
 */
#include "engine/GammaTable.hpp"

#include "foundation/Logger.hpp"
#include "foundation/NumberMapping.hpp"
#include "platform/displays/DisplayServices.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace noctavo {

using platform::displays::DisplayServices;
using platform::displays::kGammaTableCapacity;

GammaTable GammaTable::capture(platform::displays::DisplayID id) {
    GammaTable table;
    // The buffers are sized to full capacity before the read so the service can fill that many
    // entries; count reports how many it uses.
    table.red.assign(kGammaTableCapacity, 0.f);
    table.green.assign(kGammaTableCapacity, 0.f);
    table.blue.assign(kGammaTableCapacity, 0.f);
    uint32_t count = 0;
    DisplayServices::shared().getTransferTable(id, kGammaTableCapacity, table.red.data(),
                                               table.green.data(), table.blue.data(), count);
    table.samples = count;
    return table;
}

const GammaTable& GammaTable::linear() {
    static const auto* table = [] {
        // From 0 through 1 in steps of 1/256 gives 257 values; with min 0, max 1 and gamma 1, each
        // value is just x.
        auto ramp = gammaRamp(0, 1, 0.00390625f, 0, 1, 1);
        // Allocated once and never freed, so the returned reference stays valid for the whole
        // process.
        return new GammaTable{ramp, ramp, ramp, 256, std::nullopt};
    }();
    return *table;
}

bool GammaTable::isZero() const {
    auto allZero = [](const std::vector<float>& channel) {
        return std::all_of(channel.begin(), channel.end(), [](float v) { return v == 0.f; });
    };
    return samples == 0 || (allZero(red) && allZero(green) && allZero(blue));
}

GammaTable GammaTable::adjust(double b) const {
    GammaTable scaled;
    adjust(b, scaled);
    return scaled;
}

void GammaTable::adjust(double b, GammaTable& scaled) const {
    // Example: b = 0.5 gives p ≈ 0.574 and, mapped from 0..1 onto 0.08..1, a factor ≈ 0.608; b = 0
    // gives 0.08.
    const float p = std::pow(static_cast<float>(b), 0.8f);
    const float factor = kelvara::mapNumber(p, 0.f, 1.f, 0.08f, 1.f);
    auto scale = [factor](const std::vector<float>& channel, std::vector<float>& into) {
        // Resizing a reused target to the source length keeps its existing capacity.
        into.resize(channel.size());
        std::transform(channel.begin(), channel.end(), into.begin(),
                       [factor](float v) { return v * factor; });
    };
    scale(red, scaled.red);
    scale(green, scaled.green);
    scale(blue, scaled.blue);
    scaled.samples = samples;
    scaled.brightness = b;
}

bool GammaTable::apply(platform::displays::DisplayID id, bool force) const {
    if (!force && isZero()) {
        kelvara::log.critical("Zero gamma table: samples=" + std::to_string(samples));
        // The linear ramp has nonzero samples, so this unforced write goes straight through
        // without coming back here.
        linear().apply(id, false);
        return false;
    }
    DisplayServices::shared().setTransferTable(id, samples, red.data(), green.data(), blue.data());
    return true;
}

std::vector<float> gammaRamp(float from, float through, float by, float min, float max,
                             float gamma) {
    std::vector<float> values;
    for (int i = 0;; ++i) {
        const float x = std::fma(static_cast<float>(i), by, from);
        // The sign of by picks the end test, so a negative by counts down to through.
        if (by > 0 ? x > through : x < through) {
            break;
        }
        values.push_back((max - min) * std::pow(x, gamma) + min);
    }
    return values;
}

} // namespace noctavo
