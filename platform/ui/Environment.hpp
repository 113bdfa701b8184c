#pragma once

#include "platform/ui/DrawingValues.hpp"

#include <any>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>

namespace platform::ui {

class ButtonStyle;
class TextFieldStyle;
class ToggleStyle;

enum class ImageScale { small, medium, large };

// The values a view inherits from the views around it. Modifiers change them for their
// content; a body reads them through its Context.
struct EnvironmentValues {
    bool isEnabled = true;
    // False: scroll views here leave the wheel alone (the views inside them stay enabled).
    bool isScrollEnabled = true;
    std::string appearance = std::string(AppearanceName::aqua);
    std::optional<Font> font; // absent: no view above set one, and text uses the body font
    std::optional<Color> foregroundColor; // absent: the primary label colour
    std::optional<int> lineLimit;
    double minimumScaleFactor = 1;
    TruncationMode truncationMode = TruncationMode::tail;
    bool allowsTightening = false;
    TextAlignment multilineTextAlignment = TextAlignment::leading;
    ImageScale imageScale = ImageScale::medium;
    std::shared_ptr<const ButtonStyle> buttonStyle;
    std::shared_ptr<const ToggleStyle> toggleStyle;
    std::shared_ptr<const TextFieldStyle> textFieldStyle;
    // Environment objects by type.
    std::map<std::type_index, std::shared_ptr<void>> objects;

    ColorScheme colorScheme() const { return colorSchemeOf(appearance); }
    void setColorScheme(ColorScheme scheme) { appearance = std::string(appearanceNameOf(scheme)); }
    Color foreground() const { return foregroundColor.value_or(Color::system(SystemColor::label)); }
    Font fontOrBody() const { return font.value_or(Font::body()); }
    // Styles count as equal when they say they are the same (a body evaluated again makes
    // them anew): a subtree given an equal environment is kept as it was. A value added here
    // belongs in drawsAlike or in this comparison.
    bool operator==(const EnvironmentValues& other) const;
    // Whether views paint alike in both: the same appearance, font, colour and text settings.
    // Styles and environment objects do not count: views that use them make children of them.
    bool drawsAlike(const EnvironmentValues& other) const {
        return appearance == other.appearance && font == other.font &&
               foregroundColor == other.foregroundColor && lineLimit == other.lineLimit &&
               minimumScaleFactor == other.minimumScaleFactor &&
               truncationMode == other.truncationMode &&
               allowsTightening == other.allowsTightening &&
               multilineTextAlignment == other.multilineTextAlignment &&
               imageScale == other.imageScale;
    }
};

using EnvironmentPtr = std::shared_ptr<const EnvironmentValues>;

} // namespace platform::ui
