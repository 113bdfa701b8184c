/*
 * Copies the text of each entry the shared system log captured, in captured()'s order, into a new
 * list.
 */
#include "tests/support/LoggedTexts.hpp"

#include "platform/log/SystemLog.hpp"

namespace testsupport {

std::vector<std::string> loggedTexts() {
    std::vector<std::string> texts;
    for (const auto& entry : platform::log::SystemLog::shared().captured()) {
        texts.push_back(entry.text);
    }
    return texts;
}

} // namespace testsupport
