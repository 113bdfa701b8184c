#include "platform/sim/Console.hpp"

#include "platform/runtime/MainExecutor.hpp"
#include "platform/runtime/StepHook.hpp"
#include "platform/sim/ConsoleError.hpp"
#include "platform/sim/ConsoleLineReader.hpp"
#include "platform/sim/ConsoleText.hpp"
#include "platform/sim/DesktopCommands.hpp"

#include <algorithm>
#include <chrono>
#include <future>
#include <ostream>
#include <sstream>

namespace platform::sim {

namespace {

std::vector<std::string> split(const std::string& line) {
    std::istringstream words(line);
    std::vector<std::string> result;
    for (std::string word; words >> word;) {
        result.push_back(word);
    }
    return result;
}

} // namespace

Console::Console(std::istream& in, std::ostream& out) : in_(in), output_(out) {
    addOwnCommands();
    addDesktopCommands(*this);
}

Console::~Console() {
    if (reader_.joinable()) {
        reader_.join();
    }
    runtime::MainExecutor::shared().letTimePassWhile(nullptr);
}

void Console::addCommand(std::string name, std::string usage, Handler handler) {
    ConsoleSyntax syntax(std::move(usage));
    if (syntax.name() != name) {
        throw std::invalid_argument("a console command's usage starts with its name: " + name);
    }
    commands_.insert_or_assign(std::move(name), Command{std::move(syntax), std::move(handler)});
}

void Console::addOwnCommands() {
    addCommand("help", "help: lists the commands", [this](const Arguments&) { return help(); });
    addCommand("quit", "quit: ends the program", [this](const Arguments&) {
        quitRequested_ = true;
        return std::string();
    });
    addCommand("wait",
               "wait MS: lets MS milliseconds pass, the program running meanwhile (held keys "
               "repeat, timers fire); the next line waits",
               [](const Arguments& args) {
                   const auto duration =
                       std::chrono::milliseconds(args.integer("MS", 0, kLongestLineMs));
                   runtime::MainExecutor::shared().scheduleAfter(duration, args.finishLater());
                   return std::string();
               });
}

std::string Console::help() const {
    std::string text = introduction_.empty() ? "" : introduction_ + "\n";
    for (const auto& [name, command] : commands_) {
        text += command.syntax.usage() + "\n";
    }
    return text;
}

std::string Console::run(const std::string& line) {
    auto words = split(line);
    // A # standing alone starts a comment that runs to the end of the line.
    words.erase(std::find(words.begin(), words.end(), "#"), words.end());
    if (words.empty() || words.front().starts_with("#")) {
        return "";
    }
    const auto found = commands_.find(words.front());
    if (found == commands_.end()) {
        return "unknown command: " + shownArgument(words.front()) + " (try help)\n";
    }
    try {
        const Arguments arguments(found->second.syntax, std::move(words), &unfinished_);
        std::string text = found->second.handler(arguments);
        if (!text.empty() && text.back() != '\n')
            text += '\n';
        return text;
    } catch (const std::exception& error) {
        return printable(error.what()) + "\n";
    }
}

void Console::setIntroduction(std::string text) {
    introduction_ = std::move(text);
}

void Console::setInteractive(bool interactive) {
    interactive_ = interactive;
}

void Console::start(std::function<void()> finished) {
    // On a virtual clock the script's time is its own: it passes only while a line's work is
    // unfinished, never while the console waits for the next line.
    runtime::MainExecutor::shared().letTimePassWhile([this] { return !unfinished_.done(); });
    if (!finished) {
        finished = [] {
            auto& executor = runtime::MainExecutor::shared();
            executor.post([&executor] { executor.stop(); });
        };
    }
    reader_ = std::thread([this, finished = std::move(finished)] { readLoop(finished); });
}

// Each line runs on the main thread; the next is read once it and the work it left
// unfinished are done. Reading stops at "quit", at the end of the input, or where it would
// write next once the process's end has begun.
void Console::readLoop(const std::function<void()>& finished) {
    ConsoleLineReader reader(in_);
    bool going = !interactive_ || introduction_.empty() || output_.write(introduction_ + "\n");
    while (going) {
        going = runNextLine(reader);
    }
    finished_ = true;
    finished();
}

// Reads the next line and runs it; false once the console is done.
bool Console::runNextLine(ConsoleLineReader& reader) {
    if (interactive_ && !output_.write("> ")) {
        return false;
    }
    const auto line = reader.next();
    if (!line) {
        if (interactive_)
            output_.write("\n"); // the shell's prompt starts on a line of its own
        return false;
    }
    if (line->tooLong) {
        return output_.write("line refused: longer than " + std::to_string(kMaxLineLength) +
                             " bytes\n");
    }
    std::promise<bool> ran; // whether the line was "quit"
    auto quit = ran.get_future();
    runtime::MainExecutor::shared().post([this, &line, &ran] {
        output_.handOver(run(line->text));
        ran.set_value(quitRequested_);
    });
    const bool quitting = quit.get();
    runtime::StepHook<ConsoleStep>::reach(ConsoleStep::WriteTheAnswer);
    if (!output_.writeAnswer()) {
        return false;
    }
    unfinished_.waitUntilDone();
    return !quitting;
}

} // namespace platform::sim
