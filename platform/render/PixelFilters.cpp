#include "platform/render/PixelFilters.hpp"

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <cstdint>
#include <vector>

namespace platform::render {

namespace {

// A box of 2 * radius + 1 samples whose average is taken with a fixed-point reciprocal:
// (sum * reciprocal + half) >> shift is the sum divided by the width, rounded. A sum is at
// most 255 * width, so the product stays within 32 bits.
struct Box {
    static constexpr int shift = 23;
    static constexpr uint32_t half = 1u << (shift - 1);
    int radius;
    uint32_t reciprocal;

    explicit Box(int r)
        : radius(r), reciprocal(static_cast<uint32_t>(
                         std::lround(static_cast<double>(1u << shift) / (2 * r + 1)))) {}
    uint8_t average(uint32_t sum) const {
        return static_cast<uint8_t>((sum * reciprocal + half) >> shift);
    }
};

// Three boxes whose variances add up to sigma squared approach a Gaussian of deviation sigma.
// A box of radius r has a variance of r (r + 1) / 3; the passes mix two neighbouring radii to
// come closest.
struct Boxes {
    Box pass[3];
};

Boxes boxesFor(double sigma) {
    const double target = sigma * sigma;
    const int r = std::max(1, static_cast<int>(std::floor((std::sqrt(1 + 4 * target) - 1) / 2)));
    auto variance = [](int radius) { return radius * (radius + 1) / 3.0; };
    int wider = 0; // how many of the three passes take radius r + 1
    for (int k = 1; k <= 3; ++k) {
        const double total = (3 - k) * variance(r) + k * variance(r + 1);
        const double best = (3 - wider) * variance(r) + wider * variance(r + 1);
        if (std::abs(total - target) < std::abs(best - target)) {
            wider = k;
        }
    }
    return {
        {Box(wider >= 3 ? r + 1 : r), Box(wider >= 2 ? r + 1 : r), Box(wider >= 1 ? r + 1 : r)}};
}

// One box pass along a row of `count` pixels of C interleaved channels; what lies beyond the
// ends counts as transparent.
template <int C>
void boxRow(const uint8_t* in, uint8_t* out, int count, const Box& box) {
    const int r = box.radius;
    uint32_t sum[C] = {};
    for (int i = 0; i <= r && i < count; ++i) {
        for (int c = 0; c < C; ++c) {
            sum[c] += in[i * C + c];
        }
    }
    for (int i = 0; i < count; ++i) {
        for (int c = 0; c < C; ++c) {
            out[i * C + c] = box.average(sum[c]);
        }
        if (i >= r) {
            for (int c = 0; c < C; ++c) {
                sum[c] -= in[(i - r) * C + c];
            }
        }
        if (i + r + 1 < count) {
            for (int c = 0; c < C; ++c) {
                sum[c] += in[(i + r + 1) * C + c];
            }
        }
    }
}

// A plane of bytes: `rowBytes` used bytes in each of `height` rows, `stride` apart.
struct Plane {
    uint8_t* data;
    size_t rowBytes;
    int height;
    ptrdiff_t stride;
    uint8_t* row(int y) const { return data + static_cast<ptrdiff_t>(y) * stride; }
};

// One box pass down the columns, all columns at once: a running sum per byte of a row, so
// that every step reads and writes whole rows.
void boxColumns(const Plane& in, const Plane& out, const Box& box, std::vector<uint32_t>& sums) {
    const int r = box.radius;
    const size_t n = in.rowBytes;
    sums.assign(n, 0);
    for (int y = 0; y <= r && y < in.height; ++y) {
        const uint8_t* src = in.row(y);
        for (size_t i = 0; i < n; ++i) {
            sums[i] += src[i];
        }
    }
    for (int y = 0; y < in.height; ++y) {
        uint8_t* dst = out.row(y);
        for (size_t i = 0; i < n; ++i) {
            dst[i] = box.average(sums[i]);
        }
        if (y >= r) {
            const uint8_t* leaving = in.row(y - r);
            for (size_t i = 0; i < n; ++i) {
                sums[i] -= leaving[i];
            }
        }
        if (y + r + 1 < in.height) {
            const uint8_t* entering = in.row(y + r + 1);
            for (size_t i = 0; i < n; ++i) {
                sums[i] += entering[i];
            }
        }
    }
}

// Scratch memory kept between blurs, so that a frame's blurs allocate nothing.
struct Scratch {
    std::vector<uint8_t> line[2];
    std::vector<uint8_t> plane[2];
    std::vector<uint8_t> small;
    std::vector<uint32_t> sums;
};

Scratch& scratch() {
    thread_local Scratch s;
    return s;
}

// Three box passes along the rows, then three down the columns, in place.
template <int C>
void blurPlane(const Plane& p, int width, const Boxes& boxes) {
    Scratch& s = scratch();
    s.line[0].resize(p.rowBytes);
    s.line[1].resize(p.rowBytes);
    for (int y = 0; y < p.height; ++y) {
        uint8_t* row = p.row(y);
        boxRow<C>(row, s.line[0].data(), width, boxes.pass[0]);
        boxRow<C>(s.line[0].data(), s.line[1].data(), width, boxes.pass[1]);
        boxRow<C>(s.line[1].data(), row, width, boxes.pass[2]);
    }
    const size_t bytes = p.rowBytes * static_cast<size_t>(p.height);
    s.plane[0].resize(bytes);
    s.plane[1].resize(bytes);
    const auto packed = [&](std::vector<uint8_t>& v) {
        return Plane{v.data(), p.rowBytes, p.height, static_cast<ptrdiff_t>(p.rowBytes)};
    };
    boxColumns(p, packed(s.plane[0]), boxes.pass[0], s.sums);
    boxColumns(packed(s.plane[0]), packed(s.plane[1]), boxes.pass[1], s.sums);
    boxColumns(packed(s.plane[1]), p, boxes.pass[2], s.sums);
}

// Halves the plane in each direction, averaging each 2 x 2 block (edge blocks average what
// they hold).
template <int C>
Plane halve(const Plane& p, int width, std::vector<uint8_t>& storage) {
    const int w = (width + 1) / 2, h = (p.height + 1) / 2;
    storage.resize(static_cast<size_t>(w) * h * C);
    const Plane half{storage.data(), static_cast<size_t>(w) * C, h, static_cast<ptrdiff_t>(w) * C};
    for (int y = 0; y < h; ++y) {
        const uint8_t* a = p.row(2 * y);
        const uint8_t* b = p.row(std::min(2 * y + 1, p.height - 1));
        uint8_t* out = half.row(y);
        for (int x = 0; x < w; ++x) {
            const int x0 = 2 * x, x1 = std::min(2 * x + 1, width - 1);
            for (int c = 0; c < C; ++c) {
                const int sum = a[x0 * C + c] + a[x1 * C + c] + b[x0 * C + c] + b[x1 * C + c];
                out[x * C + c] = static_cast<uint8_t>((sum + 2) / 4);
            }
        }
    }
    return half;
}

// Scales a halved plane back up to the full plane, bilinearly: each full pixel takes 3/4 of
// the nearest half pixel and 1/4 of the next, in each direction.
template <int C>
void doubleInto(const Plane& half, int halfWidth, const Plane& p, int width) {
    auto sample = [&](int y, int x, int c) {
        const int hy = std::clamp(y, 0, half.height - 1), hx = std::clamp(x, 0, halfWidth - 1);
        return static_cast<int>(half.row(hy)[hx * C + c]);
    };
    for (int y = 0; y < p.height; ++y) {
        const int near = y / 2, far = y % 2 == 0 ? near - 1 : near + 1;
        uint8_t* out = p.row(y);
        for (int x = 0; x < width; ++x) {
            const int nx = x / 2, fx = x % 2 == 0 ? nx - 1 : nx + 1;
            for (int c = 0; c < C; ++c) {
                const int v = 9 * sample(near, nx, c) + 3 * sample(near, fx, c) +
                              3 * sample(far, nx, c) + sample(far, fx, c);
                out[x * C + c] = static_cast<uint8_t>((v + 8) / 16);
            }
        }
    }
}

// Past this deviation (in pixels) a blur runs at half resolution: the result is smooth
// enough that the lost detail does not show, and it costs a quarter.
constexpr double kHalfResolutionSigma = 6;

template <int C>
void blurChannels(const Plane& p, int width, double sigma) {
    if (sigma <= kHalfResolutionSigma || width < 4 || p.height < 4) {
        blurPlane<C>(p, width, boxesFor(sigma));
        return;
    }
    const Plane half = halve<C>(p, width, scratch().small);
    const int halfWidth = (width + 1) / 2;
    blurPlane<C>(half, halfWidth, boxesFor(sigma / 2));
    doubleInto<C>(half, halfWidth, p, width);
}

// The pixels of an image surface, flushed for reading and writing.
struct Pixels {
    unsigned char* data;
    int width;
    int height;
    int stride;

