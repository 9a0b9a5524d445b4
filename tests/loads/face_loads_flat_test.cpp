// Flat face kernels: the corner loads of the unit right triangle and of the
// unit square worked out by hand, the plate-triangle weights in closed form,
// and invariants on random triangles and warped quadrilaterals in space:
// forces sum to -q times the vector area (or q times the area along the
// load's axis), and the bending kernels are in moment balance under a
// normal load.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "loads_fixture.h"

namespace {

using loadstest::Add;
using loadstest::Cross;
using loadstest::LoadStateTest;
using loadstest::Scale;
using loadstest::Sub;
using loadstest::Vec3;

class FlatKernelTest : public LoadStateTest {
 protected:
  // One element of `kind` whose local nodes 1 .. n are the points, face node
  // list 1 .. n, the load of `direction` and q.
  void Face(int32_t kind, const std::vector<Vec3>& points, int32_t direction, double q, int32_t formulation = 0) {
    SetNodes(points, 6);
    std::vector<int32_t> nodes;
    for (size_t i = 0; i < points.size(); ++i) nodes.push_back(static_cast<int32_t>(i + 1));
    SetElement(kind, nodes, {formulation, 0, 0, 0, 0, 0, 0});
    tava::gLoad = tava::LoadDescriptionBlock{};
    for (size_t i = 0; i < points.size(); ++i) tava::gLoad.FaceNodeList[i + 1] = static_cast<int32_t>(i + 1);
    tava::gLoad.LoadDirection = direction;
    tava::gLoad.LoadMagnitude = q;
  }
  Vec3 ColumnForce(int32_t p) const {
    return {tava::gLoad.ElementLoad(1, p), tava::gLoad.ElementLoad(2, p), tava::gLoad.ElementLoad(3, p)};
  }
  Vec3 ColumnMoment(int32_t p) const {
    return {tava::gLoad.ElementLoad(4, p), tava::gLoad.ElementLoad(5, p), tava::gLoad.ElementLoad(6, p)};
  }
  static void ExpectNear(const Vec3& a, const Vec3& b, double tolerance, const std::string& what) {
    for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(a[i], b[i], tolerance) << what << " component " << i;
  }
};

const std::vector<Vec3> kUnitTriangle = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
const std::vector<Vec3> kUnitSquare = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};

TEST_F(FlatKernelTest, UnitRightTriangleGivesAThirdToEachCorner) {
  Face(tava::kSOLID, kUnitTriangle, 4, 6.0);
  tava::ComputeTriangleFaceLoad();
  for (int32_t p = 1; p <= 3; ++p) ExpectNear(ColumnForce(p), {0, 0, -1}, 1e-6, "normal");
  Face(tava::kSOLID, kUnitTriangle, 1, 6.0);
  tava::ComputeTriangleFaceLoad();
  for (int32_t p = 1; p <= 3; ++p) ExpectNear(ColumnForce(p), {1, 0, 0}, 1e-6, "along x");
  EXPECT_EQ(tava::gLoad.ElementLoad(4, 1), 0.0);
}

TEST_F(FlatKernelTest, UnitSquareOfAShellSplitsByItsFormulation) {
  const struct {
    int32_t kind, formulation;
    double corners[4];
  } cases[] = {
      {tava::kSHELL4, 0, {-4.0 / 3, -2.0 / 3, -4.0 / 3, -2.0 / 3}},
      {tava::kSHELL4T, 0, {-4.0 / 3, -2.0 / 3, -4.0 / 3, -2.0 / 3}},
      {tava::kSHELL4, 1, {-1, -1, -1, -1}},
      {tava::kSHELL4C, 0, {-1, -1, -1, -1}},
      {tava::kSOLID, 0, {-1, -1, -1, -1}},
  };
  for (const auto& c : cases) {
    Face(c.kind, kUnitSquare, 4, 4.0, c.formulation);
    tava::ComputeQuadFaceLoad();
    for (int32_t p = 1; p <= 4; ++p)
      ExpectNear(ColumnForce(p), {0, 0, c.corners[p - 1]}, 1e-6, "kind " + std::to_string(c.kind));
  }
}

