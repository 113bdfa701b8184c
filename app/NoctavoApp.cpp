/*
 * Builds the application's main menu and runs its launch sequence. "Close window" holds only a
 * weak reference to the delegate, so the menu does not keep it alive and the item does nothing
 * once the delegate is gone. `launch` registers the icon image, installs the menu, and connects
 * the delegate before telling it that launching has finished.
 */
#include "app/NoctavoApp.hpp"

#include "platform/appkit/Application.hpp"
#include "platform/appkit/NamedImage.hpp"

namespace noctavo {

using platform::appkit::Application;
using platform::appkit::Menu;
using platform::appkit::MenuItem;

platform::appkit::MenuPtr NoctavoApp::commands() const {
    std::weak_ptr<AppDelegate> weak = appDelegate;
    MenuItem close;
    close.title = "Close window";
    close.keyEquivalent = "w";
    close.action = [weak] {
        if (auto delegate = weak.lock())
            delegate->hidePopover();
    };
    MenuItem quit;
    quit.title = "Quit";
    quit.keyEquivalent = "q";
    quit.action = [] { Application::shared().terminate(); };
    auto noctavo = std::make_shared<Menu>();
    noctavo->title = "Noctavo";
    noctavo->items = {close, quit};
    MenuItem top;
    top.title = "Noctavo";
    top.submenu = noctavo;
    auto main = std::make_shared<Menu>();
    main->items = {top};
    return main;
}

// The image is registered before the delegate starts, which is when the icon can be put into the
// menu bar.
void NoctavoApp::launch() {
    // The menu-bar icon: a sun drawn as a template image.
    platform::appkit::NamedImage::registerImage("MenubarIcon", "sun.max", {18, 18});
    Application::shared().setMainMenu(commands());
    appDelegate->connectToApplication();
    appDelegate->applicationDidFinishLaunching();
}

} // namespace noctavo
