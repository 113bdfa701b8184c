#include "platform/ui/Namespace.hpp"

#include <atomic>

namespace platform::ui {

NamespaceID NamespaceID::make() {
    static std::atomic<uint64_t> last{0};
    return NamespaceID(++last);
}

NamespaceID Namespace(Context& context) {
    // The first evaluation's identifier stays; the ones made later are dropped unused.
    return context.state(NamespaceID::make()).get();
}

} // namespace platform::ui
