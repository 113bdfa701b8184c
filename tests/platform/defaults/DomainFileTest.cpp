#include "platform/defaults/FolderLock.hpp"
#include "platform/defaults/StorableValue.hpp"
#include "platform/defaults/UserDefaults.hpp"
#include "platform/log/SystemLog.hpp"
#include "platform/runtime/FileDescriptor.hpp"
#include "platform/runtime/ItemState.hpp"
#include "platform/runtime/StepHook.hpp"
#include "tests/support/LoggedTexts.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace platform::defaults;
using platform::runtime::StepHook;
namespace fs = std::filesystem;

namespace {

// The store's file on disk: where it lands, with which modes, and what happens around it
// (links, read errors, failed saves, files that do not parse). The stores' background writer
// never saves here: a test's own steps alone save, whenever it runs.
class DomainFileTest : public ::testing::Test {
protected:
    const StepHook<DebouncedWriter::Step> noBackgroundSaves{[](auto) { return EBUSY; }};
    // A folder of the test's own in the process's settings folder, gone with the test.
    fs::path base = UserDefaults::configurationFolder() /
                    ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::path folder = base / "settings";
    fs::path appFile = folder / "com.test.app.json";

    void TearDown() override { fs::remove_all(base); }

    std::unique_ptr<UserDefaults> open() {
        return std::make_unique<UserDefaults>("com.test.app", folder);
    }
    static void write(const fs::path& path, const std::string& text) {
        fs::create_directories(path.parent_path());
        std::ofstream(path) << text;
    }
    // The settings file made a link to a file in a folder of its own, holding the text.
    fs::path linkToFileHolding(const std::string& text) const {
        const fs::path target = base / "dotfiles" / "noctavo.json";
        write(target, text);
        fs::create_directories(folder);
        fs::create_symlink(target, appFile);
        return target;
    }
    static std::string read(const fs::path& path) {
        std::stringstream text;
        text << std::ifstream(path).rdbuf();
        return text.str();
    }
    static unsigned mode(const fs::path& path) {
        struct stat info {};
        return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
    }
    std::vector<std::string> filesInFolder() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(DomainFileTest, FileAndFolderArePrivateWhateverTheUmask) {
    const mode_t previous = ::umask(0);
    {
        auto store = open();
        store->set("k", 1);
        EXPECT_TRUE(store->synchronize());
    }
    ::umask(previous);
    EXPECT_EQ(mode(appFile), 0600u);
    EXPECT_EQ(mode(folder), 0700u);
    EXPECT_EQ(filesInFolder(), std::vector<std::string>{"com.test.app.json"}); // no temporary left
}

TEST_F(DomainFileTest, ALinkPlantedAtTheOldTemporaryNameIsNotFollowed) {
    const fs::path victim = base / "victim";
    write(victim, "precious");
    fs::create_directories(folder);
    fs::create_symlink(victim, appFile.string() + ".tmp");
    auto store = open();
    store->set("k", 1);
    EXPECT_TRUE(store->synchronize());
    EXPECT_EQ(read(victim), "precious");
    EXPECT_FALSE(fs::is_symlink(appFile));
    EXPECT_EQ(open()->object("k"), PlistValue(1));
}

TEST_F(DomainFileTest, ASymlinkedSettingsFileIsWrittenThroughToItsTarget) {
    const fs::path target = linkToFileHolding(R"({"kept": true})");
    {
        auto store = open();
        EXPECT_EQ(store->object("kept"), PlistValue(true));
        store->set("k", 2);
        EXPECT_TRUE(store->synchronize());
    }
    EXPECT_TRUE(fs::is_symlink(appFile));
    EXPECT_EQ(open()->object("k"), PlistValue(2));
    EXPECT_NE(read(target).find("\"k\""), std::string::npos);
}

// A settings file linked to a file that is not there yet (a dotfiles folder, say) is written
// through as any other link: the first save makes the file at the end of the links.
TEST_F(DomainFileTest, ALinkToAMissingFileMakesThatFile) {
    const struct Case {
        const char* what;
        std::vector<std::pair<fs::path, fs::path>> links; // from, to
        fs::path made;
    } cases[] = {
        {"an absolute link",
         {{appFile, base / "dotfiles/noctavo.json"}},
         base / "dotfiles/noctavo.json"},
        {"a relative link",
         {{appFile, "../dotfiles/noctavo.json"}},
         base / "dotfiles/noctavo.json"},
        {"a link to a link",
         {{appFile, base / "dotfiles/current.json"}, {base / "dotfiles/current.json", "v2.json"}},
         base / "dotfiles/v2.json"},
    };
    for (const auto& c : cases) {
        fs::remove_all(base);
        fs::create_directories(folder);
        fs::create_directories(base / "dotfiles");
        for (const auto& [from, to] : c.links) {
            fs::create_symlink(to, from);
        }
        {
            auto store = open();
            store->set("k", 1);
            EXPECT_TRUE(store->synchronize()) << c.what;
        }
        for (const auto& link : c.links) {
            EXPECT_TRUE(fs::is_symlink(link.first)) << c.what;
        }
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(c.made))) << c.what;
        EXPECT_EQ(mode(c.made), 0600u) << c.what;
        EXPECT_EQ(open()->object("k"), PlistValue(1)) << c.what;
    }
}

