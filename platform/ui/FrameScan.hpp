#pragma once

#include "platform/ui/Node.hpp"

#include <cstdint>
#include <optional>
#include <vector>

namespace platform::ui {

// The walk over a view tree before each frame. It brings each node's painted area and
// animation state up to date (Node::paintedArea, Node::animatesBelow), notes the drawings
// that changed where no update saw them (Node::noteDrawingChanged: platform views, and
// materials over something that changed behind them), and gathers what the frame must draw
// anew over the last one: the areas, before and after, of every node whose own drawing
// changed since the change count `since` or animates now or did in the last frame.
class FrameScan {
public:
    FrameScan(Node& root, uint64_t since, uint64_t now);

    // What changed, in host coordinates.
    const std::vector<Rect>& changed() const { return changed_; }
    // How much of the root's painted area the changes cover together (overlaps counted
    // twice), from 0 up.
    double changedShare() const;

private:
    Rect scan(Node& node, const Transform& toHost, double spreadAbove, bool covered,
              const std::optional<Rect>& bound);
    bool ownAnimationsRun(const Node& node) const;
    void add(const Rect& area);
    bool meetsChanges(const Rect& area) const;

    uint64_t since_;
    uint64_t now_;
    Rect rootArea_{};
    std::vector<Rect> changed_;
};

} // namespace platform::ui
