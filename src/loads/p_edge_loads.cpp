// p-version edge loads: a uniform load on an edge of a plane p-element
// (TRIANG, PLANE2D) or of a nine-node shell (SHELL9L, SHELL9) integrated
// against the hierarchical edge family, and the mode values added into
// LoadVector and RestrainedLoads through the EquationNumbers. Loads layer;
// calls the quadrature rules, the coordinate systems and the checked mode
// additions.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "host/host.h"
#include "loads/kernel_support.h"
#include "loads/loads.h"
#include "loads/p_version_loads.h"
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

constexpr int32_t kFamilySize = kHighestEdgeOrder + 1;
constexpr int32_t kAxisymmetric = 1, kPlaneStrain = 2;
constexpr int32_t kShellCorners = 4;
// The shell road keeps one ElementLoad column per mode.
constexpr int32_t kShellHighestOrder = 8;

// Modes 3 .. 6 of the family as polynomials in c (coefficients of c^1 ..
// c^5); the odd-degree modes carry the orientation sign.
struct EdgePolynomial {
  bool oriented;
  double coefficients[5];
};
constexpr EdgePolynomial kEdgePolynomials[4] = {
    {false, {-1.0 / 2, 1.0 / 2, 0.0, 0.0, 0.0}},                              // (c^2 - c) / 2
    {true, {1.0 / 12, -1.0 / 4, 1.0 / 6, 0.0, 0.0}},                          // c/12 - c^2/4 + c^3/6
    {false, {-1.0 / 48, 1.0 / 16, -1.0 / 12, 1.0 / 24, 0.0}},                 // ... + c^4/24
    {true, {1.0 / 480, -1.0 / 96, 1.0 / 48, -1.0 / 48, 1.0 / 120}},           // ... + c^5/120
};
// Modes 7 .. 11: c (1 - c) ((1 - c)^n + c^n) for even n, s c (1 - c)
// ((1 - c)^n - c^n) for odd n.
constexpr int32_t kEdgeBubblePowers[5] = {4, 5, 6, 7, 8};

double Polynomial(const double (&a)[5], double c) {
  double value = 0.0, power = c;
  for (const double coefficient : a) {
    value += coefficient * power;
    power *= c;
  }
  return value;
}

// The three nodes of the loaded edge (FaceNodeList 1 .. 3): points and
// global labels. An absent mid-side node leaves the edge straight.
struct EdgeNodes {
  Vec3 point[3];
  int32_t label[3];
};
EdgeNodes TakeEdgeNodes() {
  EdgeNodes edge{};
  for (int32_t k = 0; k < 3; ++k) {
    const int32_t local = gLoad.FaceNodeList[k + 1];
    edge.label[k] = local >= 1 && local <= 21 ? gElement.CurrentNodes[local] : 0;
    edge.point[k] = edge.label[k] != 0 ? LocalPoint(local) : Vec3{};
  }
  if (edge.label[2] == 0) edge.point[2] = 0.5 * (edge.point[0] + edge.point[1]);
  return edge;
}

// The order of a plane edge: the PCode of its mid-side node (an absent node,
// a corner or a node of no p-element make it an edge of order 1).
int32_t PlaneEdgeOrder(const EdgeNodes& edge) {
  const int32_t code = edge.label[2] != 0 ? pload::PCodeOf(edge.label[2]) : 1;
  if (code > kHighestEdgeOrder) {
    StopWithText("Element " + std::to_string(gLoad.LoadElement) + ", edge " + std::to_string(gLoad.LoadFace) +
                 ": the mid-side node " + std::to_string(edge.label[2]) + " has the order " + std::to_string(code) +
                 "; edge loads of p-elements go up to order " + std::to_string(kHighestEdgeOrder));
  }
  return std::max(code, 1);
}

// dX/dxi of the quadratic edge at a point from the node derivatives.
Vec3 EdgeTangent(const EdgeNodes& edge, const double* dL) {
  return dL[0] * edge.point[0] + dL[1] * edge.point[1] + dL[2] * edge.point[2];
}

