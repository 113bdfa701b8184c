/*
 * Parses a usage line once, when the syntax is built: the text before the first ": " is the
 * synopsis, its first word the name, and each later word becomes a positional, an option kept by
 * its key, or a flag. A usage line that breaks these forms throws std::invalid_argument from the
 * constructor, before any console line is checked against it.
 */
#include "platform/sim/ConsoleSyntax.hpp"

#include <algorithm>
#include <cctype>
#include <sstream>
#include <stdexcept>

namespace platform::sim {

namespace {

bool isUpper(char c) {
    return std::isupper(static_cast<unsigned char>(c)) != 0;
}

// FILE.png is FILE, BUNDLE-ID stays BUNDLE-ID.
std::string positionalName(std::string_view token) {
    const auto end = std::find_if(token.begin(), token.end(), [](char c) {
        return !(isUpper(c) || std::isdigit(static_cast<unsigned char>(c)) || c == '_' || c == '-');
    });
    return std::string(token.begin(), end);
}

} // namespace

ConsoleSyntax::ConsoleSyntax(std::string usage) : usage_(std::move(usage)) {
    // Without ": ", find gives npos and the whole usage is the synopsis.
    synopsis_ = usage_.substr(0, usage_.find(": "));
    std::istringstream words(synopsis_);
    words >> name_;
    if (name_.empty()) {
        throw std::invalid_argument("a console command needs a name: " + usage_);
    }
    for (std::string token; words >> token;) {
        addToken(token);
    }
}

void ConsoleSyntax::addToken(std::string_view token) {
    // A bracketed word needs something inside: "[]" is not optional and, not starting with a
    // capital, is refused.
    const bool optional = token.size() > 2 && token.front() == '[' && token.back() == ']';
    if (optional) {
        token = token.substr(1, token.size() - 2);
    }
    if (isUpper(token.front())) {
        positionals_.push_back({positionalName(token), !optional});
    } else if (!optional) {
        throw std::invalid_argument("a console option or flag goes in brackets: " + usage_);
    } else if (const auto equals = token.find('='); equals != std::string_view::npos) {
        // Only the key is kept: "[width=W]" adds the option width.
        options_.emplace_back(token.substr(0, equals));
    } else {
        flags_.emplace_back(token);
    }
}

bool ConsoleSyntax::takesOption(std::string_view key) const {
    return std::find(options_.begin(), options_.end(), key) != options_.end();
}

bool ConsoleSyntax::takesFlag(std::string_view flag) const {
    return std::find(flags_.begin(), flags_.end(), flag) != flags_.end();
}

size_t ConsoleSyntax::requiredCount() const {
    return static_cast<size_t>(std::count_if(positionals_.begin(), positionals_.end(),
                                             [](const Positional& p) { return p.required; }));
}

} // namespace platform::sim
