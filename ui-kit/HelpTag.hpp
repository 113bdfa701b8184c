#pragma once

#include "platform/ui/Binding.hpp"
#include "platform/ui/Context.hpp"
#include "platform/ui/View.hpp"

#include <string>

namespace kelvara {

// A tiny rounded caption shown while a flag is set: one line at its ideal size, on a
// `whiteBlack` background, above its siblings. Hidden, it takes no space.
struct HelpTag {
    platform::ui::Binding<bool> isPresented;
    std::string text;
    platform::Size offset{};

    platform::ui::View body(platform::ui::Context& context) const;
};

// The view with a help tag laid over it at the alignment; the view's own layout is unchanged.
platform::ui::View helpTag(const platform::ui::View& view, platform::ui::Binding<bool> isPresented,
                           platform::ui::Alignment alignment, const std::string& text,
                           platform::Size offset = {});

} // namespace kelvara
