#include "foundation/Execv.hpp"

#include "foundation/ErrnoText.hpp"
#include "foundation/POSIXError.hpp"
#include "platform/runtime/Precondition.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace kelvara {
namespace {

// An argument vector for the system: a copy of each text, then a null pointer. Owns the copies.
class CStringArray {
public:
    explicit CStringArray(const std::vector<std::string>& texts) {
        cArray.reserve(texts.size() + 1);
        for (const auto& text : texts) {
            cArray.push_back(strdup(text.c_str()));
        }
        cArray.push_back(nullptr);
    }
    ~CStringArray() {
        for (char* copy : cArray) {
            std::free(copy);
        }
    }
    CStringArray(const CStringArray&) = delete;
    CStringArray& operator=(const CStringArray&) = delete;

    std::vector<char*> cArray;
};

} // namespace

POSIXError::POSIXError(std::string executable, int error)
    : std::runtime_error("execv failed: " + errnoText(error) + ": " + executable),
      executable_(std::move(executable)), errno__(error) {}

void execv(const std::string& path, const std::vector<std::string>& arguments) {
    std::vector<std::string> all{path};
    all.insert(all.end(), arguments.begin(), arguments.end());
    CStringArray vector(all);
    const int result = ::execv(path.c_str(), vector.cArray.data());
    const int error = errno;
    platform::precondition(result == -1, "Impossible if execv succeeded");
    throw POSIXError(path, error);
}

} // namespace kelvara
