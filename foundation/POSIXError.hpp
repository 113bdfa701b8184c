#pragma once

#include <stdexcept>
#include <string>

namespace kelvara {

// The failure of `execv`: the program that was to be run and the system's error number.
class POSIXError : public std::runtime_error {
public:
    POSIXError(std::string executable, int error);

    const std::string& executable() const { return executable_; }
    int errno_() const { return errno__; }
    // "execv failed: <errnoText>: <executable>".
    std::string description() const { return what(); }

private:
    std::string executable_;
    int errno__;
};

} // namespace kelvara
