// The line-element triad and the end releases: the reference point K of each
// line kind, the transforms between global and element axes, the fixed-end
// forces of a uniform load after every release that leaves the beam stable
// (static equilibrium kept, released terms zero), and the zero-length stops.
#include <gtest/gtest.h>

#include <cmath>

#include "kernel_fixture.h"
#include "loads/loads.h"
#include "support/test_host.h"

namespace {

using kernelfixture::Point;
using kernelfixture::SetElement;

constexpr int32_t kBEAM2D = 3, kBEAM3D = 4, kPIPE = 9, kSHELLAX = 11;

struct Axis {
  double X[3], Y[3], Z[3];
};

Axis AxisOf(int32_t element = 1) {
  Axis a{};
  tava::GetBeamAxisPoints(element, a.X, a.Y, a.Z);
  return a;
}

TEST(BeamReferencePoint, EachKindFindsItsK) {
  const struct {
    int32_t kind;
    std::vector<Point> nodes;
    float rc5;
    Point k;
  } cases[] = {
      // Horizontal: v = (-dy, dx, 0) / |d| and w = e1 x v.
      {kBEAM3D, {{1, 2, 3}, {4, 2, 3}}, 0.0f, {1, 3, 3}},
      {kBEAM3D, {{1, 2, 3}, {4, 2, 3}}, 90.0f, {1, 2, 4}},
      // Vertical upwards: v = (0, 1, 0), w = (-1, 0, 0); downwards w = (1, 0, 0).
      {kBEAM3D, {{0, 0, 0}, {0, 0, 2}}, 90.0f, {-1, 0, 0}},
      {kBEAM3D, {{0, 0, 2}, {0, 0, 0}}, 90.0f, {1, 0, 2}},
      // Node 3 gives K for BEAM3D, never for BEAM2D, PIPE and SHELLAX.
      {kBEAM3D, {{0, 0, 0}, {2, 0, 0}, {1, 3, 0}}, 45.0f, {1, 3, 0}},
      {kBEAM2D, {{0, 0, 0}, {2, 0, 0}, {1, 3, 0}}, 45.0f, {0, 1, 0}},
      {kPIPE, {{0, 0, 0}, {0, 2, 0}}, 45.0f, {-1, 0, 0}},
      {kSHELLAX, {{1, 0, 0}, {1, 2, 0}}, 0.0f, {0, 0, 0}},
  };
  for (const auto& c : cases) {
    SetElement(c.kind, c.nodes);
    tava::gElement.CurrentRealConstants[5] = c.rc5;
    const Axis a = AxisOf();
    EXPECT_NEAR(a.X[2], c.k[0], 1e-12) << c.kind;
    EXPECT_NEAR(a.Y[2], c.k[1], 1e-12) << c.kind;
    EXPECT_NEAR(a.Z[2], c.k[2], 1e-12) << c.kind;
    EXPECT_EQ(a.X[1], c.nodes[1][0]);
  }
}

TEST(BeamReferencePoint, ZeroLengthStopsTheRun) {
  const struct {
    int32_t kind;
    std::vector<Point> nodes;
    const char* message;
  } cases[] = {
      {kBEAM3D, {{1, 1, 1}, {1, 1, 1}}, "message 2522"},
      {kPIPE, {{1, 1, 1}, {1, 1, 1}}, "message 2521"},
      // With node 3 too: the element still has no axis.
      {kBEAM3D, {{1, 1, 1}, {1, 1, 1}, {0, 5, 0}}, "message 2522"},
  };
  for (const auto& c : cases) {
    SetElement(c.kind, c.nodes);
    kernelfixture::StoppingHost host;
    EXPECT_EXIT(AxisOf(7), testing::ExitedWithCode(1), c.message);
  }
}

TEST(BeamTriad, TurnsVectorsBetweenAxesAndRefusesAPointOnTheAxis) {
  // e1 = (0, 1, 0), K beyond I on -x: e3 = e1 x (-1, 0, 0) = (0, 0, 1), e2 = (-1, 0, 0).
  const double X[3] = {1, 1, 0}, Y[3] = {0, 2, 0}, Z[3] = {0, 0, 0};
  double L = 0.0;
  double v[18] = {1, 2, 3, 4, 5, 6, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0};
  ASSERT_EQ(tava::TransformWithBeamTriad(2, L, X, Y, Z, v), 0);
  EXPECT_DOUBLE_EQ(L, 2.0);
  const double local[6] = {2, -1, 3, 5, -4, 6};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(v[i], local[i], 1e-15) << i;
  EXPECT_EQ(v[6], 1.0);  // mode 2 turns six terms only
  ASSERT_EQ(tava::TransformWithBeamTriad(1, L, X, Y, Z, v), 0);
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(v[i], i + 1.0, 1e-15);
  double w[18];
  for (int i = 0; i < 18; ++i) w[i] = i;
  ASSERT_EQ(tava::TransformWithBeamTriad(3, L, X, Y, Z, w), 0);
  ASSERT_EQ(tava::TransformWithBeamTriad(5, L, X, Y, Z, w), 0);  // back, and six more
  for (int i = 0; i < 12; ++i) EXPECT_NEAR(w[i], i, 1e-13);
  EXPECT_NEAR(w[12], -13.0, 1e-13);  // the fifth triad turned local to global only
  double u[6] = {1, 1, 1, 1, 1, 1};
  ASSERT_EQ(tava::TransformWithBeamTriad(6, L, X, Y, Z, u), 0);
  EXPECT_EQ(u[0], 1.0);

  // K on the line through I and J, K on I, J on I.
  const double onAxis[3][3] = {{1, 1, 1}, {0, 2, 5}, {0, 0, 0}};
  const double Zs[3][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
  const double Xi[3] = {1, 1, 1}, Yi[3] = {0, 0, 1};
  double keep[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  EXPECT_EQ(tava::TransformWithBeamTriad(4, L, onAxis[0], onAxis[1], Zs[0], keep), 1);
  EXPECT_EQ(keep[0], 1.0);  // left as it was
  EXPECT_EQ(keep[11], 12.0);
  EXPECT_EQ(tava::TransformWithBeamTriad(4, L, X, Y, Zs[1], keep), 0);
  EXPECT_EQ(tava::TransformWithBeamTriad(4, L, Xi, Yi, Zs[2], keep), 1);
  const double sameX[3] = {1, 1, 4}, sameY[3] = {0, 0, 4};
  EXPECT_EQ(tava::TransformWithBeamTriad(2, L, sameX, sameY, Zs[0], keep), 1);
  EXPECT_EQ(L, 0.0);
}

// Fixed-end forces of a uniform load q along element axis y (or z) on a beam
// of length L, node I Fx, Fy, Fz, Mx, My, Mz, then node J.
std::array<double, 12> UniformEndForces(double q, double L, bool alongZ) {
  std::array<double, 12> F{};
  if (alongZ) {
    F[2] = F[8] = q * L / 2;
    F[4] = -q * L * L / 12;
    F[10] = q * L * L / 12;
  } else {
    F[1] = F[7] = q * L / 2;
    F[5] = q * L * L / 12;
    F[11] = -q * L * L / 12;
  }
  return F;
}

TEST(EndReleases, UniformLoadStaysInEquilibriumAfterEveryStableRelease) {
  const double q = 3.0, L = 2.0;
  const struct {
    int32_t codeI, codeJ;
    bool alongZ;
  } cases[] = {
      {1, 0, false},     {0, 1, false},     {1, 1, false},      {10000, 0, false}, {0, 10000, false},
      {10001, 0, false}, {0, 10001, false}, {10, 0, true},      {0, 10, true},     {10, 10, true},
      {1000, 0, true},   {0, 1000, true},   {1010, 0, true},    {0, 1010, true},   {11, 11, false},
      {11, 11, true},    {100, 0, false},   {100000, 0, false}, {0, 100100, true},
  };
  for (const auto& c : cases) {
    std::array<double, 12> F = UniformEndForces(q, L, c.alongZ);
    const int32_t codes[2] = {c.codeI, c.codeJ};
    double length = L;
    tava::ApplyEndReleases(F.data(), codes, length);
    const std::string label = std::to_string(c.codeI) + "/" + std::to_string(c.codeJ);
    for (int end = 0; end < 2; ++end) {
      for (int k = 0; k < 6; ++k) {
        if ((codes[end] / static_cast<int32_t>(std::pow(10, 5 - k))) % 10 != 0) {
          EXPECT_NEAR(F[6 * end + k], 0.0, 1e-12) << label << " term " << 6 * end + k + 1;
        }
      }
    }
    const int force = c.alongZ ? 2 : 1;  // Fy or Fz, the moment about the other axis
    EXPECT_NEAR(F[force] + F[6 + force], q * L, 1e-12) << label;
    if (c.alongZ)
      EXPECT_NEAR(F[4] + F[10] - L * F[8], -q * L * L / 2, 1e-12) << label;
    else
      EXPECT_NEAR(F[5] + F[11] + L * F[7], q * L * L / 2, 1e-12) << label;
  }
}

TEST(EndReleases, MomentReleasedAtNodeIMovesHalfToNodeJ) {
  const double q = 3.0, L = 2.0, m = q * L * L / 12;
  std::array<double, 12> F = UniformEndForces(q, L, false);
  const int32_t codes[2] = {1, 0};
  double length = L;
  tava::ApplyEndReleases(F.data(), codes, length);
  EXPECT_DOUBLE_EQ(F[5], 0.0);
  EXPECT_DOUBLE_EQ(F[11], -m - m / 2);
  EXPECT_DOUBLE_EQ(F[1], q * L / 2 - 1.5 * m / L);
  EXPECT_DOUBLE_EQ(F[7], q * L / 2 + 1.5 * m / L);
  // An axial force released at node I goes to node J whole.
  std::array<double, 12> A{};
  A[0] = A[6] = 2.0;
  const int32_t axial[2] = {100000, 0};
  tava::ApplyEndReleases(A.data(), axial, length);
  EXPECT_EQ(A[0], 0.0);
  EXPECT_EQ(A[6], 4.0);
}

TEST(LayeredThickness, SumsTheLayersOrTheSandwich) {
  constexpr int32_t kSHELL4L = 54, kSHELL9L = 91;
  const struct {
    int32_t kind, word3, word4, word9;
    float expected;
  } cases[] = {
      {kSHELL4L, 2, 0, 0, 0.01f + 0.02f},
      {kSHELL4L, 1, 7, 1, 2 * 0.01f + 0.03f},  // sandwich: two face sheets and the core
      {kSHELL9L, 9, 2, 1, 0.01f + 0.02f},      // layers in word 4; word 9 is no sandwich flag here
      {kSHELL4L, 0, 0, 0, 0.0f},
      {kSHELL4L, -3, 0, 0, 0.0f},
      {kSHELL4L, 1000, 0, 0, 50 * 1.0f},  // no constant beyond the 150th is read
  };
  for (const auto& c : cases) {
    SetElement(c.kind, {{0, 0, 0}});
    auto& rc = tava::gElement.CurrentRealConstants;
    if (c.word3 == 1000) {
      for (int i = 1; i <= 150; ++i) rc[i] = 1.0f;
    } else {
      rc[3] = 0.01f, rc[5] = 0.03f, rc[6] = 0.02f, rc[9] = 0.5f;
    }
    kernelfixture::SetGroupWord(3, c.word3);
    kernelfixture::SetGroupWord(4, c.word4);
    kernelfixture::SetGroupWord(9, c.word9);
    EXPECT_FLOAT_EQ(tava::ComputeLayeredThickness(), c.expected) << c.kind << " " << c.word3;
  }
}

}  // namespace
