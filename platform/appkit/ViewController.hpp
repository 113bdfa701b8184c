#pragma once

#include "platform/appkit/Controller.hpp"
#include "platform/appkit/View.hpp"

namespace platform::appkit {

// Manages one view: made on first access by loadView, then viewDidLoad runs.
class ViewController : public Controller {
public:
    const ViewPtr& view() {
        if (!view_) {
            loadView();
            viewDidLoad();
        }
        return view_;
    }
    bool isViewLoaded() const { return view_ != nullptr; }
    void setView(ViewPtr view) { view_ = std::move(view); }

protected:
    virtual void loadView() { view_ = std::make_shared<View>(); }
    virtual void viewDidLoad() {}

private:
    ViewPtr view_;
};

} // namespace platform::appkit
