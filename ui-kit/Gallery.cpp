/*
 * Builds one captioned column holding every kit control, all bound to a single shared
 * `GalleryValues`, and paints that column in the light and dark appearances side by side. Each
 * binding reads and writes a `Published` field through `bound`, so a control that changes its
 * value changes the shared object. `Gallery::body` observes that object before building the
 * column. `kitGallery` fills in a fresh values object when given none and adds the environment
 * object. `renderKitGallery` hosts two galleries, one per scheme, and paints both images onto one
 * picture twice as wide.
 */
#include "ui-kit/Gallery.hpp"

#include "platform/render/Canvas.hpp"
#include "platform/ui/Controls.hpp"
#include "platform/ui/Stacks.hpp"
#include "platform/ui/Text.hpp"
#include "platform/ui/TextField.hpp"
#include "platform/ui/ViewHost.hpp"
#include "ui-kit/BigSurSlider.hpp"
#include "ui-kit/DirectionalModifierView.hpp"
#include "ui-kit/DynamicKey.hpp"
#include "ui-kit/EdgeBorder.hpp"
#include "ui-kit/ErrorPopoverView.hpp"
#include "ui-kit/FlatButton.hpp"
#include "ui-kit/HScrollView.hpp"
#include "ui-kit/HelpTag.hpp"
#include "ui-kit/HighlightedText.hpp"
#include "ui-kit/HomekitSlider.hpp"
#include "ui-kit/MenuHotkeyView.hpp"
#include "ui-kit/NotificationView.hpp"
#include "ui-kit/OutlineButton.hpp"
#include "ui-kit/Palette.hpp"
#include "ui-kit/PickerButton.hpp"
#include "ui-kit/PopUpButton.hpp"
#include "ui-kit/RoundBG.hpp"
#include "ui-kit/ScreenPlacementView.hpp"
#include "ui-kit/ShakeEffect.hpp"
#include "ui-kit/TextInputView.hpp"
#include "ui-kit/ToggleButton.hpp"
#include "ui-kit/ToggleStyles.hpp"
#include "ui-kit/UpDownButtons.hpp"
#include "ui-kit/VScrollView.hpp"
#include "ui-kit/ValueInputView.hpp"

#include <cairo.h>
#include <memory>
#include <vector>