// A link into a folder that is not there: nothing is made, the save fails and says so, and the
// value stays in memory.
TEST_F(DomainFileTest, ALinkIntoAMissingFolderFailsAndMakesNothing) {
    fs::create_directories(folder);
    fs::create_symlink(base / "nowhere/noctavo.json", appFile);
    platform::log::SystemLog::shared().clearCaptured();
    auto store = open();
    store->set("k", 1);
    EXPECT_FALSE(store->synchronize());
    const auto errors = testsupport::loggedTexts();
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors.back().find("cannot save " + (base / "nowhere/noctavo.json").string()),
              std::string::npos)
        << errors.back();
    EXPECT_TRUE(fs::is_symlink(appFile));
    EXPECT_FALSE(fs::exists(base / "nowhere"));
    EXPECT_EQ(store->object("k"), PlistValue(1));
}

// Saving into a folder that cannot be made (its parent is a file) fails; once the way is
// clear the next save writes everything that was pending.
TEST_F(DomainFileTest, AFailedSaveIsReturnedAndLoggedAndTheNextSaveWritesEverything) {
    write(base / "blocked", "a file, not a folder");
    const fs::path blockedFolder = base / "blocked" / "settings";
    platform::log::SystemLog::shared().clearCaptured();
    auto store = std::make_unique<UserDefaults>("com.test.app", blockedFolder);
    EXPECT_TRUE(store->set("first", 1));
    EXPECT_FALSE(store->synchronize());
    const auto errors = testsupport::loggedTexts();
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors.back().find("Not a directory (20)"), std::string::npos)
        << errors.back(); // ENOTDIR
    fs::remove(base / "blocked");
    EXPECT_TRUE(store->set("second", 2));
    EXPECT_TRUE(store->synchronize());
    store.reset();
    auto reopened = std::make_unique<UserDefaults>("com.test.app", blockedFolder);
    EXPECT_EQ(reopened->object("first"), PlistValue(1));
    EXPECT_EQ(reopened->object("second"), PlistValue(2));
}

// A file that is there but cannot be read (here: a folder in its place, as an I/O error would
// leave it) is neither moved aside nor saved over; once readable, its values are kept under
// the ones written since.
TEST_F(DomainFileTest, AReadErrorNeverCostsTheFile) {
    fs::create_directories(appFile);
    auto store = open();
    EXPECT_TRUE(fs::is_directory(appFile));
    EXPECT_FALSE(fs::exists(appFile.string() + ".bad"));
    store->set("new", 1);
    EXPECT_FALSE(store->synchronize());
    EXPECT_TRUE(fs::is_directory(appFile));
    fs::remove(appFile);
    write(appFile, R"({"old": "kept", "new": 0})");
    EXPECT_TRUE(store->synchronize());
    auto reopened = open();
    EXPECT_EQ(reopened->object("old"), PlistValue("kept"));
    EXPECT_EQ(reopened->object("new"), PlistValue(1));
}

