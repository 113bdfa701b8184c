#include "platform/defaults/UserDefaults.hpp"

#include "platform/defaults/DomainText.hpp"
#include "platform/defaults/StorableValue.hpp"
#include "platform/defaults/StoreLog.hpp"
#include "platform/runtime/Termination.hpp"

#include <algorithm>
#include <cstdlib>

namespace platform::defaults {

namespace {

using namespace std::chrono_literals;

// A burst of writes (a held brightness key) costs one save: after 100 ms without a write,
// and at least once a second while writes go on.
constexpr auto kQuietBeforeSave = 100ms;
constexpr auto kLongestUnsaved = 1s;

} // namespace

// The program's store lives until the process ends; what is pending is saved then.
UserDefaults& UserDefaults::standard() {
    static auto* store = [] {
        auto* made = new UserDefaults("com.noctavo.app", configurationFolder());
        runtime::Termination::onEnd([made] { made->synchronizeAtEnd(); });
        return made;
    }();
    return *store;
}

std::filesystem::path UserDefaults::configurationFolder() {
    if (const char* folder = std::getenv("NOCTAVO_CONFIG_DIR"); folder && *folder) {
        return folder;
    }
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config) {
        return std::filesystem::path(config) / "noctavo";
    }
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home ? home : ".") / ".config" / "noctavo";
}

UserDefaults::DomainState::DomainState(std::filesystem::path path) : file(std::move(path)) {
    auto contents = file.load();
    values = std::move(contents.values);
    unreadable = contents.status == DomainFile::Status::Unreadable;
}

UserDefaults::UserDefaults(std::string applicationDomain, std::filesystem::path folder)
    : application_(folder / (applicationDomain + ".json")),
      global_(folder / (std::string(kGlobalDomain) + ".json")),
      writer_(std::make_unique<DebouncedWriter>([this] { synchronize(); }, kQuietBeforeSave,
                                                kLongestUnsaved)) {}

UserDefaults::~UserDefaults() {
    writer_.reset(); // no save runs on the writer's thread from here on
    synchronize();
}

int& UserDefaults::suppressionDepth() {
    thread_local int depth = 0;
    return depth;
}

void UserDefaults::registerDefault(const std::string& key, PlistValue value) {
    std::lock_guard lock(mutex_);
    registration_[key] = std::move(value);
}

bool UserDefaults::isRegistered(const std::string& key) const {
    std::lock_guard lock(mutex_);
    return registration_.contains(key);
}

std::optional<PlistValue> UserDefaults::lookup(const std::string& key) const {
    for (const auto* values : {&application_.values, &global_.values, &registration_}) {
        if (auto found = values->find(key); found != values->end()) {
            return found->second;
        }
    }
    return std::nullopt;
}

std::optional<PlistValue> UserDefaults::object(const std::string& key) const {
    std::lock_guard lock(mutex_);
    return lookup(key);
}

PlistValue::Dictionary UserDefaults::dictionaryRepresentation() const {
    std::lock_guard lock(mutex_);
    PlistValue::Dictionary all;
    // Earlier sources win, as in lookup(): insert keeps what is there.
    for (const auto* values : {&application_.values, &global_.values, &registration_}) {
        all.insert(values->begin(), values->end());
    }
    return all;
}

std::optional<PlistValue> UserDefaults::object(Domain domain, const std::string& key) const {
    std::lock_guard lock(mutex_);
    const auto& values = domain == Domain::Application ? application_.values : global_.values;
    auto found = values.find(key);
    return found == values.end() ? std::nullopt : std::optional(found->second);
}

bool UserDefaults::globalSuiteAvailable() const {
    std::lock_guard lock(mutex_);
    return !global_.unreadable;
}

std::optional<PlistValue> UserDefaults::objectInGlobalSuite(const std::string& key) const {
    std::lock_guard lock(mutex_);
    for (const auto* values : {&global_.values, &registration_}) {
        if (auto found = values->find(key); found != values->end()) {
            return found->second;
        }
    }
    return std::nullopt;
}

bool UserDefaults::set(const std::string& key, std::optional<PlistValue> value) {
    return write(application_, key, std::move(value), suppressionDepth() == 0);
}

bool UserDefaults::setFromAnotherProcess(Domain domain, const std::string& key,
                                         std::optional<PlistValue> value) {
    return write(domain == Domain::Application ? application_ : global_, key, std::move(value),
                 true);
}

