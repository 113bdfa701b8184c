#pragma once

#include <string>
#include <vector>

namespace testsupport {

// The texts of the captured log's entries, oldest first.
std::vector<std::string> loggedTexts();

} // namespace testsupport
