/*
 * Thin wrappers that turn platform calls into the helpers the engine uses. The display-list
 * helpers take their query as a function, so one reader serves both online and active displays.
 * The background setter moves itself to the main thread when it is called from another thread.
 */
#include "foundation/AppKitHelpers.hpp"

#include "platform/appkit/Application.hpp"
#include "platform/runtime/MainExecutor.hpp"
#include "platform/runtime/Precondition.hpp"
#include "platform/runtime/Thread.hpp"

#include <cstdio>
#include <string>

namespace kelvara {

using platform::appkit::Appearance;
using platform::displays::DisplayError;
using platform::displays::DisplayID;
using platform::displays::DisplayServices;

int64_t VisualEffectMaterial::osd() {
    static const auto* material = new int64_t(26);
    return *material;
}

// Each of these is empty whenever Appearance::named gives nothing.
std::optional<Appearance> Appearances::light() {
    return Appearance::named(Appearance::aqua);
}
std::optional<Appearance> Appearances::dark() {
    return Appearance::named(Appearance::darkAqua);
}
std::optional<Appearance> Appearances::vibrantLight() {
    return Appearance::named(Appearance::vibrantLight);
}
std::optional<Appearance> Appearances::vibrantDark() {
    return Appearance::named(Appearance::vibrantDark);
}

void activateApp() {
    platform::appkit::Application::shared().activate(true);
}

WorkItemPtr asyncAfter(platform::runtime::DispatchQueue& queue, int64_t ms, Action action) {
    // The returned item is what a caller keeps in order to cancel the action before it runs.
    const uint64_t deadline = deadlineAfter(ms);
    auto item = WorkItem::make(std::move(action));
    queue.asyncAt(deadline, item);
    return item;
}

DisplayListQuery onlineDisplayQuery() {
    return [](std::span<DisplayID> out, uint32_t& count) {
        return DisplayServices::shared().onlineDisplayList(out, count);
    };
}

DisplayListQuery activeDisplayQuery() {
    return [](std::span<DisplayID> out, uint32_t& count) {
        return DisplayServices::shared().activeDisplayList(out, count);
    };
}

void printErrorLine(const std::string& line) {
    std::fputs((line + "\n").c_str(), stdout);
}

std::vector<DisplayID> displayIDList(const DisplayListQuery& query, std::string_view message,
                                     const ErrorReport& report) {
    // At most 16 IDs are read, and a larger count is cut to 16. On an error, whatever count the
    // query left is still used; for example, a count of 3 gives three IDs.
    std::vector<DisplayID> buffer(16, 0);
    uint32_t count = 0;
    const DisplayError error = query(buffer, count);
    if (error != DisplayError::success) {
        report(std::string(message) + platform::displays::describe(error));
    }
    buffer.resize(std::min<size_t>(count, buffer.size()));
    return buffer;
}

void applyBackgroundColor(const std::shared_ptr<platform::appkit::View>& view,
                          std::optional<platform::appkit::Color> color) {
    if (!platform::runtime::isMainThread()) {
        // Posts copies of the view pointer and the colour, so the view stays alive until the main
        // queue runs the call.
        platform::runtime::MainExecutor::shared().post(
            [view, color] { applyBackgroundColor(view, color); });
        return;
    }
    // Set first so the view is layer-backed before its colour is assigned; if it still has no
    // layer, nothing is set.
    view->setWantsLayer(true);
    if (auto* layer = view->layer()) {
        layer->backgroundColor = color;
    }
}

} // namespace kelvara
