/*
 * Runs the program at NOCTAVO_PROGRAM as a child process for tests and talks to it through its
 * standard streams. The constructor gives the child a pipe or a new pseudo-terminal as input, a
 * pipe as output, and optionally an error file, and points its settings folder through the
 * environment. send writes to the input, and waitForOutput reads into seen_ until the text
 * appears. wait and waitWithin reap the child and set waited_, so the destructor kills and reaps
 * only a child nobody reaped. The destructor also removes the folder it made itself, and
 * runScriptToEnd chains these steps for a whole script.
 */
#include "ProgramRun.hpp"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <poll.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <thread>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace {

// This process's environment, with the settings folder set to the given one.
std::vector<std::string> environmentFor(const std::string& settingsFolder) {
    std::vector<std::string> variables;
    for (char** variable = environ; *variable; ++variable) {
        variables.emplace_back(*variable);
    }
    // Any inherited entry is dropped first, so the child sees exactly one, the given folder.
    std::erase_if(variables,
                  [](const std::string& v) { return v.starts_with("NOCTAVO_CONFIG_DIR="); });
    variables.push_back("NOCTAVO_CONFIG_DIR=" + settingsFolder);
    return variables;
}

// A fresh folder under the system's temporary folder; empty when it cannot be made.
std::string freshFolder() {
    std::string pattern = std::filesystem::temp_directory_path() / "noctavo-run-XXXXXX";
    // mkdtemp fills in the XXXXXX inside pattern's own buffer, so pattern becomes the made path on
    // success.
    return ::mkdtemp(pattern.data()) ? pattern : std::string();
}

// A new pseudo-terminal: the test's end, and the name of the program's end. Its line mode is
// the kernel's ordinary one, as a terminal window's is.
std::pair<int, std::string> openTerminal() {
    // O_NOCTTY keeps the terminal from becoming the test process's controlling terminal, and
    // O_CLOEXEC keeps the child from inheriting this end.
    const int ours = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    char name[128] = {};
    if (ours < 0 || ::grantpt(ours) != 0 || ::unlockpt(ours) != 0 ||
        ::ptsname_r(ours, name, sizeof name) != 0) {
        ADD_FAILURE() << "no pseudo-terminal";
        if (ours >= 0) {
            ::close(ours);
        }
        return {-1, ""};
    }
    return {ours, name};
}

} // namespace

ProgramRun::ProgramRun(const std::string& errorFile, const char* argument,
                       const std::string& folder, const std::string& settingsFolder,
                       ProgramInput input) {
    // in[0] stays -1 in terminal mode: the child opens the terminal's other end itself, after
    // setsid.
    int in[2] = {-1, -1}, out[2];
    std::string terminalName;
    if (input == ProgramInput::terminal) {
        std::tie(in[1], terminalName) = openTerminal();
    }
    // In terminal mode only the opened end needs checking; otherwise the input is a pipe like the
    // output.
    if ((input == ProgramInput::terminal ? in[1] < 0 : ::pipe2(in, O_CLOEXEC) != 0) ||
        ::pipe2(out, O_CLOEXEC) != 0) {
        return;
    }
    const int error = errorFile.empty() ? -1
                                        : ::open(errorFile.c_str(),
                                                 O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    // The folder is only made when neither folder is given. The settings folder wins over the
    // working folder, which wins over the made one: with folder "/w" and no settings folder,
    // NOCTAVO_CONFIG_DIR is "/w".
    if (folder.empty() && settingsFolder.empty()) {
        ownFolder_ = freshFolder();
    }
    // Made before the fork: the child only calls what is safe between fork and exec.
    const auto variables = environmentFor(!settingsFolder.empty() ? settingsFolder
                                          : folder.empty()        ? ownFolder_
                                                                  : folder);
    // These pointers point into variables, which lives until execve has copied them; execve needs
    // the final null.
    std::vector<char*> environment;
    for (const auto& variable : variables) {
        environment.push_back(const_cast<char*>(variable.c_str()));
    }
    environment.push_back(nullptr);
    pid_ = ::fork();
    if (pid_ == 0) {
        if (!terminalName.empty()) {
            // A session of its own, whose controlling terminal the first open makes it.
            in[0] = ::setsid() < 0 ? -1 : ::open(terminalName.c_str(), O_RDWR | O_CLOEXEC);
        }
        ::dup2(in[0], 0);
        ::dup2(out[1], 1);
        ::dup2(errorFile.empty() ? out[1] : error, 2);
        ::signal(SIGPIPE, SIG_DFL);
        sigset_t none; // nothing blocked, as from a shell (the tests block termination signals)
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        // 126 for a working folder it cannot enter and 127 for a failed exec follow the shell's
        // exit codes.
        if (!folder.empty() && ::chdir(folder.c_str()) != 0) {
            ::_exit(126);
        }
        char* const arguments[] = {const_cast<char*>(NOCTAVO_PROGRAM), const_cast<char*>(argument),
                                   nullptr};
        ::execve(NOCTAVO_PROGRAM, arguments, environment.data());
        ::_exit(127);
    }
    // The parent drops the child's ends, so a read on output_ sees end of file once the child
    // closes its output.
    if (in[0] >= 0) {
        ::close(in[0]);
    }
    ::close(out[1]);
    if (error >= 0) {
        ::close(error);
    }
    input_ = in[1];
    output_ = out[0];
}

ProgramRun::~ProgramRun() {
    closeInput();
    closeOutput();
    // Closing input first lets a program reading to end of input stop on its own; only an unreaped
    // child is killed.
    if (pid_ > 0 && !waited_) {
        ::kill(pid_, SIGKILL);
        wait();
    }
    if (!ownFolder_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(ownFolder_, ignored);
    }
}

namespace {

// Keeps SIGPIPE from the calling thread while it lives, and takes back one raised meanwhile: a
// write to a program that stopped reading fails with EPIPE instead of ending the tests, whose
// process answers termination signals as the program does.
class PipeSignalHeld {
public:
    // Only the calling thread's mask changes; the earlier mask is kept to restore.
    PipeSignalHeld() {
        sigemptyset(&pipe_);
        sigaddset(&pipe_, SIGPIPE);
        ::pthread_sigmask(SIG_BLOCK, &pipe_, &before_);
    }
    ~PipeSignalHeld() {
        // With a zero timeout sigtimedwait only takes SIGPIPEs already pending, so restoring the
        // mask delivers none of them.
        const timespec now{};
        while (::sigtimedwait(&pipe_, nullptr, &now) == SIGPIPE) {
        }
        ::pthread_sigmask(SIG_SETMASK, &before_, nullptr);
    }
    PipeSignalHeld(const PipeSignalHeld&) = delete;
    PipeSignalHeld& operator=(const PipeSignalHeld&) = delete;

private:
    sigset_t pipe_{};
    sigset_t before_{};
};

} // namespace

bool ProgramRun::send(const std::string& lines) {
    const PipeSignalHeld held;
    // A partial write resumes at done; a write of 0 or an error such as EPIPE ends with false.
    // Empty lines return true at once.
    for (size_t done = 0; done < lines.size();) {
        const ssize_t wrote = ::write(input_, lines.data() + done, lines.size() - done);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return false;
        done += static_cast<size_t>(wrote);
    }
    return true;
}

namespace {

// Whether the descriptor has something to read, or its end, before the deadline.
bool readableBy(int fd, std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        // The time left is recomputed on each pass, so an EINTR retry does not stretch the
        // deadline; a past deadline becomes a poll of 0 ms.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd ready{fd, POLLIN, 0};
        const int n = ::poll(&ready, 1, static_cast<int>(std::max<int64_t>(left.count(), 0)));
        if (n >= 0 || errno != EINTR) {
            // n > 0 also covers the writer's end being closed, which the following read reports as
            // 0.
            return n > 0;
        }
    }
}

} // namespace

