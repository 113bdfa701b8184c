#pragma once

#include <stdexcept>
#include <string>

namespace platform::files {

// A transfer that failed before a complete response came (no connection, a time-out, a
// refused address). `code` is the transfer library's error number.
class URLError : public std::runtime_error {
public:
    URLError(int code, const std::string& message) : std::runtime_error(message), code_(code) {}
    int code() const { return code_; }

private:
    int code_;
};

} // namespace platform::files
