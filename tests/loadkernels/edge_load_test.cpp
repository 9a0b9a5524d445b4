// The edge and line load kernels: plane edges (plane stress, plane strain,
// axisymmetric per radian, with a mid-side node anywhere along the edge),
// shell edges (straight, quadratic and in two segments), beams and pipes with
// their end releases, and axisymmetric shell lines; the degenerate edges that
// get no load, and the stops.
#include <gtest/gtest.h>

#include <cmath>

#include "kernel_fixture.h"
#include "loads/loads.h"
#include "support/test_host.h"

namespace {

using kernelfixture::Describe;
using kernelfixture::Force;
using kernelfixture::Moment;
using kernelfixture::Point;
using kernelfixture::SetElement;
using kernelfixture::SetGroupWord;
using kernelfixture::Sum;

constexpr int32_t kTRIANG = 2, kBEAM3D = 4, kBEAM2DL = 5, kPIPE = 9, kSHELLAX = 11, kPLANE2D = 42;
constexpr int32_t kSHELL4 = 64, kSHELL6 = 94, kSHELL9 = 93, kSHELL4L = 54;

// PLANE2D with corners (0,0), (4,0), (4,3), (0,3) and the mid node of edge 1
// at x = d (absent when d is 0).
void PlaneQuad(double d, int32_t option, float thickness) {
  std::vector<Point> p = {{0, 0, 0}, {4, 0, 0}, {4, 3, 0}, {0, 3, 0}, {d, 0, 0}};
  SetElement(kPLANE2D, p, {false, false, false, false, d == 0.0});
  SetGroupWord(4, option);
  tava::gElement.CurrentRealConstants[1] = thickness;
}

int32_t PlaneEdge() {
  int32_t count = -1;
  tava::ComputePlaneEdgeLoad(count);
  return count;
}

TEST(PlaneEdgeLoad, ConsistentWeightsOfTwoAndThreeNodeEdges) {
  const double L = 4.0;
  const struct {
    double d;  // mid node at x = d, 0 absent
    int32_t option;
    int32_t count;
    std::array<double, 3> shares;  // of q t L along +y (into the element)
  } cases[] = {
      {0.0, 0, 2, {0.5, 0.5, 0.0}},
      {2.0, 0, 3, {1. / 6, 1. / 6, 2. / 3}},
      {1.0, 0, 3, {(3 * 1.0 - L) / 6, (2 * L - 3) / (6 * 3), L * L / (6 * 1 * 3)}},
      {2.0, 2, 3, {1. / 6, 1. / 6, 2. / 3}},  // plane strain: thickness 1
      {L, 0, 2, {0.5, 0.5, 0.0}},             // the mid node on corner 2: a two-node edge
  };
  for (const auto& c : cases) {
    PlaneQuad(c.d, c.option, 2.0f);
    Describe(1, 4, 1.0, 0, {1, 2, 5});
    EXPECT_EQ(PlaneEdge(), c.count) << c.d;
    const double t = c.option == 2 ? 1.0 : 2.0;
    for (int32_t m = 1; m <= 3; ++m) {
      EXPECT_NEAR(Force(m)[1], c.shares[m - 1] * t * L, 1e-12) << "d " << c.d << " column " << m;
      EXPECT_NEAR(Force(m)[0], 0.0, 1e-12);
    }
    EXPECT_NEAR(tava::gLoad.LoadMagnitude, t, 1e-15);  // multiplied in place
  }
}

TEST(PlaneEdgeLoad, AxisymmetricWeightsFollowTheRadius) {
  // Edge 2 of the quadrilateral runs from (4,0) to (4,3): r1 = r2 = 4. Edge 4
  // from (0,3) to (0,0) lies on the axis. A shifted quad gives r1 != r2.
  const struct {
    double shift;
    int32_t face;
    bool mid;
    std::array<double, 3> forceX;  // x force per unit q (pressure into the element: -x on edge 2)
  } cases[] = {
      {0.0, 2, false, {-3 * 4.0 / 2, -3 * 4.0 / 2, 0}},
      {0.0, 2, true, {-3 * 4.0 / 6, -3 * 4.0 / 6, -3 * 4.0 * 2 / 3}},
      {0.0, 4, false, {0.0, 0.0, 0}},  // on the axis: the x forces are zeroed
  };
  for (const auto& c : cases) {
    std::vector<Point> p = {{0, 0, 0}, {4, 0, 0}, {4, 3, 0}, {0, 3, 0}, {0, 0, 0}, {4, 1.5, 0}, {0, 0, 0}, {0, 1.5, 0}};
    SetElement(kPLANE2D, p, {false, false, false, false, true, !c.mid, true, !c.mid});
    SetGroupWord(4, 1);
    Describe(c.face, 4, 1.0, 0, {c.face, c.face == 4 ? 1 : c.face + 1, c.face + 4});
    PlaneEdge();
    // Three-node edges carry the single-precision factor 1/12.
    for (int32_t m = 1; m <= 3; ++m) EXPECT_NEAR(Force(m)[0], c.forceX[m - 1], 1e-6) << c.face << " " << m;
  }
  // Bottom edge from r1 = 1 to r2 = 3 (length 2), load along global y.
  std::vector<Point> p = {{1, 0, 0}, {3, 0, 0}, {3, 3, 0}, {1, 3, 0}, {2, 0, 0}};
  for (const bool mid : {false, true}) {
    SetElement(kPLANE2D, p, {false, false, false, false, !mid});
    SetGroupWord(4, 3);
    Describe(1, 2, 1.0, 0, {1, 2, 5});
    PlaneEdge();
    const double L = 2.0, r1 = 1.0, r2 = 3.0;
    // Two nodes: (2 r1 + r2)/6, (r1 + 2 r2)/6; three: exact integrals of N_k r.
    const std::array<double, 3> w = mid ? std::array<double, 3>{r1 / 6, r2 / 6, 2 * (r1 + r2) / 6}
                                        : std::array<double, 3>{(2 * r1 + r2) / 6, (r1 + 2 * r2) / 6, 0};
    for (int32_t m = 1; m <= 3; ++m) EXPECT_NEAR(Force(m)[1], w[m - 1] * L, 1e-6) << mid << " " << m;
  }
}

TEST(PlaneEdgeLoad, UnitPressureOnAClosedAxisymmetricLoopSumsToMinusTheArea) {
  // A quadrilateral off the axis; with and without centred mid-side nodes.
  const std::vector<Point> c = {{1, 0.5, 0}, {3.5, 0, 0}, {3, 2.5, 0}, {1.5, 3, 0}};
  const double area = 0.5 * std::abs((3.5 - 1) * (2.5 - 0.5) - (3 - 1) * (0 - 0.5) + (3 - 1) * (3 - 0.5) -
                                     (1.5 - 1) * (2.5 - 0.5));
  for (const bool mids : {false, true}) {
    std::vector<Point> p = c;
    for (int k = 0; k < 4; ++k)
      p.push_back({(c[k][0] + c[(k + 1) % 4][0]) / 2, (c[k][1] + c[(k + 1) % 4][1]) / 2, 0});
    SetElement(kPLANE2D, p, {false, false, false, false, !mids, !mids, !mids, !mids});
    SetGroupWord(4, 1);
    Point total{};
    for (int32_t f = 1; f <= 4; ++f) {
      Describe(f, 4, 1.0, 0, {f, f == 4 ? 1 : f + 1, f + 4});
      EXPECT_EQ(PlaneEdge(), mids ? 3 : 2);
      for (int i = 0; i < 2; ++i) total[i] += Sum(3)[i];
    }
    EXPECT_NEAR(total[0], -area, mids ? 1e-6 : 1e-12) << mids;
    EXPECT_NEAR(total[1], 0.0, 1e-12) << mids;
  }
}

TEST(PlaneEdgeLoad, DegenerateCornersNeverGiveNaN) {
  kernelfixture::CatchReport report;
  // Edge 1 of a TRIANG whose third corner lies on the edge line: no frame.
  SetElement(kTRIANG, {{0, 0, 0}, {2, 0, 0}, {5, 0, 0}});
  tava::gElement.CurrentRealConstants[1] = 1.0f;
  Describe(1, 1, 1.0, 0, {1, 2, 4});
  EXPECT_EQ(PlaneEdge(), -1);  // count untouched: no load
  EXPECT_TRUE(kernelfixture::AllFinite());
  EXPECT_EQ(Sum(3)[0], 0.0);
  ASSERT_EQ(kernelfixture::CaughtLines().size(), 1u);
  EXPECT_NE(kernelfixture::CaughtLines()[0].find("***ERROR"), std::string::npos);
  EXPECT_NE(kernelfixture::CaughtLines()[0].find("edge 1 of element 1"), std::string::npos);

  // PLANE2D edge 1 whose previous corner (4) is collinear with it: corner 3 is taken.
  SetElement(kPLANE2D, {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {-1, 0, 0}});
  tava::gElement.CurrentRealConstants[1] = 1.0f;
  Describe(1, 4, 1.0, 0, {1, 2, 5});
  EXPECT_EQ(PlaneEdge(), 2);
  EXPECT_NEAR(Sum(2)[1], 2.0, 1e-12);  // into the element, towards corner 3
  EXPECT_TRUE(kernelfixture::AllFinite());

  // An edge of zero length: nothing.
  SetElement(kPLANE2D, {{0, 0, 0}, {0, 0, 0}, {2, 2, 0}, {0, 2, 0}});
  Describe(1, 4, 1.0, 0, {1, 2, 5});
  EXPECT_EQ(PlaneEdge(), -1);
}

// ---------------------------------------------------------------- shells
TEST(ShellEdgeLoad, ForcesAndEdgeMomentsOfAStraightEdge) {
  // Edge 1 of a unit-thickness SHELL4 square of side 2: along x, centre on +y.
  for (const int32_t moments : {1, 0}) {
    SetElement(kSHELL4, {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}});
    tava::gElement.CurrentRealConstants[1] = 0.5f;
    tava::gPass.EdgeMomentSwitch = moments;
    for (const int32_t direction : {4, 3}) {
      Describe(1, direction, 3.0, 0, {1, 2, 3, 4});
      int32_t shape = 2;
      tava::ComputeShellEdgeLoad(shape);
      const double q = 1.5, L = 2.0;  // thickness x load
      const int along = direction == 4 ? 1 : 2;
      EXPECT_NEAR(Force(1)[along], q * L / 2, 1e-12);
      EXPECT_NEAR(Force(2)[along], q * L / 2, 1e-12);
      // Edge axes e1 = x, e2 = y, e3 = z: a y load gives Mz, a z load My.
      const double m = moments ? q * L * L / 12 : 0.0;
      if (direction == 4) {
        EXPECT_NEAR(Moment(1)[2], m, 1e-12);
        EXPECT_NEAR(Moment(2)[2], -m, 1e-12);
      } else {
        EXPECT_NEAR(Moment(1)[1], -m, 1e-12);
        EXPECT_NEAR(Moment(2)[1], m, 1e-12);
      }
    }
  }
  tava::gPass.EdgeMomentSwitch = 1;
  // A layered shell takes the sum of its layers.
  SetElement(kSHELL4L, {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}});
  SetGroupWord(3, 2);
  tava::gElement.CurrentRealConstants[3] = 0.25f;
  tava::gElement.CurrentRealConstants[6] = 0.5f;
  Describe(2, 4, 1.0, 0, {2, 3, 4, 1});
  int32_t shape = 2;
  tava::ComputeShellEdgeLoad(shape);
  EXPECT_NEAR(Sum(2)[0], -0.75 * 2.0, 1e-12);  // edge 2 at x = 2, towards the centre
}

