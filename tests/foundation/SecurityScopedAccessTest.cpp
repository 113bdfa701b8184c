/*
 * Tests the security-scoped access helpers against a simulated open panel, the user defaults store
 * and the simulated sandbox grants. The fixture makes two folders in a temporary folder and
 * scripts the panel's answers. It counts only the panels shown since it was built, by skipping
 * those already recorded at that moment. A panel choice is bookmarked into the defaults, either
 * under a key built from the path's SHA-1 digest or under a key the caller gives. Loading resolves
 * that bookmark and replaces it when it is stale. withSecurityScopedAccess runs an action inside
 * an open access, or asks with a panel when no bookmark exists.
 */
#include "foundation/SecurityScopedAccess.hpp"

#include "TemporaryFolder.hpp"
#include "foundation/Digests.hpp"
#include "platform/defaults/UserDefaults.hpp"
#include "platform/files/Bookmark.hpp"
#include "platform/files/SandboxGrants.hpp"
#include "platform/sim/SimulatedOpenPanel.hpp"
#include "tests/support/SettingsScope.hpp"

#include <filesystem>
#include <gtest/gtest.h>

namespace kelvara {
namespace {

using platform::defaults::UserDefaults;
using platform::sim::SimulatedOpenPanel;

class SecurityScopedAccessTest : public ::testing::Test {
protected:
    const testsupport::SettingsScope settings;
    SimulatedOpenPanel& panel = SimulatedOpenPanel::shared();
    testing::TemporaryFolder folder;
    // Members are initialized in declaration order, so folder exists before these paths are built;
    // SetUp then creates the two folders.
    std::string photos = folder / "photos";
    std::string music = folder / "music";

    void SetUp() override {
        std::filesystem::create_directory(photos);
        std::filesystem::create_directory(music);
    }
    bool stored(const std::string& key) { return UserDefaults::standard().object(key).has_value(); }
    // What the panels showed since the test began.
    std::vector<platform::files::OpenPanelRequest> panelsShown() const {
        auto all = panel.shown();
        // Drops the first shownBefore entries, which panels from earlier tests left in the shared
        // panel's record.
        all.erase(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(shownBefore));
        return all;
    }

    // Read when the fixture is constructed. This comes after panel is bound, because members
    // initialize in declaration order.
    const size_t shownBefore = panel.shown().size();
};

TEST_F(SecurityScopedAccessTest, AChosenFolderIsBookmarkedUnderItsPathsDigest) {
    panel.answerChoosing(photos);
    // The scripted answer is returned and bookmarked. The panel shown allows directories only and
    // carries the given message and prompt.
    EXPECT_EQ(askForDirectory("Pick a folder", "Use", folder.path()), photos);
    EXPECT_EQ(bookmarkKey(photos), sha1(photos) + "-BookmarkData");
    EXPECT_TRUE(stored(bookmarkKey(photos)));
    const auto shown = panelsShown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].message, "Pick a folder");
    EXPECT_EQ(shown[0].prompt, "Use");
    EXPECT_FALSE(shown[0].canChooseFiles);
    EXPECT_TRUE(shown[0].canChooseDirectories);
    // A later load finds it without a panel.
    EXPECT_EQ(loadBookmark(photos), photos);
    EXPECT_EQ(panelsShown().size(), 1u);
}

TEST_F(SecurityScopedAccessTest, CancellingStoresAndReturnsNothing) {
    panel.answerCancel();
    EXPECT_EQ(askForFile("Pick", "Open", folder.path()), std::nullopt);
    EXPECT_EQ(askForFile("Pick", "Open", folder.path()), std::nullopt); // no answer: cancelled
    // Neither cancelled ask stored a bookmark, so loading finds nothing and the digest key stays
    // absent.
    EXPECT_EQ(loadBookmark(photos), std::nullopt);
    EXPECT_FALSE(stored(bookmarkKey(photos)));
}

TEST_F(SecurityScopedAccessTest, AGivenKeyHoldsTheBookmark) {
    panel.answerChoosing(photos);
    // Given a key, the bookmark is stored under it instead of the digest key, and loading later
    // needs only that key, with no path.
    EXPECT_EQ(askForFile("Pick", "Open", folder.path(), "library"), photos);
    EXPECT_TRUE(stored("library"));
    EXPECT_FALSE(stored(bookmarkKey(photos)));
    EXPECT_EQ(loadBookmark(std::nullopt, "library"), photos);
}

