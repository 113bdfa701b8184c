#pragma once

// The view value and its implementation, declared without the definitions of View's
// templates, which need the node, the context and the modifiers: the framework's headers
// that those definitions stand on include this one. Everything else includes View.hpp.

#include "platform/ui/Animation.hpp"
#include "platform/ui/DrawingValues.hpp"
#include "platform/ui/Environment.hpp"
#include "platform/ui/Geometry.hpp"

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

namespace platform::ui {

class Node;
class Updater;
class Context;
class View;
class Shape;
struct DrawContext;
struct Transition;
struct DragGesture;
struct TapGesture;

// The part of a view value that the framework works with: how it makes its children, how it
// is laid out, drawn and hit. Implementations are immutable; a node holds the current one.
class ViewImpl {
public:
    virtual ~ViewImpl() = default;

    // Two values of the same kind at the same place in the tree are the same view.
    virtual std::type_index kind() const { return typeid(*this); }
    // Whether another value of the same kind would show exactly the same; lets an update skip
    // a subtree. False when unsure.
    virtual bool equals(const ViewImpl&) const { return false; }

    // Makes or refreshes the node's children from this value.
    virtual void update(Node& node, Updater& updater) const;
    virtual Size sizeThatFits(Node& node, ProposedSize proposal) const;
    virtual void place(Node& node, Rect frame) const;
    // Whether the view sizes and places itself and its children by its value, its environment
    // and its children's sizes alone. A view that also reads what it keeps or what lies
    // elsewhere (a scroll offset, a platform view's own size, a binding) answers false, and is
    // laid out again, with all that holds it, on every layout pass.
    virtual bool laysOutByInputsAlone(const Node&) const { return true; }
    // Whether the view, in the place of `previous` (a view of its kind), sizes and places itself
    // as `previous` did, given the same environment and children. A view sure of it only for
    // itself answers for itself; a modifier that changes only how its content is drawn (a clip,
    // an effect, an offset) answers true whatever its value.
    virtual bool laysOutLike(const ViewImpl& previous) const { return &previous == this; }
    virtual void draw(const Node& node, DrawContext& context) const;
    // Appends the nodes hit at the point (host coordinates) from the outermost to the
    // innermost; returns whether this view was hit.
    virtual bool hitTest(Node& node, Point point, std::vector<Node*>& path) const;

    // Layout traits.
    virtual bool isEmpty() const { return false; }
    virtual bool isSpacer() const { return false; }
    virtual std::optional<double> spacerMinLength() const { return std::nullopt; }
    virtual double layoutPriority(const Node& node) const;
    virtual double zIndex(const Node& node) const;
    // The transition used when this view is inserted or removed under an animation.
    virtual const Transition* transition() const { return nullptr; }
    // Group-like views contribute several children to the stack around them.
    virtual bool flattens() const { return false; }
    virtual void flatten(std::vector<std::pair<std::string, View>>& out,
                         const std::string& prefix) const;
    // A view that hands gestures its own coordinate space name.
    virtual std::optional<std::string> coordinateSpaceName() const { return std::nullopt; }
    // Whether nothing of the content is drawn outside the view's frame.
    virtual bool clipsContent() const { return false; }
    // Transforms of the drawing and hit testing of the content (offset, scale).
    virtual std::optional<Transform> contentTransform(const Node&) const { return std::nullopt; }
    // An explicit identity given with `.id` to this view or the view it modifies (what the
    // parent matches children by), and the one given to this very view (what lookups use).
    virtual std::optional<std::string> explicitId() const { return std::nullopt; }
    virtual std::optional<std::string> ownId() const { return std::nullopt; }
    // Called after the node's preferences were gathered from its children.
    virtual void preferencesGathered(Node&) const {}
    // Called on every node of a subtree that leaves the tree.
    virtual void disappear(Node&) const {}