namespace kelvara {

namespace ui = platform::ui;

namespace {

using Values = std::shared_ptr<GalleryValues>;
using platform::reactive::Published;

// The pop-up's item type; its defaulted equality compares the name alone, so a selection rebuilt
// from `choice` equals the listed item with the same name.
struct Named {
    std::string name;
    bool operator==(const Named&) const = default;
};

// A binding to one of the gallery's values.
template <class T>
Binding<T> bound(const Values& values, Published<T> GalleryValues::*field) {
    // Both closures capture the shared pointer, so the values object lives as long as any binding
    // made from it; the setter assigns straight to the `Published` field.
    return Binding<T>([values, field] { return ((*values).*field).get(); },
                      [values, field](const T& value) { (*values).*field = value; });
}

// A captioned row of the gallery.
View entry(const std::string& caption, View control) {
    // Every caption gets the same 130-point trailing-aligned frame, so the controls of all rows
    // start on one vertical line.
    return ui::HStack({.alignment = ui::VerticalAlignment::center, .spacing = 12},
                      {ui::Text(caption)
                           .font(ui::Font::system(11, ui::FontWeight::semibold))
                           .foregroundColor(Color::secondary())
                           .frame({.width = 130, .alignment = ui::Alignment::trailing()}),
                       control});
}

// One option of the picker: tapping it stores `choice`, and its `PickerButton` style is given both
// the shared binding and that choice; for choice 2 the id is "gallery-picker-2".
View pickerChoice(const Values& values, const std::string& title, int choice) {
    // The action writes `picker` directly rather than through the binding; both reach the same
    // field.
    return ui::Button(title, [values, choice] { values->picker = choice; })
        .buttonStyle(
            std::make_shared<PickerButton<int>>(bound(values, &GalleryValues::picker), choice))
        .id("gallery-picker-" + std::to_string(choice));
}

// A red flat button with white text whose action does nothing, a toggle button that flips
// `toggle`, an outline button, and the two picker options.
View buttons(const Values& values) {
    return ui::HStack(
        {ui::Button("Flat", [] {})
             .buttonStyle(std::make_shared<FlatButton>(
                 FlatButton::Options{.color = palette::red(), .textColor = Color::white()}))
             .id("gallery-flat"),
         ui::Button("Toggle", [values] { values->toggle = !values->toggle.get(); })
             .buttonStyle(std::make_shared<ToggleButton>(bound(values, &GalleryValues::toggle)))
             .id("gallery-toggle"),
         ui::Button("Outline", [] {})
             .buttonStyle(std::make_shared<OutlineButton>())
             .id("gallery-outline"),
         pickerChoice(values, "One", 1), pickerChoice(values, "Two", 2)});
}

// A checkbox bound to `check` and a detail toggle bound to `detail`, each in its kit toggle style.
View toggles(const Values& values) {
    return ui::HStack({ui::Toggle("Check", bound(values, &GalleryValues::check))
                           .toggleStyle(std::make_shared<CheckboxToggleStyle>())
                           .id("gallery-check"),
                       ui::Toggle("Detail", bound(values, &GalleryValues::detail))
                           .toggleStyle(std::make_shared<DetailToggleStyle>())
                           .id("gallery-detail")});
}

// In "Highlighted" (11 characters) positions 0, 4 and 10 mark the "H", the first "l" and the final
// "d". The help tag's flag is the constant true, so it always shows, shifted 30 right and 12 up
// from the top-trailing corner.
View texts() {
    return ui::HStack(
        {View(HighlightedText{"Highlighted", {0, 4, 10}, palette::red()}),
         roundBG(ui::Text("Round background"),
                 {.radius = 8, .color = palette::peach(), .shadowSize = 2}),
         helpTag(edgeBorder(ui::Text("Edge border").padding(4), 2,
                            {EdgeBorder::Edge::bottom, EdgeBorder::Edge::leading}, palette::red()),
                 Binding<bool>::constant(true), ui::Alignment::topTrailing(), "Help tag",
                 {30, -12})});
}

// An empty text input shows its placeholder; the value input shows its value.
View inputs(const Values& values) {
    // The two inputs are top-aligned and each 150 points wide; the value input shows its number
    // with one fraction digit.
    return ui::HStack(
        {.alignment = ui::VerticalAlignment::top, .spacing = 12},
        {View(TextInputView{"Name", "Display name", bound(values, &GalleryValues::name)})
             .frame({.width = 150})
             .id("gallery-name"),
         View(ValueInputView<double>{"Brightness", "0 to 100",
                                     bound(values, &GalleryValues::number),
                                     ui::decimalFormatter({.fractionDigits = 1})})
             .frame({.width = 150})
             .id("gallery-number")});
}

// The menu hotkey and directional views show constant key lists; only the dynamic key is bound, to
// `key` and `recording`, so it alone changes the values.
View hotkeys(const Values& values) {
    return ui::HStack({View(MenuHotkeyView{
                           Binding<TriggerKeyList>::constant({TriggerKey::lcmd, TriggerKey::lalt}),
                           Binding<std::string>::constant("k")}),
                       View(DynamicKey{.key = bound(values, &GalleryValues::key),
                                       .recording = bound(values, &GalleryValues::recording)})
                           .id("gallery-key"),
                       View(DirectionalModifierView{Binding<TriggerKeyList>::constant(
                           {TriggerKey::lcmd, TriggerKey::ralt})})});
}

// A row of displays wider than its strip, fading at the trailing edge, beside a list taller
// than its box.
View scrollViews() {
    // Five chips of names on a peach background; their total width exceeds the 220-point strip, so
    // the trailing fade shows until the user scrolls to the end.
    std::vector<View> chips;
    for (const char* name : {"Built-in", "Studio Display", "UltraFine", "Projector", "TV"}) {
        chips.push_back(roundBG(ui::Text(name), {.radius = 6, .color = palette::peach()}));
    }
    std::vector<View> lines;
    for (const char* name : {"Dimming", "Brightness keys", "Adaptive", "Curves", "Overlay"}) {
        lines.push_back(ui::Text(name));
    }
    // The row is built once and captured by value; `HScrollView` calls its content closure only in
    // its constructor.
    const View row = ui::HStack(chips);
    const View list = ui::VStack({.alignment = ui::HorizontalAlignment::leading}, lines);
    // The fade uses the window background colour so it blends into the gallery's own background.
    return ui::HStack(
        {View(HScrollView({.gradientColor = Color::system(ui::SystemColor::windowBackground),
                           .gradientRadius = 6},
                          [row] { return row; }))
             .frame(220, 30)
             .id("gallery-hscroll"),
         View(VScrollView{list.padding(6)})
             .frame(140, 60)
             .id("gallery-vscroll")
             .background(ui::RoundedRectangle(6, ui::CornerStyle::continuous)
                             .fill(Color::primary().opacity(0.06)))});
}

View popUpButton(const Values& values) {
    // The two items offered; `choice` starts as "Manual", which matches the second.
    const std::vector<Named> names{{"Automatic"}, {"Manual"}};
    // Translates between the stored string and `Named`: reading wraps `choice`, writing keeps only
    // the name.
    const Binding<Named> selection([values] { return Named{values->choice.get()}; },
                                   [values](const Named& named) { values->choice = named.name; });
    return View(PopUpButton<Named>{.selection = selection,
                                   .content = Binding<std::vector<Named>>::constant(names)})
        .id("gallery-popup");
}

// The gallery's root view; it holds only the shared values, so every copy shows and edits the same
// state.
struct Gallery {
    Values values;

