/*
 * Checks that two button styles count as equal, when seen through EnvironmentValues equality,
 * exactly when every option matches. Each case changes one option from a known base, and every
 * pair is compared in both orders. Bindings count as equal only when they are the same binding;
 * two constant bindings made alike are different. A FlatButton and a ToggleButton never match.
 */
#include "platform/ui/UI.hpp"
#include "ui-kit/FlatButton.hpp"
#include "ui-kit/ToggleButton.hpp"

#include <gtest/gtest.h>
#include <memory>

// A body evaluated again makes its button styles anew. Environments holding styles made from
// the same options are equal, so what lies under the buttons is kept; styles that look or
// behave otherwise make the environments differ.
namespace kelvara {
namespace {

using platform::ui::ButtonStyle;
using platform::ui::EnvironmentValues;

// The two environments differ only in buttonStyle, so the result is whatever the environment's
// comparison makes of the two styles.
bool sameEnvironment(std::shared_ptr<const ButtonStyle> a, std::shared_ptr<const ButtonStyle> b) {
    EnvironmentValues first, second;
    first.buttonStyle = std::move(a);
    second.buttonStyle = std::move(b);
    return first == second;
}

// A base with a few non-default fields set. Each case changes one option from here, so any
// difference it shows comes from that option alone.
FlatButton::Options barOptions() {
    FlatButton::Options options;
    options.color = Color::primary().opacity(0.1);
    options.textColor = Color::primary();
    options.horizontalPadding = 6;
    return options;
}

TEST(StyleSameness, FlatButtonsAreTheSameWhenTheirOptionsAre) {
    // One binding object used in several places; comparing it with itself is the only way its
    // copies can be equal.
    const Binding<Color> shared = Binding<Color>::constant(Color::red());
    // Copies the base options and applies one edit, so each case below differs in a single field.
    const auto changed = [](auto change) {
        FlatButton::Options options = barOptions();
        change(options);
        return options;
    };
    struct Case {
        const char* what;
        FlatButton::Options other;
        bool same;
    };
    const Case cases[] = {
        {"the same options", barOptions(), true},
        {"another face colour", changed([](auto& o) { o.color = Color::red(); }), false},
        {"another label colour", changed([](auto& o) { o.textColor = Color::blue(); }), false},
        {"a hover colour", changed([](auto& o) { o.hoverColor = Color::white(); }), false},
        {"a width", changed([](auto& o) { o.width = 30; }), false},
        {"a height", changed([](auto& o) { o.height = 12; }), false},
        {"round", changed([](auto& o) { o.circle = true; }), false},
        {"another radius", changed([](auto& o) { o.radius = 3; }), false},
        {"more padding across", changed([](auto& o) { o.horizontalPadding = 8; }), false},
        {"more padding down", changed([](auto& o) { o.verticalPadding = 9; }), false},
        {"a shadow", changed([](auto& o) { o.shadowSize = 2; }), false},
        {"stretched", changed([](auto& o) { o.stretch = true; }), false},
        {"no hover colour effects", changed([](auto& o) { o.hoverColorEffects = false; }), false},
        {"no hover scale effects", changed([](auto& o) { o.hoverScaleEffects = false; }), false},
        {"a colour binding", changed([&](auto& o) { o.colorBinding = shared; }), false},
        {"a pressed binding", changed([](auto& o) { o.pressed = Binding<bool>::constant(false); }),
         false},
    };
    // Comparing in both orders requires equality to give the same answer whichever style is on the
    // left.
    for (const auto& c : cases) {
        EXPECT_EQ(sameEnvironment(std::make_shared<FlatButton>(barOptions()),
                                  std::make_shared<FlatButton>(c.other)),
                  c.same)
            << c.what;
        EXPECT_EQ(sameEnvironment(std::make_shared<FlatButton>(c.other),
                                  std::make_shared<FlatButton>(barOptions())),
                  c.same)
            << c.what << ", the other way round";
    }
    // Bindings are the same when they are one binding: two made alike may read different
    // places.
    const auto bound = [](Binding<Color> color) {
        FlatButton::Options options = barOptions();
        options.colorBinding = color;
        return std::make_shared<FlatButton>(options);
    };
    // The same binding on both sides compares equal.
    EXPECT_TRUE(sameEnvironment(bound(shared), bound(shared)));
    // A new constant binding that also reads red is still a different binding, so the styles
    // differ.
    EXPECT_FALSE(sameEnvironment(bound(shared), bound(Binding<Color>::constant(Color::red()))));
}

// The isOn binding takes part in equality just as the options do. A second constant true binding
// counts as a different flag, and a FlatButton made from barOptions never equals a toggle.
TEST(StyleSameness, ToggleButtonsAreTheSameWhenTheirFlagAndOptionsAre) {
    const Binding<bool> flag = Binding<bool>::constant(true);
    const ToggleButton::Options options{.color = Color::red(), .height = 20.0};
    const auto toggle = [](Binding<bool> isOn, ToggleButton::Options o) {
        return std::make_shared<ToggleButton>(std::move(isOn), o);
    };
    struct Case {
        const char* what;
        std::shared_ptr<const ButtonStyle> other;
        bool same;
    };
    const Case cases[] = {
        {"the same flag and options", toggle(flag, options), true},
        {"another flag alike", toggle(Binding<bool>::constant(true), options), false},
        {"another colour", toggle(flag, {.color = Color::blue(), .height = 20.0}), false},
        {"another height", toggle(flag, {.color = Color::red(), .height = 24.0}), false},
        {"another radius", toggle(flag, {.color = Color::red(), .radius = 3.0, .height = 20.0}),
         false},
        {"another scale", toggle(flag, {.color = Color::red(), .scale = 2, .height = 20.0}), false},
        {"a width", toggle(flag, {.color = Color::red(), .width = 5.0, .height = 20.0}), false},
        {"more padding",
         toggle(flag, {.color = Color::red(), .height = 20.0, .horizontalPadding = 9}), false},
        {"its own label colour",
         toggle(flag, {.color = Color::red(), .height = 20.0, .noFG = true}), false},
        {"a flat button", std::make_shared<FlatButton>(barOptions()), false},
    };
    for (const auto& c : cases) {
        // The base toggle is rebuilt on each call, so "same" must come from equal contents, not
        // from comparing a pointer with itself.
        EXPECT_EQ(sameEnvironment(toggle(flag, options), c.other), c.same) << c.what;
        EXPECT_EQ(sameEnvironment(c.other, toggle(flag, options)), c.same)
            << c.what << ", the other way round";
    }
}

} // namespace
} // namespace kelvara
