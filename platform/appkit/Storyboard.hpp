#pragma once

#include "platform/appkit/Controller.hpp"

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace platform::appkit {

// The application's window and view definitions: controllers made by identifier. The
// application registers a factory per identifier and installs the storyboard as its main
// one; without a main storyboard nothing can be instantiated.
class Storyboard {
public:
    using Factory = std::function<std::shared_ptr<Controller>()>;

    static std::shared_ptr<Storyboard> mainStoryboard();
    static void setMainStoryboard(std::shared_ptr<Storyboard> storyboard);

    void registerController(std::string identifier, Factory factory);
    // A new controller for the identifier; absent for an unknown identifier.
    std::shared_ptr<Controller> instantiateController(const std::string& identifier) const;

private:
    std::map<std::string, Factory> factories_;
};

} // namespace platform::appkit