TEST(QuadraticEdgeLoad, SharesOfACurvedAndStraightEdge) {
  // Edge 1 of a SHELL6 (nodes 1, 2 and mid node 4), straight and centred.
  const struct {
    int32_t analysis;
    bool segmented, midAbsent;
    std::array<double, 3> shares;
  } cases[] = {
      {0, false, false, {1. / 6, 1. / 6, 2. / 3}}, {4, false, false, {0.25, 0.25, 0.5}},
      {0, true, false, {0.25, 0.25, 0.5}},         {0, false, true, {0.5, 0.5, 0.0}},
      {0, true, true, {0.5, 0.5, 0.0}},
  };
  for (const auto& c : cases) {
    SetElement(kSHELL6, {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}},
               {false, false, false, c.midAbsent, false, false});
    tava::gElement.CurrentRealConstants[1] = 1.0f;
    tava::gStart.AnalysisType = c.analysis;
    Describe(1, 4, 1.0, 0, {1, 2, 4});
    int32_t s = 1;
    if (c.segmented)
      tava::ComputeSegmentedEdgeLoad(s);
    else
      tava::ComputeQuadraticEdgeLoad(s);
    for (int32_t m = 1; m <= 3; ++m) EXPECT_NEAR(Force(m)[1], c.shares[m - 1] * 2.0, 1e-12) << m;
    EXPECT_TRUE(kernelfixture::AllFinite());
  }
  tava::gStart.AnalysisType = 0;
  // SHELL9 edge 2 (nodes 2, 3, 6) bent out of the plane: the quadratic kernel
  // spreads q L (chord length) over the three nodes; the segments take their
  // own lengths.
  std::vector<Point> p = {{1, 1, 0}, {-1, 1, 0}, {-1, -1, 0}, {1, -1, 0}, {0, 1, 0}, {-1, 0, 0.5}, {0, -1, 0}, {1, 0, 0}, {0, 0, 0}};
  SetElement(kSHELL9, p);
  tava::gElement.CurrentRealConstants[1] = 1.0f;
  Describe(2, 1, 1.0, 0, {2, 3, 6});
  int32_t s = 0;
  tava::ComputeQuadraticEdgeLoad(s);
  EXPECT_NEAR(Sum(3)[0], 2.0, 1e-12);
  Describe(2, 1, 1.0, 0, {2, 3, 6});
  tava::ComputeSegmentedEdgeLoad(s);
  EXPECT_NEAR(Sum(3)[0], 2 * std::sqrt(1.25), 1e-12);
}

