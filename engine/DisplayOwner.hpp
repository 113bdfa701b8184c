#pragma once

#include <string>

namespace noctavo {

class Display;

// What a Display asks of the one who keeps the display list: the settings it starts from and
// the reactions to its own changes. Main thread only.
class DisplayOwner {
public:
    virtual ~DisplayOwner() = default;

    // The display of this UUID does not follow the master brightness (its starting
    // `excluded`).
    virtual bool isExcludedFromAll(const std::string& uuid) const = 0;
    // The display's level changed: the next rebuild gives it back.
    virtual void rememberBrightness(const std::string& uuid, float value) = 0;
    // The display's level has not changed for 200 ms.
    virtual void brightnessObserved(Display& display, float value) = 0;
    // A view switched the display's `excluded`.
    virtual void displayExclusionChanged(Display& display) = 0;
};

} // namespace noctavo
