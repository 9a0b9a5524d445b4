// The test's own integration of face shape functions, written apart from the
// kernels: the textbook serendipity and six-node triangle functions and a
// five-point Gauss-Legendre rule in double precision (exact to degree 9), on
// the square and, through the collapsed (Duffy) map, on the triangle.
#ifndef TAVA_TESTS_LOADKERNELS_REFERENCE_RULES_H
#define TAVA_TESTS_LOADKERNELS_REFERENCE_RULES_H

#include <array>
#include <cmath>
#include <functional>
#include <vector>

namespace reference {

using Point = std::array<double, 3>;

inline constexpr double kGaussX[5] = {-0.9061798459386640, -0.5384693101056831, 0.0, 0.5384693101056831,
                                      0.9061798459386640};
inline constexpr double kGaussW[5] = {0.2369268850561891, 0.4786286704993665, 0.5688888888888889,
                                      0.4786286704993665, 0.2369268850561891};

// Natural coordinates of the eight-node face positions.
inline constexpr double kR[9] = {0, 1, -1, -1, 1, 0, -1, 0, 1};
inline constexpr double kS[9] = {0, 1, 1, -1, -1, 1, 0, -1, 0};

// Serendipity functions (all eight nodes) or, with corners only, bilinear.
inline double QuadFunction(int k, double r, double s, bool withMidsides) {
  if (!withMidsides) return k <= 4 ? (1 + r * kR[k]) * (1 + s * kS[k]) / 4 : 0.0;
  if (k <= 4) return (1 + r * kR[k]) * (1 + s * kS[k]) * (r * kR[k] + s * kS[k] - 1) / 4;
  if (kR[k] == 0) return (1 - r * r) * (1 + s * kS[k]) / 2;
  return (1 + r * kR[k]) * (1 - s * s) / 2;
}

inline Point Cross(const Point& a, const Point& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
inline double Norm(const Point& a) { return std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]); }

// The integral over the square [-1, 1]^2 of f(r, s) x |x_r x x_s| for a map
// x(r, s), derivatives by central differences of step h (exact for maps of
// degree 2).
inline double OverSquare(const std::function<Point(double, double)>& x, const std::function<double(double, double)>& f) {
  const double h = 1e-4;
  double sum = 0.0;
  for (int i = 0; i < 5; ++i) {
    for (int j = 0; j < 5; ++j) {
      const double r = kGaussX[i], s = kGaussX[j];
      Point tr, ts;
      const Point a = x(r + h, s), b = x(r - h, s), c = x(r, s + h), d = x(r, s - h);
      for (int k = 0; k < 3; ++k) tr[k] = (a[k] - b[k]) / (2 * h), ts[k] = (c[k] - d[k]) / (2 * h);
      sum += kGaussW[i] * kGaussW[j] * f(r, s) * Norm(Cross(tr, ts));
    }
  }
  return sum;
}

// Six-node triangle functions at (xi, eta): corners 1, 2, 3 at (0, 0),
// (1, 0), (0, 1), mid-side nodes 4, 5, 6 on the sides 1-2, 2-3, 3-1.
inline double TriangleFunction(int k, double xi, double eta) {
  const double L[4] = {0, 1 - xi - eta, xi, eta};
  switch (k) {
    case 1: case 2: case 3: return L[k] * (2 * L[k] - 1);
    case 4: return 4 * L[1] * L[2];
    case 5: return 4 * L[2] * L[3];
    default: return 4 * L[3] * L[1];
  }
}

// The same over the reference triangle, through xi = u, eta = v (1 - u).
inline double OverTriangle(const std::function<Point(double, double)>& x,
                           const std::function<double(double, double)>& f) {
  const double h = 1e-4;
  double sum = 0.0;
  for (int i = 0; i < 5; ++i) {
    for (int j = 0; j < 5; ++j) {
      const double u = (kGaussX[i] + 1) / 2, v = (kGaussX[j] + 1) / 2;
      const double xi = u, eta = v * (1 - u);
      Point tx, te;
      const Point a = x(xi + h, eta), b = x(xi - h, eta), c = x(xi, eta + h), d = x(xi, eta - h);
      for (int k = 0; k < 3; ++k) tx[k] = (a[k] - b[k]) / (2 * h), te[k] = (c[k] - d[k]) / (2 * h);
      sum += kGaussW[i] * kGaussW[j] / 4 * (1 - u) * f(xi, eta) * Norm(Cross(tx, te));
    }
  }
  return sum;
}

}  // namespace reference

#endif  // TAVA_TESTS_LOADKERNELS_REFERENCE_RULES_H
