// Run start-up: the node slots and numbering arrays by p-order and model
// size, the renumbering decision by analysis kind, and whole start-ups of
// small problems (each in a child process, since a pass that stops ends the
// process): the early end of a dynamic-response pass, renumbering with and
// without a host model block, and two passes in one process against fresh ones.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>

#include "run/run.h"
#include "run/run_fixture.h"
#include "run/run_options.h"
#include "run/startup.h"
#include "store/model.h"
#include "store/store.h"
#include "testkit/meshes.h"
#include "testkit/model_builder.h"
#include "testkit/store_file.h"

namespace {

using namespace tava;

// --------------------------------------------------------- slots and arrays

void SetModel(int32_t highestNode, int32_t highestElement, int32_t groupType) {
  // SizeNodeSlots works from these highest ids and the p-order, not from stored records, so a
  // model can be described here without any file.
  gModel.HighestNode = highestNode;
  gModel.HighestElement = highestElement;
  gModel.HighestGroup = 1;
  // One group is enough, because the cases vary only its element type. The table counts groups
  // from 1, so the single entry is (1).
  gModel.GroupElementTypes.Allocate(1);
  gModel.GroupElementTypes(1) = groupType;
}

// Each row sets a model and a p-order, runs the three sizing steps and compares every size with
// the row. The expected slots are the larger of the node count and the elements times
// (p+1)(p+2)(p+3)/6, which is 4, 10, 20 and 56 for p = 1, 2, 3 and 5. With p = 5 and 3 elements
// that gives 168 slots against 10 nodes.
TEST(StartupArrays, NodeSlotsAndArraysFollowThePOrderAndTheModel) {
  struct Case {
    int32_t p, nodes, elements, type;
    int32_t slots;
    // The capacity parts from the slots only in the type 92 row with p = 1: 100 nodes plus 5
    // entries for each of 30 elements make 250, against 120 slots. With p = 3 the 600 slots
    // already exceed 250, so both are 600.
    int64_t capacity;
  };
  const Case cases[] = {
      {0, 100, 30, 45, 100, 100},     // no p-elements: one slot per node
      {-1, 100, 30, 45, 100, 100},
      {2, 100, 30, 45, 300, 300},     // 10 slots per element of order 2
      {1, 100, 30, 45, 120, 120},     // 4 per element
      {1, 200, 30, 45, 200, 200},     // the nodes outnumber the element slots
      {5, 10, 3, 45, 168, 168},       // 56 per element
      {1, 100, 30, 92, 120, 250},     // TETRA10: room for faces and interiors
      {3, 100, 30, 92, 600, 600},     // ... unless the slots already hold them
      {2, 7, 0, 92, 7, 7},            // no elements
  };
  for (const Case& c : cases) {
    InitRunState();
    SetModel(c.nodes, c.elements, c.type);
    gStart.POrder = c.p;
    // The model and the p-order must be set before this call, which reads both. The allocations
    // follow it because their sizes rest on its counts.
    SizeNodeSlots();
    AllocateNodeOrder();
    AllocateNumberingArrays();
    SCOPED_TRACE(::testing::Message() << "p " << c.p << ", " << c.nodes << " nodes, " << c.elements
                                      << " elements of type " << c.type);
    EXPECT_EQ(gStart.NodeSlotCount, c.slots);
    // Six equation numbers per slot lie below this base: 120 slots put it at 720.
    EXPECT_EQ(gStart.RestrainedIdBase, 6 * c.slots);
    EXPECT_EQ(gStart.EntryCapacity, c.capacity);
    EXPECT_EQ(gNumbering.NodeOrder.size(), c.capacity);
    EXPECT_EQ(gNumbering.EquationNumbers.rows(), 6);
    EXPECT_EQ(gNumbering.EquationNumbers.columns(), c.capacity);
    // This array follows the slots, not the capacity. In the type 92 row with p = 1 it has 720
    // entries, while EquationNumbers has 250 columns.
    EXPECT_EQ(gNumbering.PrescribedEquations.size(), 6 * c.slots);
    // Zero and negative orders both mean no p-elements, and the five arrays below must then be
    // empty, even if the case before filled them. With p = 2, 100 nodes and 30 elements they hold
    // 300, 200, 120, 300 and 480 entries.
    const bool p = c.p > 0;
    EXPECT_EQ(gNumbering.EntryPCodes.size(), p ? c.capacity : 0);
    EXPECT_EQ(gNumbering.EdgeEndNodes.flat().size(), p ? 2 * c.nodes : 0);
    EXPECT_EQ(gNumbering.ElementFaces.flat().size(), p ? 4 * c.elements : 0);
    EXPECT_EQ(gNumbering.TetraNodes.flat().size(), p ? 10 * c.elements : 0);
    EXPECT_EQ(gNumbering.FaceTable.flat().size(), p ? 16 * c.elements : 0);
    // Zero-filled, also when an earlier pass left numbers behind.
    if (c.capacity > 0) {
      EXPECT_EQ(gNumbering.EquationNumbers(6, c.capacity), 0);
      // A value is left in the last entry for the next case to find. The first two rows share the
      // capacity 100, so the second one looks at the very entry dirtied here.
      gNumbering.EquationNumbers(6, c.capacity) = 5;
    }
  }
}

// The limit of 178956970 slots is the largest count whose twelvefold still fits a signed 32-bit
// integer: 12 x 178956970 = 2147483640. Ten million elements of order 5 ask for 56 x 10000000 =
// 560000000 slots.
TEST(StartupArrays, AModelBeyondThirtyTwoBitEquationNumbersStops) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  run_test::TestHost host;
  // The exit with status 0 is reached only if SizeNodeSlots returns, and then fails the check for
  // status 1. The message must also name the three inputs, so the pattern escapes its parentheses.
  EXPECT_EXIT(
      {
        InitRunState();
        SetModel(100, 10000000, 45);
        gStart.POrder = 5;
        SizeNodeSlots();
        std::exit(0);
      },
      ::testing::ExitedWithCode(1), "needs 560000000 node slots \\(HighestNode 100, HighestElement 10000000, p-order 5\\)");
  // Here the slot count itself, about 8e27 / 6 for each element, does not fit 64 bits either. The
  // message therefore gives the limit instead of an exact count.
  EXPECT_EXIT(
      {
        InitRunState();
        SetModel(100, 2000000000, 45);
        gStart.POrder = 2000000000;
        SizeNodeSlots();
        std::exit(0);
      },
      ::testing::ExitedWithCode(1), "needs more than 178956970 node slots");
}

