#include "app/GalleryCommand.hpp"

#include "platform/render/PngWriter.hpp"
#include "platform/sim/ConsoleArguments.hpp"
#include "platform/sim/ConsoleError.hpp"
#include "platform/sim/ConsoleText.hpp"
#include "ui-kit/Gallery.hpp"

#include <filesystem>
#include <string>

namespace noctavo {

using Arguments = platform::sim::ConsoleArguments;
using platform::sim::ConsoleError;

namespace {

std::string gallery(const Arguments& args) {
    const double scale = args.numberOr("scale", 1, 0.5, 3);
    const auto path = std::filesystem::absolute(args.text("FILE"));
    std::error_code error;
    if (!std::filesystem::is_directory(path.parent_path(), error)) {
        throw ConsoleError("gallery: no folder " +
                           platform::sim::printable(path.parent_path().string()));
    }
    const auto picture = kelvara::renderKitGallery(scale);
    if (!platform::render::writePng(picture, path.string())) {
        throw ConsoleError("gallery: could not write " + platform::sim::printable(path.string()));
    }
    return "wrote " + platform::sim::printable(path.string());
}

} // namespace

void addGalleryCommand(platform::sim::Console& console) {
    console.addCommand("gallery",
                       "gallery FILE.png [scale=S]: renders every control of the interface kit, "
                       "light beside dark (relative to the folder the program started in)",
                       gallery);
}

} // namespace noctavo
