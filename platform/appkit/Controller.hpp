#pragma once

namespace platform::appkit {

// The common base of what a storyboard instantiates: window controllers, view controllers.
class Controller {
public:
    virtual ~Controller() = default;
};

} // namespace platform::appkit
