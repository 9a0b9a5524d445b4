// Element load assembly: the columns of ElementLoad into node-by-DOF and
// equation order, absent nodes and empty entries, the rotation left in
// ElementLoad, the asymmetric arrays only where they were made, and the
// inertia loads of a mass matrix summed against the total mass.
#include <gtest/gtest.h>

#include <random>

#include "loads_fixture.h"

namespace {

using loadstest::LoadStateTest;

class AssemblyTest : public LoadStateTest {
 protected:
  void FillColumns(int32_t n) {
    for (int32_t p = 1; p <= n; ++p)
      for (int32_t j = 1; j <= 6; ++j) tava::gLoad.ElementLoad(j, p) = 10.0 * p + j;
  }
};

TEST_F(AssemblyTest, AddsTheFirstDofPerNodeRowsOfEachColumn) {
  for (const int32_t dof : {2, 3, 6}) {
    SetNodes({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, dof);
    // Local node 2 is absent; entry 4 is empty (0) and its column must not count.
    SetElement(tava::kSHELL4, {3, 0, 1, 4});
    tava::gLoad = tava::LoadDescriptionBlock{};
    FillColumns(4);
    const int32_t list[5] = {0, 1, 2, 3, 0};
    std::copy(list, list + 5, tava::gLoad.FaceNodeList);
    int32_t n = 4;
    tava::AssembleElementLoad(n);
    for (int32_t j = 1; j <= dof; ++j) {
      EXPECT_EQ(Load(3, j), 10.0 + j) << dof;  // column 1 to local node 1 = node 3
      EXPECT_EQ(Load(1, j), 30.0 + j) << dof;  // column 3 to local node 3 = node 1
      EXPECT_EQ(Load(2, j), 0.0) << dof;
      EXPECT_EQ(Load(4, j), 0.0) << dof;       // entry 4 is 0: no stale column
    }
    EXPECT_EQ(tava::gWork.LoadVector.size(), 4 * dof);
  }
}

TEST_F(AssemblyTest, ReferenceSystemLeavesTheColumnsRotated) {
  SetNodes({{0, 0, 0}, {1, 0, 0}}, 6);
  SetSystems({1}, {{{0, -1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0}}});
  tava::gModel.ReferenceSystemNumber = 1;
  SetElement(tava::kBEAM3D, {1, 2});
  tava::gLoad.ElementLoad(1, 1) = 5.0;  // global x
  tava::gLoad.FaceNodeList[1] = 1;
  int32_t n = 1;
  tava::AssembleElementLoad(n);
  EXPECT_DOUBLE_EQ(tava::gLoad.ElementLoad(1, 1), 0.0);
  EXPECT_DOUBLE_EQ(tava::gLoad.ElementLoad(2, 1), -5.0);
  EXPECT_DOUBLE_EQ(Load(1, 2), -5.0);
}

TEST_F(AssemblyTest, PassWithPElementsAddsAtFreeEquationsOnly) {
  SetNodes({{0, 0, 0}, {1, 0, 0}}, 3);
  tava::gNumbering.EquationNumbers.Allocate(6, 2);
  // Node 1: equations 2, 0, 7 (7 above the base of 5); node 2: 4, -1, 5.
  const int32_t numbers[2][3] = {{2, 0, 7}, {4, -1, 5}};
  for (int n = 1; n <= 2; ++n)
    for (int j = 1; j <= 3; ++j) tava::gNumbering.EquationNumbers(j, n) = numbers[n - 1][j - 1];
  tava::gStart.RestrainedIdBase = 5;
  tava::gWork.LoadVector.Allocate(5);
  tava::gLoad.AssemblyPOrder = 2;
  SetElement(tava::kTETRA10, {1, 2});
  FillColumns(2);
  tava::gLoad.FaceNodeList[1] = 1;
  tava::gLoad.FaceNodeList[2] = 2;
  int32_t n = 2;
  tava::AssembleElementLoad(n);
  const double expected[5] = {0, 11, 0, 21, 23};
  for (int q = 1; q <= 5; ++q) EXPECT_EQ(tava::gWork.LoadVector(q), expected[q - 1]) << q;
}

TEST_F(AssemblyTest, AsymmetricArraysTakeTheFaceSetWhereTheyWereMade) {
  SetNodes({{0, 0, 0}, {1, 0, 0}}, 2);
  tava::gNumbering.EquationNumbers.Allocate(6, 2);
  tava::gNumbering.EquationNumbers(1, 1) = 1;
  tava::gNumbering.EquationNumbers(2, 1) = -2;
  tava::gNumbering.EquationNumbers(1, 2) = 3;
  tava::gNumbering.EquationNumbers(2, 2) = 9;  // above the base: not a free equation
  tava::gStart.RestrainedIdBase = 4;
  SetElement(tava::kPLANE2D, {1, 2});
  FillColumns(2);
  tava::gLoad.FaceNodeList[1] = 1;
  tava::gLoad.FaceNodeList[2] = 2;
  int32_t n = 2;
  // Without arrays (or outside the load-case builder) nothing is written.
  tava::gLoad.AsymmetricAssembly = 1;
  tava::AssembleElementLoad(n);
  tava::gLoad.AsymmetricPressureLoads.Allocate(4);
  tava::gLoad.AsymmetricPressureSets.Allocate(4);
  tava::gLoad.AsymmetricAssembly = 0;
  tava::AssembleElementLoad(n);
  EXPECT_EQ(tava::gLoad.AsymmetricPressureLoads(1), 0.0);
  tava::gLoad.AsymmetricAssembly = 1;
  tava::gLoad.AsymmetricSet = 3;
  tava::AssembleElementLoad(n);
  EXPECT_EQ(tava::gLoad.AsymmetricPressureLoads(1), 11.0);
  EXPECT_EQ(tava::gLoad.AsymmetricPressureLoads(2), 12.0);
  EXPECT_EQ(tava::gLoad.AsymmetricPressureLoads(3), 21.0);
  EXPECT_EQ(tava::gLoad.AsymmetricPressureLoads(4), 0.0);
  EXPECT_EQ(tava::gLoad.AsymmetricPressureSets(1), 3);
  EXPECT_EQ(tava::gLoad.AsymmetricPressureSets(2), 3);
  EXPECT_EQ(tava::gLoad.AsymmetricPressureSets(4), 0);
  EXPECT_EQ(Load(1, 1), 33.0);  // three assemblies of column 1
}

// Without the asymmetric part, columns go straight into the node-ordered
// vector; the same sums as component by component, also for a vector that
// ends inside a node's run and a node past the model.
TEST_F(AssemblyTest, NodeOrderedColumnsMatchTheComponentPathBitForBit) {
  std::mt19937 random(19);
  std::uniform_real_distribution<double> value(-1.0, 1.0);
  for (const bool shortVector : {false, true}) {
    double sums[2][18] = {};
    for (const int32_t asymmetric : {0, 1}) {
      SetNodes({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, 6);
      if (shortVector) tava::gWork.LoadVector.Allocate(15);
      SetElement(tava::kSHELL4, {3, 1, 2, 9});
      tava::gLoad.AsymmetricAssembly = asymmetric;  // no asymmetric arrays made: they take nothing
      random.seed(19);
      for (int pass = 0; pass < 3; ++pass) {
        for (int32_t p = 1; p <= 4; ++p)
          for (int32_t j = 1; j <= 6; ++j) tava::gLoad.ElementLoad(j, p) = value(random);
        const int32_t list[5] = {0, 1, 2, 3, 4};
        std::copy(list, list + 5, tava::gLoad.FaceNodeList);
        int32_t n = 4;
        tava::AssembleElementLoad(n);
      }
      for (int64_t q = 1; q <= tava::gWork.LoadVector.size(); ++q) sums[asymmetric][q - 1] = tava::gWork.LoadVector(q);
      tava::gLoad.AsymmetricAssembly = 0;
    }
    for (int q = 0; q < 18; ++q) EXPECT_EQ(sums[0][q], sums[1][q]) << q << " " << shortVector;
    EXPECT_NE(sums[0][0], 0.0);
  }
}

TEST_F(AssemblyTest, InertiaOfATwoNodeMassUnderGravity) {
  SetNodes({{0, 0, 0}, {1, 0, 0}}, 6);
  tava::gLoad.NodalBodyAccelerations.Allocate(3, 2);
  for (int n = 1; n <= 2; ++n) tava::gLoad.NodalBodyAccelerations(2, n) = -9.81;
  SetElement(tava::kBEAM3D, {1, 2});
  const double m[3] = {2, 1, 2};
  int32_t components = 3, n = 2;
  tava::AssembleInertiaLoad(components, n, m);
  EXPECT_NEAR(Load(1, 2), -29.43, 1e-12);
  EXPECT_NEAR(Load(2, 2), -29.43, 1e-12);
  EXPECT_EQ(Load(1, 1), 0.0);
  EXPECT_EQ(Load(1, 4), 0.0);
  // Node 2 absent: M(1,2) and M(2,2) add nothing anywhere.
  tava::gWork.LoadVector.Fill(0.0);
  SetElement(tava::kBEAM3D, {1, 0});
  tava::AssembleInertiaLoad(components, n, m);
  EXPECT_NEAR(Load(1, 2), -19.62, 1e-12);
  EXPECT_EQ(Load(2, 2), 0.0);
}

TEST_F(AssemblyTest, InertiaSummedOverNodesIsTheAccelerationTimesTheTotalMass) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> u(0.1, 2.0);
  SetNodes({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}}, 3);
  const double a[3] = {1.5, -9.81, 0.25};
  tava::gLoad.NodalBodyAccelerations.Allocate(3, 5);
  for (int n = 1; n <= 5; ++n)
    for (int i = 1; i <= 3; ++i) tava::gLoad.NodalBodyAccelerations(i, n) = a[i - 1];
  SetElement(tava::kSOLID, {5, 2, 3, 1});
  std::vector<double> m;
  double total = 0.0;
  for (int k = 1; k <= 4; ++k)
    for (int l = k; l <= 4; ++l) {
      m.push_back(u(rng));
      total += (k == l ? 1.0 : 2.0) * m.back();
    }
  int32_t components = 3, n = 4;
  tava::AssembleInertiaLoad(components, n, m.data());
  for (int i = 1; i <= 3; ++i) {
    double sum = 0.0;
    for (int node = 1; node <= 5; ++node) sum += Load(node, i);
    EXPECT_NEAR(sum, a[i - 1] * total, 1e-12) << i;
  }
  EXPECT_EQ(Load(4, 1), 0.0);
  // Lumped masses: (k - 1) x components + i, only translations up to DofPerNode.
  tava::gWork.LoadVector.Fill(0.0);
  const double lumped[6] = {1, 2, 3, 4, 5, 6};
  components = 3;
  n = 2;
  tava::AssembleLumpedInertiaLoad(components, n, lumped);
  EXPECT_DOUBLE_EQ(Load(5, 1), 1 * 1.5);
  EXPECT_DOUBLE_EQ(Load(5, 2), 2 * -9.81);
  EXPECT_DOUBLE_EQ(Load(2, 3), 6 * 0.25);
}

// The eight-node matrix under three components takes a path of its own: it
// gives the same bits as the general one, here the same matrix bordered by a
// ninth entry that is absent (its row adds nothing), with a node listed twice.
TEST_F(AssemblyTest, EightNodeInertiaMatchesTheGeneralPathBitForBit) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> u(-2.0, 2.0);
  std::vector<loadstest::Vec3> points;
  for (int n = 1; n <= 10; ++n) points.push_back({u(rng), u(rng), u(rng)});
  auto run = [&](int32_t count, const std::vector<double>& m) {
    SetNodes(points, 3);
    tava::gLoad.NodalBodyAccelerations.Allocate(3, 10);
    std::mt19937 arng(5);
    for (int n = 1; n <= 10; ++n)
      for (int i = 1; i <= 3; ++i) tava::gLoad.NodalBodyAccelerations(i, n) = u(arng);
    std::vector<int32_t> nodes{3, 7, 1, 9, 2, 10, 5, 3};
    if (count == 9) nodes.push_back(0);
    SetElement(tava::kSOLID, nodes);
    int32_t components = 3, n = count;
    tava::AssembleInertiaLoad(components, n, m.data());
    std::vector<double> loads;
    for (int node = 1; node <= 10; ++node)
      for (int j = 1; j <= 3; ++j) loads.push_back(Load(node, j));
    return loads;
  };
  std::vector<double> m8, m9;
  for (int k = 1; k <= 9; ++k)
    for (int l = k; l <= 9; ++l) {
      m9.push_back(u(rng));
      if (l <= 8) m8.push_back(m9.back());
    }
  const std::vector<double> fast = run(8, m8), general = run(9, m9);
  for (size_t i = 0; i < fast.size(); ++i) EXPECT_EQ(fast[i], general[i]) << i;
  EXPECT_NE(fast[0], 0.0);
}

}  // namespace