// --------------------------------------------------- the renumbering decision

struct Decision {
  // The permission goes into field permissionField of run-options record 30, and the request into
  // (5,24).
  int32_t kind, request, permissionField, permission;
  int32_t expectPermission, expectActive;
};

// Kinds 0, -1, 2, 1 and 4 take their permission from fields 46, 47, 48, 49 and 40 of record 30;
// the other kinds listed get 0. Renumbering becomes active only with a nonzero request and a
// permission of exactly 1, so permission 2 is kept as read but leaves it off.
TEST(StartupDecisions, RenumberingByAnalysisKind) {
  ASSERT_TRUE(run_test::RecordStoreReadsMas()) << "the record store reads .MAS";
  const Decision cases[] = {
      {0, 1, 46, 1, 1, 1},   {0, 0, 46, 1, 1, 0},   {0, 1, 46, 2, 2, 0},  // option 2: mode-node variant
      {2, 1, 48, 1, 1, 1},   {-1, 1, 47, 1, 1, 1},  {1, 1, 49, 1, 1, 1},
      {4, 1, 40, 1, 1, 1},   {4, 1, 46, 1, 0, 0},   {0, 1, 48, 1, 0, 0},  // another kind's field
      {3, 1, 46, 1, 0, 0},   {5, 1, 46, 1, 0, 0},   {11, 1, 48, 1, 0, 0},
      {16, 1, 46, 1, 0, 0},  {7, 1, 46, 1, 0, 0},   {0, 5, 46, 1, 1, 1},  // any nonzero request
  };
  for (const Decision& c : cases) {
    testkit::ModelBuilder b;
    b.SetMasInt(5, 7, c.kind);
    b.SetMasInt(5, 24, c.request);
    b.SetMasInt(30, c.permissionField, c.permission);
    // The two fields start with the opposite of what start-up must leave: 77 has to become 0 here,
    // and the 0 in (19,5) has to become 1. An untouched field would therefore show.
    b.SetMasInt(30, 10, 77);
    b.SetMasInt(19, 5, 0);
    b.SetMasInt(15, 3, 1);
    b.SetMasInt(16, 1, 3);
    b.SetMasInt(4, 24, 2);
    run_test::OpenProblem(b, "decision");
    // The kind has to be known before the next two calls, because the asymmetric loads and the
    // choice of the permission field depend on it.
    gStart.AnalysisType = ReadMasInt(kAnalysisTypeOption);
    ReadStartupOptions();
    DecideRenumbering();
    SCOPED_TRACE(::testing::Message() << "kind " << c.kind << ", request " << c.request << ", (30," << c.permissionField
                                      << ") = " << c.permission);
    EXPECT_EQ(gStart.RenumberPermission, c.expectPermission);
    EXPECT_EQ(gStart.NodeOrderActive, c.expectActive);
    // Field (30,46) is taken as the variant whatever the kind. The row with kind 4 and field 46
    // expects variant 1 although its permission is 0.
    EXPECT_EQ(gStart.ModeNodeVariant, c.permissionField == 46 ? c.permission : 0);
    EXPECT_EQ(gStart.PartialModelMode, 1);
    // The 3 stored in (16,1) counts only for kind 0; the other kinds must see 0.
    EXPECT_EQ(gStart.AsymmetricLoads, c.kind == 0 ? 3 : 0);
    EXPECT_EQ(gStart.POrder, 2);
    // The raw read below needs the file closed first, since a written field can stay in the record
    // cache until then.
    CloseUnit(0);
    testkit::StoreFileReader mas(run_test::Stem("decision") + ".MAS");
    // Word 1 of a record holds its key, so option (19,5) is the sixth word for the raw reader.
    EXPECT_EQ(mas.Int(19, 5 + 1), 1);   // the pass runs
    EXPECT_EQ(mas.Int(30, 10 + 1), 0);  // cleared by every start-up
  }
}

