/*
 * Wraps a value of any equality-comparable type in a shared immutable box, so that values of
 * different types can be hashed and compared as one type and used as keys of unordered containers.
 * The type is checked before the values are compared.
 */
#pragma once

#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <typeindex>

namespace kelvara {

// A hashable value of any type: equal only to a value of the same type that compares equal.
class AnyHashable {
public:
    template <class T, class Hash = std::hash<T>>
    explicit AnyHashable(T value, Hash hash = Hash{})
        : box_(std::make_shared<const Box<T, Hash>>(std::move(value), std::move(hash))) {}

    size_t hash() const { return box_->hash(); }
    std::type_index type() const { return box_->type(); }
    // The types are compared first, which lets Box::equals cast the other box to its own type.
    bool operator==(const AnyHashable& other) const {
        return type() == other.type() && box_->equals(*other.box_);
    }

private:
    struct Base {
        virtual ~Base() = default;
        virtual size_t hash() const = 0;
        virtual std::type_index type() const = 0;
        virtual bool equals(const Base& other) const = 0;
    };
    template <class T, class Hash>
    struct Box final : Base {
        Box(T v, Hash h) : value(std::move(v)), hasher(std::move(h)) {}
        size_t hash() const override { return hasher(value); }
        std::type_index type() const override { return typeid(T); }
        // Expects other to hold the same T; only operator== calls it, after that check.
        bool equals(const Base& other) const override {
            return value == static_cast<const Box&>(other).value;
        }
        T value;
        Hash hasher;
    };
    // Shared and const, so copying an AnyHashable copies a pointer, never the value.
    std::shared_ptr<const Base> box_;
};

// Hashes a trivially copyable value by its bytes: member pointers, which have no std::hash.
struct BytewiseHash {
    template <class T>
    requires std::is_trivially_copyable_v<T> size_t operator()(const T& value) const {
        unsigned char bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T));
        // Each byte is xored in and then multiplied (the FNV-1a scheme), so the same bytes in
        // another order give another hash.
        size_t hash = 1469598103934665603ULL;
        for (const unsigned char byte : bytes) {
            hash = (hash ^ byte) * 1099511628211ULL;
        }
        return hash;
    }
};

} // namespace kelvara

template <>
struct std::hash<kelvara::AnyHashable> {
    size_t operator()(const kelvara::AnyHashable& value) const { return value.hash(); }
};
