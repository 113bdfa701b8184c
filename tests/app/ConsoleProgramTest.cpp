#include "ProgramRun.hpp"
#include "platform/defaults/UserDefaults.hpp"

#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <sstream>
#include <sys/wait.h>

namespace {

// A script piped in gets only the program's answers on standard output: no greeting, no
// prompt, no log line; the desktop starts with its built-in display.
TEST(ConsoleProgram, APipedScriptGetsOnlyTheProgramsOwnOutput) {
    const auto errorFile = platform::defaults::UserDefaults::configurationFolder() / "stderr.txt";
    ProgramRun program(errorFile);
    ASSERT_TRUE(program.send("displays\nlog debug\nplug LG serial=5\nbogus\nquit\n"));
    program.waitForOutput("the end of the output, which never appears in it");
    const int status = program.wait();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const std::regex expected(
        R"(\d+ Built-in Retina Display \(built-in\): x=0 y=0 width=1512 height=982, calibrated
display \d+
unknown command: bogus \(try help\)
)");
    EXPECT_TRUE(std::regex_match(program.output(), expected)) << program.output();
    std::stringstream errors;
    errors << std::ifstream(errorFile).rdbuf();
    EXPECT_NE(errors.str().find("client session ended"), std::string::npos) << errors.str();
}

} // namespace