bool UserDefaults::accepts(const std::string& key, const PlistValue& value) {
    return checked(key, value).has_value();
}

std::optional<size_t> UserDefaults::checked(const std::string& key, const PlistValue& value) {
    size_t bytes = 0;
    auto problem =
        isValidUTF8(key) ? whyNotStorable(value, &bytes) : "a key that is not valid UTF-8";
    if (problem) {
        refuse(key, *problem);
        return std::nullopt;
    }
    return bytes;
}

void UserDefaults::refuse(const std::string& key, const std::string& problem) {
    logStoreError("refusing to store a value for \"" + (isValidUTF8(key) ? key : "?") +
                  "\": it holds " + problem);
}

bool UserDefaults::write(DomainState& domain, const std::string& key,
                         std::optional<PlistValue> value, bool notify) {
    std::optional<size_t> bytes;
    if (value ? !(bytes = checked(key, *value)) : !isValidUTF8(key)) {
        return false;
    }
    Change change{key, std::nullopt, std::nullopt};
    reactive::SubscriberList<Change> subscribers;
    {
        std::lock_guard lock(mutex_);
        change.oldValue = lookup(key);
        auto stored = domain.values.find(key);
        const bool unchanged = value ? stored != domain.values.end() && stored->second == *value
                                     : stored == domain.values.end();
        if (unchanged) {
            return true; // nothing to write, nothing to announce
        }
        if (value) {
            domain.values[key] = std::move(*value);
        } else {
            domain.values.erase(key);
        }
        domain.changes.keyChanged(key);
        auto& record = records_[key];
        ++record.writes;
        if (&domain == &application_) {
            record.bytes = bytes;
        }
        change.newValue = lookup(key);
        if (notify && change.newValue != change.oldValue) {
            subscribers = subscribersOf(key);
        }
    }
    writer_->changed();
    subscribers.send(change);
    return true;
}

std::optional<uint64_t> UserDefaults::setEntry(const std::string& key, uint64_t expectedCount,
                                               const std::string& entry,
                                               std::optional<PlistValue> value) {
    Change change{key, std::nullopt, std::nullopt};
    std::optional<reactive::SubscriberList<Change>> subscribers; // made only when announced
    uint64_t count = 0;
    {
        std::lock_guard lock(mutex_);
        auto& record = records_[key];
        auto found = application_.values.find(key);
        auto* dictionary = found == application_.values.end()
                               ? nullptr
                               : found->second.getIf<PlistValue::Dictionary>();
        if (record.writes != expectedCount || !dictionary) {
            return std::nullopt;
        }
        auto stored = dictionary->find(entry);
        const bool unchanged = value ? stored != dictionary->end() && stored->second == *value
                                     : stored == dictionary->end();
        if (unchanged) {
            return record.writes; // nothing to write, nothing to announce
        }
        size_t bytes = 0;
        if (auto problem = whyNotWithEntry(key, found->second, entry, value, bytes)) {
            refuse(key, *problem); // the log reaches nothing of the store's
            return std::nullopt;
        }
        if (auto listening = subscribersOf(key); suppressionDepth() == 0 && listening.size() > 0) {
            subscribers = std::move(listening);
            change.oldValue = lookup(key);
        }
        if (value) {
            (*dictionary)[entry] = std::move(*value);
        } else {
            dictionary->erase(stored);
        }
        application_.changes.entryChanged(key, entry);
        record.bytes = bytes;
        count = ++record.writes;
        if (subscribers) {
            change.newValue = lookup(key);
        }
    }
    writer_->changed();
    if (subscribers) {
        subscribers->send(change);
    }
    return count;
}

