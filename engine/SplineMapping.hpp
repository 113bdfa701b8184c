#pragma once

#include "platform/defaults/PlistCoding.hpp"

#include <map>
#include <optional>
#include <string>

namespace noctavo {

// One user point of a display's brightness curve: the master brightness and the display's
// own brightness at the moment the user set the display apart from the master.
struct SplineMapping {
    float average = 0;
    float target = 0;

    bool operator==(const SplineMapping&) const = default;

    // The stored text: the compact JSON object, e.g. {"average":0.5,"target":0.25}.
    // Nothing for a member that is not finite (JSON has no form for it).
    std::optional<std::string> jsonText() const;
    // Reads the stored text; members in either order, both required, each finite and within
    // 0...1 (a point outside would drive a display's gamma table out of range).
    static std::optional<SplineMapping> fromJSONText(const std::string& text);
};

using SplineMappings = std::map<std::string, SplineMapping>;

// The most displays whose points the settings keep. A point takes under 90 bytes of the
// settings (a 36-character UUID and its text), so this many stay under a quarter of what the
// store takes under one key, and reading them at start stays quick. A display's first point
// beyond it first drops the points of displays that are not attached, in UUID order (the
// settings keep no date for a point, so which is oldest is not known): a press never loses
// its point because the settings are full.
inline constexpr size_t maxStoredSplineMappings = 10'000;

} // namespace noctavo

namespace platform::defaults {

// "brightnessSplineMapping": a dictionary from display UUID to the JSON text of one point.
// Entries that do not decode are dropped on reading, each alone and reported in `leftOut`:
// an entry that is not text, and a text that is not a point. Entries that cannot be encoded
// are reported on standard output and left out of the written dictionary.
template <>
struct PlistCoding<noctavo::SplineMappings> {
    static PlistValue encode(const noctavo::SplineMappings& mappings);
    static std::optional<noctavo::SplineMappings> decode(const PlistValue& value,
                                                         LeftOut* leftOut = nullptr);
    // One entry as encode() writes it; nothing (reported) when it is left out.
    static std::optional<PlistValue> encodeEntry(const std::string& uuid,
                                                 const noctavo::SplineMapping& mapping);
};

} // namespace platform::defaults
