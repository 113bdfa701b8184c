#pragma once

#include <variant>

namespace kelvara {

// A boxed floating-point number (`NSNumber`) that remembers whether it holds a 32-bit or a
// 64-bit float, so a value boxed as a Float reads back bit for bit as that Float and is
// never mistaken for the Double nearest to it.
class Number {
public:
    enum class Kind { float32, float64 };

    explicit Number(float value) : value_(value) {}
    explicit Number(double value) : value_(value) {}

    Kind kind() const {
        return std::holds_alternative<float>(value_) ? Kind::float32 : Kind::float64;
    }
    // The value as a 32-bit float: exact for a float32, the nearest float for a float64.
    float floatValue() const {
        return std::visit([](auto v) { return static_cast<float>(v); }, value_);
    }
    // The value as a 64-bit float: an exact widening for a float32.
    double doubleValue() const {
        return std::visit([](auto v) { return static_cast<double>(v); }, value_);
    }

    // Equal when both hold the same kind of float with the same value.
    bool operator==(const Number&) const = default;

private:
    std::variant<float, double> value_;
};

} // namespace kelvara
