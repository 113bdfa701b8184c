/*
 * Turns one console line's words into named arguments and reads them back as checked text, numbers
 * or a PNG path. The constructor sorts every word after the command into options, flags or
 * positionals by the command's syntax, and throws a ConsoleError for a bad word, a repeat or a
 * missing required positional. Each typed reader goes through text, which throws when the name is
 * absent, empty or too long, before it parses and checks the range. finishLater hands out the
 * UnfinishedWork callback that holds back the console's next line.
 */
#include "platform/sim/ConsoleArguments.hpp"

#include "platform/sim/ConsoleError.hpp"
#include "platform/sim/ConsoleText.hpp"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace platform::sim {

namespace {

std::string shown(double value) {
    std::ostringstream text;
    text << value;
    return text.str();
}

// strtod would skip leading whitespace, so that is refused first. The whole string must be
// consumed, and isfinite refuses inf, nan and overflow to infinity.
std::optional<double> parseNumber(const std::string& text) {
    if (text.empty() || std::isspace(static_cast<unsigned char>(text.front()))) {
        return std::nullopt;
    }
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

std::optional<int64_t> parseInteger(const std::string& text) {
    const bool hex = text.starts_with("0x") || text.starts_with("0X");
    if (!hex) {
        const auto value = parseNumber(text); // 1e3 and 5.0 are whole numbers too
        // 1e3 gives 1000, while 2.5 fails the floor check. The 9e18 bound keeps the cast below
        // INT64_MAX, which is about 9.22e18.
        if (!value || *value != std::floor(*value) || std::fabs(*value) > 9e18)
            return std::nullopt;
        return static_cast<int64_t>(*value);
    }
    // "0x" alone has no digits. More than 18 characters means more than the 16 hex digits an int64
    // can hold, so at most "0x" plus 16 digits goes on.
    if (text.size() == 2 || text.size() > 18) {
        return std::nullopt;
    }
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(text.c_str() + 2, &end, 16);
    // strtoll would accept a sign after the prefix, as in 0x-5, so one there is refused. ERANGE
    // catches values past LLONG_MAX, such as 0x8000000000000000.
    if (errno != 0 || end != text.c_str() + text.size() || text[2] == '-' || text[2] == '+') {
        return std::nullopt;
    }
    return value;
}

} // namespace

ConsoleArguments::ConsoleArguments(const ConsoleSyntax& syntax, std::vector<std::string> words,
                                   UnfinishedWork* unfinished)
    : words_(std::move(words)), unfinished_(unfinished) {
    classify(syntax);
}

// Options and flags first by what the command takes, then positionals in order.
void ConsoleArguments::classify(const ConsoleSyntax& syntax) {
    size_t nextPositional = 0;
    // Word 0 is the command name, so sorting starts at word 1.
    for (size_t i = 1; i < words_.size(); ++i) {
        const std::string& word = words_[i];
        if (hasControlBytes(word)) {
            refuseLine(syntax, shownArgument(word) + " holds a control character or is not UTF-8");
        }
        const auto equals = word.find('=');
        const std::string key = word.substr(0, equals);
        // A word counts as an option only when the part before its = is an option the command
        // takes. Otherwise, as with a=b for a command without option a, the whole word falls
        // through to the flag and positional checks.
        if (equals != std::string::npos && syntax.takesOption(key)) {
            if (!values_.emplace(key, word.substr(equals + 1)).second)
                refuseLine(syntax, key + " is given twice");
        } else if (syntax.takesFlag(word)) {
            if (!flags_.insert(word).second)
                refuseLine(syntax, word + " is given twice");
        } else if (nextPositional < syntax.positionals().size()) {
            // Positionals fill the syntax's slots in order. A plain word after the last slot is
            // refused below.
            values_[syntax.positionals()[nextPositional++].name] = word;
        } else {
            refuseLine(syntax,
                       (equals == std::string::npos ? "unexpected argument " : "unknown option ") +
                           shownArgument(word));
        }
    }
    // Only the first missing required positional is named: with two required and none given, the
    // message needs the first.
    if (nextPositional < syntax.requiredCount()) {
        refuseLine(syntax, "needs " + syntax.positionals()[nextPositional].name);
    }
}

void ConsoleArguments::refuseLine(const ConsoleSyntax& syntax, const std::string& problem) const {
    throw ConsoleError(syntax.name() + ": " + problem + " (usage: " + syntax.synopsis() + ")");
}

std::optional<std::string> ConsoleArguments::find(std::string_view name) const {
    const auto found = values_.find(name);
    return found == values_.end() ? std::nullopt : std::optional(found->second);
}

bool ConsoleArguments::given(std::string_view name) const {
    return values_.contains(name);
}

bool ConsoleArguments::flag(std::string_view name) const {
    return flags_.contains(name);
}

void ConsoleArguments::refuse(std::string_view name, std::string_view reason) const {
    std::string message = command() + ": " + std::string(name) + " " + std::string(reason);
    // The "(got ...)" part is left off when the name was never given.
    if (const auto value = find(name)) {
        message += " (got " + shownArgument(*value) + ")";
    }
    throw ConsoleError(message);
}

bool ConsoleArguments::isPngName(const std::filesystem::path& name) {
    std::string extension = name.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".png";
}

std::filesystem::path ConsoleArguments::pngFile(std::string_view name) const {
    // text refuses an absent or empty name before absolute resolves it against the current working
    // directory.
    const std::filesystem::path path = std::filesystem::absolute(text(name));
    if (!isPngName(path)) {
        refuse(name, "must be a file name ending in .png");
    }
    std::error_code error;
    // The error_code form answers false instead of throwing when the parent cannot be examined.
    if (!std::filesystem::is_directory(path.parent_path(), error)) {
        throw ConsoleError(command() + ": no folder " + printable(path.parent_path().string()));
    }
    // Refused before anything is drawn; the writer itself never waits on what is there.
    const auto there = std::filesystem::status(path, error);
    // status follows a link, so a link to a regular file passes. A missing file passes too.
    if (std::filesystem::exists(there) && !std::filesystem::is_regular_file(there)) {
        refuse(name, "is not a regular file");
    }
    return path;
}

std::string ConsoleArguments::text(std::string_view name, size_t maxLength) const {
    const auto value = find(name);
    if (!value) {
        throw ConsoleError(command() + ": needs " + std::string(name));
    }
    if (value->empty()) {
        refuse(name, "is empty");
    }
    if (value->size() > maxLength) {
        refuse(name, "is longer than " + std::to_string(maxLength) + " bytes");
    }
    return *value;
}

std::string ConsoleArguments::textOr(std::string_view name, std::string fallback,
                                     size_t maxLength) const {
    // The fallback applies only when the name is absent. A value that is given but empty is still
    // refused.
    return given(name) ? text(name, maxLength) : fallback;
}

double ConsoleArguments::number(std::string_view name, double low, double high) const {
    const auto value = parseNumber(text(name));
    if (!value || *value < low || *value > high) {
        refuse(name, "must be a number from " + shown(low) + " to " + shown(high));
    }
    return *value;
}

double ConsoleArguments::numberOr(std::string_view name, double fallback, double low,
                                  double high) const {
    return given(name) ? number(name, low, high) : fallback;
}

int64_t ConsoleArguments::integer(std::string_view name, int64_t low, int64_t high) const {
    // text's default length limit applies before parsing.
    const auto value = parseInteger(text(name));
    if (!value || *value < low || *value > high) {
        refuse(name, "must be a whole number from " + std::to_string(low) + " to " +
                         std::to_string(high));
    }
    return *value;
}

int64_t ConsoleArguments::integerOr(std::string_view name, int64_t fallback, int64_t low,
                                    int64_t high) const {
    return given(name) ? integer(name, low, high) : fallback;
}

std::function<void()> ConsoleArguments::finishLater() const {
    // Built without UnfinishedWork, the callback does nothing, so nothing waits on it.
    if (!unfinished_) {
        return [] {};
    }
    return unfinished_->begin();
}

} // namespace platform::sim
