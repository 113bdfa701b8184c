#pragma once

#include "foundation/AnyHashable.hpp"
#include "foundation/Cache.hpp"
#include "foundation/TypeName.hpp"

#include <any>
#include <iostream>
#include <memory>
#include <string>

namespace kelvara {

// A subject together with the member read from it: a data member or a member function
// without arguments, named by its member pointer.
struct MemoizationCacheKey {
    AnyHashable subject;
    AnyHashable keyPath;
    bool operator==(const MemoizationCacheKey&) const = default;
};

struct MemoizationCacheKeyHash {
    size_t operator()(const MemoizationCacheKey& key) const {
        const size_t seed = key.subject.hash();
        return seed ^ (key.keyPath.hash() + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
    }
};

using MemoizationCache = Cache<MemoizationCacheKey, std::any, MemoizationCacheKeyHash>;

// The process-wide cache of memoised members, without a count limit, never destroyed.
inline std::shared_ptr<MemoizationCache> sharedMemoizationCache() {
    // Named after where it is made. __FILE__ rather than std::source_location: clang 14, which
    // builds the fuzz targets, cannot compile the latter with this standard library.
    static const auto* const shared =
        new std::shared_ptr<MemoizationCache>(std::make_shared<MemoizationCache>(
            std::string(__FILE__ ":") + std::to_string(__LINE__), 0));
    return *shared;
}

// Reads members of a hashable value through a cache, so that an expensive derived member is
// computed once per distinct value: `memoized(text)[&Text::words]`. Without a cache every
// read computes the member. Two threads may compute the same member at once; the last
// one to finish replaces the entry.
template <class Subject>
class Memoizer {
public:
    Memoizer(Subject value, std::shared_ptr<MemoizationCache> cache)
        : value_(std::move(value)), cache_(std::move(cache)) {}

    const Subject& value() const { return value_; }
    const std::shared_ptr<MemoizationCache>& cache() const { return cache_; }

    template <class Result>
    Result operator[](Result Subject::*member) const {
        return read<Result>(member, [&] { return value_.*member; });
    }
    template <class Result>
    Result operator[](Result (Subject::*function)() const) const {
        return read<Result>(function, [&] { return (value_.*function)(); });
    }

private:
    template <class Result, class KeyPath, class Compute>
    Result read(KeyPath keyPath, const Compute& compute) const {
        if (!cache_) {
            return compute();
        }
        const MemoizationCacheKey key{AnyHashable(value_), AnyHashable(keyPath, BytewiseHash{})};
        const auto cached = cache_->fetch(key, false, [&] { return std::any(compute()); });
        if (const auto* result = std::any_cast<Result>(&cached)) {
            return *result;
        }
        std::cout << "Quillet Warning: cache return value did not match expected type "
                  << typeName(typeid(Result)) << " … this indicates a bug in Quillet or NSCache"
                  << std::endl;
        return compute();
    }

    Subject value_;
    std::shared_ptr<MemoizationCache> cache_;
};

template <class Subject>
Memoizer<Subject> memoized(Subject value) {
    return Memoizer<Subject>(std::move(value), sharedMemoizationCache());
}

} // namespace kelvara
