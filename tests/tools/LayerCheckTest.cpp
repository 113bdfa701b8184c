/*
 * Runs the layer-check program as a child process on small trees written into a temporary folder
 * for each test, using the repository's layer table, and checks its exit status, its messages and
 * whether it leaves the stamp file. The fixture makes and removes the tree around each test.
 * check() builds the shell command, reads the combined output through a pipe and decodes the exit
 * status.
 */
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;

// status stays -1 when the pipe cannot be opened or the program does not end with a normal exit.
struct CheckResult {
    int status = -1;
    std::string output;
};

// The include check as the build runs it, on a tree of its own, with the repository's table.
class LayerCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Naming the tree after the test keeps the tests' trees apart, and remove_all first clears
        // one left by an earlier run.
        root = fs::path(::testing::TempDir()) /
               ("layer-check-" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(root);
        fs::create_directories(root);
    }
    void TearDown() override { fs::remove_all(root); }

    void write(const std::string& file, const std::string& text) {
        fs::create_directories((root / file).parent_path());
        std::ofstream(root / file) << text;
    }

    CheckResult check(const std::string& folder) {
        // Paths go in single quotes for the shell, and 2>&1 folds the program's errors into the
        // output read below.
        const std::string command = std::string(LAYER_CHECK_PROGRAM) + " --table '" + LAYER_TABLE +
                                    "' --root '" + root.string() + "' --stamp '" +
                                    (root / "stamp").string() + "' " + folder + " 2>&1";
        CheckResult run;
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe) {
            return run;
        }
        std::array<char, 256> buffer{};
        while (fgets(buffer.data(), buffer.size(), pipe)) {
            run.output += buffer.data();
        }
        const int status = pclose(pipe);
        // WIFEXITED is false when a signal ended the program, and that case also yields -1.
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return run;
    }

    fs::path root;
};

// A failing check exits with 1, reports the offending include at its line, counted from 1 (here
// 3), names only that file and leaves no stamp.
TEST_F(LayerCheckTest, APlatformFileIncludingTheEngineFailsTheCheck) {
    write("platform/runtime/Wrong.hpp", "#pragma once\n"
                                        "#include \"platform/runtime/Clock.hpp\"\n"
                                        "#include \"engine/DisplayManager.hpp\"\n");
    write("platform/runtime/Fine.hpp", "#include \"platform/runtime/Clock.hpp\"\n");
    const CheckResult run = check("platform");
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("platform/runtime/Wrong.hpp:3: error: platform/runtime may not "
                              "include \"engine/DisplayManager.hpp\""),
              std::string::npos)
        << run.output;
    EXPECT_EQ(run.output.find("Fine.hpp"), std::string::npos) << run.output;
    EXPECT_FALSE(fs::exists(root / "stamp"));
}

TEST_F(LayerCheckTest, IncludesDownTheLayersPassAndLeaveTheStamp) {
    write("engine/Display.cpp", "#include \"engine/Display.hpp\"\n"
                                "#include \"foundation/Dispatch.hpp\"\n"
                                "#include \"platform/displays/DisplayServices.hpp\"\n"
                                "#include <vector>\n"
                                "#include \"gtest/gtest.h\"\n");
    const CheckResult run = check("engine");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(fs::exists(root / "stamp"));
}

TEST_F(LayerCheckTest, AFileInAFolderTheTableDoesNotPlaceFailsTheCheck) {
    write("scratch/Note.cpp", "int x;\n");
    const CheckResult run = check("scratch");
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("scratch/Note.cpp:0: error: lies in no folder of the layer table"),
              std::string::npos)
        << run.output;
}

TEST_F(LayerCheckTest, AFolderNotMadeYetHasNothingToCheck) {
    const CheckResult run = check("app-frame");
    EXPECT_EQ(run.status, 0) << run.output;
}

} // namespace
