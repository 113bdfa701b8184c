#include "platform/render/PixelMemory.hpp"

#include "platform/render/Image.hpp"

#include <cairo.h>
#include <cstring>
#include <gtest/gtest.h>
#include <optional>
#include <sys/resource.h>

namespace platform::render {
namespace {

// Pages this thread has touched for the first time since the kernel handed them out.
long pageFaults() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

size_t bytesOf(const Image& picture) {
    return static_cast<size_t>(cairo_image_surface_get_stride(picture.surface())) *
           static_cast<size_t>(picture.pixelHeight());
}

const unsigned char* pixelsOf(const Image& picture) {
    return cairo_image_surface_get_data(picture.surface());
}

// Writes every pixel, as a picture drawn whole does.
void drawOver(const Image& picture) {
    cairo_surface_flush(picture.surface());
    std::memset(cairo_image_surface_get_data(picture.surface()), 0x80, bytesOf(picture));
    cairo_surface_mark_dirty(picture.surface());
}

// Frees what an earlier picture of the process left kept: a block of nothing takes none of it.
void keepNothing() {
    auto& memory = PixelMemory::shared();
    memory.giveBack(memory.take(0));
}

// 3200 x 3200 pixels: 40 MB, more than the allocator keeps for itself once freed.
constexpr graphics::Size kLarge{3200, 3200};

TEST(PixelMemory, APictureLetGoLeavesItsMemoryToTheNextOne) {
    keepNothing();
    auto& memory = PixelMemory::shared();
    size_t bytes = 0;
    {
        const Image first = Image::ofSizeUncleared(kLarge, 1);
        drawOver(first);
        bytes = bytesOf(first);
    }
    EXPECT_EQ(memory.keptBytes(), bytes);
    const long faults = pageFaults();
    const Image second = Image::ofSizeUncleared(kLarge, 1);
    drawOver(second);
    EXPECT_LT(pageFaults() - faults, static_cast<long>(bytes / 4096 / 10))
        << "drawn in pages already at hand, not taken afresh from the kernel";
    EXPECT_EQ(memory.keptBytes(), 0u) << "taken by the second picture";
    const Image third = Image::ofSizeUncleared(kLarge, 1);
    EXPECT_NE(pixelsOf(third), pixelsOf(second)) << "a picture still held keeps its memory";
}

// Whether the next picture takes the memory of the one let go: only when it needs at least
// half of it. Otherwise that memory is freed, and only the next picture's is kept after it.
TEST(PixelMemory, TheNextPictureTakesTheKeptMemoryOnlyWhenItNeedsHalfOfItOrMore) {
    keepNothing();
    struct Case {
        graphics::Size next;
        bool taken;
    };
    const Case cases[] = {
        {kLarge, true},        // the same size
        {{3200, 1700}, true},  // a little more than half
        {{3200, 1500}, false}, // a little less than half
        {{100, 100}, false},   // far less
        {{3200, 3300}, false}, // more than it holds
    };
    auto& memory = PixelMemory::shared();
    for (const Case& c : cases) {
        size_t kept = 0;
        {
            const Image first = Image::ofSizeUncleared(kLarge, 1);
            kept = bytesOf(first);
        }
        size_t needed = 0;
        {
            const Image next = Image::ofSizeUncleared(c.next, 1);
            needed = bytesOf(next);
            EXPECT_EQ(memory.keptBytes(), 0u) << c.next.height << ": taken or freed, never both";
        }
        EXPECT_EQ(memory.keptBytes(), c.taken ? kept : needed) << c.next.height;
    }
}

TEST(PixelMemory, OnlyTheLastOneLetGoIsKeptAndNoneLargerThanTheLargestPicture) {
    keepNothing();
    auto& memory = PixelMemory::shared();
    size_t smallBytes = 0;
    {
        std::optional<Image> large = Image::ofSizeUncleared(kLarge, 1);
        const Image small = Image::ofSizeUncleared({100, 100}, 1);
        smallBytes = bytesOf(small);
        large.reset();
    }
    EXPECT_EQ(memory.keptBytes(), smallBytes) << "the large picture's memory is freed";
    {
        // 269 MB, left untouched: its pages cost nothing.
        const Image huge = Image::ofSizeUncleared({8200, 8200}, 1);
        ASSERT_GT(bytesOf(huge), PixelMemory::kMaxKeptBytes);
    }
    EXPECT_EQ(memory.keptBytes(), 0u);
}

} // namespace
} // namespace platform::render
