#include "platform/defaults/LeftOut.hpp"

#include "platform/log/SystemLog.hpp"

#include <map>
#include <mutex>

namespace platform::defaults {

void reportLeftOut(const std::string& key, const LeftOut& leftOut) {
    static std::mutex mutex;
    static auto* reported = new std::map<std::string, LeftOut>;
    {
        std::lock_guard lock(mutex);
        auto& last = (*reported)[key];
        if (leftOut.empty() || last == leftOut) {
            return;
        }
        last = leftOut;
    }
    for (const auto& entry : leftOut) {
        log::OSLog("platform.defaults", "default")
            .write(log::LogType::Error, "the setting \"" + key +
                                            "\" holds a value of the wrong type at " + entry +
                                            "; that entry is left out");
    }
}

} // namespace platform::defaults
