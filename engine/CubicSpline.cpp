#include "engine/CubicSpline.hpp"

#include <algorithm>
#include <cstddef>

namespace noctavo {

namespace {

// Slopes at the n knots of a clamped cubic spline over distinct arguments, from the
// tridiagonal system that makes the second derivative continuous at the inner knots, written
// to `slopes`. Works in place (a press builds a curve anew): no copies of the knots, one
// scratch buffer for the system.
void clampedSlopes(const CubicSpline::Knot* k, size_t n, double start, double end, double* slopes) {
    std::fill(slopes, slopes + n, 0.0);
    slopes[0] = start;
    slopes[n - 1] = end;
    if (n < 3) {
        return;
    }
    // Row i (inner knot): m[i-1]/h0 + 2 m[i] (1/h0 + 1/h1) + m[i+1]/h1
    //                     = 3 (d0/h0 + d1/h1), with d the secant slopes.
    std::vector<double> system(3 * n);
    double* diag = system.data();
    double* upper = diag + n;
    double* rhs = upper + n;
    for (size_t i = 1; i + 1 < n; ++i) {
        const double h0 = k[i].x - k[i - 1].x, h1 = k[i + 1].x - k[i].x;
        const double d0 = (k[i].y - k[i - 1].y) / h0, d1 = (k[i + 1].y - k[i].y) / h1;
        diag[i] = 2 * (1 / h0 + 1 / h1);
        upper[i] = 1 / h1;
        rhs[i] = 3 * (d0 / h0 + d1 / h1);
        if (i == 1)
            rhs[i] -= start / h0;
        if (i + 2 == n)
            rhs[i] -= end / h1;
        if (i > 1) { // eliminate the sub-diagonal 1/h0
            const double factor = (1 / h0) / diag[i - 1];
            diag[i] -= factor * upper[i - 1];
            rhs[i] -= factor * rhs[i - 1];
        }
    }
    for (size_t i = n - 2; i >= 1; --i) {
        const double next = i + 2 < n ? slopes[i + 1] : 0.0;
        slopes[i] = (rhs[i] - (i + 2 < n ? upper[i] * next : 0.0)) / diag[i];
    }
}

} // namespace

CubicSpline::CubicSpline(std::vector<Knot> knots, double startTangent, double endTangent)
    : knots_(std::move(knots)), slopes_(knots_.size(), 0.0) {
    // Fit each run of distinct arguments on its own; a shared argument splits the runs.
    size_t first = 0;
    for (size_t i = 1; i <= knots_.size(); ++i) {
        if (i == knots_.size() || knots_[i].x == knots_[i - 1].x) {
            if (i - first >= 2) {
                clampedSlopes(knots_.data() + first, i - first, startTangent, endTangent,
                              slopes_.data() + first);
            }
            first = i;
        }
    }
}

double CubicSpline::operator()(double x) const {
    if (knots_.empty())
        return 0;
    for (size_t i = 0; i + 1 < knots_.size(); ++i) {
        const Knot& a = knots_[i];
        const Knot& b = knots_[i + 1];
        if (a.x <= x && x < b.x) {
            const double h = b.x - a.x, t = (x - a.x) / h;
            const double t2 = t * t, t3 = t2 * t;
            return (2 * t3 - 3 * t2 + 1) * a.y + (t3 - 2 * t2 + t) * h * slopes_[i] +
                   (-2 * t3 + 3 * t2) * b.y + (t3 - t2) * h * slopes_[i + 1];
        }
    }
    return x < knots_.front().x ? knots_.front().y : knots_.back().y;
}

} // namespace noctavo
