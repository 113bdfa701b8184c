/*
 * Implements the text field: a view whose node keeps an editing flag and a draft, and whose body
 * is a styled configuration rebuilt on each update. A press begins editing, which copies the value
 * into the draft, makes the node its host's key responder and reports editing as started. Keys
 * then reach keyDown through a weak node handle; it either edits the draft, writing after each key
 * when the value writes while typing, or ends editing. endEditing is the one way out: it clears
 * the flag, hands back the keys where still held, writes the draft for end-writing values, then
 * runs the actions.
 */
#include "platform/ui/TextField.hpp"

#include "platform/keyboard/KeyboardLayoutService.hpp"
#include "platform/keyboard/LayoutKey.hpp"
#include "platform/ui/Gesture.hpp"
#include "platform/ui/HostFirstResponder.hpp"
#include "platform/ui/Shape.hpp"
#include "platform/ui/StyledBody.hpp"
#include "platform/ui/Text.hpp"
#include "platform/ui/Updater.hpp"
#include "platform/ui/ViewHost.hpp"

#include <limits>

namespace platform::ui {

namespace {

using keyboard::LayoutKey;

// What the node keeps between updates.
struct FieldState {
    bool editing = false;
    std::string draft; // the typed text, while editing
};

enum class Ending {
    commit,    // Return: the typed text is taken and onCommit runs
    plain,     // Escape, Tab, disabling: the typed text is taken
    takenAway, // another responder or a press elsewhere took the keys
    removed,   // the field left the tree
};

FieldState& stateOf(Node& node) {
    return keptAs<FieldState>(node.data);
}

// Removes the last character of UTF-8 text: a lead byte and the continuation bytes after it
// (one byte at a time through text that is not UTF-8). Answers whether anything went.
bool removeLastCharacter(std::string& text) {
    if (text.empty()) {
        return false;
    }
    size_t start = text.size() - 1;
    const auto isContinuation = [&text](size_t i) {
        return (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80;
    };
    // Steps back over at most three continuation bytes and never past the first byte. Example: for
    // "aé" (61 C3 A9) start moves from 2 to 1, stops at the lead byte, and erase leaves "a".
    while (start > 0 && isContinuation(start) && text.size() - start < 4) {
        --start;
    }
    text.erase(start);
    return true;
}

class TextFieldImpl;

// Runs the action with the field of the node while the node is still in the tree.
template <class Action>
void withField(const std::weak_ptr<Node*>& handle, Action action);
void endEditingOf(const std::weak_ptr<Node*>& handle, Ending ending);

class TextFieldImpl final : public ViewImpl, public GestureHandler {
public:
    TextFieldImpl(std::string title, TextFieldValue value, TextFieldActions actions)
        : title_(std::move(title)), value_(std::move(value)), actions_(std::move(actions)) {}

    void update(Node& node, Updater& updater) const override {
        auto& state = stateOf(node);
        // Ending is queued rather than run inside the update, and goes through the handle, so it
        // does nothing if the node is gone by then.
        if (state.editing && !node.environment().isEnabled) {
            updater.queueAppear([handle = node.handle()] { endEditingOf(handle, Ending::plain); });
        }
        auto style = node.environment().textFieldStyle;
        // Without a style in the environment, one shared bezeled style serves every field.
        if (!style) {
            static const auto bezeled = std::make_shared<const BezeledTextFieldStyle>();
            style = bezeled;
        }
        updater.reconcileOne(node,
                             styledBody(style, TextFieldConfiguration{field(state), state.editing}),
                             node.environmentPtr());
    }

    // The whole field takes presses, its empty parts too.
    bool hitTest(Node& node, Point point, std::vector<Node*>& path) const override {
        return ViewImpl::hitTest(node, point, path) || node.hitWithinFrame(point, path);
    }

    void pointerDown(Node& node, Point, Track&) const override { beginEditing(node); }
    void pointerDragged(Node&, Point, Track&) const override {}
    void pointerUp(Node&, Point, Track&) const override {}

    // Leaving the tree ends editing without marking the node dirty.
    void disappear(Node& node) const override { endEditing(node, Ending::removed); }

    void keyDown(Node& node, const input::InputEvent& event) const;
    void endEditing(Node& node, Ending ending) const;

    TextFieldReading reading(const Node& node) const {
        // The data may hold no FieldState yet; the pointer form of any_cast then yields null,
        // which reads as not editing, without creating state.
        const auto* state = std::any_cast<FieldState>(&node.data);
        std::string text = shownText(state);
        // A placeholder shows only when there is a title.
        const bool placeholder = text.empty() && !title_.empty();
        return {std::move(text), state && state->editing, placeholder};
    }

private:
    void beginEditing(Node& node) const;
    template <class Change>
    void edit(Node& node, Change change) const;

    std::string shownText(const FieldState* state) const;
    View field(const FieldState& state) const;

    std::string title_;
    TextFieldValue value_;
    TextFieldActions actions_;
};

template <class Action>
void withField(const std::weak_ptr<Node*>& handle, Action action) {
    const auto cell = handle.lock();
    // The cell is empty or holds null once the node is gone; the action is then dropped.
    if (!cell || !*cell) {
        return;
    }
    Node& node = **cell;
    // Held for the call: the action may replace the node's view.
    const auto view = node.viewPtr();
    // The node may now hold another kind of view; the action runs only for a text field.
    if (const auto* field = dynamic_cast<const TextFieldImpl*>(view.get())) {
        action(*field, node);
    }
}

void endEditingOf(const std::weak_ptr<Node*>& handle, Ending ending) {
    withField(handle,
              [ending](const TextFieldImpl& field, Node& node) { field.endEditing(node, ending); });
}

// While editing, a field that writes only at the end shows what was typed.
std::string TextFieldImpl::shownText(const FieldState* state) const {
    // Fields that write while typing show the value itself, already updated by each key; without
    // read the text is empty.
    if (state && state->editing && !value_.writesWhileTyping) {
        return state->draft;
    }
    return value_.read ? value_.read() : std::string();
}

View TextFieldImpl::field(const FieldState& state) const {
    const std::string text = shownText(&state);
    const bool empty = text.empty();
    View shown =
        empty ? View(Text(title_).foregroundColor(Color::system(SystemColor::placeholderText)))
              : View(Text(text));
    if (state.editing) {
        // A caret as tall as the line: at the end of the text, before the placeholder.
        const View caret = Rectangle().fill(Color::primary()).frame({.width = 1});
        // With text the caret sits one point past its trailing edge; with none it sits at the
        // leading edge.
        shown = shown.overlay(caret.offset(empty ? 0 : 1, 0),
                              empty ? Alignment::leading() : Alignment::trailing());
    }
    // Head truncation while editing keeps the end of the text, where the caret is, in view. The
    // infinite maximum width lets the field take the width it is offered, text at the leading
    // edge.
    return shown.lineLimit(1)
        .truncationMode(state.editing ? TruncationMode::head : TruncationMode::tail)
        .frame({.maxWidth = std::numeric_limits<double>::infinity(),
                .alignment = Alignment::leading()});
}

void TextFieldImpl::beginEditing(Node& node) const {
    auto& state = stateOf(node);
    // A second press while editing leaves the draft as it is.
    if (state.editing) {
        return;
    }
    state.editing = true;
    state.draft = value_.read ? value_.read() : std::string();
    node.markDirty();
    const auto handle = node.handle();
    // Keys arrive through the weak handle, so a key after the node is gone or has changed kind
    // does nothing; losing the keys ends editing as takenAway.
    node.host().setKeyResponder(
        &node,
        [handle](const input::InputEvent& event) {
            withField(handle,
                      [&event](const TextFieldImpl& field, Node& n) { field.keyDown(n, event); });
        },
        [handle] { endEditingOf(handle, Ending::takenAway); }, handle);
    makeHostFirstResponder(node.host());
    if (actions_.onEditingChanged) {
        actions_.onEditingChanged(true);
    }
}

void TextFieldImpl::endEditing(Node& node, Ending ending) const {
    auto& state = stateOf(node);
    if (!state.editing) {
        return;
    }
    // Cleared first, so an endEditing reached again from the calls below returns at the guard.
    state.editing = false;
    const std::string typed = std::move(state.draft);
    // Moving leaves the draft unspecified; clear makes it empty for the next editing.
    state.draft.clear();
    if (ending != Ending::removed) {
        node.markDirty();
    }
    // A takenAway ending comes from the responder's own lost callback, so only the other endings
    // give the keys back.
    if (ending != Ending::takenAway) {
        node.host().resignKeyResponder(&node);
    }
    // Held: the calls below may replace the node's view or remove the node, which is not
    // touched again.
    const auto keep = node.viewPtr();
    // Fields writing while typing already wrote on each key. onCommit runs after this write.
    if (!value_.writesWhileTyping && value_.write) {
        value_.write(typed);
    }
    if (ending == Ending::commit && actions_.onCommit) {
        actions_.onCommit();
    }
    if (actions_.onEditingChanged) {
        actions_.onEditingChanged(false);
    }
}

template <class Change>
void TextFieldImpl::edit(Node& node, Change change) const {
    auto& state = stateOf(node);
    if (value_.writesWhileTyping && value_.read) {
        state.draft = value_.read(); // what others wrote meanwhile counts
    }
    // A change that reports nothing changed, such as Backspace on empty text, neither marks dirty
    // nor writes.
    if (!change(state.draft)) {
        return;
    }
    node.markDirty();
    if (value_.writesWhileTyping && value_.write) {
        value_.write(state.draft);
    }
}

void TextFieldImpl::keyDown(Node& node, const input::InputEvent& event) const {
    const auto code = event.keyCode;
    // These keys are checked before the modifier test, so Return, Escape, Tab and Delete act even
    // with Command or Control held.
    if (code == keyboard::qwertyKeyCode(LayoutKey::return_) ||
        code == keyboard::qwertyKeyCode(LayoutKey::keypadEnter)) {
        endEditing(node, Ending::commit);
        return;
    }
    if (code == keyboard::qwertyKeyCode(LayoutKey::escape) ||
        code == keyboard::qwertyKeyCode(LayoutKey::tab)) {
        endEditing(node, Ending::plain);
        return;
    }
    if (code == keyboard::qwertyKeyCode(LayoutKey::delete_)) {
        edit(node, [](std::string& text) { return removeLastCharacter(text); });
        return;
    }
    if (event.modifierFlags & (input::modifier::command | input::modifier::control)) {
        return; // a shortcut, not typing
    }
    // A key for which the layout gives no character types nothing.
    const auto character =
        keyboard::KeyboardLayoutService::shared().character(code, event.modifierFlags);
    if (character) {
        edit(node, [&character](std::string& text) {
            text += *character;
            return true;
        });
    }
}

} // namespace

View PlainTextFieldStyle::makeBody(const TextFieldConfiguration& c, Context&) const {
    return c.field;
}

View BezeledTextFieldStyle::makeBody(const TextFieldConfiguration& c, Context& context) const {
    // A disabled context shows the padded, filled and stroked field at half opacity.
    return c.field.padding(EdgeInsets{3, 4, 3, 4})
        .background(Rectangle().fill(Color::system(SystemColor::textBackground)))
        .overlay(Rectangle().stroke(Color::system(SystemColor::separator), 1))
        .opacity(context.isEnabled() ? 1 : 0.5);
}

std::shared_ptr<const TextFieldStyle> plainTextFieldStyle() {
    // One shared instance, so the default sameAs, which compares addresses, treats every returned
    // pointer as the same style.
    static const auto plain = std::make_shared<const PlainTextFieldStyle>();
    return plain;
}

View TextField(std::string title, TextFieldValue value, TextFieldActions actions) {
    return View(std::make_shared<const TextFieldImpl>(std::move(title), std::move(value),
                                                      std::move(actions)));
}

View TextField(std::string title, Binding<std::string> text, TextFieldActions actions) {
    TextFieldValue value{.read = [text] { return text.get(); },
                         .write = [text](const std::string& typed) { text.set(typed); },
                         .writesWhileTyping = true};
    return TextField(std::move(title), std::move(value), std::move(actions));
}

std::optional<TextFieldReading> readTextField(const Node& node) {
    // Depth first, the node before its children and children in order; the first field found
    // answers.
    if (const auto* field = dynamic_cast<const TextFieldImpl*>(&node.view())) {
        return field->reading(node);
    }
    for (const auto& child : node.children()) {
        if (auto reading = readTextField(*child)) {
            return reading;
        }
    }
    return std::nullopt;
}

} // namespace platform::ui
