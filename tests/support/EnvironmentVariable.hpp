#pragma once

#include <optional>
#include <string>

namespace testsupport {

// Sets an environment variable (or, with none, unsets it) while it lives, and gives the
// variable back the value it found when it goes.
class EnvironmentVariable {
public:
    EnvironmentVariable(std::string name, const std::optional<std::string>& value);
    ~EnvironmentVariable();
    EnvironmentVariable(const EnvironmentVariable&) = delete;
    EnvironmentVariable& operator=(const EnvironmentVariable&) = delete;

    // Sets it (or unsets it) again; the value found first is still the one given back.
    void set(const std::optional<std::string>& value) const;

private:
    std::string name_;
    std::optional<std::string> found_;
};

} // namespace testsupport
