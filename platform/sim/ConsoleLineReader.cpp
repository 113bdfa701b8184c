/*
 * Splits the input into lines by pulling bytes straight from the stream's buffer; a line over the
 * limit comes back empty and marked too long, the rest of it read past up to its \n.
 */
#include "platform/sim/ConsoleLineReader.hpp"

#include <istream>

namespace platform::sim {

ConsoleLineReader::ConsoleLineReader(std::istream& in, size_t maxLength)
    : in_(in), maxLength_(maxLength) {}

std::optional<ConsoleLineReader::Line> ConsoleLineReader::next() {
    auto* buffer = in_.rdbuf();
    if (!buffer || !in_.good()) {
        return std::nullopt;
    }
    using Traits = std::istream::traits_type;
    Line line;
    bool readAnything = false;
    for (auto c = buffer->sbumpc();; c = buffer->sbumpc()) {
        if (Traits::eq_int_type(c, Traits::eof())) {
            // Setting eofbit makes the next call stop at the good() check.
            in_.setstate(std::ios::eofbit);
            if (!readAnything)
                return std::nullopt;
            break;
        }
        readAnything = true;
        if (c == '\n') {
            break;
        }
        if (line.text.size() < maxLength_ + 1) { // one more, to tell a \r\n ending apart
            line.text.push_back(Traits::to_char_type(c));
        } else {
            line.tooLong = true;
        }
    }
    if (!line.text.empty() && line.text.back() == '\r') {
        line.text.pop_back();
    }
    // With a limit of 4, "abcd\r\n" keeps five bytes, loses the \r and passes; "abcde\n" keeps
    // five bytes and is over the limit.
    if (line.text.size() > maxLength_) {
        line.tooLong = true;
    }
    if (line.tooLong) {
        line.text.clear();
    }
    return line;
}

} // namespace platform::sim
