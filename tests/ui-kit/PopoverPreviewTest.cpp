#include "platform/runtime/ExecutorDriver.hpp"
#include "platform/runtime/MainExecutor.hpp"
#include "platform/ui/UI.hpp"
#include "tests/support/OwnProcess.hpp"
#include "ui-kit/PopoverRoots.hpp"

#include <cstdlib>
#include <gtest/gtest.h>

namespace kelvara {
namespace {

// The preview flag is read once in a process: the test is a process of its own, which reads
// it here first.
TEST(PopoverViewPreview, TheDesignPreviewShowsTheContentWhileClosed) {
    testsupport::inProcessOfItsOwn([] {
        setenv("XCODE_RUNNING_FOR_PREVIEWS", "1", 1);
        platform::ui::ViewHost host(KelvaraView(
            palette::red(), PopoverView("Menu", Binding<bool>::constant(false), [] {
                return platform::ui::Rectangle().fill(Color::black()).frame(10, 10).id("content");
            })));
        host.update();
        platform::runtime::ExecutorDriver::shared().advance(std::chrono::seconds(3));
        host.update();
        EXPECT_NE(host.find("content"), nullptr);
    });
}

} // namespace
} // namespace kelvara
