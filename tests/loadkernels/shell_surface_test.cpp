// The shape functions and surface frames of the curved shells: nodal values
// (each function 1 at its node, 0 at the others), sums and derivatives
// against differences, the interpolated centre node, frames of a curved
// patch, and the stop on a surface without a normal.
#include <gtest/gtest.h>

#include <cmath>

#include "kernel_fixture.h"
#include "loads/loads.h"
#include "support/test_host.h"

namespace {

using tava::kShellNodeR;
using tava::kShellNodeS;

void Functions(bool nine, double r, double s, tava::ShellNodeFunctions& N) {
  if (nine)
    tava::EvaluateNineNodeFunctions(1 + r, 1 + s, 1 - r, 1 - s, N);
  else
    tava::EvaluateEightNodeFunctions(1 + r, 1 + s, 1 - r, 1 - s, N);
}

TEST(ShellFunctions, NineAndEightNodeFunctionsInterpolateTheirNodes) {
  for (const bool nine : {true, false}) {
    const int n = nine ? 9 : 8;
    for (int b = 1; b <= n; ++b) {
      tava::ShellNodeFunctions N;
      Functions(nine, kShellNodeR[b], kShellNodeS[b], N);
      for (int a = 1; a <= n; ++a) EXPECT_NEAR(N[a], a == b ? 1.0 : 0.0, 1e-15) << n << " " << a << " at " << b;
    }
    // Sum 1 and reproduction of r and s anywhere.
    tava::ShellNodeFunctions N;
    Functions(nine, 0.3, -0.7, N);
    double sum = 0, sr = 0, ss = 0;
    for (int a = 1; a <= n; ++a) sum += N[a], sr += N[a] * kShellNodeR[a], ss += N[a] * kShellNodeS[a];
    EXPECT_NEAR(sum, 1.0, 1e-15);
    EXPECT_NEAR(sr, 0.3, 1e-15);
    EXPECT_NEAR(ss, -0.7, 1e-15);
  }
}

TEST(ShellFunctions, DerivativesMatchDifferencesOfTheNineNodeFunctions) {
  const double h = 1e-6;
  for (const auto& [r, s] : {std::pair{0.2, -0.4}, std::pair{-0.9, 0.6}, std::pair{1.0, 1.0}}) {
    tava::ShellNodeDerivatives dN;
    tava::EvaluateQuadraticQuadShapes(r, s, 1 + r, 1 + s, 1 - r, 1 - s, dN);
    tava::ShellNodeFunctions a, b, c, d;
    Functions(true, r + h, s, a);
    Functions(true, r - h, s, b);
    Functions(true, r, s + h, c);
    Functions(true, r, s - h, d);
    for (int k = 1; k <= 9; ++k) {
      EXPECT_NEAR(dN[k][1], (a[k] - b[k]) / (2 * h), 1e-8) << k;
      EXPECT_NEAR(dN[k][2], (c[k] - d[k]) / (2 * h), 1e-8) << k;
    }
  }
  tava::ShellNodeDerivatives dB;
  tava::ShellNodeFunctions NB;
  tava::EvaluateBilinearShellShapes(0.5, -0.5, dB, NB);
  EXPECT_DOUBLE_EQ(NB[1], 1.5 * 0.5 / 4);
  EXPECT_DOUBLE_EQ(dB[3][1], -1.5 / 4);
  EXPECT_DOUBLE_EQ(dB[3][2], -0.5 / 4);
}

// Nodes of the patch z = c x^2 over [-1, 1]^2 at the natural positions.
void Patch(double c, tava::ShellNodePoints& X) {
  for (int a = 0; a <= 9; ++a) {
    X[a][0] = 0;
    X[a][1] = kShellNodeR[a];
    X[a][2] = kShellNodeS[a];
    X[a][3] = c * kShellNodeR[a] * kShellNodeR[a];
  }
}

TEST(ShellFrames, CentreNodeAndFramesOfACurvedPatch) {
  tava::ShellNodePoints X;
  Patch(0.5, X);
  X[9][1] = X[9][2] = X[9][3] = 99.0;
  tava::InterpolateCentreNode(X);
  // The eight-node surface through a parabola in x passes through its vertex.
  EXPECT_NEAR(X[9][1], 0.0, 1e-15);
  EXPECT_NEAR(X[9][2], 0.0, 1e-15);
  EXPECT_NEAR(X[9][3], 0.0, 1e-15);

  // At (r, s) the tangents are (1, 0, r) and (0, 1, 0): normal (-r, 0, 1) / |.|.
  for (const double r : {-1.0, -0.3, 0.0, 0.8}) {
    tava::ShellSurfaceFrame T{};
    tava::EvaluateQuadraticShellPoint(9, r, 0.4, X, T);
    const double m = std::sqrt(1 + r * r);
    EXPECT_NEAR(T[1], 1 / m, 1e-14);
    EXPECT_NEAR(T[3], r / m, 1e-14);
    EXPECT_NEAR(T[5], 1.0, 1e-14);
    EXPECT_NEAR(T[7], -r / m, 1e-14);
    EXPECT_NEAR(T[9], 1 / m, 1e-14);
  }
  // The bilinear frame of the four corners (the chord plane z = 0.5).
  tava::ShellSurfaceFrame T{};
  tava::ShellNodeDerivatives dN;
  tava::ShellNodeFunctions N;
  tava::EvaluateBilinearShellPoint(4, 0.1, 0.2, X, T, dN, N);
  EXPECT_NEAR(T[1], 1.0, 1e-15);
  EXPECT_NEAR(T[5], 1.0, 1e-15);
  EXPECT_NEAR(T[9], 1.0, 1e-15);
  EXPECT_DOUBLE_EQ(N[1], 1.1 * 1.2 / 4);
}

TEST(ShellFrames, BilinearFrameOfACollapsedQuadrilateralDoesNotStop) {
  tava::ShellNodePoints X{};
  // Every corner at one point: no tangent and no normal.
  tava::ShellSurfaceFrame T{};
  T[1] = 7.0;
  tava::ShellNodeDerivatives dN;
  tava::ShellNodeFunctions N;
  tava::EvaluateBilinearShellPoint(4, 0.0, 0.0, X, T, dN, N);
  EXPECT_EQ(T[1], 7.0);  // e1 kept
  EXPECT_EQ(T[7], 0.0);
  EXPECT_EQ(T[9], 0.0);
}

TEST(ShellFrames, SurfaceWithoutNormalStopsTheRun) {
  tava::ShellNodePoints X;
  Patch(0.0, X);
  // Nodes 2, 3, 6 onto nodes 1, 4, 8: the side r = -1 folds onto r = +1.
  for (int i = 1; i <= 3; ++i) {
    X[2][i] = X[1][i], X[3][i] = X[4][i], X[6][i] = X[8][i];
    X[5][i] = X[1][i], X[7][i] = X[4][i], X[9][i] = X[8][i];
  }
  kernelfixture::StoppingHost host;
  tava::ShellSurfaceFrame T{};
  EXPECT_EXIT(tava::EvaluateQuadraticShellPoint(9, 0.0, 0.0, X, T), testing::ExitedWithCode(1), "message 2524");
}

}  // namespace