// seen_ keeps everything read across calls, so text seen earlier returns true at once. Without
// within, the read blocks until the text or the end of output.
bool ProgramRun::waitForOutput(const std::string& text,
                               std::optional<std::chrono::milliseconds> within) {
    const auto deadline =
        std::chrono::steady_clock::now() + within.value_or(std::chrono::milliseconds::zero());
    char buffer[4096];
    while (seen_.find(text) == std::string::npos) {
        if (within && !readableBy(output_, deadline)) {
            return false;
        }
        const ssize_t got = ::read(output_, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        seen_.append(buffer, static_cast<size_t>(got));
    }
    return true;
}

void ProgramRun::closeInput() {
    if (input_ >= 0) {
        ::close(input_);
        input_ = -1;
    }
}

void ProgramRun::closeOutput() {
    if (output_ >= 0) {
        ::close(output_);
        output_ = -1;
    }
}

void ProgramRun::shrinkOutput() {
    // Linux rounds a requested size up to its smallest pipe size and returns the size it set.
    EXPECT_GT(::fcntl(output_, F_SETPIPE_SZ, 1), 0) << "the output pipe keeps its size";
}

bool ProgramRun::outputFull() const {
    int queued = 0;
    // The pipe is full when the queued bytes equal its capacity.
    return ::ioctl(output_, FIONREAD, &queued) == 0 && queued == ::fcntl(output_, F_GETPIPE_SZ);
}

int ProgramRun::wait() {
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    waited_ = true;
    // The raw waitpid status, to decode with WIFEXITED and friends.
    return status;
}

std::optional<int> ProgramRun::waitWithin(std::chrono::milliseconds within) {
    const auto deadline = std::chrono::steady_clock::now() + within;
    int status = 0;
    for (;;) {
        // With WNOHANG, waitpid returns 0 while the child runs, so this polls every 10 ms. On
        // timeout waited_ stays false and the destructor kills the child.
        const pid_t ended = ::waitpid(pid_, &status, WNOHANG);
        if (ended == pid_) {
            waited_ = true;
            return status;
        }
        if ((ended < 0 && errno != EINTR) || std::chrono::steady_clock::now() >= deadline) {
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

std::string runScriptToEnd(const std::string& errorFile, const std::string& script,
                           const char* argument, const std::string& folder) {
    ProgramRun program(errorFile, argument, folder);
    EXPECT_TRUE(program.send(script));
    // The text never appears, so this reads until the program closes its output, with no deadline.
    program.waitForOutput("the end of the output, which never appears in it");
    const int status = program.wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    return program.output();
}
