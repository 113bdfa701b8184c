/*
 * Saves a variable's value at construction and then sets the new one; destruction puts the saved
 * value back, or unsets the variable if it had none.
 */
#include "tests/support/EnvironmentVariable.hpp"

#include <cstdlib>

namespace testsupport {

EnvironmentVariable::EnvironmentVariable(std::string name, const std::optional<std::string>& value)
    : name_(std::move(name)) {
    // A null getenv result leaves found_ empty, so the destructor unsets the variable.
    if (const char* found = std::getenv(name_.c_str())) {
        found_ = found;
    }
    set(value);
}

EnvironmentVariable::~EnvironmentVariable() {
    set(found_);
}

void EnvironmentVariable::set(const std::optional<std::string>& value) const {
    if (value) {
        ::setenv(name_.c_str(), value->c_str(), 1);
    } else {
        ::unsetenv(name_.c_str());
    }
}

} // namespace testsupport
