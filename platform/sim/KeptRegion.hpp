#pragma once

#include "platform/render/Image.hpp"
#include "platform/sim/DesktopScene.hpp"

namespace platform::sim {

// The last picture of a region, kept while it shows one window of this application: as long
// as nothing else in it changes but the displays' tables, the next picture puts down anew only
// what the window's drawing changed, over what lay under it, and passes the whole through the
// tables. What is kept is drawn before the tables. Main thread only.
class KeptRegion {
public:
    // The picture of the scene (a region of the desktop). A picture handed out is drawn over
    // again only once its holders let it go.
    static render::Image draw(const Scene& scene);
};

} // namespace platform::sim
