#pragma once

#include "platform/ui/Node.hpp"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace platform::ui {

using KeyedViews = std::vector<std::pair<std::string, View>>;

// One pass that brings the retained tree in line with new view values: it re-evaluates only
// bodies whose inputs may have changed, matches children by key and kind, and creates and
// removes nodes (running appear and disappear actions and transitions).
class Updater {
public:
    explicit Updater(ViewHost& host) : host_(host) {}

    ViewHost& host() const { return host_; }
    // The transaction of the change being shown; modifiers may replace it for a subtree.
    Transaction transaction;

    // The node's view becomes `value`; its children are refreshed when anything it shows
    // may have changed.
    void apply(Node& node, const View& value, const EnvironmentPtr& environment);
    // Re-evaluates the dirty nodes at and below this one.
    void refresh(Node& node);
    // Makes the node's children match the list: same key and kind keep their node.
    void reconcile(Node& node, const KeyedViews& children, const EnvironmentPtr& environment);
    void reconcileOne(Node& node, const View& child, const EnvironmentPtr& environment);
    // Flattens group-like views into keyed children.
    static KeyedViews keyed(const std::vector<View>& children);

    void queueAppear(std::function<void()> action) { appear_.push_back(std::move(action)); }
    void runAppearActions();
    // Tells the node and every node below it that they leave the tree.
    static void disappear(Node& node);

private:
    void remove(Node& parent, std::unique_ptr<Node> node);
    void noteTransaction(Node& node) const;
    // Refreshes the children of a node whose own view stays.
    void refreshChildren(Node& node);

    ViewHost& host_;
    std::vector<std::function<void()>> appear_;
    bool inserting_ = false;
};

} // namespace platform::ui
