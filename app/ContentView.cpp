/*
 * Builds the menu-bar panel's view tree. It holds an optional window-button row, the display rows
 * inside a vertical scroll view, and a bar with Settings and Quit, all laid over a blurred rounded
 * card. rowsOf chooses between a single display row and an "All displays" row followed by the
 * displays, and the JSON snapshot calls the same function. Whether the settings popover is open is
 * a view state, flipped by the Settings button and bound to the popover. Scrolling is turned off
 * while the environment's hoveringSlider is set, so the wheel turns the slider instead.
 */
#include "app/ContentView.hpp"

#include "app-frame/Semaphore.hpp"
#include "app-frame/SettingsKeys.hpp"
#include "app/DisplayRows.hpp"
#include "app/SettingsView.hpp"
#include "engine/DisplayManagerHandle.hpp"
#include "foundation/SettingBinding.hpp"
#include "foundation/VisualEffectBlur.hpp"
#include "platform/appkit/Application.hpp"
#include "platform/ui/Controls.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/Popover.hpp"
#include "platform/ui/ScrollView.hpp"
#include "platform/ui/Shape.hpp"
#include "platform/ui/Stacks.hpp"
#include "platform/ui/Text.hpp"
#include "ui-kit/EnvState.hpp"
#include "ui-kit/FlatButton.hpp"
#include "ui-kit/LayoutHelpers.hpp"
#include "ui-kit/Palette.hpp"
#include "ui-kit/PopoverRoots.hpp"

#include <algorithm>

namespace noctavo {

using namespace platform::ui;
namespace palette = kelvara::palette;

namespace {

// The bar's buttons: a faint primary face with primary text, no hover colour.
std::shared_ptr<const ButtonStyle> barButtonStyle(double horizontalPadding) {
    kelvara::FlatButton::Options options;
    options.color = Color::primary().opacity(0.1);
    options.textColor = Color::primary();
    options.radius = 8;
    // Settings passes 6 here and Quit passes 8.
    options.horizontalPadding = horizontalPadding;
    options.verticalPadding = 4;
    options.shadowSize = 0;
    return std::make_shared<const kelvara::FlatButton>(options);
}

// Each display row gets the id "row-<display id>", and the "All displays" row gets none. When that
// row is shown, every display row is padded 10 points above and below, which sets the displays
// apart from it. A single display row gets no padding.
View displayList(const std::shared_ptr<DisplayManager>& dm, Context& context) {
    bool allDisplays = false;
    const auto displays = ContentView::rowsOf(*dm, allDisplays);
    std::vector<View> rows;
    if (allDisplays) {
        rows.push_back(
            View(AllDisplaysRowView{
                     dm, kelvara::settingBinding(context, SettingsKeys::brightnessSplineMapping())})
                .padding(Edge::top, 10));
    }
    for (const auto& display : displays) {
        View row = View(DisplayRowView{display, dm});
        if (allDisplays) {
            row = row.padding(Edge::top | Edge::bottom, 10);
        }
        rows.push_back(row.id("row-" + std::to_string(display->id())));
    }
    return kelvara::fillWidth(VStack(std::move(rows)));
}

View settingsAndQuitButtons(const State<bool>& settingsShown, ColorScheme scheme) {
    const View settingsLabel = HStack(HStackOptions{VerticalAlignment::center, 4},
                                      {Image::system("gear"), Text("Settings")});
    const View settingsButton =
        Button(settingsLabel, [settingsShown] { settingsShown.set(!settingsShown.get()); })
            .buttonStyle(barButtonStyle(6))
            .font(Font::system(11, FontWeight::semibold))
            .id("settings");
    // This is the same peach or light orange that the display rows' sliders use.
    const Color background =
        scheme == ColorScheme::dark ? palette::peach() : palette::lightOrange();
    const View anchored =
        popover(settingsButton, settingsShown.binding(), PopoverArrowEdge::top, [background] {
            return View(kelvara::PaddedPopoverView(View(background), View(SettingsView{})));
        });
    const View quit = Button(Text("Quit"), &ContentView::quit)
                          .buttonStyle(barButtonStyle(8))
                          .font(Font::system(11, FontWeight::semibold))
                          .id("quit");
    // The spacer pushes Quit to the trailing edge and leaves the popover anchor at the leading
    // edge.
    return kelvara::fillWidth(HStack({anchored, Spacer(), quit}));
}

// The rows, scrolling when the panel cannot grow to their height. While a slider under the
// pointer takes the wheel, the rows stay where they are, so the slider does not slip away
// from under the pointer as it moves.
struct ScrollingRows {
    View rows;