// A file cut short while the program runs (a hand edit saved half way) is moved aside by the
// next save, and every value the program holds goes in its place, not its changes alone: with
// nothing of the file's left to write them over, the values it did not change would be lost.
// Behind a link, the link is moved aside and the cut file stays whole at its end.
TEST_F(DomainFileTest, ASaveOverAFileThatNoLongerParsesKeepsEveryValueTheProgramHolds) {
    const std::string whole =
        R"({"launchCount": 3, "useOnlyOverlay": true, "hideMenubarIcon": true})";
    const std::string cut = R"({"launchCount": 3, "useOnlyOverlay": true, "hideMe)";
    for (const bool link : {false, true}) {
        fs::remove_all(base);
        fs::path file = appFile;
        if (link) {
            file = linkToFileHolding(whole);
        } else {
            write(file, whole);
        }
        auto store = open();
        write(file, cut);
        platform::log::SystemLog::shared().clearCaptured();
        store->set("adaptLuminance", true);
        EXPECT_TRUE(store->synchronize()) << link;

        EXPECT_EQ(open()->dictionaryRepresentation(),
                  (PlistValue::Dictionary{{"launchCount", 3},
                                          {"useOnlyOverlay", true},
                                          {"hideMenubarIcon", true},
                                          {"adaptLuminance", true}}))
            << link;
        EXPECT_EQ(read(appFile.string() + ".bad"), cut) << link;
        const auto errors = testsupport::loggedTexts();
        ASSERT_EQ(errors.size(), 1u) << link;
        // Behind a link, the log says the link moved and where the file it leads to stays.
        const std::string moved = link ? "the link moved to " + appFile.string() +
                                             ".bad (it leads to " + file.string() +
                                             ", which stays as it is)"
                                       : "moved to " + appFile.string() + ".bad";
        EXPECT_NE(errors[0].find(moved), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find("this program's settings written in its place"), std::string::npos)
            << errors[0];
    }
}

// A file that stops parsing after the program's last save (a hand edit saved half way, then
// quit) is moved aside at the end, by the same two reads as a load, and every value the program
// holds goes in its place, so that the next start loses none. Over a file that parses, however it
// differs from what the program holds, or where there is none, the end writes nothing.
TEST_F(DomainFileTest, TheEndPutsEveryValueInThePlaceOfAFileGoneBadAndWritesNothingElse) {
    const std::string whole = R"({"launchCount": 3, "hideMenubarIcon": true})";
    const std::string cut = R"({"launchCount": 3, "hideMe)";
    const std::string edited = R"({"launchCount": 7})";
    struct Case {
        const char* what;
        std::optional<std::string> left; // the file after the last save; none: removed
        std::vector<std::string> files;
        PlistValue::Dictionary next; // what the next start reads
    };
    const std::vector<Case> cases{
        {"cut short",
         cut,
         {"com.test.app.json", "com.test.app.json.bad"},
         {{"launchCount", 3}, {"hideMenubarIcon", true}, {"adaptLuminance", true}}},
        {"edited by hand", edited, {"com.test.app.json"}, {{"launchCount", 7}}},
        {"removed", std::nullopt, {}, {}},
    };
    for (const auto& c : cases) {
        fs::remove_all(base);
        write(appFile, whole);
        auto store = open();
        store->set("adaptLuminance", true);
        ASSERT_TRUE(store->synchronize()) << c.what;
        if (c.left) {
            write(appFile, *c.left);
        } else {
            fs::remove(appFile);
        }
        const auto before = platform::runtime::ItemState::of(AT_FDCWD, appFile.string());
        EXPECT_TRUE(store->synchronizeAtEnd()) << c.what;
        EXPECT_EQ(filesInFolder(), c.files) << c.what;
        if (c.left == edited) {
            EXPECT_EQ(platform::runtime::ItemState::of(AT_FDCWD, appFile.string()), before)
                << c.what << ": written at the end";
        } else if (c.left == cut) {
            EXPECT_EQ(read(appFile.string() + ".bad"), cut) << c.what;
        }
        store.reset();
        EXPECT_EQ(open()->dictionaryRepresentation(), c.next) << c.what;
    }
}

// Another program holding the settings folder's lock for as long as it lives, and the steps of
// the lock and of the reads that the store reaches meanwhile. A wait for the lock runs out at its
// first turn (its deadline passes then), so that no test waits out the patience.
class LockHeldElsewhere {
public:
    explicit LockHeldElsewhere(const fs::path& folder)
        : held_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        EXPECT_EQ(::flock(held_.get(), LOCK_EX | LOCK_NB), 0) << folder;
    }
    std::atomic<int> busy = 0, givingUp = 0, reads = 0;

private:
    platform::runtime::FileDescriptor held_;
    const StepHook<FolderLock::Step> lock_{[this](FolderLock::Step step) {
        ++(step == FolderLock::Step::busy ? busy : givingUp);
        return step == FolderLock::Step::busy ? ETIMEDOUT : 0;
    }};
    const StepHook<DomainFile::Step> file_{[this](DomainFile::Step step) {
        reads += step == DomainFile::Step::reading;
        return 0;
    }};
};

