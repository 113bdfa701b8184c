#pragma once

#include "engine/Display.hpp"
#include "engine/DisplayLuma.hpp"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace platform::runtime {
class DispatchQueue;
}

namespace noctavo {

// Why a measurement could not start. Printed as `message("<text>")`.
struct LumaError {
    std::string message;
    std::string printed() const { return "message(\"" + message + "\")"; }
};

// The running measurements of adaptive luminance, one per display ID, and their start and
// stop. Main thread.
class DisplayLumas {
public:
    using Table = std::map<DisplayID, DisplayLumaPtr>;
    // Called once the start has ended: with the printed error, or none (also when the start
    // was dropped because adaptation no longer wants that display).
    using Started = std::function<void(std::optional<std::string> error)>;

    static Table& table();
    // Every frame is measured here: the serial queue "average.luminance.queue".
    static platform::runtime::DispatchQueue& averageLuminanceQueue();

    // With `enabled` and exactly one display, measures that display (unless a measurer of
    // that very Display object runs already); otherwise stops and forgets every measurement.
    static void update(bool enabled, const std::vector<DisplayPtr>& displays);
    // Starts measuring the display: its shareable content, a stream of a fifth of its size
    // each way at most three frames a second, replacing an older measurer of its ID. After
    // each wait the start gives up quietly when adaptation was switched off or moved on to
    // another display meanwhile.
    static void startLumaStream(const DisplayPtr& display, Started started);
    // A stream's stop: forgets the display's entry when it is that measurer.
    static void remove(DisplayID id, const DisplayLuma& luma);
};

} // namespace noctavo
