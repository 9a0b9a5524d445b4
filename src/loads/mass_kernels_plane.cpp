// Plane and axisymmetric mass kernels: the consistent mass matrix and the
// mass of the two-dimensional elements, which lie in the x-y plane of the
// coordinates they are given: the plane triangle TRIANG
// (ComputePlaneTriangleMass), the PLANE2D quadrilaterals
// (ComputePlaneBilinearMass, ComputePlaneQuadraticMass) and the two-node
// axisymmetric shells (ComputeAxisymmetricShellMass). In axisymmetric
// groups x is the radius and masses are per radian. Loads-and-mass layer;
// reads the current element, single precision at the points.
#include <algorithm>
#include <cmath>

#include "loads/loads.h"
#include "loads/mass_kernel_support.h"

namespace tava {
namespace {

using mass::AddPointMass;
using mass::GroupWord;
using mass::NodeCoordinate;
using mass::NodeRadius;
using mass::PackedSize;
using mass::ZeroPacked;

// Thickness-or-radius mode of group word 4: plane stress (0) and plane
// strain (2) take the thickness, every other value the radius.
inline bool UsesThickness(int32_t mode) { return mode == 0 || mode == 2; }

// The factor of a point: the thickness, or the radius interpolated from the
// nodes 1 .. n with the functions N.
float PointFactor(int32_t mode, float t, int32_t n, const float* N, bool inReferenceFrame) {
  if (UsesThickness(mode)) return t;
  float r = 0.0f;
  for (int32_t k = 1; k <= n; ++k) r += N[k] * NodeRadius(k, inReferenceFrame);
  return r;
}

// Functions (N(1 .. n)) and their derivatives (dN[a][k], a = 1, 2 for the
// two natural coordinates) at one point of a plane element.
struct PlanePoint {
  float N[11] = {};
  float dN[3][11] = {};
};

// |det| of the 2 x 2 Jacobian of (x, y) over local nodes 1 .. n.
float PlaneJacobian(const PlanePoint& p, int32_t n) {
  float J[2][2] = {};
  for (int32_t a = 0; a < 2; ++a)
    for (int32_t b = 0; b < 2; ++b)
      for (int32_t k = 1; k <= n; ++k) J[a][b] += p.dN[a + 1][k] * NodeCoordinate(b + 1, k);
  return std::fabs(J[0][0] * J[1][1] - J[0][1] * J[1][0]);
}

inline bool NodePresent(int32_t k) { return k <= gElement.CurrentNodeCount && gElement.CurrentNodes[k] != 0; }

// ------------------------------------------------------------ quadrilaterals
constexpr float kQuadGaussPoint = 0.57735026f;

// Bilinear quadrilateral, corners 1 (-1, -1), 2 (+1, -1), 3 (+1, +1),
// 4 (-1, +1).
void EvaluatePlaneBilinear(PlanePoint& p, float r, float s) {
  p = PlanePoint{};
  p.N[1] = (1 - r) * (1 - s) / 4;
  p.N[2] = (1 + r) * (1 - s) / 4;
  p.N[3] = (1 + r) * (1 + s) / 4;
  p.N[4] = (1 - r) * (1 + s) / 4;
  p.dN[1][1] = -(1 - s) / 4, p.dN[2][1] = -(1 - r) / 4;
  p.dN[1][2] = (1 - s) / 4, p.dN[2][2] = -(1 + r) / 4;
  p.dN[1][3] = (1 + s) / 4, p.dN[2][3] = (1 + r) / 4;
  p.dN[1][4] = -(1 + s) / 4, p.dN[2][4] = (1 - r) / 4;
}

// Quadratic quadrilateral: corners 1 (+1, +1), 2 (-1, +1), 3 (-1, -1),
// 4 (+1, -1); mid-side nodes 5 (side 1-2), 6 (2-3), 7 (3-4), 8 (4-1).
constexpr int8_t kQuadCorners[5][2] = {{0, 0}, {1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
constexpr int8_t kQuadSideCorners[4][2] = {{1, 2}, {2, 3}, {3, 4}, {4, 1}};

// A present mid-side node m: its function and derivatives at its own
// position, half of each taken from the side's two corners.
void SplitPlaneMidsideFunction(PlanePoint& p, int32_t m, float f, float fr, float fs) {
  p.N[m] = f;
  p.dN[1][m] = fr;
  p.dN[2][m] = fs;
  for (int8_t c : kQuadSideCorners[m - 5]) {
    p.N[c] -= f / 2;
    p.dN[1][c] -= fr / 2;
    p.dN[2][c] -= fs / 2;
  }
}

void EvaluatePlaneQuadShapes(PlanePoint& p, int32_t n, float r, float s) {
  p = PlanePoint{};
  for (int32_t k = 1; k <= 4; ++k) {
    const float rc = kQuadCorners[k][0], sc = kQuadCorners[k][1];
    p.N[k] = (1 + r * rc) * (1 + s * sc) / 4;
    p.dN[1][k] = rc * (1 + s * sc) / 4;
    p.dN[2][k] = (1 + r * rc) * sc / 4;
  }
  if (n >= 5 && NodePresent(5)) SplitPlaneMidsideFunction(p, 5, (1 - r * r) * (1 + s) / 2, -r * (1 + s), (1 - r * r) / 2);
  if (n >= 6 && NodePresent(6)) SplitPlaneMidsideFunction(p, 6, (1 - r) * (1 - s * s) / 2, -(1 - s * s) / 2, -(1 - r) * s);
  if (n >= 7 && NodePresent(7)) SplitPlaneMidsideFunction(p, 7, (1 - r * r) * (1 - s) / 2, -r * (1 - s), -(1 - r * r) / 2);
  if (n >= 8 && NodePresent(8)) SplitPlaneMidsideFunction(p, 8, (1 + r) * (1 - s * s) / 2, (1 - s * s) / 2, -(1 + r) * s);
}

// ----------------------------------------------------------------- triangle
// Area coordinates L1, L2, L3 with L1 = 1 - L2 - L3; the rules give
// (L2, L3) and a weight, the weights summing to 1.
struct TrianglePointRule {
  float L2, L3, Weight;
};
constexpr TrianglePointRule kTriangleOnePoint[1] = {{1.0f / 3, 1.0f / 3, 1.0f}};
constexpr TrianglePointRule kTriangleThreePoint[3] = {
    {1.0f / 6, 1.0f / 6, 1.0f / 3}, {2.0f / 3, 1.0f / 6, 1.0f / 3}, {1.0f / 6, 2.0f / 3, 1.0f / 3}};
constexpr TrianglePointRule kTriangleSevenPoint[7] = {
    {0.10128651f, 0.10128651f, 0.12593918f}, {0.797427f, 0.10128651f, 0.12593918f},
    {0.10128651f, 0.797427f, 0.12593918f},   {0.47014207f, 0.05971587f, 0.13239415f},
    {0.47014207f, 0.47014207f, 0.13239415f}, {0.05971587f, 0.47014207f, 0.13239415f},
    {1.0f / 3, 1.0f / 3, 0.225f}};

// Sides of the quadratic triangle's mid-side nodes 4 (1-2), 5 (2-3), 6 (3-1).
constexpr int8_t kTriangleSides[3][2] = {{1, 2}, {2, 3}, {3, 1}};
// Third-point nodes 4 .. 9 of the cubic triangle: the corner it lies next to
// and the other end of its side.
constexpr int8_t kCubicSideNodes[6][2] = {{1, 2}, {2, 3}, {3, 1}, {2, 1}, {3, 2}, {1, 3}};

// Functions of the triangle with their partial derivatives along L1, L2, L3
// taken as independent; Chain() turns them into derivatives along L2, L3.
struct TriangleFunctions {
  float N[11] = {};
  float dL[4][11] = {};
};

void ChainToPlanePoint(const TriangleFunctions& f, int32_t n, PlanePoint& p) {
  p = PlanePoint{};
  for (int32_t k = 1; k <= n; ++k) {
    p.N[k] = f.N[k];
    p.dN[1][k] = f.dL[2][k] - f.dL[1][k];
    p.dN[2][k] = f.dL[3][k] - f.dL[1][k];
  }
}

// Linear corners, and each present mid-side node 4 .. 6 at its own
// position with half of it taken from the two corners of its side.
void EvaluateQuadraticTriangle(TriangleFunctions& f, const float L[4]) {
  for (int32_t c = 1; c <= 3; ++c) {
    f.N[c] = L[c];
    f.dL[c][c] = 1.0f;
  }
  for (int32_t m = 4; m <= 6; ++m) {
    if (!NodePresent(m)) continue;
    const int32_t i = kTriangleSides[m - 4][0], j = kTriangleSides[m - 4][1];
    f.N[m] = 4 * L[i] * L[j];
    f.dL[i][m] = 4 * L[j];
    f.dL[j][m] = 4 * L[i];
    for (int32_t c : {i, j}) {
      f.N[c] -= f.N[m] / 2;
      for (int32_t a = 1; a <= 3; ++a) f.dL[a][c] -= f.dL[a][m] / 2;
    }
  }
}

// The complete cubic triangle of nine nodes: the centre function
// 27 L1 L2 L3 belongs to a centre at the mean of the nine nodes, so a ninth
// of it goes to each node.
void EvaluateCubicTriangle(TriangleFunctions& f, const float L[4]) {
  for (int32_t c = 1; c <= 3; ++c) {
    const float l = L[c];
    f.N[c] = 0.5f * l * (3 * l - 1) * (3 * l - 2);
    f.dL[c][c] = 0.5f * (27 * l * l - 18 * l + 2);
  }
  for (int32_t k = 4; k <= 9; ++k) {
    const int32_t i = kCubicSideNodes[k - 4][0], j = kCubicSideNodes[k - 4][1];
    f.N[k] = 4.5f * L[i] * L[j] * (3 * L[i] - 1);
    f.dL[i][k] = 4.5f * (6 * L[i] * L[j] - L[j]);
    f.dL[j][k] = 4.5f * (3 * L[i] * L[i] - L[i]);
  }
  const float centre = 27 * L[1] * L[2] * L[3];
  const float dCentre[4] = {0.0f, 27 * L[2] * L[3], 27 * L[1] * L[3], 27 * L[1] * L[2]};
  for (int32_t k = 1; k <= 9; ++k) {
    f.N[k] += centre / 9;
    for (int32_t a = 1; a <= 3; ++a) f.dL[a][k] += dCentre[a] / 9;
  }
}

// The triangle's functions at (L2, L3) for n node entries.
void EvaluatePlaneTriangle(PlanePoint& p, int32_t n, float l2, float l3) {
  const float L[4] = {0.0f, 1 - l2 - l3, l2, l3};
  TriangleFunctions f;
  if (n >= 7)
    EvaluateCubicTriangle(f, L);
  else
    EvaluateQuadraticTriangle(f, L);
  ChainToPlanePoint(f, n, p);
}

// A nine-entry TRIANG is the cubic triangle only with all its nodes.
bool CubicTriangleComplete(int32_t n) {
  if (n != 9) return false;
  for (int32_t k = 4; k <= 9; ++k)
    if (gElement.CurrentNodes[k] == 0) return false;
  return true;
}

}  // namespace

void ComputePlaneTriangleMass(float t, float rho, double* M, bool inReferenceFrame) {
  const int32_t n = std::min(gElement.CurrentNodeCount, 9);
  gTotals.ElementMass = 0.0;
  if (n < 1) return;
  ZeroPacked(M, n);
  // Three corners at least; of more than six entries only the complete cubic.
  if (n < 3 || (n >= 7 && !CubicTriangleComplete(n))) return;
  const int32_t mode = GroupWord(gElement.CurrentGroupWords, 4);
  const TrianglePointRule* rule = kTriangleThreePoint;
  int32_t points = 3;
  if (n == 3) rule = kTriangleOnePoint, points = 1;
  if (n >= 7) rule = kTriangleSevenPoint, points = 7;
  double volume = 0.0;
  PlanePoint p;
  for (int32_t i = 0; i < points; ++i) {
    EvaluatePlaneTriangle(p, n, rule[i].L2, rule[i].L3);
    const float d = PlaneJacobian(p, n);
    const float f = PointFactor(mode, t, n, p.N, inReferenceFrame);
    const float dV = rule[i].Weight * d * f / 2;
    volume += dV;
    AddPointMass(M, n, p.N, dV * rho);
  }
  gTotals.ElementMass = volume * rho;
}

void ComputePlaneBilinearMass(const int32_t* words, int32_t modeWord, float t, float rho, double* M,
                              bool inReferenceFrame) {
  ZeroPacked(M, 4);
  const bool onePoint = GroupWord(words, 2) == 1;
  const float onePointRule[1] = {0.0f};
  const float twoPointRule[2] = {-kQuadGaussPoint, kQuadGaussPoint};
  const float* x = onePoint ? onePointRule : twoPointRule;
  const int32_t points = onePoint ? 1 : 2;
  const float w = onePoint ? 4.0f : 1.0f;
  double volume = 0.0;
  PlanePoint p;
  for (int32_t i = 0; i < points; ++i)
    for (int32_t j = 0; j < points; ++j) {
      EvaluatePlaneBilinear(p, x[i], x[j]);
      const float d = PlaneJacobian(p, 4);
      const float dV = PointFactor(modeWord, t, 4, p.N, inReferenceFrame) * w * d;
      volume += dV;
      AddPointMass(M, 4, p.N, dV * rho);
    }
  gTotals.ElementMass = rho * volume;
}

void ComputePlaneQuadraticMass(int32_t n, int32_t modeWord, float t, float rho, double* M, bool inReferenceFrame) {
  n = std::min(n, 8);
  gTotals.ElementMass = 0.0;
  if (n < 1) return;
  ZeroPacked(M, n);
  if (n < 4) return;
  const float x[2] = {-kQuadGaussPoint, kQuadGaussPoint};
  double volume = 0.0;
  PlanePoint p;
  for (float r : x)
    for (float s : x) {
      EvaluatePlaneQuadShapes(p, n, r, s);
      const float d = PlaneJacobian(p, n);
      const float dV = PointFactor(modeWord, t, n, p.N, inReferenceFrame) * d;
      volume += dV;
      AddPointMass(M, n, p.N, dV * rho);
    }
  gTotals.ElementMass = rho * volume;
}

void ComputeAxisymmetricShellMass(float rho, double* M, bool inReferenceFrame) {
  ZeroPacked(M, 2);
  const float dx = NodeCoordinate(1, 2) - NodeCoordinate(1, 1);
  const float dy = NodeCoordinate(2, 2) - NodeCoordinate(2, 1);
  const float length = std::sqrt(dx * dx + dy * dy);
  const float r1 = NodeRadius(1, inReferenceFrame), r2 = NodeRadius(2, inReferenceFrame);
  const float mass = length * (r1 + r2) / 2 * gElement.CurrentRealConstants[1] * rho;
  gTotals.ElementMass = mass;
  if (M != nullptr)
    for (int32_t p = 0; p < PackedSize(2); ++p) M[p] = mass / 4;
}

}  // namespace tava
