#pragma once

#include "engine/DisplayIdentity.hpp"
#include "engine/DisplayKind.hpp"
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

class DisplayOwner;
class OverlayShade;

// Where a brightness change came from. Only the user's changes teach the display's curve;
// the master brightness, the restore after a rebuild and adaptive luminance move the display
// without recording anything.
enum class BrightnessSource { user, system };

// One attached display: who it is, what kind of display it is, how it is dimmed (a scaled
// copy of its calibrated gamma table, or a black click-through overlay), and its brightness
// (1.0 = not dimmed). Created by the display-list rebuild and never patched: a
// reconfiguration builds new Display objects. Main thread only, except the Atomic flags.
class Display : public platform::reactive::ObservableObject,
                public std::enable_shared_from_this<Display> {
public:
    template <class T>
    using Published = platform::reactive::Published<T>;

    // The fully set-up display; `owner` keeps the display list and outlives the display.
    static std::shared_ptr<Display> make(DisplayOwner& owner, DisplayID id,
                                         std::optional<std::string> name = {});
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;
    ~Display() override;

    // Identity.
    DisplayID id() const { return id_; }
    const std::string& uuid() const { return uuid_; }
    const std::string& name() const { return name_; }
    std::optional<DisplayVendor> vendor();
    std::string description() const; // "<Display name: id>"

    // Kind, settled at creation.
    const DisplayKind& kind() const { return kind_; }
    bool isBuiltin() const { return kind_.isBuiltin; }
    bool isSidecar() const { return kind_.isSidecar; }
    bool isAirplay() const { return kind_.isAirplay; }
    bool isDummy() const { return kind_.isDummy; }
    bool isVirtual() const { return kind_.isVirtual; }
    bool isProjector() const { return kind_.isProjector; }
    bool supportsGammaByDefault() const { return kind_.supportsGammaByDefault; }
    const ScreenPtr& primaryMirrorScreen() const { return primaryMirrorScreen_; }
    bool isInMirrorSet() const; // asks the window server afresh
    bool isUnmirroredDummy() const;
    bool needsShade() const;

    // What the display rows show.
    const Published<bool>& canChangeBrightness() const { return canChangeBrightness_; }
    const Published<std::optional<std::string>>& disabledReason() const { return disabledReason_; }
    const Published<std::optional<std::string>>& mirrorText() const { return mirrorText_; }
    // Kept out of the master brightness; setting it tells the owner.
    const Published<bool>& excluded() const { return excluded_; }
    void setExcluded(bool excluded);
    // The level, 1.0 = not dimmed; setting it applies it in the display's way of dimming.
    const Published<float>& brightness() const { return brightness_; }
    void setBrightness(float brightness, BrightnessSource source = BrightnessSource::user);

    // Flags shared with other threads. While `apply` is false a brightness change is only
    // published; `brightnessAdjustedIndividually` is false while a change that did not come
    // from the user waits for its observation.
    kelvara::Atomic<bool>& apply() { return apply_; }
    kelvara::Atomic<bool>& brightnessAdjustedIndividually() { return adjustedIndividually_; }
    bool initialized() const { return initialized_; }

    // The way of dimming: the gamma table, or the overlay.
    bool useOverlay() const { return useOverlay_; }
    bool supportsGamma() const { return supportsGamma_; }
    // Takes the overlay (or leaves it where the kind allows the gamma table and the table
    // could be read) and applies the current level anew in that way.
    void switchDimming(bool useOverlay);
    // Shows the level at 1.0, writes the default table, drops the overlay, then applies the
    // level again in the current way.
    void resetAndReapply();

    // The gamma way.
    const GammaTable& defaultGammaTable() const { return defaultGammaTable_; }
    const std::optional<GammaTable>& lastGammaTable() const { return lastGammaTable_; }
    // Captures the display's table again; the caller restores the calibration first and then
    // switches the way of dimming, which settles it from the new table.
    void recaptureGammaTable();
    void setGamma(double brightness);
    void refreshGammaWindow();

    // The overlay way.
    void shade(double amount, bool animated);
    void createShadeWindow(kelvara::WorkItemPtr followUp = nullptr);

    // The on-screen display: shown with these contents, it stays for two seconds, fades and
    // closes; a new call restarts that.
    const std::shared_ptr<OSDState>& osdState() const { return osdState_; }
    void showOSD(const std::string& image, float value, const std::string& text,
                 std::optional<platform::ui::Color> color, double glowRadius);

private:
    Display(DisplayOwner& owner, DisplayID id);
    void settleDimming();
    // The kind allows the gamma way and the table could be read (reported once when not).
    bool gammaUsable() const;
    void settleAbilities();
    void startBrightnessObservation();
    void brightnessChanged(float oldValue);

    DisplayOwner& owner_;
    std::shared_ptr<OSDState> osdState_ = std::make_shared<OSDState>();
    kelvara::Atomic<bool> initialized_{false};
    kelvara::Atomic<bool> adjustedIndividually_{true};
    platform::reactive::CancellableSet observers_;
    GammaTable defaultGammaTable_;
    std::optional<GammaTable> lastGammaTable_;
    GammaTable scaledGammaTable_; // reused by every gamma write
    DisplayKind kind_;
    bool supportsGamma_ = false;
    bool useOverlay_ = false;
    ScreenPtr primaryMirrorScreen_;
    std::string uuid_;
    DisplayID id_;
    std::string name_ = "Screen";
    std::optional<std::optional<DisplayVendor>> vendor_;
    kelvara::Atomic<bool> apply_{true};
    Published<bool> canChangeBrightness_{true, this};
    Published<std::optional<std::string>> disabledReason_{std::nullopt, this};
    Published<std::optional<std::string>> mirrorText_{std::nullopt, this};
    std::shared_ptr<OverlayShade> shade_;
    Published<bool> excluded_{false, this};
    Published<float> brightness_{1.0f, this};
};

using DisplayPtr = std::shared_ptr<Display>;

} // namespace noctavo
