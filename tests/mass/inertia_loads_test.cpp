// Body accelerations of a load case and the element inertia loads through
// the kind dispatch, on test-kit models loaded from their files: the
// accelerations of gravity and rigid rotation, with and without a reference
// system; nodal loads that sum to mass x acceleration; the node lists that
// the dispatch reduces (collapsed shells, nine-node shells), lumped masses,
// and what takes no load at all.
#include <algorithm>
#include <cmath>

#include "inertia_fixture.h"
#include "loads/loads.h"
#include "run/run_options.h"

namespace {

using masstest::InertiaTest;
using tava::gLoad;
using tava::gModel;

double Acceleration(int32_t n, int32_t i) { return gLoad.NodalBodyAccelerations(i, n); }

TEST_F(InertiaTest, AccelerationsOfGravityAndRotation) {
  b_.AddNode(1, 3, 0, 0);
  b_.AddNode(2, 0, 0, 0);
  b_.AddNode(4, 1, 2, 3);  // node slot 3 has no node
  b_.AddGroup(1, tava::kTRUSS3D);
  b_.AddElement(1, 1, {1, 2});
  b_.AddMaterial(1, 1, 0.3f, 1);
  // case 1: gravity; 2: OMEGA; 3: DOMEGA; 4: rotation without any vector;
  // 5: gravity and OMEGA.
  SetInertiaVector(1, tava::kLinearAcceleration, 0, -9.81f, 0);
  SetInertiaVector(2, tava::kAngularVelocity, 0, 0, 2);
  SetInertiaVector(3, tava::kAngularAcceleration, 0, 0, 1);
  SetInertiaVector(4, tava::kInertialFrameOrigin, 0, 0, 0);
  SetInertiaVector(5, tava::kLinearAcceleration, 0, -9.81f, 0);
  SetInertiaVector(5, tava::kAngularVelocity, 0, 0, 2);
  Open("accelerations");
  const struct {
    int32_t lc, code, node;
    double x, y, z;
  } cases[] = {
      {1, 1, 1, 0, -9.81, 0}, {1, 1, 3, 0, -9.81, 0},   // every slot, a slot without node too
      {1, 10, 1, 0, 0, 0},                               // the rotation switch alone reads no gravity
      {2, 10, 1, 12, 0, 0},   {2, 10, 2, 0, 0, 0},       // outward, none on the axis
      {3, 10, 1, 0, -3, 0},   {4, 10, 4, 0, 0, 0},
      {5, 11, 1, 12, -9.81, 0}, {5, 1, 1, 0, -9.81, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("case " + std::to_string(c.lc) + " code " + std::to_string(c.code) + " node " +
                 std::to_string(c.node));
    int32_t lc = c.lc, code = c.code;
    tava::ComputeNodalBodyAccelerations(lc, code);
    ASSERT_EQ(gLoad.NodalBodyAccelerations.columns(), gModel.HighestNode);
    EXPECT_NEAR(Acceleration(c.node, 1), c.x, 1e-5);
    EXPECT_NEAR(Acceleration(c.node, 2), c.y, 1e-5);
    EXPECT_NEAR(Acceleration(c.node, 3), c.z, 1e-5);
  }
}

// A reference system with axes (0, 1, 0), (-1, 0, 0), (0, 0, 1) and origin
// (1, 0, 0): vectors turn into its axes, the inertial frame's origin and the
// nodes are taken as points in it.
TEST_F(InertiaTest, AccelerationsInTheReferenceSystem) {
  b_.AddNode(1, 1, 0, 0);  // the reference system's origin
  b_.AddNode(2, 1, 2, 3);  // the inertial origin: (2, 0, 3) in the reference system
  b_.AddGroup(1, tava::kTRUSS3D);
  b_.AddElement(1, 1, {1, 2});
  b_.AddMaterial(1, 1, 0.3f, 1);
  b_.AddCoordinateSystem(1, 1, {0, -1, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0});
  SetInertiaVector(1, tava::kLinearAcceleration, 0, -9.81f, 0);
  SetInertiaVector(1, tava::kGlobalAngularAcceleration, 1, 0, 0);  // (0, -1, 0) in the reference axes
  SetInertiaVector(1, tava::kInertialFrameOrigin, 1, 2, 3);
  Open("reference");
  gModel.ReferenceSystemNumber = 1;
  int32_t lc = 1, code = 11;
  tava::ComputeNodalBodyAccelerations(lc, code);
  // Node 1 at p = 0: d = -(2, 0, 3); DCOMEGA x d = (0, -1, 0) x (-2, 0, -3) = (3, 0, -2).
  EXPECT_NEAR(Acceleration(1, 1), -9.81 - 3.0, 1e-5);
  EXPECT_NEAR(Acceleration(1, 2), 0.0, 1e-5);
  EXPECT_NEAR(Acceleration(1, 3), 2.0, 1e-5);
  // Node 2 at the inertial origin: gravity alone.
  EXPECT_NEAR(Acceleration(2, 1), -9.81, 1e-5);
  EXPECT_NEAR(Acceleration(2, 2), 0.0, 1e-5);
  EXPECT_NEAR(Acceleration(2, 3), 0.0, 1e-5);
}

TEST_F(InertiaTest, TrussAndLumpedMass) {
  b_.AddNode(1, 0, 0, 0);
  b_.AddNode(2, 2, 0, 0);
  b_.AddNode(3, 5, 5, 5);
  b_.AddGroup(1, tava::kTRUSS3D);
  b_.AddGroup(2, tava::kMASS);
  b_.AddMaterial(1, 1, 0.3f, 3);
  b_.AddRealConstants(1, {0.5f});
  b_.AddRealConstants(2, {2, 2, 0});
  b_.AddElement(1, 1, {1, 2}, {1, 1});
  b_.AddElement(2, 2, {3}, {1, 2});
  SetInertiaVector(1, tava::kLinearAcceleration, 1, -9.81f, 1);
  Open("truss");
  LoadAllElements();
  // The truss of mass 3: (1, 0.5, 1) x g at each end.
  EXPECT_NEAR(Load(1, 2), -14.715, 1e-5);
  EXPECT_NEAR(Load(2, 2), -14.715, 1e-5);
  // The point mass takes its own mass per direction.
  EXPECT_NEAR(Load(3, 1), 2.0, 1e-6);
  EXPECT_NEAR(Load(3, 2), -19.62, 1e-5);
  EXPECT_NEAR(Load(3, 3), 0.0, 1e-12);
}

// A mixed model of solids and shells: under uniform gravity each element's
// loads sum to its weight, so the whole load sums to the model's weight.
TEST_F(InertiaTest, LoadsSumToTheWeight) {
  // A unit cube brick, a TETRA4 and a TETRA10 of volume 1/6, a SHELL4 of
  // area 2 and a SHELL6 of area 1, densities 2 and 3, thickness 0.1.
  const double corners[8][3] = {{1, 1, 1}, {0, 1, 1}, {0, 0, 1}, {1, 0, 1}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}, {1, 0, 0}};
  for (int k = 0; k < 8; ++k) b_.AddNode(k + 1, corners[k][0], corners[k][1], corners[k][2]);
  b_.AddNode(11, 10, 0, 0), b_.AddNode(12, 11, 0, 0), b_.AddNode(13, 10, 1, 0), b_.AddNode(14, 10, 0, 1);
  b_.AddNode(15, 10.5, 0, 0), b_.AddNode(16, 10.5, 0.5, 0), b_.AddNode(17, 10, 0.5, 0);
  b_.AddNode(18, 10, 0, 0.5), b_.AddNode(19, 10.5, 0, 0.5), b_.AddNode(20, 10, 0.5, 0.5);
  b_.AddNode(21, 20, 0, 0), b_.AddNode(22, 22, 0, 0), b_.AddNode(23, 22, 1, 0), b_.AddNode(24, 20, 1, 0);
  b_.AddNode(25, 21, 0, 0), b_.AddNode(26, 21, 0.5, 0), b_.AddNode(27, 20, 0.5, 0);
  b_.AddGroup(1, tava::kSOLID);
  b_.AddGroup(2, tava::kTETRA4);
  b_.AddGroup(3, tava::kTETRA10);
  b_.AddGroup(4, tava::kSHELL4);
  b_.AddGroup(5, tava::kSHELL6);
  b_.AddMaterial(1, 1, 0.3f, 2);
  b_.AddMaterial(2, 1, 0.3f, 3);
  b_.AddRealConstants(1, {0.1f});
  b_.AddElement(1, 1, {1, 2, 3, 4, 5, 6, 7, 8}, {1, 0});
  b_.AddElement(2, 2, {11, 12, 13, 14}, {2, 0});
  b_.AddElement(3, 3, {11, 12, 13, 14, 15, 16, 17, 18, 19, 20}, {2, 0});
  b_.AddElement(4, 4, {21, 22, 23, 24}, {1, 1});
  b_.AddElement(5, 5, {21, 22, 24, 25, 26, 27}, {2, 1});
  SetInertiaVector(1, tava::kLinearAcceleration, 0, 0, -9.81f);
  Open("weight");
  LoadAllElements();
  const double weight = 9.81 * (2.0 * 1.0 + 3.0 / 6 + 3.0 / 6 + 2.0 * 0.1 * 2 + 3.0 * 0.1 * 1.0);
  EXPECT_NEAR(LoadSum(3), -weight, 1e-5 * weight);
  EXPECT_NEAR(LoadSum(1), 0.0, 1e-9);
  // The brick's corners an eighth of its weight each.
  for (int32_t n = 1; n <= 8; ++n) EXPECT_NEAR(Load(n, 3), -9.81 * 2 / 8, 1e-5);
}

// Node lists that the dispatch reduces or refuses, by the loads they give:
// the sum of the Z loads over the element's nodes, and which nodes get one.
TEST_F(InertiaTest, ReducedAndRefusedNodeLists) {
  // A flat 2 x 2 square of nine nodes (SHELL9 order), density 1,
  // thickness 1: a full shell weighs 4, each triangle half of it.
  const double at[9][2] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}, {0, 1}, {-1, 0}, {0, -1}, {1, 0}, {0, 0}};
  for (int k = 0; k < 9; ++k) b_.AddNode(k + 1, at[k][0], at[k][1], 0);
  b_.AddNode(11, 0, 0, 0);  // the middle of the diagonals
  b_.AddGroup(1, tava::kSHELL9);
  b_.AddGroup(2, tava::kSHELL9, {1});  // eight nodes
  b_.AddGroup(3, tava::kSHELL4);
  b_.AddGroup(4, tava::kSHELL6);
  b_.AddMaterial(1, 1, 0.3f, 1);
  b_.AddRealConstants(1, {1.0f});
  const struct {
    const char* Name;
    int32_t Group;
    std::vector<int32_t> Nodes;
    double Weight;            // sum of the loads, per unit gravity
    std::vector<int32_t> Loaded;  // nodes that get a load
  } cases[] = {
      {"nine nodes", 1, {1, 2, 3, 4, 5, 6, 7, 8, 9}, 4.0, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {"eight nodes by the option", 2, {1, 2, 3, 4, 5, 6, 7, 8, 9}, 4.0, {1, 2, 3, 4, 5, 6, 7, 8}},
      {"eight nodes, centre absent", 1, {1, 2, 3, 4, 5, 6, 7, 8, 0}, 4.0, {1, 2, 3, 4, 5, 6, 7, 8}},
      // Corner 4 on corner 3: triangle 1, 2, 3 with mid-sides 5, 6 and node 11
      // (mid-side 8 on the diagonal), node 7 equal to corner 3 dropped.
      {"six distinct nodes, corner 4 on corner 3", 1, {1, 2, 3, 3, 5, 6, 3, 11, 0}, 2.0, {1, 2, 3, 5, 6, 11}},
      // Corner 1 on corner 4: corners 2, 3, 4, mid-sides 11 (side 4-2), 6, 7.
      {"six distinct nodes, corner 1 on corner 4", 1, {4, 2, 3, 4, 11, 6, 7, 4, 0}, 2.0, {2, 3, 4, 11, 6, 7}},
      {"two distinct corners", 1, {1, 1, 3, 3, 5, 6, 7, 8, 9}, 0.0, {}},
      {"four corners and two mid-sides", 1, {1, 2, 3, 4, 5, 0, 7, 0, 9}, 0.0, {}},
      {"three corners and two mid-sides", 1, {1, 2, 3, 3, 5, 6, 0, 0, 0}, 0.0, {}},
      {"SHELL4 with nodes 3 and 4 equal", 3, {1, 2, 3, 3}, 2.0, {1, 2, 3}},
      {"SHELL4 with node 4 absent", 3, {1, 2, 3, 0}, 2.0, {1, 2, 3}},
      {"SHELL6 without a mid-side node", 4, {1, 2, 3, 5, 6, 0}, 2.0, {1, 2, 3}},
  };
  int32_t e = 0;
  for (const auto& c : cases) b_.AddElement(++e, c.Group, c.Nodes, {1, 1});
  SetInertiaVector(1, tava::kLinearAcceleration, 0, 0, -1);
  Open("reduced");
  int32_t lc = 1, code = 1, order = 0;
  tava::ComputeNodalBodyAccelerations(lc, code);
  e = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    tava::gWork.LoadVector.Fill(0.0);
    ++e;
    tava::AddElementInertiaLoads(order, e);
    EXPECT_NEAR(LoadSum(3), -c.Weight, 1e-6);
    for (int32_t n = 1; n <= gModel.HighestNode; ++n) {
      const bool loaded = std::find(c.Loaded.begin(), c.Loaded.end(), n) != c.Loaded.end();
      if (!loaded) {
        EXPECT_EQ(Load(n, 3), 0.0) << "node " << n;
      }
    }
    // A triangle's corners take nothing, its mid-sides a third of its weight.
    if (c.Weight == 2.0 && c.Loaded.size() == 6) {
      for (size_t k = 3; k < 6; ++k) EXPECT_NEAR(Load(c.Loaded[k], 3), -2.0 / 3, 1e-6);
    }
  }
}

