// Equation numbering of nonlinear passes, in this process: small models
// worked out by hand (statuses through their slots, counters, used curves,
// per-curve records), the error lines of bad curves and of values without a
// curve, restraints of DOFs the model does not hold, extra nodes, coupled
// chains, and the invariants of every case.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "numbering/nonlinear_fixture.h"
#include "testkit/model_builder.h"

namespace {

using numtest::NonlinearNumbering;
using numtest::NumberNonlinearModel;
using numtest::SharedSlots;
using testkit::ModelBuilder;

constexpr int32_t kTruss3d = 8;
constexpr int32_t kBeam3d = 4;

// n nodes on the x axis joined by TRUSS3D (or BEAM3D) elements, kind 4.
ModelBuilder Chain(int32_t n, int32_t type = kTruss3d) {
  ModelBuilder b;
  for (int32_t i = 1; i <= n; ++i) b.AddNode(i, i - 1.0, 0.0, 0.0);
  b.AddGroup(1, type);
  b.AddMaterial(1, 2.0e11f, 0.3f, 7800.0f);
  b.AddRealConstants(1, {0.01f, 1.0e-5f, 1.0e-5f, 1.0e-5f});
  ModelBuilder::ElementSets sets;
  sets.RealSet = 1;
  for (int32_t i = 1; i < n; ++i) b.AddElement(i, 1, {i, i + 1}, sets);
  b.SetOption("AnalysisTypeOption", 4);
  return b;
}

void Keep(ModelBuilder& b) { b.SetOption("SolverFileModeOption", 1); }

std::array<int32_t, 6> SlotsOf(const NonlinearNumbering& r, int32_t n) {
  std::array<int32_t, 6> s{};
  for (int32_t k = 1; k <= 6; ++k) s[static_cast<size_t>(k - 1)] = r.Slot(n, k);
  return s;
}

size_t LinesWith(const NonlinearNumbering& r, const std::string& text) {
  size_t n = 0;
  for (const std::string& line : r.ReportLines) n += line.find(text) != std::string::npos ? 1 : 0;
  return n;
}

TEST(NonlinearNumbering, SmallModelsNumberAsWorkedOutByHand) {
  using Slots = std::array<int32_t, 6>;
  struct Expect {
    int32_t Node;
    Slots Numbers;
  };
  struct Case {
    const char* What;
    NonlinearNumbering Numbered;  // the model, numbered
    std::vector<Expect> Nodes;
    int32_t Total, PrescribedEquations, Kept, PrescribedValues, LocalRestraints, LocalCurves;
    std::vector<int32_t> Curves;                  // curves marked in CurveUsedTable
    std::vector<std::vector<float>> Records;      // one per used curve
    SharedSlots Shared;
    int32_t CoupledNodes = 0, LocalCoupledSets = 0;
  };
  std::vector<Case> cases;
  {
    // Word 111, restraint 111, values (0, 0, 0.01), curve 5 on DOF 3:
    // statuses 2, 2, 4.
    ModelBuilder b = Chain(2);
    b.AddRestraint(1, 111, {0.0f, 0.0f, 0.01f});
    b.SetRestraintCurves(1, {0, 0, 5, 0, 0, 0});
    cases.push_back({"curve 5 on DOF 3", NumberNonlinearModel(b), {{1, {0, 0, -1, 0, 0, 0}}, {2, {2, 3, 4, 0, 0, 0}}}, 4, 0, 0, 1, 0, 0,
                     {5}, {{0.01f}}, {}});
    // The same under the keep flag: statuses 3, 3, 3.
    Keep(b);
    cases.push_back({"kept", NumberNonlinearModel(b), {{1, {-1, -2, -3, 0, 0, 0}}, {2, {4, 5, 6, 0, 0, 0}}}, 6, 2, 3, 3, 0, 0, {5},
                     {{0.0f, 0.0f, 0.01f}}, {}});
  }
  {
    // Local system 2: translations 4, 1, 1 become 888 (node 2), 2, 1, 1
    // become 666 (node 3); a global node beside them takes the only position.
    ModelBuilder b = Chain(4);
    b.AddCoordinateSystem(2, 1, {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0});
    b.AddRestraint(2, 1, {0.02f}, 2);
    b.SetRestraintCurves(2, {3, 0, 0, 0, 0, 0});
    b.AddRestraint(3, 1, {}, 2);
    b.AddRestraint(4, 100, {0.0f, 0.0f, -0.5f});
    b.SetRestraintCurves(4, {0, 0, 3, 0, 0, 0});
    cases.push_back({"local triads",
                     NumberNonlinearModel(b),
                     {{1, {1, 2, 3, 0, 0, 0}}, {2, {4, 5, 6, 0, 0, 0}}, {3, {7, 8, 9, 0, 0, 0}}, {4, {10, 11, -12, 0, 0, 0}}},
                     12, 0, 0, 1, 1 + 3, 1, {3}, {{-0.5f}}, {}});
  }
  {
    // Sets (10, 11, 12) and (13, 10) on DOF 1: all on node 13's equation.
    ModelBuilder b = Chain(13);
    b.AddCoupledSet(1, 1, 1, {10, 11, 12});
    b.AddCoupledSet(3, 2, 1, {13, 10});
    // Nodes 10 .. 12 lose DOF 1 before the numbering: 13's x is the 34th DOF.
    cases.push_back({"coupled chain",
                     NumberNonlinearModel(b),
                     {{9, {25, 26, 27, 0, 0, 0}},
                      {10, {34, 28, 29, 0, 0, 0}},
                      {11, {34, 30, 31, 0, 0, 0}},
                      {12, {34, 32, 33, 0, 0, 0}},
                      {13, {34, 35, 36, 0, 0, 0}}},
                     36, 0, 0, 0, 0, 0, {}, {}, {{10, 1}, {11, 1}, {12, 1}}, 5, 0});
  }
  {
    // A set in local system 3 is counted and not applied.
    ModelBuilder b = Chain(3);
    b.AddCoupledSet(1, 1, 1, {2, 3}, 3);
    cases.push_back({"local set", NumberNonlinearModel(b), {{2, {4, 5, 6, 0, 0, 0}}, {3, {7, 8, 9, 0, 0, 0}}}, 9, 0, 0, 0, 0, 0, {}, {}, {}, 0, 1});
  }
  {
    // Curves 3 and 7: node 4 DOF 1 (0.5 on curve 3), node 9 DOF 2 (-1.0 on
    // curve 7), both global.
    ModelBuilder b = Chain(9);
    b.AddRestraint(4, 1, {0.5f});
    b.SetRestraintCurves(4, {3, 0, 0, 0, 0, 0});
    b.AddRestraint(9, 10, {0.0f, -1.0f});
    b.SetRestraintCurves(9, {0, 7, 0, 0, 0, 0});
    cases.push_back({"two curves", NumberNonlinearModel(b), {{4, {-10, 11, 12, 0, 0, 0}}, {9, {25, -26, 27, 0, 0, 0}}}, 27, 0, 0, 2, 0, 0,
                     {3, 7}, {{0.5f, 0.0f}, {0.0f, -1.0f}}, {}});
  }
  {
    // A curve in an extra restraint set marks its curve and prescribes the
    // DOF; the records take the curve of set 1 only, so the value stays 0.
    ModelBuilder b = Chain(2);
    b.AddRestraint(1, 1, {0.3f});
    b.AddRestraintSet(1, 0, 100, {0.0f, 0.0f, 0.4f}, {0, 0, 6, 0, 0, 0});
    b.SetRestraintCurves(1, {2, 0, 0, 0, 0, 0});
    // The extra set gives the node system 1: a local-system node.
    cases.push_back({"extra set", NumberNonlinearModel(b), {{1, {1, 2, 3, 0, 0, 0}}, {2, {4, 5, 6, 0, 0, 0}}}, 6, 0, 0, 0, 2, 2, {2, 6}, {}, {}});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    const NonlinearNumbering& r = c.Numbered;
    ASSERT_GT(r.HighestNode, 0);
    for (const Expect& e : c.Nodes) EXPECT_EQ(SlotsOf(r, e.Node), e.Numbers) << "node " << e.Node;
    EXPECT_EQ(r.EquationTotal, c.Total);
    EXPECT_EQ(r.PrescribedEquationCount, c.PrescribedEquations);
    EXPECT_EQ(r.KeptRestraintCount, c.Kept);
    EXPECT_EQ(r.PrescribedValueCount, c.PrescribedValues);
    EXPECT_EQ(r.LocalSystemRestraintCount, c.LocalRestraints);
    EXPECT_EQ(r.LocalSystemCurveCount, c.LocalCurves);
    EXPECT_EQ(r.CoupledNodeTotal, c.CoupledNodes);
    EXPECT_EQ(r.LocalCoupledSetCount, c.LocalCoupledSets);
    std::vector<int32_t> marked;
    for (int32_t t = 1; t <= 100; ++t)
      if (r.CurveUsedTable[static_cast<size_t>(t)] != 0) marked.push_back(t);
    EXPECT_EQ(marked, c.Curves);
    EXPECT_EQ(r.CurveRecords, c.Records);
    for (const std::string& line : r.ReportLines) ADD_FAILURE() << line;
    EXPECT_EQ(numtest::CheckNonlinearInvariants(r, c.Shared), "");
  }
}

// Curves 0, 101 and -1 on values that need one: each DOF is restrained at 0
// with a line that names node and DOF, and 101 never reaches CurveUsedTable.
TEST(NonlinearNumbering, BadCurvesAndValuesWithoutCurvesAreRestrainedAtZero) {
  for (const bool keep : {false, true}) {
    SCOPED_TRACE(keep ? "keep flag" : "no keep flag");
    ModelBuilder b = Chain(2);
    if (keep) Keep(b);
    b.AddRestraint(1, 111, {0.5f, 0.5f, 0.5f});
    b.SetRestraintCurves(1, {0, 101, -1, 0, 0, 0});
    b.AddRestraint(2, 1, {0.25f});
    b.AddRestraintSet(2, 0, 1, {0.25f}, {200, 0, 0, 0, 0, 0});
    const NonlinearNumbering r = NumberNonlinearModel(b);
    ASSERT_GT(r.HighestNode, 0);
    const int32_t s = keep ? -1 : 0;
    EXPECT_EQ(SlotsOf(r, 1), (std::array<int32_t, 6>{s, 2 * s, 3 * s, 0, 0, 0}));
    for (int32_t t = 1; t <= 100; ++t) EXPECT_EQ(r.CurveUsedTable[static_cast<size_t>(t)], 0) << t;
    EXPECT_EQ(r.PrescribedValueCount, keep ? 3 : 0);
    EXPECT_EQ(r.PrescribedEquationCount, keep ? 3 : 0);
    EXPECT_EQ(LinesWith(r, "has no time curve; the DOF is restrained at 0"), 4u);
    EXPECT_EQ(LinesWith(r, "***ERROR Node        1, DOF 2, restraint set 1: time curve        101 is not 1 to 100"), 1u);
    EXPECT_EQ(LinesWith(r, "***ERROR Node        1, DOF 3, restraint set 1: time curve         -1 is not 1 to 100"), 1u);
    EXPECT_EQ(LinesWith(r, "***ERROR Node        2, DOF 1, restraint set 2: time curve        200 is not 1 to 100"), 1u);
    EXPECT_EQ(LinesWith(r, "***ERROR Node        1, DOF 1: prescribed value"), 1u);
    EXPECT_EQ(numtest::CheckNonlinearInvariants(r), "");
  }
}

// A 3-DOF model whose .MSH nodes (no element) carry all six DOFs: node 3
// restrained 111111 with values on DOFs 4 .. 6, which the model does not hold
// and which read as 0 (not as node 4's values); node 4 prescribed on curve 6.
TEST(NonlinearNumbering, RestraintsOfDofsAboveTheModelsReadAsZero) {
  for (const bool keep : {false, true}) {
    SCOPED_TRACE(keep ? "keep flag" : "no keep flag");
    ModelBuilder b = Chain(2);
    b.AddNode(3, 5.0, 0.0, 0.0);
    b.AddNode(4, 6.0, 0.0, 0.0);
    b.AddMeshNodeList(401, {3, 4});
    b.AddRestraint(3, 111111, {0.0f, 0.0f, 0.0f, 0.7f, 0.7f, 0.7f});
    b.SetRestraintCurves(3, {0, 0, 0, 5, 5, 5});
    b.AddRestraint(4, 111, {0.7f, 0.7f, 0.7f});
    b.SetRestraintCurves(4, {6, 6, 6, 0, 0, 0});
    if (keep) Keep(b);
    const NonlinearNumbering r = NumberNonlinearModel(b);
    ASSERT_EQ(r.DofPerNode, 3);
    EXPECT_EQ(r.Words[3], keep ? 333333 : 222222);
    EXPECT_EQ(r.Words[4], keep ? 111333 : 111444);
    EXPECT_EQ(r.PrescribedValueCount, keep ? 6 + 3 : 3);
    EXPECT_EQ(r.CurveUsedTable[5], 0);
    EXPECT_EQ(r.CurveUsedTable[6], 6);
    const std::vector<float> record = keep ? std::vector<float>{0, 0, 0, 0, 0, 0, 0.7f, 0.7f, 0.7f}
                                           : std::vector<float>{0.7f, 0.7f, 0.7f};
    EXPECT_EQ(r.CurveRecords, std::vector<std::vector<float>>{record});
    EXPECT_TRUE(r.ReportLines.empty());
    EXPECT_EQ(numtest::CheckNonlinearInvariants(r), "");
  }
}

// An extra node named by an element gets its equations once, after the real
// nodes; a restrained extra node takes its curve and the last position.
TEST(NonlinearNumbering, ExtraNodesAreNumberedOnceAfterTheRealNodes) {
  ModelBuilder b = Chain(3);
  b.AddRestraint(1, 1, {0.1f});
  b.SetRestraintCurves(1, {4, 0, 0, 0, 0, 0});
  b.AddExtraNodeSource(1, 3, {9.0f, 0.0f, 0.0f}, 1, 111, 0, 0, {}, 1);
  b.AddExtraNodeSource(2, 3, {9.0f, 1.0f, 0.0f}, 2, 1, 0, 9, {0.25f}, 2);
  b.AddLinkedNodes(1, {3}, 0, 1, 0);
  ModelBuilder::ElementSets sets;
  sets.RealSet = 1;
  b.AddElement(3, 1, {3, 4}, sets);  // node 4 is the first extra node
  const NonlinearNumbering r = NumberNonlinearModel(b);
  ASSERT_EQ(r.ExtraNodes, (std::vector<int32_t>{4, 5}));
  EXPECT_EQ(r.Words[4], 111111);
  // The real nodes: 3 + 3 DOFs, and six at node 3, linked to an extra node.
  const int32_t real = 3 + 3 + 6;
  EXPECT_EQ(SlotsOf(r, 4), (std::array<int32_t, 6>{real + 1, real + 2, real + 3, real + 4, real + 5, real + 6}));
  EXPECT_EQ(SlotsOf(r, 5), (std::array<int32_t, 6>{-(real + 7), real + 8, real + 9, real + 10, real + 11, real + 12}));
  EXPECT_EQ(r.EquationTotal, real + 12);
  EXPECT_EQ(r.CurveUsedTable[9], 9);
  EXPECT_EQ(r.PrescribedValueCount, 2);
  EXPECT_EQ(r.CurveRecords, (std::vector<std::vector<float>>{{0.1f, 0.0f}, {0.0f, 0.25f}}));
  EXPECT_EQ(numtest::CheckNonlinearInvariants(r), "");
}

// Sets (2, 3), (4, 2), (5, 4): one chain on node 5's equation. Node 3's kept
// zero restraint is cleared and still counted; it takes no position, and the
// records say so once while each keeps PrescribedValueCount values.
TEST(NonlinearNumbering, CoupledChainsShareTheirKeepersEquation) {
  ModelBuilder b = Chain(6);
  Keep(b);
  b.AddCoupledSet(1, 1, 1, {2, 3});
  b.AddCoupledSet(3, 2, 1, {4, 2});
  b.AddCoupledSet(5, 3, 1, {5, 4});
  b.AddRestraint(3, 1);
  b.AddRestraint(6, 100, {0.0f, 0.0f, 0.2f});
  b.SetRestraintCurves(6, {0, 0, 8, 0, 0, 0});
  const NonlinearNumbering r = NumberNonlinearModel(b);
  ASSERT_GT(r.HighestNode, 0);
  const int32_t e = r.Slot(5, 1);
  EXPECT_GT(e, 0);
  for (const int32_t n : {2, 3, 4}) EXPECT_EQ(r.Slot(n, 1), e) << n;
  EXPECT_EQ(r.KeptRestraintCount, 2);  // node 3's cleared 3, node 6's curve DOF
  EXPECT_EQ(r.PrescribedValueCount, 2);
  ASSERT_EQ(r.CurveRecords.size(), 1u);
  EXPECT_EQ(r.CurveRecords[0], (std::vector<float>{0.2f, 0.0f}));
  EXPECT_EQ(LinesWith(r, "***ERROR Prescribed displacements:"), 1u);
  EXPECT_EQ(LinesWith(r, "1 restrained DOFs take positions; each per-curve record of .LDT holds          2 values"),
            1u);
  EXPECT_EQ(numtest::CheckNonlinearInvariants(r, {{2, 1}, {3, 1}, {4, 1}}), "");
}

// Set (1, 2): node 2, fixed, takes node 1's negative equation and with it a
// position that no count saw; the record stays at PrescribedValueCount values.
TEST(NonlinearNumbering, ASharedNegativeSlotStoresNoPositionPastTheCount) {
  ModelBuilder b = Chain(3);
  b.AddCoupledSet(1, 1, 1, {1, 2});
  b.AddRestraint(1, 1, {0.5f});
  b.SetRestraintCurves(1, {3, 0, 0, 0, 0, 0});
  b.AddRestraint(2, 1);
  b.SetRestraintCurves(2, {3, 0, 0, 0, 0, 0});
  const NonlinearNumbering r = NumberNonlinearModel(b);
  ASSERT_GT(r.HighestNode, 0);
  EXPECT_EQ(r.Slot(1, 1), -1);
  EXPECT_EQ(r.Slot(2, 1), -1);
  EXPECT_EQ(r.PrescribedValueCount, 1);
  EXPECT_EQ(r.CurveRecords, (std::vector<std::vector<float>>{{0.5f}}));
  EXPECT_EQ(LinesWith(r, "2 restrained DOFs take positions; each per-curve record of .LDT holds          1 values"),
            1u);
  EXPECT_EQ(numtest::CheckNonlinearInvariants(r, {{2, 1}}), "");
}

// The node order sets the equations; the positions of the records follow
// the node numbers.
TEST(NonlinearNumbering, NodeOrderMovesEquationsNotPositions) {
  ModelBuilder b = Chain(3);
  Keep(b);
  b.AddRestraint(1, 1, {0.5f});
  b.SetRestraintCurves(1, {1, 0, 0, 0, 0, 0});
  b.AddRestraint(3, 1, {0.75f});
  b.SetRestraintCurves(3, {2, 0, 0, 0, 0, 0});
  const NonlinearNumbering plain = NumberNonlinearModel(b);
  numtest::NonlinearSetup reversed;
  reversed.NodeOrder = {3, 2, 1};
  const NonlinearNumbering r = NumberNonlinearModel(b, reversed);
  EXPECT_EQ(SlotsOf(r, 3), (std::array<int32_t, 6>{-1, 2, 3, 0, 0, 0}));
  EXPECT_EQ(SlotsOf(r, 1), (std::array<int32_t, 6>{-7, 8, 9, 0, 0, 0}));
  EXPECT_EQ(r.CurveRecords, (std::vector<std::vector<float>>{{0.5f, 0.0f}, {0.0f, 0.75f}}));
  EXPECT_EQ(r.CurveRecords, plain.CurveRecords);
  EXPECT_EQ(numtest::CheckNonlinearInvariants(r), "");
}

}  // namespace
