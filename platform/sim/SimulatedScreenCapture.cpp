/*
 * Answers the capture API from the simulated desktop's screen layouts and keeps weak references to
 * the streams it makes. Requests are answered later through answer(). That either posts to the
 * main executor or, while answers are held, queues them so releaseAnswer can post them one at a
 * time. The stream class reaches track and answer as a friend. Faults are read on each call, and
 * no member here is guarded by a lock.
 */
#include "platform/sim/SimulatedScreenCapture.hpp"

#include "platform/runtime/MainExecutor.hpp"
#include "platform/sim/SimulatedCaptureStream.hpp"
#include "platform/sim/SimulatedDesktop.hpp"

#include <cmath>

namespace platform::sim {

SimulatedScreenCapture& SimulatedScreenCapture::shared() {
    static auto* capture = new SimulatedScreenCapture;
    return *capture;
}

// Every display that shows a screen; the simulated displays have one pixel per point.
void SimulatedScreenCapture::shareableContent(bool, bool, ContentHandler handler) {
    std::optional<capture::ShareableContent> content;
    // With a shareable-content fault the handler gets no content along with the error; otherwise
    // it gets content and no error.
    if (!faults_.shareableContent) {
        content.emplace();
        for (const auto& layout : SimulatedDesktop::shared().windowServer().screenLayouts()) {
            if (faults_.leftOut.contains(layout.displayID)) {
                continue;
            }
            // Sizes are rounded to whole pixels, so 1439.6 points becomes 1440; the same width and
            // height fill both size pairs, one pixel per point.
            const int width = static_cast<int>(std::lround(layout.frameTopLeft.width()));
            const int height = static_cast<int>(std::lround(layout.frameTopLeft.height()));
            content->displays.push_back({layout.displayID, width, height, width, height});
        }
    }
    // The content and the error are copied into the job now, so a fault changed while the answer
    // is held does not alter it.
    answer([handler = std::move(handler), content, error = faults_.shareableContent] {
        handler(content, error);
    });
}

capture::CaptureStreamPtr
SimulatedScreenCapture::makeStream(capture::ContentFilter filter,
                                   capture::StreamConfiguration configuration,
                                   std::weak_ptr<capture::StreamDelegate> delegate) {
    auto stream = std::make_shared<SimulatedCaptureStream>(
        std::move(filter), std::move(configuration), std::move(delegate));
    track(stream);
    return stream;
}

void SimulatedScreenCapture::track(const std::shared_ptr<SimulatedCaptureStream>& stream) {
    // Expired entries are pruned only when a stream is made, and the survivors keep their order,
    // so runningStreams stays oldest first.
    std::erase_if(streams_, [](const auto& weak) { return weak.expired(); });
    streams_.push_back(stream);
}

std::vector<std::shared_ptr<SimulatedCaptureStream>> SimulatedScreenCapture::runningStreams() {
    std::vector<std::shared_ptr<SimulatedCaptureStream>> running;
    for (const auto& weak : streams_) {
        if (auto stream = weak.lock(); stream && stream->isRunning()) {
            running.push_back(std::move(stream));
        }
    }
    return running;
}

void SimulatedScreenCapture::answer(std::function<void()> job) {
    if (holding_) {
        held_.push_back(std::move(job));
    } else {
        runtime::MainExecutor::shared().post(std::move(job));
    }
}

void SimulatedScreenCapture::holdAnswers(bool hold) {
    holding_ = hold;
    // Turning holding off posts every held answer in order; turning it on releases nothing.
    while (!hold && releaseAnswer()) {
    }
}

bool SimulatedScreenCapture::releaseAnswer() {
    if (held_.empty()) {
        return false;
    }
    runtime::MainExecutor::shared().post(std::move(held_.front()));
    held_.pop_front();
    return true;
}

void SimulatedScreenCapture::interrupt(displays::DisplayID id, const capture::CaptureError& error) {
    // The loop runs over a copy of strong references, so each stream stays alive while it is
    // interrupted.
    for (const auto& stream : runningStreams()) {
        if (id == 0 || stream->filter().displayID == id) {
            stream->interrupt(error);
        }
    }
}

} // namespace platform::sim
