#pragma once

#include "platform/ui/Context.hpp"
#include "platform/ui/View.hpp"

#include <memory>
#include <typeindex>

namespace platform::ui {

// Evaluates a style's body for a control's configuration (a button's label, a field); its
// kind is the style's type, so a new style starts afresh.
template <class Style, class Configuration>
class StyledBodyImpl final : public ViewImpl {
public:
    StyledBodyImpl(std::shared_ptr<const Style> style, Configuration configuration)
        : style_(std::move(style)), configuration_(std::move(configuration)) {}
    std::type_index kind() const override { return typeid(*style_); }
    // It takes its body's size and place; the body is updated as its child.
    bool laysOutLike(const ViewImpl&) const override { return true; }
    void update(Node& node, Updater& updater) const override {
        evaluateBody(node, updater, [this](Context& context) {
            return style_->makeBody(configuration_, context);
        });
    }

private:
    std::shared_ptr<const Style> style_;
    Configuration configuration_;
};

template <class Style, class Configuration>
View styledBody(std::shared_ptr<const Style> style, Configuration configuration) {
    return View(std::make_shared<const StyledBodyImpl<Style, Configuration>>(
        std::move(style), std::move(configuration)));
}

} // namespace platform::ui
