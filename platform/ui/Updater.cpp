/*
 * Brings a retained tree of nodes in line with freshly made view values. `apply` gives a node its
 * new view and environment, compares them with the old ones to decide which layout, preference and
 * drawing changes to note, and then asks the view to update its children; those updates call back
 * into `reconcile` or `reconcileOne`. `refresh` walks down only the paths marked dirty.
 * `reconcile` matches children by key and kind: a matching node is kept, otherwise a new node is
 * made, and a node left over is handed to `remove`. The public `transaction` is saved and restored
 * around each `apply`, so a node's pending transaction covers only its own subtree. Actions queued
 * with `queueAppear` wait until `runAppearActions` is called.
 */
#include "platform/ui/Updater.hpp"

#include "platform/ui/ViewHost.hpp"

#include <map>
#include <set>

namespace platform::ui {

void Updater::apply(Node& node, const View& value, const EnvironmentPtr& environment) {
    const auto& impl = value.implPtr();
    // Counts as changed when the node has no environment yet, or when a different pointer holds
    // unequal values. When the pointer is the same, the value comparison is skipped.
    const bool environmentChanged =
        !node.env_ || (node.env_ != environment && !(*node.env_ == *environment));
    // Uses the same rule as the environment: it counts as changed on the first apply, or when a
    // different impl does not report itself equal.
    const bool valueChanged = !node.view_ || (node.view_ != impl && !node.view_->equals(*impl));
    const bool wasDirty = node.dirty_;
    // The old view is moved out before it is replaced, so the layout and drawing comparisons below
    // can still read it. It is null on the node's first apply.
    const auto previous = std::move(node.view_);
    node.view_ = impl;
    // Must run before `node.env_` is replaced, because it compares the old environment with the
    // new one. A node without an environment counts as having its drawing environment changed.
    const bool drawingEnvironmentChanged =
        environmentChanged && (!node.env_ || !node.env_->drawsAlike(*environment));
    if (environmentChanged) {
        node.env_ = environment;
    }
    // Restored at the end, so a transaction taken from this node's pending one reaches only this
    // node and its subtree.
    const Transaction saved = transaction;
    // A pending transaction is used once. It replaces the pass's transaction only when it animates
    // or disables animations, and it is cleared in either case.
    if (node.pendingTransaction_) {
        if (node.pendingTransaction_->isAnimated() ||
            node.pendingTransaction_->disablesAnimations) {
            transaction = *node.pendingTransaction_;
        }
        node.pendingTransaction_.reset();
    }
    noteTransaction(node);
    // When nothing this node reads has changed, its view is not updated again, and only the dirty
    // paths below it are walked.
    if (environmentChanged || valueChanged || wasDirty) {
        node.dirty_ = false;
        node.dirtyBelow_ = false;
        // Layout is noted on the first apply, on any environment change, or when the new value
        // reports that it lays out differently from the old one.
        if (!previous || environmentChanged || !impl->laysOutLike(*previous)) {
            node.noteLayoutChanged();
        }
        node.notePreferencesChanged();
        // Drawing is noted on the first apply, or when the value or the drawing environment
        // changed and the view does not report that it draws as before. For example, a new value
        // that `drawsLike` accepts notes no drawing change.
        if (!previous || ((drawingEnvironmentChanged || valueChanged) &&
                          !impl->drawsLike(*previous, drawingEnvironmentChanged))) {
            node.noteDrawingChanged();
        }
        // Goes through `node.view_`, which now holds `impl`. Its `update` may call `reconcile`,
        // which applies children with this same updater and transaction.
        node.view_->update(node, *this);
    } else if (node.dirtyBelow_) {
        refreshChildren(node);
    }
    transaction = saved;
}

void Updater::refresh(Node& node) {
    // A clean node returns at once, so a refresh visits only the dirty paths.
    if (!node.dirty_ && !node.dirtyBelow_) {
        return;
    }
    // A pending transaction also needs the full `apply`, so that it is used while the subtree is
    // refreshed.
    if (node.dirty_ || node.pendingTransaction_) {
        // Rewrapping the current impl gives `apply` identical pointers, so the value and
        // environment count as unchanged, and `dirty_` alone decides whether the view is updated
        // again.
        const View same(node.view_);
        apply(node, same, node.env_);
    } else {
        // Only something below changed: the node keeps its view and environment, so all
        // applying them again would do is note the transaction and go on below.
        noteTransaction(node);
        refreshChildren(node);
    }
}

// The node's animatable values change under the pass's transaction when it animates.
void Updater::noteTransaction(Node& node) const {
    // Cleared when the pass does not animate, so a transaction kept from an earlier pass is not
    // applied again.
    node.updateTransaction =
        transaction.isAnimated() ? std::optional<Transaction>(transaction) : std::nullopt;
}

void Updater::refreshChildren(Node& node) {
    // Cleared before the walk, so a child that marks this node dirty again during the walk is
    // still seen later.
    node.dirtyBelow_ = false;
    for (auto& child : node.children_) {
        refresh(*child);
    }
}

// Keys come from the position, from `#` plus an explicit id, or from the position plus `/` for
// flattened views. For example, `[A, Group[B, C], D.id("x")]` gives `0`, `1/0`, `1/1` and `#x`.
KeyedViews Updater::keyed(const std::vector<View>& children) {
    KeyedViews out;
    out.reserve(children.size());
    std::set<std::string> used;
    for (size_t i = 0; i < children.size(); ++i) {
        const View& v = children[i];
        if (v.impl().flattens()) {
            v.impl().flatten(out, std::to_string(i) + "/");
            continue;
        }
        std::string key = std::to_string(i);
        if (auto id = v.impl().explicitId()) {
            key = "#" + *id;
        }
        // Repeated keys get primes until they are unique: two views with id `x` become `#x` and
        // `#x'`.
        while (!used.insert(key).second) {
            key += "'";
        }
        out.emplace_back(std::move(key), v);
    }
    return out;
}

void Updater::reconcile(Node& node, const KeyedViews& children, const EnvironmentPtr& env) {
    // The old children are moved out and the list is rebuilt in the new order. The clear leaves
    // the moved-from vector certainly empty.
    std::vector<std::unique_ptr<Node>> old = std::move(node.children_);
    node.children_.clear();
    // `emplace` keeps the first index when old children share a key.
    std::map<std::string, size_t> byKey;
    // Addresses of the old children, compared with the new order later and never dereferenced.
    std::vector<const Node*> before;
    before.reserve(old.size());
    for (size_t i = 0; i < old.size(); ++i) {
        byKey.emplace(old[i]->key_, i);
        before.push_back(old[i].get());
    }
    for (const auto& [key, view] : children) {
        std::unique_ptr<Node> child;
        // A match needs the same key, an old slot not taken yet (a moved slot holds null), and the
        // same kind. A same-key node of another kind stays in `old` and is removed below.
        if (auto it = byKey.find(key); it != byKey.end() && old[it->second] &&
                                       old[it->second]->view_->kind() == view.impl().kind()) {
            child = std::move(old[it->second]);
            apply(*child, view, env);
        } else {
            child = std::make_unique<Node>(host_, &node, key);
            // Only the root of a new subtree makes a transition; what it contains comes with it.
            const bool outermost = !inserting_;
            inserting_ = true;
            apply(*child, view, env);
            inserting_ = !outermost;
            if (outermost && transaction.isAnimated() && !animationsCompleteImmediately()) {
                // Sets the transition to 0 with an empty transaction, then to 1 under the pass's
                // transaction, so the value animates from 0 to 1.
                child->setAnimatable(AnimatableId::transition, {0}, Transaction{});
                child->setAnimatable(AnimatableId::transition, {1}, transaction);
            }
        }
        node.children_.push_back(std::move(child));
    }
    // Old nodes that matched nothing remain non-null here.
    for (auto& leftover : old) {
        if (leftover) {
            remove(node, std::move(leftover));
        }
    }
    // New children, gone ones or another order: the node's own drawing orders them.
    bool reshaped = node.children_.size() != before.size();
    for (size_t i = 0; !reshaped && i < before.size(); ++i) {
        reshaped = node.children_[i].get() != before[i];
    }
    if (reshaped) {
        node.noteDrawingChanged();
        node.noteLayoutChanged();
    }
}

void Updater::reconcileOne(Node& node, const View& child, const EnvironmentPtr& env) {
    // When the node already has a single child keyed `0` of the same kind, that child is applied
    // directly, without building a key map or checking the order.
    if (node.children_.size() == 1 && node.children_[0]->key_ == "0" &&
        node.children_[0]->view_->kind() == child.impl().kind()) {
        apply(*node.children_[0], child, env);
        return;
    }
    reconcile(node, {{"0", child}}, env);
}

void Updater::disappear(Node& node) {
    // The node is told before its children, from the top down.
    node.view_->disappear(node);
    for (auto& child : node.children_) {
        disappear(*child);
    }
}

void Updater::remove(Node& parent, std::unique_ptr<Node> node) {
    // The whole subtree is told before the decision. Under a running animation the node is kept in
    // the parent's `leaving_`, with its transition going from 1 to 0, and the host is told so that
    // `purgeLeaving` walks the tree. Otherwise the node is destroyed when the function returns.
    disappear(*node);
    if (transaction.isAnimated() && !animationsCompleteImmediately()) {
        node->setAnimatable(AnimatableId::transition, {1}, Transaction{});
        node->setAnimatable(AnimatableId::transition, {0}, transaction);
        node->leavingNow_ = true;
        parent.leaving_.push_back(std::move(node));
        host_.noteLeavingNode();
    }
}

void Updater::runAppearActions() {
    // An action may queue more actions. Each round moves the list out before running it, and the
    // loop repeats until nothing new is queued.
    while (!appear_.empty()) {
        auto actions = std::move(appear_);
        appear_.clear();
        for (auto& action : actions) {
            action();
        }
    }
}

} // namespace platform::ui
