/*
 * Builds and drives one attached display. Creation settles its name, kind, way of dimming and
 * abilities in a fixed order, then starts observing its brightness. Each brightness change is
 * remembered with the owner on the main actor. While apply is set, the change is also written,
 * either as a scaled gamma table or as an overlay shade of one minus the level. Switching the way
 * of dimming goes through a reset to full brightness and the default table before the saved level
 * is applied again.
 */
#include "engine/Display.hpp"

#include "engine/ConflictingGammaApps.hpp"
#include "engine/DisplayOwner.hpp"
#include "engine/GammaHelperWindow.hpp"
#include "engine/OverlayShade.hpp"
#include "engine/SettingsKeys.hpp"
#include "foundation/Logger.hpp"
#include "platform/displays/DisplayServices.hpp"

#include <cmath>
#include <set>

namespace noctavo {

using namespace std::chrono_literals;
using platform::displays::DisplayServices;

namespace {

// A display whose table cannot be read is told once per process, not at every rebuild.
void reportUnreadableTable(const Display& display) {
    // Never freed; insert returns false for an ID already reported, so the log line appears at
    // most once per ID.
    static auto* reported = new std::set<DisplayID>();
    if (reported->insert(display.id()).second) {
        kelvara::log.critical("Gamma table unreadable, dimming through the overlay instead: " +
                              display.description());
    }
}

} // namespace

// Creation

std::shared_ptr<Display> Display::make(DisplayOwner& owner, DisplayID id,
                                       std::optional<std::string> name) {
    // Built with new because the constructor is private and make_shared cannot reach it.
    std::shared_ptr<Display> display(new Display(owner, id));
    display->name_ = name ? *name : defaultName(id);
    display->kind_ = DisplayKind::classify(id, display->name_);
    // Order matters: settleDimming needs kind_ for gammaUsable, and settleAbilities below reads
    // supportsGamma_ and primaryMirrorScreen_.
    display->settleDimming();
    display->primaryMirrorScreen_ = findPrimaryMirrorScreen(id);
    display->uuid_ = displayUUID(id);
    display->excluded_.set(owner.isExcludedFromAll(display->uuid_));
    display->settleAbilities();
    display->startBrightnessObservation();
    // Until this is set, setExcluded does not notify the owner.
    display->initialized_ = true;
    return display;
}

Display::Display(DisplayOwner& owner, DisplayID displayID)
    : owner_(owner), id_(displayID), shade_(OverlayShade::make(displayID)) {}

Display::~Display() = default;

void Display::settleDimming() {
    // A running conflicting gamma application forces the overlay on every display; otherwise only
    // displays that are not built in follow the overlay-only setting.
    useOverlay_ =
        isGammaAppRunning()
            ? true
            : !kind_.isBuiltin && platform::defaults::Defaults::get(SettingsKeys::useOnlyOverlay());
    // The calibration is restored before capture, so the default table is the one read after that
    // restore.
    DisplayServices::shared().restoreColorSyncSettings();
    defaultGammaTable_ = GammaTable::capture(id_);
    supportsGamma_ = gammaUsable() && !useOverlay_;
}

// A scaled copy of a table that could not be read is never written, so such a display is
// dimmed the way a display without gamma is.
bool Display::gammaUsable() const {
    // A kind that allows gamma but whose captured table isZero is treated as unusable.
    if (kind_.supportsGammaByDefault && defaultGammaTable_.isZero()) {
        reportUnreadableTable(*this);
        return false;
    }
    return kind_.supportsGammaByDefault;
}

void Display::settleAbilities() {
    // Provisionally true; it is recomputed once the level left on screen has been taken.
    canChangeBrightness_ = true;
    // An overlay left on screen by a previous Display of this ID tells its brightness.
    if (auto left = OverlayShade::brightnessLeftOnScreen(id_)) {
        brightness_.set(*left);
    }
    // Without gamma, dummies and displays in a mirror set get no shade either, so they cannot
    // change brightness; a mirrored dummy gets the mirroring reason.
    canChangeBrightness_ = supportsGamma_ || needsShade();
    const bool mirrored = isInMirrorSet();
    if (!canChangeBrightness_.get()) {
        if (isUnmirroredDummy()) {
            disabledReason_ = std::optional<std::string>("is a dummy");
        } else if (mirrored) {
            disabledReason_ = std::optional<std::string>("is in mirroring mode");
        }
    }
    if (mirrored) {
        // A mirror with a known primary names that screen; a mirrored display without one is
        // labelled the primary screen.
        mirrorText_ = primaryMirrorScreen_
                          ? std::optional("Mirror for " + primaryMirrorScreen_->localizedName())
                          : std::optional<std::string>("Primary screen");
    }
}

void Display::startBrightnessObservation() {
    createShadeWindow();
    std::weak_ptr<Display> weak = weak_from_this();
    // dropFirst skips the value current at subscription, and the 200 ms debounce reports only the
    // level that a run of changes settles on; the weak capture stops reports once the display is
    // gone.
    observers_.insert(
        brightness_.publisher().dropFirst().debounce(200ms).sink([weak](const float& value) {
            if (auto display = weak.lock()) {
                display->owner_.brightnessObserved(*display, value);
            }
        }));
}

// Identity

std::optional<DisplayVendor> Display::vendor() {
    // The outer optional caches the lookup, including one that found no vendor, so the server is
    // asked at most once.
    if (!vendor_) {
        vendor_ = displayVendor(DisplayServices::shared().vendorNumber(id_));
    }
    return *vendor_;
}

std::string Display::description() const {
    return "<Display " + name_ + ": " + std::to_string(id_) + ">";
}

bool Display::isInMirrorSet() const {
    return noctavo::isInMirrorSet(id_);
}

bool Display::isUnmirroredDummy() const {
    return kind_.isDummy && !isInMirrorSet();
}

// The overlay is used only when gamma is not, and never for dummies or displays in a mirror set.
bool Display::needsShade() const {
    return !supportsGamma_ && !kind_.isDummy && !isInMirrorSet();
}

// What the rows show

void Display::setExcluded(bool value) {
    excluded_.set(value);
    if (initialized_) {
        owner_.displayExclusionChanged(*this);
    }
}

void Display::setBrightness(float value, BrightnessSource source) {
    // A system change clears the individually-adjusted flag; a user change leaves it as it was.
    if (source == BrightnessSource::system) {
        adjustedIndividually_ = false;
    }
    const float old = brightness_.get();
    brightness_.set(value);
    brightnessChanged(old);
}

void Display::brightnessChanged(float oldValue) {
    // Held strongly: a change made just before a rebuild must reach the record that the
    // rebuilt display's restore reads.
    kelvara::mainActor([self = shared_from_this()] {
        self->owner_.rememberBrightness(self->uuid_, self->brightness_.get());
    });
    // With apply false the level is published and remembered but nothing is written; the luma walk
    // uses this after writing its own table.
    if (!apply_) {
        return;
    }
    const float value = brightness_.get();
    if (supportsGamma_) {
        setGamma(value);
    } else {
        // The shade amount is the inverse of the level, e.g. level 0.7 gives 0.3; only jumps
        // larger than 0.03 animate.
        shade(1.0 - value, std::abs(value - oldValue) > 0.03f);
    }
}

// The way of dimming

void Display::switchDimming(bool useOverlay) {
    useOverlay_ = useOverlay;
    supportsGamma_ = gammaUsable() && !useOverlay;
    resetAndReapply();
}

void Display::resetAndReapply() {
    // Saved first because the next call overwrites brightness_ with 1.0.
    const float saved = brightness_.get();
    // Setting 1.0 through the current way undoes any dimming before the default table is written.
    setBrightness(1.0f, BrightnessSource::system);
    if (defaultGammaTable_.apply(id_)) {
        lastGammaTable_ = defaultGammaTable_;
    }
    refreshGammaWindow();
    shade_->closeWindow();
    setBrightness(saved, BrightnessSource::system);
}

void Display::recaptureGammaTable() {
    defaultGammaTable_ = GammaTable::capture(id_);
}

void Display::setGamma(double value) {
    defaultGammaTable_.adjust(value, scaledGammaTable_);
    // A zero result is never written, so the display keeps its last table.
    if (scaledGammaTable_.isZero()) {
        return;
    }
    const bool written = scaledGammaTable_.apply(id_);
    refreshGammaWindow();
    if (written) {
        lastGammaTable_ = scaledGammaTable_; // copies into the kept lists
    }
}

void Display::refreshGammaWindow() {
    noctavo::refreshGammaWindow(id_, primaryMirrorScreen_);
}

void Display::shade(double amount, bool animated) {
    shade_->shade(amount, animated, needsShade());
}

void Display::createShadeWindow(kelvara::WorkItemPtr followUp) {
    shade_->create(needsShade(), std::move(followUp));
}

} // namespace noctavo