// At the end, the file of a domain with nothing to save is checked without the folder's lock,
// which another program may hold for long: only a file that no longer parses needs it. A file
// as the program last read or wrote it, or none, is not even read, however large it is.
TEST_F(DomainFileTest, TheEndReadsOnlyAChangedFileAndWaitsForNoLockOverOneThatParses) {
    const fs::path globalFile = folder / ".GlobalPreferences.json";
    struct Case {
        const char* what;
        std::function<void(UserDefaults&)> since; // after the start, before the end
        int reads;
    };
    const std::vector<Case> cases{
        {"as read at the start", [](UserDefaults&) {}, 0},
        {"as this program saved it",
         [](UserDefaults& store) {
             store.set("launchCount", 4);
             store.setFromAnotherProcess(UserDefaults::Domain::Global, "fnState", false);
             EXPECT_TRUE(store.synchronize());
         },
         0},
        {"removed",
         [&](UserDefaults&) {
             fs::remove(appFile);
             fs::remove(globalFile);
         },
         0},
        {"edited by hand, and it parses",
         [&](UserDefaults&) { write(appFile, R"({"launchCount": 70})"); }, 1},
    };
    for (const auto& c : cases) {
        fs::remove_all(base);
        write(appFile, R"({"launchCount": 3})");
        write(globalFile, R"({"fnState": true})");
        auto store = open();
        c.since(*store);
        const LockHeldElsewhere other(folder);
        EXPECT_TRUE(store->synchronizeAtEnd()) << c.what;
        EXPECT_EQ(other.busy + other.givingUp, 0) << c.what << ": waited for the lock";
        EXPECT_EQ(other.reads, c.reads) << c.what;
    }
}

// All the saves of the end together wait for the folders' locks at most one patience: once it
// has run out (here at the first turn of the first wait), the other domain's save tries the lock
// once and goes on without it. Both files are still put right: each gone bad has every value in
// its place, and each change is saved.
TEST_F(DomainFileTest, TheEndWaitsForTheLockOnePatienceInAll) {
    const fs::path globalFile = folder / ".GlobalPreferences.json";
    const struct Case {
        const char* what;
        bool goneBad; // else each domain has a change to save
    } cases[] = {{"both files gone bad", true}, {"a change to save in each", false}};
    for (const auto& c : cases) {
        fs::remove_all(base);
        write(appFile, R"({"launchCount": 3})");
        write(globalFile, R"({"fnState": true})");
        auto store = open();
        if (c.goneBad) {
            write(appFile, R"({"launchCount": 3)");
            write(globalFile, R"({"fnState": tr)");
        } else {
            store->set("launchCount", 4);
            store->setFromAnotherProcess(UserDefaults::Domain::Global, "fnState", false);
        }
        {
            const LockHeldElsewhere other(folder);
            EXPECT_TRUE(store->synchronizeAtEnd()) << c.what;
            EXPECT_EQ(other.busy, 1) << c.what;
            EXPECT_EQ(other.givingUp, 2) << c.what;
        }
        store.reset();
        const auto reopened = open();
        EXPECT_EQ(reopened->object(UserDefaults::Domain::Application, "launchCount"),
                  PlistValue(c.goneBad ? 3 : 4))
            << c.what;
        EXPECT_EQ(reopened->object(UserDefaults::Domain::Global, "fnState"), PlistValue(c.goneBad))
            << c.what;
    }
}

// What the end cannot save is lost with the program: where the file cannot be read (a folder in
// its place), since the start or only since the last save, the end says that the changes could
// not be saved and names the file, never that they are kept in memory.
TEST_F(DomainFileTest, TheEndSaysWhichFileItCouldNotSaveTheChangesTo) {
    for (const bool sinceTheStart : {true, false}) {
        fs::remove_all(base);
        if (sinceTheStart) {
            fs::create_directories(appFile);
        } else {
            write(appFile, R"({"launchCount": 3})");
        }
        auto store = open();
        if (!sinceTheStart) {
            fs::remove(appFile);
            fs::create_directories(appFile);
        }
        store->set("launchCount", 4);
        platform::log::SystemLog::shared().clearCaptured();
        EXPECT_FALSE(store->synchronizeAtEnd()) << sinceTheStart;
        const auto errors = testsupport::loggedTexts();
        const auto says = [&](const std::string& what) {
            return std::any_of(errors.begin(), errors.end(), [&](const std::string& error) {
                return error.find(appFile.string()) != std::string::npos &&
                       error.find(what) != std::string::npos;
            });
        };
        EXPECT_TRUE(says("changes could not be saved")) << sinceTheStart;
        EXPECT_FALSE(says("kept in memory")) << sinceTheStart;
    }
}