// Row `direction` of the direction matrix of system `index` (its nine
// direction cosines stored by columns).
Vec3 SystemAxisRow(int32_t index, int32_t direction) {
  const Array2<double>& frames = gModel.SystemFrames;
  if (index < 1 || index > frames.columns() || direction < 1 || direction > 3) return {};
  return {frames(direction, index), frames(direction + 3, index), frames(direction + 6, index)};
}

}  // namespace

// ------------------------------------------------------------ edge family
void EvaluateEdgeShapes(double& xi, int32_t& p, double* nodeValues, double* nodeDerivatives, double* modeValues,
                        int32_t& s) {
  nodeValues[0] = -xi * (1.0 - xi) / 2.0;
  nodeValues[1] = xi * (1.0 + xi) / 2.0;
  nodeValues[2] = (1.0 - xi) * (1.0 + xi);
  nodeDerivatives[0] = xi - 0.5;
  nodeDerivatives[1] = xi + 0.5;
  nodeDerivatives[2] = -2.0 * xi;
  const double c = (1.0 + xi) / 2.0, d = 1.0 - c;
  const int32_t modes = std::clamp(p + 1, 2, kFamilySize);
  modeValues[0] = d;
  modeValues[1] = c;
  for (int32_t k = 3; k <= modes; ++k) {
    double value = 0.0;
    bool oriented = false;
    if (k <= 6) {
      const EdgePolynomial& mode = kEdgePolynomials[k - 3];
      value = Polynomial(mode.coefficients, c);
      oriented = mode.oriented;
    } else {
      const int32_t n = kEdgeBubblePowers[k - 7];
      oriented = n % 2 == 1;
      value = c * d * (std::pow(d, n) + (oriented ? -1.0 : 1.0) * std::pow(c, n));
    }
    modeValues[k - 1] = oriented ? s * value : value;
  }
}

void ComputeEdgeNormals(const double* x, const double* y, double* normals, int32_t& nodeCount) {
  // End 1, end 2 and the mid-side node sit at xi = -1, +1 and 0.
  constexpr double kNodeXi[3] = {-1.0, 1.0, 0.0};
  const int32_t n = std::clamp(nodeCount, 0, 3);
  for (int32_t k = 0; k < n; ++k) {
    const double xi = kNodeXi[k];
    const double dL[3] = {xi - 0.5, xi + 0.5, -2.0 * xi};
    double dx = 0.0, dy = 0.0;
    for (int32_t a = 0; a < 3; ++a) {
      dx += dL[a] * x[a];
      dy += dL[a] * y[a];
    }
    const double length = std::sqrt(dx * dx + dy * dy);
    // A mid-side node placed so that the edge turns back on itself: the
    // normal there is undefined.
    if (length == 0.0) StopWithMessage(kZeroFaceNormalMessage);
    normals[2 * k] = -dy / length;
    normals[2 * k + 1] = dx / length;
  }
}

