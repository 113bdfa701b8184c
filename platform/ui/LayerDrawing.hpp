#pragma once

#include "platform/render/Canvas.hpp"
#include "platform/ui/DrawContext.hpp"
#include "platform/ui/Node.hpp"

#include <functional>

namespace platform::ui {

// Draws what `content` draws into a layer of the bounds, put down with the effects. With
// `keep`, the layer's pixels are kept between frames in the node's draw cache and put down
// again while nothing at or below the node changes or animates. Everything in the layer is
// drawn, whatever part of a kept frame is being drawn anew: effects such as a shadow read
// all of it.
void drawInLayer(const Node& node, DrawContext& context, const Rect& bounds,
                 const render::LayerEffects& effects, bool keep,
                 const std::function<void()>& content);

} // namespace platform::ui