    // What kept frames need to know of the view's drawing (see ViewHost::draw).
    //
    // Whether the node's own part of the drawing comes out the same with this value as with
    // `previous` (the value of the same kind it replaces at the node), given that the
    // environment changed what views paint with or not (EnvironmentValues::drawsAlike): what
    // the view paints itself, and the order, clip and
    // transform it gives its children's drawing. The node's frame, its animatable values and
    // its children are compared apart. The plain view paints nothing and moves its children
    // by a transform made of animatable values: the same. A view that paints, or draws its
    // children other ways, answers for itself.
    virtual bool drawsLike(const ViewImpl& /*previous*/, bool /*environmentChanged*/) const {
        return true;
    }
    // How far beyond its frame (in points) what the view paints itself may reach; none when
    // it paints nothing of its own.
    virtual std::optional<double> paintedMargin(const Node&) const { return std::nullopt; }
    // What of the node's own drawing a change of its frame alone changes, given its frame
    // before and now: areas in its own drawing space, or none when the view cannot tell (and
    // its whole painted area, before and after, is drawn anew, its content with it). A view
    // that draws only its content answers nothing: its content's frames change with its own,
    // and answer for themselves.
    virtual std::optional<std::vector<Rect>> frameChangeArea(const Node&, const Rect& /*before*/,
                                                             const Rect& /*now*/) const {
        return std::nullopt;
    }
    // The answer of a view that draws only its content.
    static std::optional<std::vector<Rect>> onlyContentDrawn() { return std::vector<Rect>{}; }
    // How far an effect the view puts on its content's drawing spreads it (a shadow's blur
    // and offset), in points.
    virtual double effectSpread(const Node&) const { return 0; }
    // How far around its frame the view reads what was drawn behind it (a material blurring
    // it); none when it does not.
    virtual std::optional<double> readsBehind(const Node&) const { return std::nullopt; }
    // The area (in the node's own drawing space) outside which nothing its content draws
    // shows: its frame when it clips its content, a clip's shape's bounds; none when the
    // content is not clipped.
    virtual std::optional<Rect> drawingClip(const Node& node) const;
    // Whether the view blends what it puts down with what was drawn before it in the same
    // target (a blend mode other than normal). Such a view, like one that reads behind it,
    // would show something else drawn into a layer of its own.
    virtual bool blendsWithWhatIsBelow(const Node&) const { return false; }
    // A count that changes whenever what the view paints changes outside the framework's
    // updates (a platform view's own state); none when the view cannot tell, and is then drawn
    // anew every frame.
    virtual std::optional<uint64_t> drawingVersion(const Node&) const { return 0; }
};

// The frame a `.frame` modifier gives: fixed when `width` or `height` is given and no bound
// is, flexible otherwise. Absent fields leave the dimension to the content.
struct FrameOptions {
    std::optional<double> width = std::nullopt;
    std::optional<double> height = std::nullopt;
    std::optional<double> minWidth = std::nullopt;
    std::optional<double> idealWidth = std::nullopt;
    std::optional<double> maxWidth = std::nullopt;
    std::optional<double> minHeight = std::nullopt;
    std::optional<double> idealHeight = std::nullopt;
    std::optional<double> maxHeight = std::nullopt;
    Alignment alignment = Alignment::center();
};

// A view value: cheap to copy, made anew at every evaluation of a body. Modifiers wrap it
// in another value. Its templates are defined in ViewTemplates.hpp, which View.hpp brings.
class View {
public:
    View(); // an empty view: no size, nothing drawn
    explicit View(std::shared_ptr<const ViewImpl> impl) : impl_(std::move(impl)) {}
    View(const Color& color); // a colour fills the space it is offered

    // A view of your own: any value with `View body(Context&) const`. Values that compare
    // equal with == skip their body when the parent evaluates again.
    template <class V>
    requires requires(const V& v, Context& c) {
        { v.body(c) } -> std::convertible_to<View>;
    }
    View(V value);

    const ViewImpl& impl() const { return *impl_; }
    const std::shared_ptr<const ViewImpl>& implPtr() const { return impl_; }