TEST_F(SecurityScopedAccessTest, AMovedItemsStaleBookmarkIsReplacedOnLoad) {
    saveBookmark(photos, "library");
    const auto before = UserDefaults::standard().object("library");
    const auto renamed = folder / "pictures";
    // The stored bookmark still points at the moved folder. Loading resolves it to the new path
    // and, as the checks below show, writes a fresh bookmark over the old one.
    std::filesystem::rename(photos, renamed);
    EXPECT_EQ(loadBookmark(std::nullopt, "library"), renamed);
    EXPECT_NE(UserDefaults::standard().object("library"), before);
    // The fresh bookmark resolves without being stale.
    const auto fresh = UserDefaults::standard().object("library");
    // getIf yields null unless the stored object is Data holding bookmark bytes.
    const auto* data = fresh ? fresh->getIf<platform::defaults::Data>() : nullptr;
    ASSERT_NE(data, nullptr);
    EXPECT_FALSE(platform::files::resolveBookmark(data->bytes)->isStale);
}

TEST_F(SecurityScopedAccessTest, ABookmarkOfADeletedItemResolvesToNothing) {
    saveBookmark(photos);
    std::filesystem::remove(photos);
    EXPECT_EQ(loadBookmark(photos), std::nullopt);
    // A path that does not exist gets no bookmark at all.
    saveBookmark(folder / "never-there");
    EXPECT_FALSE(stored(bookmarkKey(folder / "never-there")));
}

TEST_F(SecurityScopedAccessTest, AccessRunsTheActionWithoutAPanelWhenBookmarked) {
    saveBookmark(photos);
    // While the action runs, exactly one access is open. The action's result, 7, passes straight
    // through, and the count is back to zero afterwards.
    const std::function<int(const std::string&)> action = [&](const std::string& path) {
        EXPECT_EQ(path, photos);
        EXPECT_EQ(platform::files::SandboxGrants::shared().openAccesses(), 1);
        return 7;
    };
    EXPECT_EQ(withSecurityScopedAccess(photos, "Allow access", action), 7);
    EXPECT_TRUE(panelsShown().empty());
    EXPECT_EQ(platform::files::SandboxGrants::shared().openAccesses(), 0);
}

TEST_F(SecurityScopedAccessTest, AccessAsksAndBookmarksTheUsersOtherChoice) {
    const std::function<std::string(const std::string&)> action = [](const std::string& path) {
        return path;
    };
    panel.answerChoosing(music);
    // With no bookmark for photos, a panel opens on photos with the given message and the fixed
    // prompt Choose. The user picks music, so the action runs on music and returns it.
    EXPECT_EQ(withSecurityScopedAccess(photos, "Allow access", action), music);
    ASSERT_EQ(panelsShown().size(), 1u);
    EXPECT_EQ(panelsShown()[0].message, "Allow access");
    EXPECT_EQ(panelsShown()[0].prompt, "Choose");
    EXPECT_EQ(panelsShown()[0].directory, photos);
    // The choice is bookmarked under its own path, so the folder asked for asks again.
    EXPECT_TRUE(stored(bookmarkKey(music)));
    // The panel has no answer left this time, so the second ask is cancelled and the result is
    // empty.
    EXPECT_EQ(withSecurityScopedAccess(photos, "Allow access", action), std::nullopt);
    EXPECT_EQ(panelsShown().size(), 2u);
}

TEST_F(SecurityScopedAccessTest, TheSandboxRefusesWhatWasNeverGranted) {
    // Nothing is granted yet, so starting access fails.
    EXPECT_FALSE(startAccessingSecurityScopedResource(photos));
    panel.answerChoosing(folder.path());
    ASSERT_TRUE(askForDirectory("Pick", "Use", "/"));
    EXPECT_TRUE(startAccessingSecurityScopedResource(photos)); // inside the granted folder
    stopAccessingSecurityScopedResource(photos);
    // This sibling's path begins with the granted folder's path string and is still refused, so a
    // plain string-prefix match is not what grants access.
    EXPECT_FALSE(startAccessingSecurityScopedResource(folder.path() + "-other"));
}

} // namespace
} // namespace kelvara