// The save that moves a bad file's link aside writes where the link stood, in a folder of its
// own: it takes that folder's lock as well, which every save into it takes.
TEST_F(DomainFileTest, ASaveInPlaceOfALinkTakesTheLockOfTheLinksFolder) {
    const fs::path linked = linkToFileHolding(R"({"kept": true})");
    auto store = open();
    write(linked, "cut {");
    store->set("k", 1);
    const platform::runtime::FileDescriptor held(::open(folder.c_str(), O_RDONLY | O_DIRECTORY));
    ASSERT_EQ(::flock(held.get(), LOCK_EX), 0);
    platform::log::SystemLog::shared().clearCaptured();
    EXPECT_TRUE(store->synchronize());
    const auto errors = testsupport::loggedTexts();
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors[0].find("another program has held the settings folder " + folder.string()),
              std::string::npos)
        << errors[0];
}

// Integers beyond a signed 64-bit one that this program never changed go back as they stood.
TEST_F(DomainFileTest, IntegersNobodyChangedAreSavedAsTheyStood) {
    write(appFile, R"({"u2": 12345678901234567891, "u3": 18446744073709551615})");
    auto store = open();
    store->set("other", 1);
    EXPECT_TRUE(store->synchronize());
    const auto text = read(appFile);
    EXPECT_NE(text.find(R"("u2": 12345678901234567891,)"), std::string::npos) << text;
    EXPECT_NE(text.find(R"("u3": 18446744073709551615)"), std::string::npos) << text;
}

// Runs the work at one step of the store's reads and saves, for its life: each time the step is
// reached, or only the nth time.
class Meanwhile {
public:
    Meanwhile(DomainFile::Step at, std::function<void()> work, int nth = 0)
        : hook_([this, at, nth, work = std::move(work)](DomainFile::Step step) {
              if (step == at && (++reached_ == nth || nth == 0)) {
                  work();
              }
              return 0;
          }) {}

private:
    int reached_ = 0;
    StepHook<DomainFile::Step> hook_;
};

// Only the file found bad is moved aside: a file put in its place between the read and the
// move (a hand edit saved just then) is put back and read in turn, and one that keeps changing
// is left as it is.
TEST_F(DomainFileTest, OnlyTheFileFoundBadIsMovedAside) {
    const std::string good = R"({"kept": 1})";
    int edits = 0;
    const auto replaceBy = [&](const std::string& text) {
        write(base / "edited", text);
        fs::rename(base / "edited", appFile);
    };
    struct Case {
        const char* what;
        std::function<void()> meanwhile;
        std::optional<std::string> left; // the settings file's text then; none: no file
        std::optional<PlistValue> kept;
        size_t errors;
    };
    const std::vector<Case> cases{
        {"replaced by a good file", [&] { replaceBy(good); }, good, PlistValue(1), 0},
        {"rewritten in place", [&] { write(appFile, good); }, good, PlistValue(1), 0},
        {"removed", [&] { fs::remove(appFile); }, std::nullopt, std::nullopt, 0},
        {"replaced by another bad file each time",
         [&] { replaceBy("bad " + std::to_string(++edits)); }, "bad 3", std::nullopt, 1},
    };
    for (const auto& c : cases) {
        fs::remove_all(base);
        write(appFile, "bad");
        platform::log::SystemLog::shared().clearCaptured();
        {
            const Meanwhile meanwhile(DomainFile::Step::movingAside, c.meanwhile);
            EXPECT_EQ(open()->object("kept"), c.kept) << c.what;
        }
        EXPECT_EQ(testsupport::loggedTexts().size(), c.errors) << c.what;
        EXPECT_EQ(filesInFolder(), c.left ? std::vector<std::string>{"com.test.app.json"}
                                          : std::vector<std::string>{})
            << c.what;
        if (c.left) {
            EXPECT_EQ(read(appFile), *c.left) << c.what;
        }
    }
}

// Another program rewriting the settings file in place, as a shell's `>` does: it empties the
// file, then writes through the descriptor it holds, into the file wherever that lies by then.
class InPlaceRewrite {
public:
    explicit InPlaceRewrite(const fs::path& file)
        : file_(platform::runtime::openRegularFileForWriting(file.string())) {
        EXPECT_TRUE(file_) << file;
    }
    void write(const std::string& text) {
        EXPECT_TRUE(platform::runtime::writeAll(file_.get(), text));
    }

private:
    platform::runtime::FileDescriptor file_;
};

