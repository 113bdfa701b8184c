/*
 * Renders a key recorder as a FlatButton whose colours come from per-view state and ties its
 * `recording` flag to key capture and to the shared EnvState. A click either ends another
 * recorder's recording through EnvState or toggles this one. Each change of `recording` is copied
 * into EnvState and recolours the button. When EnvState's flag drops while this one records, this
 * one stops too. While recording, a KeyResponder behind the button receives the window's key-downs
 * and hands them to `capture()`.
 */
#include "ui-kit/DynamicKey.hpp"

#include "foundation/AnimationPresets.hpp"
#include "platform/ui/Controls.hpp"
#include "platform/ui/KeyResponder.hpp"
#include "platform/ui/Shape.hpp"
#include "platform/ui/Text.hpp"
#include "platform/ui/Transaction.hpp"
#include "ui-kit/EnvState.hpp"
#include "ui-kit/FlatButton.hpp"

#include <memory>

namespace kelvara {

namespace ui = platform::ui;

namespace {

// The view state of a recorder.
struct Look {
    // Multiplied over the whole button: white leaves it unchanged, and while recording it becomes
    // `recordingColor` to tint everything.
    ui::State<Color> multiplyColor;
    ui::State<Color> color;
    ui::State<Color> textColor;
    ui::State<Color> hoverColor;
};

// The face colour shown when the button is neither hovered nor recording.
Color idleFace() {
    return Color::primary().opacity(0.1);
}

// The surrounding font in its monospaced variant; 13-point bold monospaced where none is set.
ui::Font labelFont(const std::optional<ui::Font>& surrounding) {
    return surrounding ? surrounding->withDesign(ui::FontDesign::monospaced)
                       : ui::Font::system(13, ui::FontWeight::bold, ui::FontDesign::monospaced);
}

} // namespace

View DynamicKey::body(ui::Context& context) const {
    const bool enabled = context.isEnabled();
    const bool dark = context.colorScheme() == ui::ColorScheme::dark;
    const auto env = context.environmentObject<EnvState>();
    const Look look{context.state(Color::white()), context.state(idleFace()),
                    context.state(Color::primary()), context.state(Color::primary())};
    // The width is taken as view state, so the value of the first appearance is kept.
    const auto fixedWidth = context.state(width).get();
    // Closures below outlive this call, so they capture a copy of the recorder and its bindings.
    const DynamicKey self = *this;
    const auto schemeHover = [self](bool darkScheme) {
        return darkScheme ? self.darkHoverColor : self.lightHoverColor;
    };

    const auto click = [env, self] {
        // Another recorder is active: this click only clears the shared flag, whose change makes
        // that recorder stop (see the check below); a further click is needed to start this one.
        if (env->recording.get() && !self.recording.get()) {
            env->recording = false; // another recorder of the tree records: end it first
            return;
        }
        self.recording.set(!self.recording.get());
    };
    const auto textColor = look.textColor;
    const auto hoverColor = look.hoverColor;
    // Read-only wrappers turn the state colours into the optional bindings FlatButton expects;
    // writes from the style are dropped.
    const View button = ui::Button(ui::Text(keyCapLabel(key.get())), click)
                            .buttonStyle(std::make_shared<FlatButton>(FlatButton::Options{
                                .colorBinding = look.color.binding(),
                                .textColorBinding = Binding<std::optional<Color>>(
                                    [textColor] { return std::optional<Color>(textColor.get()); },
                                    [](const std::optional<Color>&) {}),
                                .hoverColorBinding = Binding<std::optional<Color>>(
                                    [hoverColor] { return std::optional<Color>(hoverColor.get()); },
                                    [](const std::optional<Color>&) {}),
                                .width = fixedWidth,
                                .radius = 8,
                                .shadowSize = 0}))
                            .font(labelFont(context.environment().font))
                            .colorMultiply(look.multiplyColor.get());
    const bool isRecording = recording.get();
    const KeyEventHandling handler = capture();
    return button
        .background(ui::KeyResponder(
            isRecording, [handler](const platform::appkit::Event& e) { handler.keyDown(e); },
            [recording = self.recording] { recording.set(false); }))
        .clipShape(ui::RoundedRectangle(6, ui::CornerStyle::continuous))
        .onHover([self, look, enabled, dark](bool inside) {
            // Hover is ignored while recording so the recording colours stay, and while disabled.
            if (self.recording.get() || !enabled) {
                return;
            }
            // Hovered text turns white on a dark scheme and gray on a light one.
            ui::withAnimation(Animation::fastSpring(), [&] {
                look.textColor.set(inside ? (dark ? Color::white() : Color::grayColor())
                                          : Color::primary());
                look.color.set(inside ? Color::white().opacity(0.2) : idleFace());
            });
        })
        .onAppear([look, schemeHover, dark] { look.hoverColor.set(schemeHover(dark)); })
        .onChange<bool>(isRecording,
                        [env, look, schemeHover, dark, self](const bool& r) {
                            // Publishes the change so other recorders see it; only the tint change
                            // below is animated.
                            env->recording = r;
                            look.hoverColor.set(r ? Color::white() : schemeHover(dark));
                            look.textColor.set(r ? Color::white() : Color::primary());
                            look.color.set(r ? Color::white().opacity(0.2) : idleFace());
                            ui::withAnimation(Animation::fastSpring(), [&] {
                                look.multiplyColor.set(r ? self.recordingColor : Color::white());
                            });
                        })
        .onChange<bool>(
            dark,
            [look, schemeHover](const bool& nowDark) { look.hoverColor.set(schemeHover(nowDark)); })
        .onChange<bool>(env->recording.get(),
                        [self](const bool& now) {
                            // Fires when the shared flag is cleared elsewhere, for example by a
                            // click on another recorder, while this one still records.
                            if (!now && self.recording.get()) {
                                self.recording.set(false);
                            }
                        })
        .onDisappear([self] { self.recording.set(false); })
        .opacity(enabled ? 1 : 0.6);
}

} // namespace kelvara
