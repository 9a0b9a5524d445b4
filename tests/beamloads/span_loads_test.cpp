// Beam span loads of .BML: the classical fixed-end forces of uniform and
// concentrated loads in both planes and as moments, partial and linearly
// varying loads against a quadrature of their integrands, global-axis codes
// on an inclined beam, the end releases of each kind (and every single
// release keeping the beam's equilibrium), loads on an end node, loads whose
// ends coincide or come reversed, and the stops of bad codes and lengths.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "beam_fixture.h"

namespace {

using beamtest::BeamLoadTest;
using beamtest::kBEAM2D;
using beamtest::kBEAM3D;
using beamtest::kPIPE;
using beamtest::Terms;
using beamtest::Vec;

// The load calls take positions as fractions of the length, so with a length of 4 the point a = 1
// becomes 0.25, which single precision holds exactly.
constexpr double kL = 4.0;

// A horizontal element of length 4 along x from node 1 to node 2, node 3 at
// (0, 1, 0): its axes are the global ones.
void HorizontalBeam(testkit::ModelBuilder& b, int32_t kind, const std::array<int32_t, 8>& words,
                    const std::vector<float>& realConstants) {
  // Node 3 is added for the two-node kinds as well, but only a BEAM3D element lists it, where it
  // fixes the direction of the second axis.
  b.AddNode(1, 0, 0, 0);
  b.AddNode(2, kL, 0, 0);
  b.AddNode(3, 0, 1, 0);
  b.AddGroup(1, kind, words);
  b.AddMaterial(1, 2e11f, 0.3f, 7800.0f);
  b.AddRealConstants(1, realConstants);
  b.AddElement(1, 1, kind == kBEAM3D ? std::vector<int32_t>{1, 2, 3} : std::vector<int32_t>{1, 2},
               {1, 1, 0, 0});
}

void ExpectTerms(const Terms& got, const Terms& want, double tolerance, const std::string& what) {
  for (size_t k = 0; k < 12; ++k) EXPECT_NEAR(got[k], want[k], tolerance) << what << ", term " << k + 1;
}

// Each row builds its own one-element model and compares the twelve terms with a closed formula.
// The terms are loads handed to the nodes, not reactions, so they carry the sign of the span load:
// w = -3 on L = 4 gives -6 at both ends, with end moments of -4 and +4.
TEST_F(BeamLoadTest, ClassicalFixedEndForcesAndReleases) {
  const double w = -3.0, P = 10.0, a = 1.0, b = kL - a, M = 5.0, L = kL;
  const double L2 = L * L, L3 = L2 * L;
  // The zeros matter: they leave the release words empty, so a row without releases is fixed at
  // both ends.
  std::vector<float> rc(12, 0.0f);
  rc[0] = 0.01f;
  const struct {
    const char* name;
    int32_t kind;
    int32_t sectionOption;
    // A release code is read by decimal digit, the units standing for term 6 and each place to the
    // left for one term lower: 1 frees Mz and 10000 frees Fy.
    std::vector<std::pair<int32_t, float>> releases;  // (real constant, code)
    std::function<void(testkit::ModelBuilder&)> load;
    Terms want;
  } cases[] = {
      {"uniform wy", kBEAM3D, 0, {}, [&](auto& m) { m.AddBeamDistributedLoad(1, 1, 1, 2, 0.0f, w, 1.0f, w); },
       {0, w * L / 2, 0, 0, 0, w * L2 / 12, 0, w * L / 2, 0, 0, 0, -w * L2 / 12}},
      {"uniform wz", kBEAM3D, 0, {}, [&](auto& m) { m.AddBeamDistributedLoad(1, 1, 2, 3, 0.0f, w, 1.0f, w); },
       {0, 0, w * L / 2, 0, -w * L2 / 12, 0, 0, 0, w * L / 2, 0, w * L2 / 12, 0}},
      {"point Fy", kBEAM3D, 0, {}, [&](auto& m) { m.AddBeamPointLoad(1, 1, 1, 2, a / L, P); },
       {0, P * b * b * (3 * a + b) / L3, 0, 0, 0, P * a * b * b / L2, 0, P * a * a * (a + 3 * b) / L3, 0, 0, 0,
        -P * a * a * b / L2}},
      {"point Fz", kBEAM3D, 0, {}, [&](auto& m) { m.AddBeamPointLoad(1, 1, 5, 3, a / L, P); },
       {0, 0, P * b * b * (3 * a + b) / L3, 0, -P * a * b * b / L2, 0, 0, 0, P * a * a * (a + 3 * b) / L3, 0,
        P * a * a * b / L2, 0}},
      {"point Mz", kBEAM3D, 0, {}, [&](auto& m) { m.AddBeamPointLoad(1, 1, 2, 6, a / L, M); },
       {0, -6 * M * a * b / L3, 0, 0, 0, M * b * (b - 2 * a) / L2, 0, 6 * M * a * b / L3, 0, 0, 0,
        M * a * (a - 2 * b) / L2}},
      {"point My", kBEAM3D, 0, {}, [&](auto& m) { m.AddBeamPointLoad(1, 1, 3, 5, a / L, M); },
       {0, 0, 6 * M * a * b / L3, 0, M * b * (b - 2 * a) / L2, 0, 0, 0, -6 * M * a * b / L3, 0,
        M * a * (a - 2 * b) / L2, 0}},
      {"point Fx and Mx", kBEAM3D, 0, {},
       [&](auto& m) {
         m.AddBeamPointLoad(1, 1, 1, 1, a / L, P);
         m.AddBeamPointLoad(1, 1, 4, 4, a / L, M);
       },
       {P * b / L, 0, 0, M * b / L, 0, 0, P * a / L, 0, 0, M * a / L, 0, 0}},
      // Mz released at I: the propped cantilever.
      {"Mz free at I", kBEAM3D, 0, {{6, 1.0f}},
       [&](auto& m) { m.AddBeamDistributedLoad(1, 1, 1, 2, 0.0f, w, 1.0f, w); },
       {0, 3 * w * L / 8, 0, 0, 0, 0, 0, 5 * w * L / 8, 0, 0, 0, -w * L2 / 8}},
      {"Mz free at both ends", kBEAM3D, 0, {{6, 1.0f}, {7, 1.0f}},
       [&](auto& m) { m.AddBeamDistributedLoad(1, 1, 1, 2, 0.0f, w, 1.0f, w); },
       {0, w * L / 2, 0, 0, 0, 0, 0, w * L / 2, 0, 0, 0, 0}},
      // Fy released at J: fixed at I, guided at J.
      {"Fy free at J", kBEAM3D, 0, {{7, 10000.0f}},
       [&](auto& m) { m.AddBeamDistributedLoad(1, 1, 1, 2, 0.0f, w, 1.0f, w); },
       {0, w * L, 0, 0, 0, w * L2 / 3, 0, 0, 0, 0, 0, w * L2 / 6}},
      // The release words of the other kinds: BEAM2D RC4, tapered BEAM3D RC11.
      {"BEAM2D Mz free at I", kBEAM2D, 0, {{4, 1.0f}, {7, 1.0f}},
       [&](auto& m) { m.AddBeamDistributedLoad(1, 1, 1, 2, 0.0f, w, 1.0f, w); },
       {0, 3 * w * L / 8, 0, 0, 0, 0, 0, 5 * w * L / 8, 0, 0, 0, -w * L2 / 8}},
      {"tapered BEAM3D Mz free at I", kBEAM3D, 2, {{11, 1.0f}, {7, 1.0f}},
       [&](auto& m) { m.AddBeamDistributedLoad(1, 1, 1, 2, 0.0f, w, 1.0f, w); },
       {0, 3 * w * L / 8, 0, 0, 0, 0, 0, 5 * w * L / 8, 0, 0, 0, -w * L2 / 8}},
  };
  for (const auto& c : cases) {
    // The fixture's builder is reused by all rows, so it must start empty or the loads and
    // releases of the previous row would remain.
    b_ = testkit::ModelBuilder{};
    std::vector<float> constants = rc;
    // Real constants are numbered from 1. With Mz free at I, the fixed moment of -4 there vanishes
    // and half of it carries over to J with the opposite sign, 4 + 2 = 6, which is the -w * L2 / 8
    // of that row.
    for (const auto& [index, code] : c.releases) constants[static_cast<size_t>(index - 1)] = code;
    // The BEAM2D and tapered cases also set RC7, which they do not read.
    HorizontalBeam(b_, c.kind, {c.sectionOption, 0, 0, 0, 0, 0, 0, 0}, constants);
    c.load(b_);
    Open("span_classical");
    SpanLoads(1);
    ExpectTerms(EndForces(), c.want, 1e-5, c.name);
    // Element axes are global axes here, and DofPerNode keeps every term.
    ExpectTerms(span_, c.want, 1e-9, std::string(c.name) + " (global)");
  }
}

// The integrand of term t (1 .. 12) at x for the six components w.
double Integrand(int t, double x, double L, const double (&w)[6]) {
  // Each term is the load times the shape function of the matching nodal displacement, so the
  // integral over the loaded stretch is the work-equivalent nodal load.
  const double xi = x / L;
  // Linear functions serve the axial and torsional terms. They add up to 1 everywhere, so no part
  // of the load is lost between the nodes.
  const double N1 = 1 - xi, N2 = xi;
  const double H1 = 1 - 3 * xi * xi + 2 * xi * xi * xi, H3 = 3 * xi * xi - 2 * xi * xi * xi;
  const double H2 = x - 2 * x * x / L + x * x * x / (L * L), H4 = x * x * x / (L * L) - x * x / L;
  // A distributed moment does work on the rotation, which is the slope of the deflection, so its
  // terms need these derivatives.
  const double dH1 = -6 * x / (L * L) + 6 * x * x / (L * L * L), dH3 = -dH1;
  const double dH2 = 1 - 4 * x / L + 3 * x * x / (L * L), dH4 = 3 * x * x / (L * L) - 2 * x / L;
  switch (t) {
    case 1: return w[0] * N1;
    case 7: return w[0] * N2;
    case 4: return w[3] * N1;
    case 10: return w[3] * N2;
    case 2: return w[1] * H1 + w[5] * dH1;
    case 8: return w[1] * H3 + w[5] * dH3;
    // In the x-z plane a positive rotation about y lowers z as x grows. Hence the minus signs on
    // the My part here and on the Fz part of terms 5 and 11, which the x-y plane does not have.
    case 3: return w[2] * H1 - w[4] * dH1;
    case 9: return w[2] * H3 - w[4] * dH3;
    case 6: return w[1] * H2 + w[5] * dH2;
    case 12: return w[1] * H4 + w[5] * dH4;
    case 5: return -w[2] * H2 + w[4] * dH2;
    case 11: return -w[2] * H4 + w[4] * dH4;
    default: return 0.0;
  }
}

// The two sets together use the element-axis codes 1 .. 6 once each. Loads of one set act at once,
// so the test also covers their summation.
TEST_F(BeamLoadTest, PartialLinearLoadsMatchAQuadratureOfTheirIntegrands) {
  struct Load {
    int32_t code;
    // Positions are fractions of the length, and p1 and p2 are the intensities at them. x1 may
    // exceed x2 but must differ from it, since the interpolation below divides by their
    // difference.
    float x1, p1, x2, p2;
  };
  // The third load of each set comes from J towards I.
  const std::vector<std::vector<Load>> sets = {
      {{2, 0.1f, 2.0f, 0.7f, -1.0f}, {6, 0.3f, 1.5f, 0.9f, 0.5f}, {3, 0.8f, -2.0f, 0.2f, 4.0f}},
      {{1, 0.0f, 1.0f, 0.5f, 3.0f}, {4, 0.25f, -1.0f, 1.0f, 2.0f}, {5, 0.9f, 0.7f, 0.4f, -0.3f}},
  };
  // Three-point Gauss rule on -1 .. 1, exact up to degree 5. A linear load times a cubic shape
  // function has degree 4, so the reference has no quadrature error beyond rounding.
  const double gx[3] = {-std::sqrt(0.6), 0.0, std::sqrt(0.6)}, gw[3] = {5.0 / 9, 8.0 / 9, 5.0 / 9};
  for (const auto& set : sets) {
    b_ = testkit::ModelBuilder{};
    HorizontalBeam(b_, kBEAM3D, {}, {0.01f});
    for (size_t p = 0; p < set.size(); ++p)
      b_.AddBeamDistributedLoad(1, 1, static_cast<int32_t>(p + 1), set[p].code, set[p].x1, set[p].p1, set[p].x2,
                                set[p].p2);
    Open("span_quadrature");
    SpanLoads(1);
    Terms want{};
    for (const Load& l : set) {
      // The load lies between its two positions, whichever comes first.
      const double x1 = l.x1 * kL, x2 = l.x2 * kL, from = std::min(x1, x2), to = std::max(x1, x2);
      for (int i = 0; i < 3; ++i) {
        const double x = (from + to) / 2 + (to - from) / 2 * gx[i];
        // Interpolation uses the ends as given, not the sorted ones, so a reversed load keeps its
        // intensities in place. For the load from 0.8 (-2) to 0.2 (4), midspan gives -2 + 6 * 0.5
        // = 1.
        const double value = l.p1 + (l.p2 - l.p1) * (x - x1) / (x2 - x1);
        double w[6] = {};
        // Codes 1 .. 6 map to slots 0 .. 5; the other components stay zero, so the integrand
        // yields this load's share alone.
        w[l.code - 1] = value;
        // The factor (to - from) / 2 scales the rule from its interval of length 2 to the loaded
        // stretch.
        for (int t = 1; t <= 12; ++t) want[static_cast<size_t>(t - 1)] += gw[i] * (to - from) / 2 * Integrand(t, x, kL, w);
      }
    }
    ExpectTerms(EndForces(), want, 2e-6, "linear loads");
  }
}

TEST_F(BeamLoadTest, GlobalCodesOnAnInclinedBeamKeepTheLoadAndItsMoment) {
  // d = (2, 3, 6), L = 7; node 3 off the axis.
  const Vec I{1, 2, 3}, J{3, 5, 9};
  b_.AddNode(1, I[0], I[1], I[2]);
  b_.AddNode(2, J[0], J[1], J[2]);
  b_.AddNode(3, 0, 0, 5);
  b_.AddGroup(1, kBEAM3D);
  b_.AddMaterial(1, 2e11f, 0.3f, 7800.0f);
  b_.AddRealConstants(1, {0.01f});
  b_.AddElement(1, 1, {1, 2, 3}, {1, 1, 0, 0});
  const double q = 2.5, P = -4.0, M = 3.0, L = 7.0;
  // Codes 11 .. 16 are the components 1 .. 6 taken along the global axes. The intensity counts per
  // length of the beam itself, not of its projection, so the resultant is 2.5 * 7 = 17.5.
  b_.AddBeamDistributedLoad(1, 1, 1, 13, 0.0f, 2.5f, 1.0f, 2.5f);  // global Fz
  b_.AddBeamPointLoad(1, 1, 1, 11, 0.4f, -4.0f);                   // global Fx
  b_.AddBeamPointLoad(1, 1, 2, 16, 0.5f, 3.0f);                    // global Mz
  Open("span_global");
  SpanLoads(1);
  const Vec d = beamtest::Sub(J, I);
  const Vec force = BeamLoadTest::ForceSum(span_);
  EXPECT_NEAR(force[0], P, 1e-9);
  EXPECT_NEAR(force[1], 0.0, 1e-9);
  EXPECT_NEAR(force[2], q * L, 1e-9);
  const Vec moment = BeamLoadTest::MomentAbout(span_, I, I, J);
  // Levers are fractions of d. The point force gives (0, -9.6, 4.8), the uniform load acting at
  // midspan (26.25, -17.5, 0) and the applied moment (0, 0, 3), in all (26.25, -27.1, 7.8).
  const Vec want = beamtest::Add(beamtest::Add(beamtest::Cross(beamtest::Scale(0.4, d), {P, 0, 0}), {0, 0, M}),
                                 beamtest::Cross(beamtest::Scale(0.5, d), {0, 0, q * L}));
  // The positions are single-precision fractions.
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(moment[static_cast<size_t>(i)], want[static_cast<size_t>(i)], 1e-6);
  // Element axes: an orthonormal triad keeps the length of each triad of
  // terms, and the axial terms are the load along e1 = d / L.
  const Terms local = EndForces();
  // The four triads are force and moment at I, then at J. Comparing lengths avoids having to
  // rebuild the second and third element axes here.
  for (int t = 0; t < 4; ++t) {
    double lengthLocal = 0, lengthGlobal = 0;
    for (int i = 0; i < 3; ++i) {
      lengthLocal += local[static_cast<size_t>(3 * t + i)] * local[static_cast<size_t>(3 * t + i)];
      lengthGlobal += span_[static_cast<size_t>(3 * t + i)] * span_[static_cast<size_t>(3 * t + i)];
    }
    EXPECT_NEAR(std::sqrt(lengthLocal), std::sqrt(lengthGlobal), 1e-5) << "triad " << t + 1;
  }
  // With force (-4, 0, 17.5) this is (-8 + 105) / 7, about 13.86.
  EXPECT_NEAR(local[0] + local[6], beamtest::Dot(force, d) / L, 1e-5);
}

// The fixed beam is solved first as the reference; then each of the twelve end terms is released
// alone. A release may only shift load between the remaining terms, so the resultants must match
// the reference.
TEST_F(BeamLoadTest, EveryReleaseZeroesItsTermAndKeepsTheEquilibrium) {
  // A load in every component, at several points.
  const auto loads = [](testkit::ModelBuilder& m) {
    // Point loads cover codes 1 .. 5 at 0.15 .. 0.75 of the length, and the distributed load below
    // adds code 6. A release therefore meets load in its own direction.
    for (int32_t code = 1; code <= 5; ++code)
      m.AddBeamPointLoad(1, 1, code, code, 0.15f * static_cast<float>(code), 1.0f + static_cast<float>(code));
    m.AddBeamDistributedLoad(1, 1, 1, 6, 0.2f, 1.0f, 0.8f, -2.0f);
    m.AddBeamDistributedLoad(1, 1, 2, 2, 0.0f, -3.0f, 1.0f, 1.0f);
    m.AddBeamDistributedLoad(1, 1, 3, 3, 0.1f, 2.0f, 0.6f, 2.0f);
  };
  std::vector<float> rc(12, 0.0f);
  rc[0] = 0.01f;
  b_ = testkit::ModelBuilder{};
  HorizontalBeam(b_, kBEAM3D, {}, rc);
  loads(b_);
  Open("span_released");
  SpanLoads(1);
  const Terms fixed = EndForces();
  const Vec pI{0, 0, 0}, pJ{kL, 0, 0};
  for (int end = 1; end <= 2; ++end) {
    for (int k = 1; k <= 6; ++k) {
      b_ = testkit::ModelBuilder{};
      std::vector<float> constants = rc;
      constants[end == 1 ? 5 : 6] = static_cast<float>(std::pow(10.0, 6 - k));
      HorizontalBeam(b_, kBEAM3D, {}, constants);
      loads(b_);
      Open("span_released");
      SpanLoads(1);
      const Terms F = EndForces();
      const std::string what = "end " + std::to_string(end) + ", term " + std::to_string(k);
      // For end 2 and k = 2 the index is 7, which is term 8, Fy at J.
      EXPECT_NEAR(F[static_cast<size_t>(6 * (end - 1) + k - 1)], 0.0, 1e-6) << what;
      // Moments are taken about the end that is not released, so a change in the shear at the
      // released end enters with the full length as its lever.
      const Vec other = end == 1 ? pJ : pI;
      const Vec f0 = BeamLoadTest::ForceSum(fixed), f1 = BeamLoadTest::ForceSum(F);
      const Vec m0 = BeamLoadTest::MomentAbout(fixed, other, pI, pJ), m1 = BeamLoadTest::MomentAbout(F, other, pI, pJ);
      for (size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(f1[i], f0[i], 1e-5) << what;
        EXPECT_NEAR(m1[i], m0[i], 1e-5) << what;
      }
    }
  }
}

// A load at position 0 or 1 sits on a node and does not bend the span. It must appear in the
// assembled columns but leave the end forces exactly zero.
TEST_F(BeamLoadTest, EndNodeLoadsAreAssembledButAreNoEndForces) {
  HorizontalBeam(b_, kBEAM3D, {}, {0.01f});
  b_.AddBeamPointLoad(1, 1, 1, 2, 0.0f, -10.0f);
  b_.AddBeamPointLoad(1, 1, 2, 3, 1.0f, 4.0f);
  // Coinciding ends carry nothing.
  b_.AddBeamDistributedLoad(1, 1, 1, 2, 0.5f, 7.0f, 0.5f, 7.0f);
  Open("span_end_nodes");
  SpanLoads(1);
  const Terms want{0, -10, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0};
  ExpectTerms(span_, want, 1e-12, "columns");
  ExpectTerms(EndForces(), {}, 0.0, "end forces");
}

// With node 3 on the line I-J the second and third axes have no direction. The element is then
// skipped with a report and the run goes on, unlike the stops tested below.
TEST_F(BeamLoadTest, AnOrientationPointOnTheAxisLoadsNothingAndSaysSo) {
  b_.AddNode(1, 0, 0, 0);
  b_.AddNode(2, 2, 0, 0);
  b_.AddNode(3, 5, 0, 0);  // on the line I-J
  b_.AddGroup(1, kBEAM3D);
  b_.AddMaterial(1, 2e11f, 0.3f, 7800.0f);
  b_.AddRealConstants(1, {0.01f});
  b_.AddElement(7, 1, {1, 2, 3}, {1, 1, 0, 0});
  b_.AddBeamPointLoad(7, 1, 1, 2, 0.5f, 3.0f);
  b_.AddBeamDistributedLoad(7, 1, 1, 12, 0.0f, 1.0f, 1.0f, 1.0f);
  Open("span_on_axis");
  SpanLoads(7);
  ExpectTerms(span_, {}, 0.0, "columns");
  ExpectTerms(EndForces(), {}, 0.0, "end forces");
  // An assertion rather than an expectation, because the next lines index into the list and must
  // not run if it is empty.
  ASSERT_EQ(beamtest::gReportLines.size(), 2u);
  EXPECT_NE(beamtest::gReportLines[0].find("***ERROR"), std::string::npos);
  EXPECT_NE(beamtest::gReportLines[0].find("element 7"), std::string::npos);
}

// A stop ends the process with status 1, so each row runs in a child process and is recognised by
// its message number.
TEST_F(BeamLoadTest, BadCodesAndLengthsStopTheRun) {
  const struct {
    const char* name;
    int32_t kind;
    bool zeroLength;
    // Rejected codes include 7, 10 and 17, right beside the valid ranges 1 .. 6 and 11 .. 16. The
    // zero-length rows use a code their kind accepts, so that the length alone causes the stop.
    std::function<void(testkit::ModelBuilder&)> load;
    const char* message;
  } cases[] = {
      {"PIPE point code 2", kPIPE, false, [](auto& m) { m.AddBeamPointLoad(1, 1, 3, 2, 0.5f, 1.0f); }, "message 2518"},
      {"point code 7", kBEAM3D, false, [](auto& m) { m.AddBeamPointLoad(1, 1, 2, 7, 0.5f, 1.0f); }, "message 2518"},
      {"point code 10", kBEAM3D, false, [](auto& m) { m.AddBeamPointLoad(1, 1, 1, 10, 0.5f, 1.0f); }, "message 2518"},
      {"point code 17", kBEAM2D, false, [](auto& m) { m.AddBeamPointLoad(1, 1, 5, 17, 0.5f, 1.0f); }, "message 2518"},
      {"point code -2", kBEAM3D, false, [](auto& m) { m.AddBeamPointLoad(1, 1, 1, -2, 0.5f, 1.0f); }, "message 2518"},
      {"distributed code 8", kBEAM3D, false,
       [](auto& m) { m.AddBeamDistributedLoad(1, 1, 2, 8, 0.0f, 1.0f, 1.0f, 1.0f); }, "message 2518"},
      {"PIPE distributed code 2", kPIPE, false,
       [](auto& m) { m.AddBeamDistributedLoad(1, 1, 1, 2, 0.0f, 1.0f, 1.0f, 1.0f); }, "message 2520"},
      {"PIPE of zero length", kPIPE, true, [](auto& m) { m.AddBeamPointLoad(1, 1, 1, 12, 0.5f, 1.0f); },
       "message 2521"},
      {"BEAM3D of zero length with node 3", kBEAM3D, true,
       [](auto& m) { m.AddBeamDistributedLoad(1, 1, 1, 2, 0.0f, 1.0f, 1.0f, 1.0f); }, "message 2522"},
  };
  for (const auto& c : cases) {
    b_ = testkit::ModelBuilder{};
    HorizontalBeam(b_, c.kind, {}, {0.3f, 0.01f});
    // Moves node 2 onto node 1. It has to follow HorizontalBeam, which places node 2 at x = 4.
    if (c.zeroLength) b_.AddNode(2, 0, 0, 0);
    c.load(b_);
    Open("span_stops");
    Fetch(1);
    int32_t element = 1, loadCase = 1;
    // If neither call stops, the child leaves with status 0 and the expectation fails, so a
    // missing check cannot pass unnoticed.
    EXPECT_EXIT(
        {
          tava::AddBeamPointLoads(element, loadCase);
          tava::AddBeamDistributedLoads(element, loadCase);
          std::exit(0);
        },
        testing::ExitedWithCode(1), c.message)
        << c.name;
  }
  // A PIPE takes global codes.
  b_ = testkit::ModelBuilder{};
  HorizontalBeam(b_, kPIPE, {}, {0.3f, 0.01f});
  b_.AddBeamPointLoad(1, 1, 1, 12, 0.5f, -6.0f);
  Open("span_pipe_global");
  SpanLoads(1);
  // Terms 2 and 8 are Fy at the two nodes. Their sum must return the whole load of -6, however it
  // is split.
  EXPECT_NEAR(span_[1] + span_[7], -6.0, 1e-12);
}

// Element 12, case 3, load 4 and code 9 are all different, so a report that mixed up two of the
// values would not match.
TEST_F(BeamLoadTest, ABadCodeNamesItsElementCaseAndValueInTheReport) {
  HorizontalBeam(b_, kBEAM3D, {}, {0.01f});
  b_.AddElement(12, 1, {1, 2, 3}, {1, 1, 0, 0});
  b_.AddBeamPointLoad(12, 3, 4, 9, 0.5f, 1.0f);
  Open("span_code_line");
  Fetch(12);
  int32_t element = 12, loadCase = 3;
  // The child's report lines go to stderr beside its message box.
  EXPECT_EXIT(
      {
        tava::SetReportLineSinkForTests([](int32_t, std::string_view line) {
          // A string_view need not end in a null character, so its length is passed as the
          // precision.
          std::fprintf(stderr, "report: %.*s\n", static_cast<int>(line.size()), line.data());
        });
        tava::AddBeamPointLoads(element, loadCase);
        std::exit(0);
      },
      testing::ExitedWithCode(1),
      "report: +\\*\\*\\*ERROR  Element 12, load case 3: concentrated span load 4 has the code 9(.|\n)*message 2518");
}

}  // namespace
