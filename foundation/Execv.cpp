/*
 * Replaces the process image with the system's execv. The signal mask that the new program
 * inherits has the termination signals unblocked. A failure restores the caller's mask and is
 * reported as a POSIXError carrying the path and the error number.
 */
#include "foundation/Execv.hpp"

#include "foundation/CStringVector.hpp"
#include "foundation/ErrnoText.hpp"
#include "foundation/POSIXError.hpp"
#include "platform/runtime/Precondition.hpp"
#include "platform/runtime/Termination.hpp"

#include <cerrno>
#include <csignal>
#include <unistd.h>

namespace kelvara {

POSIXError::POSIXError(std::string executable, int error)
    : std::runtime_error("execv failed: " + errnoText(error) + ": " + executable),
      executable_(std::move(executable)), errno__(error) {}

void execv(const std::string& path, const std::vector<std::string>& arguments) {
    // The first argument the program sees is the path itself.
    std::vector<std::string> all{path};
    all.insert(all.end(), arguments.begin(), arguments.end());
    const auto argv = cStringVector(all);
    // The blocked set survives execv: the program begins with the signals taken for this
    // process's end open, as any program does.
    sigset_t callerMask;
    // A null new set only reads the current mask and changes nothing.
    pthread_sigmask(SIG_BLOCK, nullptr, &callerMask);
    const sigset_t programMask = platform::runtime::Termination::withoutTakenSignals(callerMask);
    pthread_sigmask(SIG_SETMASK, &programMask, nullptr);
    const int result = ::execv(path.c_str(), argv.data());
    // The error number is taken at once, before the mask is restored.
    const int error = errno;
    // A failed exec leaves the process with the mask it had before the call.
    pthread_sigmask(SIG_SETMASK, &callerMask, nullptr);
    platform::precondition(result == -1, "Impossible if execv succeeded");
    throw POSIXError(path, error);
}

} // namespace kelvara
