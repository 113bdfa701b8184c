/*
 * Checks the simulated screen capture against a fixture with one 400 x 300 display showing a solid
 * wallpaper. Streams capture at 80 x 60 and deliver frames to a `Recorder` on a dispatch queue;
 * virtual time only moves when a test calls `settle` (run until idle) or `advance`. The tests
 * cover what frames show, their rate, stopping, injected faults, interruption, unplugging and held
 * content answers. TearDown clears faults and held answers and settles, so injected behaviour does
 * not leak into the next test.
 */
#include "platform/capture/ScreenCapture.hpp"

#include "platform/appkit/Window.hpp"
#include "platform/displays/DisplayServices.hpp"
#include "platform/runtime/DispatchQueue.hpp"
#include "platform/runtime/ExecutorDriver.hpp"
#include "platform/runtime/Thread.hpp"
#include "platform/sim/DesktopPicture.hpp"
#include "platform/sim/FrameEncoder.hpp"
#include "platform/sim/SimulatedCaptureStream.hpp"
#include "platform/sim/SimulatedDesktop.hpp"
#include "platform/sim/SimulatedScreenCapture.hpp"
#include "tests/platform/render/SolidImage.hpp"
#include "tests/support/DesktopScope.hpp"

#include <gtest/gtest.h>
#include <mutex>
#include <vector>

namespace platform::sim {
namespace {

using namespace std::chrono_literals;
using capture::CaptureError;
using capture::SampleBuffer;

// Keeps what a stream hands it, and on which thread.
class Recorder final : public capture::StreamOutput, public capture::StreamDelegate {
public:
    // Frames arrive on the stream's queue, so the sample list is guarded. `offMain` turns false
    // for good if any frame comes on the main thread.
    void didOutputSampleBuffer(capture::CaptureStream&, const SampleBuffer& sample,
                               capture::StreamOutputType) override {
        std::lock_guard lock(mutex);
        samples.push_back(sample);
        offMain = offMain && !runtime::isMainThread();
    }
    // Stop errors are kept in the order they are reported to the delegate.
    void didStopWithError(capture::CaptureStream&, const CaptureError& error) override {
        stops.push_back(error);
    }
    size_t count() {
        std::lock_guard lock(mutex);
        return samples.size();
    }

    std::mutex mutex;
    std::vector<SampleBuffer> samples;
    std::vector<CaptureError> stops;
    bool offMain = true;
};

// One 400 x 300 display with a plain wallpaper, captured at a fifth of its size.
class ScreenCaptureTest : public ::testing::Test {
protected:
    // With no menu bar, the whole 400 x 300 area shows wallpaper and windows. The small solid
    // image covers the display, and settling lets the plug and wallpaper take effect before any
    // test runs.
    void SetUp() override {
        DisplaySetup spec;
        spec.size = {400, 300};
        spec.menuBarHeight = 0;
        id = SimulatedDesktop::shared().plugDisplay(spec);
        DesktopPicture::setWallpaper(id, render::solidImage(40, 30, {200, 160, 120, 255}));
        settle();
    }

    void TearDown() override {
        capture.faults() = {};
        capture.holdAnswers(false);
        settle();
    }

    static void settle() { runtime::ExecutorDriver::shared().runUntilIdle(); }
    static void advance(std::chrono::milliseconds ms) {
        runtime::ExecutorDriver::shared().advance(ms);
    }

    // 80 x 60 is a fifth of the display each way. The interval {20, 60} is 20/60 s, one frame per
    // 333 ms. An empty result from addStreamOutput means no error. Settling runs the start and
    // delivers the first frame.
    std::shared_ptr<capture::CaptureStream> started(capture::MediaTime interval = {20, 60}) {
        capture::StreamConfiguration configuration;
        configuration.width = 80;
        configuration.height = 60;
        configuration.minimumFrameInterval = interval;
        auto stream =
            capture::ScreenCapture::shared().makeStream({id, {}}, configuration, recorder);
        EXPECT_FALSE(stream->addStreamOutput(recorder, capture::StreamOutputType::screen, queue));
        stream->startCapture([this](std::optional<CaptureError> error) { startError = error; });
        settle();
        return stream;
    }

    // The luma of the frame's pixel (x, y).
    static uint8_t luma(const SampleBuffer& sample, int x, int y) {
        // Reads plane 0 at y * bytesPerRow + x, which skips any row padding; with 96-byte rows,
        // pixel (10, 1) is byte 106.
        const auto& buffer = *sample.imageBuffer;
        return buffer.baseAddressOfPlane(0)[y * buffer.bytesPerRowOfPlane(0) + x];
    }

