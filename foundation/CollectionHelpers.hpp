/*
 * Generic helpers that build a fresh vector, set or map from a range, read element keys through
 * std::invoke, and compare elements only with == and <. Nearly every helper takes its input by
 * const reference or by value and returns a new container; toggle alone edits its argument in
 * place. Positions are compared with the std::cmp_* functions, so signed and unsigned index types
 * mix without wraparound. The SetLike and MapLike concepts pick the overload of removing and
 * matches.
 */
#pragma once

#include <algorithm>
#include <concepts>
#include <functional>
#include <iterator>
#include <optional>
#include <ranges>
#include <regex>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace kelvara {

// Small value-returning operations on collections: each returns a new collection and leaves
// its argument alone, except `toggle`. A key path is anything std::invoke can read from an
// element: a member pointer or a function.

template <class Range>
using ElementOf = std::ranges::range_value_t<Range>;

// Requiring key_type to equal value_type shuts out maps, whose value_type is a key-value pair, so
// std::set and std::unordered_set qualify.
template <class Set>
concept SetLike = requires(Set set, typename Set::key_type key) {
    set.insert(key);
    set.erase(key);
    set.contains(key);
}
&&std::same_as<typename Set::key_type, typename Set::value_type>;

// Only the mapped_type member is checked, so any type that declares it picks the map overloads.
template <class Map>
concept MapLike = requires {
    typename Map::mapped_type;
};

template <std::ranges::range Collection>
bool isNotEmpty(const Collection& collection) {
    return !std::ranges::empty(collection);
}

template <SetLike Set>
bool intersects(const Set& a, const Set& b) {
    // Asks b about each element of a; an empty a gives false.
    return std::ranges::any_of(a, [&](const auto& element) { return b.contains(element); });
}

template <SetLike Set>
std::vector<typename Set::value_type> asArray(const Set& set) {
    return {set.begin(), set.end()};
}

// The element at a position when the position is valid, else nothing.
template <std::ranges::random_access_range Collection, std::integral Index>
std::optional<ElementOf<Collection>> safeAt(const Collection& collection, Index index) {
    // std::cmp_less compares a negative signed index against the unsigned size correctly: on a
    // size-3 collection, index -1 and index 3 both give nothing.
    if (std::cmp_less(index, 0) || !std::cmp_less(index, std::ranges::size(collection))) {
        return std::nullopt;
    }
    return *(std::ranges::begin(collection) + static_cast<std::ptrdiff_t>(index));
}

// The pairs that `transform` yields, in order; on a repeated key the later value wins when
// `keepLast`, else the earlier stays.
template <std::ranges::range Sequence, class Transform>
auto dictionary(const Sequence& sequence, bool keepLast, Transform transform) {
    using Pair = typename std::invoke_result_t<Transform, const ElementOf<Sequence>&>::value_type;
    // The transform must return an optional pair, since its result's value_type supplies the key
    // and value types.
    std::unordered_map<typename Pair::first_type, typename Pair::second_type> result;
    for (const auto& element : sequence) {
        // An empty optional from the transform leaves the element out.
        if (auto pair = transform(element)) {
            if (keepLast) {
                result.insert_or_assign(std::move(pair->first), std::move(pair->second));
            } else {
                // emplace does nothing when the key exists: for the pairs (a,1) then (a,2),
                // keepLast gives a→2, otherwise a→1.
                result.emplace(std::move(pair->first), std::move(pair->second));
            }
        }
    }
    return result;
}

namespace detail {
// Strips one optional layer, so keys read as std::optional<T> group under T.
template <class T>
struct Unwrapped {
    using type = T;
};
template <class T>
struct Unwrapped<std::optional<T>> {
    using type = T;
};
// A key that is not an optional always counts as present.
template <class T>
bool present(const T&) {
    return true;
}
template <class T>
bool present(const std::optional<T>& value) {
    return value.has_value();
}
template <class T>
const T& unwrap(const T& value) {
    return value;
}
template <class T>
const T& unwrap(const std::optional<T>& value) {
    return *value;
}
} // namespace detail

