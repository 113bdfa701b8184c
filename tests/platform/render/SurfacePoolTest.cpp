/*
 * Tests the shared SurfacePool. A surface given back with release comes out of the next acquire of
 * the same size as the same pointer, fully transparent and with its device offset back at zero. A
 * different size gives a different surface, and a surface someone else still references is not
 * handed out again. Idle surfaces stay within kMaxIdle and kByteBudget, and an impossible size
 * gives null.
 */
#include "platform/render/SurfacePool.hpp"

#include <cairo.h>
#include <gtest/gtest.h>

namespace platform::render {
namespace {

uint32_t firstPixel(cairo_surface_t* s) {
    // Flushing first makes cairo's pending drawing land in memory; in ARGB32 a first word of 0
    // means a transparent pixel.
    cairo_surface_flush(s);
    return *reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(s));
}

TEST(SurfacePool, ASurfaceComesBackClearedAndWithoutItsOffset) {
    auto& pool = SurfacePool::shared();
    cairo_surface_t* first = pool.acquire(30, 20);
    ASSERT_NE(first, nullptr);
    // The offset is set before release so that the later acquire can be seen to reset it.
    cairo_surface_set_device_offset(first, -7, -9);
    cairo_t* cr = cairo_create(first);
    cairo_set_source_rgba(cr, 1, 0, 0, 1);
    cairo_paint(cr);
    cairo_destroy(cr);
    EXPECT_NE(firstPixel(first), 0u);
    pool.release(first);
    cairo_surface_t* again = pool.acquire(30, 20);
    EXPECT_EQ(again, first) << "the same size is reused";
    EXPECT_EQ(firstPixel(again), 0u) << "transparent again";
    // Starting at 1 makes a reset to zero show up as a value written by the getter.
    double ox = 1, oy = 1;
    cairo_surface_get_device_offset(again, &ox, &oy);
    EXPECT_EQ(ox, 0);
    EXPECT_EQ(oy, 0);
    cairo_surface_t* other = pool.acquire(31, 20);
    EXPECT_NE(other, again) << "another size is another surface";
    pool.release(again);
    pool.release(other);
}

TEST(SurfacePool, ASurfaceSomeoneStillHoldsIsNotHandedOutAgain) {
    auto& pool = SurfacePool::shared();
    cairo_surface_t* s = pool.acquire(12, 12);
    // The extra reference keeps the surface alive outside the pool after release, so handing it
    // out again would share it.
    cairo_surface_t* held = cairo_surface_reference(s);
    pool.release(s);
    cairo_surface_t* next = pool.acquire(12, 12);
    EXPECT_NE(next, held);
    EXPECT_EQ(cairo_surface_status(held), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(held);
    pool.release(next);
}

TEST(SurfacePool, IdleSurfacesStayWithinTheBudget) {
    auto& pool = SurfacePool::shared();
    std::vector<cairo_surface_t*> taken;
    for (size_t i = 0; i < SurfacePool::kMaxIdle + 8; ++i) {
        // Each height differs, so no surface is reused; at about 4 MB apiece, kMaxIdle + 8 of them
        // test both the count and the byte budget.
        taken.push_back(pool.acquire(1000, 1000 + static_cast<int>(i)));
    }
    for (auto* s : taken) {
        pool.release(s);
    }
    EXPECT_LE(pool.idleCount(), SurfacePool::kMaxIdle);
    EXPECT_LE(pool.idleBytes(), SurfacePool::kByteBudget);
    EXPECT_EQ(pool.acquire(-1, 5), nullptr) << "an impossible size";
}

} // namespace
} // namespace platform::render
