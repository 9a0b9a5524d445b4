// Load kernels of curved quadratic faces: the eight-node quadrilateral of the
// 20-node solids (3 x 3 Gauss rule, serendipity functions of the mid-side
// nodes present) and the six-node triangle of collapsed solids, TETRA10 and
// the six-node shells (a seven-point rule, or four flat sub-triangles).
// Loads layer; calls the coordinate systems, the flat triangle kernel and the
// report writer.
#include <cstdint>
#include <utility>

#include "loads/kernel_support.h"
#include "loads/loads.h"
#include "report/report_format.h"
#include "run/run.h"

namespace tava {

using kernel::Cross;
using kernel::Length;
using kernel::LocalPoint;
using kernel::Vec3;

namespace {

// The derivative table of one point of the eight-node face: (dN/dr, dN/ds)
// of positions 1 .. 8.
double gFaceDerivatives[9][3];

// Corners of each mid-side position 5 .. 8.
constexpr int32_t kSideCorners[9][2] = {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {1, 2}, {2, 3}, {3, 4}, {4, 1}};

// Whether face position m names a node of the element.
bool PositionPresent(int32_t m) { return gElement.CurrentNodes[gLoad.FaceNodeList[m]] != 0; }

// Eight-node face functions N[1..8] at (r, s) and their derivatives in
// gFaceDerivatives: bilinear corners, each present mid-side node split off
// the two corners of its side.
void EvaluateEightNodeFace(double r, double s, const bool (&present)[9], double (&N)[9]) {
  for (auto& row : gFaceDerivatives) row[0] = row[1] = row[2] = 0.0;
  for (double& v : N) v = 0.0;
  const double corner[5][2] = {{0, 0},
                               {(1 + s) / 4, (1 + r) / 4},
                               {-(1 + s) / 4, (1 - r) / 4},
                               {-(1 - s) / 4, -(1 - r) / 4},
                               {(1 - s) / 4, -(1 + r) / 4}};
  for (int32_t a = 1; a <= 4; ++a) gFaceDerivatives[a][1] = corner[a][0], gFaceDerivatives[a][2] = corner[a][1];
  const double side[9][2] = {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0},
                             {-r * (1 + s), (1 - r * r) / 2},
                             {-(1 - s * s) / 2, -(1 - r) * s},
                             {-r * (1 - s), -(1 - r * r) / 2},
                             {(1 - s * s) / 2, -(1 + r) * s}};
  for (int32_t m = 5; m <= 8; ++m) {
    if (!present[m]) continue;
    gFaceDerivatives[m][1] = side[m][0];
    gFaceDerivatives[m][2] = side[m][1];
    SplitFaceMidsideDerivatives(kSideCorners[m][0], kSideCorners[m][1], m);
  }
  N[1] = (1 + r) * (1 + s) / 4;
  N[2] = (1 - r) * (1 + s) / 4;
  N[3] = (1 - r) * (1 - s) / 4;
  N[4] = (1 + r) * (1 - s) / 4;
  const double factors[9][2] = {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0},
                                {1 - r * r, (1 + s) / 2},
                                {(1 - r) / 2, 1 - s * s},
                                {1 - r * r, (1 - s) / 2},
                                {(1 + r) / 2, 1 - s * s}};
  for (int32_t m = 5; m <= 8; ++m)
    if (present[m])
      SplitFaceMidsideFunction(factors[m][0], factors[m][1], N[kSideCorners[m][0]], N[kSideCorners[m][1]], N[m]);
}