// Elements grouped by the key that `keyPath` reads, in order; elements whose key is absent
// or in `except` are left out.
template <std::ranges::range Sequence, class KeyPath,
          class Key = typename detail::Unwrapped<
              std::remove_cvref_t<std::invoke_result_t<KeyPath, const ElementOf<Sequence>&>>>::type>
std::unordered_map<Key, std::vector<ElementOf<Sequence>>>
grouped(const Sequence& sequence, KeyPath keyPath,
        const std::optional<std::type_identity_t<std::unordered_set<Key>>>& except = std::nullopt) {
    std::unordered_map<Key, std::vector<ElementOf<Sequence>>> groups;
    for (const auto& element : sequence) {
        const auto& key = std::invoke(keyPath, element);
        // The exclusion set is checked against the unwrapped key.
        if (detail::present(key) && !(except && except->contains(detail::unwrap(key)))) {
            // operator[] creates a group on a key's first sight. Elements keep their input order
            // within a group, but the order of the groups is unspecified.
            groups[detail::unwrap(key)].push_back(element);
        }
    }
    return groups;
}

// The first `limit` elements that satisfy the predicate; stops reading once it has them.
template <std::ranges::range Sequence, class Predicate>
std::vector<ElementOf<Sequence>> filter(const Sequence& sequence, size_t limit,
                                        Predicate predicate) {
    std::vector<ElementOf<Sequence>> kept;
    for (const auto& element : sequence) {
        // The limit is checked before the predicate, so a limit of 0 never calls it, and once the
        // limit is reached the predicate is not called again.
        if (kept.size() >= limit) {
            break;
        }
        if (predicate(element)) {
            kept.push_back(element);
        }
    }
    return kept;
}

template <std::ranges::range Sequence>
ElementOf<Sequence> sum(const Sequence& sequence) {
    // Starts from a value-initialized element, so an empty range sums to 0 for numbers or an empty
    // string; only binary + is needed.
    ElementOf<Sequence> total{};
    for (const auto& element : sequence) {
        total = total + element;
    }
    return total;
}

// Sets.
template <SetLike Set>
Set adding(Set set, const typename Set::value_type& element) {
    // The set arrives by value, so only this copy changes.
    set.insert(element);
    return set;
}
template <SetLike Set>
Set removing(Set set, const typename Set::value_type& element) {
    set.erase(element);
    return set;
}
template <SetLike Set>
Set minus(Set set, const Set& other) {
    for (const auto& element : other) {
        set.erase(element);
    }
    return set;
}

// Membership in pattern form.
inline bool matches(const std::regex& regex, const std::string& text) {
    // regex_search accepts a match anywhere in the text, so "b" matches "abc"; anchor the pattern
    // to match the whole text.
    return std::regex_search(text, regex);
}
template <class T>
bool matches(const std::vector<T>& list, const T& value) {
    return std::ranges::find(list, value) != list.end();
}
template <SetLike Set>
bool matches(const Set& set, const typename Set::value_type& value) {
    return set.contains(value);
}