// ------------------------------------------------------------ plane edges
void IntegrateEdgeLoad(int32_t& nodeCount, int32_t& pointCount, double* weights, double* abscissae, int32_t& p) {
  nodeCount = 3;
  const EdgeNodes edge = TakeEdgeNodes();
  const int32_t direction = gLoad.LoadDirection;
  const bool normal = direction == kNormalLoad;
  const bool inSystem = gLoad.LoadSystemIndex != 0 && !normal;
  double D[6] = {};
  if (direction >= 1 && direction <= 3) {
    D[direction - 1] = 1.0;
    if (gLoad.LoadSystemIndex != 0) {
      Vec3 centre = (1.0 / 3.0) * (edge.point[0] + edge.point[1] + edge.point[2]);
      TransformLoadVectorToGlobal(centre.x, centre.y, centre.z, D);
    }
  }
  int32_t s = pload::OrientationSign(edge.label[0], edge.label[1]);
  p = PlaneEdgeOrder(edge);
  const int32_t option = gElement.CurrentGroupWords[3];
  pointCount = (p + 2) / 2 + (option == kAxisymmetric ? 1 : 0);
  GetGaussLegendreRule(pointCount, weights, abscissae);

  double normals[6] = {};
  if (normal) {
    const double x[3] = {edge.point[0].x, edge.point[1].x, edge.point[2].x};
    const double y[3] = {edge.point[0].y, edge.point[1].y, edge.point[2].y};
    int32_t three = 3;
    ComputeEdgeNormals(x, y, normals, three);
    // The normals point into the element: towards its centre from the
    // mid-side node.
    const double dx = gElement.CurrentMeanX - x[2], dy = gElement.CurrentMeanY - y[2];
    if (normals[0] * dx + normals[1] * dy <= 0.0)
      for (double& v : normals) v = -v;
  }

  const int32_t modes = p + 1;
  double* values = gLoad.ElementLoad.Values;  // x and y of mode k at 2k - 1, 2k
  for (int32_t g = 0; g < pointCount; ++g) {
    double xi = abscissae[g], L[3], dL[3], N[kFamilySize];
    EvaluateEdgeShapes(xi, p, L, dL, N, s);
    const Vec3 t = EdgeTangent(edge, dL);
    const double w = weights[g];
    const double dl = std::sqrt((w * t.x) * (w * t.x) + (w * t.y) * (w * t.y));
    double f = static_cast<double>(gElement.CurrentRealConstants[1]);
    if (option == kAxisymmetric)
      f = L[0] * edge.point[0].x + L[1] * edge.point[1].x + L[2] * edge.point[2].x;
    else if (option == kPlaneStrain)
      f = 1.0;
    for (int32_t k = 1; k <= modes; ++k) {
      const double v = N[k - 1] * dl * f;
      if (normal) {
        values[2 * k - 2] += v;
        values[2 * k - 1] += v;
      } else if (inSystem) {
        values[2 * k - 2] += D[0] * v;
        values[2 * k - 1] += D[1] * v;
      } else if (direction == 1 || direction == 2) {
        values[2 * k + direction - 3] += v;  // a load along Z has no component on a plane edge
      }
    }
  }
  if (normal) {
    for (int32_t k = 1; k <= modes; ++k) {
      const int32_t at = std::min(k, 3) - 1;
      values[2 * k - 2] *= normals[2 * at];
      values[2 * k - 1] *= normals[2 * at + 1];
    }
  }
  for (int32_t i = 0; i < 2 * modes; ++i) values[i] *= gLoad.LoadMagnitude;
}

// Mode k's values belong to edge position k (the mid-side node owns modes 3
// onward), so that an absent end takes its own values with it.
void AssembleEdgeLoad(int32_t& nodeCount, int32_t& p) {
  const double* values = gLoad.ElementLoad.Values;
  const int32_t order = std::clamp(p, 0, kHighestEdgeOrder);
  const int32_t element = gLoad.LoadElement;
  for (int32_t position = 1; position <= std::min(nodeCount, 3); ++position) {
    const int32_t local = gLoad.FaceNodeList[position];
    const int32_t node = local >= 1 && local <= 21 ? gElement.CurrentNodes[local] : 0;
    if (node == 0) continue;
    if (position <= 2) {
      for (int32_t j = 1; j <= 2; ++j) AddByNumber(EquationOf(j, node), values[2 * position + j - 3], element, node);
      continue;
    }
    if (order <= 1) continue;
    // The mode run of the mid-side node steps over its numbered degrees of
    // freedom, reaction numbers among them.
    int32_t nA = 0;
    for (int32_t j = 1; j <= 2; ++j) nA += EquationOf(j, node) > 0 ? 1 : 0;
    for (int32_t m = 1; m <= order - 1; ++m) {
      for (int32_t j = 1; j <= 2; ++j) {
        const int32_t e = EquationOf(j, node);
        const double value = values[2 * (m + 2) + j - 3];
        if (e > gStart.RestrainedIdBase)
          AddByNumber(e, value, element, node);
        else if (e > 0)
          AddToEquation(ModeEquation(e, m, nA), value, element, node);
      }
    }
  }
}

