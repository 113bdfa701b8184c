#pragma once

#include "platform/ui/PlatformView.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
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

    enum class Property { material, blendingMode, state, appearance };

    // It has no size of its own: it takes what it is offered.
    bool sizeChangesOnItsOwn() const override { return false; }

    int material() const { return material_; }
    void setMaterial(int material) {
        changes(material_ != material);
        material_ = material;
        stamp(Property::material);
    }
    BlendingMode blendingMode() const { return blendingMode_; }
    void setBlendingMode(BlendingMode mode) {
        changes(blendingMode_ != mode);
        blendingMode_ = mode;
        stamp(Property::blendingMode);
    }
    State state() const { return state_; }
    void setState(State state) {
        changes(state_ != state);
        state_ = state;
        stamp(Property::state);
    }
    const std::optional<std::string>& appearance() const { return appearance_; }
    void setAppearance(std::optional<std::string> appearance) {
        changes(appearance_ != appearance);
        appearance_ = std::move(appearance);
        stamp(Property::appearance);
    }
    // When the property was last written, counting all writes to this view from 1; 0 when
    // it never was. Equal values written again count too, as the platform view sees them.
    uint64_t lastWrite(Property property) const {
        return lastWrites_[static_cast<size_t>(property)];
    }

    // The tint of a material in an appearance.
    static RGBA tint(int material, std::string_view appearanceName);
    static constexpr double kBlurRadius = 20;

    void draw(DrawContext& context, const Rect& frame,
              const EnvironmentValues& environment) const override;
    // Counts the writes that changed a value.
    std::optional<uint64_t> drawingVersion() const override { return drawingVersion_; }
    // Active, it blurs what lies behind it, a blur's reach around.
    std::optional<double> readsBehind() const override;

private:
    int material_ = 0;
    BlendingMode blendingMode_ = BlendingMode::behindWindow;
    State state_ = State::followsWindowActiveState;
    std::optional<std::string> appearance_;
    static void blurBehind(DrawContext& context, const Rect& frame);
    void stamp(Property property) { lastWrites_[static_cast<size_t>(property)] = ++writes_; }
    uint64_t writes_ = 0;
    std::array<uint64_t, 4> lastWrites_{};
    void changes(bool changed) { drawingVersion_ += changed ? 1 : 0; }
    uint64_t drawingVersion_ = 0;
};

} // namespace platform::ui
