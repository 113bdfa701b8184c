#pragma once

#include "platform/ui/Binding.hpp"
#include "platform/ui/Context.hpp"
#include "platform/ui/View.hpp"
#include "ui-kit/EnvState.hpp"
#include "ui-kit/Palette.hpp"

#include <functional>
#include <memory>
#include <string>

namespace kelvara {

using platform::ui::Binding;
using platform::ui::View;

// The root that the application frame wraps around the panel content: it gives the content
// an EnvState of its own. The object is made when the root first appears and kept as its
// state, so an evaluation of the root again (an appearance change, say) keeps what the
// panel's views wrote into it.
struct KelvaraView {
    KelvaraView(Color accentColor, View content)
        : accentColor(std::move(accentColor)), content(std::move(content)) {}

    Color accentColor = palette::red(); // held for the root; the body does not read it
    View content;

    View body(platform::ui::Context& context) const;
};

// The root around the popover's content. While the shared EnvState says closed it shows a
// clear placeholder of the content's last measured size; it opens as soon as `visible` reads
// true and closes 2000 ms after `visible` turns false. In the preview host the content is
// always shown.
struct PopoverView {
    PopoverView(std::string name, Binding<bool> visible, std::function<View()> content)
        : content(std::move(content)), name(std::move(name)), visible(std::move(visible)) {}

    std::function<View()> content;
    std::string name;
    Binding<bool> visible;

    View body(platform::ui::Context& context) const;

    // Shown: cancels a pending close and opens at once. Hidden: schedules the close in
    // 2000 ms, replacing (and cancelling) one pending before.
    static void visibilityChanged(const std::shared_ptr<EnvState>& env, bool visible);
    static constexpr int64_t kCloseDelayMs = 2000;
};

// The layout of a small popover: the background drawn at one and a half times its size
// behind leading-aligned, padded content that fills the popover from its top-leading
// corner; always in the light colour scheme. The background is view state: the popover keeps
// the one it first appeared with.
struct PaddedPopoverView {
    PaddedPopoverView(View background, View content)
        : background(std::move(background)), content(std::move(content)) {}

    View background;
    View content;

    View body(platform::ui::Context& context) const;
};

} // namespace kelvara
