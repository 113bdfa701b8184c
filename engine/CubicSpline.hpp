#pragma once

#include <vector>

namespace noctavo {

// A cubic spline through knots given in order of non-decreasing argument, with the tangent
// fixed at both ends, C2 at inner knots. An argument x belongs to the first segment whose
// left knot is <= x and whose right knot is > x; x at or past the last knot gives the last
// value, x before the first gives the first. Knots that share an argument make an empty
// segment, so the curve jumps there and stays finite.
class CubicSpline {
public:
    struct Knot {
        double x;
        double y;
    };

    CubicSpline(std::vector<Knot> knots, double startTangent, double endTangent);
    double operator()(double x) const;

private:
    std::vector<Knot> knots_;
    std::vector<double> slopes_; // the first derivative at each knot
};

} // namespace noctavo
