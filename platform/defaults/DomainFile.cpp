#include "platform/defaults/DomainFile.hpp"

#include "platform/log/SystemLog.hpp"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace platform::defaults {

namespace {

void logError(const std::string& text) {
    log::OSLog("platform.defaults", "default").write(log::LogType::Error, text);
}

} // namespace

PlistValue::Dictionary DomainFile::load() const {
    std::error_code error;
    if (!std::filesystem::exists(path_, error)) {
        return {};
    }
    std::ifstream in(path_, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    if (!in.good() && !in.eof()) {
        moveAside("unreadable");
        return {};
    }
    auto value = PlistValue::fromJSON(text.str());
    const auto* dictionary = value ? value->getIf<PlistValue::Dictionary>() : nullptr;
    if (!dictionary) {
        moveAside("corrupt");
        return {};
    }
    return *dictionary;
}

bool DomainFile::save(const PlistValue::Dictionary& values) const {
    std::error_code error;
    std::filesystem::create_directories(path_.parent_path(), error);
    const auto temporary = path_.string() + ".tmp";
    FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file) {
        logError("cannot write " + temporary);
        return false;
    }
    const std::string text = PlistValue(values).toJSON();
    bool ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    ok = std::fflush(file) == 0 && ok;
    ok = fsync(fileno(file)) == 0 && ok;
    ok = std::fclose(file) == 0 && ok;
    if (!ok || std::rename(temporary.c_str(), path_.c_str()) != 0) {
        logError("cannot save " + path_.string());
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

void DomainFile::moveAside(const std::string& reason) const {
    const auto aside = path_.string() + ".bad";
    std::error_code error;
    std::filesystem::rename(path_, aside, error);
    logError("defaults file " + path_.string() + " is " + reason + "; moved to " + aside +
             " and starting from the registered defaults");
}

} // namespace platform::defaults
