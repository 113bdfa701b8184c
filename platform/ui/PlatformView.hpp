#pragma once

#include "platform/appkit/View.hpp"
#include "platform/ui/DrawContext.hpp"
#include "platform/ui/Environment.hpp"
#include "platform/ui/Node.hpp"
#include "platform/ui/Updater.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace platform::ui {

// A view of the platform below the declarative layer: it keeps its own properties and
// draws itself into the frame it is given.
class PlatformView {
public:
    virtual ~PlatformView() = default;
    virtual void draw(DrawContext& context, const Rect& frame,
                      const EnvironmentValues& environment) const = 0;
    // The size its content wants, with appkit::kNoIntrinsicMetric in a direction in which it
    // has none, as a view of the window system answers. None in either here.
    virtual Size intrinsicContentSize() const {
        return {appkit::kNoIntrinsicMetric, appkit::kNoIntrinsicMetric};
    }
    // Whether that size may change without an update of the view's node (by its owner);
    // a view whose size never changes answers false, and its node's size is kept between
    // layout passes.
    virtual bool sizeChangesOnItsOwn() const { return true; }
    // A count that changes whenever what the view draws changes; none when the view cannot
    // tell, and is drawn anew every frame (see ViewImpl::drawingVersion).
    virtual std::optional<uint64_t> drawingVersion() const { return std::nullopt; }
    // How far around its frame the view reads what was drawn behind it; none when it does not
    // (see ViewImpl::readsBehind).
    virtual std::optional<double> readsBehind() const { return std::nullopt; }
};

// The size a bridged view takes for a proposal. In a direction in which it has an intrinsic
// size it takes that size, whatever is offered (so that size is also its ideal size); in one
// in which it has none it takes what is offered, or 10 when nothing is.
Size bridgedViewSize(Size intrinsic, ProposedSize proposal);

// A view of the window system in a view tree: while its node is in the tree it is a subview
// of the hosting view that shows the tree (so it learns which window it is in), placed at
// the node's frame in the host's top-left points. Hosts that no hosting view shows carry
// it in no window. What the view draws is drawn at its node's place.
void attachNativeView(const Node& node, const std::shared_ptr<appkit::View>& view);
void detachNativeView(const Node& node, const std::shared_ptr<appkit::View>& view);
void placeNativeView(appkit::View& view, const Rect& frame);
void drawNativeView(appkit::View& view, DrawContext& context, const Rect& frame);

// Brings a platform view into a view tree. `R` has a `Coordinator` type and
//   std::shared_ptr<Coordinator> makeCoordinator() const;
//   std::shared_ptr<V> makeView(Coordinator&) const;
//   void updateView(V&, Coordinator&) const;
// where V is a PlatformView (it draws itself into its node's frame) or a view of the window
// system, an appkit::View (see attachNativeView). The coordinator and the view are made
// once, when the view first appears, and live as long as it stays in place; updateView runs
// at creation and at every update.
template <class R>
class RepresentableImpl final : public ViewImpl {
    using Coordinator = typename R::Coordinator;
    using MadeView = typename decltype(std::declval<const R&>().makeView(
        std::declval<Coordinator&>()))::element_type;
    static constexpr bool isNative = std::is_base_of_v<appkit::View, MadeView>;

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
            if constexpr (isNative) {
                attachNativeView(node, made->view);
            }
        }
        representable_.updateView(*made->view, *made->coordinator);
    }
    Size sizeThatFits(Node& node, ProposedSize proposal) const override {
        const auto* made = std::any_cast<Made>(&node.data);
        return bridgedViewSize(made ? made->view->intrinsicContentSize()
                                    : Size{appkit::kNoIntrinsicMetric, appkit::kNoIntrinsicMetric},
                               proposal);
    }
    void place(Node& node, Rect frame) const override {
        node.setFrame(frame);
        if constexpr (isNative) {
            if (auto* made = std::any_cast<Made>(&node.data)) {
                placeNativeView(*made->view, frame);
            }
        }
    }
    // Its size is the platform view's, which may change without an update.
    bool laysOutByInputsAlone(const Node& node) const override {
        if constexpr (isNative) {
            return false;
        } else {
            const auto* made = std::any_cast<Made>(&node.data);
            return made && !made->view->sizeChangesOnItsOwn();
        }
    }
    void draw(const Node& node, DrawContext& context) const override {
        if (const auto* made = std::any_cast<Made>(&node.data)) {
            if constexpr (isNative) {
                drawNativeView(*made->view, context, node.presentedFrame());
            } else {
                const bool readBefore = std::exchange(context.backdropRead, false);
                const Node* drawingBefore = std::exchange(context.drawing, &node);
                made->view->draw(context, node.presentedFrame(), node.environment());
                context.drawing = drawingBefore;
                if (context.backdropRead && context.backdropReaders) {
                    context.backdropReaders->push_back(node.handle());
                }
                context.backdropRead = readBefore || context.backdropRead;
            }
        }
    }
    // The platform view keeps its own state: whether its drawing changed is its to say. A
    // view of the window system cannot say it.
    bool drawsLike(const ViewImpl&, bool environmentChanged) const override {
        return !environmentChanged;
    }
    std::optional<double> paintedMargin(const Node&) const override { return 1; }
    std::optional<uint64_t> drawingVersion(const Node& node) const override {
        if constexpr (isNative) {
            return std::nullopt;
        } else {
            const auto* made = std::any_cast<Made>(&node.data);
            return made ? made->view->drawingVersion() : std::nullopt;
        }
    }
    std::optional<double> readsBehind(const Node& node) const override {
        if constexpr (isNative) {
            return std::nullopt;
        } else {
            const auto* made = std::any_cast<Made>(&node.data);
            return made ? made->view->readsBehind() : std::nullopt;
        }
    }
    bool hitTest(Node& node, Point point, std::vector<Node*>& path) const override {
        return node.hitWithinFrame(point, path);
    }
    void disappear(Node& node) const override {
        if constexpr (isNative) {
            if (auto* made = std::any_cast<Made>(&node.data)) {
                detachNativeView(node, made->view);
            }
        }
    }

    // The coordinator of the node, for tests and owners that need to reach it.
    static std::shared_ptr<Coordinator> coordinatorOf(const Node& node) {
        const auto* made = std::any_cast<Made>(&node.data);
        return made ? made->coordinator : nullptr;
    }

private:
    struct Made {
        std::shared_ptr<Coordinator> coordinator;
        std::shared_ptr<MadeView> view;
    };
    R representable_;
};

template <class R>
View Representable(R representable) {
    return View(std::make_shared<const RepresentableImpl<R>>(std::move(representable)));
}

} // namespace platform::ui
