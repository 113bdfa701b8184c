/*
 * Gives a geometry reader its size and its frames, and builds its content during placement rather
 * than during update, because the content depends on the frame. `update` only marks the per-node
 * `ReaderState` as needing a build. `place` rebuilds the single child through the running updater
 * when it is marked, when its frame moved, or when it has no child, and then places that child at
 * the reader's origin. `GeometryProxy::frame` answers the content's questions from the frame and
 * the ancestor spaces collected at build time.
 */
#include "platform/ui/GeometryReader.hpp"

#include "platform/ui/Node.hpp"
#include "platform/ui/Updater.hpp"
#include "platform/ui/ViewHost.hpp"

namespace platform::ui {

Rect GeometryProxy::frame(const CoordinateSpace& space) const {
    switch (space.kind) {
    case CoordinateSpace::Kind::local:
        return Rect{{0, 0}, size_};
    case CoordinateSpace::Kind::global:
        return global_;
    case CoordinateSpace::Kind::named:
        // The names are collected from the parent upward, so the nearest ancestor with the name
        // wins.
        for (const auto& [name, origin] : named_) {
            if (name == space.name) {
                // The frame is the global one less the named space's origin. Global (120, 80)
                // inside a space at (20, 30) gives (100, 50).
                return Rect::make(global_.minX() - origin.minX(), global_.minY() - origin.minY(),
                                  size_.width, size_.height);
            }
        }
        return global_;
    }
    return global_;
}

namespace {

struct ReaderState {
    bool needsBuild = true;
    Rect built{};
};

class GeometryReaderImpl final : public ViewImpl {
public:
    explicit GeometryReaderImpl(std::function<View(const GeometryProxy&)> content)
        : content_(std::move(content)) {}

    // The new content closure only takes effect at the next `place`, where the frame is known.
    void update(Node& node, Updater&) const override { state(node).needsBuild = true; }

    Size sizeThatFits(Node&, ProposedSize proposal) const override {
        // A missing dimension falls back to 10. A proposal of width 300 with no height gives 300 ×
        // 10.
        return proposal.replacingUnspecified({10, 10});
    }

    // Its content is made from its frame and the frames of named spaces around it.
    bool laysOutByInputsAlone(const Node&) const override { return false; }
    void place(Node& node, Rect frame) const override {
        node.setFrame(frame);
        auto& s = state(node);
        Updater* updater = node.host().currentUpdater();
        // Building needs an updater that is running now; without one, the existing child is only
        // placed again.
        if (updater && (s.needsBuild || s.built != frame || node.childCount() == 0)) {
            s.needsBuild = false;
            s.built = frame;
            std::vector<std::pair<std::string, Rect>> named;
            for (const Node* n = node.parent(); n; n = n->parent()) {
                if (auto name = n->view().coordinateSpaceName()) {
                    named.emplace_back(*name, n->frame());
                }
            }
            // The node's own update transaction is used for its content, and the outer one is put
            // back afterwards so that the views updated later see it unchanged.
            const Transaction saved = updater->transaction;
            if (node.updateTransaction) {
                updater->transaction = *node.updateTransaction;
            }
            updater->reconcileOne(node, content_(GeometryProxy(frame.size, frame, named)),
                                  node.environmentPtr());
            updater->transaction = saved;
        }
        if (node.childCount() > 0) {
            Node& child = node.child(0);
            // The child is offered the reader's whole size and sits at the reader's origin, at the
            // size it chooses.
            const Size size = child.sizeThatFits(ProposedSize::of(frame.size));
            child.place(Rect{frame.origin, size});
        }
    }

private:
    static ReaderState& state(Node& node) { return keptAs<ReaderState>(node.data); }

    std::function<View(const GeometryProxy&)> content_;
};

} // namespace

View GeometryReader(std::function<View(const GeometryProxy&)> content) {
    return View(std::make_shared<const GeometryReaderImpl>(std::move(content)));
}

} // namespace platform::ui
