#pragma once

#include <atomic>
#include <optional>

namespace platform::appkit {

// How a control shows that it has keyboard focus.
enum class FocusRingType : int { defaultType = 0, none = 1, exterior = 2 };

// The focus-ring accessors of a control class. A library may replace them for every object
// of the class (subclasses included) for the rest of the process: every object then answers
// the replacement and ignores what callers set.
template <class Class>
class FocusRingAccessors {
public:
    FocusRingType focusRingType() const { return replacement().value_or(own_); }
    void setFocusRingType(FocusRingType type) {
        if (!replacement()) {
            own_ = type;
        }
    }

    static void replaceFocusRingType(FocusRingType answer) {
        cell().store(static_cast<int>(answer));
    }
    static std::optional<FocusRingType> replacement() {
        const int value = cell().load();
        return value < 0 ? std::nullopt : std::optional(static_cast<FocusRingType>(value));
    }

private:
    static std::atomic<int>& cell() {
        static std::atomic<int> value{-1};
        return value;
    }
    FocusRingType own_ = FocusRingType::defaultType;
};

} // namespace platform::appkit