// The rows sit on both sides of the limit: kind 3 skips with 6 but not with 5, and kinds 0 and 2
// do not skip even with 6 or 9.
TEST(StartupDecisions, OnlyADynamicResponsePassWithAResponseKindAboveFiveSkipsPreprocessing) {
  ASSERT_TRUE(run_test::RecordStoreReadsMas()) << "the record store reads .MAS";
  struct Case {
    int32_t kind, responseKind;
    bool skips;
  };
  for (const Case& c : {Case{3, 6, true}, Case{3, 5, false}, Case{3, 0, false}, Case{0, 6, false}, Case{2, 9, false}}) {
    testkit::ModelBuilder b;
    b.SetMasInt(5, 7, c.kind);
    // The response kind is field 2 of record 1 in .DYN, a store of 32 fields and 500 keys.
    b.Store(".DYN", 32, 500).SetInt(1, 2, c.responseKind);
    run_test::OpenProblem(b, "response_kind");
    gStart.AnalysisType = ReadMasInt(kAnalysisTypeOption);
    EXPECT_EQ(SkipsPreprocessing(), c.skips) << "kind " << c.kind << ", response kind " << c.responseKind;
    CloseUnit(0);
  }
}

// ------------------------------------------------------- whole start-ups

// A 2 x 2 plate of SHELL4 elements (9 nodes, 4 elements), restrained at node 1.
testkit::ModelBuilder Plate(int32_t kind) {
  testkit::ModelBuilder b;
  testkit::AddPlate(b, 2, 2, 2.0, 2.0);
  b.AddMaterial(1, 2.0e11f, 0.3f, 7850.0f);
  b.AddRestraint(1, 111111);
  b.SetMasInt(5, 7, kind);
  b.SetMasInt(23, 1, 1);
  return b;
}

