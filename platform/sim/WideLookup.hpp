#pragma once

#include <cstdint>

namespace platform::sim {

// Pixels through three tables of 256 bytes, sixteen pixels an instruction, on processors
// that can look a byte up in a 128-byte table in one (AVX-512 VBMI). A gamma pass over a
// picture is three table reads a pixel otherwise, about ten times a copy of the pixels.
class WideLookup {
public:
    // Whether this processor can.
    static bool available();

    // Takes opaque pixels from the start of [from, from + count) through the tables into
    // `to` (which may be `from`), a block of sixteen at a time, leaving them opaque; stops
    // before a block that holds a translucent pixel or before fewer than sixteen remain.
    // Returns how many pixels it took. Only where `available()`. The same table given for all
    // three channels is looked up once per pixel.
    static int applyToOpaque(const uint8_t* red, const uint8_t* green, const uint8_t* blue,
                             const uint32_t* from, uint32_t* to, int count);
};

} // namespace platform::sim
