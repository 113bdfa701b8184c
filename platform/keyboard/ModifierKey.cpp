/*
 * Maps each modifier key to its virtual key code and to the flags it sets while held. Both
 * switches name every enumerator, so their trailing return 0 is reached only for a value outside
 * the enum.
 */
#include "platform/keyboard/ModifierKey.hpp"

namespace platform::keyboard {

namespace m = input::modifier;

// Each side has its own code; for example, leftShift is 56 and rightShift is 60.
uint16_t keyCode(ModifierKey key) {
    switch (key) {
    case ModifierKey::leftShift:
        return 56;
    case ModifierKey::rightShift:
        return 60;
    case ModifierKey::leftControl:
        return 59;
    case ModifierKey::rightControl:
        return 62;
    case ModifierKey::leftOption:
        return 58;
    case ModifierKey::rightOption:
        return 61;
    case ModifierKey::leftCommand:
        return 55;
    case ModifierKey::rightCommand:
        return 54;
    case ModifierKey::function:
        return 63;
    case ModifierKey::capsLock:
        return 57;
    }
    return 0;
}

// Each sided key sets the generic modifier bit plus its device bit. A test for shift therefore
// matches either side, while the device bits tell the sides apart. function and capsLock have only
// their own bit.
input::ModifierFlags flagsWhileHeld(ModifierKey key) {
    switch (key) {
    case ModifierKey::leftShift:
        return m::shift | m::leftShiftDevice;
    case ModifierKey::rightShift:
        return m::shift | m::rightShiftDevice;
    case ModifierKey::leftControl:
        return m::control | m::leftControlDevice;
    case ModifierKey::rightControl:
        return m::control | m::rightControlDevice;
    case ModifierKey::leftOption:
        return m::option | m::leftOptionDevice;
    case ModifierKey::rightOption:
        return m::option | m::rightOptionDevice;
    case ModifierKey::leftCommand:
        return m::command | m::leftCommandDevice;
    case ModifierKey::rightCommand:
        return m::command | m::rightCommandDevice;
    case ModifierKey::function:
        return m::function;
    case ModifierKey::capsLock:
        return m::capsLock;
    }
    return 0;
}

} // namespace platform::keyboard