// Filtering, in order.
template <std::ranges::range Sequence>
std::vector<ElementOf<Sequence>> without(const Sequence& sequence,
                                         const ElementOf<Sequence>& element) {
    std::vector<ElementOf<Sequence>> kept;
    std::ranges::copy_if(sequence, std::back_inserter(kept),
                         [&](const auto& e) { return !(e == element); });
    return kept;
}
template <std::ranges::range Sequence, std::ranges::range Excluded>
std::vector<ElementOf<Sequence>> withoutContentsOf(const Sequence& sequence,
                                                   const Excluded& excluded) {
    std::vector<ElementOf<Sequence>> kept;
    std::ranges::copy_if(sequence, std::back_inserter(kept), [&](const auto& e) {
        // A linear search of excluded runs for each element, so the cost grows with the product of
        // the two sizes.
        return std::ranges::find(excluded, e) == std::ranges::end(excluded);
    });
    return kept;
}
template <std::ranges::range Sequence, class Id>
auto withoutId(const Sequence& sequence, const Id& id) {
    // A set input gives back the same set type, anything else a vector; elements must have an id
    // member comparable with ==.
    if constexpr (SetLike<Sequence>) {
        Sequence kept;
        for (const auto& e : sequence) {
            if (!(e.id == id)) {
                kept.insert(e);
            }
        }
        return kept;
    } else {
        std::vector<ElementOf<Sequence>> kept;
        std::ranges::copy_if(sequence, std::back_inserter(kept),
                             [&](const auto& e) { return !(e.id == id); });
        return kept;
    }
}
template <std::ranges::range Sequence>
auto set(const Sequence& sequence) {
    return std::unordered_set<ElementOf<Sequence>>(std::ranges::begin(sequence),
                                                   std::ranges::end(sequence));
}
// The distinct elements, in no particular order.
template <std::ranges::range Sequence>
std::vector<ElementOf<Sequence>> uniqued(const Sequence& sequence) {
    // The result follows the hash set's iteration order, not the input order.
    return asArray(set(sequence));
}
template <std::ranges::range Sequences>
auto flattenedArray(const Sequences& sequences) {
    std::vector<ElementOf<ElementOf<Sequences>>> flat;
    for (const auto& inner : sequences) {
        flat.insert(flat.end(), std::ranges::begin(inner), std::ranges::end(inner));
    }
    return flat;
}

// Copies.
template <class Collection>
Collection appending(Collection collection, const ElementOf<Collection>& element) {
    // Inserting at end() works for vectors and for sets, where end() is only a hint and the set
    // still places the element itself.
    collection.insert(collection.end(), element);
    return collection;
}
template <class Collection>
Collection appendingContentsOf(Collection collection,
                               const std::vector<ElementOf<Collection>>& elements) {
    collection.insert(collection.end(), elements.begin(), elements.end());
    return collection;
}
template <std::ranges::range Sequence>
std::vector<ElementOf<Sequence>> replacing(const Sequence& sequence, const ElementOf<Sequence>& old,
                                           const ElementOf<Sequence>& replacement) {
    std::vector<ElementOf<Sequence>> result;
    for (const auto& e : sequence) {
        // Replaces every element equal to old, not just the first.
        result.push_back(e == old ? replacement : e);
    }
    return result;
}
// Positions of any integer type; a position outside the collection changes nothing.
template <std::ranges::range Collection, std::integral Position>
std::vector<ElementOf<Collection>> replacingAt(const Collection& collection, Position position,
                                               const ElementOf<Collection>& element) {
    std::vector<ElementOf<Collection>> result;
    // A running offset lets this work on ranges without random access; a negative or too-large
    // position never matches, so the result is an unchanged copy.
    std::int64_t offset = 0;
    for (const auto& e : collection) {
        result.push_back(std::cmp_equal(offset++, position) ? element : e);
    }
    return result;
}
template <std::ranges::range Collection, std::integral Position>
std::vector<ElementOf<Collection>> removingAt(const Collection& collection, Position position) {
    std::vector<ElementOf<Collection>> result;
    std::int64_t offset = 0;
    for (const auto& e : collection) {
        if (!std::cmp_equal(offset++, position)) {
            result.push_back(e);
        }
    }
    return result;
}
template <std::ranges::range Collection, std::integral Position>
std::vector<ElementOf<Collection>> removingIndices(const Collection& collection,
                                                   const std::vector<Position>& positions) {
    std::vector<ElementOf<Collection>> result;
    std::int64_t offset = 0;
    for (const auto& e : collection) {
        const auto here = offset++;
        // Each element scans every listed position, so repeated positions are harmless and
        // out-of-range ones are ignored.
        if (std::ranges::none_of(positions, [&](Position p) { return std::cmp_equal(here, p); })) {
            result.push_back(e);
        }
    }
    return result;
}
template <MapLike Map>
Map removing(Map map, const typename Map::key_type& key) {
    map.erase(key);
    return map;
}
template <MapLike Map>
Map setting(Map map, const typename Map::key_type& key, typename Map::mapped_type value) {
    // Overwrites the value of a key that is already present.
    map.insert_or_assign(key, std::move(value));
    return map;
}

