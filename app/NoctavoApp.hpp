#pragma once

#include "app/AppDelegate.hpp"
#include "platform/appkit/Menu.hpp"

#include <memory>

namespace noctavo {

// The application: it makes its one AppDelegate, installs its command menu ("Noctavo", with
// "Close window" on Command-W and "Quit" on Command-Q), connects the delegate and launches
// it. Main thread only.
struct NoctavoApp {
    std::shared_ptr<AppDelegate> appDelegate = std::make_shared<AppDelegate>();

    // The scene's command menu, as the application's main menu.
    platform::appkit::MenuPtr commands() const;
    // Registers the application's images, installs the commands and launches the delegate.
    void launch();
};

} // namespace noctavo
