/*
 * Stands in for the modal open panel by replaying answers queued beforehand. answerChoosing and
 * answerCancel append to a mutex-guarded deque. runModal records each request and pops the oldest
 * answer. It returns cancel when nothing is queued or the answer is a cancel; otherwise it grants
 * the path to the sandbox and returns ok with that one path. The console's open-panel command
 * feeds the same queue.
 */
#include "platform/sim/SimulatedOpenPanel.hpp"

#include "platform/files/SandboxGrants.hpp"
#include "platform/sim/Console.hpp"

#include <filesystem>

namespace platform::sim {

SimulatedOpenPanel& SimulatedOpenPanel::shared() {
    static auto* panel = new SimulatedOpenPanel;
    return *panel;
}

files::OpenPanelResult SimulatedOpenPanel::runModal(const files::OpenPanelRequest& request) {
    std::optional<std::string> answer;
    {
        std::lock_guard lock(mutex_);
        shown_.push_back(request);
        if (!answers_.empty()) {
            answer = std::move(answers_.front());
            answers_.pop_front();
        }
    }
    if (!answer) {
        return {files::ModalResponse::cancel, {}};
    }
    files::SandboxGrants::shared().grant(*answer);
    return {files::ModalResponse::ok, {*answer}};
}

void SimulatedOpenPanel::answerChoosing(std::string path) {
    std::lock_guard lock(mutex_);
    // Resolved against the current directory when the answer is given, not when a panel takes it;
    // for example, docs/../a.txt from /work becomes /work/a.txt.
    answers_.emplace_back(std::filesystem::absolute(path).lexically_normal().string());
}

void SimulatedOpenPanel::answerCancel() {
    std::lock_guard lock(mutex_);
    answers_.emplace_back(std::nullopt);
}

std::vector<files::OpenPanelRequest> SimulatedOpenPanel::shown() const {
    std::lock_guard lock(mutex_);
    return shown_;
}

void addOpenPanelCommands(Console& console) {
    console.addCommand("open-panel",
                       "open-panel ANSWER: the next open panel chooses the path ANSWER (relative "
                       "to the folder the program started in), or with cancel is cancelled",
                       [](const Console::Arguments& args) {
                           const auto answer = args.text("ANSWER");
                           // The bare word cancel always cancels, so a file named cancel in the
                           // start folder must be given another way, such as ./cancel.
                           if (answer == "cancel") {
                               SimulatedOpenPanel::shared().answerCancel();
                               return std::string("the next open panel is cancelled");
                           }
                           SimulatedOpenPanel::shared().answerChoosing(answer);
                           return "the next open panel chooses " +
                                  std::filesystem::absolute(answer).lexically_normal().string();
                       });
}

} // namespace platform::sim