// Six-node triangle functions N[1..6] at (xi, eta) and their derivatives.
void EvaluateSixNodeFace(double xi, double eta, double (&N)[7], double (&dN)[7][3]) {
  const double lambda = 1.0 - xi - eta;
  N[4] = 4 * xi * lambda;
  N[5] = 4 * xi * eta;
  N[6] = 4 * eta * lambda;
  N[1] = lambda - N[4] / 2 - N[6] / 2;
  N[2] = xi - N[4] / 2 - N[5] / 2;
  N[3] = eta - N[5] / 2 - N[6] / 2;
  const double d4[2] = {4 * (1 - 2 * xi - eta), -4 * xi};
  const double d5[2] = {4 * eta, 4 * xi};
  const double d6[2] = {-4 * eta, 4 * (1 - xi - 2 * eta)};
  for (int k = 0; k < 2; ++k) {
    dN[4][k + 1] = d4[k];
    dN[5][k + 1] = d5[k];
    dN[6][k + 1] = d6[k];
    dN[1][k + 1] = (k == 0 ? -1.0 : -1.0) - (d4[k] + d6[k]) / 2;
    dN[2][k + 1] = (k == 0 ? 1.0 : 0.0) - (d4[k] + d5[k]) / 2;
    dN[3][k + 1] = (k == 0 ? 0.0 : 1.0) - (d5[k] + d6[k]) / 2;
  }
}

// Natural coordinates of the six face nodes.
constexpr double kSixNodeXi[7] = {0.0, 0.0, 1.0, 0.0, 0.5, 0.5, 0.0};
constexpr double kSixNodeEta[7] = {0.0, 0.0, 0.0, 1.0, 0.0, 0.5, 0.5};

// The seven-point rule of degree 5 on the triangle, single-precision values.
struct TrianglePoint {
  float xi, eta, weight;
};
constexpr TrianglePoint kSevenPointRule[7] = {
    {0.10128650069236755f, 0.10128650069236755f, 0.12593920528888702f},
    {0.7974269986152649f, 0.10128650069236755f, 0.12593920528888702f},
    {0.10128650069236755f, 0.7974269986152649f, 0.12593920528888702f},
    {0.47014209628105164f, 0.05971600115299225f, 0.1323941946029663f},
    {0.47014209628105164f, 0.47014209628105164f, 0.1323941946029663f},
    {0.05971600115299225f, 0.47014209628105164f, 0.1323941946029663f},
    {0.3333333432674408f, 0.3333333432674408f, 0.22499999403953552f},
};
constexpr double kReferenceTriangleArea = 0.5;
constexpr double kOneSixth = static_cast<double>(1.0f / 6.0f);

Vec3 Row(const FaceNodePoints& X, int32_t m) { return {X[m][1], X[m][2], X[m][3]}; }

// The directional vector of a unit load: D(LoadDirection) := 1, in a user
// system turned into global axes at the point.
void UnitDirection(Vec3 at, double (&D)[6]) {
  for (double& d : D) d = 0.0;
  const int32_t direction = gLoad.LoadDirection;
  D[direction - 1] = 1.0;
  if (gLoad.LoadSystemIndex != 0) TransformLoadVectorToGlobal(at.x, at.y, at.z, D);
}

// Columns 1 .. n from the scalar integrals F: along -n (or sign x n) for a
// normal load, along the load's axis otherwise.
void WriteFaceColumns(int32_t n, const double* F, double normalFactor, const FaceNodePoints& normals,
                      const double (&D)[6]) {
  const int32_t direction = gLoad.LoadDirection;
  for (int32_t m = 1; m <= n; ++m) {
    if (direction == kNormalLoad) {
      for (int32_t i = 1; i <= 3; ++i) gLoad.ElementLoad(i, m) = normalFactor * normals[m][i] * F[m];
    } else if (gLoad.LoadSystemIndex == 0) {
      gLoad.ElementLoad(direction, m) = F[m];
    } else {
      for (int32_t i = 1; i <= 3; ++i) gLoad.ElementLoad(i, m) = D[i - 1] * F[m];
    }
  }
}

// A six-node face that lacks a mid-side node is loaded as its corner
// triangle, on the side that sign names. True when it was.
bool LoadAsCornerTriangle(int32_t sign) {
  if (PositionPresent(4) && PositionPresent(5) && PositionPresent(6)) return false;
  // The flat kernel loads along -n of its corner order; the six-node kernels
  // along sign x n.
  if (sign > 0) std::swap(gLoad.FaceNodeList[2], gLoad.FaceNodeList[3]);
  ComputeTriangleFaceLoad();
  return true;
}

