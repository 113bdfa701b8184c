#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform::files {

// What an open panel shows and lets the user choose.
struct OpenPanelRequest {
    std::string message;
    std::string prompt;    // the confirming button's title
    std::string directory; // where the panel opens
    bool canChooseFiles = true;
    bool canChooseDirectories = false;
    bool resolvesAliases = true;
    bool allowsMultipleSelection = false;
    bool allowsOtherFileTypes = false;
    std::vector<std::string> allowedContentTypes; // empty: any
};

enum class ModalResponse { ok, cancel, abort };

struct OpenPanelResult {
    ModalResponse response = ModalResponse::cancel;
    std::vector<std::string> paths; // the chosen items, absolute
};

// The system's open panel, a seam: the simulated desktop answers it. Runs modally on the main
// thread. A path the user chooses is granted to the sandbox for this process.
class OpenPanelService {
public:
    virtual ~OpenPanelService() = default;
    virtual OpenPanelResult runModal(const OpenPanelRequest& request) = 0;

    // The installed service; using it before one is installed stops the process.
    static OpenPanelService& shared();
    static void install(OpenPanelService& service);
};

} // namespace platform::files
