#pragma once

#include "foundation/Describe.hpp"
#include "platform/log/SystemLog.hpp"

#include <string>
#include <string_view>

namespace kelvara {

// The process-wide logger. Level entries go to the category "default" as the message, a
// space, and the description of the optional context; traces go to the category "trace".
// The enabled test comes first, so a suppressed entry costs no formatting.
class SystemLogger {
public:
    using LogType = platform::log::LogType;

    static const platform::log::OSLog& oslog();
    static const platform::log::OSLog& traceLogger();

    static void critical(std::string_view message) { write(message, LogType::Fault); }
    static void verbose(std::string_view message) { write(message, LogType::Debug); }
    static void debug(std::string_view message) { write(message, LogType::Debug); }
    static void info(std::string_view message) { write(message, LogType::Info); }
    static void error(std::string_view message) { write(message, LogType::Error); }

    template <class C>
    static void critical(std::string_view message, const C& context) {
        write(message, context, LogType::Fault);
    }
    template <class C>
    static void verbose(std::string_view message, const C& context) {
        write(message, context, LogType::Debug);
    }
    template <class C>
    static void debug(std::string_view message, const C& context) {
        write(message, context, LogType::Debug);
    }
    template <class C>
    static void info(std::string_view message, const C& context) {
        write(message, context, LogType::Info);
    }
    template <class C>
    static void error(std::string_view message, const C& context) {
        write(message, context, LogType::Error);
    }

    static void write(std::string_view message, LogType type);
    template <class C>
    static void write(std::string_view message, const C& context, LogType type) {
        if (oslog().isEnabled(type)) {
            writeEntry(message, describe(context), type);
        }
    }

    // Writes the current call stack, one frame a line, at debug level.
    static void traceCalls();

private:
    static void writeEntry(std::string_view message, std::string_view context, LogType type);
};

// `log.info("...")`: the logger as a value, so call sites read like the system's own.
inline constexpr SystemLogger log{};

// The subsystem both loggers write under when the main bundle has no identifier.
inline constexpr std::string_view kFallbackLogSubsystem = "com.kelvara.library";

} // namespace kelvara