std::optional<std::string> UserDefaults::whyNotWithEntry(const std::string& key,
                                                         const PlistValue& stored,
                                                         const std::string& entry,
                                                         const std::optional<PlistValue>& value,
                                                         size_t& bytes) {
    auto& known = records_[key].bytes;
    if (!known) { // read from the file: measured once
        size_t measure = 0;
        whyNotStorable(stored, &measure);
        known = measure;
    }
    const auto& dictionary = *stored.getIf<PlistValue::Dictionary>();
    bytes = *known;
    auto previous = dictionary.find(entry);
    if (previous != dictionary.end()) {
        size_t old = 0;
        whyNotStorableEntry(entry, previous->second, old);
        bytes -= std::min(old, bytes);
    }
    if (value) {
        size_t entryBytes = 0;
        if (auto problem = whyNotStorableEntry(entry, *value, entryBytes)) {
            return problem;
        }
        bytes += entryBytes;
    }
    if (bytes > StoreLimits::maxValueBytes) {
        return "larger than " + std::to_string(StoreLimits::maxValueBytes) + " bytes";
    }
    // A dictionary left with one key that names a tag would read back as something else.
    const bool added = value && previous == dictionary.end();
    const bool removed = !value && previous != dictionary.end();
    if (dictionary.size() + added - removed == 1) {
        // Setting leaves the entry; removing, the one of two that is not the removed one.
        const auto other =
            value || previous != dictionary.begin() ? dictionary.begin() : std::next(previous);
        const std::string& only = value ? entry : other->first;
        if (isTag(only)) {
            return "a dictionary whose only key is " + only;
        }
    }
    return std::nullopt;
}

uint64_t UserDefaults::writeCount(const std::string& key) const {
    std::lock_guard lock(mutex_);
    auto found = records_.find(key);
    return found == records_.end() ? 0 : found->second.writes;
}

bool UserDefaults::synchronize() {
    return saveDomains(nullptr);
}

// The end's one wait for the locks counts from its start: a background save under way then
// holds saveMutex_ for at most a wait of its own that started before.
bool UserDefaults::synchronizeAtEnd() {
    DomainFile::End end;
    return saveDomains(&end);
}

bool UserDefaults::saveDomains(DomainFile::End* end) {
    std::lock_guard saving(saveMutex_);
    const bool application = save(application_, end);
    const bool global = save(global_, end);
    return application && global;
}

// The patch is taken under the lock; the file is read, patched and written outside it. Only a
// file gone bad costs a copy of the domain's values, taken when the save finds it so. At the
// end, a domain with nothing to save goes the same way with an empty patch, which writes only
// where the file went bad; one whose file could not be read holds nothing of it to put there.
bool UserDefaults::save(DomainState& domain, DomainFile::End* end) {
    bool unreadable = false;
    {
        std::lock_guard lock(mutex_);
        if (domain.changes.empty() && (!end || domain.unreadable)) {
            return true;
        }
        unreadable = domain.unreadable;
    }
    if (unreadable && !retryRead(domain, end)) {
        return false;
    }
    DomainChanges saving;
    DomainPatch patch;
    {
        std::lock_guard lock(mutex_);
        patch = domain.changes.patch(domain.values);
        saving = std::exchange(domain.changes, {});
    }
    const auto held = [this, &domain] {
        std::lock_guard lock(mutex_);
        return domain.values;
    };
    if (domain.file.save(patch, held, end)) {
        return true;
    }
    std::lock_guard lock(mutex_);
    domain.changes.restore(std::move(saving));
    return false;
}

// A file that could not be read at start is read again before the first save over it; its
// values are kept under the ones written since. It is read outside the lock, so that no writer
// waits for the disk (nor for another program's save).
bool UserDefaults::retryRead(DomainState& domain, DomainFile::End* end) {
    auto contents = domain.file.load(end);
    if (contents.status == DomainFile::Status::Unreadable) {
        logStoreError("not saving " + domain.file.path().string() +
                      ": it could not be read, and saving would lose it");
        return false;
    }
    std::lock_guard lock(mutex_);
    for (auto& [key, value] : domain.values) {
        contents.values.insert_or_assign(key, std::move(value));
    }
    domain.values = std::move(contents.values);
    domain.unreadable = false;
    return true;
}

reactive::SubscriberList<UserDefaults::Change> UserDefaults::subscribersOf(const std::string& key) {
    return subscribers_[key]; // shares the list's state
}

reactive::Publisher<UserDefaults::Change> UserDefaults::changes(const std::string& key,
                                                                bool initial) {
    return reactive::Publisher<Change>(
        [this, key, initial](reactive::Publisher<Change>::Sink sink) {
            reactive::SubscriberList<Change> subscribers;
            std::optional<PlistValue> current;
            {
                std::lock_guard lock(mutex_);
                subscribers = subscribersOf(key);
                current = lookup(key);
            }
            if (initial) {
                sink(Change{key, current, current});
            }
            return subscribers.add(std::move(sink));
        });
}

} // namespace platform::defaults
