#pragma once

#include "platform/ui/DrawContext.hpp"
#include "platform/ui/Environment.hpp"
#include "platform/ui/Node.hpp"
#include "platform/ui/Updater.hpp"

#include <memory>

namespace platform::ui {

// A view of the platform below the declarative layer: it keeps its own properties and
// draws itself into the frame it is given.
class PlatformView {
public:
    virtual ~PlatformView() = default;
    virtual void draw(DrawContext& context, const Rect& frame,
                      const EnvironmentValues& environment) const = 0;
};

// Brings a platform view into a view tree. `R` has a `Coordinator` type and
//   std::shared_ptr<Coordinator> makeCoordinator() const;
//   std::shared_ptr<PlatformView> makeView(Coordinator&) const;
//   void updateView(PlatformView&, Coordinator&) const;
// The coordinator and the platform view are made once, when the view first appears, and
// live as long as it stays in place; updateView runs at creation and at every update.
template <class R>
class RepresentableImpl final : public ViewImpl {
public:
    explicit RepresentableImpl(R representable) : representable_(std::move(representable)) {}

    void update(Node& node, Updater&) const override {
        auto* made = std::any_cast<Made>(&node.data);
        if (!made) {
            Made m;
            m.coordinator = representable_.makeCoordinator();
            m.view = representable_.makeView(*m.coordinator);
            node.data = m;
            made = std::any_cast<Made>(&node.data);
        }
        representable_.updateView(*made->view, *made->coordinator);
    }
    Size sizeThatFits(Node&, ProposedSize proposal) const override {
        return proposal.replacingUnspecified({10, 10});
    }
    void place(Node& node, Rect frame) const override { node.setFrame(frame); }
    void draw(const Node& node, DrawContext& context) const override {
        if (const auto* made = std::any_cast<Made>(&node.data)) {
            made->view->draw(context, node.presentedFrame(), node.environment());
        }
    }
    bool hitTest(Node& node, Point point, std::vector<Node*>& path) const override {
        return node.hitWithinFrame(point, path);
    }

    // The coordinator of the node, for tests and owners that need to reach it.
    static std::shared_ptr<typename R::Coordinator> coordinatorOf(const Node& node) {
        const auto* made = std::any_cast<Made>(&node.data);
        return made ? made->coordinator : nullptr;
    }

private:
    struct Made {
        std::shared_ptr<typename R::Coordinator> coordinator;
        std::shared_ptr<PlatformView> view;
    };
    R representable_;
};

template <class R>
View Representable(R representable) {
    return View(std::make_shared<const RepresentableImpl<R>>(std::move(representable)));
}

} // namespace platform::ui
