/*
 * Keeps at most one capture-based brightness measurer per display ID and starts or stops them. A
 * start is a chain of waits: shareable content, then building the stream and its output, then
 * stopping any older measurer of the same ID, then starting capture. After each wait, the
 * generation and display captured at the start are compared with `wanted()`, so a start that
 * adaptation no longer wants drops out and reports no error. Stopping moves the generation on,
 * which makes every start still in flight give up.
 */
#include "engine/DisplayLumas.hpp"

#include "foundation/Dispatch.hpp"
#include "foundation/Logger.hpp"
#include "platform/capture/ScreenCapture.hpp"
#include "platform/runtime/DispatchQueue.hpp"

#include <cmath>

namespace noctavo {

using platform::capture::CaptureError;
using platform::capture::ScreenCapture;

namespace {

// What adaptation wants now: the generation moves on whenever it stops, and the display is
// the one Display object it measures. A start that finds either changed after a wait gives up.
struct Wanted {
    uint64_t generation = 0;
    std::weak_ptr<Display> display;
};

Wanted& wanted() {
    // Allocated once and never deleted, so no destructor runs at exit.
    static auto* current = new Wanted;
    return *current;
}

bool stillWanted(const DisplayPtr& display, uint64_t generation) {
    // Pointer identity: a rebuilt Display with the same ID does not match. An expired wanted
    // display locks to null and never matches either.
    return wanted().generation == generation && wanted().display.lock() == display;
}

int fifth(int points) {
    // For example, 1920 × 0.2 rounds to 384 and 1080 to 216. A side of 1 or 2 points rounds to 0.
    return static_cast<int>(std::round(points * 0.2));
}

void stopStream(DisplayLuma& luma) {
    // Stops without waiting for the stop to finish. Because the stream is reset, a second call
    // does nothing.
    if (luma.stream) {
        luma.stream->stopCapture();
        luma.stream.reset();
    }
}

// Step 6 of a start: enter the measurer and start its capture.
void enterAndStart(const DisplayPtr& display, const DisplayLumaPtr& luma,
                   const platform::capture::CaptureStreamPtr& stream, uint64_t generation,
                   const DisplayLumas::Started& started) {
    auto& table = DisplayLumas::table();
    // Another start for this ID may have entered its measurer while this one was waiting; that
    // measurer is stopped before being overwritten below.
    if (auto other = table.find(display->id()); other != table.end() && other->second != luma) {
        stopStream(*other->second); // a start that overtook this one
    }
    luma->stream = stream;
    table[display->id()] = luma;
    // The callback holds `luma`, which keeps the measurer alive until capture has answered.
    stream->startCapture([display, luma, generation, started](std::optional<CaptureError> error) {
        if (!stillWanted(display, generation)) {
            stopStream(*luma);
            // Removes the entry only while it is still this measurer, so a newer one for the ID
            // stays.
            DisplayLumas::remove(display->id(), *luma);
            return started(std::nullopt);
        }
        // A failed start keeps its entry: later updates skip the display until adaptation
        // stops.
        started(error ? std::optional(error->text()) : std::nullopt);
    });
}

// Step 5: an older measurer of the same ID stops first.
void replaceAndStart(const DisplayPtr& display, const DisplayLumaPtr& luma,
                     const platform::capture::CaptureStreamPtr& stream, uint64_t generation,
                     const DisplayLumas::Started& started) {
    auto& table = DisplayLumas::table();
    auto found = table.find(display->id());
    // An entry whose stream was already stopped, such as one left by `stopStream`, is simply
    // overwritten by `enterAndStart`.
    if (found == table.end() || !found->second->stream) { // nothing to wait for
        return enterAndStart(display, luma, stream, generation, started);
    }
    auto old = found->second;
    // Copies `old` into the callback, which keeps it alive while its stop is pending.
    old->stream->stopCapture([=](std::optional<CaptureError>) { // its error does not matter
        old->stream.reset();
        DisplayLumas::remove(display->id(), *old);
        // Checked again because stopping the old measurer is a wait of its own.
        if (!stillWanted(display, generation)) {
            return started(std::nullopt);
        }
        enterAndStart(display, luma, stream, generation, started);
    });
}

} // namespace

DisplayLumas::Table& DisplayLumas::table() {
    static auto* lumas = new Table;
    return *lumas;
}

platform::runtime::DispatchQueue& DisplayLumas::averageLuminanceQueue() {
    static auto* queue = new platform::runtime::DispatchQueue("average.luminance.queue", 1);
    return *queue;
}

void DisplayLumas::update(bool enabled, const std::vector<DisplayPtr>& displays) {
    // Adaptation runs only with exactly one display. Disabled, no displays, or several displays
    // all take the stop path below.
    if (enabled && displays.size() == 1) {
        const DisplayPtr display = displays.front();
        // The generation is not moved on here. Pending starts for another display still drop out
        // because `stillWanted` compares the display too.
        wanted().display = display;
        const uint64_t generation = wanted().generation;
        kelvara::mainActor([display, generation] {
            auto running = table().find(display->id());
            // A measurer of an earlier Display of this ID (a rebuild) counts as absent.
            if (running != table().end() && running->second->display.lock() == display) {
                return;
            }
            // Rechecked after the hop to the main actor, because adaptation may have stopped or
            // changed display in the meantime.
            if (!stillWanted(display, generation)) {
                return;
            }
            startLumaStream(display, [display](std::optional<std::string> error) {
                if (error) {
                    kelvara::log.critical("Luma error on " + display->description() + ": " +
                                          *error);
                }
            });
        });
        return;
    }
    // Moving the generation on makes every start still waiting give up at its next check.
    ++wanted().generation;
    wanted().display.reset();
    for (auto& [id, luma] : table()) {
        stopStream(*luma);
    }
    table().clear();
}

void DisplayLumas::startLumaStream(const DisplayPtr& display, Started started) {
    const uint64_t generation = wanted().generation;
    ScreenCapture::shared().shareableContent(
        false, true,
        [display, generation, started](std::optional<platform::capture::ShareableContent> content,
                                       std::optional<CaptureError> error) {
            if (!stillWanted(display, generation)) {
                return started(std::nullopt);
            }
            if (error || !content) {
                return started(error ? error->text() : "no shareable content");
            }
            const platform::capture::ShareableDisplay* shareable = nullptr;
            for (const auto& d : content->displays) {
                if (d.displayID == display->id()) {
                    shareable = &d;
                    break;
                }
            }
            if (!shareable) {
                return started(
                    LumaError{"No display with ID " + std::to_string(display->id())}.printed());
            }
            platform::capture::StreamConfiguration configuration;
            configuration.width = fifth(shareable->width);
            configuration.height = fifth(shareable->height);
            // 20/60 of a second between frames, which is at most three frames a second.
            configuration.minimumFrameInterval = {20, 60};
            configuration.showsCursor = false;
            // A bi-planar format, whose plane 0 is the luma plane that `averageLuminance` reads.
            configuration.pixelFormat = platform::capture::kPixelFormatBiPlanarFullRange;
            auto luma = DisplayLuma::make(display);
            auto stream =
                ScreenCapture::shared().makeStream({display->id(), {}}, configuration, luma);
            // On refusal the measurer never enters the table, and the new stream is dropped with
            // it.
            if (auto refused = stream->addStreamOutput(
                    luma, platform::capture::StreamOutputType::screen, averageLuminanceQueue())) {
                return started(refused->text());
            }
            replaceAndStart(display, luma, stream, generation, started);
        });
}

void DisplayLumas::remove(DisplayID id, const DisplayLuma& luma) {
    auto found = table().find(id);
    // Compared by address, so the stop of a replaced measurer cannot forget its successor.
    if (found != table().end() && found->second.get() == &luma) {
        table().erase(found);
    }
}

} // namespace noctavo
