#pragma once

#include "foundation/KelvaraWindow.hpp"
#include "platform/ui/View.hpp"

#include <optional>

namespace kelvara {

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
    virtual void show(std::optional<platform::Point> point = std::nullopt, bool animate = false,
                      bool activate = false, std::optional<ScreenCorner> corner = std::nullopt,
                      std::optional<double> margin = std::nullopt,
                      std::optional<double> marginHorizontal = std::nullopt,
                      ScreenPtr screen = nullptr);
};

} // namespace kelvara
