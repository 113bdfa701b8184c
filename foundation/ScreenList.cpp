/*
 * Keeps one process-wide list whose constructor connects three change sources to invalidate:
 * display reconfiguration, the application's screen-parameter notification and the workspace's
 * screen-wake notification. The list is then taken again lazily, on the next call to screens() or
 * forDisplayID.
 */
#include "foundation/ScreenList.hpp"

#include "foundation/ScreenQueries.hpp"
#include "platform/appkit/Application.hpp"
#include "platform/appkit/Workspace.hpp"
#include "platform/displays/DisplayServices.hpp"
#include "platform/notify/NotificationCenter.hpp"

namespace kelvara {

using platform::appkit::Application;
using platform::appkit::Workspace;

ScreenList& ScreenList::shared() {
    // Never deleted, so the callbacks that capture `this` never point at a freed list.
    static auto* list = new ScreenList();
    return *list;
}

ScreenList::ScreenList() {
    // The list lives for the process, so the callback stays registered with it.
    platform::displays::DisplayServices::shared().registerReconfigurationCallback(
        [this](auto, auto) { invalidate(); });
    // The tokens are kept in observers_, so the observations last as long as the list.
    observers_.insert(platform::notify::NotificationCenter::defaultCenter().addObserver(
        Application::didChangeScreenParametersNotification, nullptr,
        [this](const auto&) { invalidate(); }));
    observers_.insert(Workspace::shared().notificationCenter().addObserver(
        Workspace::screensDidWakeNotification, nullptr, [this](const auto&) { invalidate(); }));
}

const std::vector<ScreenList::ScreenPtr>& ScreenList::screens() {
    // Reading and clearing the flag happen in one step, so an invalidate from another thread
    // during the retake sets the flag again, and the next call takes the list once more.
    if (stale_.exchange(false)) {
        screens_ = platform::appkit::Screen::screens();
    }
    return screens_;
}

ScreenList::ScreenPtr ScreenList::forDisplayID(platform::displays::DisplayID id) {
    // Goes through screens(), so a stale list is taken anew before the search.
    for (const auto& screen : screens()) {
        if (hasDisplayID(*screen, id)) {
            return screen;
        }
    }
    return nullptr;
}

void ScreenList::refresh() {
    stale_ = false;
    screens_ = platform::appkit::Screen::screens();
}

} // namespace kelvara
