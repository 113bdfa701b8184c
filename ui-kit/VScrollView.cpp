/*
 * Reads the offered size and frames the content to it inside a vertical scroll view.
 */
#include "ui-kit/VScrollView.hpp"

#include "platform/ui/GeometryReader.hpp"
#include "platform/ui/ScrollView.hpp"

namespace kelvara {

namespace ui = platform::ui;

View VScrollView::body(ui::Context&) const {
    const View shown = content;
    return ui::GeometryReader([shown](const ui::GeometryProxy& proxy) {
        const auto size = proxy.size();
        // The width is pinned to the offered width, but the height is only a minimum, so taller
        // content still scrolls.
        return ui::ScrollView(ui::ScrollAxis::vertical, false,
                              shown.frame({.width = size.width}).frame({.minHeight = size.height}));
    });
}

} // namespace kelvara
