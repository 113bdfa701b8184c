#pragma once

#include "platform/sim/Console.hpp"

namespace noctavo {

// The console's `default` and `global` as Noctavo reads what they write: a setting it reads
// takes only a value of its type ("adaptLuminance expects true or false"), so a typing slip
// never replaces it; a key it does not read is stored all the same, as another process would
// store it, and the answer says that Noctavo does not read it.
void addSettingCommands(platform::sim::Console& console);

} // namespace noctavo
