/*
 * Builds view bindings whose getters read the engine's published values and whose setters call the
 * engine's setters. The display bindings capture only weak references, so a binding never keeps a
 * display alive.
 */
#include "engine/EngineBindings.hpp"

namespace noctavo {

using platform::ui::Binding;

// Captures the manager's shared pointer by value, so the binding holds it for as long as the
// binding lives.
Binding<float> masterBrightnessBinding(std::shared_ptr<DisplayManager> manager) {
    return Binding<float>([manager] { return manager->brightness().get(); },
                          [manager](const float& value) { manager->setBrightness(value); });
}

Binding<float> brightnessBinding(const DisplayPtr& display) {
    std::weak_ptr<Display> weak = display;
    return Binding<float>(
        [weak] {
            // Locked again on every read and write, so a display that goes away between calls is
            // noticed at the next access.
            auto d = weak.lock();
            return d ? d->brightness().get() : 0.0f;
        },
        [weak](const float& value) {
            if (auto d = weak.lock()) {
                d->setBrightness(value);
            }
        });
}

Binding<bool> excludedBinding(const DisplayPtr& display) {
    std::weak_ptr<Display> weak = display;
    return Binding<bool>(
        [weak] {
            auto d = weak.lock();
            return d && d->excluded().get();
        },
        [weak](const bool& value) {
            if (auto d = weak.lock()) {
                d->setExcluded(value);
            }
        });
}

} // namespace noctavo