// A file that does not parse is read once more, a pause later: a shell's `>` that rewrites it
// leaves it empty or cut short until the command behind it has written. Here the file is so at
// the first read and whole by the second, and nothing changes after that: the writer writes only
// as the second read begins (or, where none comes, once the store is open), so nothing before it,
// the check at a move aside included, could see the file whole. The second read comes at least
// the pause after the first: that is the writer's time. Only a file that still fails, unchanged,
// is moved aside; one that keeps changing is left as it is for now.
TEST_F(DomainFileTest, AFileIsMovedAsideOnlyWhenASecondReadFindsItBadAndUnchanged) {
    const std::string whole = R"({"theirs": 2, "kept": 1})";
    const std::string cut = R"({"theirs": 2, "ke)";
    enum class ByTheSecondRead { written, leftSo, writtenFurther };
    struct Case {
        const char* what;
        std::string first; // the file at the first read
        ByTheSecondRead then;
        std::optional<PlistValue> theirs; // what the store then reads
        std::vector<std::string> files;
    };
    const std::vector<Case> cases{
        {"emptied, then written",
         "",
         ByTheSecondRead::written,
         PlistValue(2),
         {"com.test.app.json"}},
        {"cut short, then written",
         cut,
         ByTheSecondRead::written,
         PlistValue(2),
         {"com.test.app.json"}},
        {"cut short, and left so",
         cut,
         ByTheSecondRead::leftSo,
         std::nullopt,
         {"com.test.app.json.bad"}},
        {"still being written at every read",
         cut,
         ByTheSecondRead::writtenFurther,
         std::nullopt,
         {"com.test.app.json"}},
    };
    using Clock = std::chrono::steady_clock;
    for (const auto& c : cases) {
        fs::remove_all(base);
        write(appFile, whole);
        InPlaceRewrite otherProgram(appFile);
        otherProgram.write(c.first);
        std::vector<Clock::time_point> reads;
        platform::log::SystemLog::shared().clearCaptured();
        {
            const StepHook<DomainFile::Step> meanwhile([&](DomainFile::Step step) {
                if (step != DomainFile::Step::reading) {
                    return 0;
                }
                reads.push_back(Clock::now());
                if (c.then == ByTheSecondRead::written && reads.size() == 2) {
                    otherProgram.write(whole.substr(c.first.size()));
                } else if (c.then == ByTheSecondRead::writtenFurther) {
                    otherProgram.write(" ");
                }
                return 0;
            });
            EXPECT_EQ(open()->object("theirs"), c.theirs) << c.what;
        }
        if (c.then == ByTheSecondRead::written && reads.size() < 2) {
            otherProgram.write(whole.substr(c.first.size())); // its command ends all the same
        }
        EXPECT_EQ(filesInFolder(), c.files) << c.what;
        EXPECT_EQ(testsupport::loggedTexts().size(), c.theirs ? 0u : 1u) << c.what;
        if (c.then == ByTheSecondRead::leftSo) {
            EXPECT_EQ(read(appFile.string() + ".bad"), c.first) << c.what;
        }
        ASSERT_GE(reads.size(), 2u) << c.what;
        EXPECT_GE(reads[1] - reads[0], DomainFile::secondReadAfter) << c.what;
    }
}

// A save that reads the file while another program rewrites it in place writes its changes over
// what that program wrote: nothing of either goes aside.
TEST_F(DomainFileTest, ASaveThatCatchesARewriteInProgressKeepsBothProgramsChanges) {
    const std::string whole = R"({"theirs": 2, "kept": 1})";
    for (const std::string caught : {"", R"({"theirs": 2, "ke)"}) {
        fs::remove_all(base);
        write(appFile, R"({"kept": 1})");
        auto store = open();
        store->set("ours", 3);
        InPlaceRewrite otherProgram(appFile);
        otherProgram.write(caught);
        platform::log::SystemLog::shared().clearCaptured();
        {
            const Meanwhile atTheSecondRead(
                DomainFile::Step::reading, [&] { otherProgram.write(whole.substr(caught.size())); },
                2);
            EXPECT_TRUE(store->synchronize()) << caught;
        }
        EXPECT_EQ(open()->dictionaryRepresentation(),
                  (PlistValue::Dictionary{{"kept", 1}, {"theirs", 2}, {"ours", 3}}))
            << caught;
        EXPECT_EQ(filesInFolder(), std::vector<std::string>{"com.test.app.json"}) << caught;
        EXPECT_EQ(testsupport::loggedTexts(), std::vector<std::string>{}) << caught;
    }
}

