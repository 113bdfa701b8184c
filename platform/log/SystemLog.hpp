#pragma once

#include "platform/log/LogEntry.hpp"

#include <mutex>
#include <optional>
#include <set>
#include <vector>

namespace platform::log {

// The system log. Debug entries are disabled unless turned on, as on a desktop where nobody
// asked for them. The program writes to standard error (or to syslog when the environment
// variable NOCTAVO_LOG is "syslog"); tests capture entries in memory instead.
class SystemLog {
public:
    enum class Output { StandardError, Syslog, None };

    static SystemLog& shared();
    // The output NOCTAVO_LOG names: standard error when it is unset or empty, syslog for
    // "syslog"; nothing for any other value.
    static std::optional<Output> outputNamed(const char* value);

    bool isEnabled(LogType type) const;
    void setEnabled(LogType type, bool enabled);
    void write(LogEntry entry);

    void setOutput(Output output);
    void startCapture();
    std::vector<LogEntry> captured() const;
    void clearCaptured();

private:
    SystemLog();

    mutable std::mutex mutex_;
    std::set<LogType> disabled_{LogType::Debug};
    Output output_;
    bool capturing_ = false;
    std::vector<LogEntry> captured_;
};

// A handle on one subsystem and category of the system log.
class OSLog {
public:
    OSLog(std::string subsystem, std::string category)
        : subsystem_(std::move(subsystem)), category_(std::move(category)) {}
    bool isEnabled(LogType type) const { return SystemLog::shared().isEnabled(type); }
    void write(LogType type, std::string text) const {
        SystemLog::shared().write({type, subsystem_, category_, std::move(text)});
    }
    const std::string& subsystem() const { return subsystem_; }
    const std::string& category() const { return category_; }

private:
    std::string subsystem_;
    std::string category_;
};

} // namespace platform::log
