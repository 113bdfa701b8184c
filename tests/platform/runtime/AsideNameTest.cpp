#include "platform/runtime/AsideName.hpp"

#include <climits>
#include <gtest/gtest.h>
#include <string>

namespace platform::runtime {
namespace {

std::string accented(std::size_t bytes) {
    std::string text;
    while (text.size() + 2 <= bytes) {
        text += "\xC3\xA9"; // é, two bytes
    }
    return text;
}

// What of the name a name beside it spells: between the leading dot and the marker.
std::string spelt(const std::string& beside) {
    return beside.substr(1, beside.rfind(".kelvara-") - 1);
}

// Every name, the longest included, has names beside it of each kind that fit the file system
// and spell as much of the name as fits, cut before a whole character; each call makes another.
TEST(AsideNameTest, EveryNameHasNamesBesideItThatFit) {
    const std::string names[] = {"notes.txt",           std::string(233, 'a'),
                                 std::string(234, 'b'), std::string(255, 'c'),
                                 accented(254) + "d",   "d" + accented(254)};
    for (const auto& name : names) {
        for (const auto kind : {Beside::scrap, Beside::aside}) {
            const auto beside = nameBeside(name, kind);
            EXPECT_LE(beside.size(), std::size_t(NAME_MAX)) << name;
            EXPECT_EQ(besideKind(beside, name), kind) << name;
            EXPECT_EQ(besideKind(beside), kind) << name;
            EXPECT_NE(nameBeside(name, kind), beside) << name;
            const auto spelling = spelt(beside);
            if (name.size() <= 233) {
                EXPECT_EQ(spelling, name);
                continue;
            }
            const auto cut = spelling.substr(0, spelling.rfind('~'));
            EXPECT_GE(cut.size(), 200u) << name;
            EXPECT_TRUE(name.starts_with(cut)) << name;
            EXPECT_NE(static_cast<unsigned char>(name[cut.size()]) & 0xC0, 0x80)
                << "cut inside a character: " << name;
        }
    }
}

// A name beside a name belongs to it alone: not to a long sibling that shares all that fits of
// it, and no other program's file is taken for one (rsync's temporaries share the pattern
// ".<name>.XXXXXX").
TEST(AsideNameTest, NamesBesideANameAreItsAlone) {
    const std::string shared(240, 's');
    const auto one = shared + "-one.txt", other = shared + "-other.txt";
    EXPECT_FALSE(besideKind(nameBeside(one, Beside::scrap), other));
    EXPECT_FALSE(besideKind(nameBeside(one, Beside::aside), other));
    EXPECT_FALSE(besideKind(nameBeside("notes.txt", Beside::scrap), "notes"));
    for (const auto* others :
         {".notes.txt.Ab12Cd", ".notes.txt.kelvara-Ab12Cd", ".notes.txt.kelvara-other-Ab12Cd",
          "notes.txt.kelvara-scrap-Ab12Cd", ".notes.txt.kelvara-scrap-Ab12C",
          ".notes.txt.kelvara-aside-Ab12C!", ".kelvara-scrap-Ab12Cd"}) {
        EXPECT_FALSE(besideKind(others, "notes.txt")) << others;
        EXPECT_FALSE(besideKind(others)) << others;
    }
}

} // namespace
} // namespace platform::runtime
