#pragma once

#include "platform/displays/DisplayTypes.hpp"
#include "platform/sim/DisplaySetup.hpp"

#include <cstdint>
#include <string>

namespace platform::sim {

// What makes a plugged display the same display again after an unplug or a restart, as a
// real window server tells displays apart: vendor, model and serial number, and the name
// when there is no serial number. Two displays plugged at once with the same identity are
// told apart by their instance number (1 for the first).
class DisplayIdentity {
public:
    DisplayIdentity(const DisplaySetup& spec, int instance);

    const std::string& key() const { return key_; }
    // The same in every process: the ID the display asks for (1 to 99999) and its UUID.
    displays::DisplayID preferredID() const;
    std::string uuid() const;
    // A number in [0, 1) that sets the display's own calibration curve.
    double calibrationSeed() const;

private:
    std::string key_;
    uint64_t hash_;
    uint32_t vendor_, model_, serial_;
};

} // namespace platform::sim
