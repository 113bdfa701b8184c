#include "foundation/BackupIndex.hpp"

#include "foundation/Logger.hpp"
#include "foundation/UnicodeText.hpp"
#include "platform/defaults/DomainText.hpp"
#include "platform/defaults/StorableValue.hpp"
#include "platform/runtime/PrivateFolder.hpp"

#include <filesystem>
#include <mutex>

namespace kelvara {
namespace {

namespace fs = std::filesystem;
using platform::defaults::PlistValue;
using platform::runtime::PrivateFolder;

constexpr std::string_view fileName = "paths.json";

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

// The index's folder and the records in it. Absent, with the reason logged, when the backup
// folder or the index is not this user's alone, a link stands in the place of either, or the
// records cannot be read: such an index is neither read nor written. Records that do not parse
// are dropped, and the next change replaces them.
struct Records {
    PrivateFolder folder;
    PlistValue::Dictionary values;
};

std::optional<Records> load(const FilePath& backups) {
    std::string problem;
    auto backupFolder = PrivateFolder::open(backups.string(), &problem);
    auto folder =
        backupFolder ? backupFolder->folder(BackupIndex::folderName, &problem) : std::nullopt;
    if (!folder) {
        SystemLogger::error("The backup index is not used: " + problem);
        return std::nullopt;
    }
    folder->clearAbandoned(fileName); // what saves cut short by a crash left
    auto reading = folder->read(fileName, platform::defaults::StoreLimits::maxFileBytes);
    if (reading.status == PrivateFolder::Reading::Status::refused) {
        SystemLogger::error("The backup index is not used: " + reading.text);
        return std::nullopt;
    }
    Records records{std::move(*folder), {}};
    if (reading.status == PrivateFolder::Reading::Status::read) {
        auto parsed = platform::defaults::readDomainText(reading.text, &problem);
        if (parsed) {
            records.values = std::move(parsed->values);
        } else {
            SystemLogger::error("The backup index " + records.folder.path() +
                                " does not parse and starts afresh: " + problem);
        }
    }
    return records;
}

void save(const Records& records, const PlistValue::Dictionary& values) {
    const auto text = platform::defaults::domainText(values);
    std::string problem = "a record cannot be written as text";
    if (!text ||
        !records.folder.replace(fileName, *text, platform::runtime::Durability::synced, &problem)) {
        SystemLogger::error("The backup index is not saved: " + problem);
    }
}

// Changes the records under the lock and saves them without the records of vanished backups.
template <class Change>
void update(const FilePath& backups, Change&& change) {
    std::lock_guard lock(indexMutex());
    const auto records = load(backups);
    if (!records) {
        return;
    }
    auto values = records->values;
    change(values);
    std::erase_if(values, [&](const auto& record) {
        const auto* name = record.second.template getIf<std::string>();
        return !name || !isPlainBackupName(*name) || !(backups / *name).exists();
    });
    if (values != records->values) {
        save(*records, values);
    }
}

} // namespace

std::optional<std::string> BackupIndex::backupName(const FilePath& path) const {
    std::lock_guard lock(indexMutex());
    const auto records = load(backups_);
    if (!records) {
        return std::nullopt;
    }
    const auto record = records->values.find(keyOf(path));
    const auto* name =
        record == records->values.end() ? nullptr : record->second.getIf<std::string>();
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
