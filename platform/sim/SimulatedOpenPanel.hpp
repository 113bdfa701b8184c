#pragma once

#include "platform/files/OpenPanel.hpp"

#include <deque>
#include <mutex>

namespace platform::sim {

class Console;

// The simulated desktop's open panel. Nobody sits at it, so its answers are given ahead: each
// panel takes the oldest answer given (a path to choose, or a cancel); with none it is
// cancelled. A chosen path is granted to the sandbox.
class SimulatedOpenPanel : public files::OpenPanelService {
public:
    static SimulatedOpenPanel& shared();

    files::OpenPanelResult runModal(const files::OpenPanelRequest& request) override;

    void answerChoosing(std::string path);
    void answerCancel();

    // What the panels showed so far, oldest first.
    std::vector<files::OpenPanelRequest> shown() const;

private:
    mutable std::mutex mutex_;
    std::deque<std::optional<std::string>> answers_;
    std::vector<files::OpenPanelRequest> shown_;
};

// `open-panel ANSWER`: the next open panel chooses a path, or is cancelled.
void addOpenPanelCommands(Console& console);

} // namespace platform::sim
