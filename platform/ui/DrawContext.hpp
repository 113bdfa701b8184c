#pragma once

#include "platform/ui/Geometry.hpp"

#include <cstdint>
#include <memory>
#include <vector>

namespace platform::render {
class Canvas;
class Image;
} // namespace platform::render

namespace platform::ui {

class Node;

// What drawing a node needs: the canvas, the time of the frame, and what lies behind the
// host (for materials that blur what is behind the window), placed in host coordinates.
struct DrawContext {
    render::Canvas& canvas;
    uint64_t now = 0;
    const render::Image* backdrop = nullptr;
    Point backdropOrigin{};
    // While a kept frame is drawn in parts: the parts (host coordinates). Nodes that meet
    // none of them are not drawn: the kept frame shows them.
    const std::vector<Rect>* changed = nullptr;
    // Filled while drawing: the nodes whose drawing read the backdrop.
    std::vector<std::weak_ptr<Node*>>* backdropReaders = nullptr;
    // Set by a view that reads the backdrop while it draws.
    bool backdropRead = false;
    // While a platform view draws: its node (whose change count and cache it may use).
    const Node* drawing = nullptr;
};

} // namespace platform::ui
