// Coordinate systems: the points of the edge cases by hand, random
// orthonormal frames of every kind (to the system and back is the identity,
// the point rebuilt from its curvilinear coordinates is the point), the
// reference and restraint transforms, and the stop for a label that names
// no system.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>

#include "loads_fixture.h"
#include "store/model.h"

namespace {

using loadstest::kIdentityFrame;
using loadstest::LoadStateTest;
using loadstest::Vec3;

class CoordinateSystemTest : public LoadStateTest {};

Vec3 Curvilinear(int32_t kind, const Vec3& p, int32_t index = 1) {
  double c[3], frame[12];
  tava::ConvertPointToSystem(p.data(), c, index, kind, frame);
  return {c[0], c[1], c[2]};
}

TEST_F(CoordinateSystemTest, PointsOfTheEdgeCases) {
  SetSystems({2, 3}, {kIdentityFrame, kIdentityFrame});
  const struct {
    int32_t kind;
    Vec3 p, c;
  } cases[] = {
      {2, {0, 0, 5}, {5, 0, 90}},        // the pole of a spherical system
      {3, {0, -2, 1}, {2, 270, 1}},      // cylindrical, below the 1-3 plane
      {3, {-1, -1e-8, 0}, {1, 180, 0}},  // a tiny negative y is zeroed first
      {3, {0, 0, 4}, {0, 0, 4}},         // on the axis
      {1, {1, 2, 3}, {1, 2, 3}},
  };
  for (const auto& c : cases) {
    const Vec3 got = Curvilinear(c.kind, c.p, c.kind == 3 ? 2 : 1);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], c.c[i], 1e-6) << c.kind << " component " << i;
  }
  // On the axis the local radial axis is the system's axis 1.
  int32_t kind = 3;
  const double at[3] = {0, 0, 4};
  double v[6] = {1, 0, 0, 0, 0, 0};
  tava::TransformVectorToGlobal(kind, at, kIdentityFrame.data(), v);
  EXPECT_NEAR(v[0], 1.0, 1e-12);
  // Components (10, 0, 0) at the pole of a spherical system point along z.
  kind = 2;
  const Vec3 pole = Curvilinear(2, {0, 0, 5});
  double w[6] = {10, 0, 0, 0, 0, 0};
  tava::TransformVectorToGlobal(kind, pole.data(), kIdentityFrame.data(), w);
  EXPECT_NEAR(w[0], 0.0, 1e-6);
  EXPECT_NEAR(w[1], 0.0, 1e-6);
  EXPECT_NEAR(w[2], 10.0, 1e-6);
}

// A random rotation (rows = the system's axes) and origin.
std::array<double, 12> RandomFrame(std::mt19937& rng) {
  std::normal_distribution<double> g;
  Vec3 a{g(rng), g(rng), g(rng)}, b{g(rng), g(rng), g(rng)};
  a = loadstest::Scale(a, 1.0 / loadstest::Norm(a));
  Vec3 c = loadstest::Cross(a, b);
  c = loadstest::Scale(c, 1.0 / loadstest::Norm(c));
  const Vec3 bb = loadstest::Cross(c, a);
  const Vec3 rows[3] = {a, bb, c};
  std::array<double, 12> f{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) f[static_cast<size_t>(i + 3 * j)] = rows[i][static_cast<size_t>(j)];
  f[9] = g(rng);
  f[10] = g(rng);
  f[11] = g(rng);
  return f;
}

TEST_F(CoordinateSystemTest, RandomFramesGoThereAndBackAndRebuildThePoint) {
  std::mt19937 rng(1234);
  std::uniform_real_distribution<double> u(-3.0, 3.0);
  for (int trial = 0; trial < 200; ++trial) {
    const std::array<double, 12> f = RandomFrame(rng);
    for (int32_t kind = 1; kind <= 3; ++kind) {
      SetSystems({kind}, {f});
      const Vec3 p{u(rng), u(rng), u(rng)};
      int32_t index = 1, k = kind;
      double c[3], frame[12];
      tava::ConvertPointToSystem(p.data(), c, index, k, frame);
      // The local Cartesian point from the curvilinear coordinates, then global.
      Vec3 local;
      const double r = M_PI / 180.0;
      if (kind == 2) {
        local = {c[0] * std::cos(c[2] * r) * std::cos(c[1] * r), c[0] * std::cos(c[2] * r) * std::sin(c[1] * r),
                 c[0] * std::sin(c[2] * r)};
      } else if (kind == 3) {
        local = {c[0] * std::cos(c[1] * r), c[0] * std::sin(c[1] * r), c[2]};
      } else {
        local = {c[0], c[1], c[2]};
      }
      Vec3 back{f[9], f[10], f[11]};
      for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) back[static_cast<size_t>(j)] += f[static_cast<size_t>(i + 3 * j)] * local[static_cast<size_t>(i)];
      for (int i = 0; i < 3; ++i) EXPECT_NEAR(back[static_cast<size_t>(i)], p[static_cast<size_t>(i)], 1e-6) << kind;

      double v[6], v0[6];
      for (double& x : v0) x = u(rng);
      std::copy(v0, v0 + 6, v);
      tava::TransformVectorToSystem(k, c, frame, v);
      tava::TransformVectorToGlobal(k, c, frame, v);
      for (int i = 0; i < 6; ++i) EXPECT_NEAR(v[i], v0[i], 1e-12) << kind;
    }
  }
}

