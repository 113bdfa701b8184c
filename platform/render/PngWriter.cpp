#include "platform/render/PngWriter.hpp"

#include <cairo.h>
#include <csetjmp>
#include <cstdio>
#include <png.h>
#include <vector>
#include <zlib.h>

namespace platform::render {

namespace {

bool isOpaque(const Image& image, int width, int height) {
    for (int y = 0; y < height; ++y) {
        const uint32_t* row = image.row(y);
        uint32_t all = 0xFF000000u;
        for (int x = 0; x < width; ++x) {
            all &= row[x];
        }
        if ((all & 0xFF000000u) != 0xFF000000u) {
            return false;
        }
    }
    return true;
}

// One row of stored pixels (premultiplied 0xAARRGGBB) as the bytes PNG takes: R G B, or
// R G B A with the colour divided by the alpha again.
void convertRow(const uint32_t* in, int width, bool opaque, png_byte* out) {
    if (opaque) {
        for (int x = 0; x < width; ++x) {
            out[3 * x] = static_cast<png_byte>(in[x] >> 16);
            out[3 * x + 1] = static_cast<png_byte>(in[x] >> 8);
            out[3 * x + 2] = static_cast<png_byte>(in[x]);
        }
        return;
    }
    for (int x = 0; x < width; ++x) {
        const uint32_t v = in[x];
        const uint32_t a = v >> 24;
        auto straight = [a](uint32_t c) {
            return static_cast<png_byte>(a == 0 ? 0
                                                : std::min<uint32_t>(255, (c * 255 + a / 2) / a));
        };
        out[4 * x] = straight((v >> 16) & 0xFF);
        out[4 * x + 1] = straight((v >> 8) & 0xFF);
        out[4 * x + 2] = straight(v & 0xFF);
        out[4 * x + 3] = static_cast<png_byte>(a);
    }
}

// Everything libpng may jump out of lives here, set up before the jump point.
struct Encoder {
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::FILE* file = nullptr;
    std::vector<png_byte> row;

    ~Encoder() {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        if (file) {
            std::fclose(file);
        }
    }
};

} // namespace

bool writePng(const Image& image, const std::string& path) {
    if (!image.isValid()) {
        return false;
    }
    cairo_surface_flush(image.surface());
    const int width = image.pixelWidth(), height = image.pixelHeight();
    const bool opaque = isOpaque(image, width, height);
    Encoder e;
    e.row.resize(static_cast<size_t>(width) * (opaque ? 3 : 4));
    e.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    e.info = e.png ? png_create_info_struct(e.png) : nullptr;
    e.file = std::fopen(path.c_str(), "wb");
    if (!e.png || !e.info || !e.file) {
        return false;
    }
    if (setjmp(png_jmpbuf(e.png))) {
        return false; // libpng reported a write error
    }
    png_init_io(e.png, e.file);
    // The fastest deflate level; differences from the left neighbour, run-length coded,
    // shrink flat areas and gradients to a third of what no filter gives, as fast.
    png_set_compression_level(e.png, 1);
    png_set_filter(e.png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_set_compression_strategy(e.png, Z_RLE);
    png_set_IHDR(e.png, e.info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height),
                 8, opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_write_info(e.png, e.info);
    for (int y = 0; y < height; ++y) {
        convertRow(image.row(y), width, opaque, e.row.data());
        png_write_row(e.png, e.row.data());
    }
    png_write_end(e.png, e.info);
    std::FILE* file = e.file;
    e.file = nullptr;
    return std::fclose(file) == 0;
}

} // namespace platform::render
