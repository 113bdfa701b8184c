#pragma once

#include "foundation/ByteText.hpp"

#include <optional>
#include <string>

namespace kelvara {

// The outcome of running a program: what it wrote to standard output and standard error, and
// whether it exited with status 0 (or was not waited for).
struct ProcessStatus {
    std::optional<Data> output;
    std::optional<Data> error;
    bool success = false;

    // The stream as UTF-8 text trimmed of white space and line breaks at both ends; absent
    // when there is no data or it is not valid UTF-8.
    std::optional<std::string> outputText() const { return text(output); }
    std::optional<std::string> errorText() const { return text(error); }

private:
    static std::optional<std::string> text(const std::optional<Data>& data);
};

} // namespace kelvara
