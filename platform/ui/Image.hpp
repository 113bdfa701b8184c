#pragma once

#include "platform/ui/View.hpp"

#include <string>

namespace platform::ui {

// A named symbol image, drawn in the foreground colour at the weight and size of the font
// (or stretched over its frame when resizable).
class Image : public View {
public:
    static Image system(std::string name);
    Image resizable() const;

    const std::string& name() const { return name_; }
    bool isResizable() const { return resizable_; }

private:
    Image(std::string name, bool resizable);
    std::string name_;
    bool resizable_;
};

} // namespace platform::ui
