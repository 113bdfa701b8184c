#include "ProgramRun.hpp"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Where the README's examples of console input begin; the indented blocks before it are
// shell commands.
constexpr const char* kConsoleSection = "## Driving the simulated desktop";

struct Example {
    size_t firstLine = 0; // in the README, from 1
    std::vector<std::string> lines;
};

void PrintTo(const Example& example, std::ostream* os) {
    *os << "README line " << example.firstLine;
}

// Every indented block from the console section on, as it stands in the README.
std::vector<Example> consoleExamples(std::istream& readme) {
    std::vector<Example> examples;
    bool inSection = false;
    bool inBlock = false;
    size_t number = 0;
    for (std::string line; std::getline(readme, line);) {
        ++number;
        inSection = inSection || line == kConsoleSection;
        const bool indented = line.starts_with("    ");
        if (!inSection || (!indented && !line.empty())) {
            inBlock = false;
            continue;
        }
        if (indented && !inBlock) {
            examples.push_back({number, {}});
            inBlock = true;
        }
        if (inBlock) {
            examples.back().lines.push_back(line);
        }
    }
    return examples;
}

// The command a console line runs: its first word, unless the line is blank or a comment.
std::string commandOf(const std::string& line) {
    std::istringstream words(line);
    std::string first;
    words >> first;
    return first.starts_with("#") ? "" : first;
}

// The console's answer to a line that does not name a command: it marks where the answers to
// one example line end.
std::string marker(size_t index) {
    return "readme-line-" + std::to_string(index);
}
std::string markerAnswer(size_t index) {
    return "unknown command: " + marker(index) + " (try help)\n";
}

// The console's refusals name the command first ("plug: width must be ..."), or say that the
// line was not taken at all.
bool refuses(const std::string& command, const std::string& answer) {
    return (!command.empty() && answer.starts_with(command + ": ")) ||
           answer.starts_with("unknown command") || answer.starts_with("line refused") ||
           answer.find("nothing named") != std::string::npos;
}

// How the lines reach the program: all at once, as when pasted, or a line at a time, each
// after the answer to the one before and a pause, as a person types them. The first pause is
// longer than a second, the time after which the program does things by itself (the panel of a
// first launch, the answer to another application); the others only let some real time pass
// between lines, which no answer may depend on, and stay short so that the runs stay quick
// under a sanitizer on a busy machine.
enum class Pace { pasted, typed };
constexpr auto kFirstPause = std::chrono::milliseconds(1100);
constexpr auto kPause = std::chrono::milliseconds(20);

// What one run of an example gave: each line's answer, how the program ended, and the
// pictures it wrote into its folder.
struct Outcome {
    std::vector<std::string> answers;
    int status = 0;
    std::map<std::string, std::string> pictures; // file name -> bytes
};

std::map<std::string, std::string> picturesIn(const fs::path& folder) {
    std::map<std::string, std::string> pictures;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() == ".png") {
            std::ifstream file(entry.path(), std::ios::binary);
            pictures[entry.path().filename().string()].assign(std::istreambuf_iterator<char>(file),
                                                              std::istreambuf_iterator<char>());
        }
    }
    return pictures;
}

// Each line's answer in the output, up to the line at which the program stopped reading.
std::vector<std::string> answersIn(const std::string& output, size_t lineCount) {
    std::vector<std::string> answers;
    size_t from = 0;
    for (size_t i = 0; i < lineCount && from != std::string::npos; ++i) {
        const auto end = output.find(markerAnswer(i), from);
        answers.push_back(output.substr(from, end - from));
        from = end == std::string::npos ? end : end + markerAnswer(i).size();
    }
    return answers;
}

