// Face pressure dispatch: one table of (kind, nodes, face) against the node
// list, the columns assembled and the counter raised, with the repairs for
// tetrahedron faces 5 and 6 and stale node lists; closure of a hexahedron
// with warped faces and of a tetrahedron under unit pressure on every face.
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "loads_fixture.h"
#include "run/run.h"

namespace {

using loadstest::Add;
using loadstest::Cross;
using loadstest::LoadStateTest;
using loadstest::Scale;
using loadstest::Sub;
using loadstest::Vec3;

// Fixture that tells which element columns the dispatcher assembles without checking the size of
// the forces: Dispatch plants traces, the dispatcher runs, and LoadedNodes reads the result back
// from LoadVector. Dispatch does not clear LoadVector, so a test that calls it twice must clear
// the vector in between if it wants only the second face.
class DispatchTest : public LoadStateTest {
 protected:
  void SetUp() override {
    LoadStateTest::SetUp();
    tava::InitFaceNodeTables();
    std::vector<Vec3> points;
    // The 21 nodes lie on a twisted cubic, where no three points are collinear and no four
    // coplanar. Distinct nodes therefore give no face of zero area, and a degenerate face arises
    // only where a row repeats a node.
    for (int i = 1; i <= 21; ++i) points.push_back({1.0 * i, 0.5 * i * i, 0.1 * i * i * i});
    SetNodes(points, 6);
  }
  // Runs the dispatcher on a face whose ElementLoad holds ones, so that the
  // columns it assembles show in LoadVector even where a kernel leaves them
  // (the element has thickness 1 for the kernels that use one).
  void Dispatch(int32_t face, int32_t direction = 4) {
    tava::gLoad.LoadFace = face;
    tava::gLoad.LoadDirection = direction;
    tava::gLoad.LoadMagnitude = 1.0;
    tava::gLoad.ElementLoad.Fill(1.0);
    // 7 is a valid local node number, so an entry the dispatcher fails to clear shows up as 7
    // where the table expects 0. This also holds for rows that load nothing: their lists must
    // still come back empty.
    for (int32_t& p : tava::gLoad.FaceNodeList) p = 7;  // stale entries of an earlier face
    int32_t order = 0, points = 0, faceOrder = 0;
    double w[70] = {}, a[70] = {};
    tava::AddFacePressureLoads(order, points, w, a, faceOrder);
  }
  // Global nodes with a nonzero entry in at least one of their six degrees of freedom. The
  // comparison with 0.0 is exact, which works because untouched entries keep the exact zero the
  // vector was filled with.
  std::set<int32_t> LoadedNodes() const {
    std::set<int32_t> s;
    for (int32_t n = 1; n <= tava::gModel.HighestNode; ++n)
      for (int32_t j = 1; j <= 6; ++j)
        if (Load(n, j) != 0.0) s.insert(n);
    return s;
  }
};

// Each row is checked three ways: the node list left behind, the one counter that rises, and the
// set of global nodes that received load.
TEST_F(DispatchTest, TableOfFamiliesFacesNodeListsAndCounters) {
  const std::vector<int32_t> six = {1, 2, 3, 4, 5, 6}, eight = {1, 2, 3, 4, 5, 6, 7, 8};
  const std::vector<int32_t> nine = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  std::vector<int32_t> twenty;
  for (int i = 1; i <= 20; ++i) twenty.push_back(i);
  std::vector<int32_t> cornersOnly = eight;
  // The vector keeps its twenty entries with zeros for the mid-side nodes, so the element is still
  // a 20-node brick whose mid-side nodes are absent, not an eight-node one.
  cornersOnly.resize(20, 0);
  const std::vector<int32_t> ten = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  // 20-node bricks: mid-side nodes 9 and 10 only on face 5; nodes 3 and 4
  // one node with the mid-side node 11 of that side; nodes 5 and 6 one node
  // with their mid-side node 13.
  std::vector<int32_t> twoMidSides = twenty, collapsedBottom = twenty, wedgeTop = twenty;
  // Indices here are zero-based while node lists count from 1: [10] and [11] are local nodes 11
  // and 12.
  twoMidSides[10] = twoMidSides[11] = 0;
  collapsedBottom[3] = collapsedBottom[10] = 3;
  wedgeTop[5] = wedgeTop[12] = 5;
  const std::vector<int32_t> nineWithoutCentre = {1, 2, 3, 4, 5, 6, 7, 8, 0};
  // The list holds local node numbers, while nodes maps them to global ones. The list and columns
  // may differ in length: a shell edge can list further corners after its two loaded nodes, and a
  // shell with node 4 absent lists three nodes but counts four columns.
  const struct Row {
    const char* what;
    int32_t kind;
    std::vector<int32_t> nodes;
    int32_t face;
    int32_t groupWord2;
    std::vector<int32_t> list;  // FaceNodeList 1 .. 9
    int32_t family;             // counter raised, 0 none
    int32_t columns;            // entries assembled
  } rows[] = {
      {"truss", tava::kTRUSS2D, {1, 2}, 1, 0, {}, 0, 0},
      {"triangle edge 4 does not exist", tava::kTRIANG, six, 4, 0, {}, 0, 0},
      {"triangle edge 3", tava::kTRIANG, six, 3, 0, {3, 1, 6}, 1, 3},
      {"plane edge 5 does not exist", tava::kPLANE2D, eight, 5, 0, {}, 0, 0},
      {"plane edge 4", tava::kPLANE2D, eight, 4, 0, {4, 1, 8}, 1, 3},
      {"beam", tava::kBEAM3D, {1, 2, 3}, 2, 0, {1, 2}, 3, 2},
      {"axisymmetric shell", tava::kSHELLAX, {1, 2}, 1, 0, {1, 2}, 5, 2},
      {"three-node shell face 4: counted only", tava::kSHELL3, {1, 2, 3}, 4, 0, {}, 4, 0},
      {"three-node shell edge 2", tava::kSHELL3, {1, 2, 3}, 2, 0, {2, 3, 1}, 4, 2},
      {"three-node shell face 6", tava::kSHELL3T, {1, 2, 3}, 6, 0, {3, 2, 1}, 4, 3},
      {"four-node shell face 6", tava::kSHELL4, {1, 2, 3, 4}, 6, 0, {4, 3, 2, 1}, 4, 4},
      {"four-node shell face 6, node 4 absent", tava::kSHELL4, {1, 2, 3, 0}, 6, 0, {3, 2, 1}, 4, 4},
      {"four-node shell edge 1, nodes 3 and 4 one node", tava::kSHELL4, {1, 2, 3, 3}, 1, 0, {1, 2, 3}, 4, 2},
      {"four-node shell edge 4, nodes 3 and 4 one node", tava::kSHELL4L, {1, 2, 3, 3}, 4, 0, {1, 2, 3}, 4, 2},
      {"four-node shell edge 3", tava::kSHELL4C, {1, 2, 3, 4}, 3, 0, {3, 4, 1, 2}, 4, 2},
      {"six-node shell face 5", tava::kSHELL6, six, 5, 0, {1, 3, 2, 6, 5, 4}, 4, 6},
      {"six-node shell edge 3", tava::kSHELL6T, six, 3, 0, {3, 1, 6}, 4, 3},
      {"six-node shell face 4: counted only", tava::kSHELL6L, six, 4, 0, {}, 4, 0},
      {"nine-node shell face 5", tava::kSHELL9L, nine, 5, 0, nine, 4, 9},
      {"nine-node shell face 6, eight nodes", tava::kSHELL9, nine, 6, 1, {1, 4, 3, 2, 8, 7, 6, 5, 9}, 4, 8},
      {"nine-node shell collapsed edge", tava::kSHELL9, {1, 1, 3, 4, 5, 6, 7, 8, 9}, 1, 0, {}, 4, 0},
      {"brick face 5, nodes 3 and 4 one node", tava::kSOLID, {1, 2, 3, 3, 5, 6, 7, 8}, 5, 0, {1, 2, 3}, 2, 3},
      {"brick face 6", tava::kSOLIDL, eight, 6, 0, {5, 8, 7, 6}, 2, 4},
      {"20-node brick face 1", tava::kSOLID, twenty, 1, 0, {1, 5, 6, 2, 17, 13, 18, 9}, 2, 8},
      {"20-node brick face 2, corners only", tava::kSOLIDPZ, cornersOnly, 2, 0, {2, 6, 7, 3}, 2, 4},
      {"20-node brick face 5, mid-side nodes 9 and 10 only", tava::kSOLID, twoMidSides, 5, 0,
       {1, 2, 3, 4, 9, 10, 11, 12}, 2, 8},
      {"20-node brick face 5 collapsed to six nodes", tava::kSOLID, collapsedBottom, 5, 0, {1, 2, 3, 9, 10, 12}, 2, 6},
      {"20-node wedge face 6 without its corner 1", tava::kSOLID, wedgeTop, 6, 0, {8, 7, 6, 15, 14, 16}, 2, 6},
      {"four-node shell edge 3, node 4 absent", tava::kSHELL4, {1, 2, 3, 0}, 3, 0, {3, 1, 2}, 4, 2},
      {"nine-node shell face 5 without centre node", tava::kSHELL9, nineWithoutCentre, 5, 0, nine, 4, 8},
      {"tetrahedron face 5 does not exist", tava::kTETRA4, {1, 2, 3, 4}, 5, 0, {}, 0, 0},
      {"tetrahedron face 6 does not exist", tava::kTETRA4R, {1, 2, 3, 4}, 6, 0, {}, 0, 0},
      {"tetrahedron face 2", tava::kTETRA4, {1, 2, 3, 4}, 2, 0, {1, 2, 4}, 2, 3},
      {"ten-node tetrahedron of 4 nodes, face 1", tava::kTETRA10, {1, 2, 3, 4}, 1, 0, {1, 3, 2}, 2, 3},
      {"ten-node tetrahedron face 3", tava::kTETRA10, ten, 3, 0, {2, 4, 3, 9, 10, 6, 1}, 2, 6},
  };
  for (const Row& r : rows) {
    SetElement(r.kind, r.nodes, {r.groupWord2, 0, 0, 0, 0, 0, 0});
    tava::gElement.CurrentRealConstants[1] = 1.0f;
    if (r.kind == tava::kSHELL4L) {  // one layer of thickness 1
      tava::gElement.CurrentGroupWords[2] = 1;
      tava::gElement.CurrentRealConstants[3] = 1.0f;
    }
    tava::gWork.LoadVector.Fill(0.0);
    int32_t before[6];
    // The counters keep running from row to row, so each row is judged by the difference from this
    // copy.
    std::copy(std::begin(tava::PressureSurfaceCounts), std::end(tava::PressureSurfaceCounts), before);
    Dispatch(r.face);
    // Entries past the end of the row's list must be 0, so the truss row, with an empty list,
    // requires nine zeros.
    for (int32_t p = 1; p <= 9; ++p) {
      const int32_t expected = p <= static_cast<int32_t>(r.list.size()) ? r.list[static_cast<size_t>(p - 1)] : 0;
      EXPECT_EQ(tava::gLoad.FaceNodeList[p], expected) << r.what << ", entry " << p;
    }
    for (int32_t k = 1; k <= 5; ++k)
      EXPECT_EQ(tava::PressureSurfaceCounts[k] - before[k], k == r.family ? 1 : 0) << r.what << ", counter " << k;
    std::set<int32_t> expectedNodes;
    // Only the first columns entries carry load, and absent nodes drop out. For the brick with
    // mid-side nodes 9 and 10 only, the list 1, 2, 3, 4, 9, 10, 11, 12 gives the global nodes 1,
    // 2, 3, 4, 9, 10. For the wedge on face 6, local node 6 maps to global node 5. The min guards
    // the rows whose list is shorter than columns.
    for (int32_t p = 1; p <= std::min<int32_t>(r.columns, static_cast<int32_t>(r.list.size())); ++p) {
      const int32_t local = r.list[static_cast<size_t>(p - 1)];
      if (local > 0 && r.nodes[static_cast<size_t>(local - 1)] > 0) expectedNodes.insert(r.nodes[static_cast<size_t>(local - 1)]);
    }
    // Comparing whole sets catches a node loaded by mistake as well as one left out.
    EXPECT_EQ(LoadedNodes(), expectedNodes) << r.what;
  }
}

TEST_F(DispatchTest, BeamFaceSetsTheEndForceFlagAndBadDirectionsLoadNothing) {
  SetElement(tava::kBEAM2D, {1, 2, 3});
  Dispatch(1);
  EXPECT_EQ(tava::gLoad.EndForceFlag, 1);
  SetElement(tava::kSHELL4, {1, 2, 3, 4});
  tava::gWork.LoadVector.Fill(0.0);
  const int32_t before = tava::PressureSurfaceCounts[4];
  // Face 5 is valid for this shell, so the direction alone must stop the load. The counter is read
  // once before the loop, so the four calls together may not raise it.
  for (const int32_t direction : {0, 5, 9, -1}) Dispatch(5, direction);
  EXPECT_EQ(tava::PressureSurfaceCounts[4], before);
  EXPECT_TRUE(LoadedNodes().empty());
}

// A nonzero pOrder makes the dispatcher look up the face's p-code: LoadElement 2 and face 1 lead
// to ElementFaces(4, 2), which holds 25, and EntryPCodes(25) holds the code. In the cases, code 23
// gives face order 3 with 6 points and code 25 gives order 5 with 16 points, while 27, 20 and 0
// end with order -1 and no points.
TEST_F(DispatchTest, TenNodeTetrahedronOfAPPassTakesTheRuleOfItsFaceOrder) {
  SetElement(tava::kTETRA10, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  tava::gLoad.LoadElement = 2;
  tava::gNumbering.ElementFaces.Allocate(4, 2);
  tava::gNumbering.EntryPCodes.Allocate(30);
  tava::gNumbering.ElementFaces(4, 2) = 25;  // face 1 (opposite vertex 4) is entry 25
  const struct {
    int32_t code, faceOrder, points;
  } cases[] = {{23, 3, 6}, {25, 5, 16}, {27, -1, 0}, {20, -1, 0}, {0, -1, 0}};
  for (const auto& c : cases) {
    tava::gNumbering.EntryPCodes(25) = c.code;
    tava::gLoad.LoadFace = 1;
    tava::gLoad.LoadDirection = 4;
    tava::gLoad.LoadMagnitude = 1.0;
    // Reset for each case, so that an order or point count accepted for one code cannot pass as
    // the result of the next.
    int32_t pOrder = 2, points = 0, faceOrder = -1;
    double w[70] = {}, a[70] = {};
    tava::AddFacePressureLoads(pOrder, points, w, a, faceOrder);
    EXPECT_EQ(faceOrder, c.faceOrder) << c.code;
    EXPECT_EQ(points, c.points) << c.code;
    // After the six nodes of the face, entry 7 names the vertex opposite to it, here 4. It is
    // expected for the rejected codes too.
    EXPECT_EQ(tava::gLoad.FaceNodeList[7], 4);
  }
  // A face entry of 0 reads no p-code.
  tava::gNumbering.ElementFaces(4, 2) = 0;
  // LoadFace, LoadDirection and LoadMagnitude still hold the values of the last case; only the
  // face entry has changed.
  int32_t pOrder = 1, points = 0, faceOrder = -1;
  double w[70] = {}, a[70] = {};
  tava::AddFacePressureLoads(pOrder, points, w, a, faceOrder);
  EXPECT_EQ(faceOrder, -1);
}

// A loaded face's forces: the dispatcher on a clean ElementLoad.
void PressFace(int32_t face) {
  tava::gLoad.LoadFace = face;
  tava::gLoad.LoadDirection = 4;
  tava::gLoad.LoadMagnitude = 1.0;
  // Zeros, unlike the ones in Dispatch, because here the sizes of the forces are compared with
  // areas and a leftover column value would be added to them.
  tava::gLoad.ElementLoad.Fill(0.0);
  int32_t order = 0, points = 0, faceOrder = 0;
  double w[70] = {}, a[70] = {};
  tava::AddFacePressureLoads(order, points, w, a, faceOrder);
}

// Checks forces by value. CheckClosure uses the local numbers of the face list directly as indices
// into points, so the caller must first set these same points as nodes 1 to n and list the
// element's nodes in that order.
class ClosureTest : public LoadStateTest {
 protected:
  void SetUp() override {
    LoadStateTest::SetUp();
    tava::InitFaceNodeTables();
  }
  // Every face loaded: total force and moment about the origin, and each
  // face against -p times the vector area of its node order.
  void CheckClosure(const std::vector<Vec3>& points, int32_t faces) {
    Vec3 force{0, 0, 0}, moment{0, 0, 0};
    for (int32_t f = 1; f <= faces; ++f) {
      // Cleared per face, so that the forces read below belong to this face alone.
      tava::gWork.LoadVector.Fill(0.0);
      PressFace(f);
      const int32_t* list = tava::gLoad.FaceNodeList;
      // An empty fourth entry marks a triangle. This holds for elements with corner nodes only,
      // since a mid-side node would otherwise take entry 4 of a triangular face.
      const int32_t corners = list[4] == 0 ? 3 : 4;
      const Vec3 p1 = points[static_cast<size_t>(list[1] - 1)], p2 = points[static_cast<size_t>(list[2] - 1)];
      const Vec3 p3 = points[static_cast<size_t>(list[3] - 1)];
      // Half the cross product of the diagonals is the vector area of a quadrilateral even when it
      // is warped, whichever diagonal splits it. For the unit square (0,0), (1,0), (1,1), (0,1) it
      // is (1,1,0) x (-1,1,0) / 2 = (0,0,1), so the expected force is (0,0,-1).
      const Vec3 area = corners == 3 ? Scale(Cross(Sub(p2, p1), Sub(p3, p1)), 0.5)
                                     : Scale(Cross(Sub(p3, p1), Sub(points[static_cast<size_t>(list[4] - 1)], p2)), 0.5);
      Vec3 faceForce{0, 0, 0};
      for (size_t n = 1; n <= points.size(); ++n) {
        const Vec3 fn = Force(static_cast<int32_t>(n));
        faceForce = Add(faceForce, fn);
        moment = Add(moment, Cross(points[n - 1], fn));
      }
      // The check per face is needed besides the balance: if the sign were reversed on all faces,
      // the totals would still vanish.
      for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(faceForce[i], -area[i], 1e-6) << "face " << f;
      force = Add(force, faceForce);
    }
    // Uniform pressure on a closed surface has no resultant force or moment. The moment also tests
    // how a face's force is shared among its corners, which the force sum cannot show.
    for (size_t i = 0; i < 3; ++i) {
      EXPECT_NEAR(force[i], 0.0, 1e-6);
      EXPECT_NEAR(moment[i], 0.0, 1e-5);
    }
  }
};

TEST_F(ClosureTest, WarpedHexahedronAndTetrahedronAreInBalance) {
  std::mt19937 rng(21);
  std::uniform_real_distribution<double> u(-0.2, 0.2);
  const Vec3 cube[8] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
  for (int trial = 0; trial < 20; ++trial) {
    std::vector<Vec3> points;
    // Corners move independently by up to 0.2 per coordinate, which generally takes the four
    // corners of a face out of one plane. Neighbours stay at least 0.6 apart along their edge, so
    // no edge collapses.
    for (const Vec3& c : cube) points.push_back({c[0] + u(rng) + 2, c[1] + u(rng) - 1, c[2] + u(rng) + 0.5});
    SetNodes(points, 3);
    SetElement(tava::kSOLID, {1, 2, 3, 4, 5, 6, 7, 8});
    CheckClosure(points, 6);
    // Corner 1 of the hexahedron and its three neighbours. SetNodes renumbers them 1 to 4 and
    // replaces the hexahedron's nodes, so the hexahedron must be checked first.
    const std::vector<Vec3> tetra = {points[0], points[1], points[3], points[4]};
    SetNodes(tetra, 3);
    SetElement(tava::kTETRA4, {1, 2, 3, 4});
    CheckClosure(tetra, 4);
  }
}

}  // namespace

namespace {

// These are globals that outlive a single test or pass, so the test first gives them nonzero
// values (counters 11 to 15) and then requires InitRunState to clear them, along with the end
// force flag and the face node list.
TEST(PressureSurfaceCounts, EveryPassStartsThemAtZero) {
  for (int32_t k = 1; k <= 5; ++k) tava::PressureSurfaceCounts[k] = 10 + k;
  tava::gLoad.EndForceFlag = 1;
  tava::gLoad.FaceNodeList[3] = 9;
  tava::InitRunState();
  for (int32_t k = 1; k <= 5; ++k) EXPECT_EQ(tava::PressureSurfaceCounts[k], 0) << k;
  EXPECT_EQ(tava::gLoad.EndForceFlag, 0);
  EXPECT_EQ(tava::gLoad.FaceNodeList[3], 0);
}

}  // namespace
