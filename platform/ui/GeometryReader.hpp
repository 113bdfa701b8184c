#pragma once

#include "platform/ui/Gesture.hpp"
#include "platform/ui/View.hpp"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace platform::ui {

// What a geometry reader knows about itself when it builds its content.
class GeometryProxy {
public:
    GeometryProxy(Size size, Rect global, std::vector<std::pair<std::string, Rect>> named)
        : size_(size), global_(global), named_(std::move(named)) {}

    Size size() const { return size_; }
    // The reader's frame in a coordinate space (an unknown name gives the global frame).
    Rect frame(const CoordinateSpace& space) const;

private:
    Size size_;
    Rect global_;
    std::vector<std::pair<std::string, Rect>> named_;
};

// Takes all the space it is offered and builds its content from that size; the content
// sits at its top-leading corner.
View GeometryReader(std::function<View(const GeometryProxy&)> content);

} // namespace platform::ui
