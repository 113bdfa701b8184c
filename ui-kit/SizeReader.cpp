/*
 * Measures a view by placing a clear geometry reader behind it, which publishes the size as a
 * preference and writes it into a binding when it changes.
 */
#include "ui-kit/SizeReader.hpp"

#include "platform/ui/GeometryReader.hpp"

namespace kelvara {

using platform::ui::Color;
using platform::ui::GeometryProxy;
using platform::ui::GeometryReader;

Size SizePreferenceKey::defaultValue() {
    static const Size zero{0, 0};
    return zero;
}

// Calls next for its effect and discards the result, so the value gathered first stays.
void SizePreferenceKey::reduce(Value&, const std::function<Value()>& next) {
    (void)next();
}

View ChildSizeReader::body(platform::ui::Context&) const {
    // A copy of the binding is taken so the closure below can hold it by value.
    const Binding<Size> target = size;
    return content()
        .background(GeometryReader([](const GeometryProxy& proxy) {
            return View(Color::clear()).preference<SizePreferenceKey>(proxy.size());
        }))
        .onPreferenceChange<SizePreferenceKey>(
            [target](const Size& measured) { target.set(measured); });
}

View sizeReader(const View& view, Binding<Size> size) {
    // The view is captured by value, and content returns that same view on each body call.
    return ChildSizeReader{std::move(size), [view] { return view; }};
}

} // namespace kelvara
