#pragma once

#include "platform/ui/Node.hpp"
#include "platform/ui/Updater.hpp"

#include <functional>

namespace platform::ui {

// A view that wraps one content view and, unless it overrides them, takes the content's
// size and place.
class ModifierImpl : public ViewImpl {
public:
    explicit ModifierImpl(View content) : content_(std::move(content)) {}
    const View& content() const { return content_; }

    void update(Node& node, Updater& updater) const override;
    double layoutPriority(const Node& node) const override;
    double zIndex(const Node& node) const override;
    const Transition* transition() const override { return content_.impl().transition(); }
    std::optional<std::string> explicitId() const override { return content_.impl().explicitId(); }
    bool isSpacer() const override { return content_.impl().isSpacer(); }
    std::optional<double> spacerMinLength() const override {
        return content_.impl().spacerMinLength();
    }

protected:
    // The environment the content sees; the node's own by default.
    virtual EnvironmentPtr contentEnvironment(const Node& node) const {
        return node.environmentPtr();
    }

private:
    View content_;
};

// A modifier that changes the environment of its content.
class EnvironmentModifier final : public ModifierImpl {
public:
    EnvironmentModifier(View content, std::function<void(EnvironmentValues&)> change)
        : ModifierImpl(std::move(content)), change_(std::move(change)) {}
    // Its content compares the environment it is given with the one it had.
    bool laysOutLike(const ViewImpl&) const override { return true; }

protected:
    EnvironmentPtr contentEnvironment(const Node& node) const override;

private:
    std::function<void(EnvironmentValues&)> change_;
};

// Runs after every update of the modifier's node, with the node (for onChange-like views).
class UpdateHookModifier : public ModifierImpl {
public:
    using ModifierImpl::ModifierImpl;
    void update(Node& node, Updater& updater) const override;

protected:
    virtual void beforeContent(Node& node, Updater& updater) const = 0;
};

} // namespace platform::ui