// ----------------------------------------------------------------- beams
TEST(BeamUniformLoad, SideLoadsGiveTheFixedEndForces) {
  // BEAM3D along x of length 2, K = I + (0, 1, 0): element axes are global.
  const struct {
    int32_t face;
    std::array<double, 3> force;  // at each end
    std::array<double, 3> momentI;
  } cases[] = {
      {1, {0, -10, 0}, {0, 0, -10. / 3}},
      {2, {0, 0, 10}, {0, -10. / 3, 0}},
      {3, {0, 10, 0}, {0, 0, 10. / 3}},
      {4, {0, 0, -10}, {0, 10. / 3, 0}},
      {5, {0, 0, 0}, {0, 0, 0}},
  };
  for (const auto& c : cases) {
    SetElement(kBEAM3D, {{0, 0, 0}, {2, 0, 0}});
    Describe(c.face, 4, 10.0);
    tava::ComputeBeamUniformLoad();
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(Force(1)[i], c.force[i], 1e-12) << c.face;
      EXPECT_NEAR(Force(2)[i], c.force[i], 1e-12);
      EXPECT_NEAR(Moment(1)[i], c.momentI[i], 1e-12);
      EXPECT_NEAR(Moment(2)[i], -c.momentI[i], 1e-12);
      EXPECT_FLOAT_EQ(tava::gLoad.ElementEndForces[4 + i], static_cast<float>(c.momentI[i]));
    }
    EXPECT_EQ(tava::gLoad.FaceNodeList[2], 2);
  }
}

