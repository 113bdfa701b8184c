#pragma once

#include "engine/SplineMapping.hpp"
#include "platform/defaults/Key.hpp"

#include <set>
#include <string>

namespace noctavo {

// The engine's settings keys, each made once on first use.
struct SettingsKeys {
    using BoolKey = platform::defaults::Key<bool>;

    static const BoolKey& adaptLuminance();
    static const BoolKey& useOnlyOverlay();
    static const BoolKey& brightnessKeysEnabled();
    static const BoolKey& brightnessKeysAllMonitors();
    static const platform::defaults::Key<SplineMappings>& brightnessSplineMapping();
    static const platform::defaults::Key<std::set<std::string>>& displaysExcludedFromAll();
    // The system's preference that makes F1 and F2 act as standard function keys; read only.
    static const BoolKey& fnState();
};

} // namespace noctavo