    View body(ui::Context& context) const {
        // Registers the values object with the context before the column is built, so the body
        // depends on it.
        context.observe(values);
        return ui::VStack(
            {.alignment = ui::HorizontalAlignment::leading, .spacing = 14},
            {entry("BigSurSlider", View(BigSurSlider(bound(values, &GalleryValues::slider),
                                                     {.image = "sun.max.fill"}))
                                       .id("gallery-slider")),
             entry("HomekitSlider",
                   ui::HStack({View(HomekitSlider(bound(values, &GalleryValues::tileSlider),
                                                  {.sliderWidth = 50,
                                                   .sliderHeight = 100,
                                                   .radius = 16,
                                                   .image = "sun.max.fill"}))
                                   .id("gallery-tile-slider"),
                               View(UpDownButtons{.radius = 12, .size = 50})})),
             entry("Buttons", buttons(values)), entry("Toggles", toggles(values)),
             entry("Text and shapes", texts()), entry("Inputs", inputs(values)),
             entry("Shake (at 0.25)",
                   ShakeEffect(0.25).apply(roundBG(ui::Text("Field"), {.radius = 6}).fixedSize())),
             entry("Hotkeys", hotkeys(values)), entry("Scroll views", scrollViews()),
             entry("Placement", View(ScreenPlacementView{bound(values, &GalleryValues::placement)})
                                    .id("gallery-placement")),
             entry("PopUpButton", popUpButton(values)),
             entry("ErrorPopoverView", View(ErrorPopoverView{Binding<std::string>::constant(
                                                "The display did not answer")})
                                           .frame(400, 110)
                                           .clipped()),
             entry("NotificationView",
                   View(NotificationView({"# Brightness", "Adapted to the **built-in** display"},
                                         "Keep", "Undo", nullptr)))});
    }
};

} // namespace

// A null pointer means "start fresh": a new `GalleryValues` with its starting values is made, so
// each call without values gets its own state.
View kitGallery(std::shared_ptr<GalleryValues> values) {
    if (!values) {
        values = std::make_shared<GalleryValues>();
    }
    // The `EnvState` object is supplied to every control below, alongside 20 points of padding.
    return View(Gallery{std::move(values)})
        .padding(20)
        .environmentObject(std::make_shared<EnvState>());
}

// Renders the gallery twice at `scale` and joins the two renders into one picture, light on the
// left and dark on the right.
platform::render::Image renderKitGallery(double scale) {
    const ui::ColorScheme schemes[] = {ui::ColorScheme::light, ui::ColorScheme::dark};
    std::vector<platform::render::Image> halves;
    for (const auto scheme : schemes) {
        // Each half on the window background of its appearance.
        ui::ViewHost host(
            kitGallery().background(Color::system(platform::ui::SystemColor::windowBackground)));
        host.setColorScheme(scheme);
        halves.push_back(host.renderImage(scale));
    }
    // Both halves are laid out from the same gallery, so the first half's size is used for both;
    // halves of 600 by 900 give a picture of 1200 by 900.
    const platform::Size half = halves.front().size();
    auto picture = platform::render::Image::ofSize({half.width * 2, half.height}, scale);
    cairo_t* cr = platform::render::Canvas::createContext(picture);
    if (!cr) {
        return picture; // too large: an invalid image that says why
    }
    {
        platform::render::Canvas canvas(cr, scale);
        canvas.paintImage(halves[0], {{0, 0}, half});
        canvas.paintImage(halves[1], {{half.width, 0}, half});
    }
    // Releases the context made above once drawing is done; the picture itself is returned.
    cairo_destroy(cr);
    return picture;
}

} // namespace kelvara
