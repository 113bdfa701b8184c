/*
 * Starts the real program once per case through ProgramRun, passing one command-line argument, a
 * NOCTAVO_LOG value and a NOCTAVO_CONFIG_DIR inside the test's configuration folder. It then
 * checks the exit status and the start of standard output, and the start of the standard error
 * written to a file. SetUp builds the file, the folder and the symbolic links that the
 * settings-folder cases name, and TearDown removes them along with what a run created.
 */
#include "ProgramRun.hpp"
#include "platform/defaults/UserDefaults.hpp"
#include "tests/support/EnvironmentVariable.hpp"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/wait.h>
#include <utility>

namespace {

struct Start {
    const char* what;
    const char* argument;
    const char* logOutput; // NOCTAVO_LOG, or unset
    int status;
    // Compared as a prefix, so an empty string accepts any output.
    std::string output;      // the start of standard output
    std::string errorOutput; // the start of standard error
    // NOCTAVO_CONFIG_DIR, within the test's folder, where "file" is a regular file, "folder" a
    // folder, "to-file", "to-folder" and "to-nowhere" symbolic links to them and to nothing, and
    // "loop" a link to itself; or unset.
    const char* settingsFolder = nullptr;
};

// A failing case is named by its what alone instead of by the printed struct.
void PrintTo(const Start& start, std::ostream* os) {
    *os << start.what;
}

class CommandLine : public ::testing::TestWithParam<Start> {
protected:
    const std::filesystem::path folder = platform::defaults::UserDefaults::configurationFolder();
    // The program's standard error goes to this file, which is read back after the program ends.
    const std::filesystem::path errorFile = folder / "stderr.txt";
    // NOCTAVO_LOG as the case starts the program with, and as it was again afterwards.
    const testsupport::EnvironmentVariable logOutput{
        "NOCTAVO_LOG",
        GetParam().logOutput ? std::optional<std::string>(GetParam().logOutput) : std::nullopt};

    // Link name first, target second; the targets are relative, so each link resolves inside the
    // folder, and "nowhere" is never made.
    static constexpr std::pair<const char*, const char*> kLinks[] = {
        {"to-file", "file"}, {"to-folder", "folder"}, {"to-nowhere", "nowhere"}, {"loop", "loop"}};

    void SetUp() override {
        std::ofstream(folder / "file") << "not a folder";
        std::filesystem::create_directory(folder / "folder");
        for (const auto& [link, target] : kLinks) {
            std::filesystem::create_symlink(target, folder / link);
        }
    }
    void TearDown() override {
        std::filesystem::remove(errorFile);
        std::filesystem::remove(folder / "file");
        std::filesystem::remove_all(folder / "folder");
        // Removing a link deletes the link, not its target.
        for (const auto& link : kLinks) {
            std::filesystem::remove(folder / link.first);
        }
        // Made by the "new/settings" case, which expects the program to create the missing
        // folders.
        std::filesystem::remove_all(folder / "new");
    }
};

// Whatever the program is started with, it either runs or says why not and ends at once,
// naming what it refuses; asked for its usage, it shows it and ends well.
TEST_P(CommandLine, AStartIsTakenOrRefusedByName) {
    const auto& start = GetParam();
    ProgramRun program(errorFile.string(), start.argument, "",
                       start.settingsFolder ? (folder / start.settingsFolder).string() : "");
    program.closeInput();
    // The text sought never appears, so this waits until the output ends.
    program.waitForOutput("the end of the output, which never appears in it");
    const int status = program.wait();
    // Makes sure the program ended by exiting and not through a signal, so that WEXITSTATUS means
    // something.
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), start.status);
    EXPECT_EQ(program.output().substr(0, start.output.size()), start.output) << program.output();
    std::stringstream errors;
    errors << std::ifstream(errorFile).rdbuf();
    EXPECT_EQ(errors.str().substr(0, start.errorOutput.size()), start.errorOutput) << errors.str();
}

// Kept at namespace scope so that its c_str stays valid inside the parameters. It is 102
// characters long, and the message keeps only the first 64 ("--" and 62 x's) followed by "...".
const std::string kLongOption = "--" + std::string(100, 'x');

// Refusals end with status 2, while help and accepted starts end with 0. The folder messages are
// matched only up to "(got /" because the test folder's absolute path varies.
INSTANTIATE_TEST_SUITE_P(
    Program, CommandLine,
    ::testing::Values(
        Start{"help", "--help", nullptr, 0, "usage: noctavo [--empty] [--help]\n", ""},
        Start{"an unknown option", "--emtpy", nullptr, 2, "",
              "noctavo: unknown option --emtpy\nusage: noctavo [--empty] [--help]\n"},
        Start{"a long unknown option", kLongOption.c_str(), nullptr, 2, "",
              "noctavo: unknown option " + kLongOption.substr(0, 64) + "...\n"},
        Start{"an argument", "empty", nullptr, 2, "", "noctavo: unexpected argument empty\n"},
        Start{"an unknown log output", "--empty", "journal", 2, "",
              "noctavo: NOCTAVO_LOG must be syslog, or unset for standard error (got "
              "journal)\n"},
        Start{"an empty log output", "--empty", "", 0, "", ""},
        Start{"a settings folder that is a file", "--empty", nullptr, 2, "",
              "noctavo: NOCTAVO_CONFIG_DIR must name a folder, or a place for one (got /", "file"},
        Start{"a settings folder inside a file", "--empty", nullptr, 2, "",
              "noctavo: NOCTAVO_CONFIG_DIR must name a folder, or a place for one (got /",
              "file/settings"},
        Start{"a settings folder yet to be made", "--empty", nullptr, 0, "", "", "new/settings"},
        Start{"a settings folder that links to a folder", "--empty", nullptr, 0, "", "",
              "to-folder"},
        Start{"a settings folder that links to a file", "--empty", nullptr, 2, "",
              "noctavo: NOCTAVO_CONFIG_DIR must name a folder, or a place for one (got /",
              "to-file"},
        Start{"a settings folder that links to nothing", "--empty", nullptr, 2, "",
              "noctavo: NOCTAVO_CONFIG_DIR must name a folder, or a place for one (got /",
              "to-nowhere"},
        Start{"a settings folder inside a link to nothing", "--empty", nullptr, 2, "",
              "noctavo: NOCTAVO_CONFIG_DIR must name a folder, or a place for one (got /",
              "to-nowhere/settings"},
        Start{"a settings folder that is a loop of links", "--empty", nullptr, 2, "",
              "noctavo: NOCTAVO_CONFIG_DIR must name a folder, or a place for one (got /", "loop"}),
    [](const auto& info) {
        std::string name;
        for (const char c : std::string(info.param.what)) {
            // Test names may hold only letters, digits and underscores, so "an unknown option"
            // becomes "anunknownoption".
            if (std::isalnum(static_cast<unsigned char>(c)))
                name += c;
        }
        return name;
    });

} // namespace
