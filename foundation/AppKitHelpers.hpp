#pragma once

#include "foundation/Dispatch.hpp"
#include "platform/appkit/Appearance.hpp"
#include "platform/appkit/Color.hpp"
#include "platform/appkit/View.hpp"
#include "platform/displays/DisplayServices.hpp"
#include "platform/runtime/DispatchQueue.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace kelvara {

// Raw values of the visual-effect material.
namespace VisualEffectMaterial {
// The material of on-screen displays (26), made once.
int64_t osd();
} // namespace VisualEffectMaterial

// The named appearances, looked up at each call.
namespace Appearances {
std::optional<platform::appkit::Appearance> light();
std::optional<platform::appkit::Appearance> dark();
std::optional<platform::appkit::Appearance> vibrantLight();
std::optional<platform::appkit::Appearance> vibrantDark();
} // namespace Appearances

// Brings the application to the front, ignoring other applications.
void activateApp();

// Runs the action on the queue after a whole number of milliseconds; the returned item can
// be cancelled. A negative delay or a deadline beyond the clock's range stops the process.
WorkItemPtr asyncAfter(platform::runtime::DispatchQueue& queue, int64_t ms, Action action);

// A display-list query of the display services: IDs into the buffer, their count reported.
using DisplayListQuery = std::function<platform::displays::DisplayError(
    std::span<platform::displays::DisplayID>, uint32_t&)>;
DisplayListQuery onlineDisplayQuery();
DisplayListQuery activeDisplayQuery();

// Where a helper reports a failed window-server call: one line of text.
using ErrorReport = std::function<void(const std::string& line)>;
// The library's own report: the line on standard output.
void printErrorLine(const std::string& line);

// At most 16 display IDs from the query, in its order. A failure reports the message followed
// by the error; the IDs reported anyway are returned.
std::vector<platform::displays::DisplayID>
displayIDList(const DisplayListQuery& query, std::string_view message,
              const ErrorReport& report = printErrorLine);

// Makes the view layer-backed and sets (or, with none, clears) its layer's background. Off
// the main thread the work is queued to the main queue and the call returns at once.
void applyBackgroundColor(const std::shared_ptr<platform::appkit::View>& view,
                          std::optional<platform::appkit::Color> color);

// Width divided by height.
inline double aspectRatio(platform::Size size) {
    return size.width / size.height;
}

} // namespace kelvara
