#pragma once

#include "engine/DisplayQueries.hpp"
#include "engine/DisplayVendor.hpp"
#include "engine/GammaTable.hpp"
#include "engine/OSDState.hpp"
#include "foundation/Atomic.hpp"
#include "foundation/Dispatch.hpp"
#include "platform/reactive/Cancellable.hpp"
#include "platform/reactive/ObservableObject.hpp"
#include "platform/reactive/Published.hpp"

#include <memory>
#include <optional>
#include <string>

namespace noctavo {

// One attached display: who it is, what kind of display it is, how it is dimmed (a scaled
// copy of its calibrated gamma table, or a black click-through overlay), and its brightness
// (1.0 = not dimmed). Created by the display-list rebuild and never patched: a
// reconfiguration builds new Display objects. Main thread only, except the Atomic flags.
class Display : public platform::reactive::ObservableObject,
                public std::enable_shared_from_this<Display> {
public:
    static std::shared_ptr<Display> make(DisplayID id, std::optional<std::string> name = {});
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;
    ~Display() override;

    std::shared_ptr<OSDState> osdState = std::make_shared<OSDState>();
    kelvara::Atomic<bool> initialized{false};
    kelvara::Atomic<bool> brightnessAdjustedIndividually{true};
    platform::reactive::CancellableSet observers;
    GammaTable defaultGammaTable;
    std::optional<GammaTable> lastGammaTable;
    bool supportsGammaByDefault = false;
    bool supportsGamma = false;
    bool isBuiltin = false;
    bool isSidecar = false;
    bool isAirplay = false;
    bool isDummy = false;
    bool isVirtual = false;
    bool isProjector = false;
    ScreenPtr primaryMirrorScreen;
    std::string uuid;
    DisplayID id;
    std::string name = "Screen";
    kelvara::Atomic<bool> apply{true};
    kelvara::Atomic<bool> skipNextBrightnessObservation{false};
    platform::reactive::Published<bool> canChangeBrightness{true, this};
    platform::reactive::Published<std::optional<std::string>> disabledReason{std::nullopt, this};
    platform::reactive::Published<std::optional<std::string>> mirrorText{std::nullopt, this};
    std::optional<DisplayID> secondaryMirrorScreenID;
    kelvara::WorkItemPtr shader;
    kelvara::WorkItemPtr shadeCloser;
    bool useOverlay = false;

    // Published fields whose assignment runs a change handler: set them through the setters.
    const platform::reactive::Published<bool>& excluded() const { return excluded_; }
    void setExcluded(bool excluded);
    const platform::reactive::Published<float>& brightness() const { return brightness_; }
    void setBrightness(float brightness);

    std::optional<DisplayVendor> vendor();
    bool isInMirrorSet() const; // asks the window server afresh
    bool isUnmirroredDummy() const;
    bool needsShade() const;
    std::string description() const; // "<Display name: id>"

    // Brightness output.
    void setGamma(double brightness);
    void shade(double amount, bool animated);
    void createShadeWindow(kelvara::WorkItemPtr followUp = nullptr);
    void refreshGammaWindow();
    void resetAndReapply();

    // Shows the display's on-screen display with these contents; it stays for two seconds,
    // fades and closes, and a new call restarts that.
    void showOSD(const std::string& image, float value, const std::string& text,
                 std::optional<platform::ui::Color> color, double glowRadius);

private:
    explicit Display(DisplayID id);
    void classify();
    void settleDimming();
    void startBrightnessObservation();
    void brightnessChanged(float oldValue);
    void updateShade(const ScreenPtr& screen, bool animated, double amount);
    void closeShade();

    platform::reactive::Published<bool> excluded_{false, this};
    platform::reactive::Published<float> brightness_{1.0f, this};
    std::optional<std::optional<DisplayVendor>> vendor_;
};

using DisplayPtr = std::shared_ptr<Display>;

// The name used when none is given: from the display's screen, else from its kind.
std::string defaultName(DisplayID id);
// The display's UUID string, or its ID in decimal when the window server gives none.
std::string displayUUID(DisplayID id);
ScreenPtr findPrimaryMirrorScreen(DisplayID id);
std::optional<DisplayID> findSecondaryMirrorScreenID(DisplayID id);
bool isInMirrorSet(DisplayID id);

} // namespace noctavo
