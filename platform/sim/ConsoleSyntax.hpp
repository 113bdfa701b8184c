#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform::sim {

// What a console command takes, read from its usage line, so that `help` and the checks of
// every line come from the same text. The usage line is the synopsis, ": ", then what the
// command does:
//
//     plug NAME [width=W] [builtin]: attaches a display
//
// An UPPER-case word is a required positional argument, `[UPPER]` an optional one (both
// named by their leading letters, digits, `_` and `-`: FILE.png is FILE), `[key=VALUE]` an
// option and `[word]` a flag.
class ConsoleSyntax {
public:
    struct Positional {
        std::string name;
        bool required;
    };

    explicit ConsoleSyntax(std::string usage);

    const std::string& name() const { return name_; }
    const std::string& usage() const { return usage_; }
    const std::string& synopsis() const { return synopsis_; }
    const std::vector<Positional>& positionals() const { return positionals_; }
    bool takesOption(std::string_view key) const;
    bool takesFlag(std::string_view flag) const;
    size_t requiredCount() const;

private:
    void addToken(std::string_view token);

    std::string usage_;
    std::string synopsis_;
    std::string name_;
    std::vector<Positional> positionals_;
    std::vector<std::string> options_;
    std::vector<std::string> flags_;
};

} // namespace platform::sim
