/*
 * Defines the built-in empty, group and conditional view implementations and the `View`
 * constructors that make them. All default-made views share one empty implementation that always
 * compares equal. A group hands its children, keyed under its own position, to the parent's key
 * list when it is flattened; where it is a node of its own, it reconciles them and centres each
 * one within its frame. A conditional keeps only the case that was chosen and keys its single
 * child by that case.
 */
#include "platform/ui/View.hpp"

#include "platform/ui/Shape.hpp"
#include "platform/ui/Updater.hpp"

#include <algorithm>

namespace platform::ui {

namespace {

class EmptyImpl final : public ViewImpl {
public:
    // Any two empty views report themselves equal, so an apply with only an empty value never
    // updates the view again.
    bool equals(const ViewImpl&) const override { return true; }
    bool isEmpty() const override { return true; }
};

class GroupImpl final : public ViewImpl {
public:
    explicit GroupImpl(std::vector<View> children) : children_(std::move(children)) {}
    bool flattens() const override { return true; }
    // Keys the children with `Updater::keyed` and adds the group's prefix. For example, a group at
    // index 2 holding `[A, Group[B]]` gives `2/0` and `2/1/0`.
    void flatten(std::vector<std::pair<std::string, View>>& out,
                 const std::string& prefix) const override {
        for (auto& [key, view] : Updater::keyed(children_)) {
            out.emplace_back(prefix + key, view);
        }
    }
    // Outside a stack a group lays its children out on top of each other.
    void update(Node& node, Updater& updater) const override {
        updater.reconcile(node, Updater::keyed(children_), node.environmentPtr());
    }
    Size sizeThatFits(Node& node, ProposedSize proposal) const override {
        return node.largestChildSize(proposal);
    }
    void place(Node& node, Rect frame) const override {
        node.setFrame(frame);
        for (const auto& c : node.children()) {
            // Each child is offered the whole frame and placed centred in it at its own size.
            const Size s = c->sizeThatFits(ProposedSize::of(frame.size));
            c->place(Rect{alignedOrigin(frame, s, Alignment::center()), s});
        }
    }

private:
    std::vector<View> children_;
};

class ConditionalImpl final : public ViewImpl {
public:
    ConditionalImpl(bool condition, View shown) : condition_(condition), shown_(std::move(shown)) {}
    bool isFirstCase() const { return condition_; }
    // Switching cases puts another child in place, which notes the change itself; a stack
    // around it also reads whether the shown view is empty.
    bool laysOutLike(const ViewImpl& previous) const override {
        // `apply` compares values only when they are of the same kind, so `previous` is a
        // `ConditionalImpl` here.
        const auto& p = static_cast<const ConditionalImpl&>(previous);
        return condition_ == p.condition_ && isEmpty() == p.isEmpty();
    }
    void update(Node& node, Updater& updater) const override {
        // The key is `true` or `false`, so switching cases finds no match in `reconcile`: the old
        // child is removed and a new node is made.
        updater.reconcile(node, {{condition_ ? "true" : "false", shown_}}, node.environmentPtr());
    }
    bool isEmpty() const override { return shown_.impl().isEmpty(); }

private:
    bool condition_;
    View shown_;
};

} // namespace

View Conditional(bool condition, View trueCase, View falseCase) {
    return View(std::make_shared<const ConditionalImpl>(
        condition, condition ? std::move(trueCase) : std::move(falseCase)));
}

View::View() {
    // A function-local static: every default-made view shares this one empty implementation.
    static const auto empty = std::make_shared<const EmptyImpl>();
    impl_ = empty;
}

// Delegates to `fillView`, so a colour is a view that fills the space it is offered.
View::View(const Color& color) : View(fillView(color)) {}

View Group(std::vector<View> children) {
    return View(std::make_shared<const GroupImpl>(std::move(children)));
}

} // namespace platform::ui
