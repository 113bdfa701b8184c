#pragma once

#include "platform/render/Image.hpp"
#include "platform/render/PixelBox.hpp"
#include "platform/ui/Node.hpp"

#include <cstdint>
#include <memory>
#include <vector>

namespace platform::ui {

// What a tree's materials read of the backdrop (what lies behind the host's window), kept so
// that the next frame tells whether it changed under them: then they are drawn anew, with the
// layers kept around them. Main thread only.
class BackdropWatch {
public:
    // Before a frame: notes the readers as changed when what lies under them is not what they
    // read (another backdrop, another place, other pixels). `unchanged`: the caller knows the
    // backdrop's pixels are those of the last frame's, which are then not compared.
    void check(const render::Image* backdrop, Point origin, bool unchanged = false);
    // After a frame: `readers` read the backdrop in it. They join the readers of earlier
    // frames, which a frame need not draw anew (a layer kept around them stands for them),
    // unless the check noted those as changed: then all were drawn anew.
    void remember(const std::vector<std::weak_ptr<Node*>>& readers, const render::Image* backdrop,
                  Point origin);

private:
    // The backdrop's pixels under the readers' painted areas.
    render::PixelBox regionIn(const render::Image& backdrop, Point origin) const;
    bool holdsTheSame(const render::Image& backdrop, const render::PixelBox& box,
                      bool unchanged) const;

    std::vector<std::weak_ptr<Node*>> readers_;
    bool changed_ = true; // the readers were noted as changed by the last check
    render::PixelBox box_;
    double scale_ = 0;
    Point origin_{};
    std::vector<uint8_t> pixels_; // the rows of the box, packed
};

} // namespace platform::ui
