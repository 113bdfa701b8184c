/*
 * Checks that four kit button styles scale their drawn bounds on hover only while the button is
 * enabled. Each case builds its button through make, which reads a shared disabled flag;
 * setDisabled flips that flag and replaces the host's root view, attaching host.env again so the
 * EnvState stays in the environment. The width at rest is the layout width, and the drawn width is
 * compared with it times the style's hover scale.
 */
#include "tests/ui-kit/HostFixture.hpp"
#include "ui-kit/FlatButton.hpp"
#include "ui-kit/OutlineButton.hpp"
#include "ui-kit/PickerButton.hpp"
#include "ui-kit/ToggleButton.hpp"

#include <functional>
#include <memory>

namespace kelvara::testing {
namespace {

namespace ui = platform::ui;

// Each kit button grows under the pointer only while enabled, and drops its hover look
// when it turns disabled under the pointer.
TEST(HoverWhileEnabled, KitButtonsGrowOnHoverOnlyWhileEnabled) {
    struct Case {
        const char* name;
        // A factory, so each rebuild of the button gets a new style object.
        std::function<std::shared_ptr<const ui::ButtonStyle>()> style;
        double hoverScale;
    };
    const Case cases[] = {
        {"flat", [] { return std::make_shared<FlatButton>(); }, 1.05},
        {"toggle", [] { return std::make_shared<ToggleButton>(Binding<bool>::constant(false)); },
         1.05},
        {"picker", [] { return std::make_shared<PickerButton<int>>(Binding<int>::constant(1), 2); },
         1.05},
        {"outline", [] { return std::make_shared<OutlineButton>(); }, OutlineButton::kHoverScale},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto disabled = std::make_shared<bool>(false);
        const auto make = [&] {
            return ui::Button(ui::Text("Button"), [] {})
                .buttonStyle(c.style())
                .disabled(*disabled)
                .id("b");
        };
        Host host(make(), {200, 60});
        const auto setDisabled = [&](bool now) {
            *disabled = now;
            // The whole tree is replaced, so environmentObject has to be applied again, as the
            // Host constructor did.
            host.host.setRootView(make().environmentObject(host.env));
            host.settle();
        };
        // Measured before any hover, so this is the unscaled width.
        const double rest = host.frame("b").width();
        const auto drawnWidth = [&] { return host.host.find("b")->drawnBounds().width(); };

        host.hover("b");
        EXPECT_NEAR(drawnWidth(), rest * c.hoverScale, 0.5) << "hovered while enabled";
        setDisabled(true);
        EXPECT_NEAR(drawnWidth(), rest, 0.5) << "disabled under the pointer";
        // Leaving and hovering again gives a fresh hover while already disabled, unlike the step
        // before, where the button turned disabled under the pointer.
        host.leave();
        host.hover("b");
        EXPECT_NEAR(drawnWidth(), rest, 0.5) << "hovered while disabled";
    }
}

} // namespace
} // namespace kelvara::testing
