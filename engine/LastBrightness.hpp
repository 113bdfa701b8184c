#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace noctavo {

// Every display's last brightness by UUID, in memory only, so that a rebuilt display list
// gives each display its level back. Only the most recently recorded `capacity` UUIDs are
// kept: the displays of the list are recorded again at every rebuild, so a display that
// stays attached is never forgotten, while a stream of displays seen once does not grow the
// record without bound.
class LastBrightness {
public:
    static constexpr size_t defaultCapacity = 64; // four times the displays the engine lists

    explicit LastBrightness(size_t capacity = defaultCapacity) : capacity_(capacity) {}

    std::optional<float> find(const std::string& uuid) const;
    // Throws std::out_of_range for a UUID not recorded.
    float at(const std::string& uuid) const;
    void record(const std::string& uuid, float value);
    size_t size() const { return entries_.size(); }

private:
    struct Entry {
        float value;
        uint64_t stamp; // later records have larger stamps
    };
    void forgetTheOldest();

    size_t capacity_;
    uint64_t nextStamp_ = 0;
    std::map<std::string, Entry> entries_;
};

} // namespace noctavo