// The current element is fetched afresh after the dispatch changed it.
TEST_F(InertiaTest, ChangedElementsAreFetchedAfresh) {
  b_.AddNode(1, 1, 0, 0), b_.AddNode(2, 2, 0, 0), b_.AddNode(3, 2, 1, 0), b_.AddNode(4, 1, 1, 0);
  b_.AddNode(5, 1.5, 0, 0), b_.AddNode(6, 2, 0.5, 0), b_.AddNode(7, 1.5, 1, 0), b_.AddNode(8, 1, 0.5, 0);
  b_.AddGroup(1, tava::kSHELL4);
  b_.AddGroup(2, tava::kSHELL9);
  b_.AddMaterial(1, 1, 0.3f, 1);
  b_.AddRealConstants(1, {1.0f});
  b_.AddElement(1, 1, {1, 2, 3, 4}, {1, 1});
  b_.AddElement(2, 2, {1, 2, 3, 3, 5, 6, 3, 8, 0}, {1, 1});
  b_.AddCoordinateSystem(1, 1, {1, 0, 0, 0, 1, 0, 0, 0, 1, 5, 5, 5});
  SetInertiaVector(1, tava::kLinearAcceleration, 0, 0, -1);
  Open("refetch");
  int32_t lc = 1, code = 1, order = 0, e = 1;
  tava::ComputeNodalBodyAccelerations(lc, code);
  tava::AddElementInertiaLoads(order, e);
  EXPECT_EQ(tava::gElement.LastFetchedElement, 1);  // unchanged: kept
  e = 2;
  tava::AddElementInertiaLoads(order, e);
  EXPECT_EQ(tava::gElement.LastFetchedElement, 0);  // reduced to a triangle
  gModel.ReferenceSystemNumber = 1;
  e = 1;
  tava::AddElementInertiaLoads(order, e);
  EXPECT_EQ(tava::gElement.LastFetchedElement, 0);  // coordinates converted
  ASSERT_EQ(tava::FetchElement(e, tava::kFetchWithCoordinates), 0);
  EXPECT_EQ(tava::gElement.CurrentCoordinates[1][1], 1.0);
}

