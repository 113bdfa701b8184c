#pragma once

#include "engine/Display.hpp"
#include "engine/DisplayManager.hpp"
#include "platform/ui/Binding.hpp"

#include <memory>

namespace noctavo {

// Two-way bindings of the engine's values for the views. Writes go through the setters, so
// the change reactions run (the master moves its followers, a display dims, an exclusion is
// stored). A binding of a display that is gone reads 0 or false and writes nothing.
platform::ui::Binding<float> masterBrightnessBinding(std::shared_ptr<DisplayManager> manager);
platform::ui::Binding<float> brightnessBinding(const DisplayPtr& display);
platform::ui::Binding<bool> excludedBinding(const DisplayPtr& display);

} // namespace noctavo
