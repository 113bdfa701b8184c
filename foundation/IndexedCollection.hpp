#pragma once

#include <cstddef>
#include <iterator>
#include <optional>
#include <type_traits>
#include <utility>

namespace kelvara {

// A read-only view that pairs each element of a random-access collection with its position.
// The positions are the base's own: a collection that has startIndex() and endIndex() (a
// slice that keeps the positions of its source) is read through them, any other through
// 0 to its size.
template <class Base>
class IndexedCollection {
public:
    using Index = std::ptrdiff_t;
    using BaseElement = std::remove_cvref_t<decltype(std::declval<const Base&>()[0])>;

    struct Element {
        Index index;
        const BaseElement& element;
    };

    explicit IndexedCollection(Base base) : base(std::move(base)) {}

    Base base;

    Index startIndex() const {
        if constexpr (requires(const Base& b) { b.startIndex(); }) {
            return static_cast<Index>(base.startIndex());
        } else {
            return 0;
        }
    }
    Index endIndex() const {
        if constexpr (requires(const Base& b) { b.endIndex(); }) {
            return static_cast<Index>(base.endIndex());
        } else {
            return static_cast<Index>(std::size(base));
        }
    }
    Index indexAfter(Index i) const { return i + 1; }
    Index indexBefore(Index i) const { return i - 1; }
    Index index(Index i, Index offsetBy) const { return i + offsetBy; }
    // The position moved by the distance, or none when the move would pass the limit.
    std::optional<Index> index(Index i, Index offsetBy, Index limitedBy) const {
        const Index target = i + offsetBy;
        if ((offsetBy >= 0 && limitedBy >= i && target > limitedBy) ||
            (offsetBy < 0 && limitedBy <= i && target < limitedBy)) {
            return std::nullopt;
        }
        return target;
    }
    Index distance(Index from, Index to) const { return to - from; }

    Element operator[](Index i) const { return Element{i, base[i]}; }
    bool empty() const { return startIndex() == endIndex(); }
    Index count() const { return endIndex() - startIndex(); }

    class Iterator {
    public:
        Iterator(const IndexedCollection* owner, Index i) : owner_(owner), i_(i) {}
        Element operator*() const { return (*owner_)[i_]; }
        Iterator& operator++() {
            ++i_;
            return *this;
        }
        bool operator==(const Iterator& other) const { return i_ == other.i_; }

    private:
        const IndexedCollection* owner_;
        Index i_;
    };
    Iterator begin() const { return Iterator(this, startIndex()); }
    Iterator end() const { return Iterator(this, endIndex()); }
};

// Pairs every element of the collection (copied) with its position.
template <class Base>
IndexedCollection<Base> indexed(Base base) {
    return IndexedCollection<Base>(std::move(base));
}

} // namespace kelvara
