#pragma once

// Arbitrary fuzz bytes read as typed values, front to back. Running out of bytes is not an
// error: every read then answers its smallest value (false, 0, the first entry, "").
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>

class FuzzInput {
public:
    FuzzInput(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    size_t remainingBytes() const { return size_ - position_; }

    bool readBool() { return (readByte() & 1) != 0; }

    template <class Integer>
    Integer readIntegral() {
        static_assert(std::is_integral_v<Integer>);
        std::make_unsigned_t<Integer> bits = 0;
        const size_t n = std::min(sizeof bits, remainingBytes());
        std::memcpy(&bits, data_ + position_, n);
        position_ += n;
        return static_cast<Integer>(bits);
    }

    // A value from min to max, both included.
    template <class Integer>
    Integer readIntegralInRange(Integer min, Integer max) {
        using Unsigned = std::make_unsigned_t<Integer>;
        const Unsigned span = static_cast<Unsigned>(max) - static_cast<Unsigned>(min);
        const Unsigned raw = readIntegral<Unsigned>();
        const Unsigned offset = span == static_cast<Unsigned>(-1) ? raw : raw % (span + 1);
        return static_cast<Integer>(static_cast<Unsigned>(min) + offset);
    }

    // Up to maxLength bytes; a length byte says how many.
    std::string readString(size_t maxLength) {
        // The length byte is read first: it is no longer there to be taken as text.
        const size_t wanted = readByte() % (maxLength + 1);
        const size_t length = std::min(wanted, remainingBytes());
        std::string text(reinterpret_cast<const char*>(data_ + position_), length);
        position_ += length;
        return text;
    }

    template <class T, size_t N>
    const T& pick(const T (&values)[N]) {
        return values[readIntegralInRange<size_t>(0, N - 1)];
    }

private:
    uint8_t readByte() { return remainingBytes() > 0 ? data_[position_++] : 0; }

    const uint8_t* data_;
    size_t size_;
    size_t position_ = 0;
};
