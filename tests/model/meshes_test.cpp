// The mesh generators of the test kit: counts, numbering and the geometry of
// every element (right-handed bricks, mid-edge nodes at mid-edge, beams with
// an orientation node off their line).
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "testkit/meshes.h"

namespace {

using testkit::ModelBuilder;
using Point = std::array<double, 3>;

// An absent node comes back as the origin instead of failing, so a test that could meet one has to
// ask HasNode first.
Point At(const ModelBuilder& b, int32_t n) {
  auto c = b.NodeCoordinates(n);
  return {c[0], c[1], c[2]};
}
Point Minus(Point a, Point b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Point Cross(Point a, Point b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double Dot(Point a, Point b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// 3 x 2 cells have 4 x 3 = 12 nodes and give 6 quadrilaterals or 12 triangles.
TEST(Meshes, PlateCountsAndCounterClockwiseCells) {
  for (int32_t type : {testkit::kTypeSHELL4, testkit::kTypeSHELL3}) {
    ModelBuilder b;
    auto r = testkit::AddPlate(b, 3, 2, 3.0, 1.0, type);
    EXPECT_EQ(b.NodeCount(), 12);
    EXPECT_EQ(r.LastElement, type == testkit::kTypeSHELL4 ? 6 : 12);
    double area = 0;
    for (int32_t e = r.FirstElement; e <= r.LastElement; ++e) {
      auto n = b.ElementNodes(e);
      // Splits the element into a fan of triangles from its first node: a quadrilateral gives
      // (0,1,2) and (0,2,3), a triangle just (0,1,2). Half the z component of the cross product is
      // the signed area, positive only for counter-clockwise order, and the sum must come to the
      // plate's 3.0 x 1.0.
      for (size_t k = 1; k + 1 < n.size(); ++k) {
        double z = Cross(Minus(At(b, n[k]), At(b, n[0])), Minus(At(b, n[k + 1]), At(b, n[0])))[2] / 2;
        EXPECT_GT(z, 0) << "element " << e;
        area += z;
      }
    }
    EXPECT_NEAR(area, 3.0, 1e-6);
  }
}

TEST(Meshes, BlockBricksAreRightHandedAndFillTheBox) {
  for (int32_t npe : {8, 20}) {
    ModelBuilder b;
    auto r = testkit::AddBlock(b, 2, 3, 2, 2.0, 3.0, 1.0, npe);
    EXPECT_EQ(r.LastElement, 12);
    // Corners are 3 x 4 x 3 = 36. The 20-node brick adds one node per edge of the grid, 24 along
    // x, 27 along y and 24 along z, so 111 in all; a mid-edge node not shared between neighbouring
    // bricks would raise the count.
    EXPECT_EQ(b.NodeCount(), npe == 8 ? 3 * 4 * 3 : 3 * 4 * 3 + (2 * 4 * 3 + 3 * 3 * 3 + 3 * 4 * 2));
    double volume = 0;
    for (int32_t e = 1; e <= r.LastElement; ++e) {
      auto n = b.ElementNodes(e);
      ASSERT_EQ(n.size(), static_cast<size_t>(npe));
      Point o = At(b, n[0]);
      // The triple product of the edges from corner 0 to corners 1, 3 and 4 is the signed volume,
      // here 1 x 1 x 0.5 = 0.5 for each of 12 bricks. No absolute value is taken, so a left-handed
      // brick would subtract and the total would miss 6.0.
      volume += Dot(Minus(At(b, n[1]), o), Cross(Minus(At(b, n[3]), o), Minus(At(b, n[4]), o)));
      if (npe == 20) {
        // Row m holds the two corners whose edge carries local node 8 + m: four edges around the
        // first face, four around the opposite face, then the four that join them.
        static constexpr int kEdge[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                             {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
        for (int m = 0; m < 12; ++m) {
          ASSERT_TRUE(b.HasNode(n[8 + m]));
          Point a = At(b, n[kEdge[m][0]]), z = At(b, n[kEdge[m][1]]), mid = At(b, n[8 + m]);
          for (int c = 0; c < 3; ++c) EXPECT_NEAR(mid[c], (a[c] + z[c]) / 2, 1e-6);
        }
      }
    }
    EXPECT_NEAR(volume, 6.0, 1e-5);
  }
}

TEST(Meshes, FrameBeamsHaveOrientationNodeOffTheirLine) {
  ModelBuilder b;
  auto r = testkit::AddFrame(b, 2, 1, 1, 2.0, 1.0, 1.0);
  // Beams along x, y and z: 8 + 6 + 6 = 20.
  EXPECT_EQ(r.LastElement, 2 * 2 * 2 + 3 * 1 * 2 + 3 * 2 * 1);
  for (int32_t e = 1; e <= r.LastElement; ++e) {
    auto n = b.ElementNodes(e);
    ASSERT_EQ(n.size(), 3u);
    // The cross product of the beam's direction with the line to its third node vanishes when the
    // three nodes are collinear or two coincide, so a squared length above zero proves the
    // orientation node usable.
    Point c = Cross(Minus(At(b, n[1]), At(b, n[0])), Minus(At(b, n[2]), At(b, n[0])));
    EXPECT_GT(Dot(c, c), 1e-6) << "element " << e;
    // Each bay is 1.0 long in all three directions (2.0 / 2, 1.0 / 1, 1.0 / 1), so one expected
    // length serves every beam.
    EXPECT_NEAR(std::sqrt(Dot(Minus(At(b, n[1]), At(b, n[0])), Minus(At(b, n[1]), At(b, n[0])))), 1.0, 1e-6);
  }
}

}  // namespace