bool DirectionKnown() { return gLoad.LoadDirection >= 1 && gLoad.LoadDirection <= kNormalLoad; }

}  // namespace

void SplitFaceMidsideFunction(double f1, double f2, double& Na, double& Nb, double& Nm) {
  Nm = f1 * f2;
  Na = Na - Nm / 2;
  Nb = Nb - Nm / 2;
}

void SplitFaceMidsideDerivatives(int32_t a, int32_t b, int32_t m) {
  for (int k = 1; k <= 2; ++k) {
    gFaceDerivatives[a][k] -= gFaceDerivatives[m][k] / 2;
    gFaceDerivatives[b][k] -= gFaceDerivatives[m][k] / 2;
  }
}

// ------------------------------------------------------ eight-node faces
void ComputeEightNodeFaceNormals(const FaceNodePoints& X, int32_t n, FaceNodePoints& normals) {
  bool present[9] = {};
  for (int32_t m = 1; m <= n && m <= 8; ++m) present[m] = PositionPresent(m);
  for (auto& row : normals) row[0] = row[1] = row[2] = row[3] = 0.0;
  for (int32_t m = 1; m <= n && m <= 8; ++m) {
    if (!present[m]) continue;
    double N[9];
    EvaluateEightNodeFace(kShellNodeR[m], kShellNodeS[m], present, N);
    Vec3 tr, ts;
    for (int32_t p = 1; p <= n && p <= 8; ++p) {
      if (!present[p]) continue;
      tr = tr + gFaceDerivatives[p][1] * Row(X, p);
      ts = ts + gFaceDerivatives[p][2] * Row(X, p);
    }
    const Vec3 v = Cross(tr, ts);
    const double l = Length(v);
    if (l == 0.0) continue;
    normals[m][1] = v.x / l, normals[m][2] = v.y / l, normals[m][3] = v.z / l;
  }
}

void ComputeEightNodeFaceLoad() {
  if (!DirectionKnown()) return;
  bool present[9] = {};
  FaceNodePoints X{};
  Vec3 mean;
  int32_t count = 0;
  for (int32_t m = 1; m <= 8; ++m) {
    present[m] = PositionPresent(m);
    if (!present[m]) continue;
    const Vec3 p = LocalPoint(gLoad.FaceNodeList[m]);
    X[m][1] = p.x, X[m][2] = p.y, X[m][3] = p.z;
    mean = mean + p;
    ++count;
  }
  mean = (1.0 / (count > 0 ? count : 1)) * mean;
  double D[6] = {};
  if (gLoad.LoadDirection != kNormalLoad) UnitDirection(mean, D);
  FaceNodePoints normals{};
  if (gLoad.LoadDirection == kNormalLoad) ComputeEightNodeFaceNormals(X, 8, normals);

  const double q = gLoad.LoadMagnitude;
  double F[9] = {};
  for (int32_t i = 1; i <= 3; ++i) {
    for (int32_t j = 1; j <= 3; ++j) {
      const double r = gTables.GaussPoints[i][3], s = gTables.GaussPoints[j][3];
      const double w = gTables.GaussWeights[i][3] * gTables.GaussWeights[j][3];
      double N[9];
      EvaluateEightNodeFace(r, s, present, N);
      Vec3 tr, ts;
      for (int32_t m = 1; m <= 8; ++m) {
        tr = tr + gFaceDerivatives[m][1] * Row(X, m);
        ts = ts + gFaceDerivatives[m][2] * Row(X, m);
      }
      const double a = Length(Cross(tr, ts));
      if (a == 0.0) continue;
      for (int32_t m = 1; m <= 8; ++m)
        if (present[m]) F[m] += N[m] * w * a * q;
    }
  }
  WriteFaceColumns(8, F, -1.0, normals, D);
}