// A load moves a bad file aside under the lock every save takes. Here the file changed between
// the last read and the move (a fixed copy put in its place), so it goes back: another
// program's save that comes while it lies aside waits for the lock, then writes over the file
// put back, and neither the fixed copy nor that save is stranded aside.
TEST_F(DomainFileTest, ALoadMovesAFileAsideUnderTheLockSavesTake) {
    write(appFile, "bad {");
    std::mutex mutex;
    std::condition_variable changed;
    bool waiting = false, saved = false;
    const auto tell = [&](bool& what) {
        {
            const std::lock_guard lock(mutex);
            what = true;
        }
        changed.notify_all();
    };
    std::thread other;
    const StepHook<FolderLock::Step> watch([&](FolderLock::Step step) {
        if (step == FolderLock::Step::givingUp) {
            return EAGAIN; // however long the load takes on a loaded machine
        }
        tell(waiting);
        return 0;
    });
    const StepHook<DomainFile::Step> meanwhile([&](DomainFile::Step step) {
        if (step == DomainFile::Step::movingAside) {
            write(base / "fixed", R"({"kept": 1})");
            fs::rename(base / "fixed", appFile);
        } else if (step == DomainFile::Step::movedAside) {
            other = std::thread([&] {
                DomainPatch patch;
                patch.setKey("theirs", PlistValue(2));
                DomainFile(appFile).save(patch, [] {
                    return PlistValue::Dictionary{{"theirs", 2}};
                });
                tell(saved);
            });
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return waiting || saved; });
        }
        return 0;
    });
    auto store = open();
    ASSERT_TRUE(other.joinable()) << "the file was never moved aside";
    other.join();
    EXPECT_EQ(store->object("kept"), PlistValue(1));
    EXPECT_EQ(open()->dictionaryRepresentation(),
              (PlistValue::Dictionary{{"kept", 1}, {"theirs", 2}}));
    EXPECT_EQ(filesInFolder(), std::vector<std::string>{"com.test.app.json"});
}

// A save that moved a bad file aside and could not write the whole copy in its place (a full
// disk) owes it: the next save writes every value the program holds, not only its changes since,
// over whatever stands there by then (here another program's save into the empty place).
TEST_F(DomainFileTest, AWholeCopyThatFailedToLandIsWrittenByTheNextSave) {
    write(appFile, R"({"launchCount": 3, "hideMenubarIcon": true})");
    auto store = open();
    write(appFile, "cut {");
    store->set("adaptLuminance", true);
    {
        const StepHook<DomainFile::Step> diskFull(
            [](DomainFile::Step step) { return step == DomainFile::Step::writing ? ENOSPC : 0; });
        EXPECT_FALSE(store->synchronize());
    }
    EXPECT_EQ(filesInFolder(), std::vector<std::string>{"com.test.app.json.bad"});
    DomainPatch theirs;
    theirs.setKey("theirs", PlistValue(2));
    ASSERT_TRUE(DomainFile(appFile).save(theirs, [] { return PlistValue::Dictionary{}; }));
    store->set("useOnlyOverlay", true);
    EXPECT_TRUE(store->synchronize());
    EXPECT_EQ(open()->dictionaryRepresentation(), (PlistValue::Dictionary{{"launchCount", 3},
                                                                          {"hideMenubarIcon", true},
                                                                          {"adaptLuminance", true},
                                                                          {"useOnlyOverlay", true},
                                                                          {"theirs", 2}}));
}

TEST_F(DomainFileTest, EveryFileMovedAsideIsKept) {
    for (const char* bad : {"first broken", "second broken", "third broken"}) {
        write(appFile, bad);
        open();
    }
    EXPECT_EQ(filesInFolder(),
              (std::vector<std::string>{"com.test.app.json.bad", "com.test.app.json.bad-2",
                                        "com.test.app.json.bad-3"}));
    EXPECT_EQ(read(appFile.string() + ".bad"), "first broken");
    EXPECT_EQ(read(appFile.string() + ".bad-3"), "third broken");
}

