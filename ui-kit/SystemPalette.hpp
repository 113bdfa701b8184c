/*
 * Declares one colour accessor for each entry of a single X-macro list. The source file expands
 * the same list into the definitions, so names and platform colours cannot drift apart between
 * declaration and definition. Adding a colour takes one line in the list: its first column becomes
 * the public function name, and its second must name a member of platform::ui::SystemColor, or the
 * source file fails to compile. The list macro stays defined after this header so that the source
 * file can expand it again. The helper macros are undefined right after each use.
 */
#pragma once

#include "platform/ui/DrawingValues.hpp"

#include <vector>

namespace kelvara {

// The platform's system and semantic colours as view colours, one accessor each, named as
// the platform names them. Nothing is cached: each read asks the platform again, and the
// colour follows the appearance it is drawn in.
namespace systemPalette {

// Each entry pairs an accessor name with a SystemColor member. So far each name is the platform
// name followed by "Color", such as systemBlueColor for systemBlue. There are 50 entries, and each
// one yields one declaration here and one definition in the source file. Renaming the first column
// renames the public function for every caller, and a trailing backslash is needed on every line
// except the last.
#define KELVARA_SYSTEM_COLORS(X)                                                                   \
    X(systemBlueColor, systemBlue)                                                                 \
    X(systemBrownColor, systemBrown)                                                               \
    X(systemCyanColor, systemCyan)                                                                 \
    X(systemGreenColor, systemGreen)                                                               \
    X(systemIndigoColor, systemIndigo)                                                             \
    X(systemMintColor, systemMint)                                                                 \
    X(systemOrangeColor, systemOrange)                                                             \
    X(systemPinkColor, systemPink)                                                                 \
    X(systemPurpleColor, systemPurple)                                                             \
    X(systemRedColor, systemRed)                                                                   \
    X(systemTealColor, systemTeal)                                                                 \
    X(systemYellowColor, systemYellow)                                                             \
    X(systemGrayColor, systemGray)                                                                 \
    X(darkGrayColor, darkGray)                                                                     \
    X(lightGrayColor, lightGray)                                                                   \
    X(magentaColor, magenta)                                                                       \
    X(labelColor, label)                                                                           \
    X(secondaryLabelColor, secondaryLabel)                                                         \
    X(tertiaryLabelColor, tertiaryLabel)                                                           \
    X(quaternaryLabelColor, quaternaryLabel)                                                       \
    X(textColor, text)                                                                             \
    X(placeholderTextColor, placeholderText)                                                       \
    X(selectedTextColor, selectedText)                                                             \
    X(textBackgroundColor, textBackground)                                                         \
    X(selectedTextBackgroundColor, selectedTextBackground)                                         \
    X(keyboardFocusIndicatorColor, keyboardFocusIndicator)                                         \
    X(unemphasizedSelectedTextColor, unemphasizedSelectedText)                                     \
    X(unemphasizedSelectedTextBackgroundColor, unemphasizedSelectedTextBackground)                 \
    X(linkColor, link)                                                                             \
    X(separatorColor, separator)                                                                   \
    X(selectedContentBackgroundColor, selectedContentBackground)                                   \
    X(unemphasizedSelectedContentBackgroundColor, unemphasizedSelectedContentBackground)           \
    X(selectedMenuItemTextColor, selectedMenuItemText)                                             \
    X(gridColor, grid)                                                                             \
    X(headerTextColor, headerText)                                                                 \
    X(controlAccentColor, controlAccent)                                                           \
    X(controlColor, control)                                                                       \
    X(controlBackgroundColor, controlBackground)                                                   \
    X(controlTextColor, controlText)                                                               \
    X(disabledControlTextColor, disabledControlText)                                               \
    X(selectedControlColor, selectedControl)                                                       \
    X(selectedControlTextColor, selectedControlText)                                               \
    X(alternateSelectedControlTextColor, alternateSelectedControlText)                             \
    X(scrubberTexturedBackgroundColor, scrubberTexturedBackground)                                 \
    X(windowBackgroundColor, windowBackground)                                                     \
    X(windowFrameTextColor, windowFrameText)                                                       \
    X(underPageBackgroundColor, underPageBackground)                                               \
    X(findHighlightColor, findHighlight)                                                           \
    X(highlightColor, highlight)                                                                   \
    X(shadowColor, shadow)

// Turns one list entry into the prototype of a function taking no arguments. The platform name is
// ignored here and used only by the definitions.
#define KELVARA_DECLARE_SYSTEM_COLOR(name, platformName) platform::ui::Color name();
// Produces all 50 prototypes. Undefining the helper right after keeps it from reaching any file
// that includes this one.
KELVARA_SYSTEM_COLORS(KELVARA_DECLARE_SYSTEM_COLOR)
#undef KELVARA_DECLARE_SYSTEM_COLOR

// The two alternating row backgrounds of lists, in the platform's order.
std::vector<platform::ui::Color> alternatingContentBackgroundColors();

} // namespace systemPalette

} // namespace kelvara
