// The eight- and six-node face kernels and the curved nine-node shell face:
// the closed forms of a uniform load on the unit shapes, each node's share of
// a flat, distorted and rotated face against the test's own integration of
// its shape function, the area of curved patches, and the sides on which a
// normal pressure acts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "kernel_fixture.h"
#include "loads/loads.h"
#include "reference_rules.h"
#include "support/test_host.h"

namespace {

using kernelfixture::Describe;
using kernelfixture::Force;
using kernelfixture::Point;
using kernelfixture::SetElement;
using kernelfixture::Sum;

constexpr int32_t kSOLID = 45, kTETRA10 = 92, kSHELL6 = 94, kSHELL9 = 93;

// A rotation of the x-y plane into a plane of general orientation, then a shift.
Point Place(double x, double y) {
  const double c1 = std::cos(0.7), s1 = std::sin(0.7), c2 = std::cos(-0.4), s2 = std::sin(-0.4);
  // About z by 0.7, then about x by -0.4.
  const double X = c1 * x - s1 * y, Y = s1 * x + c1 * y;
  return {X + 1.5, c2 * Y + 2.0, s2 * Y - 0.5};
}
const Point kPlacedNormal = {0.0, -std::sin(-0.4), std::cos(-0.4)};  // image of +z

std::vector<Point> Flat(const std::vector<std::array<double, 2>>& xy) {
  std::vector<Point> p;
  for (const auto& v : xy) p.push_back(Place(v[0], v[1]));
  return p;
}

// Straight-sided quadrilateral: corners in face order, mid-side nodes centred.
std::vector<std::array<double, 2>> QuadWithMidsides(const std::vector<std::array<double, 2>>& c) {
  std::vector<std::array<double, 2>> p = c;
  for (int k = 0; k < 4; ++k) p.push_back({(c[k][0] + c[(k + 1) % 4][0]) / 2, (c[k][1] + c[(k + 1) % 4][1]) / 2});
  return p;
}

TEST(EightNodeFace, UniformLoadOnTheSquareMeetsItsClosedForms) {
  const auto square = QuadWithMidsides({{1, 1}, {-1, 1}, {-1, -1}, {1, -1}});
  std::vector<Point> points;
  for (const auto& v : square) points.push_back({v[0], v[1], 0.0});
  const struct {
    std::vector<bool> absent;
    std::array<double, 8> shares;  // of the total
  } cases[] = {
      {{}, {-1. / 12, -1. / 12, -1. / 12, -1. / 12, 1. / 3, 1. / 3, 1. / 3, 1. / 3}},
      {{0, 0, 0, 0, 1, 1, 1, 1}, {.25, .25, .25, .25, 0, 0, 0, 0}},
      {{0, 0, 0, 0, 0, 0, 1, 1}, {1. / 12, -1. / 12, 1. / 12, 1. / 4, 1. / 3, 1. / 3, 0, 0}},
  };
  for (const auto& c : cases) {
    SetElement(kSOLID, points, c.absent);
    for (const int32_t direction : {3, 4}) {
      Describe(5, direction, 1.0, 0, {1, 2, 3, 4, 5, 6, 7, 8});
      tava::ComputeEightNodeFaceLoad();
      // Area 4; a pressure acts along -n of the face order (n = +z here).
      const double total = direction == 3 ? 4.0 : -4.0;
      for (int32_t m = 1; m <= 8; ++m) {
        // The stored rule is single precision.
        EXPECT_NEAR(Force(m)[2], c.shares[m - 1] * total, 1e-7) << "position " << m << " direction " << direction;
        EXPECT_EQ(Force(m)[0], 0.0);
      }
    }
  }
}

TEST(EightNodeFace, EachNodeTakesItsIntegralOnADistortedRotatedFace) {
  const std::vector<std::array<double, 2>> corners = {{3, 2.2}, {-0.5, 1.7}, {0, 0}, {2.6, -0.4}};
  for (const bool withMidsides : {true, false}) {
    const auto xy = withMidsides ? QuadWithMidsides(corners) : corners;
    std::vector<Point> points = Flat(xy);
    std::vector<bool> absent(8, false);
    if (!withMidsides) {
      points.resize(8, Point{});
      for (int k = 4; k < 8; ++k) absent[k] = true;
    }
    SetElement(kSOLID, points, absent);
    auto map = [&](double r, double s) {
      Point x{};
      for (int k = 1; k <= 4; ++k)
        for (int i = 0; i < 3; ++i) x[i] += reference::QuadFunction(k, r, s, false) * points[k - 1][i];
      return x;
    };
    const double q = 2.5;
    Describe(1, 4, q, 0, {1, 2, 3, 4, 5, 6, 7, 8});
    tava::ComputeEightNodeFaceLoad();
    Point sum = Sum(8);
    const double area = reference::OverSquare(map, [](double, double) { return 1.0; });
    for (int32_t m = 1; m <= (withMidsides ? 8 : 4); ++m) {
      const double share = reference::OverSquare(map, [&](double r, double s) {
        return reference::QuadFunction(m, r, s, withMidsides);
      });
      for (int i = 0; i < 3; ++i) EXPECT_NEAR(Force(m)[i], -q * share * kPlacedNormal[i], 1e-6) << m;
    }
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(sum[i], -q * area * kPlacedNormal[i], 1e-6);
  }
}

// Nodes at (x, y) = ((1 + r) / 2, (1 + s) / 2) of the unit square on the
// surface z(x, y).
std::vector<Point> CurvedPatch(const std::function<double(double, double)>& z, int nodes) {
  std::vector<Point> p;
  for (int k = 1; k <= nodes; ++k) {
    const double x = (1 + tava::kShellNodeR[k]) / 2, y = (1 + tava::kShellNodeS[k]) / 2;
    p.push_back({x, y, z(x, y)});
  }
  return p;
}

TEST(CurvedFaces, DirectionalSumIsTheAreaWithinTheRuleError) {
  // z = x^2 / 2 over the unit square: area (sqrt 2 + asinh 1) / 2; a
  // cylindrical patch z = sqrt(4 - x^2): area 2 asin(1/2).
  const double parabolic = (std::sqrt(2.0) + std::asinh(1.0)) / 2;
  const double cylindrical = 2 * std::asin(0.5);
  const struct {
    std::function<double(double, double)> z;
    double area, tolerance9, tolerance8;
  } cases[] = {
      {[](double x, double) { return x * x / 2; }, parabolic, 1e-4, 1e-5},
      {[](double x, double) { return std::sqrt(4 - x * x); }, cylindrical, 1e-4, 1e-4},
  };
  for (const auto& c : cases) {
    SetElement(kSOLID, CurvedPatch(c.z, 8));
    Describe(5, 3, 1.0, 0, {1, 2, 3, 4, 5, 6, 7, 8});
    tava::ComputeEightNodeFaceLoad();
    EXPECT_NEAR(Sum(8)[2], c.area, c.tolerance8);
    if (c.area == parabolic) {
      EXPECT_GT(std::abs(Sum(8)[2] - c.area), 1e-6);  // the 3 x 3 rule is off by 7e-6
    }

    SetElement(kSHELL9, CurvedPatch(c.z, 9));
    Describe(5, 3, 1.0, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    tava::ComputeNineNodeShellFaceLoad();
    EXPECT_NEAR(Sum(9)[2], c.area, c.tolerance9);
  }
}

// ------------------------------------------------------------ six-node faces
std::vector<Point> UnitTriangle() {
  return {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0.5, 0, 0}, {0.5, 0.5, 0}, {0, 0.5, 0}};
}

TEST(SixNodeFace, UniformLoadOnTheUnitTriangle) {
  const struct {
    bool split;
    int32_t direction, sign;
    double corner, midside;  // z force per node, total 1/2 along +z or -z
  } cases[] = {
      {false, 3, -1, 0.0, 1. / 6},  {false, 4, +1, 0.0, 1. / 6}, {false, 4, -1, 0.0, -1. / 6},
      {true, 3, -1, 1. / 24, 1. / 8}, {true, 4, +1, 1. / 24, 1. / 8}, {true, 4, -1, -1. / 24, -1. / 8},
  };
  for (const auto& c : cases) {
    SetElement(kSHELL6, UnitTriangle());
    Describe(6, c.direction, 1.0, 0, {1, 2, 3, 4, 5, 6});
    int32_t sign = c.sign;
    if (c.split)
      tava::ComputeSplitSixNodeFaceLoad(sign);
    else
      tava::ComputeSixNodeFaceLoad(sign);
    for (int32_t m = 1; m <= 6; ++m) {
      EXPECT_NEAR(Force(m)[2], m <= 3 ? c.corner : c.midside, 2e-7) << m << " split " << c.split;
      EXPECT_EQ(Force(m)[0], 0.0);
    }
  }
}

TEST(SixNodeFace, EachNodeTakesItsIntegralWithMidsideNodesMovedInThePlane) {
  const std::vector<std::array<double, 2>> xy = {{0, 0}, {2, 0.3}, {0.5, 1.8}, {1.1, 0.0}, {1.35, 1.2}, {0.15, 0.8}};
  const std::vector<Point> points = Flat(xy);
  auto map = [&](double xi, double eta) {
    Point x{};
    for (int k = 1; k <= 6; ++k)
      for (int i = 0; i < 3; ++i) x[i] += reference::TriangleFunction(k, xi, eta) * points[k - 1][i];
    return x;
  };
  const double area = reference::OverTriangle(map, [](double, double) { return 1.0; });
  for (const bool split : {false, true}) {
    for (const int32_t direction : {1, 4}) {
      SetElement(kTETRA10, points);
      Describe(2, direction, 3.0, 0, {1, 2, 3, 4, 5, 6});
      int32_t sign = 1;
      if (split)
        tava::ComputeSplitSixNodeFaceLoad(sign);
      else
        tava::ComputeSixNodeFaceLoad(sign);
      const Point along = direction == 1 ? Point{1, 0, 0} : kPlacedNormal;
      const Point sum = Sum(6);
      // The split kernel lays the face down in four flat pieces: only its
      // total is the face's load, and only where the pieces are the face.
      if (!split) {
        // The weights of the stored rule add up to 1 in single precision.
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(sum[i], 3.0 * area * along[i], 5e-6);
        for (int32_t m = 1; m <= 6; ++m) {
          const double share = reference::OverTriangle(map, [&](double a, double b) {
            return reference::TriangleFunction(m, a, b);
          });
          for (int i = 0; i < 3; ++i) EXPECT_NEAR(Force(m)[i], 3.0 * share * along[i], 5e-6) << m;
        }
      } else {
        double pieces = 0.0;  // the four flat sub-triangles' area
        const int tri[4][3] = {{0, 3, 5}, {1, 4, 3}, {2, 5, 4}, {3, 4, 5}};
        for (const auto& t : tri) {
          Point u, v;
          for (int i = 0; i < 3; ++i) u[i] = points[t[1]][i] - points[t[0]][i], v[i] = points[t[2]][i] - points[t[0]][i];
          pieces += reference::Norm(reference::Cross(u, v)) / 2;
        }
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(sum[i], 3.0 * pieces * along[i], 1e-6);
      }
    }
  }
}

TEST(SixNodeFace, DegenerateSubTriangleIsReportedAndTheOthersStillLoad) {
  // Node 4 on node 1: the sub-triangle (1, 4, 6) has no area.
  std::vector<Point> points = UnitTriangle();
  points[3] = points[0];
  for (const int32_t direction : {3, 4}) {
    SetElement(kSHELL6, points);
    Describe(5, direction, 1.0, 0, {1, 2, 3, 4, 5, 6});
    tava::gLoad.LoadElement = 42;
    kernelfixture::CatchReport report;
    int32_t sign = 1;
    tava::ComputeSplitSixNodeFaceLoad(sign);
    ASSERT_EQ(kernelfixture::CaughtLines().size(), 4u);
    EXPECT_EQ(kernelfixture::CaughtLines()[3], "***STOP Jacobi is zero for element #(     42)");
    // The three others: (2, 5, 4) of area 1/4 (4 at the origin), (3, 6, 5) 1/8, (4, 5, 6) 1/8.
    EXPECT_NEAR(Sum(6)[2], 0.5, 1e-7) << direction;
    EXPECT_NEAR(Force(1)[2], 0.0, 1e-9);
    EXPECT_NEAR(Force(2)[2], 0.25 / 3, 1e-8);
    EXPECT_TRUE(kernelfixture::AllFinite());
  }
}

TEST(SixNodeFace, AbsentMidSideNodeLoadsTheCornerTriangleOnTheSameSide) {
  for (const bool split : {false, true}) {
    for (const int32_t sign : {+1, -1}) {
      SetElement(kSHELL6, UnitTriangle(), {false, false, false, false, true, false});
      Describe(5, 4, 6.0, 0, {1, 2, 3, 4, 5, 6});
      int32_t s = sign;
      if (split)
        tava::ComputeSplitSixNodeFaceLoad(s);
      else
        tava::ComputeSixNodeFaceLoad(s);
      // Along sign x n (n = +z of the corners 1, 2, 3): a third of 6 x 1/2 each.
      const Point total = Sum(6);
      EXPECT_NEAR(total[2], sign * 3.0, 1e-12) << split << " " << sign;
      for (int32_t m = 1; m <= 3; ++m) EXPECT_NEAR(Force(m)[2], sign * 1.0, 1e-12);
      for (int32_t m = 4; m <= 6; ++m) EXPECT_EQ(Force(m)[2], 0.0);
      // The columns still belong to the nodes they are assembled on.
      std::vector<int32_t> corners = {tava::gLoad.FaceNodeList[1], tava::gLoad.FaceNodeList[2],
                                      tava::gLoad.FaceNodeList[3]};
      std::sort(corners.begin(), corners.end());
      EXPECT_EQ(corners, (std::vector<int32_t>{1, 2, 3}));
    }
  }
}

// ---------------------------------------------------------- nine-node shells
std::vector<Point> NaturalSquare() {
  std::vector<Point> p;
  for (int k = 1; k <= 9; ++k) p.push_back({tava::kShellNodeR[k], tava::kShellNodeS[k], 0.0});
  return p;
}

TEST(NineNodeShellFace, FlatSquareOfSideTwo) {
  const struct {
    int32_t face, option;
    bool centreAbsent;
    std::vector<int32_t> list;
    int32_t columns;
    double corner, midside, centre;  // z force of each node
  } cases[] = {
      {5, 0, false, {1, 2, 3, 4, 5, 6, 7, 8, 9}, 9, -1. / 9, -4. / 9, -16. / 9},
      {6, 0, false, {1, 4, 3, 2, 8, 7, 6, 5, 9}, 9, 1. / 9, 4. / 9, 16. / 9},
      {5, 1, false, {1, 2, 3, 4, 5, 6, 7, 8, 9}, 8, 1. / 3, -4. / 3, 0.0},
      {6, 1, false, {1, 4, 3, 2, 8, 7, 6, 5, 9}, 8, -1. / 3, 4. / 3, 0.0},
      // No centre node under the nine-node option: the eight-node functions.
      {5, 0, true, {1, 2, 3, 4, 5, 6, 7, 8, 9}, 8, 1. / 3, -4. / 3, 0.0},
  };
  for (const auto& c : cases) {
    std::vector<bool> absent(9, false);
    absent[8] = c.centreAbsent;
    SetElement(kSHELL9, NaturalSquare(), absent);
    kernelfixture::SetGroupWord(2, c.option);
    Describe(c.face, 4, 1.0, 0, c.list);
    tava::ComputeNineNodeShellFaceLoad();
    EXPECT_EQ(tava::NineNodeShellFaceNodeCount(), c.columns);
    for (int32_t m = 1; m <= 9; ++m) {
      const int32_t k = c.list[m - 1];
      const double expected = m > c.columns ? 0.0 : k <= 4 ? c.corner : k <= 8 ? c.midside : c.centre;
      EXPECT_NEAR(Force(m)[2], expected, 1e-12) << "face " << c.face << " option " << c.option << " position " << m;
    }
    EXPECT_NEAR(Sum(9)[2], c.face == 5 ? -4.0 : 4.0, 1e-12);
  }
}

// One-dimensional quadratic Lagrange functions at -1, 0, 1.
double Lagrange(double node, double t) {
  if (node < 0) return t * (t - 1) / 2;
  if (node > 0) return t * (t + 1) / 2;
  return 1 - t * t;
}

TEST(NineNodeShellFace, EachNodeTakesItsIntegralOnADistortedRotatedFace) {
  // Straight sides, centred mid-side nodes, the centre at the mean of the
  // corners: the face is the bilinear map of its corners.
  const std::vector<std::array<double, 2>> corners = {{3, 2.2}, {-0.5, 1.7}, {0, 0}, {2.6, -0.4}};
  auto xy = QuadWithMidsides(corners);
  xy.push_back({(3 - 0.5 + 0 + 2.6) / 4, (2.2 + 1.7 + 0 - 0.4) / 4});
  const std::vector<Point> points = Flat(xy);
  SetElement(kSHELL9, points);
  Describe(6, 4, 1.5, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9});
  tava::ComputeNineNodeShellFaceLoad();
  auto map = [&](double r, double s) {
    Point x{};
    for (int k = 1; k <= 4; ++k)
      for (int i = 0; i < 3; ++i) x[i] += reference::QuadFunction(k, r, s, false) * points[k - 1][i];
    return x;
  };
  for (int32_t m = 1; m <= 9; ++m) {
    const double share = reference::OverSquare(map, [&](double r, double s) {
      return Lagrange(tava::kShellNodeR[m], r) * Lagrange(tava::kShellNodeS[m], s);
    });
    // Face 6: along the natural normal, the image of +z.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(Force(m)[i], 1.5 * share * kPlacedNormal[i], 1e-9) << m;
  }
}

