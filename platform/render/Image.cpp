/*
 * Makes and reads 32-bit cairo image surfaces with alpha for Image. A failed surface is never
 * kept: the Image is left without a surface and with an error text. Sizes in points are scaled to
 * pixels and checked against kMaxSide before any memory is asked for. The uncleared variant draws
 * its pixels from PixelMemory and hands them back when cairo destroys the surface. Pixel reads and
 * writes convert between the stored premultiplied words and plain components.
 */
#include "platform/render/Image.hpp"

#include "platform/render/PixelMemory.hpp"
#include "platform/render/PngReader.hpp"
#include "platform/render/PngWriter.hpp"

#include <algorithm>
#include <cairo.h>
#include <cmath>

namespace platform::render {

namespace {

std::string cannotMake(int width, int height, const char* reason) {
    return "cannot make a picture of " + std::to_string(width) + " x " + std::to_string(height) +
           " pixels: " + reason;
}

// Replaces the target's pixels with the source's; false when no drawing context can be made.
bool paintInto(cairo_surface_t* target, cairo_surface_t* source) {
    // Cairo returns a context even on failure; its status tells whether it can draw. It is
    // destroyed either way.
    cairo_t* cr = cairo_create(target);
    const bool ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    if (ok) {
        cairo_set_source_surface(cr, source, 0, 0);
        // SOURCE replaces the target's pixels, alpha included, instead of blending over them.
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_paint(cr);
    }
    cairo_destroy(cr);
    return ok;
}

std::shared_ptr<cairo_surface_t> own(cairo_surface_t* surface) {
    // The last Image holding this pointer destroys the surface, so copies of an Image share one
    // surface and its pixels.
    return std::shared_ptr<cairo_surface_t>(surface, cairo_surface_destroy);
}

// Hands the pixels of an uncleared picture back when its surface is destroyed.
void giveBackPixels(void* block) {
    // Cairo calls this when the surface is destroyed; the failure path in ofSizeUncleared also
    // calls it directly, when the surface never took the block.
    auto* owned = static_cast<PixelMemory::Block*>(block);
    PixelMemory::shared().giveBack(*owned);
    delete owned;
}

} // namespace

Image::Image(int pixelWidth, int pixelHeight, double scale) : scale_(scale) {
    // A zero or negative side becomes 1, so a valid image always has at least one pixel.
    const int w = std::max(1, pixelWidth), h = std::max(1, pixelHeight);
    adopt(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h), w, h);
}

void Image::adopt(cairo_surface_t* surface, int width, int height) {
    const cairo_status_t status = cairo_surface_status(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        // An error surface draws nothing and has no pixels: never hand it out.
        cairo_surface_destroy(surface);
        error_ = cannotMake(width, height, cairo_status_to_string(status));
        return;
    }
    surface_ = own(surface);
}

std::optional<Image> Image::refuseOversized(double width, double height, double scale) {
    // Written as negated comparisons so that a NaN side is not refused here, while an infinite
    // side is.
    if (!(width > kMaxSide) && !(height > kMaxSide)) {
        return std::nullopt;
    }
    // A finite side is rounded up and capped at 9e18 so the cast to long long cannot overflow; an
    // infinite or NaN side reads as "unbounded".
    auto side = [](double pixels) {
        return std::isfinite(pixels)
                   ? std::to_string(static_cast<long long>(std::min(std::ceil(pixels), 9e18)))
                   : std::string("unbounded");
    };
    Image refused;
    refused.scale_ = scale;
    refused.error_ = "cannot make a picture of " + side(width) + " x " + side(height) +
                     " pixels: more than " + std::to_string(kMaxSide) + " pixels a side";
    return refused;
}

namespace {

int sideFor(double pixels) {
    // A NaN or non-positive side gives 0, which the caller turns into 1; otherwise it rounds up,
    // e.g. 100.2 gives 101. After refuseOversized, the value fits in an int.
    return std::isnan(pixels) || pixels <= 0 ? 0 : static_cast<int>(std::ceil(pixels));
}

} // namespace

Image Image::ofSize(graphics::Size size, double scale) {
    const double w = size.width * scale, h = size.height * scale;
    if (auto refused = refuseOversized(w, h, scale)) {
        return *refused;
    }
    return Image(sideFor(w), sideFor(h), scale);
}