    const testsupport::DesktopScope scope;
    SimulatedScreenCapture& capture = SimulatedScreenCapture::shared();
    displays::DisplayID id = 0;
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
    runtime::DispatchQueue queue{"test.capture.queue", 1};
    std::optional<CaptureError> startError;
};

// The answer comes later on the main thread and lists displays in plug order, so index 1 is the
// laptop, measured in points.
TEST_F(ScreenCaptureTest, ShareableContentListsEachScreenWithItsSizeInPoints) {
    DisplaySetup laptop;
    laptop.size = {1512, 982};
    laptop.serial = 7;
    const auto second = SimulatedDesktop::shared().plugDisplay(laptop);
    std::optional<capture::ShareableContent> answer;
    capture.shareableContent(false, true, [&](auto content, auto) { answer = content; });
    EXPECT_FALSE(answer); // answered later, on the main thread
    settle();
    ASSERT_TRUE(answer);
    ASSERT_EQ(answer->displays.size(), 2u);
    EXPECT_EQ(answer->displays[1].displayID, second);
    EXPECT_EQ(answer->displays[1].width, 1512);
    EXPECT_EQ(answer->displays[1].height, 982);
}

TEST_F(ScreenCaptureTest, FramesShowTheContentBeforeTheGammaTableAndWithoutUnsharedWindows) {
    // A white window of another kind on the left half, and over everything a black window
    // that capture must not see (like the dimming overlay); the display's table is halved.
    auto white =
        std::make_shared<appkit::Window>(Rect::make(0, 0, 200, 300), appkit::StyleMask::borderless);
    white->setBackgroundColor(appkit::Color::white());
    white->orderFrontRegardless();
    auto overlay =
        std::make_shared<appkit::Window>(Rect::make(0, 0, 400, 300), appkit::StyleMask::borderless);
    overlay->setBackgroundColor(appkit::Color::black());
    overlay->setSharingType(appkit::SharingType::none);
    overlay->setLevel(appkit::WindowLevel::floating);
    overlay->orderFrontRegardless();
    std::vector<float> half(256);
    for (size_t i = 0; i < half.size(); ++i)
        half[i] = 0.5f * static_cast<float>(i) / 255.0f;
    displays::DisplayServices::shared().setTransferTable(id, 256, half.data(), half.data(),
                                                         half.data());
    // Frame x = 10 is display x = 50, inside the white window; frame x = 70 is display x = 350, on
    // the wallpaper. A luma of 255 shows that the halved table was not applied, and the black
    // overlay is left out.
    started();
    ASSERT_EQ(recorder->count(), 1u);
    const auto& frame = recorder->samples[0];
    ASSERT_TRUE(frame.imageBuffer);
    EXPECT_EQ(frame.imageBuffer->width(), 80);
    EXPECT_EQ(frame.imageBuffer->height(), 60);
    EXPECT_EQ(luma(frame, 10, 30), 255);                   // the white window, undimmed
    EXPECT_EQ(luma(frame, 70, 30), lumaOf(200, 160, 120)); // the wallpaper
    EXPECT_TRUE(recorder->offMain);
    // What the user sees is dimmed and dark: the picture, not the capture.
    EXPECT_LT(DesktopPicture::render().pixel(100, 150).red, 10);
    overlay->orderOut();
    white->orderOut();
}

// The first frame comes at once, then one at 333, 666 and 999 ms, giving four in the first second;
// after stopCapture's completion reports no error, the count stays at four.
TEST_F(ScreenCaptureTest, FramesArriveAtMostAtTheConfiguredRateUntilStopped) {
    auto stream = started({20, 60});
    ASSERT_FALSE(startError);
    EXPECT_EQ(recorder->count(), 1u); // the first at once
    advance(1000ms);
    EXPECT_EQ(recorder->count(), 4u); // then every 333 ms
    std::optional<std::optional<CaptureError>> stopped;
    stream->stopCapture([&](auto error) { stopped = error; });
    advance(1000ms);
    ASSERT_TRUE(stopped);
    EXPECT_FALSE(*stopped);
    EXPECT_EQ(recorder->count(), 4u);
    EXPECT_TRUE(capture.runningStreams().empty());
}

TEST_F(ScreenCaptureTest, AStreamNobodyHoldsCapturesNothing) {
    // Dropping the only reference returned stops delivery after the first frame.
    started().reset();
    advance(1000ms);
    EXPECT_EQ(recorder->count(), 1u);
}

TEST_F(ScreenCaptureTest, FramesCarryTheirStatusAndRowPadding) {
    capture.faults().frameStatus = capture::FrameStatus::idle;
    capture.faults().rowPadding = 16;
    capture.faults().paddingByte = 0xAB;
    started();
    ASSERT_EQ(recorder->count(), 1u);
    const auto& frame = recorder->samples[0];
    ASSERT_TRUE(frame.attachments);
    EXPECT_EQ(std::get<int64_t>(frame.attachments->front().at(capture::kFrameStatusKey)),
              static_cast<int64_t>(capture::FrameStatus::idle));
    const auto& buffer = *frame.imageBuffer;
    // 16 padding bytes on an 80-byte row make 96 bytes per row, so byte 80 is row 0's first
    // padding byte and byte 96 + 10 is pixel (10, 1).
    EXPECT_EQ(buffer.bytesPerRowOfPlane(0), 96u);
    EXPECT_EQ(buffer.dataSizeOfPlane(0), 96u * 60);
    EXPECT_EQ(buffer.baseAddressOfPlane(0)[80], 0xAB);
    EXPECT_EQ(buffer.baseAddressOfPlane(0)[96 + 10], lumaOf(200, 160, 120));
    // The chroma plane: half the size each way, a grey-free wallpaper away from 128.
    EXPECT_EQ(buffer.heightOfPlane(1), 30);
    // 80 bytes per row for a 40-wide half plane holds a Cb and Cr pair per pixel, which is why Cb
    // is at 0 and Cr at 1.
    EXPECT_EQ(buffer.bytesPerRowOfPlane(1), 80u);
    EXPECT_LT(buffer.baseAddressOfPlane(1)[0], 128); // Cb: less blue than luma
    EXPECT_GT(buffer.baseAddressOfPlane(1)[1], 128); // Cr: more red
}

TEST_F(ScreenCaptureTest, InjectedFailuresReachTheCaller) {
    // A start fault reaches the start completion, leaves no running stream and delivers no frame.
    capture.faults().start = CaptureError{-1, "no start"};
    auto refused = started();
    EXPECT_EQ(startError->description, "no start");
    EXPECT_TRUE(capture.runningStreams().empty());
    EXPECT_EQ(recorder->count(), 0u);

    capture.faults() = {};
    capture.faults().addOutput = CaptureError{-2, "no output"};
    // An output fault is returned by addStreamOutput itself, carrying its code.
    auto stream = capture.makeStream({id, {}}, {}, recorder);
    EXPECT_EQ(stream->addStreamOutput(recorder, capture::StreamOutputType::screen, queue)->code,
              -2);
}

TEST_F(ScreenCaptureTest, AnInterruptedOrOrphanedStreamTellsItsDelegate) {
    auto stream = started();
    // The delegate's text joins code and description as shown, and after the interruption no more
    // frames come.
    capture.interrupt(id, CaptureError{-3, "gone to sleep"});
    settle();
    ASSERT_EQ(recorder->stops.size(), 1u);
    EXPECT_EQ(recorder->stops[0].text(), "capture error -3: gone to sleep");
    advance(1000ms);
    EXPECT_EQ(recorder->count(), 1u);

    auto again = started();
    // Unplugging the captured display stops its stream, reports it to the delegate and leaves none
    // running.
    SimulatedDesktop::shared().unplugDisplay(id);
    advance(500ms);
    EXPECT_EQ(recorder->stops.size(), 2u); // its display went away
    EXPECT_TRUE(capture.runningStreams().empty());
}

TEST_F(ScreenCaptureTest, HeldAnswersWaitUntilReleasedInOrder) {
    // Held answers are not delivered even on settling. releaseAnswer lets the oldest one go,
    // turning holding off releases the rest, and releaseAnswer returns false once none are held.
    capture.holdAnswers(true);
    std::vector<int> answered;
    capture.shareableContent(false, true, [&](auto, auto) { answered.push_back(1); });
    capture.shareableContent(false, true, [&](auto, auto) { answered.push_back(2); });
    settle();
    EXPECT_TRUE(answered.empty());
    EXPECT_TRUE(capture.releaseAnswer());
    settle();
    EXPECT_EQ(answered, std::vector<int>{1});
    capture.holdAnswers(false);
    settle();
    EXPECT_EQ(answered, (std::vector<int>{1, 2}));
    EXPECT_FALSE(capture.releaseAnswer());
}

} // namespace
} // namespace platform::sim
