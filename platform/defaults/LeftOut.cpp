#include "platform/defaults/LeftOut.hpp"

#include "platform/defaults/BoundedReport.hpp"

#include <map>
#include <mutex>

namespace platform::defaults {

void reportLeftOut(const std::string& key, const LeftOut& leftOut) {
    if (leftOut.empty()) {
        return; // every read of a sound value comes here: no lock for it
    }
    static std::mutex mutex;
    static auto* reported = new std::map<std::string, LeftOut>;
    {
        std::lock_guard lock(mutex);
        auto& last = (*reported)[key];
        if (last == leftOut) {
            return;
        }
        last = leftOut;
    }
    const std::string holds = "the setting \"" + key + "\" holds ";
    logBounded(
        leftOut.size(),
        [&](size_t i) {
            return holds + "a value of the wrong type at " + leftOut[i] +
                   "; that entry is left out";
        },
        [&](size_t rest) {
            return holds + std::to_string(rest) + " more entries that are left out";
        });
}

} // namespace platform::defaults
