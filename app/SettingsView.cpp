/*
 * Builds the settings popover from the shared display manager it observes. Most check boxes are
 * bound straight to stored keys through `settingBinding`. Launch at login goes through the
 * system's login items and shows its own state. The screen count decides whether adapt-luminance
 * can be used and which note sits under it. The help buttons open fixed addresses through
 * `openHelpPage`, which opens nothing unless the address parses with a scheme.
 */
#include "app/SettingsView.hpp"

#include "app-frame/SettingsKeys.hpp"
#include "engine/DisplayManagerHandle.hpp"
#include "engine/SettingsKeys.hpp"
#include "foundation/SettingBinding.hpp"
#include "foundation/URL.hpp"
#include "platform/appkit/LoginItems.hpp"
#include "platform/appkit/URLOpening.hpp"
#include "platform/ui/Controls.hpp"
#include "platform/ui/Stacks.hpp"
#include "platform/ui/Text.hpp"
#include "ui-kit/FlatButton.hpp"
#include "ui-kit/LayoutHelpers.hpp"
#include "ui-kit/Palette.hpp"
#include "ui-kit/ToggleStyles.hpp"

namespace noctavo {

using namespace platform::ui;
namespace palette = kelvara::palette;

namespace {

Font noteFont() {
    // Shared by the luminance note and the Shift hint so both read as small print.
    return Font::system(10, FontWeight::medium);
}

View title(const std::string& text) {
    return Text(text)
        .font(Font::system(18, FontWeight::bold))
        .padding(Edge::bottom, 5)
        .foregroundColor(palette::darkGray());
}

View checkbox(const std::string& label, Binding<bool> isOn, const std::string& id) {
    return Toggle(label, std::move(isOn)).id("toggle-" + id);
}

// Launch at login: a flag of the system, not a setting; the view keeps what it shows.
View launchAtLogin(Context& context) {
    auto& items = platform::appkit::LoginItems::shared();
    // Seeded from the system's flag. The box shows this state, which changes only when
    // `setEnabled` reports success, so a refused change leaves the box as it was.
    const auto shown = context.state(items.isEnabled());
    const Binding<bool> isOn([shown] { return shown.get(); },
                             [shown](const bool& on) {
                                 if (platform::appkit::LoginItems::shared().setEnabled(on))
                                     shown.set(on);
                             });
    return checkbox("Launch at login", isOn, "launchAtLogin");
}

// With several screens the option cannot be used, so only that note shows. With one screen the
// two-line screen-sharing warning shows instead.
View adaptLuminanceNote(bool severalScreens) {
    std::vector<View> lines{Text("Adapt dimming based on light/dark colors")};
    if (severalScreens) {
        lines.push_back(Text("Note: only available when using a single screen")
                            .padding(Edge::top, 2)
                            .opacity(0.8));
    } else {
        lines.push_back(Text("Note: macOS will constantly show the screen sharing")
                            .padding(Edge::top, 2)
                            .opacity(0.8));
        lines.push_back(Text("purple icon in the menubar when this is active").opacity(0.8));
    }
    FrameOptions frame;
    frame.width = 300;
    frame.alignment = Alignment::leading();
    // Negative spacing packs the note's lines tightly, and the leading padding indents them under
    // the check box label.
    return VStack(VStackOptions{HorizontalAlignment::leading, -2}, std::move(lines))
        .font(noteFont())
        .padding(Edge::leading, 23)
        .opacity(0.65)
        .offset(0, -3)
        .allowsTightening(true)
        .frame(frame);
}

View shiftHint() {
    // Concatenated texts so that only "Shift" is bold and monospaced within one line.
    const Text hint =
        Text("You can add ").font(noteFont()) +
        Text("Shift").font(Font::system(10, FontWeight::bold, FontDesign::monospaced)) +
        Text(" to control the active monitor").font(noteFont());
    return hint.padding(Edge::leading, 45).opacity(0.65).offset(0, -4);
}

View toggles(Context& context, const DisplayManager& dm) {
    using Keys = noctavo::SettingsKeys;
    // Virtual displays do not count. One built-in display plus a virtual one gives 1, so
    // adapt-luminance stays enabled.
    const bool severalScreens = dm.onlineWithoutVirtual.get().size() >= 2;
    return VStack(
               VStackOptions{HorizontalAlignment::leading, 4},
               {launchAtLogin(context),
                checkbox("Hide menubar icon",
                         kelvara::settingBinding(context, kelvara::SettingsKeys::hideMenubarIcon()),
                         "hideMenubarIcon"),
                Divider(),
                checkbox("Adapt brightness based on screen contents",
                         kelvara::settingBinding(context, Keys::adaptLuminance()), "adaptLuminance")
                    .disabled(severalScreens),
                adaptLuminanceNote(severalScreens),
                checkbox("Use dark overlay instead of Gamma dimming",
                         kelvara::settingBinding(context, Keys::useOnlyOverlay()),
                         "useOnlyOverlay"),
                checkbox(dm.fnKeysMenuItemText.get(),
                         kelvara::settingBinding(context, Keys::brightnessKeysEnabled()),
                         "brightnessKeysEnabled"),
                checkbox("Control all monitors at the same time",
                         kelvara::settingBinding(context, Keys::brightnessKeysAllMonitors()),
                         "brightnessKeysAllMonitors")
                    .padding(Edge::leading, 20),
                shiftHint()})
        .toggleStyle(std::make_shared<const kelvara::CheckboxToggleStyle>(
            kelvara::CheckboxToggleStyle::Style::circle, ImageScale::medium));
}

// The pressed button opens the address it captured when the view was built.
View helpButton(const std::string& text, const std::string& address, const std::string& id) {
    kelvara::FlatButton::Options options;
    options.color = palette::mauve().opacity(0.15);
    options.textColor = palette::mauve();
    options.radius = 8;
    options.horizontalPadding = 8;
    options.verticalPadding = 4;
    options.shadowSize = 0;
    return Button(Text(text), [address] { openHelpPage(address); })
        .buttonStyle(std::make_shared<const kelvara::FlatButton>(options))
        .font(Font::system(12, FontWeight::medium, FontDesign::monospaced))
        .id(id);
}

View commonIssues() {
    // Each problem button adds its anchor to the help page, and the contact button adds
    // "?app=Noctavo" to the contact page.
    const std::string help = SettingsView::helpPage;
    return Group(
        {helpButton("Monitor turns black", help + "#monitors-turned-black", "help-black"),
         helpButton("Dimming doesn't work", help + "#dimming-not-working", "help-dimming"),
         helpButton("Contact the developer",
                    std::string(SettingsView::contactPage) + "?app=Noctavo", "help-contact")});
}

} // namespace

void openHelpPage(const std::string& address) {
    // An address that fails to parse, or parses with no scheme, opens nothing.
    if (auto url = kelvara::URL::parse(address); url && url->scheme()) {
        platform::appkit::URLOpener::open(url->absoluteString());
    }
}

View SettingsView::body(Context& context) const {
    // Observed through the context; `toggles` reads its screens and its function-key label from
    // it.
    const auto dm = context.observe(sharedDisplayManager());
    const View sections = VStack(VStackOptions{HorizontalAlignment::leading},
                                 {title("Settings"), toggles(context, *dm),
                                  title("Common issues").padding(Edge::top), commonIssues()});
    return kelvara::fillWidth(sections, Alignment::leading())
        .foregroundColor(Color::black().opacity(0.9));
}

} // namespace noctavo
