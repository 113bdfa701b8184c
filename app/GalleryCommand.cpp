/*
 * Registers the console's `gallery` command and reports the open gallery's control values as JSON.
 * `show` and `hide` act on one GalleryWindow, which is built on first use and never freed. It
 * holds the panel and the values its controls are bound to. `hide` drops both, so the next `show`
 * starts with new values. Any other argument must be a .png name and renders the kit to that file
 * instead. `galleryState` reads the same values object and gives null while none exists.
 */
#include "app/GalleryCommand.hpp"

#include "app/ApplicationState.hpp"
#include "foundation/PanelWindow.hpp"
#include "platform/render/PngWriter.hpp"
#include "platform/sim/ConsoleArguments.hpp"
#include "platform/sim/ConsoleError.hpp"
#include "platform/sim/ConsoleText.hpp"
#include "ui-kit/Gallery.hpp"

#include <filesystem>
#include <memory>
#include <string>

namespace noctavo {

using Arguments = platform::sim::ConsoleArguments;
using platform::sim::ConsoleError;

namespace {

// The gallery in a floating panel that can take the keyboard, with values of its own that
// start afresh each time it opens.
class GalleryWindow {
public:
    static GalleryWindow& shared() {
        // Allocated once and never deleted, so no destructor runs at program exit and every caller
        // gets the same window.
        static auto* gallery = new GalleryWindow;
        return *gallery;
    }

    // Builds the panel and its values only when no window exists. A second `show` reuses both, so
    // the controls keep their settings and the panel is only brought forward and activated.
    void show() {
        if (!window_) {
            values_ = std::make_shared<kelvara::GalleryValues>();
            window_ = kelvara::PanelWindow::create(
                kelvara::kitGallery(values_).background(
                    platform::ui::Color::system(platform::ui::SystemColor::windowBackground)),
                nullptr, std::nullopt);
            window_->allowToBecomeKey = true;
        }
        window_->show({.activate = true});
    }

    // With no window, only the two resets run, and both pointers are already null. Clearing
    // `values_` is what makes `values()` return null and `galleryState` report null.
    void hide() {
        if (window_) {
            window_->forceClose();
        }
        window_.reset();
        values_.reset();
    }

    const kelvara::GalleryValues* values() const { return values_.get(); }

private:
    std::shared_ptr<kelvara::PanelWindow> window_;
    std::shared_ptr<kelvara::GalleryValues> values_;
};

// The scale is read between 0.5 and 3, with 1 when not given. A failed write throws, so "wrote …"
// is returned only after the file exists.
std::string render(const Arguments& args) {
    const double scale = args.numberOr("scale", 1, 0.5, 3);
    const auto path = args.pngFile("WHAT");
    const auto picture = kelvara::renderKitGallery(scale);
    if (!platform::render::writePng(picture, path.string())) {
        throw ConsoleError("gallery: could not write " + platform::sim::printable(path.string()));
    }
    return "wrote " + platform::sim::printable(path.string());
}

std::string gallery(const Arguments& args) {
    const auto what = args.text("WHAT");
    // Anything but the two window words must end in .png before it is rendered. So `gallery shwo`
    // is refused rather than written as a file, while `gallery out.png scale=2` renders at twice
    // the size.
    if (what != "show" && what != "hide") {
        // A mistyped "show" must not become a file of that name.
        if (!Arguments::isPngName(what)) {
            args.refuse("WHAT", "must be show, hide or a file name ending in .png");
        }
        return render(args);
    }
    // The window has no scale, so `gallery show scale=2` is refused rather than ignored.
    if (args.given("scale")) {
        args.refuse("scale", "is for pictures, not for the window");
    }
    if (what == "show") {
        GalleryWindow::shared().show();
    } else {
        GalleryWindow::shared().hide();
    }
    // The window commands answer with nothing.
    return "";
}

} // namespace

void addGalleryCommand(platform::sim::Console& console) {
    console.addCommand("gallery",
                       "gallery WHAT [scale=S]: `gallery show` opens the interface kit's "
                       "gallery in a window (its controls gallery-slider, gallery-toggle, "
                       "gallery-check, ...), `gallery hide` closes it; `gallery FILE.png` "
                       "renders every control of the kit, light beside dark (relative to the "
                       "folder the program started in)",
                       gallery);
}

// Sliders pass through `levelValue`, and the key is given by its keyboard name. An unset placement
// becomes JSON null, not a missing entry, so the object always has the same twelve members.
nlohmann::json galleryState() {
    const auto* values = GalleryWindow::shared().values();
    if (!values) {
        return nullptr;
    }
    const auto placement = values->placement.get();
    return {{"slider", levelValue(values->slider.get())},
            {"tileSlider", levelValue(values->tileSlider.get())},
            {"toggle", values->toggle.get()},
            {"picker", values->picker.get()},
            {"check", values->check.get()},
            {"detail", values->detail.get()},
            {"name", values->name.get()},
            {"number", values->number.get()},
            {"placement", placement ? nlohmann::json(kelvara::rawValue(*placement)) : nullptr},
            {"key", std::string(platform::keyboard::name(values->key.get()))},
            {"recording", values->recording.get()},
            {"choice", values->choice.get()}};
}

} // namespace noctavo