TEST_F(FlatKernelTest, PlateTriangleWeightsInClosedForm) {
  const double p[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  double q[3] = {0, 0, 1}, d[6] = {}, r[18] = {};
  int32_t kind = 0;
  ASSERT_EQ(tava::ComputePlateTriangleLoad(p, q, d, kind, r), 0);
  // Forces: s0 along z; moments Q3 (s2 e1 - s1 e2) with e1 = x, e2 = y.
  const double s0[3] = {11.0 / 60, 19.0 / 120, 19.0 / 120};
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(r[6 * c + 2], s0[c], 1e-7) << c;
  EXPECT_NEAR(r[3], 1.0 / 40, 1e-7);     // corner 1: s2
  EXPECT_NEAR(r[4], -1.0 / 40, 1e-7);    // corner 1: -s1
  EXPECT_NEAR(r[9], 1.0 / 48, 1e-7);     // corner 2: s2
  EXPECT_NEAR(r[10], 3.0 / 80, 1e-7);    // corner 2: -s1
  // Equilateral triangle of side 2: A / 3 to each corner; each corner's
  // moment of size 0.25 about an axis parallel to the opposite side.
  const double h = std::sqrt(3.0);
  const double pe[9] = {0, 0, 0, 2, 0, 0, 1, h, 0};
  ASSERT_EQ(tava::ComputePlateTriangleLoad(pe, q, d, kind, r), 0);
  const Vec3 corners[3] = {{0, 0, 0}, {2, 0, 0}, {1, h, 0}};
  for (int c = 0; c < 3; ++c) {
    EXPECT_NEAR(r[6 * c + 2], h / 3, 1e-6) << c;
    const Vec3 m{r[6 * c + 3], r[6 * c + 4], r[6 * c + 5]};
    EXPECT_NEAR(loadstest::Norm(m), 0.25, 1e-6) << c;
    const Vec3 side = Sub(corners[(c + 2) % 3], corners[(c + 1) % 3]);
    EXPECT_NEAR(loadstest::Norm(Cross(m, side)), 0.0, 1e-6) << c;
  }
  // Collinear corners: degenerate, nothing written.
  const double pc[9] = {0, 0, 0, 1, 1, 1, 2, 2, 2};
  r[0] = 42.0;
  EXPECT_EQ(tava::ComputePlateTriangleLoad(pc, q, d, kind, r), 1);
  EXPECT_EQ(r[0], 42.0);
}

TEST_F(FlatKernelTest, InvertMatrixInPlace) {
  double a[4] = {2, 0, 0, 4};
  int32_t n = 2;
  tava::InvertMatrixInPlace(a, n);
  EXPECT_EQ(a[0], 0.5);
  EXPECT_EQ(a[3], 0.25);
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> u(-1, 1);
  double m[9], inverse[9];
  for (int i = 0; i < 9; ++i) m[i] = u(rng) + (i % 4 == 0 ? 3.0 : 0.0);
  std::copy(m, m + 9, inverse);
  n = 3;
  tava::InvertMatrixInPlace(inverse, n);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      double s = 0;
      for (int k = 0; k < 3; ++k) s += m[i + 3 * k] * inverse[k + 3 * j];
      EXPECT_NEAR(s, i == j ? 1.0 : 0.0, 1e-12);
    }
  // A zero pivot is not reported: its row and column stay unscaled and the
  // result is no inverse.
  double z[4] = {0, 1, 1, 0};
  n = 2;
  tava::InvertMatrixInPlace(z, n);
  const double worked[4] = {1, -1, 1, -1};  // by hand through the three steps
  for (int i = 0; i < 4; ++i) EXPECT_EQ(z[i], worked[i]) << i;
}

Vec3 RandomPoint(std::mt19937& rng) {
  std::uniform_real_distribution<double> u(-2, 2);
  return {u(rng), u(rng), u(rng)};
}