TEST(NineNodeShellFace, DirectionalLoadInAUserSystemActsAlongItsAxisRow) {
  // Axis rows (1, 0, 0), (0, 0.8, -0.6), (0, 0.6, 0.8), stored by columns;
  // cylindrical, and still the same direction at every point.
  kernelfixture::SetSystem(3, {1, 0, 0, 0, 0.8, 0.6, 0, -0.6, 0.8, 5, 5, 5});
  SetElement(kSHELL9, NaturalSquare());
  Describe(5, 3, 2.0, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9});
  tava::ComputeNineNodeShellFaceLoad();
  for (int32_t m = 1; m <= 9; ++m) {
    const double share = m <= 4 ? 1. / 9 : m <= 8 ? 4. / 9 : 16. / 9;
    EXPECT_NEAR(Force(m)[0], 0.0, 1e-12);
    EXPECT_NEAR(Force(m)[1], 2.0 * share * 0.6, 1e-12);
    EXPECT_NEAR(Force(m)[2], 2.0 * share * 0.8, 1e-12);
  }
}

TEST(NineNodeShellFace, CoincidentCornersStopTheRun) {
  std::vector<Point> points = NaturalSquare();
  points[1] = points[0];
  points[4] = points[0];
  SetElement(kSHELL9, points);
  Describe(5, 4, 1.0, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9});
  kernelfixture::StoppingHost host;
  EXPECT_EXIT(tava::ComputeNineNodeShellFaceLoad(), testing::ExitedWithCode(1), "message 2524");
}

}  // namespace
