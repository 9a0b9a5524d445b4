// Helpers of the mass-kernel tests: an element put straight into the current
// element block, the packed matrix read back, and volumes and first moments
// of mapped cubes and squares integrated by a 4-point Gauss rule of the map's
// own (finite-difference) Jacobian, independent of the element functions.
#ifndef TAVA_TESTS_MASS_MASS_TEST_SUPPORT_H
#define TAVA_TESTS_MASS_MASS_TEST_SUPPORT_H

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "run/run_state.h"

namespace masstest {

using P3 = std::array<double, 3>;
using Map = std::function<P3(double, double, double)>;

inline P3 operator+(const P3& a, const P3& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
inline P3 operator-(const P3& a, const P3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
inline P3 operator*(double s, const P3& a) { return {s * a[0], s * a[1], s * a[2]}; }
inline P3 Cross(const P3& a, const P3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
inline double Dot(const P3& a, const P3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
inline double Norm(const P3& a) { return std::sqrt(Dot(a, a)); }

// Volume (or area, or area x radius) and first moment of a region.
struct Measure {
  double Volume = 0.0;
  P3 Moment{};
  P3 Centroid() const { return (1.0 / Volume) * Moment; }
};

// The 4-point Gauss-Legendre rule on [-1, 1].
inline constexpr double kG4[4] = {-0.8611363115940526, -0.3399810435848563, 0.3399810435848563, 0.8611363115940526};
inline constexpr double kW4[4] = {0.3478548451374538, 0.6521451548625461, 0.6521451548625461, 0.3478548451374538};

// d f / d x_a at (r, s, t) by central differences.
inline P3 Derivative(const Map& f, int a, double r, double s, double t) {
  const double h = 1e-5;
  double p[3] = {r, s, t}, m[3] = {r, s, t};
  p[a] += h, m[a] -= h;
  return (1.0 / (2 * h)) * (f(p[0], p[1], p[2]) - f(m[0], m[1], m[2]));
}

// Over the cube r, s in [-1, 1], t in [t0, t1].
inline Measure IntegrateSolid(const Map& f, double t0 = -1.0, double t1 = 1.0) {
  Measure m;
  const double c = (t0 + t1) / 2, h = (t1 - t0) / 2;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      for (int k = 0; k < 4; ++k) {
        const double r = kG4[i], s = kG4[j], t = c + h * kG4[k];
        const double d = std::fabs(Dot(Derivative(f, 0, r, s, t),
                                       Cross(Derivative(f, 1, r, s, t), Derivative(f, 2, r, s, t))));
        const double dV = kW4[i] * kW4[j] * kW4[k] * h * d;
        m.Volume += dV;
        m.Moment = m.Moment + dV * f(r, s, t);
      }
  return m;
}

// Over the square r, s in [-1, 1]: surface area |f_r x f_s|, times the
// radius x when axisymmetric.
inline Measure IntegrateSurface(const Map& f, bool axisymmetric = false) {
  Measure m;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      const double r = kG4[i], s = kG4[j];
      const P3 x = f(r, s, 0.0);
      double dA = kW4[i] * kW4[j] * Norm(Cross(Derivative(f, 0, r, s, 0.0), Derivative(f, 1, r, s, 0.0)));
      if (axisymmetric) dA *= x[0];
      m.Volume += dA;
      m.Moment = m.Moment + dA * x;
    }
  return m;
}

// A straight-sided triangle (area, times the radius when axisymmetric: the
// radius is linear, so its mean over the area is the centroid's).
inline Measure TriangleMeasure(const P3& a, const P3& b, const P3& c, bool axisymmetric = false) {
  Measure m;
  const P3 centroid = (1.0 / 3) * (a + b + c);
  m.Volume = 0.5 * Norm(Cross(b - a, c - a)) * (axisymmetric ? centroid[0] : 1.0);
  m.Moment = m.Volume * centroid;
  if (axisymmetric) {
    // x-moment of x over the triangle: integral of x^2 = A/6 (sum x_i^2 + sum x_i x_j).
    const double A = 0.5 * Norm(Cross(b - a, c - a));
    const double xx = A / 6 * (a[0] * a[0] + b[0] * b[0] + c[0] * c[0] + a[0] * b[0] + b[0] * c[0] + c[0] * a[0]);
    const double xy = A / 12 *
                      (2 * a[0] * a[1] + 2 * b[0] * b[1] + 2 * c[0] * c[1] + a[0] * b[1] + b[0] * a[1] + b[0] * c[1] +
                       c[0] * b[1] + c[0] * a[1] + a[0] * c[1]);
    m.Moment = {xx, xy, 0.0};
  }
  return m;
}

inline Measure TetraMeasure(const P3& a, const P3& b, const P3& c, const P3& d) {
  Measure m;
  m.Volume = std::fabs(Dot(b - a, Cross(c - a, d - a))) / 6;
  m.Moment = (m.Volume / 4) * (a + b + c + d);
  return m;
}

// Local nodes 1 .. X.size() at X; entries listed in absent are node 0 with
// zero coordinates.
inline void SetElement(int32_t kind, const std::vector<P3>& X, const std::vector<int>& absent = {},
                       std::array<int32_t, 7> words = {}) {
  tava::CurrentElementBlock& c = tava::gElement;
  c = tava::CurrentElementBlock{};
  c.CurrentKind = kind;
  c.CurrentNodeCount = static_cast<int32_t>(X.size());
  for (int32_t w = 0; w < 7; ++w) c.CurrentGroupWords[w + 1] = words[static_cast<size_t>(w)];
  for (size_t k = 1; k <= X.size(); ++k) {
    bool isAbsent = false;
    for (int a : absent) isAbsent = isAbsent || static_cast<size_t>(a) == k;
    c.CurrentNodes[k] = isAbsent ? 0 : static_cast<int32_t>(100 + k);
    for (int b = 0; b < 3; ++b) c.CurrentCoordinates[b + 1][k] = isAbsent ? 0.0 : X[k - 1][static_cast<size_t>(b)];
  }
}

// Entry (k, l) of the packed symmetric n x n matrix.
inline double Packed(const double* M, int n, int k, int l) {
  if (k > l) std::swap(k, l);
  return M[(k - 1) * n - (k - 1) * (k - 2) / 2 + (l - k)];
}
inline double SymmetricSum(const double* M, int n) {
  double s = 0.0;
  for (int k = 1; k <= n; ++k)
    for (int l = 1; l <= n; ++l) s += Packed(M, n, k, l);
  return s;
}
// Sum over k, l of M(k, l) x_b(node l): the first moment that the matrix
// carries.
inline P3 MatrixMoment(const double* M, int n) {
  P3 m{};
  for (int k = 1; k <= n; ++k)
    for (int l = 1; l <= n; ++l)
      for (int b = 0; b < 3; ++b) m[static_cast<size_t>(b)] += Packed(M, n, k, l) * tava::gElement.CurrentCoordinates[b + 1][l];
  return m;
}
// Row sum of node k over the mass: its share of a uniform acceleration.
inline double NodalShare(const double* M, int n, int k, double mass) {
  double s = 0.0;
  for (int l = 1; l <= n; ++l) s += Packed(M, n, k, l);
  return s / mass;
}

// A rigid motion: rotation about the axis (1, 2, 2)/3 by 0.7 rad and a shift.
inline P3 MoveRigidly(const P3& x) {
  const P3 u{1.0 / 3, 2.0 / 3, 2.0 / 3};
  const double c = std::cos(0.7), s = std::sin(0.7);
  const P3 rotated = c * x + s * Cross(u, x) + ((1 - c) * Dot(u, x)) * u;
  return rotated + P3{10.0, -4.0, 7.0};
}

}  // namespace masstest

#endif  // TAVA_TESTS_MASS_MASS_TEST_SUPPORT_H
