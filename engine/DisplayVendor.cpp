/*
 * Maps a raw vendor number to a DisplayVendor only when the number equals one of the listed
 * enumerators.
 */
#include "engine/DisplayVendor.hpp"

#include <algorithm>
#include <array>

namespace noctavo {

std::optional<DisplayVendor> displayVendor(uint32_t number) {
    using enum DisplayVendor;
    // Any number can be cast to the enum, so this list is what separates known vendors from other
    // numbers. A new enumerator must be added here too. Because unknown is listed, 0xFFFFFFFF
    // yields unknown rather than none.
    static constexpr std::array all{
        dell,    lg,       samsung, benq,    prism,    lenovo,    xiaomi,  xiaomi2, philips,
        sceptre, huawei,   eizo,    apple,   asus,     proart,    acer,    hp,      portable,
        dummy,   innocn,   tcl,     aoc,     gigabyte, eve,       aosiman, iiyama,  ktc,
        iodata,  innoview, cforce,  horizon, msi,      viewsonic, ic,      unknown};
    auto found = std::find(all.begin(), all.end(), static_cast<DisplayVendor>(number));
    return found == all.end() ? std::nullopt : std::optional(*found);
}

} // namespace noctavo
