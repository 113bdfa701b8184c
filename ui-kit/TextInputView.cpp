/*
 * Lays out a semibold label over a text field and shares that column with other inputs through
 * labelledInput. TextInputView keeps its label, placeholder and font size in view state, but
 * passes its text binding straight to the field.
 */
#include "ui-kit/TextInputView.hpp"

#include "platform/ui/Stacks.hpp"
#include "platform/ui/Text.hpp"
#include "platform/ui/TextField.hpp"
#include "ui-kit/PaddedTextFieldStyle.hpp"

#include <memory>

namespace kelvara {

namespace ui = platform::ui;

View labelledInput(const std::string& label, double size, const View& field) {
    // The font size applies only to the label; the field's padded style always uses 13.
    return ui::VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = 4},
                      {ui::Text(label).font(ui::Font::system(size, ui::FontWeight::semibold)),
                       field.textFieldStyle(std::make_shared<PaddedTextFieldStyle>(13))});
}

View TextInputView::body(ui::Context& context) const {
    // These three are seeded on first appearance, so later changes to label, placeholder or size
    // are not shown. The text binding is not state and stays live.
    const std::string shownLabel = context.state(label).get();
    const std::string title = context.state(placeholder).get();
    const double fontSize = context.state(size).get();
    // The placeholder becomes the text field's title.
    return labelledInput(shownLabel, fontSize, ui::TextField(title, data));
}

} // namespace kelvara
