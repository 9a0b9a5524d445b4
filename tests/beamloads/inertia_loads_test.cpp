// Inertia loads of beams, pipes and elbows: the weight of a horizontal beam
// as fixed-end forces, a tapered section, a spinning radial beam, the pipe
// wall area, beams without mass or without a material, the elbow's half arc
// to each end, the clamped arc's end forces against the arc's weight and its
// moment about the centre (a quadrature of the arc), mirror ends under a
// symmetric load, and the stops of an elbow whose three nodes make no arc.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "beam_fixture.h"

namespace {

using beamtest::BeamLoadTest;
using beamtest::kBEAM2D;
using beamtest::kBEAM3D;
using beamtest::kELBOW;
using beamtest::kPIPE;
using beamtest::Terms;
using beamtest::Vec;

constexpr double kPi = 3.14159265358979323846;
constexpr float kRho = 7800.0f, kG = 9.81f;

class LineInertia : public BeamLoadTest {
 protected:
  // Element 1 of group 1 (kind, group words) from node 1 to node 2, with
  // node 3 when given; material 1 of density kRho.
  void Element(int32_t kind, Vec I, Vec J, const std::vector<float>& realConstants,
               const std::array<int32_t, 8>& words = {}, const Vec* K = nullptr) {
    b_.AddNode(1, I[0], I[1], I[2]);
    b_.AddNode(2, J[0], J[1], J[2]);
    std::vector<int32_t> nodes{1, 2};
    if (K != nullptr) {
      b_.AddNode(3, (*K)[0], (*K)[1], (*K)[2]);
      nodes.push_back(3);
    }
    b_.AddGroup(1, kind, words);
    b_.AddMaterial(1, 2e11f, 0.3f, kRho);
    b_.AddRealConstants(1, realConstants);
    Line(1, 1, nodes);
  }
};

TEST_F(LineInertia, AHorizontalBeamCarriesItsWeightAsFixedEndForces) {
  const double L = 4.0, A = 0.02;
  Element(kBEAM2D, {1, 1, 0}, {1 + L, 1, 0}, {0.02f});
  SetInertiaVector(tava::kLinearAcceleration, {0, -kG, 0});
  Open("inertia_beam2d");
  EXPECT_EQ(Inertia(1), 0);
  const double w = kRho * A * kG;
  const Terms want{0, -w * L / 2, 0, 0, 0, -w * L * L / 12, 0, -w * L / 2, 0, 0, 0, w * L * L / 12};
  const Terms got = EndForces();
  for (size_t k = 0; k < 12; ++k) EXPECT_NEAR(got[k], want[k], 1e-6 * w * L * L) << "term " << k + 1;
  const Terms columns = Columns();
  for (size_t k = 0; k < 12; ++k) EXPECT_NEAR(columns[k], want[k], 1e-7 * w * L * L) << "term " << k + 1;
}

TEST_F(LineInertia, ATaperedBeamIsLoadedByItsEndSections) {
  const Vec I{0, 0, 0}, J{3, 0, 4}, K{0, 1, 0};
  const double AI = 0.02, AJ = 0.01, L = 5.0;
  Element(kBEAM3D, I, J, {0.02f, 0.01f}, {2, 0, 0, 0, 0, 0, 0, 0}, &K);
  SetInertiaVector(tava::kLinearAcceleration, {0, 0, -kG});
  Open("inertia_tapered");
  Inertia(1);
  const Vec total = BeamLoadTest::ForceSum(Columns());
  EXPECT_NEAR(total[2], -kRho * kG * L * (AI + AJ) / 2, 1e-6 * kRho * kG * L * AI);
  EXPECT_NEAR(total[0], 0.0, 1e-9);
  // The moment about I of the load growing linearly from qI to qJ along d:
  // d x (L qI / 6 + L qJ / 3) with the unit direction d scaled by L.
  const double wI = -kRho * AI * kG, wJ = -kRho * AJ * kG;
  const Vec moment = BeamLoadTest::MomentAbout(Columns(), I, I, J);
  const Vec want = beamtest::Cross(J, {0, 0, L * wI / 6 + L * wJ / 3});
  for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(moment[i], want[i], 1e-6 * std::abs(wI) * L * L) << i;
  // The intensities at the two ends.
  double X[3] = {0, 3, 0}, Y[3] = {0, 0, 1}, Z[3] = {0, 4, 0}, qI[3], qJ[3];
  double areaI = AI, areaJ = AJ, rho = kRho;
  int32_t lc = 1, code = 1;
  tava::ComputeBeamEndAccelerations(lc, X, Y, Z, qI, qJ, areaI, areaJ, rho, code);
  EXPECT_NEAR(qI[2], 2.0 * qJ[2], 1e-9);
  EXPECT_NEAR(qI[2], -kRho * AI * kG, 1e-9);
}

TEST_F(LineInertia, ASpinningRadialBeamIsPulledOutwards) {
  // From r1 = 2 to r2 = 5 along x, spinning at omega about z.
  const double r1 = 2, r2 = 5, A = 0.01, omega = 3.0;
  const Vec K{2, 1, 0};
  Element(kBEAM3D, {r1, 0, 0}, {r2, 0, 0}, {0.01f}, {}, &K);
  b_.Store(".ILC", 40, 50).SetFloats(1, tava::InertiaLoadStore::VectorField(tava::kAngularVelocity, 1),
                                     {0, 0, static_cast<float>(omega)});
  Open("inertia_spin");
  Inertia(1, 10);
  const Vec total = BeamLoadTest::ForceSum(Columns());
  const double L = r2 - r1;
  EXPECT_NEAR(total[0], kRho * A * omega * omega * L * (r1 + r2) / 2, 1e-3);  // m w^2 r_cg
  EXPECT_NEAR(total[1], 0.0, 1e-9);
  // The load grows linearly along the beam: the far end takes more.
  EXPECT_GT(EndForces()[6], EndForces()[0]);
}

// The .ILC vectors held for a case's element loop give the same bits as
// reading them per element; vectors held for another case or code are not used.
TEST_F(LineInertia, HeldInertiaVectorsGiveTheSameBitsAsReadOnes) {
  const Vec K{2, 1, 3};
  Element(kBEAM3D, {1, 0.5, 0}, {4, 2, 1}, {0.01f}, {}, &K);
  auto& ilc = b_.Store(".ILC", 40, 50);
  ilc.SetFloats(1, tava::InertiaLoadStore::VectorField(tava::kLinearAcceleration, 1), {0.3f, -0.2f, -9.81f});
  ilc.SetFloats(1, tava::InertiaLoadStore::VectorField(tava::kAngularVelocity, 1), {0.1f, 0.7f, 3.0f});
  ilc.SetFloats(1, tava::InertiaLoadStore::VectorField(tava::kGlobalAngularAcceleration, 1), {0.5f, 0.0f, 0.2f});
  ilc.SetFloats(1, tava::InertiaLoadStore::VectorField(tava::kInertialFrameOrigin, 1), {1.0f, 2.0f, 0.0f});
  Open("inertia_held");
  auto clearEnds = [] { std::fill(std::begin(tava::gLoad.ElementEndForces), std::end(tava::gLoad.ElementEndForces), 0.0f); };
  clearEnds();
  Inertia(1, 11);
  const Terms read = Columns(), readEnds = EndForces();
  for (const auto& [lc, code] : {std::pair{1, 11}, std::pair{2, 11}, std::pair{1, 1}}) {
    tava::HoldBeamInertiaVectors(lc, code);
    clearEnds();
    Inertia(1, 11);
    tava::ReleaseBeamInertiaVectors();
    for (size_t k = 0; k < 12; ++k) {
      EXPECT_EQ(Columns()[k], read[k]) << k << " case " << lc << " code " << code;
      EXPECT_EQ(EndForces()[k], readEnds[k]) << k << " case " << lc << " code " << code;
    }
  }
  EXPECT_NE(read[2], 0.0);
}

TEST_F(LineInertia, APipeWeighsItsWall) {
  const double D = 0.3, t = 0.02, L = 2.0;
  Element(kPIPE, {0, 0, 0}, {0, L, 0}, {0.3f, 0.02f});
  SetInertiaVector(tava::kLinearAcceleration, {0, 0, -kG});
  Open("inertia_pipe");
  Inertia(1);
  const double area = kPi / 4 * (D * D - (D - 2 * t) * (D - 2 * t));
  EXPECT_NEAR(BeamLoadTest::ForceSum(Columns())[2], -kRho * kG * L * area, 1e-5 * kRho * kG * L * area);
}

TEST_F(LineInertia, BeamsWithoutMassOrMaterialLoadNothing) {
  for (const int32_t word6 : {-1, -2}) {
    b_ = testkit::ModelBuilder{};
    const Vec K{0, 1, 0};
    Element(kBEAM3D, {0, 0, 0}, {2, 0, 0}, {0.01f}, {0, 0, 0, 0, word6, 0, 0, 0}, &K);
    SetInertiaVector(tava::kLinearAcceleration, {0, -kG, 0});
    Open("inertia_massless");
    EXPECT_EQ(Inertia(1), 1) << word6;
  }
  // Material 2 is not defined (1 and 3 are): an earlier load in the columns
  // is cleared and the end forces are kept as they were.
  b_ = testkit::ModelBuilder{};
  b_.AddNode(1, 0, 0, 0);
  b_.AddNode(2, 2, 0, 0);
  b_.AddGroup(1, kBEAM2D);
  b_.AddMaterial(1, 2e11f, 0.3f, kRho);
  b_.AddMaterial(3, 2e11f, 0.3f, kRho);
  b_.AddRealConstants(1, {0.01f});
  Line(1, 1, {1, 2}, 1, 2);
  SetInertiaVector(tava::kLinearAcceleration, {0, -kG, 0});
  Open("inertia_no_material");
  Fetch(1);
  tava::gLoad.ElementLoad(2, 1) = 7.0;
  tava::gLoad.ElementEndForces[2] = 3.0f;
  int32_t element = 1, lc = 1, code = 1;
  EXPECT_EQ(tava::AddBeamInertiaLoads(element, lc, code), 0);
  for (double v : Columns()) EXPECT_EQ(v, 0.0);
  EXPECT_EQ(tava::gLoad.ElementEndForces[2], 3.0f);
}

TEST_F(LineInertia, ZeroLengthStopsAndAnAxisPointLoadsNothing) {
  const struct {
    int32_t kind;
    bool third;
    const char* message;
  } cases[] = {{kBEAM3D, true, "message 2522"}, {kPIPE, false, "message 2521"}, {kBEAM2D, false, "message 2522"}};
  for (const auto& c : cases) {
    b_ = testkit::ModelBuilder{};
    const Vec K{0, 1, 0};
    Element(c.kind, {1, 1, 1}, {1, 1, 1}, {0.1f, 0.01f}, {}, c.third ? &K : nullptr);
    SetInertiaVector(tava::kLinearAcceleration, {0, -kG, 0});
    Open("inertia_zero_length");
    Fetch(1);
    int32_t element = 1, lc = 1, code = 1;
    EXPECT_EXIT(
        {
          tava::AddBeamInertiaLoads(element, lc, code);
          std::exit(0);
        },
        testing::ExitedWithCode(1), c.message);
  }
  b_ = testkit::ModelBuilder{};
  const Vec K{4, 0, 0};  // beyond J on the axis
  Element(kBEAM3D, {0, 0, 0}, {2, 0, 0}, {0.01f}, {}, &K);
  SetInertiaVector(tava::kLinearAcceleration, {0, -kG, 0});
  Open("inertia_on_axis");
  Inertia(1);
  for (double v : Columns()) EXPECT_EQ(v, 0.0);
  for (double v : EndForces()) EXPECT_EQ(v, 0.0);
  ASSERT_EQ(beamtest::gReportLines.size(), 1u);
  EXPECT_NE(beamtest::gReportLines[0].find("***ERROR  No inertia load on element 1"), std::string::npos);
}

// ------------------------------------------------------------------ elbows
class ElbowInertia : public BeamLoadTest {
 protected:
  // An elbow of radius R about C from angle 0 to theta in the plane of the
  // unit vectors e1 (towards I) and e2; D = 0.2, t = 0.01.
  void Arc(Vec C, Vec e1, Vec e2, double R, double theta) {
    C_ = C, e1_ = e1, e2_ = e2, R_ = R, theta_ = theta;
    const Vec I = At(0.0), J = At(theta);
    b_.AddNode(1, I[0], I[1], I[2]);
    b_.AddNode(2, J[0], J[1], J[2]);
    b_.AddNode(3, C[0], C[1], C[2]);
    b_.AddGroup(1, kELBOW);
    b_.AddMaterial(1, 2e11f, 0.3f, kRho);
    b_.AddRealConstants(1, {0.2f, 0.01f});
    Line(1, 1, {1, 2, 3});
  }
  Vec At(double phi) const {
    return beamtest::Add(C_, beamtest::Add(beamtest::Scale(R_ * std::cos(phi), e1_), beamtest::Scale(R_ * std::sin(phi), e2_)));
  }
  // The pipe's weight per length under gravity g.
  static Vec Weight(Vec g) {
    const double D = 0.2, t = 0.01;
    const double area = static_cast<double>(3.1415927f) * 0.25 * (D * D - (D - 2 * t) * (D - 2 * t));
    return beamtest::Scale(kRho * area, g);
  }
  // The resultant and moment about C of the weight along the arc (Gauss).
  void ArcLoad(Vec q, Vec& force, Vec& moment) const {
    force = moment = {};
    const int n = 20;
    for (int i = 0; i < n; ++i) {
      // Midpoint rule refined enough for the smooth arc: 2000 pieces.
      for (int j = 0; j < 100; ++j) {
        const double phi = theta_ * ((i * 100 + j) + 0.5) / (n * 100.0);
        const double ds = R_ * theta_ / (n * 100.0);
        force = beamtest::Add(force, beamtest::Scale(ds, q));
        moment = beamtest::Add(moment, beamtest::Scale(ds, beamtest::Cross(beamtest::Sub(At(phi), C_), q)));
      }
    }
  }
  Vec C_{}, e1_{}, e2_{};
  double R_ = 0, theta_ = 0;
};

TEST_F(ElbowInertia, WithoutMomentsEachEndTakesHalfTheArc) {
  const double R = 1.5;
  Arc({1, 2, 3}, {1, 0, 0}, {0, 1, 0}, R, kPi / 2);
  SetInertiaVector(tava::kLinearAcceleration, {0, 0, -kG});
  Open("elbow_half");
  Inertia(1);
  const double F = Weight({0, 0, kG})[2] * R * kPi / 4;
  const Terms want{0, 0, -F, 0, 0, 0, 0, 0, -F, 0, 0, 0};
  const Terms columns = Columns();
  for (size_t k = 0; k < 12; ++k) EXPECT_NEAR(columns[k], want[k], 1e-6 * F) << "term " << k + 1;
  // End triads: at I (t1, t2, t3) = -(k x n, k, n) normalised, k = C - I,
  // n = (J - I) x k = +z here; at J the same without the sign.
  const Terms local = EndForces();
  const Terms wantLocal{0, 0, F, 0, 0, 0, 0, 0, -F, 0, 0, 0};
  for (size_t k = 0; k < 12; ++k) EXPECT_NEAR(local[k], wantLocal[k], 1e-5 * F) << "term " << k + 1;
}

TEST_F(ElbowInertia, TheClampedArcCarriesTheArcsWeightAndMoment) {
  const double s = std::sqrt(0.5);
  const struct {
    const char* name;
    Vec C, e1, e2;
    double R, theta;
    Vec g;
  } cases[] = {
      {"90 degrees, in-plane gravity", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 2.0, kPi / 2, {0, -kG, 0}},
      {"90 degrees, out-of-plane gravity", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 2.0, kPi / 2, {0, 0, -kG}},
      {"120 degrees in an inclined plane", {1, -2, 0.5}, {s, 0, s}, {0, 1, 0}, 1.2, 2 * kPi / 3, {0, 0, -kG}},
      {"40 degrees, gravity across", {3, 3, 3}, {0, 0, 1}, {s, s, 0}, 0.8, 40 * kPi / 180, {kG, -kG, kG}},
  };
  for (const auto& c : cases) {
    b_ = testkit::ModelBuilder{};
    Arc(c.C, c.e1, c.e2, c.R, c.theta);
    SetInertiaVector(tava::kLinearAcceleration, c.g);
    Open("elbow_clamped");
    tava::gPass.MomentLoadSwitch = 1;
    Inertia(1);
    const Terms P = Columns();
    Vec force, moment;
    ArcLoad(Weight(c.g), force, moment);
    const Vec f = BeamLoadTest::ForceSum(P), m = BeamLoadTest::MomentAbout(P, c.C, At(0.0), At(c.theta));
    const double scale = beamtest::Dot(force, force) > 0 ? std::sqrt(beamtest::Dot(force, force)) : 1.0;
    for (size_t i = 0; i < 3; ++i) {
      EXPECT_NEAR(f[i], force[i], 1e-6 * scale) << c.name;
      EXPECT_NEAR(m[i], moment[i], 1e-5 * scale * c.R) << c.name;
    }
    // The moments are not all zero: the ends are clamped.
    EXPECT_GT(std::abs(P[3]) + std::abs(P[4]) + std::abs(P[5]), 1e-6 * scale * c.R) << c.name;
  }
}

TEST_F(ElbowInertia, ALoadSymmetricAboutTheBisectorGivesMirrorEnds) {
  // The arc from +x to +y about the origin: the mirror through the bisector
  // swaps x and y; forces follow it, moments follow it reversed.
  const double s = std::sqrt(0.5);
  for (const Vec g : {Vec{-s * kG, -s * kG, 0}, Vec{0, 0, -kG}}) {
    b_ = testkit::ModelBuilder{};
    Arc({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 1.0, kPi / 2);
    SetInertiaVector(tava::kLinearAcceleration, g);
    Open("elbow_mirror");
    tava::gPass.MomentLoadSwitch = 1;
    Inertia(1);
    const Terms P = Columns();
    const double tolerance = 1e-6 * kRho * kG;
    EXPECT_NEAR(P[6], P[1], tolerance);
    EXPECT_NEAR(P[7], P[0], tolerance);
    EXPECT_NEAR(P[8], P[2], tolerance);
    EXPECT_NEAR(P[9], -P[4], tolerance);
    EXPECT_NEAR(P[10], -P[3], tolerance);
    EXPECT_NEAR(P[11], -P[5], tolerance);
  }
}

TEST_F(ElbowInertia, NodesThatMakeNoArcStopTheRun) {
  const struct {
    const char* name;
    Vec I, J, C;
    int32_t moments;
  } cases[] = {
      {"radii 1.0 and 1.3", {1, 0, 0}, {0, 1.3, 0}, {0, 0, 0}, 0},
      {"centre on I", {0, 0, 0}, {0.1, 0, 0}, {0, 0, 0}, 0},
      {"bend of 1e-8 with moments", {1, 0, 0}, {1, 1e-8, 0}, {0, 0, 0}, 1},
      {"half turn with moments", {1, 0, 0}, {-1, 1e-9, 0}, {0, 0, 0}, 1},
  };
  for (const auto& c : cases) {
    b_ = testkit::ModelBuilder{};
    b_.AddNode(1, c.I[0], c.I[1], c.I[2]);
    b_.AddNode(2, c.J[0], c.J[1], c.J[2]);
    b_.AddNode(3, c.C[0], c.C[1], c.C[2]);
    b_.AddGroup(1, kELBOW);
    b_.AddMaterial(1, 2e11f, 0.3f, kRho);
    b_.AddRealConstants(1, {0.2f, 0.01f});
    Line(6, 1, {1, 2, 3});
    SetInertiaVector(tava::kLinearAcceleration, {0, 0, -kG});
    Open("elbow_stop");
    tava::gPass.MomentLoadSwitch = c.moments;
    Fetch(6);
    int32_t element = 6, lc = 1, code = 1;
    EXPECT_EXIT(
        {
          tava::SetReportLineSinkForTests([](int32_t, std::string_view line) {
            std::fprintf(stderr, "report: %.*s\n", static_cast<int>(line.size()), line.data());
          });
          tava::AddElbowInertiaLoads(element, lc, code);
          std::exit(0);
        },
        testing::ExitedWithCode(1),
        "report:   Error : Invalid Third node for elbow element #       6(.|\n)*message 2519")
        << c.name;
  }
  // The small bend without moments is only split between the ends.
  b_ = testkit::ModelBuilder{};
  b_.AddNode(1, 1, 0, 0);
  b_.AddNode(2, 1, 1e-3, 0);
  b_.AddNode(3, 0, 0, 0);
  b_.AddGroup(1, kELBOW);
  b_.AddMaterial(1, 2e11f, 0.3f, kRho);
  b_.AddRealConstants(1, {0.2f, 0.01f});
  Line(1, 1, {1, 2, 3});
  SetInertiaVector(tava::kLinearAcceleration, {0, 0, -kG});
  Open("elbow_small");
  Inertia(1);
  EXPECT_NEAR(Columns()[2], Columns()[8], 1e-12);
  EXPECT_LT(Columns()[2], 0.0);
}

}  // namespace
