#pragma once

#include "platform/ui/Binding.hpp"
#include "platform/ui/Context.hpp"
#include "platform/ui/Formatter.hpp"
#include "platform/ui/View.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform::ui {

// What a text-field style dresses: the field itself (its text, or the placeholder in grey
// while the text is empty, and the caret while editing), and whether it is being edited.
struct TextFieldConfiguration {
    View field;
    bool isEditing = false;
};

// Turns a field into the field people see. Like a button style, a style's body has a
// Context of its own, kept while the field stays in place.
class TextFieldStyle {
public:
    virtual ~TextFieldStyle() = default;
    virtual View makeBody(const TextFieldConfiguration& configuration, Context& context) const = 0;
    // As ButtonStyle::sameAs.
    virtual bool sameAs(const TextFieldStyle& other) const { return &other == this; }
};

// The field alone: no border, no bezel.
class PlainTextFieldStyle final : public TextFieldStyle {
public:
    View makeBody(const TextFieldConfiguration& configuration, Context& context) const override;
};

// The platform's field: a light bezel around the text.
class BezeledTextFieldStyle final : public TextFieldStyle {
public:
    View makeBody(const TextFieldConfiguration& configuration, Context& context) const override;
};

std::shared_ptr<const TextFieldStyle> plainTextFieldStyle();

struct TextFieldActions {
    // With true when editing starts, with false when it ends.
    std::function<void(bool)> onEditingChanged = nullptr;
    // Return was pressed (after the typed text was taken).
    std::function<void()> onCommit = nullptr;
};

// What a field edits, as text: `read` gives the text shown at rest, `write` takes the typed
// text, after every key while typing or once when editing ends.
struct TextFieldValue {
    std::function<std::string()> read;
    std::function<void(const std::string&)> write;
    bool writesWhileTyping = true;
};

// A one-line field titled with a placeholder. A press on it starts editing: it becomes its
// host's key responder (and its hosting view its window's first responder). Typed keys add
// the current layout's character (Shift counts; Command and Control keys type nothing),
// Backspace removes the last character; Return ends editing and runs onCommit; Escape, Tab,
// a press elsewhere in the host, another responder taking the keys, disabling or removing
// the field end editing without it. One field of a host edits at a time.
View TextField(std::string title, TextFieldValue value, TextFieldActions actions = {});

// Edits the text: every key writes the binding.
View TextField(std::string title, Binding<std::string> text, TextFieldActions actions = {});

// Edits a value through a formatter: it shows the value as text, and when editing ends the
// typed text becomes the value when the formatter accepts it; otherwise the value stays and
// the field shows it again.
template <class T>
View TextField(std::string title, Binding<T> value, Formatter<T> formatter,
               TextFieldActions actions = {}) {
    TextFieldValue text{.read =
                            [value, formatter] {
                                return formatter.string ? formatter.string(value.get())
                                                        : std::string();
                            },
                        .write =
                            [value, formatter](const std::string& typed) {
                                if (!formatter.value) {
                                    return;
                                }
                                if (auto accepted = formatter.value(typed)) {
                                    value.set(*accepted);
                                }
                            },
                        .writesWhileTyping = false};
    return TextField(std::move(title), std::move(text), std::move(actions));
}

// What the first field at or below the node shows now, for tests and tools; none when there
// is no field there.
struct TextFieldReading {
    std::string text; // the typed text while editing, else the value as text
    bool isEditing = false;
    bool showsPlaceholder = false;
};
std::optional<TextFieldReading> readTextField(const Node& node);

} // namespace platform::ui