// -------------------------------------------------------- six-node faces
void ComputeSixNodeFaceNormals(const FaceNodePoints& X, int32_t n, FaceNodePoints& normals) {
  for (auto& row : normals) row[0] = row[1] = row[2] = row[3] = 0.0;
  for (int32_t m = 1; m <= n && m <= 6; ++m) {
    double N[7], dN[7][3];
    EvaluateSixNodeFace(kSixNodeXi[m], kSixNodeEta[m], N, dN);
    Vec3 tx, te;
    for (int32_t p = 1; p <= n && p <= 6; ++p) {
      tx = tx + dN[p][1] * Row(X, p);
      te = te + dN[p][2] * Row(X, p);
    }
    const Vec3 v = Cross(tx, te);
    const double l = Length(v);
    if (l == 0.0) continue;
    normals[m][1] = v.x / l, normals[m][2] = v.y / l, normals[m][3] = v.z / l;
  }
}

void ComputeSixNodeFaceLoad(int32_t& sign) {
  if (!DirectionKnown() || LoadAsCornerTriangle(sign)) return;
  FaceNodePoints X{};
  Vec3 mean;
  for (int32_t m = 1; m <= 6; ++m) {
    const Vec3 p = LocalPoint(gLoad.FaceNodeList[m]);
    X[m][1] = p.x, X[m][2] = p.y, X[m][3] = p.z;
    mean = mean + p;
  }
  mean = (1.0 / 6.0) * mean;
  double D[6] = {};
  if (gLoad.LoadDirection != kNormalLoad) UnitDirection(mean, D);
  FaceNodePoints normals{};
  if (gLoad.LoadDirection == kNormalLoad) ComputeSixNodeFaceNormals(X, 6, normals);

  const double q = gLoad.LoadMagnitude;
  double F[7] = {};
  for (const TrianglePoint& point : kSevenPointRule) {
    double N[7], dN[7][3];
    EvaluateSixNodeFace(point.xi, point.eta, N, dN);
    Vec3 tx, te;
    for (int32_t m = 1; m <= 6; ++m) {
      tx = tx + dN[m][1] * Row(X, m);
      te = te + dN[m][2] * Row(X, m);
    }
    const double a = Length(Cross(tx, te));
    if (a == 0.0) continue;
    for (int32_t m = 1; m <= 6; ++m) F[m] += N[m] * static_cast<double>(point.weight) * kReferenceTriangleArea * a * q;
  }
  WriteFaceColumns(6, F, static_cast<double>(sign), normals, D);
}

void ComputeSplitSixNodeFaceLoad(int32_t& sign) {
  if (!DirectionKnown() || LoadAsCornerTriangle(sign)) return;
  const bool normal = gLoad.LoadDirection == kNormalLoad;
  double D[6] = {};
  if (!normal) {
    Vec3 mean;
    for (int32_t k = 1; k <= 6; ++k) mean = mean + LocalPoint(k);
    UnitDirection((1.0 / 6.0) * mean, D);
  }
  const double c = gLoad.LoadMagnitude * kOneSixth;
  constexpr int32_t kSubTriangles[4][3] = {{1, 4, 6}, {2, 5, 4}, {3, 6, 5}, {4, 5, 6}};
  double F[7] = {};
  for (const auto& tri : kSubTriangles) {
    const Vec3 P1 = LocalPoint(gLoad.FaceNodeList[tri[0]]);
    const Vec3 n = Cross(LocalPoint(gLoad.FaceNodeList[tri[1]]) - P1, LocalPoint(gLoad.FaceNodeList[tri[2]]) - P1);
    const double twiceArea = Length(n);
    if (twiceArea == 0.0) {
      // Reported, and the other sub-triangles still carry their share.
      if (gUnits.ReportOpen != 0)
        WriteReportLines(gUnits.ReportUnit, "( / / / '***STOP Jacobi is zero for element #(' I7 ')' )",
                       {gLoad.LoadElement});
      continue;
    }
    for (const int32_t position : tri) {
      if (normal) {
        gLoad.ElementLoad(1, position) += sign * c * n.x;
        gLoad.ElementLoad(2, position) += sign * c * n.y;
        gLoad.ElementLoad(3, position) += sign * c * n.z;
      } else {
        F[position] += c * twiceArea;
      }
    }
  }
  if (normal) return;
  FaceNodePoints none{};
  WriteFaceColumns(6, F, 0.0, none, D);
}

}  // namespace tava
