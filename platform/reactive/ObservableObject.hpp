#pragma once

#include "platform/reactive/Subject.hpp"

namespace platform::reactive {

struct Unit {
    bool operator==(const Unit&) const = default;
};

// An object whose published fields announce, before each change, that the object will
// change; views that read the object observe this to know when to evaluate again.
class ObservableObject {
public:
    virtual ~ObservableObject() = default;
    Publisher<Unit> objectWillChange() const { return objectWillChange_.publisher(); }
    void sendObjectWillChange() const { objectWillChange_.send(Unit{}); }

private:
    PassthroughSubject<Unit> objectWillChange_;
};

} // namespace platform::reactive