TEST_F(FlatKernelTest, RandomFacesCarryMinusQTimesTheVectorArea) {
  std::mt19937 rng(11);
  const double q = 2.5;
  for (int trial = 0; trial < 100; ++trial) {
    const Vec3 a = RandomPoint(rng), b = RandomPoint(rng), c = RandomPoint(rng), d = RandomPoint(rng);
    const Vec3 triangleArea = Scale(Cross(Sub(b, a), Sub(c, a)), 0.5);
    const Vec3 quadArea = Scale(Cross(Sub(c, a), Sub(d, b)), 0.5);
    const double tolerance = 1e-5 * (1.0 + loadstest::Norm(quadArea) + loadstest::Norm(triangleArea)) * q;
    // Triangles, normal and along each axis.
    Face(tava::kSOLID, {a, b, c}, 4, q);
    tava::ComputeTriangleFaceLoad();
    ExpectNear(Add(Add(ColumnForce(1), ColumnForce(2)), ColumnForce(3)), Scale(triangleArea, -q), tolerance, "triangle");
    for (int32_t axis = 1; axis <= 3; ++axis) {
      Face(tava::kSOLID, {a, b, c}, axis, q);
      tava::ComputeTriangleFaceLoad();
      Vec3 expected{0, 0, 0};
      expected[static_cast<size_t>(axis - 1)] = q * loadstest::Norm(triangleArea);
      ExpectNear(Add(Add(ColumnForce(1), ColumnForce(2)), ColumnForce(3)), expected, tolerance, "triangle axis");
    }
    // Warped quadrilaterals, both splits.
    for (const int32_t formulation : {0, 1}) {
      Face(tava::kSHELL4, {a, b, c, d}, 4, q, formulation);
      tava::ComputeQuadFaceLoad();
      Vec3 sum{0, 0, 0};
      for (int32_t p = 1; p <= 4; ++p) sum = Add(sum, ColumnForce(p));
      ExpectNear(sum, Scale(quadArea, -q), tolerance, "quadrilateral " + std::to_string(formulation));
    }
  }
}

TEST_F(FlatKernelTest, DirectionalLoadOnAFlatFaceIsQTimesAreaAlongTheAxis) {
  // A flat quadrilateral of area 6 in a tilted plane, loaded along y.
  const Vec3 o{1, 2, 3}, u{0.6, 0.0, 0.8}, v{0.0, 1.0, 0.0};
  const std::vector<Vec3> quad = {o, Add(o, Scale(u, 3)), Add(Add(o, Scale(u, 3)), Scale(v, 2)), Add(o, Scale(v, 2))};
  for (const int32_t formulation : {0, 1}) {
    Face(tava::kSHELL4, quad, 2, 1.5, formulation);
    tava::ComputeQuadFaceLoad();
    Vec3 sum{0, 0, 0};
    for (int32_t p = 1; p <= 4; ++p) sum = Add(sum, ColumnForce(p));
    ExpectNear(sum, {0, 9.0, 0}, 1e-5, "quadrilateral");
    Face(tava::kSHELL4, quad, 2, 1.5, formulation);
    tava::ComputeShellBendingFaceLoad();
    sum = {0, 0, 0};
    for (int32_t p = 1; p <= 4; ++p) sum = Add(sum, ColumnForce(p));
    ExpectNear(sum, {0, 9.0, 0}, 1e-5, "bending quadrilateral");
  }
  // In a rotated Cartesian system whose axis 1 is global z.
  SetSystems({1}, {{{0, 0, 1, 0, 1, 0, 1, 0, 0, 0, 0, 0}}});
  Face(tava::kSOLID, kUnitTriangle, 1, 6.0);
  SetSystems({1}, {{{0, 0, 1, 0, 1, 0, 1, 0, 0, 0, 0, 0}}});
  tava::gLoad.LoadSystemIndex = 1;
  tava::ComputeTriangleFaceLoad();
  for (int32_t p = 1; p <= 3; ++p) ExpectNear(ColumnForce(p), {0, 0, 1}, 1e-6, "system axis 1");
}

