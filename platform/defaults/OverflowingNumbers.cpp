#include "platform/defaults/OverflowingNumbers.hpp"

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdlib>

namespace platform::defaults {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The length of the JSON number at the start of the text, as a JSON parser reads it; 0 when
// the text does not start with one.
size_t numberLength(std::string_view text) {
    size_t at = 0;
    auto digits = [&] {
        const size_t from = at;
        while (at < text.size() && isDigit(text[at])) {
            ++at;
        }
        return at - from;
    };
    if (at < text.size() && text[at] == '-') {
        ++at;
    }
    if (at < text.size() && text[at] == '0') {
        ++at;
    } else if (digits() == 0) {
        return 0;
    }
    if (at + 1 < text.size() && text[at] == '.' && isDigit(text[at + 1])) {
        ++at;
        digits();
    }
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        const size_t mantissaEnd = at++;
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
            ++at;
        }
        if (digits() == 0) {
            at = mantissaEnd;
        }
    }
    return at;
}

// Whether the number rounds to an infinity, read as the parser reads it, whatever the locale.
bool overflows(std::string_view number) {
    static const locale_t plain = ::newlocale(LC_ALL_MASK, "C", nullptr);
    const std::string terminated(number);
    return std::isinf(::strtod_l(terminated.c_str(), nullptr, plain));
}

// Just past the closing quote of the string that starts at `quote`.
size_t endOfString(std::string_view text, size_t quote) {
    for (size_t at = quote + 1; at < text.size(); ++at) {
        if (text[at] == '\\') {
            ++at;
        } else if (text[at] == '"') {
            return at + 1;
        }
    }
    return text.size();
}

} // namespace

std::string withOverflowingNumbersAsNull(std::string_view json) {
    std::string text(json);
    const std::string_view view(text);
    for (size_t at = 0; at < view.size();) {
        const char c = view[at];
        if (c == '"') {
            at = endOfString(view, at);
            continue;
        }
        const size_t length = c == '-' || isDigit(c) ? numberLength(view.substr(at)) : 0;
        if (length == 0) {
            ++at;
            continue;
        }
        // The shortest number beyond a double ("2e308") is longer than "null".
        if (overflows(view.substr(at, length))) {
            const auto number = text.begin() + static_cast<std::ptrdiff_t>(at);
            std::fill(std::copy_n("null", 4, number), number + static_cast<std::ptrdiff_t>(length),
                      ' ');
        }
        at += length;
    }
    return text;
}

} // namespace platform::defaults
