// The load kernel of a pressure or directional load on face 5 or 6 of a
// curved eight- or nine-node shell (SHELL9, SHELL9L): a 2 x 2 Gauss rule over
// the quadratic mid-surface, the pressure along each node's own normal.
// Loads layer; calls the shell shape functions and surface frames.
#include <cstdint>

#include "loads/kernel_support.h"
#include "loads/loads.h"
#include "run/run.h"

namespace tava {
namespace {

// The 2 x 2 rule as stored, thirteen digits, weights 1.
constexpr double kGaussPoint2 = 0.5773502691896;
constexpr double kGaussPoints2[2] = {-kGaussPoint2, kGaussPoint2};

}  // namespace

int32_t NineNodeShellFaceNodeCount() {
  // Under the eight-node option, or without a centre node, the face has eight.
  const CurrentElementBlock& c = gElement;
  return c.CurrentGroupWords[1] == 1 || c.CurrentNodes[9] == 0 ? 8 : 9;
}

void ComputeNineNodeShellFaceLoad() {
  const CurrentElementBlock& c = gElement;
  const int32_t direction = gLoad.LoadDirection;
  if (direction < 1 || direction > kNormalLoad) return;

  // One direction for the whole face: a global axis, or the axis row of the
  // load's system.
  double axis[3] = {0.0, 0.0, 0.0};
  if (direction >= 1 && direction <= 3) {
    if (gLoad.LoadSystemIndex == 0) {
      axis[direction - 1] = 1.0;
    } else {
      for (int32_t j = 1; j <= 3; ++j) axis[j - 1] = gModel.SystemFrames(direction + 3 * (j - 1), gLoad.LoadSystemIndex);
    }
  }

  ShellNodePoints X{};
  for (int32_t a = 1; a <= 9; ++a)
    for (int32_t i = 1; i <= 3; ++i) X[a][i] = c.CurrentCoordinates[i][a];
  const int32_t n = NineNodeShellFaceNodeCount();
  if (n == 8) InterpolateCentreNode(X);

  ShellSurfaceFrame T{};
  double normals[10][3] = {};
  for (int32_t a = 1; a <= 9; ++a) {
    EvaluateQuadraticShellPoint(9, kShellNodeR[a], kShellNodeS[a], X, T);
    for (int i = 0; i < 3; ++i) normals[a][i] = T[7 + i];
  }
  const double side = gLoad.LoadFace == 5 ? -1.0 : 1.0;

  for (const double r : kGaussPoints2) {
    for (const double s : kGaussPoints2) {
      ShellNodeFunctions N;
      if (n == 9)
        EvaluateNineNodeFunctions(1.0 + r, 1.0 + s, 1.0 - r, 1.0 - s, N);
      else
        EvaluateEightNodeFunctions(1.0 + r, 1.0 + s, 1.0 - r, 1.0 - s, N);
      ShellNodeDerivatives dN;
      EvaluateQuadraticQuadShapes(r, s, 1.0 + r, 1.0 + s, 1.0 - r, 1.0 - s, dN);
      EvaluateQuadraticShellPoint(9, r, s, X, T);

      // Jacobian of the nodes' plane coordinates in the point's frame.
      double J11 = 0.0, J12 = 0.0, J21 = 0.0, J22 = 0.0;
      for (int32_t a = 1; a <= 9; ++a) {
        const double xi = T[1] * X[a][1] + T[2] * X[a][2] + T[3] * X[a][3];
        const double eta = T[4] * X[a][1] + T[5] * X[a][2] + T[6] * X[a][3];
        J11 += dN[a][1] * xi;
        J12 += dN[a][1] * eta;
        J21 += dN[a][2] * xi;
        J22 += dN[a][2] * eta;
      }
      const double w = J11 * J22 - J21 * J12;  // weights 1 x 1

      for (int32_t m = 1; m <= n; ++m) {
        const int32_t k = gLoad.FaceNodeList[m];
        const double share = N[k] * w;
        if (direction == kNormalLoad) {
          for (int32_t i = 1; i <= 3; ++i) gLoad.ElementLoad(i, m) += side * normals[k][i - 1] * share;
        } else if (gLoad.LoadSystemIndex == 0) {
          gLoad.ElementLoad(direction, m) += share;
        } else {
          for (int32_t i = 1; i <= 3; ++i) gLoad.ElementLoad(i, m) += axis[i - 1] * share;
        }
      }
    }
  }
  const double q = gLoad.LoadMagnitude;
  for (int32_t m = 1; m <= n; ++m)
    for (int32_t i = 1; i <= 6; ++i) gLoad.ElementLoad(i, m) *= q;
}

}  // namespace tava
