#pragma once

#include "platform/defaults/LeftOut.hpp"
#include "platform/defaults/PlistValue.hpp"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace platform::defaults {

// How a typed key's value maps to a property-list value. decode() gives nothing for a value
// of the wrong type, so such a stored value reads as absent. A type of the product's own
// specialises this template.
template <class T>
struct PlistCoding;

template <>
struct PlistCoding<bool> {
    static PlistValue encode(bool v) { return v; }
    static std::optional<bool> decode(const PlistValue& v) {
        auto* b = v.getIf<bool>();
        return b ? std::optional(*b) : std::nullopt;
    }
};

template <class I>
requires(std::is_integral_v<I> && !std::is_same_v<I, bool>) struct PlistCoding<I> {
    static PlistValue encode(I v) { return PlistValue(static_cast<int64_t>(v)); }
    // A whole number beyond the type's range reads as one of the wrong type.
    static std::optional<I> decode(const PlistValue& v) {
        if (const auto* i = v.getIf<int64_t>(); i && std::in_range<I>(*i)) {
            return static_cast<I>(*i);
        }
        if (const auto* u = v.getIf<uint64_t>(); u && std::in_range<I>(*u)) {
            return static_cast<I>(*u);
        }
        return std::nullopt;
    }
};

template <class F>
requires std::is_floating_point_v<F>
struct PlistCoding<F> {
    static PlistValue encode(F v) { return PlistValue(static_cast<double>(v)); }
    static std::optional<F> decode(const PlistValue& v) {
        if (auto* d = v.getIf<double>())
            return static_cast<F>(*d);
        if (auto* i = v.getIf<int64_t>())
            return static_cast<F>(*i);
        if (auto* u = v.getIf<uint64_t>())
            return static_cast<F>(*u);
        return std::nullopt;
    }
};

template <>
struct PlistCoding<std::string> {
    static PlistValue encode(const std::string& v) { return v; }
    static std::optional<std::string> decode(const PlistValue& v) {
        auto* s = v.getIf<std::string>();
        return s ? std::optional(*s) : std::nullopt;
    }
};

template <class T>
struct PlistCoding<std::vector<T>> {
    static PlistValue encode(const std::vector<T>& v) {
        PlistValue::Array array;
        for (const auto& item : v)
            array.push_back(PlistCoding<T>::encode(item));
        return array;
    }
    static std::optional<std::vector<T>> decode(const PlistValue& v) {
        auto* array = v.getIf<PlistValue::Array>();
        if (!array)
            return std::nullopt;
        std::vector<T> result;
        for (const auto& item : *array) {
            auto decoded = PlistCoding<T>::decode(item);
            if (!decoded)
                return std::nullopt;
            result.push_back(std::move(*decoded));
        }
        return result;
    }
};

// A set is an array in no fixed order: an element of the wrong type is left out alone.
template <class T>
struct PlistCoding<std::set<T>> {
    static PlistValue encode(const std::set<T>& v) {
        return PlistCoding<std::vector<T>>::encode(std::vector<T>(v.begin(), v.end()));
    }
    static std::optional<std::set<T>> decode(const PlistValue& v, LeftOut* leftOut = nullptr) {
        auto* array = v.getIf<PlistValue::Array>();
        if (!array)
            return std::nullopt;
        std::set<T> result;
        for (size_t i = 0; i < array->size(); ++i) {
            if (auto decoded = PlistCoding<T>::decode((*array)[i])) {
                result.insert(std::move(*decoded));
            } else if (leftOut) {
                leftOut->push_back({"/" + std::to_string(i)});
            }
        }
        return result;
    }
};

template <class T>
struct PlistCoding<std::map<std::string, T>> {
    static PlistValue encode(const std::map<std::string, T>& v) {
        PlistValue::Dictionary dictionary;
        for (const auto& [key, item] : v)
            dictionary.emplace(key, PlistCoding<T>::encode(item));
        return dictionary;
    }
    // One entry as encode() writes it.
    static std::optional<PlistValue> encodeEntry(const std::string&, const T& item) {
        return PlistCoding<T>::encode(item);
    }
    // Entries that do not decode are dropped: one bad entry does not lose the others.
    static std::optional<std::map<std::string, T>> decode(const PlistValue& v) {
        auto* dictionary = v.getIf<PlistValue::Dictionary>();
        if (!dictionary)
            return std::nullopt;
        std::map<std::string, T> result;
        for (const auto& [key, item] : *dictionary) {
            if (auto decoded = PlistCoding<T>::decode(item))
                result.emplace(key, std::move(*decoded));
        }
        return result;
    }
};

} // namespace platform::defaults