    View body(Context& context) const {
        const bool sliderTakesTheWheel =
            context.environmentObject<kelvara::EnvState>()->hoveringSlider.get();
        // The second argument is false, and scrollDisabled follows the environment's
        // hoveringSlider flag.
        return ScrollView(ScrollAxis::vertical, false, rows).scrollDisabled(sliderTakesTheWheel);
    }
};

View card(ColorScheme scheme) {
    kelvara::VisualEffectBlur blur;
    // The same material is used in both colour schemes; only the shadow's opacity changes with the
    // scheme.
    blur.material = 13; // the HUD window material
    blur.blendingMode = kelvara::VisualEffectBlur::BlendingMode::behindWindow;
    blur.state = kelvara::VisualEffectBlur::State::active;
    // The card is the background of a view padded 40 points at the sides and 36 at the bottom. Its
    // own 20-point inset means the blur reaches 20 points past the content at each side and 16
    // points below it. The shadow is stronger in dark mode (0.5) than in light mode (0.3).
    return View(blur)
        .clipShape(RoundedRectangle(22, CornerStyle::continuous))
        .padding(Edge::horizontal, 20)
        .padding(Edge::bottom, 20)
        .shadow(palette::almostBlack().opacity(scheme == ColorScheme::dark ? 0.5 : 0.3), 4, 0, 4);
}

} // namespace

// The displays keep the order of dm.online().
std::vector<DisplayPtr> ContentView::filteredDisplays(const DisplayManager& dm) {
    std::vector<DisplayPtr> displays;
    const auto& online = dm.online().get();
    std::copy_if(online.begin(), online.end(), std::back_inserter(displays),
                 [](const DisplayPtr& d) { return !d->isUnmirroredDummy(); });
    return displays;
}

// Two cases show how this works. With one real display and one unmirrored dummy, the filtered list
// has one entry, so no "All displays" row is shown and only the real display is returned. With two
// real displays, or with none at all, the filtered size is not 1, so the row is shown and every
// online display is returned, dummies included.
std::vector<DisplayPtr> ContentView::rowsOf(const DisplayManager& dm, bool& allDisplaysRow) {
    const auto filtered = filteredDisplays(dm);
    allDisplaysRow = filtered.size() != 1;
    return allDisplaysRow ? dm.online().get() : filtered;
}

void ContentView::quit() {
    platform::appkit::Application::shared().terminate();
}

View ContentView::body(Context& context) const {
    const auto scheme = context.colorScheme();
    const bool hideMenubarIcon =
        kelvara::settingBinding(context, kelvara::SettingsKeys::hideMenubarIcon()).get();
    // Observing the shared display manager makes the panel evaluate again when the manager
    // changes.
    const auto dm = context.observe(sharedDisplayManager());
    // The popover starts closed each time this state is first created.
    const auto settingsShown = context.state(false);

    // The rows scroll when the panel cannot grow to their height (it never leaves its
    // screen); the bar stays in view below them.
    std::vector<View> main;
    if (hideMenubarIcon) {
        // The window-button row is shown only while the status-bar icon is hidden.
        main.push_back(View(kelvara::Semaphore{}).padding(4).padding(Edge::bottom));
    }
    main.push_back(View(ScrollingRows{displayList(dm, context).padding(Edge::bottom)}));
    main.push_back(settingsAndQuitButtons(settingsShown, scheme));

    FrameOptions width;
    // The content is 250 points wide, which becomes 330 once the 40-point side padding is added.
    width.width = popoverRowWidth;
    width.alignment = Alignment::top();
    // The window buttons stand at the top left; the rows and the bar fill the width anyway.
    return VStack(VStackOptions{HorizontalAlignment::leading, 0},
                  {VStack(VStackOptions{HorizontalAlignment::leading}, std::move(main))})
        .frame(width)
        .fixedSize(true, false) // a panel held to its screen offers less height
        .padding(Edge::horizontal, 40)
        .padding(Edge::bottom, 36)
        .padding(Edge::top, 20)
        .background(card(scheme));
}

} // namespace noctavo
