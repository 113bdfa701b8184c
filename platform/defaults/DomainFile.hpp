#pragma once

#include "platform/defaults/PlistValue.hpp"

#include <filesystem>

namespace platform::defaults {

// One domain's file. Writes are atomic (temporary file, flush, rename), so a crash mid-write
// never leaves a truncated file. A file that cannot be read or parsed is moved aside, logged,
// and the domain starts empty.
class DomainFile {
public:
    explicit DomainFile(std::filesystem::path path) : path_(std::move(path)) {}

    PlistValue::Dictionary load() const;
    bool save(const PlistValue::Dictionary& values) const;
    const std::filesystem::path& path() const { return path_; }

private:
    void moveAside(const std::string& reason) const;

    std::filesystem::path path_;
};

} // namespace platform::defaults
