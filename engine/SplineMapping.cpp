/*
 * Converts a display's curve point to and from a short JSON text, and stores the points as a
 * dictionary of those texts keyed by display UUID. Decoding keeps each valid entry and reports the
 * others one by one, so one bad entry does not lose the rest.
 */
#include "engine/SplineMapping.hpp"

#include "platform/defaults/JsonPointer.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string_view>

namespace noctavo {

namespace {

char* append(char* at, std::string_view text) {
    return std::copy(text.begin(), text.end(), at);
}

// Returns nothing when the member is missing, not a number, not finite or outside 0...1: 0.75 is
// kept, while -0.2 and 1.5 are refused.
std::optional<float> unitMember(const nlohmann::json& object, const char* name) {
    auto found = object.find(name);
    if (found == object.end() || !found->is_number()) {
        return std::nullopt;
    }
    const auto value = static_cast<float>(found->get<double>());
    if (!std::isfinite(value) || value < 0 || value > 1) {
        return std::nullopt;
    }
    return value;
}

} // namespace

std::optional<std::string> SplineMapping::jsonText() const {
    if (!std::isfinite(average) || !std::isfinite(target)) {
        return std::nullopt;
    }
    // Made in one buffer, as a press records its point every time; each number is the
    // shortest text that reads back as the same 32-bit float.
    char text[64];
    // Two numbers of at most 15 characters each, plus the 22 fixed characters, fit in 64.
    char* const end = text + sizeof text;
    char* at = append(text, "{\"average\":");
    at = std::to_chars(at, end, average).ptr;
    at = append(at, ",\"target\":");
    at = std::to_chars(at, end, target).ptr;
    at = append(at, "}");
    return std::string(text, at);
}

std::optional<SplineMapping> SplineMapping::fromJSONText(const std::string& text) {
    // Wrapping the text in brackets and requiring exactly one object makes "{...},{...}" (two
    // elements) and a bare number fail. A parse error yields a discarded value instead of
    // throwing.
    auto parsed = nlohmann::json::parse("[" + text + "]", nullptr, false);
    if (parsed.is_discarded() || !parsed.is_array() || parsed.size() != 1 ||
        !parsed.front().is_object()) {
        return std::nullopt;
    }
    // Any other members of the object are ignored.
    auto average = unitMember(parsed.front(), "average");
    auto target = unitMember(parsed.front(), "target");
    if (!average || !target) {
        return std::nullopt;
    }
    return SplineMapping{*average, *target};
}

} // namespace noctavo

namespace platform::defaults {

PlistValue PlistCoding<noctavo::SplineMappings>::encode(const noctavo::SplineMappings& mappings) {
    PlistValue::Dictionary dictionary;
    // Entries whose point cannot be written are skipped, so the written dictionary may hold fewer
    // keys than the map.
    for (const auto& [uuid, mapping] : mappings) {
        if (auto entry = encodeEntry(uuid, mapping)) {
            dictionary.emplace(uuid, std::move(*entry));
        }
    }
    return dictionary;
}

std::optional<PlistValue>
PlistCoding<noctavo::SplineMappings>::encodeEntry(const std::string& uuid,
                                                  const noctavo::SplineMapping& mapping) {
    if (auto text = mapping.jsonText()) {
        return PlistValue(std::move(*text));
    }
    std::printf("invalidValue: the curve point of %s is not a finite number\n", uuid.c_str());
    return std::nullopt;
}

std::optional<noctavo::SplineMappings>
PlistCoding<noctavo::SplineMappings>::decode(const PlistValue& value, LeftOut* leftOut) {
    const auto* dictionary = value.getIf<PlistValue::Dictionary>();
    // A value that is not a dictionary drops the whole setting; inside a dictionary, each entry
    // stands alone.
    if (!dictionary) {
        return std::nullopt;
    }
    noctavo::SplineMappings mappings;
    for (const auto& [uuid, item] : *dictionary) {
        const auto* text = item.getIf<std::string>();
        if (auto mapping = text ? noctavo::SplineMapping::fromJSONText(*text) : std::nullopt) {
            mappings.emplace(uuid, *mapping);
        } else if (leftOut) {
            // Records the UUID as a pointer step, with the reason: the entry is not text at all,
            // or it is text that is no point. Without leftOut, bad entries are dropped silently.
            leftOut->push_back({jsonPointerStep(uuid), text ? LeftOutEntry::Why::unreadable
                                                            : LeftOutEntry::Why::wrongType});
        }
    }
    return mappings;
}

} // namespace platform::defaults
