#pragma once

#include "foundation/ScreenCorner.hpp"
#include "platform/keyboard/LayoutKey.hpp"
#include "platform/reactive/Published.hpp"
#include "platform/render/Image.hpp"
#include "platform/ui/View.hpp"

#include <memory>
#include <optional>
#include <string>

namespace kelvara {

// What the gallery's controls are set to; they start as a person would first see them, and
// follow the pointer and keyboard when the gallery is shown in a window.
struct GalleryValues : platform::reactive::ObservableObject {
    platform::reactive::Published<float> slider{0.6f, this};
    platform::reactive::Published<float> tileSlider{0.35f, this};
    platform::reactive::Published<bool> toggle{true, this};
    platform::reactive::Published<int> picker{1, this};
    platform::reactive::Published<bool> check{true, this};
    platform::reactive::Published<bool> detail{false, this};
    platform::reactive::Published<std::string> name{"", this};
    platform::reactive::Published<double> number{62.5, this};
    platform::reactive::Published<std::optional<ScreenCorner>> placement{ScreenCorner::center,
                                                                         this};
    platform::reactive::Published<platform::keyboard::LayoutKey> key{
        platform::keyboard::LayoutKey::k, this};
    platform::reactive::Published<bool> recording{false, this};
    platform::reactive::Published<std::string> choice{"Manual", this};
};

// Every control of the kit in one column, for a person to look at the whole kit at once. Its
// controls are named "gallery-" and what they are ("gallery-slider", "gallery-check", ...),
// and change the values they are bound to.
platform::ui::View kitGallery(std::shared_ptr<GalleryValues> values = nullptr);

// The gallery in the light appearance beside the same in the dark, on one picture.
platform::render::Image renderKitGallery(double scale = 1);

} // namespace kelvara
