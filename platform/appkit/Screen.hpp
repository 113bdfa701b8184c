#pragma once

#include "platform/displays/Geometry.hpp"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace platform::appkit {

// One screen as the application sees it (main thread only). Frames are in bottom-left global
// coordinates. The same display keeps the same Screen object while it stays attached.
class Screen {
public:
    using DescriptionValue = std::variant<int64_t, std::string, Size>;
    static constexpr const char* screenNumberKey = "NSScreenNumber";
    static constexpr const char* deviceIsScreenKey = "NSDeviceIsScreen";
    static constexpr const char* deviceSizeKey = "NSDeviceSize";

    // The screens in order; the first is the primary screen (its bottom-left corner is the
    // origin of the global space).
    static std::vector<std::shared_ptr<Screen>> screens();
    // The screen of the key window, else the first screen; absent without screens.
    static std::shared_ptr<Screen> main();

    const Rect& frame() const { return frame_; }
    const Rect& visibleFrame() const { return visibleFrame_; }
    const std::string& localizedName() const { return localizedName_; }
    const std::map<std::string, DescriptionValue>& deviceDescription() const {
        return description_;
    }

    // A screen made by hand (tests); screens() makes the real ones.
    Screen(Rect frame, Rect visibleFrame, std::string name,
           std::map<std::string, DescriptionValue> description)
        : frame_(frame), visibleFrame_(visibleFrame), localizedName_(std::move(name)),
          description_(std::move(description)) {}

private:
    Rect frame_;
    Rect visibleFrame_;
    std::string localizedName_;
    std::map<std::string, DescriptionValue> description_;
};

using ScreenPtr = std::shared_ptr<Screen>;

} // namespace platform::appkit
