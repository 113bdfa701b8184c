#pragma once

#include "platform/ui/Text.hpp"

#include <optional>
#include <string>

namespace kelvara {

// One short Markdown text as styled text: emphasis in italics, strong in bold, code in the
// monospaced design, links in the link colour (they stay inert: nothing opens them).
// Block markers (headings, list bullets, quotes) give structure, not characters, so only
// their content shows; separate blocks are joined by line breaks. Empty when the parser
// gives up.
std::optional<platform::ui::Text> markdownText(const std::string& markdown);

} // namespace kelvara
