/*
 * Sizes, attaches, places and draws window-system views inside the view tree. bridgedViewSize
 * decides each axis apart with bridgedLength. Attaching and detaching go through the hosting view
 * of the node's host and do nothing when there is none. Drawing shifts both the canvas and the
 * backdrop origin by the frame's top-left.
 */
#include "platform/appkit/View.hpp"
#include "platform/render/Canvas.hpp"
#include "platform/ui/HostingView.hpp"
#include "platform/ui/PlatformView.hpp"

namespace platform::ui {

namespace {

// One direction of bridgedViewSize; NaN counts as no size of its own.
double bridgedLength(double intrinsic, std::optional<double> offered) {
    // A negative or NaN intrinsic length is not used: with an intrinsic 40 and an offer of 100 the
    // result is 40; with NaN it is 100, or 10 when nothing is offered.
    return intrinsic >= 0 ? intrinsic : offered.value_or(10);
}

} // namespace

Size bridgedViewSize(Size intrinsic, ProposedSize proposal) {
    return {bridgedLength(intrinsic.width, proposal.width),
            bridgedLength(intrinsic.height, proposal.height)};
}

void attachNativeView(const Node& node, const std::shared_ptr<appkit::View>& view) {
    // A host that no hosting view shows gives null here, and the view is then carried by no
    // window.
    if (auto* hosting = HostingView::hostingViewOf(node.host())) {
        hosting->carryNativeView(view);
    }
}

void detachNativeView(const Node& node, const std::shared_ptr<appkit::View>& view) {
    if (auto* hosting = HostingView::hostingViewOf(node.host())) {
        hosting->dropNativeView(view);
    }
}

void placeNativeView(appkit::View& view, const Rect& frame) {
    view.setFrame(frame);
}

void drawNativeView(appkit::View& view, DrawContext& context, const Rect& frame) {
    // A hidden view draws nothing and leaves the canvas untouched.
    if (view.isHidden()) {
        return;
    }
    // The save and restore keep the translation from reaching whatever is drawn after the view.
    context.canvas.save();
    context.canvas.concat(Transform::translation(frame.minX(), frame.minY()));
    // The backdrop origin moves by the same frame origin, so what the view reads behind it lines
    // up with where it draws.
    view.draw(context.canvas, context.backdrop,
              {context.backdropOrigin.x + frame.minX(), context.backdropOrigin.y + frame.minY()});
    context.canvas.restore();
}

} // namespace platform::ui
