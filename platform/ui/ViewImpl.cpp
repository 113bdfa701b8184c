/*
 * Supplies the default behaviour of a view implementation and the shared machinery of modifiers,
 * composed bodies, object observation and preference-change notes. A plain view sizes as its first
 * child, places its children in its own frame, draws and hit-tests them through its content
 * transform, and has priority and z-index 0. Modifiers reconcile their one content child and pass
 * on that child's priority and z-index. evaluateBody runs a body with a Context, keeps only the
 * observations the body made again, and reconciles the result as the node's child.
 */
#include "platform/render/Canvas.hpp"
#include "platform/ui/Context.hpp"
#include "platform/ui/DrawContext.hpp"
#include "platform/ui/Modifier.hpp"
#include "platform/ui/Preference.hpp"
#include "platform/ui/ViewHost.hpp"

namespace platform::ui {

void ViewImpl::update(Node&, Updater&) const {}

// The first child decides the size for the proposal; a node with no children is empty, Size{}.
Size ViewImpl::sizeThatFits(Node& node, ProposedSize proposal) const {
    return node.childCount() > 0 ? node.child(0).sizeThatFits(proposal) : Size{};
}

// No clip at all unless clipsContent() holds, and then the presented frame, not the laid-out one.
std::optional<Rect> ViewImpl::drawingClip(const Node& node) const {
    return clipsContent() ? std::optional<Rect>(node.presentedFrame()) : std::nullopt;
}

// Every child is placed in the node's whole frame.
void ViewImpl::place(Node& node, Rect frame) const {
    node.setFrame(frame);
    for (const auto& child : node.children()) {
        child->place(frame);
    }
}

// The content goes through the view's own transform, as hit testing does; content scaled to
// nothing is not drawn (the canvas refuses such a matrix).
void ViewImpl::draw(const Node& node, DrawContext& context) const {
    // With no transform, or the identity, the children are drawn directly, with no save or
    // restore.
    const auto t = contentTransform(node);
    if (!t || t->isIdentity()) {
        node.drawChildren(context);
        return;
    }
    // Checked before save, so a skipped draw leaves nothing pushed on the canvas.
    if (!t->inverted()) {
        return;
    }
    // Save and restore bracket the concat, so whatever is drawn after this node is not
    // transformed.
    context.canvas.save();
    context.canvas.concat(*t);
    node.drawChildren(context);
    context.canvas.restore();
}

bool ViewImpl::hitTest(Node& node, Point point, std::vector<Node*>& path) const {
    // A transform with no inverse leaves the point as it is here, while draw draws nothing in that
    // case.
    if (auto t = contentTransform(node)) {
        if (auto inverse = t->inverted()) {
            point = inverse->apply(point);
        }
    }
    const auto order = node.drawOrder();
    // Back to front through the draw order, so the child drawn last, on top, is tested first and
    // wins; on a hit the path gets this node, then whatever the child's test collected.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        // A fresh vector for each child, so a miss leaves nothing in path.
        std::vector<Node*> below;
        if (const_cast<Node*>(*it)->hitTest(point, below)) {
            path.push_back(&node);
            path.insert(path.end(), below.begin(), below.end());
            return true;
        }
    }
    return false;
}

double ViewImpl::layoutPriority(const Node&) const {
    return 0;
}
double ViewImpl::zIndex(const Node&) const {
    return 0;
}
void ViewImpl::flatten(std::vector<std::pair<std::string, View>>&, const std::string&) const {}

void ModifierImpl::update(Node& node, Updater& updater) const {
    updater.reconcileOne(node, content_, contentEnvironment(node));
}

// Passes the content child's priority through, so wrapping a view in a modifier does not change
// how it ranks; no child gives 0.
double ModifierImpl::layoutPriority(const Node& node) const {
    return node.childCount() > 0 ? node.child(0).view().layoutPriority(node.child(0)) : 0;
}

double ModifierImpl::zIndex(const Node& node) const {
    return node.childCount() > 0 ? node.child(0).view().zIndex(node.child(0)) : 0;
}

// The node's environment is copied before change_ runs, so the node's own values are left as they
// were.
EnvironmentPtr EnvironmentModifier::contentEnvironment(const Node& node) const {
    auto values = std::make_shared<EnvironmentValues>(node.environment());
    change_(*values);
    return values;
}

void UpdateHookModifier::update(Node& node, Updater& updater) const {
    beforeContent(node, updater);
    ModifierImpl::update(node, updater);
}

void evaluateBody(Node& node, Updater& updater, const std::function<View(Context&)>& body) {
    node.slotCursor = 0;
    // All observations are marked unused; observeObject marks again those the body reads, and the
    // erase after the body drops the rest, so an object no longer read stops reaching this node.
    for (auto& [key, observation] : node.observations) {
        observation.used = false;
    }
    Context context(node, updater);
    const View result = body(context);
    std::erase_if(node.observations, [](const auto& entry) { return !entry.second.used; });
    updater.reconcileOne(node, result, node.environmentPtr());
}

void Context::observeObject(std::shared_ptr<const reactive::ObservableObject> object) {
    auto& observations = node_.observations;
    const void* key = object.get();
    // An object already observed is only marked used, so each node holds one sink per object.
    if (auto it = observations.find(key); it != observations.end()) {
        it->second.used = true;
        return;
    }
    // The sink captures the node's handle, not the node: once the node is gone the lock yields
    // nothing and the change is ignored.
    auto handle = node_.handle();
    Node::Observation observation;
    observation.token = object->objectWillChange().sink([handle](const reactive::Unit&) {
        if (auto cell = handle.lock(); cell && *cell) {
            (*cell)->markDirty();
        }
    });
    observation.object = object;
    observations.emplace(key, std::move(observation));
}

void notePreferenceChange(Node& node, std::type_index key, const PreferenceOps& ops,
                          std::function<void(const std::any&)> action) {
    // The last value is wrapped in Last inside node.data, so the any_cast cannot mistake other
    // data the node holds for it.
    struct Last {
        std::any value;
    };
    auto it = node.preferences.find(key);
    // A key nobody set counts as its default value.
    const std::any current = it != node.preferences.end() ? it->second.value : ops.defaultValue();
    Last* last = std::any_cast<Last>(&node.data);
    // Nothing is queued while the value equals the last one delivered; with no Last yet the first
    // value is always queued.
    if (last && last->value.has_value() && ops.equals(last->value, current)) {
        return;
    }
    node.data = Last{current};
    // The value is captured now and the action runs only after layout.
    node.host().queueAfterLayout([action, current] { action(current); });
}

} // namespace platform::ui
