#pragma once

#include "platform/ui/Binding.hpp"
#include "platform/ui/Context.hpp"
#include "platform/ui/Formatter.hpp"
#include "platform/ui/TextField.hpp"
#include "platform/ui/View.hpp"
#include "ui-kit/TextInputView.hpp"

#include <string>

namespace kelvara {

// A titled field for any value a formatter turns into text and back: it shows the value
// through the formatter, and what is typed becomes the value when editing ends, if the
// formatter accepts it; rejected text leaves the value as it was.
template <class T>
struct ValueInputView {
    std::string label;
    std::string placeholder;
    Binding<T> data;
    platform::ui::Formatter<T> formatter;
    double size = 13;

    View body(platform::ui::Context& context) const {
        const std::string shownLabel = context.state(label).get();
        const std::string title = context.state(placeholder).get();
        const auto shownFormatter = context.state(formatter).get();
        const double fontSize = context.state(size).get();
        return labelledInput(shownLabel, fontSize,
                             platform::ui::TextField(title, data, shownFormatter));
    }
};

} // namespace kelvara
