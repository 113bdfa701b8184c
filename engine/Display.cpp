#include "engine/Display.hpp"

#include "engine/ConflictingGammaApps.hpp"
#include "engine/DisplayManager.hpp"
#include "engine/GammaViewController.hpp"
#include "engine/NamePattern.hpp"
#include "engine/SettingsKeys.hpp"
#include "engine/WindowControllerStore.hpp"
#include "foundation/AnimationPresets.hpp"
#include "foundation/AppKitHelpers.hpp"
#include "foundation/Logger.hpp"
#include "foundation/NumberMapping.hpp"
#include "foundation/StoryboardWindow.hpp"
#include "platform/appkit/Window.hpp"
#include "platform/displays/DisplayServices.hpp"

#include <algorithm>
#include <cmath>

namespace noctavo {

using namespace std::chrono_literals;
using platform::appkit::Color;
using platform::displays::DisplayServices;

namespace {

DisplayServices& server() {
    return DisplayServices::shared();
}

constexpr uint32_t kSidecarSerial = 0x539;
constexpr uint32_t kDummyVendor = 0xF0F0;
constexpr uint32_t kSamsungVendor = 0x4C2D;

} // namespace

// Creation

std::shared_ptr<Display> Display::make(DisplayID id, std::optional<std::string> name) {
    std::shared_ptr<Display> display(new Display(id));
    display->name = name ? *name : defaultName(id);
    display->classify();
    display->settleDimming();
    display->startBrightnessObservation();
    display->initialized = true;
    return display;
}

Display::Display(DisplayID displayID) : id(displayID) {}

Display::~Display() = default;

void Display::classify() {
    isSidecar =
        nameMatches(name, "sidecar|duet|ipad") || server().serialNumber(id) == kSidecarSerial;
    isAirplay = nameMatches(name, "airplay");
    const uint32_t vendorNumber = server().vendorNumber(id);
    if ((nameMatches(name, "dummy|[^u]28e850|^28e850") || vendorNumber == kDummyVendor) &&
        vendorNumber != kSamsungVendor) {
        isDummy = !nameMatches(name, "not a dummy");
    }
    isVirtual = nameMatches(name, "usb|displaylink|dummy");
    isProjector = nameMatches(name, "projector|optoma|epson|crestron");
    isBuiltin = server().isBuiltin(id) == 1;
    useOverlay =
        isGammaAppRunning()
            ? true
            : !isBuiltin && platform::defaults::Defaults::get(SettingsKeys::useOnlyOverlay());
}

void Display::settleDimming() {
    server().restoreColorSyncSettings();
    defaultGammaTable = GammaTable::capture(id);
    supportsGammaByDefault = !isSidecar && !isAirplay && !isVirtual && !isProjector;
    supportsGamma = supportsGammaByDefault && !useOverlay;
    if (supportsGamma && defaultGammaTable.isZero()) {
        // Every gamma write of this display will be refused: say so once.
        kelvara::log.critical("Gamma table unreadable, dimming will do nothing: " + description());
    }
    primaryMirrorScreen = findPrimaryMirrorScreen(id);
    uuid = displayUUID(id);
    excluded_.set(DisplayManager::shared().displaysExcludedFromAll.wrappedValue().contains(uuid));
    secondaryMirrorScreenID = findSecondaryMirrorScreenID(id);
    canChangeBrightness = true;

    // An overlay left on screen by a previous Display of this ID tells its brightness.
    auto overlay = windowController(id, WindowKind::shade);
    if (overlay && overlay->window() && overlay->window()->contentView()) {
        const auto alpha = static_cast<float>(overlay->window()->contentView()->alphaValue());
        brightness_.set(1.0f - kelvara::mapNumber(alpha, 0.01f, 0.85f, 0.0f, 1.0f));
    }

    canChangeBrightness = supportsGamma || needsShade();
    const bool mirrored = isInMirrorSet();
    if (!canChangeBrightness.get()) {
        if (isUnmirroredDummy()) {
            disabledReason = std::optional<std::string>("is a dummy");
        } else if (mirrored) {
            disabledReason = std::optional<std::string>("is in mirroring mode");
        }
    }
    if (mirrored) {
        mirrorText = primaryMirrorScreen
                         ? std::optional("Mirror for " + primaryMirrorScreen->localizedName())
                         : std::optional<std::string>("Primary screen");
    }
}

void Display::startBrightnessObservation() {
    createShadeWindow();
    std::weak_ptr<Display> weak = weak_from_this();
    observers.insert(
        brightness_.publisher().dropFirst().debounce(200ms).sink([weak](const float& value) {
            if (auto display = weak.lock()) {
                DisplayManager::shared().brightnessObserved(*display, value);
            }
        }));
}

// Identity

std::optional<DisplayVendor> Display::vendor() {
    if (!vendor_) {
        vendor_ = displayVendor(server().vendorNumber(id));
    }
    return *vendor_;
}

bool Display::isInMirrorSet() const {
    return noctavo::isInMirrorSet(id);
}

bool Display::isUnmirroredDummy() const {
    return isDummy && !isInMirrorSet();
}

bool Display::needsShade() const {
    return !supportsGamma && !isDummy && !isInMirrorSet();
}

std::string Display::description() const {
    return "<Display " + name + ": " + std::to_string(id) + ">";
}

void Display::setExcluded(bool value) {
    excluded_.set(value);
    if (initialized) {
        DisplayManager::shared().displayExclusionChanged(*this);
    }
}

void Display::setBrightness(float value) {
    const float old = brightness_.get();
    brightness_.set(value);
    brightnessChanged(old);
}

// Brightness output

void Display::brightnessChanged(float oldValue) {
    std::weak_ptr<Display> weak = weak_from_this();
    kelvara::mainActor([weak] {
        if (auto display = weak.lock()) {
            DisplayManager::shared().lastBrightness[display->uuid] = display->brightness_.get();
        }
    });
    if (!apply) {
        return;
    }
    const float value = brightness_.get();
    if (supportsGamma) {
        setGamma(value);
    } else {
        shade(1.0 - value, std::abs(value - oldValue) > 0.03f);
    }
}

void Display::setGamma(double value) {
    GammaTable table = defaultGammaTable.adjust(value);
    if (table.isZero()) {
        return;
    }
    const bool written = table.apply(id);
    refreshGammaWindow();
    if (written) {
        lastGammaTable = std::move(table);
    }
}

void Display::shade(double amount, bool animated) {
    auto screen = screenForDisplayID(id);
    if (!needsShade() || !screen) {
        if (shader)
            shader->cancel();
        if (shadeCloser)
            shadeCloser->cancel();
        shader = nullptr;
        shadeCloser = nullptr;
        closeWindowController(id, WindowKind::shade);
        return;
    }
    if (shadeCloser)
        shadeCloser->cancel();
    shadeCloser = nullptr;
    std::weak_ptr<Display> weak = weak_from_this();
    auto update = kelvara::WorkItem::make([weak, screen, animated, amount] {
        if (auto display = weak.lock()) {
            display->updateShade(screen, animated, amount);
        }
    });
    if (shader)
        shader->cancel();
    shader = update;
    createShadeWindow(shader);
}

void Display::updateShade(const ScreenPtr& screen, bool animated, double amount) {
    auto controller = windowController(id, WindowKind::shade);
    auto window = controller ? controller->window() : nullptr;
    if (!window) {
        return;
    }
    window->setFrameOrigin(screen->frame().origin);
    window->setFrame(screen->frame(), false);
    const auto& content = window->contentView();
    if (animated && content && content->layer()) {
        content->layer()->addTransition(
            kelvara::makeTransition("fade", "fromTop",
                                    kelvara::CAMediaTimingFunction::easeOutQuart(), 0.6, 0, 1),
            platform::appkit::kTransitionKey);
    }
    if (content) {
        content->setAlphaValue(
            kelvara::mapNumber(kelvara::clamp(amount, 0.0, 1.0), 0.0, 1.0, 0.01, 0.85));
    }
    if (amount >= 0.01) {
        return;
    }
    if (!animated) {
        closeWindowController(id, WindowKind::shade);
        return;
    }
    if (shadeCloser)
        shadeCloser->cancel();
    std::weak_ptr<Display> weak = weak_from_this();
    shadeCloser = kelvara::mainAsyncAfter(610, [weak] {
        if (auto display = weak.lock()) {
            closeWindowController(display->id, WindowKind::shade);
        }
    });
}

void Display::createShadeWindow(kelvara::WorkItemPtr followUp) {
    auto screen = screenForDisplayID(id);
    if (!needsShade() || !screen) {
        closeWindowController(id, WindowKind::shade);
        return;
    }
    auto& executor = platform::runtime::MainExecutor::shared();
    auto existing = windowController(id, WindowKind::shade);
    if (existing && existing->window()) {
        if (followUp) {
            executor.post([followUp] { followUp->perform(); });
        }
        return;
    }
    WindowControllerPtr slot = existing;
    kelvara::createWindow("shadeWindowController", slot, screen, true, Color::clear(),
                          platform::displays::kShieldingWindowLevel, true, true);
    setWindowController(id, WindowKind::shade, slot);
    if (slot && slot->window()) {
        auto& window = *slot->window();
        window.setIgnoresMouseEvents(true);
        if (const auto& content = window.contentView()) {
            content->setWantsLayer(true);
            content->setAlphaValue(0.01);
            kelvara::applyBackgroundColor(content, Color::black());
            content->setNeedsDisplayInRect(window.frame());
        }
    }
    if (followUp) {
        executor.scheduleAfter(10ms, [followUp] { followUp->perform(); });
    }
}

void Display::refreshGammaWindow() {
    auto screen = screenForDisplayID(id);
    if (!screen) {
        screen = primaryMirrorScreen;
    }
    if (!screen) {
        return;
    }
    WindowControllerPtr slot = windowController(id, WindowKind::gamma);
    kelvara::createWindow("gammaWindowController", slot, screen, true, Color::clear(),
                          platform::appkit::WindowLevel::screenSaver, false, true);
    setWindowController(id, WindowKind::gamma, slot);
    auto controller = windowController(id, WindowKind::gamma);
    auto window = controller ? controller->window() : nullptr;
    auto gamma =
        window ? std::dynamic_pointer_cast<GammaViewController>(window->contentViewController())
               : nullptr;
    if (gamma && gamma->dot) {
        gamma->dot->setAlphaValue(gamma->dot->alphaValue() == 0 ? 0.1 : 0);
        gamma->dot->setNeedsDisplay(true);
    }
}

void Display::resetAndReapply() {
    const float saved = brightness_.get();
    setBrightness(1.0f);
    if (defaultGammaTable.apply(id)) {
        lastGammaTable = defaultGammaTable;
    }
    refreshGammaWindow();
    closeWindowController(id, WindowKind::shade);
    setBrightness(saved);
}

// Lookups

bool isInMirrorSet(DisplayID id) {
    const int32_t set = server().isInMirrorSet(id);
    return set != 0 && set != -1;
}

std::string defaultName(DisplayID id) {
    const bool builtin = server().isBuiltin(id) == 1;
    if (auto screen = screenForDisplayID(id)) {
        const auto& localized = screen->localizedName();
        if (localized == "Built-in Retina Display" || builtin) {
            return "Built-in Display";
        }
        return nameMatches(localized, "sidecar") ? "Sidecar Display" : localized;
    }
    if (builtin) {
        return "Built-in Display";
    }
    if (server().serialNumber(id) == kSidecarSerial) {
        return "Sidecar Display";
    }
    return "Screen " + std::to_string(id);
}

std::string displayUUID(DisplayID id) {
    return server().uuid(id).value_or(std::to_string(id));
}

ScreenPtr findPrimaryMirrorScreen(DisplayID id) {
    if (!isInMirrorSet(id)) {
        return nullptr;
    }
    const DisplayID mirrored = server().mirrorsDisplay(id);
    const auto active = activeDisplayIDs();
    if (std::find(active.begin(), active.end(), mirrored) == active.end()) {
        return nullptr;
    }
    for (const auto& screen : platform::appkit::Screen::screens()) {
        if (displayID(*screen) == mirrored) {
            return screen;
        }
    }
    return nullptr;
}

std::optional<DisplayID> findSecondaryMirrorScreenID(DisplayID id) {
    if (!isInMirrorSet(id)) {
        return std::nullopt;
    }
    for (DisplayID other : onlineDisplayIDs()) {
        if (server().mirrorsDisplay(other) == id) {
            return other;
        }
    }
    return std::nullopt;
}

} // namespace noctavo
