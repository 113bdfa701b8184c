#pragma once

#include "platform/ui/Binding.hpp"
#include "platform/ui/TextField.hpp"

namespace kelvara {

using platform::ui::Binding;
using platform::ui::View;

// The kit's field: the plain field in the medium system font, padded 4 above and below and 8
// at the sides, on a soft rounded background; it shakes twice whenever `shake` changes.
class PaddedTextFieldStyle final : public platform::ui::TextFieldStyle {
public:
    explicit PaddedTextFieldStyle(double size = 13,
                                  Binding<bool> shake = Binding<bool>::constant(false))
        : size_(size), shake_(std::move(shake)) {}

    static constexpr double kVerticalPadding = 4;
    static constexpr double kHorizontalPadding = 8;
    static constexpr double kCornerRadius = 6;

    View makeBody(const platform::ui::TextFieldConfiguration& configuration,
                  platform::ui::Context& context) const override;

private:
    double size_;
    Binding<bool> shake_;
};

} // namespace kelvara
