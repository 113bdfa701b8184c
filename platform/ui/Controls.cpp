/*
 * Buttons and toggles whose look comes from a style in the environment. Each impl takes the
 * environment's style, or a shared default when there is none, builds a configuration and
 * reconciles the style's body as its single child. The button keeps its pressed flag in the node's
 * data and changes it from the gesture callbacks, which marks the node dirty and rebuilds the
 * body. The default toggle style is itself a plain-styled Button that flips the binding.
 */
#include "platform/ui/Controls.hpp"

#include "platform/ui/Gesture.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/Shape.hpp"
#include "platform/ui/Stacks.hpp"
#include "platform/ui/StyledBody.hpp"
#include "platform/ui/Text.hpp"
#include "platform/ui/Updater.hpp"
#include "platform/ui/ViewHost.hpp"

namespace platform::ui {

namespace {

struct ButtonState {
    bool pressed = false;
};

class ButtonImpl final : public ViewImpl, public GestureHandler {
public:
    ButtonImpl(View label, std::function<void()> action)
        : label_(std::move(label)), action_(std::move(action)) {}
    // It takes its styled body's size and place; the body is updated as its child.
    bool laysOutLike(const ViewImpl&) const override { return true; }

    void update(Node& node, Updater& updater) const override {
        auto style = node.environment().buttonStyle;
        if (!style) {
            // The static default is created once and shared by every button that has no style set.
            static const auto bordered = std::make_shared<const BorderedButtonStyle>();
            style = bordered;
        }
        const bool pressed = state(node).pressed;
        updater.reconcileOne(node, styledBody(style, ButtonConfiguration{label_, pressed}),
                             node.environmentPtr());
    }

    // A press shows at once; a drag then follows the pointer, showing pressed only while it is
    // inside the node.
    void pointerDown(Node& node, Point, Track&) const override { setPressed(node, true); }
    void pointerDragged(Node& node, Point p, Track&) const override {
        setPressed(node, isInside(node, p));
    }
    void pointerUp(Node& node, Point p, Track&) const override {
        // Inside is measured before the flag is cleared, and the action runs only when the pointer
        // is released inside; a release outside cancels the click.
        const bool inside = isInside(node, p);
        setPressed(node, false);
        if (inside && action_) {
            action_();
        }
    }

private:
    static ButtonState& state(Node& node) { return keptAs<ButtonState>(node.data); }
    // The node is marked dirty only on a real change, so drag events that stay on one side do not
    // rebuild the body.
    static void setPressed(Node& node, bool pressed) {
        auto& s = state(node);
        if (s.pressed != pressed) {
            s.pressed = pressed;
            node.markDirty();
        }
    }

    View label_;
    std::function<void()> action_;
};

class ToggleImpl final : public ViewImpl {
public:
    ToggleImpl(Binding<bool> isOn, View label) : isOn_(std::move(isOn)), label_(std::move(label)) {}
    bool laysOutLike(const ViewImpl&) const override { return true; }
    void update(Node& node, Updater& updater) const override {
        auto style = node.environment().toggleStyle;
        if (!style) {
            static const auto checkbox = std::make_shared<const CheckboxToggleStyleDefault>();
            style = checkbox;
        }
        updater.reconcileOne(node, styledBody(style, ToggleConfiguration{label_, isOn_}),
                             node.environmentPtr());
    }

private:
    Binding<bool> isOn_;
    View label_;
};

} // namespace

// A pressed plain button shows its label at 0.75 opacity.
View PlainButtonStyle::makeBody(const ButtonConfiguration& c, Context&) const {
    return c.label.opacity(c.isPressed ? 0.75 : 1);
}

View BorderedButtonStyle::makeBody(const ButtonConfiguration& c, Context& context) const {
    const bool enabled = context.isEnabled();
    const Color face = c.isPressed ? Color::system(SystemColor::selectedControl)
                                   : Color::system(SystemColor::control);
    return c.label.padding(EdgeInsets{3, 8, 3, 8})
        .background(RoundedRectangle(5, CornerStyle::continuous).fill(face))
        .overlay(RoundedRectangle(5, CornerStyle::continuous)
                     .stroke(Color::system(SystemColor::separator), 1))
        .opacity(enabled ? 1 : 0.5);
}

// One shared instance, so a style set to this default compares the same across updates.
std::shared_ptr<const ButtonStyle> plainButtonStyle() {
    static const auto plain = std::make_shared<const PlainButtonStyle>();
    return plain;
}

View Button(View label, std::function<void()> action) {
    return View(std::make_shared<const ButtonImpl>(std::move(label), std::move(action)));
}

View Button(const std::string& title, std::function<void()> action) {
    return Button(Text(title), std::move(action));
}

View CheckboxToggleStyleDefault::makeBody(const ToggleConfiguration& c, Context&) const {
    // on is read once while the body is built; the next update reads it again.
    const bool on = c.isOn.get();
    // Copies of a binding share its callbacks, so the closure's set writes through to the value's
    // owner.
    const Binding<bool> isOn = c.isOn;
    View box = RoundedRectangle(3, CornerStyle::continuous)
                   .fill(on ? Color::accentColor() : Color::system(SystemColor::control))
                   .overlay(RoundedRectangle(3, CornerStyle::continuous)
                                .stroke(Color::system(SystemColor::separator), 1))
                   .overlay(on ? View(Image::system("checkmark")
                                          .resizable()
                                          .foregroundColor(Color::white())
                                          .padding(3))
                               : View())
                   .frame(14, 14);
    // The box and the label together form the clickable area. The plain style keeps the bordered
    // default from framing the checkbox row.
    return Button(HStack({box, c.label}), [isOn] { isOn.set(!isOn.get()); })
        .buttonStyle(plainButtonStyle());
}

View Toggle(Binding<bool> isOn, View label) {
    return View(std::make_shared<const ToggleImpl>(std::move(isOn), std::move(label)));
}

// The title is wrapped in Text and placed as the label after the binding.
View Toggle(const std::string& title, Binding<bool> isOn) {
    return Toggle(std::move(isOn), Text(title));
}

} // namespace platform::ui