TEST_F(CoordinateSystemTest, ReferenceSystemRotatesVectorsOutsideNonlinearPasses) {
  SetNodes({{0, 0, 0}, {1, 0, 0}}, 6);
  // System 1: axes rotated 90 degrees about z (axis 1 = global y), origin (1, 2, 3).
  SetSystems({1}, {{{0, -1, 0, 1, 0, 0, 0, 0, 1, 1, 2, 3}}});
  tava::gModel.ReferenceSystemNumber = 1;
  double v[6] = {1, 0, 0, 0, 1, 0};
  tava::RotateToReferenceSystem(v);
  EXPECT_DOUBLE_EQ(v[1], -1.0);  // global x is -axis 2 of the reference
  EXPECT_DOUBLE_EQ(v[3], 1.0);   // global y is axis 1
  double x = 1, y = 5, z = 0, out = -7;
  tava::ComputeReferenceAxisCoordinate(x, y, z, out);
  EXPECT_DOUBLE_EQ(out, 3.0);
  tava::gStart.AnalysisType = 4;
  double w[6] = {1, 0, 0, 0, 0, 0};
  tava::RotateToReferenceSystem(w);
  EXPECT_DOUBLE_EQ(w[0], 1.0);
  double p[3] = {1, 5, 0};
  tava::ConvertPointToReferenceSystem(p);
  EXPECT_DOUBLE_EQ(p[0], 3.0);
  EXPECT_DOUBLE_EQ(p[1], 0.0);
  EXPECT_DOUBLE_EQ(p[2], -3.0);
}

TEST_F(CoordinateSystemTest, RestraintTransformTurnsBackFromTheReferenceAxes) {
  SetNodes({{0, 0, 0}, {2, 0, 0}}, 6);
  SetSystems({1, 3}, {{{0, -1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0}}, kIdentityFrame});
  tava::gModel.ReferenceSystemNumber = 1;
  // Label 0: back to global axes.
  double v[6] = {1, 0, 0, 0, 1, 0};
  int32_t node = 2, label = 0;
  tava::TransformLoadToRestraintSystem(node, label, v);
  EXPECT_DOUBLE_EQ(v[1], 1.0);   // reference axis 1 = global y
  EXPECT_DOUBLE_EQ(v[3], -1.0);  // reference axis 2 = global -x
  // Label 2 (cylindrical at node 2 on the x axis): radial = global x.
  double w[6] = {0, -1, 0, 0, 0, 0};
  label = 2;
  tava::TransformLoadToRestraintSystem(node, label, w);
  EXPECT_NEAR(w[0], 1.0, 1e-12);
  EXPECT_NEAR(w[1], 0.0, 1e-12);
}

TEST_F(CoordinateSystemTest, FourthValueOfAFourDofNodeStaysAsItIs) {
  SetNodes({{0, 0, 0}}, 4);
  SetSystems({1}, {{{0, -1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0}}});
  tava::gModel.ReferenceSystemNumber = 1;
  double v[6] = {1, 0, 0, 7, 0, 0};
  tava::RotateToReferenceSystem(v);
  EXPECT_DOUBLE_EQ(v[3], 7.0);
  int32_t node = 1, label = 0;
  double w[6] = {0, 0, 0, 5, 0, 0};
  tava::TransformLoadToRestraintSystem(node, label, w);
  EXPECT_DOUBLE_EQ(w[3], 5.0);
  tava::NodalLoadEntry entry{};
  entry.Node = 1;
  entry.BlockWord0 = 1;
  entry.Values[0] = 1.0;
  entry.Values[3] = 9.0;
  tava::TransformLoadRecordToGlobal(entry);
  EXPECT_DOUBLE_EQ(entry.Values[1], 1.0);  // along axis 1 of the system: global y
  EXPECT_DOUBLE_EQ(entry.Values[3], 9.0);
}

TEST_F(CoordinateSystemTest, LabelThatNamesNoSystemStopsWith2523) {
  SetNodes({{0, 0, 0}}, 6);
  SetSystems({1, 1}, {kIdentityFrame, kIdentityFrame});
  tava::gModel.SystemIndex(2) = 0;  // label 2 defines no system
  InstallHost();
  for (const int32_t label : {-1, 2, 3}) {
    const auto loadRecord = [label] {
      tava::NodalLoadEntry entry{};
      entry.Node = 1;
      entry.BlockWord0 = label;
      tava::TransformLoadRecordToGlobal(entry);
    };
    const auto restraint = [label] {
      int32_t node = 1;
      int32_t l = label;
      double v[6] = {};
      tava::TransformLoadToRestraintSystem(node, l, v);
    };
    const auto reference = [label] {
      tava::gModel.ReferenceSystemNumber = label;
      double v[6] = {};
      tava::RotateToReferenceSystem(v);
    };
    EXPECT_EXIT(loadRecord(), ::testing::ExitedWithCode(1), "message 2523") << label;
    EXPECT_EXIT(restraint(), ::testing::ExitedWithCode(1), "message 2523") << label;
    EXPECT_EXIT(reference(), ::testing::ExitedWithCode(1), "message 2523") << label;
  }
}

}  // namespace
