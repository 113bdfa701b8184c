#include "platform/log/SystemLog.hpp"

#include "platform/runtime/Termination.hpp"
#include "platform/runtime/WriteWithin.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <syslog.h>
#include <unistd.h>

namespace platform::log {

std::string_view name(LogType type) {
    switch (type) {
    case LogType::Default:
        return "default";
    case LogType::Info:
        return "info";
    case LogType::Debug:
        return "debug";
    case LogType::Error:
        return "error";
    case LogType::Fault:
        return "fault";
    }
    return "default";
}

namespace {

int syslogPriority(LogType type) {
    switch (type) {
    case LogType::Debug:
        return LOG_DEBUG;
    case LogType::Info:
        return LOG_INFO;
    case LogType::Error:
        return LOG_ERR;
    case LogType::Fault:
        return LOG_CRIT;
    default:
        return LOG_NOTICE;
    }
}

// One line on standard error. Once the process's end has begun, the line waits for a reader
// that stopped reading no longer than the end's output may (dropped after that), and goes past
// stdio, whose lock a thread stuck in such a write holds.
void writeToStandardError(const LogEntry& entry) {
    const std::string line = std::string(entry.subsystem.c_str()) + " [" + entry.category.c_str() +
                             "] " + name(entry.type).data() + ": " + entry.text.c_str() + "\n";
    if (const auto deadline = runtime::Termination::outputDeadline()) {
        runtime::writeWithin(STDERR_FILENO, line, *deadline);
    } else {
        std::fputs(line.c_str(), stderr);
    }
}

} // namespace

SystemLog& SystemLog::shared() {
    static auto* log = new SystemLog();
    return *log;
}

std::optional<SystemLog::Output> SystemLog::outputNamed(const char* value) {
    if (!value || !*value) {
        return Output::StandardError;
    }
    if (std::strcmp(value, "syslog") == 0) {
        return Output::Syslog;
    }
    return std::nullopt;
}

SystemLog::SystemLog()
    : output_(outputNamed(std::getenv("NOCTAVO_LOG")).value_or(Output::StandardError)) {}

bool SystemLog::isEnabled(LogType type) const {
    std::lock_guard lock(mutex_);
    return !disabled_.contains(type);
}

void SystemLog::setEnabled(LogType type, bool enabled) {
    std::lock_guard lock(mutex_);
    if (enabled) {
        disabled_.erase(type);
    } else {
        disabled_.insert(type);
    }
}

// The write itself goes with the lock let go: a line waiting for a reader holds back no other.
void SystemLog::write(LogEntry entry) {
    std::unique_lock lock(mutex_);
    if (disabled_.contains(entry.type)) {
        return;
    }
    const Output output = output_;
    if (capturing_) {
        captured_.push_back(entry);
    }
    lock.unlock();
    switch (output) {
    case Output::StandardError:
        writeToStandardError(entry);
        break;
    case Output::Syslog:
        syslog(syslogPriority(entry.type), "[%s] %s", entry.category.c_str(), entry.text.c_str());
        break;
    case Output::None:
        break;
    }
}

void SystemLog::setOutput(Output output) {
    std::lock_guard lock(mutex_);
    output_ = output;
}

void SystemLog::startCapture() {
    std::lock_guard lock(mutex_);
    capturing_ = true;
    output_ = Output::None;
}

std::vector<LogEntry> SystemLog::captured() const {
    std::lock_guard lock(mutex_);
    return captured_;
}

void SystemLog::clearCaptured() {
    std::lock_guard lock(mutex_);
    captured_.clear();
}

} // namespace platform::log