TEST_F(InertiaTest, NoLoadsInPassesWithPElementsOrWithoutDensity) {
  b_.AddNode(1, 0, 0, 0), b_.AddNode(2, 1, 0, 0), b_.AddNode(3, 0, 1, 0), b_.AddNode(4, 0, 0, 1);
  b_.AddGroup(1, tava::kTETRA4);
  b_.AddMaterial(1, 1, 0.3f, 6);
  b_.AddMaterial(3, 1, 0.3f, 6);
  b_.AddElement(1, 1, {1, 2, 3, 4}, {1, 0});
  b_.AddElement(2, 1, {1, 2, 3, 4}, {2, 0});  // material 2 not loaded
  SetInertiaVector(1, tava::kLinearAcceleration, 0, 0, -1);
  Open("porder");
  LoadAllElements(1, /*order=*/2);
  EXPECT_EQ(LoadSum(3), 0.0);
  int32_t order = 0, e = 2;
  tava::AddElementInertiaLoads(order, e);
  EXPECT_EQ(LoadSum(3), 0.0);
  e = 1;
  tava::AddElementInertiaLoads(order, e);
  EXPECT_NEAR(LoadSum(3), -1.0, 1e-6);
  EXPECT_NEAR(Load(1, 3), -0.25, 1e-6);
}

