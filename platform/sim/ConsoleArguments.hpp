#pragma once

#include "platform/sim/ConsoleLimits.hpp"
#include "platform/sim/ConsoleSyntax.hpp"
#include "platform/sim/UnfinishedWork.hpp"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace platform::sim {

// One console line, checked against its command's syntax: every word is a positional
// argument, an option (`key=value`) or a flag the command takes, and the required
// positionals are there. The readers below look arguments up by the names in the usage
// line (`X`, `width`, `shift`) and refuse what a command cannot mean with a ConsoleError
// that names the command and the argument:
//
//     plug: width must be a number from 1 to 16384 (got -5)
class ConsoleArguments {
public:
    // Throws ConsoleError when the words do not fit the syntax.
    ConsoleArguments(const ConsoleSyntax& syntax, std::vector<std::string> words,
                     UnfinishedWork* unfinished = nullptr);

    const std::string& command() const { return words_.front(); }
    // The words as typed; [0] is the command.
    size_t size() const { return words_.size(); }
    const std::string& operator[](size_t index) const { return words_.at(index); }

    // Whether a positional argument or option of that name was given.
    bool given(std::string_view name) const;
    bool flag(std::string_view name) const;

    std::string text(std::string_view name, size_t maxLength = kMaxLineLength) const;
    std::string textOr(std::string_view name, std::string fallback,
                       size_t maxLength = kMaxLineLength) const;
    // A finite number within [low, high].
    double number(std::string_view name, double low, double high) const;
    double numberOr(std::string_view name, double fallback, double low, double high) const;
    // A whole number within [low, high], decimal or hexadecimal (0x...).
    int64_t integer(std::string_view name, int64_t low, int64_t high) const;
    int64_t integerOr(std::string_view name, int64_t fallback, int64_t low, int64_t high) const;

    // A PNG file to write, relative to the folder the program started in: the name must end
    // in ".png", its folder must exist, and what is there already must be a regular file (a
    // link is followed) that the picture replaces.
    std::filesystem::path pngFile(std::string_view name) const;
    // Whether a file name ends in ".png", in any case.
    static bool isPngName(const std::filesystem::path& name);

    // Refuses the named argument: "command: name reason (got value)".
    [[noreturn]] void refuse(std::string_view name, std::string_view reason) const;
    // The console reads its next line only after the returned callback ran (on any thread),
    // for commands whose effect takes time, such as a held key.
    std::function<void()> finishLater() const;

private:
    void classify(const ConsoleSyntax& syntax);
    std::optional<std::string> find(std::string_view name) const;
    [[noreturn]] void refuseLine(const ConsoleSyntax& syntax, const std::string& problem) const;

    std::vector<std::string> words_;
    std::map<std::string, std::string, std::less<>> values_; // positionals and options by name
    std::set<std::string, std::less<>> flags_;
    UnfinishedWork* unfinished_;
};

} // namespace platform::sim
