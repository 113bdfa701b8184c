#pragma once

#include <cstdint>
#include <optional>

namespace noctavo {

// Display vendors by the number the window server reports.
enum class DisplayVendor : uint32_t {
    dell = 0x10AC,
    lg = 0x1E6D,
    samsung = 0x4C2D,
    benq = 0x09D1,
    prism = 0xFFFFFFFE,
    lenovo = 0x30AE,
    xiaomi = 0x2717,
    xiaomi2 = 0x61A9,
    philips = 0x410C,
    sceptre = 0x4E14,
    huawei = 0x22F6,
    eizo = 0x15C3,
    apple = 0x0610,
    asus = 0x0469,
    proart = 0x06B3,
    acer = 0x0472,
    hp = 0x220E,
    portable = 0x4CF4,
    dummy = 0xF0F0,
    innocn = 0x3103,
    tcl = 0x506C,
    aoc = 0x05E3,
    gigabyte = 0x1C54,
    eve = 0x16C5,
    aosiman = 0x066D,
    iiyama = 0x26CD,
    ktc = 0x4D67,
    iodata = 0x25E4,
    innoview = 0x6474,
    cforce = 0x3092,
    horizon = 0x20C3,
    msi = 0x3669,
    viewsonic = 0x5A63,
    ic = 0x2464,
    unknown = 0xFFFFFFFF,
};

// The vendor with that number; none for a number that is no known vendor's.
std::optional<DisplayVendor> displayVendor(uint32_t number);

} // namespace noctavo
