#pragma once

#include "platform/sim/ConsoleLimits.hpp"

#include <iosfwd>
#include <optional>
#include <string>

namespace platform::sim {

// Reads the console's input one line at a time, keeping at most `maxLength` bytes of a line:
// the rest of a longer line is read past, and the line comes back marked too long.
class ConsoleLineReader {
public:
    struct Line {
        std::string text; // without the line end (\n or \r\n)
        bool tooLong = false;
    };

    explicit ConsoleLineReader(std::istream& in, size_t maxLength = kMaxLineLength);
    // The next line, or nothing at the end of the input.
    std::optional<Line> next();

private:
    std::istream& in_;
    size_t maxLength_;
};

} // namespace platform::sim
