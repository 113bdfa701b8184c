#include "foundation/Execv.hpp"

#include "foundation/CStringVector.hpp"
#include "foundation/ErrnoText.hpp"
#include "foundation/POSIXError.hpp"
#include "platform/runtime/Precondition.hpp"

#include <cerrno>
#include <unistd.h>

namespace kelvara {

POSIXError::POSIXError(std::string executable, int error)
    : std::runtime_error("execv failed: " + errnoText(error) + ": " + executable),
      executable_(std::move(executable)), errno__(error) {}

void execv(const std::string& path, const std::vector<std::string>& arguments) {
    std::vector<std::string> all{path};
    all.insert(all.end(), arguments.begin(), arguments.end());
    const int result = ::execv(path.c_str(), cStringVector(all).data());
    const int error = errno;
    platform::precondition(result == -1, "Impossible if execv succeeded");
    throw POSIXError(path, error);
}

} // namespace kelvara