// The element after the first occurrence of the given one; nothing at the end.
template <std::ranges::random_access_range Collection>
std::optional<ElementOf<Collection>> after(const Collection& collection,
                                           const ElementOf<Collection>& element) {
    const auto found = std::ranges::find(collection, element);
    if (found == std::ranges::end(collection)) {
        return std::nullopt;
    }
    // Only the first occurrence counts. In [a, b, c], after(a) gives b, and after(c) asks safeAt
    // for index 3, which gives nothing.
    return safeAt(collection, (found - std::ranges::begin(collection)) + 1);
}
template <std::ranges::random_access_range Collection>
std::optional<ElementOf<Collection>> after(const Collection& collection,
                                           const std::optional<ElementOf<Collection>>& element) {
    return element ? after(collection, *element) : std::nullopt;
}

// Order by a key path.
enum class BackportSortOrder { forward, reverse };

template <std::ranges::range Sequence, class KeyPath>
std::vector<ElementOf<Sequence>> sorted(const Sequence& sequence, KeyPath keyPath,
                                        BackportSortOrder order = BackportSortOrder::forward) {
    std::vector<ElementOf<Sequence>> result(std::ranges::begin(sequence),
                                            std::ranges::end(sequence));
    // The stable sort keeps equal keys in input order. The reverse order swaps the arguments
    // instead of negating the comparison, so equal keys stay in input order there too.
    std::ranges::stable_sort(result, [&](const auto& a, const auto& b) {
        return order == BackportSortOrder::forward
                   ? std::invoke(keyPath, a) < std::invoke(keyPath, b)
                   : std::invoke(keyPath, b) < std::invoke(keyPath, a);
    });
    return result;
}
// The element with the greatest (smallest) key; the first of equal ones.
template <std::ranges::range Sequence, class KeyPath>
std::optional<ElementOf<Sequence>> maxBy(const Sequence& sequence, KeyPath keyPath) {
    std::optional<ElementOf<Sequence>> best;
    for (const auto& e : sequence) {
        // The strict < keeps the first of equal keys; an empty range gives nothing.
        if (!best || std::invoke(keyPath, *best) < std::invoke(keyPath, e)) {
            best = e;
        }
    }
    return best;
}
template <std::ranges::range Sequence, class KeyPath>
std::optional<ElementOf<Sequence>> minBy(const Sequence& sequence, KeyPath keyPath) {
    std::optional<ElementOf<Sequence>> best;
    for (const auto& e : sequence) {
        if (!best || std::invoke(keyPath, e) < std::invoke(keyPath, *best)) {
            best = e;
        }
    }
    return best;
}

// Inserts an absent member; removes a present one, and then refills the set with
// `emptyDefault` when it became empty or still covers `supersetTrigger`.
template <SetLike Set>
void toggle(Set& set, const typename Set::value_type& member,
            const std::optional<std::type_identity_t<Set>>& emptyDefault = std::nullopt,
            const std::optional<std::type_identity_t<Set>>& supersetTrigger = std::nullopt) {
    if (!set.contains(member)) {
        set.insert(member);
        return;
    }
    set.erase(member);
    // Without emptyDefault, a removal never refills the set.
    if (!emptyDefault) {
        return;
    }
    // An empty supersetTrigger counts as covered, so every removal then refills. Example: set
    // {a,b,c}, emptyDefault {a}, trigger {b,c}: toggling a removes it, {b,c} still covers the
    // trigger, and a is put back.
    const bool coversTrigger =
        supersetTrigger &&
        std::ranges::all_of(*supersetTrigger, [&](const auto& e) { return set.contains(e); });
    if (set.empty() || coversTrigger) {
        // The defaults are merged into the remaining members rather than replacing them.
        set.insert(emptyDefault->begin(), emptyDefault->end());
    }
}

} // namespace kelvara
