/*
 * Checks the free helpers that read or copy standard containers: safe indexing, neighbours,
 * dictionaries, grouping, limited filtering, sums, set operations, index-based copies, ordering by
 * member pointer, and toggle. Most helpers return a new container, while toggle changes its set in
 * place. Item is the record that the member-pointer helpers read, and its std::hash specialisation
 * lets it sit in an unordered_set.
 */
#include "foundation/CollectionHelpers.hpp"

#include <gtest/gtest.h>
#include <map>
#include <set>

namespace kelvara {
namespace {

using Ints = std::vector<int>;
using IntSet = std::unordered_set<int>;

// Equality compares all three fields, while the hash below uses id only, so equal items always
// hash equal.
struct Item {
    int id;
    std::string name;
    std::optional<std::string> group;
    bool operator==(const Item&) const = default;
};

} // namespace
} // namespace kelvara

template <>
struct std::hash<kelvara::Item> {
    size_t operator()(const kelvara::Item& item) const { return std::hash<int>{}(item.id); }
};

namespace kelvara {
namespace {

// safeAt returns nullopt for negative or past-the-end indices of any integer type. after returns
// the element that follows the first match, and nullopt at the end, for a missing value, or for an
// empty optional.
TEST(CollectionHelpers, SafeAccessAndNeighbours) {
    const Ints list{10, 20, 30, 20};
    EXPECT_EQ(safeAt(list, 0), 10);
    EXPECT_EQ(safeAt(list, 4), std::nullopt);
    EXPECT_EQ(safeAt(list, -1), std::nullopt);
    EXPECT_EQ(safeAt(list, std::uint8_t{3}), 20);
    EXPECT_EQ(after(list, 20), 30); // after the first occurrence
    EXPECT_EQ(after(list, 30), 20);
    EXPECT_EQ(after(Ints{1, 2}, 2), std::nullopt);
    EXPECT_EQ(after(list, 99), std::nullopt);
    EXPECT_EQ(after(list, std::optional<int>()), std::nullopt);
    EXPECT_EQ(after(list, std::optional<int>(10)), 20);
}

// The transform drops the "x" pair. The flag decides whether a later duplicate overwrites, so "a"
// maps to 2, or the first one stays, so "a" maps to 1.
TEST(CollectionHelpers, DictionaryKeepsFirstOrLast) {
    const std::vector<std::pair<std::string, int>> pairs{{"a", 1}, {"b", 5}, {"a", 2}, {"x", 0}};
    const auto transform = [](const auto& pair) -> std::optional<std::pair<std::string, int>> {
        if (pair.first == "x") {
            return std::nullopt;
        }
        return pair;
    };
    const auto last = dictionary(pairs, true, transform);
    const auto first = dictionary(pairs, false, transform);
    EXPECT_EQ(last.at("a"), 2);
    EXPECT_EQ(first.at("a"), 1);
    EXPECT_EQ(last.size(), 2u);
}

// grouped leaves out items whose key is empty (id 2), and the third argument names keys to skip,
// leaving only "y".
TEST(CollectionHelpers, GroupedFilteredAndSummed) {
    const std::vector<Item> items{
        {1, "a", "x"}, {2, "b", std::nullopt}, {3, "c", "y"}, {4, "d", "x"}};
    const auto groups = grouped(items, &Item::group);
    EXPECT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups.at("x"), (std::vector<Item>{items[0], items[3]}));
    const auto skipped = grouped(items, &Item::group, std::unordered_set<std::string>{"x"});
    EXPECT_EQ(skipped.size(), 1u);
    EXPECT_EQ(grouped(items, &Item::name).size(), 4u);

