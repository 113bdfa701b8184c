#pragma once

#include "platform/ui/PlatformView.hpp"

#include <optional>
#include <string>

namespace platform::ui {

// The platform's translucent material: a tint over a blurred copy of what lies behind it
// (behind the window, or behind the view within the window). Raw values as the platform
// numbers them.
class VisualEffectView final : public PlatformView {
public:
    enum class BlendingMode { behindWindow = 0, withinWindow = 1 };
    enum class State { followsWindowActiveState = 0, active = 1, inactive = 2 };

    int material() const { return material_; }
    void setMaterial(int material) { material_ = material; }
    BlendingMode blendingMode() const { return blendingMode_; }
    void setBlendingMode(BlendingMode mode) { blendingMode_ = mode; }
    State state() const { return state_; }
    void setState(State state) { state_ = state; }
    const std::optional<std::string>& appearance() const { return appearance_; }
    void setAppearance(std::optional<std::string> appearance) {
        appearance_ = std::move(appearance);
    }

    // The tint of a material in an appearance.
    static RGBA tint(int material, std::string_view appearanceName);
    static constexpr double kBlurRadius = 20;

    void draw(DrawContext& context, const Rect& frame,
              const EnvironmentValues& environment) const override;

private:
    int material_ = 0;
    BlendingMode blendingMode_ = BlendingMode::behindWindow;
    State state_ = State::followsWindowActiveState;
    std::optional<std::string> appearance_;
};

} // namespace platform::ui