// The start-up results a pass leaves, as text, so that two passes compare.
std::string StartupSummary() {
  // Arrays enter by size only, not by content. A start-up result that must not carry over from one
  // pass to the next has to be added here before the two-pass test can notice it.
  std::ostringstream s;
  s << "kind " << gStart.AnalysisType << " active " << gStart.NodeOrderActive << " permission "
    << gStart.RenumberPermission << " slots " << gStart.NodeSlotCount << " base " << gStart.RestrainedIdBase
    << " capacity " << gStart.EntryCapacity << " p " << gStart.POrder << " variant " << gStart.ModeNodeVariant
    << " asym " << gStart.AsymmetricLoads << " order " << gNumbering.NodeOrder.size() << " pcodes "
    << gNumbering.EntryPCodes.size() << " faces " << gNumbering.FaceTable.flat().size() << " mass "
    << gTotals.MassSum << " endforces " << gTotals.EndForceRecordCount << " fetch " << gElement.LastFetchMode
    << " systems " << gModel.RestraintSystemsUsed << " nodes " << gModel.HighestNode << " elements "
    << gModel.HighestElement;
  return s.str();
}

// Runs the body in a child; the child reports a failure by printing it and
// leaving with status 2.
#define EXPECT_IN_CHILD(body)                                                  \
  EXPECT_EXIT(                                                                 \
      {                                                                        \
        run_test::TestHost host;                                               \
        host.Context().Batch = 0;                                              \
        std::string failure;                                                   \
        body;                                                                  \
        if (!failure.empty()) std::fprintf(stderr, "FAILED: %s\n", failure.c_str()); \
        std::exit(failure.empty() ? 0 : 2);                                    \
      },                                                                       \
      ::testing::ExitedWithCode(0), "")

// Failures recorded by gtest in a child process do not reach the parent, so the checks collect a
// message that decides the exit status. Only the first one is kept, since later ones may just
// follow from it.
void Expect(std::string& failure, bool ok, const std::string& what) {
  if (!ok && failure.empty()) failure = what;
}

class Startup : public ::testing::Test {
 protected:
  void SetUp() override {
    // In this style the child runs the test binary again from the start of the test, so SetUp is
    // repeated there too.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ASSERT_TRUE(run_test::RecordStoreReadsMas()) << "the record store reads .MAS";
  }
};

// The fields are seeded so that each outcome is visible: -1 must turn into a time of 0 or more,
// while 0 and 77 must survive. HighestNode stays 0 although the plate has 9 nodes.
TEST_F(Startup, DynamicResponseWithAResponseKindAboveFiveOnlyStoresTheTime) {
  // The body is a single macro argument, and braces do not protect commas. A comma outside
  // parentheses, as in a declaration of two variables, would split it and break the build.
  EXPECT_IN_CHILD({
    testkit::ModelBuilder b = Plate(3);
    b.SetMasInt(19, 5, 0);
    b.SetMasInt(30, 10, 77);
    b.SetMasInt(25, 17, -1);
    b.Store(".DYN", 32, 500).SetInt(1, 2, 6);
    run_test::WriteProblem(b, "response");
    RunArguments arguments{};
    RunPreprocessor(arguments);
    testkit::StoreFileReader mas(run_test::Stem("response") + ".MAS");
    Expect(failure, mas.Int(25, 17 + 1) >= 0, "ElapsedSeconds not written");
    Expect(failure, mas.Int(19, 5 + 1) == 0, "PassRunningFlag touched");
    Expect(failure, mas.Int(30, 10 + 1) == 77, "(30,10) cleared although the pass did no preprocessing");
    Expect(failure, gModel.HighestNode == 0, "the model was loaded");
    Expect(failure, gNumbering.EquationNumbers.empty(), "numbering arrays allocated");
  });
}

