#include "platform/render/PngReader.hpp"

#include "platform/runtime/FileDescriptor.hpp"

#include <array>
#include <cairo.h>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace platform::render {

namespace {

// A PNG file starts with its signature and then its header chunk, IHDR: its length (13), its
// type, and the width and height as big-endian 32-bit numbers.
constexpr std::array<unsigned char, 16> kSignatureAndHeaderStart = {
    0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
constexpr size_t kHeaderBytes = kSignatureAndHeaderStart.size() + 8;

uint32_t bigEndian(const unsigned char* bytes) {
    return (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) |
           uint32_t{bytes[3]};
}

cairo_status_t readFromFile(void* closure, unsigned char* data, unsigned int length) {
    return runtime::readExactly(*static_cast<int*>(closure), data, length)
               ? CAIRO_STATUS_SUCCESS
               : CAIRO_STATUS_READ_ERROR;
}

// The picture in the file, from its start, as 32-bit pixels with alpha.
std::optional<Image> decode(int fd, double scale) {
    if (::lseek(fd, 0, SEEK_SET) != 0) {
        return std::nullopt;
    }
    cairo_surface_t* loaded = cairo_image_surface_create_from_png_stream(readFromFile, &fd);
    std::optional<Image> image;
    if (cairo_surface_status(loaded) == CAIRO_STATUS_SUCCESS) {
        // A copy, so that every picture has the one pixel format that pixel access reads.
        image = Image::wrap(loaded, scale).copy();
    }
    cairo_surface_destroy(loaded);
    return image && image->isValid() ? image : std::nullopt;
}

} // namespace

PngReading readPng(const std::string& path, int maxSide, double scale) {
    using Outcome = PngReading::Outcome;
    PngReading reading;
    const auto file = runtime::openRegularFile(AT_FDCWD, path, runtime::Links::followed);
    if (!file) {
        reading.outcome = errno == EINVAL ? Outcome::notRegularFile : Outcome::unreadable;
        return reading;
    }
    std::array<unsigned char, kHeaderBytes> header{};
    if (!runtime::readExactly(file.get(), header.data(), header.size()) ||
        std::memcmp(header.data(), kSignatureAndHeaderStart.data(),
                    kSignatureAndHeaderStart.size()) != 0) {
        return reading;
    }
    const uint32_t width = bigEndian(&header[16]), height = bigEndian(&header[20]);
    if (width == 0 || height == 0 || width > INT32_MAX || height > INT32_MAX) {
        return reading; // no PNG has such a size
    }
    reading.width = static_cast<int>(width);
    reading.height = static_cast<int>(height);
    if (reading.width > maxSide || reading.height > maxSide) {
        reading.outcome = Outcome::tooLarge;
        return reading;
    }
    reading.image = decode(file.get(), scale);
    reading.outcome = reading.image ? Outcome::read : Outcome::unreadable;
    return reading;
}

} // namespace platform::render
