/*
 * Attaches two handlers to the view: the hover handler drops reports while disabled, and a change
 * watcher on `enabled` reports false when it turns off. Turning back on reports nothing until the
 * next hover event.
 */
#include "ui-kit/HoverWhileEnabled.hpp"

namespace kelvara {

View hoverWhileEnabled(const View& view, bool enabled, std::function<void(bool)> changed) {
    return view
        .onHover([enabled, changed](bool inside) {
            if (enabled) {
                changed(inside);
            }
        })
        .onChange<bool>(enabled, [changed](const bool& now) {
            if (!now) {
                changed(false);
            }
        });
}

} // namespace kelvara
