/*
 * Hashes a key made of vendor, model, serial, the name when the serial is 0 and the instance
 * number above 1, then takes the preferred ID, the UUID and the calibration seed from that one
 * hash, so each comes out the same for the same key in any process.
 */
#include "platform/sim/DisplayIdentity.hpp"

#include <cstdio>

namespace platform::sim {

namespace {

constexpr displays::DisplayID kIDRange = 99'999;

// FNV-1a: stable across processes and builds, unlike std::hash.
uint64_t stableHash(const std::string& text) {
    uint64_t hash = 0xcbf29ce484222325ULL;
    for (unsigned char c : text) {
        hash = (hash ^ c) * 0x100000001b3ULL;
    }
    return hash;
}

} // namespace

DisplayIdentity::DisplayIdentity(const DisplaySetup& spec, int instance)
    : vendor_(spec.vendor), model_(spec.model), serial_(spec.serial) {
    key_ = std::to_string(spec.vendor) + ":" + std::to_string(spec.model) + ":" +
           std::to_string(spec.serial);
    // Example: vendor 1, model 2, serial 0, name A and instance 2 give the key 1:2:0:A#2.
    if (spec.serial == 0) {
        key_ += ":" + spec.name;
    }
    if (instance > 1) {
        key_ += "#" + std::to_string(instance);
    }
    hash_ = stableHash(key_);
}

displays::DisplayID DisplayIdentity::preferredID() const {
    // The remainder runs from 0 to 99998, so the ID runs from 1 to 99999 and is never 0.
    return static_cast<displays::DisplayID>(hash_ % kIDRange) + 1;
}

std::string DisplayIdentity::uuid() const {
    char text[40];
    std::snprintf(text, sizeof text, "%08X-%04X-%04X-%04X-%012llX", vendor_, model_ & 0xFFFF,
                  (serial_ >> 16) & 0xFFFF, serial_ & 0xFFFF,
                  static_cast<unsigned long long>(hash_ & 0xFFFFFFFFFFFFULL));
    return text;
}

double DisplayIdentity::calibrationSeed() const {
    return static_cast<double>((hash_ >> 20) % 1000) / 1000.0;
}

} // namespace platform::sim
