#include "ui-kit/HighlightedText.hpp"

#include "foundation/UnicodeText.hpp"

#include <algorithm>

namespace kelvara {

namespace ui = platform::ui;

namespace {

// Characters `from` to `to` inclusive; empty when `to` comes before `from`.
std::string span(const std::vector<std::string>& chars, long from, long to) {
    std::string out;
    for (long i = std::max(from, 0L); i <= to && i < static_cast<long>(chars.size()); ++i) {
        out += chars[static_cast<size_t>(i)];
    }
    return out;
}

} // namespace

ui::Text HighlightedText::styled() const {
    const auto chars = characters(text);
    const long n = static_cast<long>(chars.size());
    std::vector<long> positions;
    std::copy_if(indices.begin(), indices.end(), std::back_inserter(positions),
                 [n](long p) { return p >= 0 && p < n; });
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    if (positions.empty()) {
        return ui::Text(text);
    }
    ui::Text out;
    // Appends characters `from` to `to`, plain or highlighted; an empty range adds nothing.
    const auto add = [&](long from, long to, bool marked) {
        const std::string piece = span(chars, from, to);
        if (!piece.empty()) {
            out += marked ? ui::Text(piece).foregroundColor(highlightColor) : ui::Text(piece);
        }
    };
    long start = 0;
    for (const long p : positions) {
        add(start, p - 1, false);
        add(p, p, true);
        start = p + 1;
    }
    add(start, n - 1, false);
    return out;
}

// The text, positions and colour are view state: a parent that gives new ones later does
// not change what shows.
ui::View HighlightedText::body(ui::Context& context) const {
    const HighlightedText kept{context.state(text).get(), context.state(indices).get(),
                               context.state(highlightColor).get()};
    return kept.styled();
}

} // namespace kelvara
