// The roads of the face-pressure dispatcher to the edge, line and quadratic
// face kernels, assembled into the load vector: solid faces told apart by
// their distinct corners, collapsed faces keeping the sides of the full face,
// closed solids whose faces are all loaded on one side, and the edges of a
// four-node shell given without node 4.
#include <gtest/gtest.h>

#include <cmath>

#include "loads/loads_fixture.h"
#include "run/run.h"

namespace {

using loadstest::Vec3;

constexpr int32_t kSOLID = 45, kTETRA4 = 98, kTETRA10 = 92, kSHELL4 = 64, kSHELL9 = 93;

// Unit cube of the 20-node brick: corners 1-4 at z = 0, 5-8 at z = 1, then
// the mid-side nodes 9-12, 13-16 and 17-20 of the bottom, top and uprights.
const std::vector<Vec3> kCube = {
    {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1},
    {.5, 0, 0}, {1, .5, 0}, {.5, 1, 0}, {0, .5, 0}, {.5, 0, 1}, {1, .5, 1}, {.5, 1, 1}, {0, .5, 1},
    {0, 0, .5}, {1, 0, .5}, {1, 1, .5}, {0, 1, .5}};

std::vector<int32_t> Identity(int32_t n) {
  std::vector<int32_t> v;
  for (int32_t k = 1; k <= n; ++k) v.push_back(k);
  return v;
}

class DispatchRoadTest : public loadstest::LoadStateTest {
 protected:
  void LoadFace(int32_t face, int32_t direction, double q) {
    tava::gLoad.LoadElement = 1;
    tava::gLoad.LoadFace = face;
    tava::gLoad.LoadDirection = direction;
    tava::gLoad.LoadMagnitude = q;
    tava::gLoad.LoadSystemIndex = 0;
    tava::gLoad.ElementLoad.Fill(0.0);
    int32_t pOrder = 0, points = 0, order = 0;
    double weights[70] = {}, abscissae[70] = {};
    tava::AddFacePressureLoads(pOrder, points, weights, abscissae, order);
  }
  Vec3 Total(int32_t nodes) const {
    Vec3 t{};
    for (int32_t n = 1; n <= nodes; ++n) t = loadstest::Add(t, Force(n));
    return t;
  }
  std::vector<int32_t> List(int32_t n) const {
    return std::vector<int32_t>(tava::gLoad.FaceNodeList + 1, tava::gLoad.FaceNodeList + 1 + n);
  }
  void SetUp() override {
    LoadStateTest::SetUp();
    tava::InitIntegrationConstants();
    tava::InitFaceNodeTables();
  }
};

TEST_F(DispatchRoadTest, SolidFacesAreToldApartByTheirDistinctCorners) {
  // Face 5 (1, 2, 3, 4 | 9, 10, 11, 12) of the unit cube, q = 1 along -n = -z.
  const struct {
    const char* what;
    std::vector<int32_t> absent;  // local nodes given as 0
    std::vector<int32_t> merged;  // local nodes put on node 3
    std::vector<std::pair<int32_t, double>> shares;  // node, share of the total -1
  } cases[] = {
      {"all mid-side nodes", {}, {}, {{1, -1. / 12}, {2, -1. / 12}, {3, -1. / 12}, {4, -1. / 12}, {9, 1. / 3}, {12, 1. / 3}}},
      {"nodes 9 and 10 only", {11, 12}, {}, {{1, 1. / 12}, {2, -1. / 12}, {3, 1. / 12}, {4, .25}, {9, 1. / 3}, {10, 1. / 3}}},
      {"no mid-side node", {9, 10, 11, 12}, {}, {{1, .25}, {2, .25}, {3, .25}, {4, .25}}},
      // Node 4 on node 3 and the mid-side node of that side with it: six nodes.
      {"six-node triangle", {}, {4, 11}, {{1, 0.0}, {2, 0.0}, {3, 0.0}, {9, 1. / 3}, {10, 1. / 3}, {12, 1. / 3}}},
      {"triangle without node 12", {12}, {4, 11}, {{1, 1. / 3}, {2, 1. / 3}, {3, 1. / 3}, {9, 0.0}}},
  };
  for (const auto& c : cases) {
    std::vector<Vec3> points = kCube;
    for (const int32_t k : c.merged) points[k - 1] = points[2];
    if (!c.merged.empty()) points[11] = {0.5, 0.5, 0};  // node 12 centred on the new side 3-1
    SetNodes(points, 3);
    tava::PressureSurfaceCounts[2] = 0;
    std::vector<int32_t> nodes = Identity(20);
    for (const int32_t k : c.absent) nodes[k - 1] = 0;
    for (const int32_t k : c.merged) nodes[k - 1] = 3;
    SetElement(kSOLID, nodes);
    LoadFace(5, 4, 1.0);
    const double area = c.merged.empty() ? 1.0 : 0.5;
    const Vec3 total = Total(20);
    EXPECT_NEAR(total[2], -area, 2e-7) << c.what;
    EXPECT_NEAR(total[0], 0.0, 1e-12) << c.what;
    for (const auto& [node, share] : c.shares) EXPECT_NEAR(Force(node)[2], -share * area, 2e-7) << c.what << " node " << node;
    EXPECT_EQ(tava::PressureSurfaceCounts[2], 1);
  }
}

TEST_F(DispatchRoadTest, KeptMidSideNodesFollowTheKeptSides) {
  // Face 6 (5, 8, 7, 6 | 16, 15, 14, 13) with nodes 5 and 6 one node (and
  // node 13 with them): corners 8, 7, 6, sides 8-7, 7-6, 6-8.
  std::vector<Vec3> points = kCube;
  points[5] = points[4];
  points[12] = points[4];
  points[13] = {0.5, 0.5, 1};  // mid of 6-7, now 5-7
  SetNodes(points, 3);
  std::vector<int32_t> nodes = Identity(20);
  nodes[5] = 5;
  nodes[12] = 5;
  SetElement(kSOLID, nodes);
  LoadFace(6, 4, 2.0);
  EXPECT_EQ(List(6), (std::vector<int32_t>{8, 7, 6, 15, 14, 16}));
  // A flat triangle of area 1/2 with centred mid-side nodes: corners take nothing.
  EXPECT_NEAR(Total(20)[2], 1.0, 2e-7);  // along -n, n = -z for the top face
  for (const int32_t corner : {5, 7, 8}) EXPECT_NEAR(Force(corner)[2], 0.0, 2e-7);
  for (const int32_t mid : {14, 15, 16}) EXPECT_NEAR(Force(mid)[2], 1.0 / 3, 2e-7);
}

// Each loaded face of a closed solid: total along -n of its distinct corners.
struct FaceTotal {
  Vec3 total;
  Vec3 expected;
};

TEST_F(DispatchRoadTest, ClosedSolidsLoadEveryFaceOnOneSide) {
  // The 20-node brick, the same brick without mid-side nodes given (8 nodes),
  // and a 20-node wedge: face 3 collapsed onto the edge 3-7.
  std::vector<Vec3> wedge = kCube;
  wedge[3] = wedge[2], wedge[7] = wedge[6], wedge[10] = wedge[2], wedge[14] = wedge[6], wedge[19] = wedge[18];
  wedge[11] = {.5, .5, 0}, wedge[15] = {.5, .5, 1};  // mid-sides of the new sides 3-1 and 7-5
  std::vector<int32_t> wedgeNodes = Identity(20);
  wedgeNodes[3] = 3, wedgeNodes[7] = 7, wedgeNodes[10] = 3, wedgeNodes[14] = 7, wedgeNodes[19] = 19;
  const struct {
    const char* what;
    std::vector<Vec3> points;
    std::vector<int32_t> nodes;
  } solids[] = {
      {"20-node brick", kCube, Identity(20)},
      {"8-node brick", std::vector<Vec3>(kCube.begin(), kCube.begin() + 8), Identity(8)},
      {"20-node wedge", wedge, wedgeNodes},
  };
  for (const auto& s : solids) {
    SetNodes(s.points, 3);
    SetElement(kSOLID, s.nodes);
    Vec3 sum{};
    for (int32_t f = 1; f <= 6; ++f) {
      for (int32_t i = 1; i <= static_cast<int32_t>(s.points.size()) * 3; ++i) tava::gWork.LoadVector(i) = 0.0;
      LoadFace(f, 4, 1.0);
      const Vec3 total = Total(static_cast<int32_t>(s.points.size()));
      // Normal of the first three distinct corners of the list the kernel had.
      std::vector<Vec3> corners;
      for (int32_t p = 1; p <= 4 && corners.size() < 3; ++p) {
        const int32_t n = tava::gElement.CurrentNodes[tava::gLoad.FaceNodeList[p]];
        if (n == 0) continue;
        const Vec3 x = s.points[n - 1];
        bool seen = false;
        for (const Vec3& c : corners) seen = seen || loadstest::Norm(loadstest::Sub(c, x)) == 0.0;
        if (!seen) corners.push_back(x);
      }
      if (corners.size() == 3) {
        const Vec3 n = loadstest::Cross(loadstest::Sub(corners[1], corners[0]), loadstest::Sub(corners[2], corners[0]));
        // The load is -q A n / |n|: opposite to n, as large as the face.
        EXPECT_LT(loadstest::Dot(total, n), 0.0) << s.what << " face " << f;
        EXPECT_NEAR(loadstest::Norm(loadstest::Cross(total, n)), 0.0, 1e-6) << s.what << " face " << f;
      }
      sum = loadstest::Add(sum, total);
    }
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(sum[i], 0.0, 1e-6) << s.what;
  }
}

TEST_F(DispatchRoadTest, TetrahedronFacesLoadOneSide) {
  const std::vector<Vec3> p = {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {0, 0, 2}, {1, 0, 0}, {1, 1, 0},
                               {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {0, 1, 1}};
  for (const int32_t kind : {kTETRA4, kTETRA10}) {
    const int32_t n = kind == kTETRA4 ? 4 : 10;
    SetNodes(std::vector<Vec3>(p.begin(), p.begin() + n), 3);
    SetElement(kind, Identity(n));
    for (int32_t f = 1; f <= 4; ++f) LoadFace(f, 4, 3.0);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(Total(n)[i], 0.0, 1e-5) << kind;
    // The bottom face z = 0 (face 1: 1, 3, 2, normal -z): a load along +z of 3 x 2.
    if (kind == kTETRA10) {
      for (int32_t corner = 1; corner <= 4; ++corner) EXPECT_NEAR(loadstest::Norm(Force(corner)), 0.0, 1e-5);
    }
  }
}

TEST_F(DispatchRoadTest, NineNodeShellFaceCollapsedToSixKeepsItsSide) {
  std::vector<Vec3> p;
  const double r[9] = {1, -1, -1, 1, 0, -1, 0, 1, 0}, s[9] = {1, 1, -1, -1, 1, 0, -1, 0, 0};
  for (int k = 0; k < 9; ++k) p.push_back({r[k], s[k], 0});
  for (const int32_t face : {5, 6}) {
    for (const bool collapsed : {false, true}) {
      std::vector<Vec3> q = p;
      std::vector<int32_t> nodes = Identity(9);
      if (collapsed) {
        // Node 4 onto node 3 with the mid-side node 7 of that side.
        q[3] = q[2], q[6] = q[2];
        nodes[3] = 3, nodes[6] = 3;
        q[7] = {0, 0, 0};  // node 8 the mid-side of the new side 3-1
        q[8] = {-1. / 3, 1. / 3, 0};
      }
      SetNodes(q, 6);
      SetElement(kSHELL9, nodes);
      LoadFace(face, 4, 1.0);
      const double area = collapsed ? 2.0 : 4.0;
      EXPECT_NEAR(Total(9)[2], face == 5 ? -area : area, 1e-6) << face << " " << collapsed;
    }
  }
}

TEST_F(DispatchRoadTest, FourNodeShellWithoutNodeFourHasTriangleEdges) {
  SetNodes({{0, 0, 0}, {2, 0, 0}, {0, 2, 0}}, 6);
  SetElement(kSHELL4, {1, 2, 3, 0});
  tava::gElement.CurrentRealConstants[1] = 1.0f;
  // Edge 3 runs from node 3 to node 1 (the triangle's third edge): along -y
  // at x = 0, pushed in-plane towards the centre (+x).
  LoadFace(3, 4, 1.0);
  EXPECT_EQ(List(3), (std::vector<int32_t>{3, 1, 2}));
  EXPECT_NEAR(Force(3)[0], 1.0, 1e-12);
  EXPECT_NEAR(Force(1)[0], 1.0, 1e-12);
  for (int32_t n = 1; n <= 3; ++n)
    for (int j = 1; j <= 6; ++j) EXPECT_TRUE(std::isfinite(LoadStateTest::Load(n, j)));
}

}  // namespace
