// p-version face loads: a uniform pressure or directional load on a TETRA10
// face (six-node triangle) or on face 5 or 6 of a SHELL9L (nine-node
// quadrilateral) integrated against the hierarchical modes of the face into
// FaceModeLoads, and those values added into LoadVector and RestrainedLoads.
// Loads layer; calls the coordinate systems, the nine-node shell functions
// and the checked mode additions.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "loads/kernel_support.h"
#include "loads/loads.h"
#include "loads/p_version_loads.h"
#include "report/report_format.h"
#include "run/run_state.h"

namespace tava {

using kernel::Cross;
using kernel::Length;
using kernel::LocalPoint;
using kernel::Vec3;
using pload::AddByNumber;
using pload::AddToEquation;
using pload::EquationOf;
using pload::IsFree;
using pload::ModeEquation;

namespace {

// The local buffers rest on this limit: order 5 gives a triangle 3 + 3 x 4 + 6 = 21 modes and a
// quadrilateral 4 + 4 x 4 + 10 = 30, the sizes of N in the two integration routines. A higher
// limit needs larger arrays and further mode functions.
constexpr int32_t kHighestFaceOrder = 5;
constexpr int32_t kShellCentreNode = 9;
constexpr int32_t kFaceSix = 6;

// ------------------------------------------------------------ triangle
// Edges of the face modes: (i, j) of mid-side positions 4, 5 and 6.
constexpr int32_t kTriangleEdges[3][2] = {{1, 2}, {2, 3}, {1, 3}};
// Sign reversals of the odd edge modes by LoadFace (edges 1-2, 2-3, 1-3).
constexpr int32_t kTriangleSignReversals[5][3] = {
    {1, 1, 1}, {1, 1, 1}, {1, -1, 1}, {1, -1, 1}, {-1, 1, -1}};

// Derivatives (dN/dxi, dN/deta) of the six-node functions L1 (2L1 - 1),
// xi (2xi - 1), eta (2eta - 1), 4 xi L1, 4 xi eta, 4 eta L1, by columns.
void SixNodeDerivatives(double xi, double eta, double (&d)[12]) {
  // The six xi derivatives sum to zero, and so do the six eta derivatives, so the tangents formed
  // from them do not depend on where the origin lies. At xi = eta = 1/3 the xi column reads -1/3,
  // 1/3, 0, 0, 4/3, -4/3.
  const double l1 = 1.0 - xi - eta;
  const double values[12] = {1.0 - 4.0 * l1, 1.0 - 4.0 * l1, 4.0 * xi - 1.0, 0.0, 0.0, 4.0 * eta - 1.0,
                             4.0 * (l1 - xi), -4.0 * xi, 4.0 * eta, 4.0 * xi, -4.0 * eta, 4.0 * (l1 - eta)};
  std::copy(std::begin(values), std::end(values), std::begin(d));
}

// Points of face positions 1 .. n by columns (3 x n); an absent mid-side
// node leaves its side straight.
void TakeFacePoints(int32_t n, const int32_t (*sideCorners)[2], double* X) {
  // Positions must be filled in ascending order, because a missing mid-side node is averaged from
  // corners already stored in X. A missing corner, or a missing node when sideCorners is null, is
  // stored as the origin.
  for (int32_t m = 1; m <= n; ++m) {
    const int32_t local = gLoad.FaceNodeList[m];
    Vec3 x{};
    if (local >= 1 && local <= 21 && gElement.CurrentNodes[local] != 0) {
      x = LocalPoint(local);
    } else if (sideCorners != nullptr && m > 3) {
      const int32_t a = sideCorners[m - 4][0], b = sideCorners[m - 4][1];
      x = 0.5 * (Vec3{X[3 * (a - 1)], X[3 * (a - 1) + 1], X[3 * (a - 1) + 2]} +
                 Vec3{X[3 * (b - 1)], X[3 * (b - 1) + 1], X[3 * (b - 1) + 2]});
    }
    X[3 * (m - 1)] = x.x;
    X[3 * (m - 1) + 1] = x.y;
    X[3 * (m - 1) + 2] = x.z;
  }
}

// The label is 0 when the position holds no node or its local number lies outside 1 .. 21;
// AssembleFaceLoad takes 0 as the sign to add nothing there.
int32_t LabelOfPosition(int32_t m) {
  const int32_t local = gLoad.FaceNodeList[m];
  return local >= 1 && local <= 21 ? gElement.CurrentNodes[local] : 0;
}

// Modes 1 .. TriangleModeCount(p) of the face at area coordinates L.
void TriangleModes(int32_t p, const double (&L)[3], const double (&s)[3], const int32_t (&order)[3], double* N) {
  // The running index k fixes the storage order: three corners, then p - 1 modes for one edge
  // after another, then the face modes. AssembleFaceLoad walks the values in this same order, so a
  // change here must be made there too. For p = 3 that is 3 + 3 x 2 + 1 = 10 modes.
  int32_t k = 0;
  for (int32_t c = 0; c < 3; ++c) N[k++] = L[c];
  for (int32_t q = 0; q < 3; ++q) {
    // The odd modes change sign when li and lj are exchanged, so the direction of the pairs in
    // kTriangleEdges matters: the third edge runs from 1 to 3, unlike the side list used for the
    // points.
    const double li = L[kTriangleEdges[q][0] - 1], lj = L[kTriangleEdges[q][1] - 1];
    if (p >= 2) N[k++] = li * lj;
    if (p >= 3) N[k++] = TriangleEdgeMode3(li, lj, s[q]);
    if (p >= 4) N[k++] = TriangleEdgeMode4(li, lj);
    if (p >= 5) N[k++] = TriangleEdgeMode5(li, lj, s[q]);
  }
  // The corner coordinates are permuted by descending global label, a belonging to the largest.
  // The face modes are not symmetric in a, b and c, and this ties them to the labels instead of to
  // the corner order within the element.
  const double a = L[order[0] - 1], b = L[order[1] - 1], c = L[order[2] - 1];
  // The tests are for equality because the mode sets are nested: the order 5 routine calls the
  // order 4 one, which writes the cubic bubble itself. Testing with >= would overwrite the same
  // slots again.
  if (p == 3) TriangleFaceModes3(a, b, c, N + k);
  if (p == 4) TriangleFaceModes4(a, b, c, N + k);
  if (p == 5) TriangleFaceModes5(a, b, c, N + k);
}

// ------------------------------------------------------------ quadrilateral
// Edge A-B of the quadrilateral modes: the coordinate u along it (axis 0 xi,
// 1 eta, with its sign) and the blend g = (1 + sign x axis value) / 2.
struct QuadEdge {
  int32_t uAxis;
  double uSign;
  int32_t gAxis;
  double gSign;
};
// On every edge u runs from -1 at the first corner to +1 at the second, and g is 1 on the edge and
// 0 on the opposite one. Edge 3-4, for example, has u = -xi and g = (1 + eta) / 2. The rows must
// stay in step with kQuadCornerLabels, from which the signs s are taken.
constexpr QuadEdge kQuadEdges[4] = {{0, 1.0, 1, -1.0}, {1, 1.0, 0, 1.0}, {0, -1.0, 1, 1.0}, {1, -1.0, 0, -1.0}};
constexpr int32_t kQuadCornerLabels[4][2] = {{1, 2}, {2, 3}, {3, 4}, {4, 1}};
// phi_k(u) for degrees 2 .. 5: (u^2 - 1)/8, s u (u^2 - 1)/48, (u^4 - 1)/384,
// s u (u^4 - 1)/3840.
double QuadEdgeFunction(int32_t degree, double u, double s) {
  // Each of these functions is zero at u = -1 and u = +1, so edge modes leave the corner values
  // alone. Walking the edge the other way reverses both u and s, and the odd degrees then keep
  // their value. Degree 5 falls under default, which relies on the caller's limit on the order.
  switch (degree) {
    case 2: return (u * u - 1.0) / 8.0;
    case 3: return s * u * (u * u - 1.0) / 48.0;
    case 4: return (u * u * u * u - 1.0) / 384.0;
    default: return s * u * (u * u * u * u - 1.0) / 3840.0;
  }
}

// The face modes of levels 2 .. p, level by level.
int32_t QuadFaceModes(int32_t p, double x, double y, double* N) {
  // The factor b vanishes on all four edges, which keeps the face modes internal to the face.
  // Level n adds n - 1 modes, p (p - 1) / 2 in total, the count AssembleFaceLoad uses: 1 + 2 + 3 =
  // 6 for p = 4.
  const double b = (x * x - 1.0) * (y * y - 1.0);
  int32_t k = 0;
  if (p >= 2) N[k++] = b;
  if (p >= 3) {
    N[k++] = b * x;
    N[k++] = b * y;
  }
  if (p >= 4) {
    N[k++] = b * (1.0 - 3.0 * y * y) / 2.0;
    N[k++] = b * (1.0 - 3.0 * x * x) / 2.0;
    N[k++] = b * x * y;
  }
  if (p >= 5) {
    // The level 5 modes are written out but still contain b: 3x - 8x^3 + 5x^5 equals x (1 - x^2)(3
    // - 5x^2), and 3x^4 - 4x^2 + 1 equals (1 - x^2)(1 - 3x^2).
    const double x2 = x * x, y2 = y * y;
    N[k++] = (1.0 - y2) * (3.0 * x - 8.0 * x2 * x + 5.0 * x2 * x2 * x) / 2.0;
    N[k++] = (y - y2 * y) * (3.0 * x2 * x2 - 4.0 * x2 + 1.0) / 2.0;
    N[k++] = (x - x2 * x) * (3.0 * y2 * y2 - 4.0 * y2 + 1.0) / 2.0;
    N[k++] = (1.0 - x2) * (3.0 * y - 8.0 * y2 * y + 5.0 * y2 * y2 * y) / 2.0;
  }
  return k;
}

// Modes 1 .. QuadrilateralModeCount(p) at (xi, eta): corners, the modes of
// edges 1-2, 2-3, 3-4, 4-1 by degree, the face modes.
void QuadrilateralModes(int32_t p, double xi, double eta, const double (&s)[4], double* N) {
  N[0] = (1.0 - xi) * (1.0 - eta) / 4.0;
  N[1] = (1.0 + xi) * (1.0 - eta) / 4.0;
  N[2] = (1.0 + xi) * (1.0 + eta) / 4.0;
  N[3] = (1.0 - xi) * (1.0 + eta) / 4.0;
  int32_t k = 4;
  const double at[2] = {xi, eta};
  for (int32_t q = 0; q < 4; ++q) {
    const QuadEdge& edge = kQuadEdges[q];
    const double u = edge.uSign * at[edge.uAxis];
    const double g = (1.0 + edge.gSign * at[edge.gAxis]) / 2.0;
    for (int32_t degree = 2; degree <= p; ++degree) N[k++] = g * QuadEdgeFunction(degree, u, s[q]);
  }
  QuadFaceModes(p, xi, eta, N + k);
}

void WriteMissingCentreNode() {
  static const ReportLineFormat kLine(
      "( '***ERROR Element' I8 ', face' I2 ': a p-version shell face load needs the centre node 9; the face is "
      "not loaded' )");
  if (gUnits.ReportOpen != 0) WriteReportLines(gUnits.ReportUnit, kLine, {gLoad.LoadElement, gLoad.LoadFace});
}

}  // namespace

// ------------------------------------------------------------ face Jacobian
void ComputeFaceJacobian(int32_t& dimension, int32_t& nodeCount, double* tangents, const double* derivatives,
                         const double* coordinates, double& area, double* normal) {
  // With dimension 2 the third tangent components stay zero and the normal falls along Z. The
  // coordinates keep a stride of three per node whatever the dimension is.
  const int32_t dim = std::clamp(dimension, 1, 3);
  for (int32_t i = 0; i < 6; ++i) tangents[i] = 0.0;
  for (int32_t k = 0; k < nodeCount; ++k) {
    for (int32_t i = 0; i < dim; ++i) {
      tangents[i] += derivatives[2 * k] * coordinates[3 * k + i];
      tangents[3 + i] += derivatives[2 * k + 1] * coordinates[3 * k + i];
    }
  }
  // The order of the product sets the direction of the normal: right-handed from the xi tangent to
  // the eta tangent. Its length is the surface area per unit of xi and eta, which the callers
  // multiply by the quadrature weight.
  const Vec3 n = Cross({tangents[0], tangents[1], tangents[2]}, {tangents[3], tangents[4], tangents[5]});
  area = Length(n);
  // A degenerate point gives a zero normal instead of a division by zero; callers recognise it by
  // area == 0.
  normal[0] = area > 0.0 ? n.x / area : 0.0;
  normal[1] = area > 0.0 ? n.y / area : 0.0;
  normal[2] = area > 0.0 ? n.z / area : 0.0;
}

void SortThreeLabels(const int32_t* labels, int32_t* order) {
  // The result holds corner positions 1 .. 3, not labels, with the largest label first: labels 12,
  // 40, 7 give the order 2, 1, 3.
  order[0] = 1, order[1] = 2, order[2] = 3;
  std::sort(order, order + 3, [labels](int32_t a, int32_t b) { return labels[a - 1] > labels[b - 1]; });
}

// ------------------------------------------------------------ triangle modes
double TriangleEdgeMode3(double li, double lj, double s) { return s * li * lj * (li - lj); }
double TriangleEdgeMode4(double li, double lj) { return li * lj * (5.0 * (li - lj) * (li - lj) - 1.0); }
double TriangleEdgeMode5(double li, double lj, double s) {
  // The products are formed in single precision, so moving them to double would shift results in
  // the last digits. The factor is (b - a), opposite to the (li - lj) of mode 3: for li = 0.75, lj
  // = 0.25 and s = 1 this mode is about 0.117 and mode 3 is 0.09375.
  const float a = static_cast<float>(li), b = static_cast<float>(lj), d = a - b;
  return static_cast<double>(static_cast<float>(s) * a * b * (b - a) * (7.0f * d * d - 3.0f));
}
void TriangleFaceModes3(double a, double b, double c, double* modes) { modes[0] = a * b * c; }
void TriangleFaceModes4(double a, double b, double c, double* modes) {
  // The bubble is zero on all three edges, so these modes stay inside the face. The first mode is
  // kept in double precision, while the two built on this bubble are single precision.
  const float bubble = static_cast<float>(a) * static_cast<float>(b) * static_cast<float>(c);
  modes[0] = a * b * c;
  modes[1] = static_cast<double>(bubble * static_cast<float>(b - a));
  modes[2] = static_cast<double>(bubble * (2.0f * static_cast<float>(c) - 1.0f));
}
void TriangleFaceModes5(double a, double b, double c, double* modes) {
  // This fills modes[0] to modes[2]; the three quintic modes follow, so the caller must provide
  // six slots.
  TriangleFaceModes4(a, b, c, modes);
  const float bubble = static_cast<float>(a) * static_cast<float>(b) * static_cast<float>(c);
  const float u = static_cast<float>(b) - static_cast<float>(a), v = 2.0f * static_cast<float>(c) - 1.0f;
  modes[3] = static_cast<double>(bubble * u * v);
  modes[4] = static_cast<double>(bubble * (3.0f * u * u - 1.0f) / 2.0f);
  modes[5] = static_cast<double>(bubble * (3.0f * v * v - 1.0f) / 2.0f);
}

// ------------------------------------------------------------ TETRA10 faces
void IntegrateTriangleFacePressure(int32_t& p, int32_t& pointCount, double* weights, double* xi, double* eta,
                                   double* faceModeLoads) {
  const int32_t order = std::clamp(p, 1, kHighestFaceOrder);
  constexpr int32_t kSides[3][2] = {{1, 2}, {2, 3}, {3, 1}};
  double X[18] = {};
  TakeFacePoints(6, kSides, X);
  const int32_t direction = gLoad.LoadDirection;
  double D[6] = {};
  if (direction >= 1 && direction <= 3) {
    D[direction - 1] = 1.0;
    if (gLoad.LoadSystemIndex != 0) {
      // The load system is evaluated once, at the mean of the six face points, so a directional
      // load keeps one direction over the whole face even when the face is curved.
      double c[3] = {};
      for (int32_t m = 0; m < 6; ++m)
        for (int32_t i = 0; i < 3; ++i) c[i] += X[3 * m + i] / 6.0;
      TransformLoadVectorToGlobal(c[0], c[1], c[2], D);
    }
  }
  const int32_t labels[3] = {LabelOfPosition(1), LabelOfPosition(2), LabelOfPosition(3)};
  double s[3] = {};
  const int32_t face = gLoad.LoadFace >= 1 && gLoad.LoadFace <= 4 ? gLoad.LoadFace : 0;
  for (int32_t q = 0; q < 3; ++q) {
    const int32_t i = kTriangleEdges[q][0] - 1, j = kTriangleEdges[q][1] - 1;
    // The sign is +1 when the edge's first corner has the larger label, then multiplied by the
    // reversal for the face. On face 4 with labels 12, 40, 7 the edges 1-2, 2-3 and 1-3 give -1 x
    // -1 = 1, 1 x 1 = 1 and 1 x -1 = -1. A face number outside 1 .. 4 takes row 0, which reverses
    // nothing.
    s[q] = (labels[i] > labels[j] ? 1.0 : -1.0) * kTriangleSignReversals[face][q];
  }
  int32_t corners[3] = {1, 2, 3};
  SortThreeLabels(labels, corners);

  const int32_t modes = pload::TriangleModeCount(order);
  for (int32_t g = 0; g < pointCount; ++g) {
    const double L[3] = {1.0 - xi[g] - eta[g], xi[g], eta[g]};
    double N[21];
    TriangleModes(order, L, s, corners, N);
    double dN[12], tangents[6], area = 0.0, n[3];
    SixNodeDerivatives(xi[g], eta[g], dN);
    int32_t three = 3, six = 6;
    ComputeFaceJacobian(three, six, tangents, dN, X, area, n);
    if (area == 0.0) continue;  // a point of zero area element adds nothing
    // The 0.5 is the area of the reference triangle and suits weights that sum to 1. A flat right
    // triangle with legs of length 1 has area = 1 here, and the factor brings it to its true 0.5.
    const double F = weights[g] * 0.5 * gLoad.LoadMagnitude * area;
    const double* axis = direction == kNormalLoad ? n : D;
    // Values are added to what the array already holds, three per mode, so the caller must clear
    // it before the first load.
    for (int32_t k = 0; k < modes; ++k)
      for (int32_t i = 0; i < 3; ++i) faceModeLoads[3 * k + i] += N[k] * F * axis[i];
  }
}

// ------------------------------------------------------------ SHELL9L faces
void IntegrateQuadrilateralFacePressure(int32_t& p, int32_t& pointCount, double* abscissae, double* weights,
                                        double* faceModeLoads) {
  const int32_t order = std::clamp(p, 1, kHighestFaceOrder);
  // The shared face list is overwritten so that position k means local node k. AssembleFaceLoad
  // reads this list through LabelOfPosition, so for shells its positions 1 .. 8 are the corners
  // and mid-side nodes in element order.
  for (int32_t k = 1; k <= 9; ++k) gLoad.FaceNodeList[k] = k;
  ShellNodePoints X{};
  for (int32_t k = 1; k <= 9; ++k) {
    const Vec3 x = LocalPoint(k);
    X[k][1] = x.x, X[k][2] = x.y, X[k][3] = x.z;
  }
  // The eight-node option, or a shell without its centre node: the centre
  // from the eight edge nodes.
  if (gElement.CurrentGroupWords[1] == 1 || gElement.CurrentNodes[kShellCentreNode] == 0) InterpolateCentreNode(X);
  double coordinates[27];
  for (int32_t k = 1; k <= 9; ++k)
    for (int32_t i = 1; i <= 3; ++i) coordinates[3 * (k - 1) + i - 1] = X[k][i];

  double s[4] = {};
  // The sign is +1 when the edge runs from the smaller label to the larger, the reverse of the
  // triangle's rule. Corner labels 5, 9, 3, 8 give 1, -1, 1, -1 for edges 1-2, 2-3, 3-4 and 4-1.
  for (int32_t q = 0; q < 4; ++q)
    s[q] = gElement.CurrentNodes[kQuadCornerLabels[q][0]] < gElement.CurrentNodes[kQuadCornerLabels[q][1]] ? 1.0
                                                                                                         : -1.0;
  const int32_t direction = gLoad.LoadDirection;
  double axis[3] = {};
  if (direction >= 1 && direction <= 3) {
    axis[direction - 1] = 1.0;
    const int32_t index = gLoad.LoadSystemIndex;
    if (index >= 1 && index <= gModel.SystemFrames.columns()) {
      // The nine cosines are stored by columns, so an axis is picked out with a step of three:
      // direction 2 reads entries 2, 5 and 8. An index outside the table leaves the global axis
      // set above.
      for (int32_t i = 0; i < 3; ++i) axis[i] = gModel.SystemFrames(direction + 3 * i, index);
    }
  }
  // This sign applies to normal loads alone: a positive magnitude acts along the computed normal
  // on face 6 and against it on face 5.
  const double side = gLoad.LoadFace == kFaceSix ? 1.0 : -1.0;

  const int32_t modes = pload::QuadrilateralModeCount(order);
  // Here pointCount is the number of points along one direction, so pointCount squared points are
  // visited; in the triangle routine it is the total.
  for (int32_t i = 0; i < pointCount; ++i) {
    for (int32_t j = 0; j < pointCount; ++j) {
      const double xi = abscissae[i], eta = abscissae[j];
      double N[30];
      QuadrilateralModes(order, xi, eta, s, N);
      // The shell's node functions have node 1 at (r, s) = (1, 1): the point
      // (xi, eta) of the modes is (r, s) = (-xi, -eta).
      ShellNodeDerivatives dRS;
      const double r = -xi, t = -eta;
      EvaluateQuadraticQuadShapes(r, t, 1.0 + r, 1.0 + t, 1.0 - r, 1.0 - t, dRS);
      double dN[18];
      for (int32_t k = 1; k <= 9; ++k) {
        // Since xi = -r and eta = -s, the chain rule changes the sign of both derivatives. Both
        // tangents reverse together, so their cross product, and with it the normal, is the same
        // as in the shell's own coordinates.
        dN[2 * (k - 1)] = -dRS[k][1];
        dN[2 * (k - 1) + 1] = -dRS[k][2];
      }
      double tangents[6], area = 0.0, n[3];
      int32_t three = 3, nine = 9;
      ComputeFaceJacobian(three, nine, tangents, dN, coordinates, area, n);
      if (area == 0.0) StopOnZeroShellNormal();
      const double F = weights[i] * weights[j] * area;
      const double* along = direction == kNormalLoad ? n : axis;
      const double sign = direction == kNormalLoad ? side : 1.0;
      // The stride is six values per mode, but the load enters the first three; the rotational
      // slots receive nothing from the integration.
      for (int32_t k = 0; k < modes; ++k)
        for (int32_t c = 0; c < 3; ++c) faceModeLoads[6 * k + c] += F * N[k] * sign * along[c];
    }
  }
  // The magnitude multiplies the whole array, including anything present before the call, so the
  // array must be zero on entry and cannot gather several loads over repeated calls.
  for (int32_t v = 0; v < 6 * modes; ++v) faceModeLoads[v] *= gLoad.LoadMagnitude;
}

// ------------------------------------------------------------ assembly
// Every position consumes its values, present or not, so that each value
// reaches the degree of freedom of its own node and mode.
void AssembleFaceLoad(int32_t& positionCount, int32_t& p, int32_t& faceEntry, double* faceModeLoads) {
  const bool tetra = gElement.CurrentKind == kTETRA10;
  const int32_t order = std::clamp(p, 1, kHighestFaceOrder);
  // For a shell the caller's positionCount is ignored and the eight edge nodes are visited; the
  // centre node is handled separately through faceEntry.
  const int32_t positions = tetra ? std::clamp(positionCount, 3, 6) : 8;
  const int32_t dof = tetra ? 3 : 6, corners = tetra ? 3 : 4;
  // These counts must match the face modes written during integration: at order 5 a tetrahedron
  // face has 4 x 3 / 2 = 6 and a shell 5 x 4 / 2 = 10; at order 1 both have none.
  const int32_t faceModes = tetra ? (order - 1) * (order - 2) / 2 : order * (order - 1) / 2;
  if (!tetra) {
    // A shell's face modes belong to its centre node, so the caller's faceEntry is replaced; for
    // TETRA10 it is used as passed in. Without a centre node the return comes before any addition,
    // so the corner and edge values are dropped as well.
    faceEntry = gElement.CurrentNodes[kShellCentreNode];
    if (faceEntry == 0) {
      WriteMissingCentreNode();
      return;
    }
  }
  const int32_t element = gLoad.LoadElement;
  // The cursor moves through the array in step with the loops below. For TETRA10 at order 3 the
  // corners take 9 values and position 4 takes 2 x 3 = 6, so position 5 starts at offset 15.
  const double* value = faceModeLoads;
  for (int32_t position = 1; position <= positions; ++position) {
    const int32_t node = LabelOfPosition(position);
    if (position <= corners) {
      for (int32_t j = 1; j <= dof; ++j, ++value)
        if (node != 0) AddByNumber(EquationOf(j, node), *value, element, node);
      continue;
    }
    if (order <= 1) continue;
    int32_t nA = 0;
    // Just the free degrees of freedom are counted, and ModeEquation receives this count along
    // with the mode number, so it must be complete before the first mode is placed.
    for (int32_t j = 1; j <= dof; ++j) nA += node != 0 && IsFree(EquationOf(j, node)) ? 1 : 0;
    // A TETRA10 mid-side node carries the modes of its own edge order only.
    const int32_t own = tetra && node != 0 ? pload::PCodeOf(node) - 1 : order - 1;
    // Modes above the node's own order are passed over but still advance the cursor. With PCode 2
    // on an order 4 face, own is 1: mode 1 is added and the values of modes 2 and 3 are skipped.
    for (int32_t m = 1; m <= order - 1; ++m) {
      for (int32_t j = 1; j <= dof; ++j, ++value) {
        const int32_t e = node != 0 ? EquationOf(j, node) : 0;
        if (m <= own && IsFree(e)) AddToEquation(ModeEquation(e, m, nA), *value, element, node);
      }
    }
  }
  // The face modes restart at m = 1 on the numbers of faceEntry, with a count of its own free
  // degrees of freedom. As with the edge modes, restrained ones take no share, whereas corner
  // values go to AddByNumber whatever their number is.
  int32_t nA = 0;
  for (int32_t j = 1; j <= dof; ++j) nA += IsFree(EquationOf(j, faceEntry)) ? 1 : 0;
  for (int32_t m = 1; m <= faceModes; ++m) {
    for (int32_t j = 1; j <= dof; ++j, ++value) {
      const int32_t e = EquationOf(j, faceEntry);
      if (IsFree(e)) AddToEquation(ModeEquation(e, m, nA), *value, element, faceEntry);
    }
  }
}

}  // namespace tava
