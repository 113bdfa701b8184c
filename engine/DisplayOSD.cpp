#include "engine/Display.hpp"

namespace noctavo {

void Display::showOSD(const std::string& image, float value, const std::string& text,
                      std::optional<platform::appkit::Color> color, double glowRadius) {
    osdState->image = image;
    osdState->value = value;
    osdState->text = text;
    osdState->color = color;
    osdState->glowRadius = glowRadius;
}

} // namespace noctavo