// ------------------------------------------------------------ shell edges
void ComputeHierarchicEdgeLoad(int32_t& nodeCount, int32_t& pointCount, double* weights, double* abscissae,
                               int32_t& p) {
  nodeCount = 3;
  if (p > kShellHighestOrder) {
    StopWithText("Element " + std::to_string(gLoad.LoadElement) + ", edge " + std::to_string(gLoad.LoadFace) +
                 ": a shell edge load of order " + std::to_string(p) + " has more modes than the " +
                 std::to_string(kShellHighestOrder + 1) + " columns of an element load");
  }
  const int32_t order = std::max(p, 1);
  const EdgeNodes edge = TakeEdgeNodes();
  // The corner before end 1 in the corner cycle gives the side of the
  // element; when it is end 1's own node (a collapsed corner), the corner
  // after end 2 does.
  const int32_t end1 = gLoad.FaceNodeList[1], end2 = gLoad.FaceNodeList[2];
  int32_t side = end1 == 1 ? kShellCorners : end1 - 1;
  if (gElement.CurrentNodes[side] == gElement.CurrentNodes[end1]) side = end2 == kShellCorners ? 1 : end2 + 1;
  const Vec3 sidePoint = LocalPoint(side);

  pointCount = (order + 2) / 2;
  GetGaussLegendreRule(pointCount, weights, abscissae);

  const int32_t direction = gLoad.LoadDirection;
  Vec3 d{};
  if (direction == kNormalLoad) {
    const Vec3 d1 = edge.point[1] - edge.point[0], d2 = sidePoint - edge.point[0];
    d = Cross(Cross(d1, d2), d1);  // in the shell's plane, across the edge, into the element
    const double length = Length(d);
    if (length > 0.0) d = (1.0 / length) * d;
  } else if (gLoad.LoadSystemIndex != 0) {
    d = SystemAxisRow(gLoad.LoadSystemIndex, direction);
  } else if (direction >= 1 && direction <= 3) {
    d = {direction == 1 ? 1.0 : 0.0, direction == 2 ? 1.0 : 0.0, direction == 3 ? 1.0 : 0.0};
  }
  int32_t s = pload::OrientationSign(edge.label[0], edge.label[1]);
  const double thickness = static_cast<double>(gElement.CurrentRealConstants[1]);

  const int32_t modes = order + 1;
  for (int32_t g = 0; g < pointCount; ++g) {
    double xi = abscissae[g], L[3], dL[3], N[kFamilySize];
    int32_t q = order;
    EvaluateEdgeShapes(xi, q, L, dL, N, s);
    const Vec3 t = weights[g] * EdgeTangent(edge, dL);
    const double dl = Length(t);
    for (int32_t k = 1; k <= modes; ++k) {
      const double v = N[k - 1] * dl * thickness;
      gLoad.ElementLoad(1, k) += v * d.x;
      gLoad.ElementLoad(2, k) += v * d.y;
      gLoad.ElementLoad(3, k) += v * d.z;
    }
  }
  for (int32_t k = 1; k <= modes; ++k)
    for (int32_t i = 1; i <= 6; ++i) gLoad.ElementLoad(i, k) *= gLoad.LoadMagnitude;
}

void ScatterHierarchicEdgeLoad(int32_t& nodeCount, int32_t& p, double* loadVector) {
  (void)loadVector;  // the builder's LoadVector, reached through the checked additions
  const int32_t order = std::clamp(p, 0, kShellHighestOrder);
  const int32_t element = gLoad.LoadElement;
  for (int32_t position = 1; position <= std::min(nodeCount, 3); ++position) {
    const int32_t local = gLoad.FaceNodeList[position];
    const int32_t node = local >= 1 && local <= 21 ? gElement.CurrentNodes[local] : 0;
    if (node == 0) continue;
    if (position <= 2) {
      for (int32_t j = 1; j <= 6; ++j) AddByNumber(EquationOf(j, node), gLoad.ElementLoad(j, position), element, node);
      continue;
    }
    if (order <= 1) continue;
    int32_t nA = 0;
    for (int32_t j = 1; j <= 6; ++j) nA += EquationOf(j, node) > 0 ? 1 : 0;
    // Restrained and unnumbered degrees of freedom take none of their modes.
    for (int32_t m = 1; m <= order - 1; ++m) {
      for (int32_t j = 1; j <= 6; ++j) {
        const int32_t e = EquationOf(j, node);
        if (IsFree(e)) AddToEquation(ModeEquation(e, m, nA), gLoad.ElementLoad(j, m + 2), element, node);
      }
    }
  }
}

}  // namespace tava
