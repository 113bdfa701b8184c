#include "ProgramRun.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <string>
#include <sys/wait.h>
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

// One example running in a fresh folder of its own (its settings, and the files it writes).
class ExampleRun {
public:
    ExampleRun(const Example& example, const fs::path& folder)
        : example_(example), program_((folder / "stderr.txt").string(), nullptr, folder.string()) {
        std::string script;
        for (size_t i = 0; i < example.lines.size(); ++i) {
            script += example.lines[i] + "\n" + marker(i) + "\n";
        }
        EXPECT_TRUE(program_.send(script + "quit\n"));
    }

    // Each line's answer that refuses it, with the line.
    std::vector<std::string> refusals() {
        program_.waitForOutput("the end of the output, which never appears in it");
        const int status = program_.wait();
        std::vector<std::string> found;
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            found.push_back("the program ended with wait status " + std::to_string(status));
        }
        const std::string& output = program_.output();
        size_t from = 0;
        for (size_t i = 0; i < example_.lines.size(); ++i) {
            const auto end = output.find(markerAnswer(i), from);
            const std::string answer = output.substr(from, end - from);
            if (refuses(commandOf(example_.lines[i]), answer)) {
                found.push_back("README line " + std::to_string(example_.firstLine + i) + ": " +
                                example_.lines[i] + "\n  answered: " + answer);
            }
            if (end == std::string::npos) {
                break; // the program stopped reading here (a quit in the example)
            }
            from = end + markerAnswer(i).size();
        }
        return found;
    }

private:
    // The console's refusals name the command first ("plug: width must be ..."), or say that
    // the line was not taken at all.
    static bool refuses(const std::string& command, const std::string& answer) {
        return (!command.empty() && answer.starts_with(command + ": ")) ||
               answer.starts_with("unknown command") || answer.starts_with("line refused") ||
               answer.find("nothing named") != std::string::npos;
    }

    const Example& example_;
    ProgramRun program_;
};

// Each example of console input in the README runs as written, from fresh settings on the
// default desktop, and no line of it is refused. The examples run side by side, each in a
// folder of its own.
TEST(ReadmeExamples, EveryConsoleExampleRunsAsWritten) {
    std::ifstream readme(NOCTAVO_README);
    ASSERT_TRUE(readme) << NOCTAVO_README;
    const auto examples = consoleExamples(readme);
    ASSERT_GE(examples.size(), 3u) << "the console section starts at \"" << kConsoleSection << "\"";
    const fs::path base = fs::path(std::getenv("NOCTAVO_CONFIG_DIR")) / "readme";
    std::vector<std::unique_ptr<ExampleRun>> runs;
    for (size_t i = 0; i < examples.size(); ++i) {
        const fs::path folder = base / std::to_string(i);
        fs::create_directories(folder);
        runs.push_back(std::make_unique<ExampleRun>(examples[i], folder));
    }
    for (size_t i = 0; i < runs.size(); ++i) {
        for (const auto& refusal : runs[i]->refusals()) {
            ADD_FAILURE() << "the example from README line " << examples[i].firstLine << ":\n"
                          << refusal;
        }
    }
}

} // namespace