// A nine-node shell whose boundary nodes are distinct but lie on one line
// has no tangent plane: the run stops with message 2524.
TEST_F(InertiaTest, CollapsedNineNodeShellStopsTheRun) {
  for (int k = 1; k <= 9; ++k) b_.AddNode(k, k, 0, 0);
  b_.AddGroup(1, tava::kSHELL9);
  b_.AddMaterial(1, 1, 0.3f, 1);
  b_.AddRealConstants(1, {1.0f});
  b_.AddElement(1, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9}, {1, 1});
  SetInertiaVector(1, tava::kLinearAcceleration, 0, 0, -1);
  Open("collapsed");
  EXPECT_EXIT(LoadAllElements(), testing::ExitedWithCode(1), "message 2524");
}

}  // namespace

namespace {

// Plane elements: a three-entry PLANE2D as a quadrilateral with node 4 on
// node 3, a PLANE2D of six entries with the eight-node matrix, a TRIANG; in
// plane stress with thickness 0.5 and in an axisymmetric group, where the
// loads sum to density x area x mean radius (per radian).
TEST_F(InertiaTest, PlaneElementsCarryTheirWholeWeight) {
  b_.AddNode(1, 1, 0, 0), b_.AddNode(2, 3, 0, 0), b_.AddNode(3, 3, 2, 0), b_.AddNode(4, 1, 2, 0);
  b_.AddNode(5, 2, 2, 0), b_.AddNode(6, 1, 1, 0);
  b_.AddGroup(1, tava::kPLANE2D);
  b_.AddGroup(2, tava::kTRIANG);
  b_.AddGroup(3, tava::kPLANE2D, {0, 0, 1});  // axisymmetric
  b_.AddMaterial(1, 1, 0.3f, 4);
  b_.AddRealConstants(1, {0.5f});
  b_.AddElement(1, 1, {1, 2, 3}, {1, 1});                 // triangle 1-2-3: area 2
  b_.AddElement(2, 1, {3, 4, 1, 2, 5, 6}, {1, 1});        // the square, mid-sides 5 (3-4) and 6 (4-1)
  b_.AddElement(3, 2, {1, 2, 4}, {1, 1});                 // area 2
  b_.AddElement(4, 3, {1, 2, 3, 4}, {1, 1});              // the square about the y axis
  b_.AddElement(5, 1, {1, 2, 3, 0}, {1, 1});              // node 4 absent: the triangle 1-2-3
  SetInertiaVector(1, tava::kLinearAcceleration, 0, -1, 0);
  Open("plane");
  ASSERT_EQ(gModel.DofPerNode, 2);
  int32_t lc = 1, code = 1, order = 0;
  tava::ComputeNodalBodyAccelerations(lc, code);
  const double weights[] = {4 * 0.5 * 2, 4 * 0.5 * 4, 4 * 0.5 * 2, 4 * 4 * 2.0, 4 * 0.5 * 2};
  for (int32_t e = 1; e <= 5; ++e) {
    SCOPED_TRACE("element " + std::to_string(e));
    tava::gWork.LoadVector.Fill(0.0);
    tava::AddElementInertiaLoads(order, e);
    EXPECT_NEAR(LoadSum(2), -weights[e - 1], 1e-5);
    EXPECT_NEAR(LoadSum(1), 0.0, 1e-9);
  }
  // The collapsed quadrilateral's fourth node is node 3 itself: nodes 4 to
  // 6 take nothing from element 1.
  tava::gWork.LoadVector.Fill(0.0);
  int32_t e = 1;
  tava::AddElementInertiaLoads(order, e);
  for (int32_t n = 4; n <= 6; ++n) EXPECT_EQ(Load(n, 2), 0.0);
  EXPECT_EQ(tava::gElement.LastFetchedElement, 0);
}

}  // namespace