    // Offsets in 64 bits: a tall picture's last rows lie past what an int can count.
    unsigned char* row(int y) const { return data + static_cast<ptrdiff_t>(y) * stride; }

    explicit Pixels(cairo_surface_t* surface)
        : data((cairo_surface_flush(surface), cairo_image_surface_get_data(surface))),
          width(cairo_image_surface_get_width(surface)),
          height(cairo_image_surface_get_height(surface)),
          stride(cairo_image_surface_get_stride(surface)) {}
};

// A colour adjustment as tables of what each stored 8-bit value contributes. On straight
// colours x (premultiplied value over alpha) the adjustment is affine, y = M x + t: multiply
// and contrast scale each channel, brightness and contrast add to it, saturation mixes the
// channels with their luminance. Written on premultiplied values C = A x, the result is
// M C + t A, clamped to [0, A] (the straight result to [0, 1]) and scaled to the new alpha: no
// division, and every product read from a table.
class AdjustmentTables {
public:
    explicit AdjustmentTables(const ColorAdjustment& a) {
        const double multiply[3] = {a.multiply.red, a.multiply.green, a.multiply.blue};
        constexpr double luma[3] = {0.2126, 0.7152, 0.0722};
        const double offset = (a.brightness - 0.5) * a.contrast + 0.5;
        diagonal_ = a.saturation == 1;
        for (int c = 0; c < 3; ++c) {
            double rowSum = 0;
            for (int j = 0; j < 3; ++j) {
                const double mix = (c == j ? a.saturation : 0) + (1 - a.saturation) * luma[j];
                rowSum += mix;
                const double m = mix * a.contrast * multiply[j];
                for (int v = 0; v < 256; ++v) {
                    term_[c][j][v] = m * v;
                }
            }
            for (int v = 0; v < 256; ++v) {
                alphaTerm_[c][v] = offset * rowSum * v;
            }
        }
        // The new alpha over the old, bounded so that the new alpha stays within [0, 255].
        factor_[0] = 0;
        for (int v = 1; v < 256; ++v) {
            factor_[v] = std::clamp(a.multiply.alpha, 0.0, 255.0 / v);
        }
    }