// Runs the example in its folder (its settings, and the files it writes), fresh or with what
// an earlier run there kept.
Outcome run(const Example& example, const fs::path& folder, Pace pace) {
    ProgramRun program((folder / "stderr.txt").string(), nullptr, folder.string());
    if (pace == Pace::pasted) {
        std::string script;
        for (size_t i = 0; i < example.lines.size(); ++i) {
            script += example.lines[i] + "\n" + marker(i) + "\n";
        }
        program.send(script + "quit\n");
    } else {
        for (size_t i = 0; i < example.lines.size(); ++i) {
            if (!program.send(example.lines[i] + "\n" + marker(i) + "\n") ||
                !program.waitForOutput(markerAnswer(i))) {
                break; // the program stopped reading (a quit in the example)
            }
            if (!commandOf(example.lines[i]).empty()) {
                std::this_thread::sleep_for(i == 0 ? kFirstPause : kPause);
            }
        }
        program.send("quit\n");
    }
    program.waitForOutput("the end of the output, which never appears in it");
    Outcome outcome;
    outcome.status = program.wait();
    // The answers name files by their whole path; the runs' folders differ.
    std::string output = program.output();
    for (size_t at; (at = output.find(folder.string())) != std::string::npos;) {
        output.replace(at, folder.string().size(), "FOLDER");
    }
    outcome.answers = answersIn(output, example.lines.size());
    outcome.pictures = picturesIn(folder);
    return outcome;
}

std::string where(const Example& example, size_t line) {
    return "README line " + std::to_string(example.firstLine + line) + ": " + example.lines[line];
}

void expectTaken(const Example& example, const Outcome& outcome, const char* how) {
    EXPECT_TRUE(WIFEXITED(outcome.status) && WEXITSTATUS(outcome.status) == 0)
        << how << ", the example from README line " << example.firstLine
        << " ended with wait status " << outcome.status;
    for (size_t i = 0; i < outcome.answers.size(); ++i) {
        EXPECT_FALSE(refuses(commandOf(example.lines[i]), outcome.answers[i]))
            << how << ", " << where(example, i) << "\n  answered: " << outcome.answers[i];
    }
}

void expectSame(const Example& example, const Outcome& pasted, const Outcome& typed,
                const char* settings) {
    ASSERT_EQ(pasted.answers.size(), typed.answers.size())
        << "on " << settings << " settings, the example from README line " << example.firstLine
        << " stopped at another line typed than pasted";
    for (size_t i = 0; i < pasted.answers.size(); ++i) {
        EXPECT_EQ(pasted.answers[i], typed.answers[i])
            << "on " << settings << " settings, " << where(example, i)
            << "\n  answers pasted (first) and typed (second) differ";
    }
    for (const auto& [name, bytes] : pasted.pictures) {
        const auto typedPicture = typed.pictures.find(name);
        EXPECT_TRUE(typedPicture != typed.pictures.end() && typedPicture->second == bytes)
            << "on " << settings << " settings, the example from README line " << example.firstLine
            << " wrote another " << name << " typed than pasted";
    }
}

// The README's examples of console input, as it stands.
std::vector<Example> readmeExamples() {
    std::ifstream readme(NOCTAVO_README);
    return consoleExamples(readme);
}

TEST(ReadmeExamples, TheConsoleSectionHoldsTheExamples) {
    ASSERT_TRUE(std::ifstream(NOCTAVO_README).good()) << NOCTAVO_README;
    EXPECT_GE(readmeExamples().size(), 3u)
        << "the console section starts at \"" << kConsoleSection << "\"";
}

// Each example of console input in the README runs as written and no line of it is refused,
// from fresh settings and again on the settings that run kept; and each gives the same answers
// and pictures pasted at once as typed a line at a time with pauses. The two runs go side by
// side, each in a folder of its own. Each example is a test of its own, so that a busy machine
// gives each the time the program takes for one.
class ReadmeExample : public ::testing::TestWithParam<Example> {};

TEST_P(ReadmeExample, RunsAsWrittenPastedOrTyped) {
    const Example& example = GetParam();
    const fs::path base = fs::path(std::getenv("NOCTAVO_CONFIG_DIR")) / "readme";
    for (const char* settings : {"fresh", "kept"}) {
        const auto start = [&](Pace pace) {
            const fs::path folder = base / (pace == Pace::pasted ? "pasted" : "typed");
            fs::create_directories(folder);
            return std::async(std::launch::async, run, std::cref(example), folder, pace);
        };
        auto pasted = start(Pace::pasted);
        auto typed = start(Pace::typed);
        const Outcome pastedOutcome = pasted.get();
        const Outcome typedOutcome = typed.get();
        expectTaken(example, pastedOutcome, "pasted");
        expectTaken(example, typedOutcome, "typed");
        expectSame(example, pastedOutcome, typedOutcome, settings);
    }
    fs::remove_all(base);
}

INSTANTIATE_TEST_SUITE_P(Readme, ReadmeExample, ::testing::ValuesIn(readmeExamples()));

} // namespace
