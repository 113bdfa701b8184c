#pragma once

#include "foundation/FilePath.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace kelvara {

// Which backup the latest backup of each path made, kept inside the backup folder: a backup's
// name carries the content's digest, so once the file has been edited (or the digest is
// forgotten, as in a later run) only this record still leads a restore to it.
//
// One JSON file, keyed by the path made absolute, in a private subfolder whose name no backup
// may take; every change replaces the file atomically and drops the records whose backup is
// gone. The index is used only inside a backup folder private to this user, and its folder and
// file are opened without following links: a link in either place, or an index folder that is
// not private, leaves the index unused and what the link points to untouched. A file that does
// not parse starts afresh. A path or name that is not valid UTF-8 is not recorded, and a record
// that cannot be saved is reported to the system log: either way a restore falls back on the
// content's name. Records made by two processes at the same moment may lose one of them.
class BackupIndex {
public:
    static constexpr std::string_view folderName = ".backup-index";

    explicit BackupIndex(FilePath backups) : backups_(std::move(backups)) {}

    // The name of the backup recorded for the path, when that backup is still in the folder.
    std::optional<std::string> backupName(const FilePath& path) const;
    void record(const FilePath& path, const std::string& backupName) const;
    void forget(const FilePath& path) const;

private:
    FilePath backups_;
};

} // namespace kelvara