// Without p-elements the slots equal the 9 nodes. Nine distinct values with lowest 1 and highest 9
// can only be the numbers 1 to 9, which is how the set proves a permutation.
TEST_F(Startup, RenumberingWithoutAHostBlockLeavesTheBuiltBlockToTheHost) {
  EXPECT_IN_CHILD({
    testkit::ModelBuilder b = Plate(2);
    b.SetMasInt(5, 24, 1);
    b.SetMasInt(30, 48, 1);
    run_test::WriteProblem(b, "renumber");
    RunArguments arguments{};
    RunPreprocessor(arguments);
    Expect(failure, gStart.NodeOrderActive == 1, "renumbering off: " + StartupSummary());
    Expect(failure, gStart.NodeSlotCount == 9, "node slots: " + StartupSummary());
    Expect(failure, arguments.HostModel != nullptr, "no model block left for the host");
    Expect(failure, gStart.ActiveModelBlock == nullptr, "the built block became the active one");
    Expect(failure, gStart.RenumberRequestBlock.Block == arguments.HostModel, "request without the built block");
    Expect(failure, gStart.RenumberRequestBlock.NodeOrder == gNumbering.NodeOrder.data(), "request without NodeOrder");
    // The library wrote a permutation of the nine nodes.
    std::set<int32_t> order;
    for (int64_t i = 1; i <= 9; ++i) order.insert(gNumbering.NodeOrder(i));
    Expect(failure, order.size() == 9 && *order.begin() == 1 && *order.rbegin() == 9, "NodeOrder is no permutation");
  });
}

// Request and permission are both granted, so the missing elements are the only reason left for
// renumbering to stay off. The permission still reads 1.
TEST_F(Startup, AModelWithoutElementsIsNeverRenumbered) {
  EXPECT_IN_CHILD({
    testkit::ModelBuilder b;
    for (int n = 1; n <= 3; ++n) b.AddNode(n, n, 0, 0);
    b.SetMasInt(5, 7, 0);
    b.SetMasInt(5, 24, 1);
    b.SetMasInt(30, 46, 1);
    run_test::WriteProblem(b, "no_elements");
    RunArguments arguments{};
    RunPreprocessor(arguments);
    Expect(failure, gStart.RenumberPermission == 1, "permission not read");
    Expect(failure, gStart.NodeOrderActive == 0, "renumbered without elements");
    Expect(failure, arguments.HostModel == nullptr, "a model block was built");
  });
}

// Pass A has order 2 on 4 elements, hence 40 slots against 9 for B, and the check that the
// summaries differ keeps the comparison from passing emptily. Each pass has its own RunArguments,
// so nothing A leaves in them reaches B.
TEST_F(Startup, TwoPassesInOneProcessGiveTheResultsOfFreshOnes) {
  // Pass B alone, then A (p-elements, renumbering, a nonlinear kind) and B
  // again in the same process: B's results must not remember A.
  EXPECT_IN_CHILD({
    testkit::ModelBuilder a = Plate(4);
    a.SetMasInt(5, 24, 1);
    a.SetMasInt(30, 40, 1);
    a.SetMasInt(4, 24, 2);
    a.SetMasInt(16, 1, 1);
    a.Store(".ITC", 960, 200).SetInt(1, 2, 1);  // time curve 1
    testkit::ModelBuilder bPass = Plate(0);
    RunArguments arguments{};
    run_test::WriteProblem(bPass, "pass_b");
    RunPreprocessor(arguments);
    const std::string fresh = StartupSummary();
    run_test::WriteProblem(a, "pass_a");
    RunArguments argumentsA{};
    RunPreprocessor(argumentsA);
    const std::string other = StartupSummary();
    run_test::WriteProblem(bPass, "pass_b");
    RunArguments argumentsB{};
    RunPreprocessor(argumentsB);
    Expect(failure, other != fresh, "the two problems are not told apart: " + other);
    Expect(failure, StartupSummary() == fresh, "second pass " + StartupSummary() + "\n fresh pass " + fresh);
  });
}

}  // namespace