Image Image::ofSizeUncleared(graphics::Size size, double scale) {
    if (auto refused = refuseOversized(size.width * scale, size.height * scale, scale)) {
        return *refused;
    }
    Image image;
    image.scale_ = scale;
    // Clamped here because this path does not go through the constructor, which does its own
    // clamping.
    const int w = std::max(1, sideFor(size.width * scale));
    const int h = std::max(1, sideFor(size.height * scale));
    // Cairo's stride may pad each row. The product is taken in size_t, because 32767 rows of
    // 131068 bytes pass what an int holds.
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, w);
    auto* block =
        new PixelMemory::Block(PixelMemory::shared().take(static_cast<size_t>(stride) * h));
    if (!block->pixels) {
        delete block;
        image.error_ = cannotMake(w, h, "out of memory");
        return image;
    }
    cairo_surface_t* surface =
        cairo_image_surface_create_for_data(block->pixels, CAIRO_FORMAT_ARGB32, w, h, stride);
    // Only the address of this key matters; it marks the user data that owns the block.
    static const cairo_user_data_key_t ownedPixels{};
    // If the user data cannot be set, the surface does not own the block. The block is then handed
    // back by hand after the surface is gone.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_set_user_data(surface, &ownedPixels, block, giveBackPixels) !=
            CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface); // nothing holds the pixels any more
        giveBackPixels(block);
        image.error_ = cannotMake(w, h, "out of memory");
        return image;
    }
    image.adopt(surface, w, h);
    return image;
}

Image Image::wrap(cairo_surface_t* surface, double scale) {
    Image image;
    // Takes a reference of its own, so the caller still owns and must destroy its own. The
    // surface's status is not checked, and the error stays empty.
    image.surface_ = own(cairo_surface_reference(surface));
    image.scale_ = scale;
    return image;
}

std::optional<Image> Image::readPNG(const std::string& path, double scale) {
    return readPng(path, kMaxSide, scale).image;
}

bool Image::writePNG(const std::string& path) const {
    return surface_ && writePng(*this, path);
}

int Image::pixelWidth() const {
    return surface_ ? cairo_image_surface_get_width(surface_.get()) : 0;
}

int Image::pixelHeight() const {
    return surface_ ? cairo_image_surface_get_height(surface_.get()) : 0;
}

Pixel Image::pixel(int x, int y) const {
    if (!surface_ || x < 0 || y < 0 || x >= pixelWidth() || y >= pixelHeight()) {
        return {};
    }
    // Flushing lets pending cairo drawing reach memory before it is read directly.
    cairo_surface_flush(surface_.get());
    // The top byte holds alpha, then red, green and blue, each already multiplied by alpha.
    const uint32_t v = row(y)[x];
    const uint8_t a = v >> 24;
    // A fully transparent pixel reads as all zeros, which also avoids dividing by zero.
    if (a == 0) {
        return {};
    }
    auto unpremultiply = [a](uint32_t c) {
        // Rounds to nearest and caps at 255 for components stored above alpha; e.g. a=128, c=64
        // gives (16320+64)/128 = 128.
        return static_cast<uint8_t>(std::min<uint32_t>(255, (c * 255 + a / 2) / a));
    };
    return {unpremultiply((v >> 16) & 0xFF), unpremultiply((v >> 8) & 0xFF),
            unpremultiply(v & 0xFF), a};
}

Pixel Image::pixelAt(graphics::Point point) const {
    // Points are scaled and floored, e.g. x 1.5 at scale 2 is pixel 3; a negative point floors
    // below zero and reads as transparent.
    return pixel(static_cast<int>(std::floor(point.x * scale_)),
                 static_cast<int>(std::floor(point.y * scale_)));
}

void Image::setPixel(int x, int y, Pixel p) {
    if (!surface_ || x < 0 || y < 0 || x >= pixelWidth() || y >= pixelHeight()) {
        return;
    }
    cairo_surface_flush(surface_.get());
    // Rounds to nearest; e.g. red 255 at alpha 128 gives (32640+127)/255 = 128.
    auto premultiply = [&p](uint8_t c) { return static_cast<uint32_t>((c * p.alpha + 127) / 255); };
    row(y)[x] = (static_cast<uint32_t>(p.alpha) << 24) | (premultiply(p.red) << 16) |
                (premultiply(p.green) << 8) | premultiply(p.blue);
    // Tells cairo the memory changed outside its drawing, so cached state is dropped.
    cairo_surface_mark_dirty(surface_.get());
}

uint32_t* Image::row(int y) const {
    // In 64 bits: in a tall picture y * stride passes what an int holds.
    unsigned char* data = cairo_image_surface_get_data(surface_.get());
    // No bounds or null check: callers must have a surface and 0 <= y < pixelHeight().
    return reinterpret_cast<uint32_t*>(data + static_cast<ptrdiff_t>(y) *
                                                  cairo_image_surface_get_stride(surface_.get()));
}

Image Image::copy() const {
    if (!surface_) {
        return *this; // nothing to copy: the same error
    }
    // If this allocation fails, `other` already carries the constructor's error and no painting is
    // tried.
    Image other(pixelWidth(), pixelHeight(), scale_);
    if (other.surface_ && !paintInto(other.surface(), surface_.get())) {
        other.surface_.reset();
        other.error_ = "cannot copy a picture: no drawing context";
    }
    return other;
}

} // namespace platform::render