TEST(BeamUniformLoad, ReleasesAndGlobalDirectionsInARotatedBeam) {
  // BEAM3D from (0,0,0) to (0,3,0) with node 3 at (0,0,5): e1 = y, e3 = y x z = x, e2 = z.
  // A global -z load is a local -y load; Mz released at node I (code 000001).
  SetElement(kBEAM3D, {{0, 0, 0}, {0, 3, 0}, {0, 0, 5}});
  tava::gElement.CurrentRealConstants[6] = 1.0f;
  Describe(3, 3, -2.0);
  tava::ComputeBeamUniformLoad();
  const double q = -2.0, L = 3.0, m = q * L * L / 12;
  // Local: F2 = qL/2 - 1.5 m / L, F8 = qL/2 + 1.5 m / L, F6 = 0, F12 = -m - m/2.
  EXPECT_FLOAT_EQ(tava::gLoad.ElementEndForces[2], static_cast<float>(q * L / 2 - 1.5 * m / L));
  EXPECT_FLOAT_EQ(tava::gLoad.ElementEndForces[8], static_cast<float>(q * L / 2 + 1.5 * m / L));
  EXPECT_FLOAT_EQ(tava::gLoad.ElementEndForces[6], 0.0f);
  EXPECT_FLOAT_EQ(tava::gLoad.ElementEndForces[12], static_cast<float>(-1.5 * m));
  // Globally: local y is global z, local z (moment axis) global x.
  EXPECT_NEAR(Force(1)[2] + Force(2)[2], q * L, 1e-12);
  EXPECT_NEAR(Moment(1)[0], 0.0, 1e-12);
  EXPECT_NEAR(Moment(2)[0], -1.5 * m, 1e-12);
}

