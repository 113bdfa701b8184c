#pragma once

#include <cstddef>
#include <list>

typedef struct _cairo_surface cairo_surface_t;

namespace platform::render {

// Image surfaces for drawing layers, kept between frames: a tree drawn again asks for the
// same sizes, and takes them back cleared instead of allocating, faulting in and freeing
// megabytes per frame. Main thread only.
class SurfacePool {
public:
    static SurfacePool& shared();

    // An ARGB32 surface of the size, with no device offset, transparent unless `clear` is
    // false (then it holds whatever it held: for a caller that writes it whole, or clears it
    // only when it comes to draw); null when none can be made. Give it back with release().
    cairo_surface_t* acquire(int width, int height, bool clear = true);
    // Keeps the surface for a later acquire (or destroys it when the pool is full or someone
    // else still holds it).
    void release(cairo_surface_t* surface);

    size_t idleCount() const { return idle_.size(); }
    size_t idleBytes() const { return bytes_; }
    static constexpr size_t kByteBudget = 48 << 20;
    static constexpr size_t kMaxIdle = 32;

private:
    SurfacePool() = default;

    std::list<cairo_surface_t*> idle_; // most recently released first
    size_t bytes_ = 0;
};

} // namespace platform::render