// Files that once crashed every start (a recursive reader) or took hundreds of megabytes: the
// store starts on its defaults with the file moved aside.
TEST_F(DomainFileTest, AFileTooDeepOrTooLargeIsMovedAsideAndTheStoreStarts) {
    const std::vector<std::pair<const char*, std::string>> cases{
        {"nested 20000 deep", std::string(20000, '[') + std::string(20000, ']')},
        {"beyond the size limit",
         R"({"a": ")" + std::string(StoreLimits::maxFileBytes, 'x') + R"("})"},
    };
    for (const auto& [what, text] : cases) {
        fs::remove_all(folder);
        write(appFile, text);
        auto store = open();
        store->registerDefault("launchCount", 0);
        EXPECT_EQ(store->object("launchCount"), PlistValue(0)) << what;
        EXPECT_EQ(filesInFolder(), std::vector<std::string>{"com.test.app.json.bad"}) << what;
        store->set("launchCount", 1);
        EXPECT_TRUE(store->synchronize()) << what;
    }
}

TEST_F(DomainFileTest, ABadEntryCostsThatEntryAndTheFileStays) {
    write(appFile, R"({"good": 1, "bad": {"$data": "zz"}})");
    platform::log::SystemLog::shared().clearCaptured();
    auto store = open();
    EXPECT_EQ(store->object("good"), PlistValue(1));
    EXPECT_FALSE(store->object("bad"));
    EXPECT_EQ(filesInFolder(), std::vector<std::string>{"com.test.app.json"});
    const auto errors = testsupport::loggedTexts();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors.front().find("\"bad\""), std::string::npos);
}

// Lets go of a reader that waits on a FIFO: a second from now, unless the test is done by
// then, it opens the FIFO for writing once, so a reader blocked in its open returns. Whether
// it had to is the test's answer.
class FifoRescue {
public:
    explicit FifoRescue(fs::path fifo) : fifo_(std::move(fifo)) {}
    ~FifoRescue() { finish(); }
    // True when a reader was waiting on the FIFO.
    bool finish() {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        doneChanged_.notify_all();
        if (thread_.joinable())
            thread_.join();
        return rescued_;
    }

private:
    void rescue() {
        std::unique_lock lock(mutex_);
        if (doneChanged_.wait_for(lock, std::chrono::seconds(1), [this] { return done_; })) {
            return;
        }
        const int fd = ::open(fifo_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) { // only a waiting reader lets a writer in without blocking
            rescued_ = true;
            ::close(fd);
        }
    }

    fs::path fifo_;
    std::mutex mutex_;
    std::condition_variable doneChanged_;
    bool done_ = false;
    bool rescued_ = false;
    std::thread thread_{[this] { rescue(); }};
};

// What is not a regular file is never waited on nor read: the store starts at once, says why,
// keeps its changes in memory and leaves the thing where it is.
TEST_F(DomainFileTest, ASettingsFileThatIsNoRegularFileIsRefusedAtOnce) {
    const fs::path pipe = base / "pipe";
    struct Case {
        const char* what;
        fs::path target; // what the settings file is or points to
        bool link;
    } cases[] = {
        {"a FIFO", appFile, false},
        {"a link to a FIFO", pipe, true},
        {"a link to /dev/zero", "/dev/zero", true},
    };
    for (const auto& c : cases) {
        fs::remove_all(folder);
        fs::remove(pipe);
        fs::create_directories(folder);
        const bool fifo = c.target != "/dev/zero";
        if (fifo) {
            ASSERT_EQ(::mkfifo(c.target.c_str(), 0600), 0) << c.what;
        }
        if (c.link) {
            fs::create_symlink(c.target, appFile);
        }
        platform::log::SystemLog::shared().clearCaptured();
        FifoRescue rescue(fifo ? c.target : fs::path());
        auto store = open();
        EXPECT_FALSE(rescue.finish()) << c.what << ": the start waited for a writer";
        const auto errors = testsupport::loggedTexts();
        ASSERT_FALSE(errors.empty()) << c.what;
        EXPECT_NE(errors.front().find("is not a regular file"), std::string::npos)
            << c.what << ": " << errors.front();
        EXPECT_TRUE(store->set("k", 1));
        EXPECT_FALSE(store->synchronize()) << c.what;
        EXPECT_EQ(store->object("k"), PlistValue(1)) << c.what; // kept in memory
        EXPECT_EQ(fs::is_symlink(appFile), c.link) << c.what;
        EXPECT_EQ(fs::status(appFile).type(), fs::status(c.target).type()) << c.what;
    }
}

} // namespace
