/*
 * Checks bundle metadata helpers and running-application lookups against SimulatedApplications,
 * which holds registered bundles, process details and activation policies and counts how often
 * each was queried, so tests verify caching as well as results. The simulated services and
 * workspace are shared singletons that persist between tests, so each test uses its own process
 * identifiers and removes the apps it launches. Bundle tests cover name, UI-element flag and icon
 * lookup, including the generic icon fallback; the rest cover memo keys, activation policy, bundle
 * and name lookup, and whether an app predates a file's change.
 */
#include "foundation/RunningApplications.hpp"

#include "TemporaryFolder.hpp"
#include "platform/apps/GenericApplicationIcon.hpp"
#include "platform/sim/SimulatedApplications.hpp"

#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace kelvara {
namespace {

using platform::apps::ActivationPolicy;
using platform::apps::ProcessDetails;
using platform::render::Image;
using platform::render::Pixel;
using platform::sim::SimulatedApplications;

// Sizes are compared first so the pixel loops never read out of range; used to tell whether an
// icon is exactly the generic one.
bool samePixels(const Image& a, const Image& b) {
    if (a.pixelWidth() != b.pixelWidth() || a.pixelHeight() != b.pixelHeight()) {
        return false;
    }
    for (int y = 0; y < a.pixelHeight(); ++y) {
        for (int x = 0; x < a.pixelWidth(); ++x) {
            if (a.pixel(x, y) != b.pixel(x, y)) {
                return false;
            }
        }
    }
    return true;
}

// CFBundleName wins only when it is a string; a number falls back to the executable's file name
// without its extension, and with no executable to the folder name, where even My.app.app yields
// My.
TEST(Bundles, NameFallsBackToTheExecutableThenTheFolder) {
    struct Case {
        Bundle bundle;
        std::string name;
    } cases[] = {
        {{"/Applications/Viewer.app", {{"CFBundleName", "Picture Viewer"}}, "/x/Viewer"},
         "Picture Viewer"},
        {{"/Applications/Viewer.app", {{"CFBundleName", 3}}, "/x/Contents/MacOS/Viewer.bin"},
         "Viewer"},
        {{"/Applications/Viewer.app", {}, std::nullopt}, "Viewer"},
        {{"/Applications/My.app.app", {}, std::nullopt}, "My"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(bundleName(c.bundle), c.name) << c.bundle.path;
    }
}

// Only a real boolean true counts; the string "YES" and a missing key both give false.
TEST(Bundles, UIElementOnlyForABooleanTrue) {
    EXPECT_TRUE(bundleIsUIElement({"/a.app", {{"LSUIElement", true}}, {}}));
    EXPECT_FALSE(bundleIsUIElement({"/a.app", {{"LSUIElement", false}}, {}}));
    EXPECT_FALSE(bundleIsUIElement({"/a.app", {{"LSUIElement", "YES"}}, {}}));
    EXPECT_FALSE(bundleIsUIElement({"/a.app", {}, {}}));
}

// A red picture with one blue pixel at (3, 5), so a resized, flipped or wrong image would fail;
// the icon name has no extension yet must find Viewer.png under Contents/Resources of a registered
// bundle.
TEST(Bundles, TheIconIsThePictureTheBundleNames) {
    testing::TemporaryFolder folder;
    const auto viewer = folder / "Viewer.app";
    std::filesystem::create_directories(viewer + "/Contents/Resources");
    Image picture(16, 12);
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 16; ++x) {
            picture.setPixel(x, y, {200, 30, 40, 255});
        }
    }
    picture.setPixel(3, 5, {0, 0, 255, 255});
    ASSERT_TRUE(picture.writePNG(viewer + "/Contents/Resources/Viewer.png"));
    const Bundle bundle{viewer, {{"CFBundleIconFile", "Viewer"}}, std::nullopt};
    SimulatedApplications::shared().addBundle(bundle);
    const auto icon = bundleIcon(bundle);
    ASSERT_EQ(icon.pixelWidth(), 16);
    ASSERT_EQ(icon.pixelHeight(), 12);
    EXPECT_EQ(icon.pixel(0, 0), (Pixel{200, 30, 40, 255}));
    EXPECT_EQ(icon.pixel(3, 5), (Pixel{0, 0, 255, 255}));
}

TEST(Bundles, WithoutAPictureOfItsOwnTheIconIsTheGenericApplication) {
    testing::TemporaryFolder folder;
    const auto notAPicture = folder / "Notes.app";
    std::filesystem::create_directories(notAPicture + "/Contents/Resources");
    folder.write("Notes.app/Contents/Resources/Notes.icns", "not a picture");
    // Each case must fall back: no icon key, a named file that is absent, a file that does not
    // decode, a name climbing out of the bundle with "..", and a non-string key.
    const Bundle cases[] = {
        {folder / "Plain.app", {}, std::nullopt},
        {folder / "Missing.app", {{"CFBundleIconFile", "Missing"}}, std::nullopt},
        {notAPicture, {{"CFBundleIconFile", "Notes.icns"}}, std::nullopt},
        {folder / "Escape.app", {{"CFBundleIconFile", "../../Viewer"}}, std::nullopt},
        {folder / "Unknown.app", {{"CFBundleIconFile", 7}}, std::nullopt},
    };
    for (const auto& bundle : cases) {
        SimulatedApplications::shared().addBundle(bundle);
    }
    const Bundle unregistered{folder / "Elsewhere.app", {}, std::nullopt};
    const auto generic = platform::apps::genericApplicationIcon();
    // A tile of 32 points at twice the pixels, its corners left clear, a white window on it.
    ASSERT_EQ(generic.pixelWidth(), 64);
    EXPECT_EQ(generic.size().width, 32);
    EXPECT_EQ(generic.pixel(0, 0).alpha, 0);
    const auto tile = generic.pixel(8, 56), window = generic.pixel(32, 40);
    EXPECT_EQ(tile.alpha, 255);
    EXPECT_GT(tile.blue, tile.red);
    EXPECT_GT(window.red, 220);
    EXPECT_GT(window.blue, 220);
    for (const auto& bundle : cases) {
        EXPECT_TRUE(samePixels(bundleIcon(bundle), generic)) << bundle.path;
    }
    EXPECT_TRUE(samePixels(bundleIcon(unregistered), generic));
}