TEST(BeamUniformLoad, NodeThreeOnTheAxisGivesNoLoadAndAnErrorLine) {
  kernelfixture::CatchReport report;
  SetElement(kBEAM3D, {{0, 0, 0}, {2, 0, 0}, {5, 0, 0}});
  Describe(2, 4, 1.0);
  tava::gLoad.LoadElement = 17;
  tava::ComputeBeamUniformLoad();
  EXPECT_TRUE(kernelfixture::AllFinite());
  EXPECT_EQ(Sum(2)[2], 0.0);
  ASSERT_EQ(kernelfixture::CaughtLines().size(), 1u);
  EXPECT_NE(kernelfixture::CaughtLines()[0].find("***ERROR  No load on face 2 of element 17:"), std::string::npos);
}

TEST(BeamUniformLoad, NormalLoadOnPipesAndLongBeamsStops) {
  for (const int32_t kind : {kPIPE, kBEAM2DL}) {
    SetElement(kind, {{0, 0, 0}, {2, 0, 0}, {1, 1, 0}, {1, 2, 0}});
    Describe(1, 4, 1.0);
    tava::gLoad.LoadElement = 8;
    kernelfixture::StoppingHost host;
    EXPECT_EXIT(tava::ComputeBeamUniformLoad(), testing::ExitedWithCode(1), "message 2518");
  }
}

// -------------------------------------------------- axisymmetric shells
TEST(AxisymmetricShellLineLoad, LinearlyGrowingIntensity) {
  // From r = 1 to r = 3 along x (L = 2); K = I + (0, 1, 0): element axes global.
  const double L = 2.0, q = 1.5, q1 = 1.0 * q, q2 = 3.0 * q;
  for (const int32_t switchOn : {1, 0}) {
    tava::gPass.MomentLoadSwitch = switchOn;
    SetElement(kSHELLAX, {{1, 0, 0}, {3, 0, 0}});
    Describe(1, 1, q);
    tava::ComputeAxisymmetricShellLineLoad();
    EXPECT_NEAR(Force(1)[0], L * (2 * q1 + q2) / 6, 1e-12);
    EXPECT_NEAR(Force(2)[0], L * (q1 + 2 * q2) / 6, 1e-12);
    Describe(3, 4, q);
    tava::ComputeAxisymmetricShellLineLoad();
    // Shares 7/20 and 3/20 (single-precision 0.35 and 0.15).
    EXPECT_NEAR(Force(1)[1], L * (7 * q1 + 3 * q2) / 20, 1e-6);
    EXPECT_NEAR(Force(2)[1], L * (3 * q1 + 7 * q2) / 20, 1e-6);
    const double mI = switchOn ? L * L * (q1 / 20 + q2 / 30) : 0.0;
    const double mJ = switchOn ? L * L * (q1 / 30 + q2 / 20) : 0.0;
    EXPECT_NEAR(Moment(1)[2], mI, 1e-6);
    EXPECT_NEAR(Moment(2)[2], -mJ, 1e-6);
  }
  tava::gPass.MomentLoadSwitch = 0;
}

}  // namespace
