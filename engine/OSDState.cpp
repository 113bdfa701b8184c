#include "engine/OSDState.hpp"

namespace noctavo {

OSDState::OSDState() {
    announceChanges(image, *symbol_);
    announceChanges(text, *symbol_);
    announceChanges(value, *level_);
    announceChanges(color, *level_);
    announceChanges(glowRadius, *level_);
}

// A property announces each assignment before it stores the value, so the property still
// holds the value the part shows.
template <class T>
void OSDState::announceChanges(const platform::reactive::Published<T>& property,
                               const platform::reactive::ObservableObject& part) {
    observers_.insert(property.publisher().sink([&property, &part](const T& assigned) {
        if (!(assigned == property.get())) {
            part.sendObjectWillChange();
        }
    }));
}

} // namespace noctavo