    // A stored pixel with some alpha, adjusted.
    uint32_t operator()(uint32_t v) const {
        const uint32_t alpha = v >> 24;
        const uint32_t in[3] = {(v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF};
        const double factor = factor_[alpha];
        uint32_t out = whole(alpha * factor) << 24;
        for (int c = 0; c < 3; ++c) {
            double sum = alphaTerm_[c][alpha];
            if (diagonal_) {
                sum += term_[c][c][in[c]];
            } else {
                sum += term_[c][0][in[0]] + term_[c][1][in[1]] + term_[c][2][in[2]];
            }
            out |= whole(std::clamp(sum, 0.0, static_cast<double>(alpha)) * factor) << (16 - 8 * c);
        }
        return out;
    }

private:
    // Rounded to the nearest whole number, halves to the even one: a half comes out of exact
    // sums only (a half-grey multiplied by 2), and goes neither way by preference.
    static uint32_t whole(double v) { return static_cast<uint32_t>(std::nearbyint(v)); }

    double term_[3][3][256];
    double alphaTerm_[3][256];
    double factor_[256];
    bool diagonal_ = true;
};

} // namespace

void adjustColors(cairo_surface_t* surface, const ColorAdjustment& a) {
    if (a.isIdentity() || cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE) {
        return;
    }
    const Pixels pixels(surface);
    const AdjustmentTables tables(a);
    for (int y = 0; y < pixels.height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(pixels.row(y));
        uint32_t last = 0, lastOut = 0; // runs of one colour take one lookup
        for (int x = 0; x < pixels.width; ++x) {
            const uint32_t v = row[x];
            if (v >> 24 == 0) {
                continue;
            }
            if (v != last) {
                last = v;
                lastOut = tables(v);
            }
            row[x] = lastOut;
        }
    }
    cairo_surface_mark_dirty(surface);
}

void blur(cairo_surface_t* surface, double sigma) {
    if (sigma <= 0.25 || cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE) {
        return;
    }
    const Pixels pixels(surface);
    if (!pixels.data || pixels.width <= 0 || pixels.height <= 0) {
        return;
    }
    const bool alphaOnly = cairo_image_surface_get_format(surface) == CAIRO_FORMAT_A8;
    const int channels = alphaOnly ? 1 : 4;
    const Plane plane{pixels.data, static_cast<size_t>(pixels.width) * channels, pixels.height,
                      pixels.stride};
    if (alphaOnly) {
        blurChannels<1>(plane, pixels.width, sigma);
    } else {
        blurChannels<4>(plane, pixels.width, sigma);
    }
    cairo_surface_mark_dirty(surface);
}

} // namespace platform::render
