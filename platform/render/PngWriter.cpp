#include "platform/render/PngWriter.hpp"

#include "platform/runtime/FileDescriptor.hpp"

#include <algorithm>
#include <cairo.h>
#include <csetjmp>
#include <png.h>
#include <string>
#include <vector>
#include <zlib.h>

namespace platform::render {

// Everything libpng may jump out of lives here, set up before the jump points.
struct PngEncoder {
    png_structp png = nullptr;
    png_infop info = nullptr;
    runtime::FileDescriptor file;
    std::vector<png_byte> row;
    std::string pending; // bytes for the file, written a block at a time
    bool writeFailed = false;

    ~PngEncoder() { png_destroy_write_struct(&png, info ? &info : nullptr); }

    // Hands the pending bytes to the file.
    bool flush() {
        writeFailed = writeFailed || !runtime::writeAll(file.get(), pending);
        pending.clear();
        return !writeFailed;
    }

    bool close() {
        const bool written = file && flush();
        return file.close() && written;
    }
};

namespace {

// libpng's chunks come in pieces of a few bytes; the file takes them in blocks this large.
constexpr size_t kWriteBlock = 1 << 16;

void writeData(png_structp png, png_bytep data, size_t length) {
    auto& e = *static_cast<PngEncoder*>(png_get_io_ptr(png));
    e.pending.append(reinterpret_cast<const char*>(data), length);
    if (e.pending.size() >= kWriteBlock) {
        e.flush();
    }
}

void flushData(png_structp) {} // the encoder writes its blocks and the rest on closing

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

// Each call into libpng that may fail sits behind its own jump point, in a function that
// holds nothing to clean up.
bool writeHeader(PngEncoder& e, int width, int height, bool opaque) {
    if (setjmp(png_jmpbuf(e.png))) {
        return false; // libpng reported an error
    }
    png_set_write_fn(e.png, &e, writeData, flushData);
    // The fastest deflate level; differences from the left neighbour, run-length coded,
    // shrink flat areas and gradients to a third of what no filter gives, as fast.
    png_set_compression_level(e.png, 1);
    png_set_filter(e.png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_set_compression_strategy(e.png, Z_RLE);
    png_set_IHDR(e.png, e.info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height),
                 8, opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_write_info(e.png, e.info);
    return true;
}

bool writeRow(PngEncoder& e) {
    if (setjmp(png_jmpbuf(e.png))) {
        return false;
    }
    png_write_row(e.png, e.row.data());
    return true;
}

bool writeEnd(PngEncoder& e) {
    if (setjmp(png_jmpbuf(e.png))) {
        return false;
    }
    png_write_end(e.png, e.info);
    return true;
}

} // namespace

PngRows::PngRows(const std::string& path, int width, int height, bool opaque)
    : encoder_(std::make_unique<PngEncoder>()), width_(width), height_(height), opaque_(opaque) {
    PngEncoder& e = *encoder_;
    e.row.resize(static_cast<size_t>(std::max(width, 0)) * (opaque ? 3 : 4));
    e.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    e.info = e.png ? png_create_info_struct(e.png) : nullptr;
    if (e.info) {
        e.file = runtime::openRegularFileForWriting(path);
    }
    failed_ = !e.file || !writeHeader(e, width, height, opaque);
}

PngRows::~PngRows() = default;

bool PngRows::add(const uint32_t* row) {
    if (failed_ || added_ >= height_) {
        failed_ = true;
        return false;
    }
    convertRow(row, width_, opaque_, encoder_->row.data());
    failed_ = !writeRow(*encoder_) || encoder_->writeFailed;
    ++added_;
    return !failed_;
}

bool PngRows::finish() {
    const bool written = !failed_ && added_ == height_ && writeEnd(*encoder_);
    failed_ = !encoder_->close() || !written;
    return !failed_;
}

bool writePng(const Image& image, const std::string& path) {
    if (!image.isValid()) {
        return false;
    }
    cairo_surface_flush(image.surface());
    const int width = image.pixelWidth(), height = image.pixelHeight();
    PngRows png(path, width, height, isOpaque(image, width, height));
    for (int y = 0; y < height && png.add(image.row(y)); ++y) {
    }
    return png.finish();
}

} // namespace platform::render
