#include "platform/log/SystemLog.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <syslog.h>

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

void SystemLog::write(LogEntry entry) {
    std::lock_guard lock(mutex_);
    if (disabled_.contains(entry.type)) {
        return;
    }
    switch (output_) {
    case Output::StandardError:
        std::fprintf(stderr, "%s [%s] %s: %s\n", entry.subsystem.c_str(), entry.category.c_str(),
                     name(entry.type).data(), entry.text.c_str());
        break;
    case Output::Syslog:
        syslog(syslogPriority(entry.type), "[%s] %s", entry.category.c_str(), entry.text.c_str());
        break;
    case Output::None:
        break;
    }
    if (capturing_) {
        captured_.push_back(std::move(entry));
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