// Sum of forces and of r x F + M about the centroid.
void Balance(const std::vector<Vec3>& points, const std::function<Vec3(int32_t)>& force,
             const std::function<Vec3(int32_t)>& moment, Vec3& totalForce, Vec3& totalMoment) {
  Vec3 centroid{0, 0, 0};
  for (const Vec3& p : points) centroid = Add(centroid, Scale(p, 1.0 / static_cast<double>(points.size())));
  totalForce = totalMoment = {0, 0, 0};
  for (size_t i = 0; i < points.size(); ++i) {
    const int32_t p = static_cast<int32_t>(i + 1);
    totalForce = Add(totalForce, force(p));
    totalMoment = Add(totalMoment, Add(Cross(Sub(points[i], centroid), force(p)), moment(p)));
  }
}

TEST_F(FlatKernelTest, BendingKernelsAreInMomentBalanceUnderANormalLoad) {
  std::mt19937 rng(5);
  const double q = 3.0;
  for (int trial = 0; trial < 50; ++trial) {
    const Vec3 a = RandomPoint(rng), b = RandomPoint(rng), c = RandomPoint(rng);
    const auto force = [this](int32_t p) { return ColumnForce(p); };
    const auto moment = [this](int32_t p) { return ColumnMoment(p); };
    Face(tava::kSHELL3, {a, b, c}, 4, q);
    tava::ComputeTriangleBendingFaceLoad();
    Vec3 f, m;
    Balance({a, b, c}, force, moment, f, m);
    const Vec3 area = Scale(Cross(Sub(b, a), Sub(c, a)), 0.5);
    // The single-precision third of the plate triangle leaves a relative
    // 1e-7 in the sums.
    const double scale = q * (1.0 + loadstest::Norm(area)) * 10.0 * 1e3;
    ExpectNear(f, Scale(area, -q), 1e-9 * scale, "triangle force");
    ExpectNear(m, {0, 0, 0}, 1e-9 * scale, "triangle moment");
    // A parallelogram, whose load acts at the mean of its corners.
    const Vec3 d = Sub(Add(a, c), b);
    for (const int32_t formulation : {0, 1}) {
      Face(tava::kSHELL4, {a, b, c, d}, 4, q, formulation);
      tava::ComputeShellBendingFaceLoad();
      Balance({a, b, c, d}, force, moment, f, m);
      const Vec3 quadArea = Scale(Cross(Sub(c, a), Sub(d, b)), 0.5);
      ExpectNear(f, Scale(quadArea, -q), 1e-9 * scale, "quadrilateral force");
      ExpectNear(m, {0, 0, 0}, 1e-9 * scale, "quadrilateral moment");
    }
  }
}

TEST_F(FlatKernelTest, BendingQuadrilateralWithARepeatedNodeIsOneTriangle) {
  // Nodes 3 and 4 the same global node: one triangle 1, 2, 3 with weight 1.
  SetNodes({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, 6);
  SetElement(tava::kSHELL4, {1, 2, 3, 3});
  tava::gLoad = tava::LoadDescriptionBlock{};
  for (int32_t p = 1; p <= 4; ++p) tava::gLoad.FaceNodeList[p] = p;
  tava::gLoad.LoadDirection = 4;
  tava::gLoad.LoadMagnitude = 2.0;
  tava::ComputeShellBendingFaceLoad();
  EXPECT_NEAR(tava::gLoad.ElementLoad(3, 1), -2.0 * 11.0 / 60, 1e-7);
  EXPECT_NEAR(tava::gLoad.ElementLoad(3, 2), -2.0 * 19.0 / 120, 1e-7);
  EXPECT_EQ(tava::gLoad.ElementLoad(3, 4), 0.0);
  // Collinear corners: no contribution.
  SetNodes({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, 6);
  SetElement(tava::kSHELL3, {1, 2, 3});
  for (int32_t p = 1; p <= 3; ++p) tava::gLoad.FaceNodeList[p] = p;
  tava::gLoad.ElementLoad.Fill(0.0);
  tava::ComputeTriangleBendingFaceLoad();
  for (double v : tava::gLoad.ElementLoad.Values) EXPECT_EQ(v, 0.0);
}

}  // namespace
