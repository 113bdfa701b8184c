#pragma once

#include "platform/appkit/FocusRing.hpp"
#include "platform/appkit/View.hpp"

#include <string>

namespace platform::appkit {

// A push button of the window layer.
class Button : public View, public FocusRingAccessors<Button> {
public:
    using View::View;
    std::string title;
};

// A row of segments of the window layer, one of them selected.
class SegmentedControl : public View, public FocusRingAccessors<SegmentedControl> {
public:
    using View::View;
    int selectedSegment = -1;
};

} // namespace platform::appkit