    int tested = 0;
    // With a limit of 2, filtering stops at the second match, 4, so only 1 through 4 are tested; a
    // limit of 0 tests nothing.
    const auto even = filter(Ints{1, 2, 3, 4, 5, 6}, 2, [&](int v) {
        ++tested;
        return v % 2 == 0;
    });
    EXPECT_EQ(even, (Ints{2, 4}));
    EXPECT_EQ(tested, 4); // nothing after the second match is read
    tested = 0;
    EXPECT_TRUE(filter(Ints{1, 2}, 0, [&](int) { return ++tested > 0; }).empty());
    EXPECT_EQ(tested, 0);

    EXPECT_EQ(sum(Ints{1, 2, 3}), 6);
    EXPECT_EQ(sum(Ints{}), 0);
    EXPECT_EQ(sum(std::vector<std::string>{"a", "b", "c"}), "abc");
    EXPECT_DOUBLE_EQ(sum(std::vector<double>{0.5, 0.25}), 0.75);
}

// adding and removing return changed copies, and minus ignores elements, like 9, that the first
// set lacks.
TEST(CollectionHelpers, Sets) {
    const IntSet set{1, 2};
    EXPECT_EQ(adding(set, 2), set);
    EXPECT_EQ(adding(set, 3), (IntSet{1, 2, 3}));
    EXPECT_EQ(removing(set, 5), set);
    EXPECT_EQ(removing(set, 1), IntSet{2});
    EXPECT_EQ(minus(IntSet{1, 2, 3}, IntSet{2, 9}), (IntSet{1, 3}));
    EXPECT_TRUE(intersects(set, IntSet{2, 7}));
    EXPECT_FALSE(intersects(set, IntSet{7}));
    EXPECT_TRUE(isNotEmpty(set));
    EXPECT_FALSE(isNotEmpty(Ints{}));
    EXPECT_EQ(asArray(IntSet{4}), Ints{4});
    EXPECT_EQ(removing(std::set<int>{1, 2}, 1), std::set<int>{2});
}

TEST(CollectionHelpers, Matches) {
    // A regex matches anywhere in the text, so "^b" fails on "abbc"; on a collection, matches
    // tests membership.
    EXPECT_TRUE(matches(std::regex("b+"), "abbc"));
    EXPECT_FALSE(matches(std::regex("^b"), "abbc"));
    EXPECT_TRUE(matches(Ints{1, 2}, 2));
    EXPECT_FALSE(matches(Ints{1, 2}, 3));
    EXPECT_TRUE(matches(IntSet{1, 2}, 1));
}

TEST(CollectionHelpers, Filtering) {
    EXPECT_EQ(without(Ints{1, 2, 1, 3, 1}, 1), (Ints{2, 3}));
    EXPECT_EQ(withoutContentsOf(Ints{1, 2, 3, 4}, IntSet{2, 4}), (Ints{1, 3}));
    EXPECT_EQ(withoutContentsOf(Ints{1, 2, 3, 4}, Ints{1}), (Ints{2, 3, 4}));
    // withoutId drops every item with the id, both id-1 items here. The set version keeps 2 of 3
    // because a and c differ by name. uniqued gives no set order, so the result is sorted before
    // comparing.
    const std::vector<Item> items{{1, "a", {}}, {2, "b", {}}, {1, "c", {}}};
    EXPECT_EQ(withoutId(items, 1), (std::vector<Item>{items[1]}));
    EXPECT_EQ(withoutId(std::unordered_set<Item>(items.begin(), items.end()), 2).size(), 2u);
    auto unique = uniqued(Ints{3, 1, 3, 2, 1});
    std::sort(unique.begin(), unique.end());
    EXPECT_EQ(unique, (Ints{1, 2, 3}));
    EXPECT_EQ(set(Ints{1, 1, 2}), (IntSet{1, 2}));
    EXPECT_EQ(flattenedArray(std::vector<Ints>{{1}, {}, {2, 3}}), (Ints{1, 2, 3}));
}

TEST(CollectionHelpers, Copies) {
    const Ints list{1, 2, 3};
    EXPECT_EQ(appending(list, 4), (Ints{1, 2, 3, 4}));
    EXPECT_EQ(appendingContentsOf(list, {4, 5}), (Ints{1, 2, 3, 4, 5}));
    EXPECT_EQ(replacing(Ints{1, 2, 1}, 1, 9), (Ints{9, 2, 9}));
    // Index-based copies return the list unchanged for out-of-range or negative indices of any
    // integer type. removingIndices skips 7 and -1 and removes 0 and 2, leaving 2. The map helpers
    // leave map itself at a=1.
    EXPECT_EQ(replacingAt(list, 1, 9), (Ints{1, 9, 3}));
    EXPECT_EQ(replacingAt(list, 3, 9), list);
    EXPECT_EQ(replacingAt(list, -1, 9), list);
    EXPECT_EQ(removingAt(list, 0), (Ints{2, 3}));
    EXPECT_EQ(removingAt(list, 3), list);
    EXPECT_EQ(removingAt(list, std::uint64_t{2}), (Ints{1, 2}));
    EXPECT_EQ(removingAt(list, std::int8_t{-1}), list);
    EXPECT_EQ(removingIndices(list, std::vector<int>{0, 2, 7, -1}), Ints{2});
    const std::map<std::string, int> map{{"a", 1}};
    EXPECT_EQ(removing(map, "a"), (std::map<std::string, int>{}));
    EXPECT_EQ(removing(map, "z"), map);
    EXPECT_EQ(setting(map, "a", 2).at("a"), 2);
    EXPECT_EQ(setting(map, "b", 3).size(), 2u);
    EXPECT_EQ(map.at("a"), 1);
}

TEST(CollectionHelpers, OrderByKeyPath) {
    const std::vector<Item> items{{2, "b", {}}, {3, "a", {}}, {1, "c", {}}};
    // Sorting and the extremes read either the id or the name member. On ties, both maxBy and
    // minBy return the first such element.
    const auto forward = sorted(items, &Item::id);
    const auto reverse = sorted(items, &Item::id, BackportSortOrder::reverse);
    EXPECT_EQ(forward[0].id, 1);
    EXPECT_EQ(forward[2].id, 3);
    EXPECT_EQ(reverse, std::vector<Item>(forward.rbegin(), forward.rend()));
    EXPECT_EQ(sorted(items, &Item::name)[0].name, "a");
    EXPECT_EQ(maxBy(items, &Item::id)->id, 3);
    EXPECT_EQ(minBy(items, &Item::id)->id, 1);
    EXPECT_EQ(maxBy(std::vector<Item>{}, &Item::id), std::nullopt);
    const std::vector<Item> ties{{5, "first", {}}, {5, "second", {}}, {0, "low", {}}};
    EXPECT_EQ(maxBy(ties, &Item::id)->name, "first");
    EXPECT_EQ(minBy(std::vector<Item>{{0, "a", {}}, {0, "b", {}}}, &Item::id)->name, "a");
    EXPECT_TRUE(false < true);
}

TEST(CollectionHelpers, Toggle) {
    IntSet set{1};
    toggle(set, 2);
    EXPECT_EQ(set, (IntSet{1, 2}));
    toggle(set, 2);
    EXPECT_EQ(set, IntSet{1});
    toggle(set, 1);
    EXPECT_TRUE(set.empty());

    IntSet single{3};
    // Removing 3 from {3} leaves nothing, and {1, 2} is put in. Removing 3 from {1, 2, 3} leaves
    // the last argument's {1, 2}, and 7 is added. From {1, 3} it leaves just {1}.
    toggle(single, 3, IntSet{1, 2});
    EXPECT_EQ(single, (IntSet{1, 2}));

    IntSet covering{1, 2, 3};
    toggle(covering, 3, IntSet{7}, IntSet{1, 2});
    EXPECT_EQ(covering, (IntSet{1, 2, 7}));

    IntSet partial{1, 3};
    toggle(partial, 3, IntSet{7}, IntSet{1, 2});
    EXPECT_EQ(partial, IntSet{1});
}

} // namespace
} // namespace kelvara
