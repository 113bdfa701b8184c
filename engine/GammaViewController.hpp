#pragma once

#include "platform/appkit/Storyboard.hpp"
#include "platform/appkit/View.hpp"
#include "platform/appkit/ViewController.hpp"

#include <memory>

namespace noctavo {

// The content of a display's gamma helper window: a transparent window whose small dot the
// engine redraws after every gamma-table write.
class GammaViewController : public platform::appkit::ViewController {
public:
    std::shared_ptr<platform::appkit::View> dot;

    void loadView() override;
};

// The engine's window definitions: "gammaWindowController" (the gamma helper window) and
// "shadeWindowController" (the overlay window of a display).
void registerEngineWindows(platform::appkit::Storyboard& storyboard);

} // namespace noctavo
