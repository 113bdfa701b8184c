#include "platform/runtime/ExecutorDriver.hpp"
#include "platform/runtime/MainExecutor.hpp"
#include "platform/ui/UI.hpp"
#include "ui-kit/PopoverRoots.hpp"

#include <cstdlib>
#include <gtest/gtest.h>

namespace kelvara {
namespace {

// Each test runs in a process of its own, so the preview flag is read here first.
TEST(PopoverViewPreview, TheDesignPreviewShowsTheContentWhileClosed) {
    setenv("XCODE_RUNNING_FOR_PREVIEWS", "1", 1);
    platform::ui::ViewHost host(KelvaraView(
        palette::red(), PopoverView("Menu", Binding<bool>::constant(false), [] {
            return platform::ui::Rectangle().fill(Color::black()).frame(10, 10).id("content");
        })));
    host.update();
    platform::runtime::ExecutorDriver::shared().advance(std::chrono::seconds(3));
    host.update();
    EXPECT_NE(host.find("content"), nullptr);
}

} // namespace
} // namespace kelvara
