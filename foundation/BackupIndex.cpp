#include "foundation/BackupIndex.hpp"

#include "foundation/UnicodeText.hpp"
#include "platform/defaults/DomainFile.hpp"

#include <filesystem>
#include <mutex>

namespace kelvara {
namespace {

namespace fs = std::filesystem;
using platform::defaults::DomainFile;
using platform::defaults::PlistValue;

std::mutex& indexMutex() {
    static auto* mutex = new std::mutex;
    return *mutex;
}

// The path as the file system places it, so that two spellings of one place share a record.
// The last component is kept as it is: a backup by `move` leaves nothing there to resolve.
std::string keyOf(const FilePath& path) {
    std::error_code error;
    const auto folder = fs::weakly_canonical(path.dir().string(), error);
    const auto place = error ? fs::absolute(path.dir().string(), error) : folder;
    return (place / path.name()).lexically_normal().string();
}

// A name the index hands back leads only to an entry of the backup folder itself.
bool isPlainBackupName(const std::string& name) {
    const FilePath path(name);
    return path.components().size() == 1 && !path.isAbsolute() && name != "." && name != ".." &&
           name != BackupIndex::folderName;
}

DomainFile indexFile(const FilePath& backups) {
    return DomainFile(fs::path((backups / std::string(BackupIndex::folderName)).string()) /
                      "paths.json");
}

// Changes the records under the lock and saves them without the records of vanished backups.
// An index that cannot be read is never saved over.
template <class Change>
void update(const FilePath& backups, Change&& change) {
    std::lock_guard lock(indexMutex());
    const auto file = indexFile(backups);
    auto contents = file.load();
    if (contents.status == DomainFile::Status::Unreadable) {
        return;
    }
    auto records = contents.values;
    change(records);
    std::erase_if(records, [&](const auto& record) {
        const auto* name = record.second.template getIf<std::string>();
        return !name || !isPlainBackupName(*name) || !(backups / *name).exists();
    });
    if (records != contents.values) {
        file.save(records);
    }
}

} // namespace

std::optional<std::string> BackupIndex::backupName(const FilePath& path) const {
    std::lock_guard lock(indexMutex());
    const auto contents = indexFile(backups_).load();
    const auto record = contents.values.find(keyOf(path));
    const auto* name =
        record == contents.values.end() ? nullptr : record->second.getIf<std::string>();
    if (!name || !isPlainBackupName(*name) || !(backups_ / *name).exists()) {
        return std::nullopt;
    }
    return *name;
}

void BackupIndex::record(const FilePath& path, const std::string& backupName) const {
    const auto key = keyOf(path);
    if (!isValidUtf8(key) || !isValidUtf8(backupName)) {
        return;
    }
    update(backups_, [&](PlistValue::Dictionary& records) { records[key] = backupName; });
}

void BackupIndex::forget(const FilePath& path) const {
    update(backups_, [&](PlistValue::Dictionary& records) { records.erase(keyOf(path)); });
}

} // namespace kelvara
