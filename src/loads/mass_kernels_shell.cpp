// Shell and tetrahedron mass kernels: the consistent mass matrix of one
// scalar field and the mass of the three-, four-, six- and nine-node shells
// (areal density q, mass = q x mid-surface area) and of the four- and
// ten-node tetrahedra (density rho). Loads-and-mass layer; reads the current
// element, calls the curved-shell point evaluators of the face kernels.
#include <cmath>

#include "loads/loads.h"
#include "loads/mass_kernel_support.h"

namespace tava {
namespace {

using mass::AddPointMass;
using mass::NodeCoordinate;
using mass::ZeroPacked;

struct Vec3 {
  float x = 0.0f, y = 0.0f, z = 0.0f;
};
inline Vec3 Cross(const Vec3& a, const Vec3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float Norm(const Vec3& a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }
inline Vec3 NodePosition(int32_t k) { return {NodeCoordinate(1, k), NodeCoordinate(2, k), NodeCoordinate(3, k)}; }

// Area coordinates (L1, L2, L3) and weight of a shell-triangle rule point;
// the weights sum to 1, so the area element is half the Jacobian.
struct ShellTrianglePoint {
  float L1, L2, L3, Weight;
};
constexpr ShellTrianglePoint kShellThreePoint[3] = {{2.0f / 3, 1.0f / 6, 1.0f / 6, 1.0f / 3},
                                                    {1.0f / 6, 2.0f / 3, 1.0f / 6, 1.0f / 3},
                                                    {1.0f / 6, 1.0f / 6, 2.0f / 3, 1.0f / 3}};
constexpr ShellTrianglePoint kShellSixPoint[6] = {
    {0.81684756f, 0.09157621f, 0.09157621f, 0.10995174f}, {0.09157621f, 0.81684756f, 0.09157621f, 0.10995174f},
    {0.09157621f, 0.09157621f, 0.81684756f, 0.10995174f}, {0.108103015f, 0.44594848f, 0.44594848f, 0.2233816f},
    {0.44594848f, 0.108103015f, 0.44594848f, 0.2233816f}, {0.44594848f, 0.44594848f, 0.108103015f, 0.2233816f}};

// Six-node shell triangle: functions and the area element |t1 x t2|, t1 and
// t2 the derivatives of the position along L1 and L2 (L3 = 1 - L1 - L2).
float EvaluateSixNodeTriangle(const ShellTrianglePoint& q, float N[7]) {
  const float L1 = q.L1, L2 = q.L2, L3 = q.L3;
  N[1] = L1 * (2 * L1 - 1), N[2] = L2 * (2 * L2 - 1), N[3] = L3 * (2 * L3 - 1);
  N[4] = 4 * L1 * L2, N[5] = 4 * L2 * L3, N[6] = 4 * L3 * L1;
  const float d1[7] = {0, 4 * L1 - 1, 0, -(4 * L3 - 1), 4 * L2, -4 * L2, 4 * (L3 - L1)};
  const float d2[7] = {0, 0, 4 * L2 - 1, -(4 * L3 - 1), 4 * L1, 4 * (L3 - L2), -4 * L1};
  Vec3 t1, t2;
  for (int32_t k = 1; k <= 6; ++k) {
    const Vec3 X = NodePosition(k);
    t1.x += d1[k] * X.x, t1.y += d1[k] * X.y, t1.z += d1[k] * X.z;
    t2.x += d2[k] * X.x, t2.y += d2[k] * X.y, t2.z += d2[k] * X.z;
  }
  return Norm(Cross(t1, t2));
}

// Three-node shell triangle: twice its area, |(X1 - X3) x (X2 - X3)|.
float EvaluateThreeNodeTriangle() {
  const Vec3 X1 = NodePosition(1), X2 = NodePosition(2), X3 = NodePosition(3);
  const Vec3 t1{X1.x - X3.x, X1.y - X3.y, X1.z - X3.z};
  const Vec3 t2{X2.x - X3.x, X2.y - X3.y, X2.z - X3.z};
  return Norm(Cross(t1, t2));
}

// ------------------------------------------------------------- tetrahedra
constexpr float kTetraLarge = 0.5854102f, kTetraSmall = 0.1381966f;
// Mid-edge nodes 5 .. 10 and the corners of their edges.
constexpr int8_t kTetraEdges[6][2] = {{1, 2}, {2, 3}, {3, 1}, {1, 4}, {2, 4}, {3, 4}};

inline float Minor(const Vec3& a, const Vec3& b, const Vec3& c) {
  return a.x * (b.y * c.z - b.z * c.y) - a.y * (b.x * c.z - b.z * c.x) + a.z * (b.x * c.y - b.y * c.x);
}

// Six times the signed volume of the corners: the determinant of the rows
// (1, x, y, z), as the alternating sum of the minors of the consecutive
// corner triples.
float TetraCornerDeterminant() {
  const Vec3 X1 = NodePosition(1), X2 = NodePosition(2), X3 = NodePosition(3), X4 = NodePosition(4);
  return Minor(X2, X3, X4) - Minor(X3, X4, X1) + Minor(X4, X1, X2) - Minor(X1, X2, X3);
}

// Ten-node tetrahedron at (L1 .. L4): functions and the determinant of the
// Jacobian of the map from (L2, L3, L4), L1 = 1 - L2 - L3 - L4.
float EvaluateTetrahedron(const float L[5], float N[11]) {
  float dL[5][11] = {};  // partials along L1 .. L4 taken as independent
  for (int32_t c = 1; c <= 4; ++c) {
    N[c] = L[c] * (2 * L[c] - 1);
    dL[c][c] = 4 * L[c] - 1;
  }
  for (int32_t m = 5; m <= 10; ++m) {
    const int32_t i = kTetraEdges[m - 5][0], j = kTetraEdges[m - 5][1];
    N[m] = 4 * L[i] * L[j];
    dL[i][m] = 4 * L[j];
    dL[j][m] = 4 * L[i];
  }
  float J[3][3] = {};
  for (int32_t a = 0; a < 3; ++a)
    for (int32_t k = 1; k <= 10; ++k) {
      const float d = dL[a + 2][k] - dL[1][k];
      for (int32_t b = 0; b < 3; ++b) J[a][b] += d * NodeCoordinate(b + 1, k);
    }
  return J[0][0] * (J[1][1] * J[2][2] - J[1][2] * J[2][1]) - J[0][1] * (J[1][0] * J[2][2] - J[1][2] * J[2][0]) +
         J[0][2] * (J[1][0] * J[2][1] - J[1][1] * J[2][0]);
}

// ------------------------------------------------- quadrilateral shells
constexpr double kShellGaussPoint = 0.5773502691896;
constexpr double kShellGauss[2] = {-kShellGaussPoint, kShellGaussPoint};

// Coordinates of local nodes 1 .. n in the layout of the surface routines.
void CopyShellNodes(int32_t n, ShellNodePoints& X) {
  for (int32_t a = 0; a <= 9; ++a)
    for (int32_t i = 0; i <= 3; ++i) X[a][i] = 0.0;
  for (int32_t a = 1; a <= n; ++a)
    for (int32_t i = 1; i <= 3; ++i) X[a][i] = gElement.CurrentCoordinates[i][a];
}

// The area element of the mid-surface at a point: the Jacobian of the nodes
// projected into the tangent plane of the frame T.
double ProjectedJacobian(int32_t n, const ShellNodePoints& X, const ShellNodeDerivatives& dN,
                         const ShellSurfaceFrame& T) {
  double J11 = 0.0, J12 = 0.0, J21 = 0.0, J22 = 0.0;
  for (int32_t k = 1; k <= n; ++k) {
    const double xi = T[1] * X[k][1] + T[2] * X[k][2] + T[3] * X[k][3];
    const double eta = T[4] * X[k][1] + T[5] * X[k][2] + T[6] * X[k][3];
    J11 += dN[k][1] * xi, J12 += dN[k][1] * eta;
    J21 += dN[k][2] * xi, J22 += dN[k][2] * eta;
  }
  return J11 * J22 - J21 * J12;
}

}  // namespace

void ComputeNineNodeShellMass(const int32_t* words, float q, int32_t& n, double* M) {
  gTotals.ElementMass = 0.0;
  ZeroPacked(M, 9);
  ShellNodePoints X;
  CopyShellNodes(9, X);
  // Eight nodes by the group's option, or when the centre node is absent:
  // the centre is then interpolated from the boundary.
  n = 9;
  if (mass::GroupWord(words, 2) != 0 || gElement.CurrentNodeCount < 9 || gElement.CurrentNodes[9] == 0) {
    InterpolateCentreNode(X);
    n = 8;
  }
  ShellSurfaceFrame T = {};
  // A node where the surface has no tangent plane stops the run.
  for (int32_t a = 1; a <= 9; ++a) EvaluateQuadraticShellPoint(9, kShellNodeR[a], kShellNodeS[a], X, T);
  for (double r : kShellGauss)
    for (double s : kShellGauss) {
      ShellNodeDerivatives dN;
      EvaluateQuadraticQuadShapes(r, s, 1 + r, 1 + s, 1 - r, 1 - s, dN);
      EvaluateQuadraticShellPoint(9, r, s, X, T);
      const double dm = q * std::fabs(ProjectedJacobian(9, X, dN, T));
      gTotals.ElementMass += dm;
      ShellNodeFunctions N;
      if (n == 9)
        EvaluateNineNodeFunctions(1 + r, 1 + s, 1 - r, 1 - s, N);
      else
        EvaluateEightNodeFunctions(1 + r, 1 + s, 1 - r, 1 - s, N);
      AddPointMass(M, n, N, dm);
    }
}

void ComputeFourNodeShellMass(float q, int32_t n, double* M) {
  n = 4;  // the bilinear functions cover four nodes, whatever the list holds
  gTotals.ElementMass = 0.0;
  ZeroPacked(M, n);
  ShellNodePoints X;
  CopyShellNodes(n, X);
  for (double r : kShellGauss)
    for (double s : kShellGauss) {
      // A fresh frame at every point: where a tangent vanishes the frame
      // stays zero and the point has no area.
      ShellSurfaceFrame T = {};
      ShellNodeDerivatives dN;
      ShellNodeFunctions N;
      EvaluateBilinearShellPoint(n, r, s, X, T, dN, N);
      const double dm = q * ProjectedJacobian(n, X, dN, T);
      gTotals.ElementMass += dm;
      AddPointMass(M, n, N, dm);
    }
}

void ComputeSixNodeShellMass(int32_t triangleRuleCode, float q, double* M) {
  gTotals.ElementMass = 0.0;
  ZeroPacked(M, 6);
  const ShellTrianglePoint* rule = triangleRuleCode == 0 ? kShellThreePoint : kShellSixPoint;
  const int32_t points = triangleRuleCode == 0 ? 3 : 6;
  float N[7];
  for (int32_t i = 0; i < points; ++i) {
    const float J = EvaluateSixNodeTriangle(rule[i], N);
    const float dm = q * rule[i].Weight * J / 2;
    gTotals.ElementMass += dm;
    AddPointMass(M, 6, N, dm);
  }
}

void ComputeThreeNodeShellMass(float q, double* M) {
  gTotals.ElementMass = 0.0;
  ZeroPacked(M, 3);
  const float J = EvaluateThreeNodeTriangle();
  for (const ShellTrianglePoint& point : kShellThreePoint) {
    const float N[4] = {0.0f, point.L1, point.L2, point.L3};
    const float dm = q * point.Weight * J / 2;
    gTotals.ElementMass += dm;
    AddPointMass(M, 3, N, dm);
  }
}

void ComputeTetrahedronMass(int32_t code, float rho, double* M) {
  const int32_t n = code == 1 ? 4 : 10;
  gTotals.ElementMass = 0.0;
  ZeroPacked(M, n);
  const float D = std::fabs(TetraCornerDeterminant());
  if (D == 0.0f) return;
  if (code == 1) {
    const float mass = D * rho / 6;
    gTotals.ElementMass = mass;
    if (M != nullptr)
      for (int32_t p = 0; p < mass::PackedSize(4); ++p) M[p] = mass / 16;
    return;
  }
  for (int32_t j = 1; j <= 4; ++j) {
    float L[5] = {0.0f, kTetraSmall, kTetraSmall, kTetraSmall, kTetraSmall};
    L[j] = kTetraLarge;
    float N[11];
    const float d = EvaluateTetrahedron(L, N);
    const float dm = 0.25f * std::fabs(d) * rho / 6;
    gTotals.ElementMass += dm;
    AddPointMass(M, 10, N, dm);
  }
}

}  // namespace tava
