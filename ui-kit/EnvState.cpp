/*
 * Builds the shared panel state and swaps in a new pending close task, cancelling the previous
 * task only after the new one is stored.
 */
#include "ui-kit/EnvState.hpp"

namespace kelvara {

EnvState::EnvState(bool recording, bool closed) {
    this->recording = recording;
    this->closed = closed;
}

void EnvState::setMenuHideTask(platform::runtime::WorkItemPtr task) {
    auto previous = std::exchange(menuHideTask_, std::move(task));
    if (previous) {
        previous->cancel();
    }
}

} // namespace kelvara
