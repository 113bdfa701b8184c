#pragma once

#include <filesystem>

namespace platform::appkit {

// Whether the application starts when the user logs in. The flag is kept in a file of its
// own beside the settings, so it survives restarts. Main thread only.
class LoginItems {
public:
    static LoginItems& shared();

    bool isEnabled() const { return enabled_; }
    // Registers or unregisters the application; returns false when the flag could not be
    // saved (it then stays as it was).
    bool setEnabled(bool enabled);

private:
    LoginItems();
    std::filesystem::path file_;
    bool enabled_ = false;
};

} // namespace platform::appkit
