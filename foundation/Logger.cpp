/*
 * Builds the two process-wide loggers on first use, under the main bundle's identifier or the
 * fallback subsystem, and formats level entries and call-stack traces into them.
 */
#include "foundation/Logger.hpp"

#include "platform/runtime/Bundle.hpp"

#include <cstdlib>
#include <execinfo.h>
#include <memory>

namespace kelvara {

namespace {

platform::log::OSLog makeLogger(std::string category) {
    auto subsystem =
        platform::runtime::mainBundleIdentifier().value_or(std::string(kFallbackLogSubsystem));
    return platform::log::OSLog(std::move(subsystem), std::move(category));
}

} // namespace

const platform::log::OSLog& SystemLogger::oslog() {
    // Heap-allocated and never deleted, so logging still works while static objects are destroyed
    // at exit.
    static const auto* logger = new platform::log::OSLog(makeLogger("default"));
    return *logger;
}

const platform::log::OSLog& SystemLogger::traceLogger() {
    static const auto* logger = new platform::log::OSLog(makeLogger("trace"));
    return *logger;
}

void SystemLogger::write(std::string_view message, LogType type) {
    if (oslog().isEnabled(type)) {
        writeEntry(message, "", type);
    }
}

void SystemLogger::writeEntry(std::string_view message, std::string_view context, LogType type) {
    std::string text;
    text.reserve(message.size() + 1 + context.size());
    // With an empty context the text still ends in the joining space.
    text.append(message).append(" ").append(context);
    oslog().write(type, std::move(text));
}

void SystemLogger::traceCalls() {
    const auto& logger = traceLogger();
    // Gated by the trace category's debug level, not the default category's.
    if (!logger.isEnabled(LogType::Debug)) {
        return;
    }
    void* frames[128];
    const int count = backtrace(frames, 128);
    // backtrace_symbols returns one malloc'd block, freed by the deleter; when it fails, the loop
    // is skipped and an empty entry is written.
    std::unique_ptr<char*, decltype(&std::free)> symbols(backtrace_symbols(frames, count),
                                                         &std::free);
    std::string text;
    for (int i = 0; symbols && i < count; ++i) {
        if (i > 0) {
            text += '\n';
        }
        text += symbols.get()[i];
    }
    logger.write(LogType::Debug, std::move(text));
}

} // namespace kelvara
