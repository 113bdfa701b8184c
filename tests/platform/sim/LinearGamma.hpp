#pragma once

#include "platform/displays/DisplayServices.hpp"

#include <vector>

namespace platform::sim {

// Gives the display a straight table, from black to `factor` at the brightest input.
inline void setLinearGamma(displays::DisplayID id, float factor) {
    std::vector<float> table(256);
    for (size_t i = 0; i < table.size(); ++i) {
        table[i] = factor * static_cast<float>(i) / 255.0f;
    }
    displays::DisplayServices::shared().setTransferTable(id, 256, table.data(), table.data(),
                                                         table.data());
}

} // namespace platform::sim