// Without a bundle identifier the key is the process id alone, otherwise the identifier and the id
// joined by a colon, so two launches of one app get different keys and a key for a process that is
// not running finds nothing.
TEST(RunningApplications, MemoKeysTellLaunchesApart) {
    EXPECT_EQ(memoKey({4242, std::nullopt, "Tool"}), "4242");
    EXPECT_EQ(memoKey({77, "com.example.viewer", "Viewer"}), "com.example.viewer:77");
    platform::appkit::Workspace::shared().launched({4243, "com.example.viewer", "Viewer"});
    EXPECT_EQ(runningApplicationWithMemoKey("com.example.viewer:4243")->processIdentifier, 4243);
    EXPECT_EQ(runningApplicationWithMemoKey("com.example.viewer:1"), std::nullopt);
    platform::appkit::Workspace::shared().terminated(4243);
}

// The second call is answered from a cache, so the policy is queried once; a process with no
// policy set counts as regular.
TEST(RunningApplications, ThePolicyIsAskedOncePerLaunch) {
    auto& simulated = SimulatedApplications::shared();
    simulated.setActivationPolicy(500, ActivationPolicy::accessory);
    const RunningApplication agent{500, "com.example.agent", "Agent"};
    EXPECT_FALSE(isRegularApp(agent));
    EXPECT_FALSE(isRegularApp(agent));
    EXPECT_EQ(simulated.policyQueries(500), 1);
    EXPECT_TRUE(isRegularApp({501, "com.example.app", "App"}));
}

// An empty localized name falls back to the bundle's name, a non-empty one is shown as is, and all
// three calls share one opening of the bundle.
TEST(RunningApplications, BundlesAndNamesComeFromTheBundleOpenedOnce) {
    auto& simulated = SimulatedApplications::shared();
    simulated.addBundle({"/Applications/Viewer.app", {}, "/Applications/Viewer.app/Viewer"});
    simulated.setDetails(600, ProcessDetails{"/Applications/Viewer.app", std::nullopt});
    simulated.setDetails(601, ProcessDetails{"/Applications/Gone.app", std::nullopt});
    const RunningApplication viewer{600, "com.example.viewer", ""};
    EXPECT_EQ(applicationName(viewer), "Viewer");
    EXPECT_EQ(applicationDisplayName(viewer), "Viewer");
    EXPECT_EQ(applicationDisplayName({600, "com.example.viewer", "Bildbetrachter"}),
              "Bildbetrachter");
    EXPECT_EQ(simulated.bundleOpenings("/Applications/Viewer.app"), 1);
    // A path that opens as no bundle is remembered too.
    EXPECT_EQ(applicationBundle({601, std::nullopt, ""}), std::nullopt);
    EXPECT_EQ(applicationBundle({601, std::nullopt, ""}), std::nullopt);
    EXPECT_EQ(simulated.bundleOpenings("/Applications/Gone.app"), 1);
    EXPECT_EQ(applicationName({602, std::nullopt, ""}), std::nullopt); // no bundle at all
}

// An app is up to date when the file is missing, when it launched after the file changed, or when
// its launch time is unknown, and stale when the file changed after launch.
TEST(RunningApplications, UpToDateUnlessTheFileChangedAfterLaunch) {
    testing::TemporaryFolder folder;
    const auto file = folder.write("settings.json", "{}");
    // Launch times are set relative to the real current time because the file just written carries
    // a real modification time.
    const auto now = static_cast<double>(time(nullptr));
    auto& simulated = SimulatedApplications::shared();
    simulated.setDetails(700, ProcessDetails{std::nullopt, now - 3600});
    simulated.setDetails(701, ProcessDetails{std::nullopt, now + 3600});
    const RunningApplication old{700, std::nullopt, "Old"}, fresh{701, std::nullopt, "Fresh"};
    EXPECT_TRUE(isUpToDate(old, folder / "missing"));
    EXPECT_TRUE(isUpToDate(fresh, file));
    EXPECT_TRUE(isUpToDate({702, std::nullopt, "Unknown launch"}, file));
    EXPECT_FALSE(isUpToDate(old, file));
    // UTIME_OMIT leaves the access time alone while the modification time moves to one minute ago.
    const timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(now) - 60, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    // An acknowledged date that differs from the file's current one does not help; only
    // acknowledging this exact time makes the old app count as up to date.
    acknowledgedModificationDates()[file] = now - 7200; // another change was acknowledged
    EXPECT_FALSE(isUpToDate(old, file));
    acknowledgedModificationDates()[file] = now - 60; // this very change was
    EXPECT_TRUE(isUpToDate(old, file));
}

} // namespace
} // namespace kelvara
