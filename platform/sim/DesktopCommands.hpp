#pragma once

#include "platform/defaults/PlistValue.hpp"
#include "platform/defaults/UserDefaults.hpp"

#include <string>

namespace platform::sim {

class Console;
class ConsoleArguments;

// The simulated desktop's commands: plugging displays, the pointer, keys, other
// applications, settings written from outside, sleep, the log and pictures.
void addDesktopCommands(Console& console);

// A setting's value as the user types it: true or false, a whole number, a number, or text.
defaults::PlistValue typedSettingValue(const std::string& text);
// Writes a command's KEY and VALUE into the domain as another process would; refuses what
// the store refuses.
void writeSetting(const ConsoleArguments& args, defaults::UserDefaults::Domain domain);

} // namespace platform::sim
