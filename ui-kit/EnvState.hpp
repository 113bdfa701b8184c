#pragma once

#include "platform/reactive/ObservableObject.hpp"
#include "platform/reactive/Published.hpp"
#include "platform/runtime/WorkItem.hpp"

namespace kelvara {

// What the kit's views of one panel share through the environment: a key recorder is
// recording, the panel content is closed, the pending close, a slider is hovered or
// dragged. Every assignment of a published field announces itself to the observing views.
// Main thread only.
class EnvState : public platform::reactive::ObservableObject {
public:
    explicit EnvState(bool recording = false, bool closed = true);
    EnvState(const EnvState&) = delete;
    EnvState& operator=(const EnvState&) = delete;

    platform::reactive::Published<bool> recording{false, this};
    platform::reactive::Published<bool> closed{true, this};

    // The pending delayed action that closes the content. Storing a value (the same one
    // included) cancels the item stored before, once the new value is in place.
    const platform::runtime::WorkItemPtr& menuHideTask() const { return menuHideTask_; }
    void setMenuHideTask(platform::runtime::WorkItemPtr task);

    platform::reactive::Published<bool> hoveringSlider{false, this};
    platform::reactive::Published<bool> draggingSlider{false, this};

private:
    platform::runtime::WorkItemPtr menuHideTask_;
};

} // namespace kelvara
