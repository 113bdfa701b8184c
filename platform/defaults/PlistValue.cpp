/*
 * Converts a PlistValue to and from JSON text through nlohmann::json. Data and Date, which JSON
 * lacks, become objects with one tag key: "$data" holding lowercase hex, "$date" holding seconds.
 * toJSON always yields text. fromJSON gives nothing when the text does not parse or when any
 * nested element has no property-list form, so one such element loses the whole value.
 */
#include "platform/defaults/PlistValue.hpp"

#include <nlohmann/json.hpp>

namespace platform::defaults {

namespace {

using nlohmann::json;

constexpr const char* kDataTag = "$data";
constexpr const char* kDateTag = "$date";

// Writes two lowercase hex digits per byte, high nibble first: byte 167 gives 'a' (167 >> 4 = 10),
// then '7' (167 & 15).
std::string hex(const std::vector<uint8_t>& bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    for (uint8_t byte : bytes) {
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text;
}

// Accepts only what hex() writes: an odd length, or any character outside 0-9 and a-f (uppercase
// included), gives nothing.
std::optional<std::vector<uint8_t>> unhex(const std::string& text) {
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        return -1;
    };
    if (text.size() % 2 != 0) {
        return std::nullopt;
    }
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < text.size(); i += 2) {
        int high = nibble(text[i]), low = nibble(text[i + 1]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        bytes.push_back(static_cast<uint8_t>(high << 4 | low));
    }
    return bytes;
}

json toJson(const PlistValue& value) {
    return std::visit(
        [](const auto& v) -> json {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, Data>) {
                return json{{kDataTag, hex(v.bytes)}};
            } else if constexpr (std::is_same_v<V, Date>) {
                return json{{kDateTag, v.secondsSince1970}};
            } else if constexpr (std::is_same_v<V, PlistValue::Array>) {
                json array = json::array();
                for (const auto& item : v)
                    array.push_back(toJson(item));
                return array;
            } else if constexpr (std::is_same_v<V, PlistValue::Dictionary>) {
                json object = json::object();
                for (const auto& [key, item] : v)
                    object[key] = toJson(item);
                return object;
            } else {
                return json(v);
            }
        },
        value.storage());
}

std::optional<PlistValue> fromJson(const json& j) {
    switch (j.type()) {
    case json::value_t::boolean:
        return PlistValue(j.get<bool>());
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
        // An unsigned number above the largest int64_t fails the read. Smaller ones become
        // int64_t, so each whole number keeps one form.
        if (j.is_number_unsigned() && j.get<uint64_t>() > uint64_t(INT64_MAX))
            return std::nullopt;
        return PlistValue(j.get<int64_t>());
    case json::value_t::number_float:
        return PlistValue(j.get<double>());
    case json::value_t::string:
        return PlistValue(j.get<std::string>());
    case json::value_t::array: {
        PlistValue::Array array;
        for (const auto& item : j) {
            auto value = fromJson(item);
            if (!value)
                return std::nullopt;
            array.push_back(std::move(*value));
        }
        return PlistValue(std::move(array));
    }
    case json::value_t::object: {
        // Only an object whose single key is a tag reads as data or a date. A "$data" whose text
        // is not valid hex fails the whole read. A "$date" that is not a number falls through and
        // reads as a dictionary.
        if (j.size() == 1 && j.contains(kDataTag) && j[kDataTag].is_string()) {
            auto bytes = unhex(j[kDataTag].get<std::string>());
            return bytes ? std::optional<PlistValue>(Data{*bytes}) : std::nullopt;
        }
        if (j.size() == 1 && j.contains(kDateTag) && j[kDateTag].is_number()) {
            // A date written as a whole number is read as a double as well.
            return PlistValue(Date{j[kDateTag].get<double>()});
        }
        PlistValue::Dictionary dictionary;
        for (const auto& [key, item] : j.items()) {
            auto value = fromJson(item);
            if (!value)
                return std::nullopt;
            dictionary.emplace(key, std::move(*value));
        }
        return PlistValue(std::move(dictionary));
    }
    default:
        return std::nullopt;
    }
}

} // namespace

std::string PlistValue::toJSON() const {
    // The text is indented by two spaces per level.
    return toJson(*this).dump(2);
}

std::optional<PlistValue> PlistValue::fromJSON(const std::string& text) {
    // With exceptions off, malformed text yields a discarded value instead of throwing.
    json parsed = json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (parsed.is_discarded()) {
        return std::nullopt;
    }
    return fromJson(parsed);
}

} // namespace platform::defaults
