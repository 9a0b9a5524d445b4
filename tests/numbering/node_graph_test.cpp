// The node graph file .GP1 of solver-file passes: the sequential node
// numbers, the DOF codes after the restraint merge, the node weights against
// a recount of what touches each node, and the node groups that coupled sets
// carry along chains in either key order.
#include <gtest/gtest.h>

#include <map>

#include "numbering/numbering_fixture.h"
#include "testkit/meshes.h"
#include "testkit/output_readers.h"

namespace {

std::vector<int32_t> Block(const std::vector<int32_t>& file, int32_t first, int32_t count) {
  if (static_cast<int32_t>(file.size()) < first + count) return {};
  return std::vector<int32_t>(file.begin() + first, file.begin() + first + count);
}

TEST(NodeGraph, PresentNodesAreNumberedInOrderBesideTheirCodes) {
  testkit::ModelBuilder b;
  for (const int32_t n : {1, 2, 5}) b.AddNode(n, n, 0.0, 0.0);
  b.AddMaterial(1, 2.0e11f, 0.3f, 7800.0f);
  b.AddGroup(1, 8);
  b.AddElement(1, 1, {1, 2});
  b.AddElement(2, 1, {2, 5});
  b.AddRestraint(5, 11);
  numtest::PassSetup setup;
  setup.SolverFileMode = 3;  // neither weights nor groups
  const numtest::Numbering r = numtest::NumberModel(b, setup);
  const std::vector<int32_t> file = testkit::ReadRawInts(r.Stem + ".GP1");
  EXPECT_EQ(file, (std::vector<int32_t>{1, 2, 0, 0, 3, 111, 111, 0, 0, 122}));
}

// Weights of solver-file kind 2: 1 per element at the node, 2 per coupled
// member, point-constraint node, equation term and bond node, 1 per node-list
// entry (mode 3), doubled on request.
TEST(NodeGraph, WeightsCountWhatTouchesEachNode) {
  testkit::ModelBuilder b;
  testkit::AddPlate(b, 3, 2, 3.0, 2.0);  // nodes 1 .. 12, elements 1 .. 6
  b.AddMaterial(1, 2.0e11f, 0.3f, 7800.0f);
  b.AddRestraint(1, 111111);
  b.AddCoupledSet(1, 1, 3, {2, 6, 10});
  b.AddPointConstraint(1, 1, 1, 1, {7});
  b.AddConstraintEquation(2, 1, 0.0f, {{3, 1, 1.0f}, {7, 2, -1.0f}});
  b.AddBondCoupling(1, 1, 12, {11, 8});
  b.SetMasInt(5, 23, 3);
  b.AddNodeList(1, {4, 4, 9});
  for (const int32_t doubled : {0, 1}) {
    SCOPED_TRACE(doubled);
    b.SetMasInt(5, 32, doubled);
    std::map<int32_t, int32_t> weight;
    for (int32_t e = 1; e <= b.HighestElement(); ++e)
      for (const int32_t n : b.ElementNodes(e)) weight[n] += 1;
    for (const int32_t n : {2, 6, 10, 7, 3, 7, 12, 11, 8}) weight[n] += 2;
    for (const int32_t n : {4, 4, 9}) weight[n] += 1;
    numtest::PassSetup setup;
    setup.SolverFileMode = 2;
    const numtest::Numbering r = numtest::NumberModel(b, setup);
    const std::vector<int32_t> file = testkit::ReadRawInts(r.Stem + ".GP1");
    ASSERT_EQ(file.size(), 36u);
    for (int32_t n = 1; n <= 12; ++n) EXPECT_EQ(file[static_cast<size_t>(24 + n - 1)], weight[n] * (doubled + 1)) << n;
  }
}

// Groups of solver-file kind 1: a restrained node's system + 1, spread from
// a set's first member along chains of sets in either key order; an equation
// gives its untouched term nodes its system + 1.
TEST(NodeGraph, GroupsTravelAlongChainsOfSetsInEitherKeyOrder) {
  for (const bool reversed : {false, true}) {
    SCOPED_TRACE(reversed);
    testkit::ModelBuilder b;
    for (int32_t n = 1; n <= 10; ++n) b.AddNode(n, n, 0.0, 0.0);
    b.AddMaterial(1, 2.0e11f, 0.3f, 7800.0f);
    b.AddGroup(1, 8);
    for (int32_t e = 1; e <= 9; ++e) b.AddElement(e, 1, {e, e + 1});
    b.AddRestraint(3, 111);
    b.AddRestraint(1, 1, {}, 4);
    b.AddCoupledSet(reversed ? 3 : 1, 1, 1, {3, 8});
    b.AddCoupledSet(reversed ? 1 : 3, 2, 1, {8, 9});
    b.AddConstraintEquation(2, 1, 0.0f, {{5, 1, 1.0f}, {9, 1, 1.0f}}, 2);
    numtest::PassSetup setup;
    setup.SolverFileMode = 1;
    const numtest::Numbering r = numtest::NumberModel(b, setup);
    const std::vector<int32_t> file = testkit::ReadRawInts(r.Stem + ".GP1");
    EXPECT_EQ(Block(file, 20, 10), (std::vector<int32_t>{5, 0, 1, 0, 3, 0, 0, 1, 1, 0}));
    // Elements at a restrained or coupled node are flagged.
    EXPECT_EQ(Block(file, 30, 9), (std::vector<int32_t>{1, 1, 1, 0, 0, 0, 1, 1, 1}));
    // A set whose first member is restrained on its DOF keeps that DOF of its
    // members for the reaction; the set of the higher key writes last.
    EXPECT_EQ(Block(file, 10, 10)[7], reversed ? 113 : 111);
    EXPECT_EQ(Block(file, 10, 10)[2], 223);  // restrained, its coupled DOF kept
  }
}

}  // namespace
