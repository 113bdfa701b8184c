#pragma once

#include <stdexcept>

namespace platform::sim {

// What a console command refuses, with the message the person at the console reads. The
// message already names the command and the argument at fault.
class ConsoleError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace platform::sim
