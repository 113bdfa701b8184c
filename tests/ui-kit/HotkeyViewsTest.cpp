/*
 * Tests two hotkey views: MenuHotkeyView's cap texts, its key cap's minimum width and its colour
 * in each appearance, and DirectionalModifierView's clicks on a bound TriggerKeyList. Each view
 * sits in a Host, which drains the executors and updates before anything is read, and clicks land
 * on the centres of views found by id. Row keeps the bound list behind a shared pointer, so a
 * change the view writes on a click stays visible to the test afterwards.
 */
#include "tests/ui-kit/HostFixture.hpp"
#include "ui-kit/DirectionalModifierView.hpp"
#include "ui-kit/MenuHotkeyView.hpp"

#include <memory>

namespace kelvara::testing {
namespace {

using platform::ui::ColorScheme;
using K = TriggerKey;

TEST(MenuHotkeyView, CapsShowPlainSymbolsAndTheKeyInCapitals) {
    struct Case {
        TriggerKeyList modifiers;
        std::string key;
        std::string modifiersCap;
        std::string keyCap;
    };
    const Case cases[] = {
        {{K::lcmd, K::lalt}, "k", "⌘⌥", "K"},
        {{K::rshift, K::lshift}, "f1", "⇧⇧", "F1"}, // both sides show the same symbol
        {{K::rctrl}, "", "^", ""},
        {{}, "ß", "", "SS"},
    };
    for (const Case& c : cases) {
        // Constant bindings are enough here: the cap texts are only read, never written.
        const MenuHotkeyView view{Binding<TriggerKeyList>::constant(c.modifiers),
                                  Binding<std::string>::constant(c.key)};
        EXPECT_EQ(view.modifiersCapText(), c.modifiersCap);
        EXPECT_EQ(view.keyCapText(), c.keyCap);
    }
}

TEST(MenuHotkeyView, AnEmptyKeyKeepsTheCapsMinimumWidth) {
    Host host(View(
        MenuHotkeyView{Binding<TriggerKeyList>::constant({}), Binding<std::string>::constant("")}));
    // With an empty key string the cap falls back to kCapMinWidth; 0.01 allows for layout
    // rounding.
    EXPECT_NEAR(host.frame("key").width(), MenuHotkeyView::kCapMinWidth + 6, 0.01)
        << "16 plus 3 on each side";
}

TEST(MenuHotkeyView, CapsInvertWithTheAppearance) {
    for (const auto scheme : {ColorScheme::light, ColorScheme::dark}) {
        Host host(View(MenuHotkeyView{Binding<TriggerKeyList>::constant({}),
                                      Binding<std::string>::constant("")}),
                  {200, 100}, scheme);
        // The key string is empty, so the cap's centre shows its fill and not a glyph; only the
        // red channel is compared against the thresholds.
        const auto cap = host.pixelAt(host.centre("key"));
        if (scheme == ColorScheme::light) {
            EXPECT_LT(cap.red, 40) << "a dark cap in the light appearance";
        } else {
            EXPECT_GT(cap.red, 215) << "a light cap in the dark appearance";
        }
    }
}

// The row bound to a shared list; its buttons are found by the keys' names.
struct Row {
    // keys is declared before host, so it is built first and bindTo captures a list that already
    // exists; the view's writes go through the same pointer the test reads.
    explicit Row(TriggerKeyList start = {}, bool disabled = false, bool outerDisabled = false)
        : keys(std::make_shared<TriggerKeyList>(std::move(start))),
          host(View(DirectionalModifierView{bindTo(keys), Binding<bool>::constant(disabled)})
                   .disabled(outerDisabled)
                   .id("row")) {}
    // The buttons' ids are the keys' names, so name(key) finds the one to click.
    void click(K key) { host.click(name(key)); }
    std::shared_ptr<TriggerKeyList> keys;
    Host host;
};

TEST(DirectionalModifierView, ClicksFollowTheTogglingRule) {
    struct Case {
        TriggerKeyList before;
        K clicked;
        TriggerKeyList after;
    };
    const Case cases[] = {
        {{}, K::lshift, {}}, // Shift alone is never kept
        {{}, K::lcmd, {K::lcmd}},
        {{K::lcmd}, K::rcmd, {K::rcmd}},     // the mirror is replaced
        {{K::lcmd, K::lshift}, K::lcmd, {}}, // only Shift would remain
        {{K::lcmd, K::lalt}, K::lcmd, {K::lalt}},
        {{K::lalt}, K::lcmd, {K::lalt, K::lcmd}}, // appended at the end
        {{K::lcmd}, K::rshift, {K::lcmd, K::rshift}},
    };
    for (const Case& c : cases) {
        // A fresh Row for each case, so no case starts from the list another left behind.
        Row row(c.before);
        row.click(c.clicked);
        EXPECT_EQ(*row.keys, c.after) << name(c.clicked);
    }
}

TEST(DirectionalModifierView, TheSpaceBarNeverChangesTheList) {
    Row row({K::lcmd});
    row.host.click("space");
    EXPECT_EQ(*row.keys, (TriggerKeyList{K::lcmd}));
}

TEST(DirectionalModifierView, DisabledByItsBindingTheButtonsDoNothing) {
    // Disabled through the binding only; the outer disabled modifier stays off.
    Row row({K::lcmd}, true);
    row.click(K::lalt);
    // Enabled, the lalt click would append lalt by the toggling rule; disabled, neither click
    // changes the list.
    row.click(K::lcmd);
    EXPECT_EQ(*row.keys, (TriggerKeyList{K::lcmd}));
}

TEST(DirectionalModifierView, TheRowIsDimmedOnlyWhenItsSurroundingIsDisabled) {
    // The chosen key's face is drawn at 0.75 of the primary colour; a dimmed row draws it
    // fainter still.
    Row own({K::lcmd}, true);
    Row outer({K::lcmd}, false, true);
    Row plain({K::lcmd});
    const auto alphaOf = [](Row& r) {
        const auto f = r.host.frame(name(K::lcmd));
        // Alpha is sampled 3 points inside the chosen key's left edge, at mid-height, where its
        // face is drawn.
        return static_cast<double>(r.host.pixelAt({f.minX() + 3, f.midY()}).alpha);
    };
    const double full = alphaOf(plain);
    // ASSERT stops here if the plain face is too faint for the ratios below to mean anything.
    ASSERT_GT(full, 150);
    EXPECT_NEAR(alphaOf(own), full * 0.6, 3) << "only the buttons' own disabled look";
    // Example: with full at 191, the row disabled by its binding must read about 115 and the row
    // inside a disabled surrounding about 69, each within 3.
    EXPECT_NEAR(alphaOf(outer), full * 0.36, 3) << "the row at 0.6 over the buttons' 0.6";
}

} // namespace
} // namespace kelvara::testing
