#pragma once

#include "foundation/KelvaraWindow.hpp"
#include "platform/ui/View.hpp"

#include <optional>

namespace kelvara {

// Where `PanelWindow::show` puts the panel and whether it brings the application forward.
struct PanelShowOptions {
    std::optional<platform::Point> point{}; // the origin; without one (and no corner): centred
    bool animate = false;
    bool activate = false;                // bring the application to the front
    std::optional<ScreenCorner> corner{}; // wins over a point
    std::optional<double> margin{};
    std::optional<double> marginHorizontal{};
    ScreenPtr screen{};
};

// The floating, borderless panel that hosts a view (the status-bar popover, notification
// panels).
class PanelWindow : public KelvaraWindow {
public:
    PanelWindow(platform::Rect contentRect, uint64_t styleMask)
        : KelvaraWindow(contentRect, styleMask) {}

    // A window around a hosting controller of the view, set up as a floating panel. Without
    // a style mask it has the full-size content view style alone; without a collection
    // behaviour it keeps the factory's.
    static std::shared_ptr<PanelWindow>
    create(platform::ui::View hostedView, ScreenPtr screen, std::optional<ScreenCorner> corner,
           std::optional<uint64_t> styleMask = std::nullopt,
           std::optional<uint64_t> collectionBehavior = std::nullopt);

    // Places the panel (at a corner, at a point, or centred where it is), shows it and
    // orders it front; `activate` brings the application to the front.
    virtual void show(const PanelShowOptions& options = {});
};

} // namespace kelvara
