#pragma once

#include "platform/defaults/DebouncedWriter.hpp"
#include "platform/defaults/DomainChanges.hpp"
#include "platform/defaults/DomainFile.hpp"
#include "platform/defaults/PlistValue.hpp"
#include "platform/reactive/Publisher.hpp"
#include "platform/reactive/SubscriberList.hpp"

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace platform::defaults {

// The user-defaults store. A read looks in the application's own domain, then in the global
// preferences domain, then in the registration domain. The application's domain and the
// global domain persist, one file each, in the configuration folder.
//
// Every change of a key's value is announced to that key's subscribers on the writing
// thread, with the new and the old value as a read would give them; a write that leaves the
// value as it was is not announced. Writes made on a thread inside withoutNotifications()
// notify no subscriber in this process. Writes from another process (the simulated desktop
// and tests play that part) notify every subscriber.
//
// Two programs may keep their settings in one folder. Each reads the files once, when its
// store is made, and from then on sees its own changes but not the other's, which reach it at
// its next start. A save writes over what the file holds at that moment only what this
// program changed since its last save: the keys it wrote, and of a dictionary changed entry by
// entry (setEntry) those entries alone. So neither program's save undoes a change of the other
// to another key or entry; of two changes of the same one, the later save wins. A save that
// finds the file no longer parses moves it aside and writes every value this program holds, and
// so does the program's end where the file went bad after its last save.
class UserDefaults {
public:
    static constexpr const char* kGlobalDomain = ".GlobalPreferences";

    enum class Domain { Application, Global };

    struct Change {
        std::string key;
        std::optional<PlistValue> newValue;
        std::optional<PlistValue> oldValue;
        bool operator==(const Change&) const = default;
    };

    // The program's store, for the application domain "com.noctavo.app", in the folder named
    // by NOCTAVO_CONFIG_DIR, else $XDG_CONFIG_HOME/noctavo, else ~/.config/noctavo.
    static UserDefaults& standard();
    static std::filesystem::path configurationFolder();

    UserDefaults(std::string applicationDomain, std::filesystem::path folder);
    ~UserDefaults();
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    void registerDefault(const std::string& key, PlistValue value);
    bool isRegistered(const std::string& key) const;

    std::optional<PlistValue> object(const std::string& key) const;
    std::optional<PlistValue> object(Domain domain, const std::string& key) const;
    // Every key visible through object(key), with the value it reads.
    PlistValue::Dictionary dictionaryRepresentation() const;
    // The ".GlobalPreferences" suite's view: the global domain, then the registered defaults.
    std::optional<PlistValue> objectInGlobalSuite(const std::string& key) const;
    // Whether the ".GlobalPreferences" suite could be opened: its file was absent or readable.
    bool globalSuiteAvailable() const;

    // False when the value was refused (logged with the reason); the store is then as it was.
    bool set(const std::string& key, std::optional<PlistValue> value);
    // Sets (or, with none, removes) one entry of the dictionary the application's domain holds
    // under the key, in place, provided the key's write count is still `expectedCount`: only the
    // entry is checked and copied, however large the dictionary. Announced as any write is.
    // Answers the key's write count after it; none, with nothing changed, when the count moved
    // on, the domain holds no dictionary under the key, or the entry was refused (logged: the
    // dictionary would not be storable with it).
    std::optional<uint64_t> setEntry(const std::string& key, uint64_t expectedCount,
                                     const std::string& entry, std::optional<PlistValue> value);
    // How many writes changed the key's value so far, in either domain. A writer that finds the
    // count where its own last write left it knows the store still holds what it wrote.
    uint64_t writeCount(const std::string& key) const;
    void remove(const std::string& key) { set(key, std::nullopt); }
    bool setFromAnotherProcess(Domain domain, const std::string& key,
                               std::optional<PlistValue> value);
    // Whether the store would take the value for the key; logs why not.
    static bool accepts(const std::string& key, const PlistValue& value);

    // Saves every pending change now. False when a domain's file could not be written (the
    // reason is logged); its changes stay pending and are saved with the next write.
    bool synchronize();
    // The program's last save, at its end: synchronize(), and a domain with nothing to save has
    // its file checked. One that no longer parses (a hand edit saved half way since the last
    // save) is moved aside, by the rule of a load, and every value the program holds written in
    // its place, as a save that finds it so does; one that parses, or none, is left as it is, so
    // an ordinary end writes nothing. The check takes no lock, and reads no file that is as the
    // program last read or wrote it; the end's saves together wait at most one patience for the
    // folders' locks (`FolderLock`), which another program may hold.
    bool synchronizeAtEnd();

    // Change records of one key; with `initial`, the current value first (old = new).
    reactive::Publisher<Change> changes(const std::string& key, bool initial);

    template <class F>
    void withoutNotifications(F&& work) {
        struct Scope {
            Scope() { ++suppressionDepth(); }
            ~Scope() { --suppressionDepth(); }
        } scope;
        work();
    }

private:
    struct DomainState {
        explicit DomainState(std::filesystem::path path);
        DomainFile file;
        PlistValue::Dictionary values;
        DomainChanges changes;   // since the last save
        bool unreadable = false; // the file is there but could not be read: never save over it
    };
    // What the store knows of a key beyond its values.
    struct KeyRecord {
        uint64_t writes = 0;
        // The application domain's value by the measure of the size limit, once known.
        std::optional<size_t> bytes;
    };
    static int& suppressionDepth();
    // The value's measure, or nothing (with the reason logged) when the store refuses it.
    static std::optional<size_t> checked(const std::string& key, const PlistValue& value);
    static void refuse(const std::string& key, const std::string& problem);
    // Why the store would refuse the key's stored dictionary with `entry` set to `value` (none:
    // removed), or nothing, with `bytes` then the dictionary's measure. Caller holds mutex_.
    std::optional<std::string> whyNotWithEntry(const std::string& key, const PlistValue& stored,
                                               const std::string& entry,
                                               const std::optional<PlistValue>& value,
                                               size_t& bytes);
    std::optional<PlistValue> lookup(const std::string& key) const; // caller holds mutex_
    bool write(DomainState& domain, const std::string& key, std::optional<PlistValue> value,
               bool notify);
    reactive::SubscriberList<Change> subscribersOf(const std::string& key);
    bool saveDomains(DomainFile::End* end);
    // At the end, a domain with nothing to save has its file checked. Caller holds saveMutex_.
    bool save(DomainState& domain, DomainFile::End* end);
    bool retryRead(DomainState& domain, DomainFile::End* end); // caller holds saveMutex_

    std::mutex saveMutex_; // one save at a time, so an older snapshot never lands last
    mutable std::mutex mutex_;
    DomainState application_;
    DomainState global_;
    PlistValue::Dictionary registration_;
    std::map<std::string, reactive::SubscriberList<Change>> subscribers_;
    std::map<std::string, KeyRecord> records_;
    std::unique_ptr<DebouncedWriter> writer_;
};

} // namespace platform::defaults
