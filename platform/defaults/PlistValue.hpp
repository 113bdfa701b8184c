/*
 * Declares the property-list value kept by the defaults store. It is a variant over booleans,
 * whole and floating numbers, text, raw bytes (Data), seconds since 1970 (Date), arrays and
 * string-keyed dictionaries, with typed access through getIf.
 */
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace platform::defaults {

struct Data {
    std::vector<uint8_t> bytes;
    bool operator==(const Data&) const = default;
};

struct Date {
    double secondsSince1970 = 0;
    bool operator==(const Date&) const = default;
};

// A property-list value: what the user-defaults store keeps. A whole number is an int64_t, or
// a uint64_t beyond the largest int64_t only, so that each has one form.
class PlistValue {
public:
    using Array = std::vector<PlistValue>;
    using Dictionary = std::map<std::string, PlistValue>;
    using Storage =
        std::variant<bool, int64_t, uint64_t, double, std::string, Data, Date, Array, Dictionary>;

    PlistValue() : storage_(false) {}
    PlistValue(bool v) : storage_(v) {}
    // An int argument would otherwise match the int64_t, uint64_t, double and bool constructors
    // equally, and the call would be ambiguous.
    PlistValue(int v) : storage_(int64_t{v}) {}
    PlistValue(int64_t v) : storage_(v) {}
    // 5u is stored as int64_t 5; only values of 2^63 and above stay uint64_t.
    PlistValue(uint64_t v)
        : storage_(std::in_range<int64_t>(v) ? Storage(static_cast<int64_t>(v)) : Storage(v)) {}
    PlistValue(double v) : storage_(v) {}
    // Without this constructor, a string literal would pick bool, since a standard conversion
    // outranks the user-defined one to std::string.
    PlistValue(const char* v) : storage_(std::string(v)) {}
    PlistValue(std::string v) : storage_(std::move(v)) {}
    PlistValue(Data v) : storage_(std::move(v)) {}
    PlistValue(Date v) : storage_(v) {}
    PlistValue(Array v) : storage_(std::move(v)) {}
    PlistValue(Dictionary v) : storage_(std::move(v)) {}

    template <class T>
    const T* getIf() const {
        return std::get_if<T>(&storage_);
    }
    template <class T>
    T* getIf() {
        return std::get_if<T>(&storage_);
    }
    const Storage& storage() const { return storage_; }
    // Two values are equal only when they hold the same alternative with equal contents, so
    // int64_t 1 differs from double 1.0.
    bool operator==(const PlistValue&) const = default;

private:
    Storage storage_;
};

} // namespace platform::defaults