namespace {

// A TETRA10 without all of its mid-edge nodes is loaded as the four-node
// tetrahedron: a quarter of its weight at each corner.
TEST_F(InertiaTest, TenNodeTetrahedraWithoutTheirMidEdgeNodes) {
  b_.AddNode(1, 0, 0, 0), b_.AddNode(2, 1, 0, 0), b_.AddNode(3, 0, 1, 0), b_.AddNode(4, 0, 0, 1);
  b_.AddNode(5, 0.5, 0, 0);
  b_.AddGroup(1, tava::kTETRA10);
  b_.AddMaterial(1, 1, 0.3f, 6);
  b_.AddElement(1, 1, {1, 2, 3, 4}, {1, 0});
  b_.AddElement(2, 1, {1, 2, 3, 4, 5, 0, 0, 0, 0, 0}, {1, 0});
  SetInertiaVector(1, tava::kLinearAcceleration, 0, 0, -1);
  Open("tetra10");
  int32_t lc = 1, code = 1, order = 0;
  tava::ComputeNodalBodyAccelerations(lc, code);
  for (int32_t e = 1; e <= 2; ++e) {
    SCOPED_TRACE("element " + std::to_string(e));
    tava::gWork.LoadVector.Fill(0.0);
    tava::AddElementInertiaLoads(order, e);
    for (int32_t n = 1; n <= 4; ++n) EXPECT_NEAR(Load(n, 3), -0.25, 1e-6);
    EXPECT_EQ(Load(5, 3), 0.0);
  }
}

}  // namespace