    // Layout.
    View padding(double amount) const;
    View padding() const; // the default amount
    View padding(EdgeSet edges, double amount) const;
    View padding(EdgeSet edges) const;
    View padding(EdgeInsets insets) const;
    View frame(const FrameOptions& options) const;
    View frame(double width, double height, Alignment alignment = Alignment::center()) const;
    View fixedSize(bool horizontal = true, bool vertical = true) const;
    View layoutPriority(double priority) const;
    View aspectRatio(std::optional<double> ratio, bool fill = false) const;
    View offset(double x, double y) const;
    View scaleEffect(double scale, UnitPoint anchor = UnitPoint::center()) const;
    View scaleEffect(double x, double y, UnitPoint anchor = UnitPoint::center()) const;
    View background(const View& view, Alignment alignment = Alignment::center()) const;
    View overlay(const View& view, Alignment alignment = Alignment::center()) const;
    View zIndex(double z) const;
    View hidden() const;

    // Drawing.
    View opacity(double value) const;
    View brightness(double amount) const;
    View contrast(double amount) const;
    View saturation(double amount) const;
    View colorMultiply(const Color& color) const;
    View blendMode(BlendMode mode) const;
    View shadow(const Color& color, double radius, double x = 0, double y = 0) const;
    View clipShape(const Shape& shape, bool evenOdd = false) const;
    View clipped() const;
    View cornerRadius(double radius) const;

    // Environment.
    View foregroundColor(const std::optional<Color>& color) const;
    View font(const Font& font) const;
    View lineLimit(std::optional<int> lines) const;
    View minimumScaleFactor(double factor) const;
    View truncationMode(TruncationMode mode) const;
    View allowsTightening(bool flag) const;
    View multilineTextAlignment(TextAlignment alignment) const;
    View imageScale(ImageScale scale) const;
    View disabled(bool disabled) const;
    View scrollDisabled(bool disabled) const;
    View colorScheme(ColorScheme scheme) const;
    View preferredColorScheme(ColorScheme scheme) const;
    View appearance(const std::string& appearanceName) const;
    View environment(std::function<void(EnvironmentValues&)> change) const;
    template <class T>
    View environmentObject(std::shared_ptr<T> object) const;
    View buttonStyle(std::shared_ptr<const ButtonStyle> style) const;
    View toggleStyle(std::shared_ptr<const ToggleStyle> style) const;
    View textFieldStyle(std::shared_ptr<const TextFieldStyle> style) const;

    // Input.
    View onHover(std::function<void(bool)> action) const;
    View onTapGesture(std::function<void()> action) const;
    View gesture(const DragGesture& gesture) const;
    View simultaneousGesture(const DragGesture& gesture) const;
    View highPriorityGesture(const DragGesture& gesture) const;
    View allowsHitTesting(bool enabled) const;
    View contentShape(const Shape& shape) const;
    View coordinateSpace(const std::string& name) const;
    // Accepted and without effect: no view takes keyboard focus or exposes accessibility.
    View focusable(bool) const { return *this; }
    View accessibilityHidden(bool) const { return *this; }

    // Identity, lifecycle and animation.
    View id(const std::string& identity) const;
    View onAppear(std::function<void()> action) const;
    View onDisappear(std::function<void()> action) const;
    template <class T>
    View onChange(T value, std::function<void(const T&)> action) const;
    template <class T>
    View animation(std::optional<Animation> animation, T value) const;
    View transition(const Transition& transition) const;

    // Preferences.
    template <class Key>
    View preference(typename Key::Value value) const;
    template <class Key>
    View onPreferenceChange(std::function<void(const typename Key::Value&)> action) const;

private:
    std::shared_ptr<const ViewImpl> impl_;
};

using EmptyView = View;

// A view that contributes its children to the stack around it.
View Group(std::vector<View> children);
// One of two views: each case has its own identity, so switching cases starts the shown
// view afresh.
View Conditional(bool condition, View trueCase, View falseCase);

} // namespace platform::ui
