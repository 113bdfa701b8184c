#include "platform/defaults/LeftOut.hpp"

#include "platform/defaults/StoreLog.hpp"

#include <map>
#include <mutex>
#include <optional>

namespace platform::defaults {

namespace {

// What was said last of a key, by each report.
struct Said {
    LeftOut leftOut;
    std::optional<PlistValue> wrongType;
};

// Whether `now` differs from what the report (`last`) said last of the key; it then becomes
// what was said.
template <class T, class Now>
bool isNews(const std::string& key, T Said::*last, const Now& now) {
    static std::mutex mutex;
    static auto* said = new std::map<std::string, Said>;
    std::lock_guard lock(mutex);
    T& previous = (*said)[key].*last;
    if (previous == now) {
        return false;
    }
    previous = now;
    return true;
}

std::string entryLine(const std::string& holds, const LeftOutEntry& entry) {
    return holds +
           (entry.why == LeftOutEntry::Why::wrongType ? "a value of the wrong type at "
                                                      : "an unreadable value at ") +
           entry.at + "; that entry is left out";
}

} // namespace

void reportLeftOut(const std::string& key, const LeftOut& leftOut) {
    // Every read of a sound collection comes here: it takes no lock.
    if (leftOut.empty() || !isNews(key, &Said::leftOut, leftOut)) {
        return;
    }
    const std::string holds = "the setting \"" + key + "\" holds ";
    logBounded(
        leftOut.size(), [&](size_t i) { return entryLine(holds, leftOut[i]); },
        [&](size_t rest) {
            return holds + std::to_string(rest) + " more entries that are left out";
        });
}

void reportWrongType(const std::string& key, const PlistValue& value) {
    if (isNews(key, &Said::wrongType, value)) {
        logStoreError("the setting \"" + key +
                      "\" holds a value of the wrong type; the setting reads as its default");
    }
}

} // namespace platform::defaults
