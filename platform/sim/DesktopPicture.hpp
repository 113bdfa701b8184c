#pragma once

#include "platform/displays/DisplayTypes.hpp"
#include "platform/render/Image.hpp"

#include <optional>
#include <string>
#include <vector>

namespace platform::sim {

// The whole desktop as a user would see it: each screen shows its wallpaper with the windows
// the window server shows composited over it (back to front by level and order, each at its
// opacity), and every pixel of the screen then passes through its display's current gamma
// table. The picture covers the bounding box of all screens (global top-left coordinates);
// what no screen covers is black. Other applications' windows (OtherWindows) lie under this
// application's. Main thread only.
class DesktopPicture {
public:
    // An invalid image (with its error) when the picture is too large to make.
    static render::Image render(double scale = 1);
    // The part of that picture within `region` (global top-left points), drawn the same way
    // but only there: what a user sees of one window and what lies under it.
    static render::Image renderRegion(const graphics::Rect& region, double scale);
    // What screen capture sees of one display: its screen composited the same way, but before
    // the display's gamma table and without the windows excluded from capture (sharing type
    // none: the overlay, the OSD, the gamma helper), so dimming never feeds back into what is
    // measured. An invalid image when the display has no screen.
    static render::Image captureDisplay(displays::DisplayID id, double scale);
    // False, with the reason in `error` when given, when the picture cannot be made or written.
    static bool writePNG(const std::string& path, double scale = 1, std::string* error = nullptr);

    // The wallpaper a display shows; a generated gradient unless one was set.
    static render::Image wallpaper(displays::DisplayID id, graphics::Size size, double scale);
    static void setWallpaper(displays::DisplayID id, std::optional<render::Image> image);
    static std::optional<render::Image> customWallpaper(displays::DisplayID id);
    // The displays given a wallpaper of their own, plugged or not: a display keeps its wallpaper
    // when it comes back.
    static std::vector<displays::DisplayID> customWallpaperDisplays();

    // Passes the region of the picture through a gamma table of `samples` entries per
    // channel (values 0 to 1), interpolating between entries. The picture's pixels come out
    // opaque.
    static void applyGamma(render::Image& picture, const graphics::Rect& pixelRegion,
                           const float* red, const float* green, const float* blue,
                           uint32_t samples);
};

} // namespace platform::sim
