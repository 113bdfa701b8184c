#pragma once

#include "platform/displays/DisplayServices.hpp"
#include "platform/runtime/DispatchQueue.hpp"
#include "platform/sim/DisplaySetup.hpp"

#include <array>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

namespace platform::sim {

class DisplayIdentity;

// A gamma transfer table: three channels of float samples and the count the display uses.
struct GammaRamp {
    std::vector<float> red, green, blue;
    uint32_t samples = 0;
    bool operator==(const GammaRamp&) const = default;
};

// Display services of the simulated desktop: plugged displays with their own calibrated
// (not linear) gamma tables, injectable errors, and reconfiguration callbacks called on a
// thread of their own.
class SimulatedDisplayServices final : public displays::DisplayServices {
public:
    enum class Query { online, active, displaysWithPoint };

    SimulatedDisplayServices();

    displays::DisplayError onlineDisplayList(std::span<displays::DisplayID> out,
                                             uint32_t& count) override;
    displays::DisplayError activeDisplayList(std::span<displays::DisplayID> out,
                                             uint32_t& count) override;
    displays::DisplayError displaysWithPoint(Point point, std::span<displays::DisplayID> out,
                                             uint32_t& count) override;
    uint32_t isBuiltin(displays::DisplayID id) override;
    uint32_t vendorNumber(displays::DisplayID id) override;
    uint32_t serialNumber(displays::DisplayID id) override;
    int32_t isInMirrorSet(displays::DisplayID id) override;
    displays::DisplayID mirrorsDisplay(displays::DisplayID id) override;
    std::optional<std::string> uuid(displays::DisplayID id) override;
    Rect bounds(displays::DisplayID id) override;
    displays::DisplayError getTransferTable(displays::DisplayID id, uint32_t capacity, float* red,
                                            float* green, float* blue,
                                            uint32_t& sampleCount) override;
    displays::DisplayError setTransferTable(displays::DisplayID id, uint32_t sampleCount,
                                            const float* red, const float* green,
                                            const float* blue) override;
    void restoreColorSyncSettings() override;
    std::optional<Point> cursorLocation() override;
    CallbackToken registerReconfigurationCallback(ReconfigurationCallback callback) override;
    void removeReconfigurationCallback(CallbackToken token) override;

    // What the desktop does to the displays. A display keeps its ID and UUID across unplug
    // and replug (and, as both come from its identity, across restarts). Plugging throws
    // std::invalid_argument, changing nothing, for a display beyond the desktop's limits
    // (DisplaySetup.hpp) or one that would mirror itself.
    displays::DisplayID plug(DisplaySetup spec);
    bool unplug(displays::DisplayID id);
    // Runs `done` on the main thread `settle` after the reconfiguration callbacks announced
    // so far have run, so a script's next line sees the application's reaction to a plug.
    void afterAnnouncements(std::chrono::milliseconds settle, std::function<void()> done);
    // Returns once the reconfiguration callbacks announced so far have run (not from one of
    // them): a test holds the main thread through a whole burst of them.
    void awaitAnnouncements();
    // The pointer, in bottom-left global coordinates: the one place the desktop keeps it. Like
    // a real window server, plugging or unplugging a display brings a pointer that is on no
    // screen to the middle of the primary one; setPointer puts it anywhere.
    void setPointer(Point bottomLeft);
    Point pointer() const;
    // The active display whose frame holds the pointer.
    std::optional<displays::DisplayID> screenUnderPointer() const;
    // A query answers this error (and reports nothing) until the error is cleared.
    void injectError(Query query, std::optional<displays::DisplayError> error);
    void setCursorLocationFails(bool fails);

    // What tests and the desktop read back.
    std::vector<DisplaySetup> displays() const; // with ids and positions resolved
    std::optional<DisplaySetup> display(displays::DisplayID id) const;
    std::optional<GammaRamp> currentTable(displays::DisplayID id) const;
    std::optional<GammaRamp> calibratedTable(displays::DisplayID id) const;
    bool isCalibrated(displays::DisplayID id) const;
    size_t gammaWrites(displays::DisplayID id) const;
    std::string localizedName(displays::DisplayID id) const;
    // Height of the primary (first online) display: the axis of the top-left flip.
    double primaryHeight() const;

private:
    struct Entry {
        DisplaySetup spec;
        std::string identity; // DisplayIdentity::key
        GammaRamp calibrated;
        GammaRamp current;
        size_t writes = 0;
    };

    // Identities remembered with their IDs, unplugged ones included, up to this many.
    static constexpr size_t kMaxKnownDisplays = 1024;

    const Entry* find(displays::DisplayID id) const;
    void check(const DisplaySetup& spec) const;
    int instanceFor(const DisplaySetup& spec) const;
    displays::DisplayID idFor(const DisplaySetup& spec, const DisplayIdentity& identity) const;
    void remember(const std::string& identity, displays::DisplayID id);
    const Entry* entryUnderPointer() const;
    void keepPointerOnAScreen();
    // One property of a plugged display, or `absent` for an unknown ID.
    template <class T, class Read>
    T property(displays::DisplayID id, T absent, Read read) const;
    Entry* find(displays::DisplayID id);
    displays::DisplayError list(Query query, std::span<displays::DisplayID> out, uint32_t& count,
                                const std::function<bool(const Entry&)>& keep);
    void announce(std::vector<std::pair<displays::DisplayID, uint32_t>> calls);

    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
    std::map<std::string, displays::DisplayID> knownIDs_;
    std::map<Query, displays::DisplayError> errors_;
    Point pointer_{};
    bool cursorFails_ = false;
    std::map<CallbackToken, std::shared_ptr<ReconfigurationCallback>> callbacks_;
    CallbackToken nextToken_ = 1;
    runtime::DispatchQueue reconfigurationQueue_{"display.reconfiguration", 1};
};

} // namespace platform::sim
