// The element-group echo against golden reports: one group of every kind row
// (and a kind without one), the blocks that hang on option word 3, the tails
// with and without nonlinear options and dynamic passes; and the counts it
// leaves for the analysis-control echo, printed or not.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "report/echo_fixture.h"
#include "report/report.h"
#include "run/run_state.h"

namespace {

using Words = std::array<int32_t, 8>;  // option words 2 .. 9

testkit::ModelBuilder GroupModel(const std::vector<std::pair<int32_t, Words>>& groups, int32_t dynamicOption) {
  testkit::ModelBuilder b;
  b.SetOption("PrintLoadVectorsOption", 1);
  b.SetMasInt(7, 21, dynamicOption);
  b.AddNode(1, 0, 0, 0);
  b.AddNode(2, 1, 0, 0);
  int32_t g = 0;
  for (const auto& [kind, words] : groups) b.AddGroup(++g, kind, words);
  b.AddElement(1, 1, {1, 2});
  b.AddMaterial(1, 2.1e11f, 0.3f, 7850.0f);
  return b;
}

// Word order: w2, w3, w4, w5, w6, w7, w8, w9.
const std::vector<std::pair<int32_t, Words>> kEveryKind = {
    {1, {}},
    {2, {0, 0, 1, 0, 0, 0, 0, 0}},
    {3, {}},
    {4, {2, 0, 0, 0, 0, 0, 0, 0}},
    {5, {}},
    {6, {}},
    {7, {1, 1, 1, 1, 0, 0, 0, 0}},  // no kind row
    {8, {}},
    {9, {}},
    {11, {}},
    {14, {}},
    {17, {1, 0, 0, 0, 0, 0, 0, 0}},
    {18, {2, 1, 3, 0, 0, 1, 0, 0}},  // one node: B6
    {18, {1, 2, 3, 0, 1, 0, 0, 0}},  // two nodes: no B6
    {21, {}},
    {22, {0, 0, 0, 1, 0, 0, 0, 0}},
    {27, {}},
    {28, {}},
    {29, {}},
    {37, {1, 0, 5, 1, 4, 0, 0, 0}},  // no friction: no B9
    {37, {0, 1, 1, 2, 9, 0, 0, 0}},
    {42, {0, 2, 1, 0, 0, 0, 0, 0}},
    {43, {}},
    {44, {1, 0, 0, 0, 0, 0, 0, 0}},
    {45, {0, 2, 0, 0, 0, 0, 0, 0}},
    {46, {1, 2, 1, 2, 0, 0, 0, 0}},
    {47, {0, 0, 1, 0, 0, 0, 0, 0}},
    {53, {0, 2, 0, 1, 0, 0, 0, 7}},  // two layers: no sandwich block
    {53, {0, 3, 0, 0, 0, 0, 0, 1}},  // three layers: B17
    {54, {0, 3, 0, 0, 0, 0, 0, 1}},
    {59, {1, 2, 0, 1, 0, 1, 0, 1}},
    {61, {0, 3, 0, 0, 0, 0, 0, 1}},
    {62, {}},
    {63, {}},
    {64, {2, 0, 0, 0, 0, 0, 0, 0}},
    {72, {0, 0, 0, 1, 0, 0, 0, 0}},
    {90, {}},
    {91, {1, 0, 3, 0, 1, 0, 0, 2}},
    {92, {0, 0, 0, 1, 0, 0, 0, 0}},
    {93, {0, 1, 0, 0, 0, 0, 0, 0}},
    {94, {}},
    {98, {0, 0, 0, 1, 0, 0, 0, 0}},
    {99, {0, 4, 0, 2, 0, 0, 0, 0}},
    {0, {5, 5, 5, 5, 5, 5, 5, 5}},  // not in use
};

TEST(ElementGroupEcho, EveryKindWithNonlinearOptions) {
  echotest::EchoProblem problem(GroupModel(kEveryKind, 1));
  EXPECT_EQ(tava::PrintElementGroups(), 0);
  // Words 6, 7 and 9 of the groups in use, word 9 of SHELL3L and SHELL4L left out.
  EXPECT_EQ(tava::gEcho.NonlinearOptionSum, 1 + 1 + 4 + 9 + 1 + 1 + 1 + 1 + 2);
  EXPECT_EQ(tava::gEcho.GapGroupCount, 2);
  EXPECT_GOLDEN("groups_nonlinear.golden", problem.Report());
}

// Without nonlinear options no group has a tail; an IMPIPE group of a static
// pass shows its large-displacement block alone, a BUOY group nothing more.
TEST(ElementGroupEcho, LinearStaticGroups) {
  echotest::EchoProblem problem(GroupModel({{98, {0, 0, 0, 1, 0, 0, 0, 0}},
                                            {59, {2, 0, 0, 3, 0, 0, 0, 0}},
                                            {22, {0, 0, 0, 1, 0, 0, 0, 0}},
                                            {53, {0, 3, 0, 0, 0, 0, 0, 5}}},
                                           0));
  EXPECT_EQ(tava::PrintElementGroups(), 0);
  EXPECT_EQ(tava::gEcho.NonlinearOptionSum, 0);
  EXPECT_GOLDEN("groups_linear.golden", problem.Report());
}

// With the echo off nothing is written, and both counts are still set: the
// integration method written back for the solver does not hang on the print
// switch.
TEST(ElementGroupEcho, EchoOffStillCounts) {
  const std::vector<std::pair<int32_t, Words>> groups = {{37, {0, 0, 0, 0, 3, 0, 0, 0}},
                                                         {37, {0, 0, 0, 0, 0, 0, 0, 0}},
                                                         {45, {0, 0, 0, 0, 0, 2, 0, 0}}};
  for (int variant = 0; variant < 2; ++variant) {
    SCOPED_TRACE(variant);
    testkit::ModelBuilder b = GroupModel(groups, 0);
    if (variant == 0) b.SetOption("PrintLoadVectorsOption", 0);
    echotest::EchoProblem problem(b);
    if (variant == 1) tava::gPass.AdaptivePass = 1;
    EXPECT_EQ(tava::PrintElementGroups(), 1);
    EXPECT_EQ(tava::gEcho.NonlinearOptionSum, 5);
    EXPECT_EQ(tava::gEcho.GapGroupCount, 2);
    EXPECT_EQ(problem.Report(), "");
  }
}

TEST(ElementGroupEcho, NoGroupsLeavesTheEchoOn) {
  echotest::EchoProblem problem(GroupModel({{45, {0, 0, 0, 0, 7, 0, 0, 0}}}, 0));
  tava::gPass.PrintLoadVectors = 0;
  tava::gModel.HighestGroup = 0;
  EXPECT_EQ(tava::PrintElementGroups(), 0);
  EXPECT_EQ(tava::gEcho.NonlinearOptionSum, 0);
  EXPECT_EQ(problem.Report(), "");
}

// The sum is taken in 64 bits and held clamped to the int32 range.
TEST(ElementGroupEcho, NonlinearOptionSumIsClamped) {
  const int32_t big = std::numeric_limits<int32_t>::max();
  echotest::EchoProblem high(GroupModel({{45, {0, 0, 0, 0, big, big, 0, big}}}, 0));
  high.Report();
  tava::gPass.PrintLoadVectors = 0;
  tava::PrintElementGroups();
  EXPECT_EQ(tava::gEcho.NonlinearOptionSum, big);
  const int32_t low = std::numeric_limits<int32_t>::min();
  echotest::EchoProblem negative(GroupModel({{45, {0, 0, 0, 0, low, low, 0, 0}}}, 0));
  tava::gPass.PrintLoadVectors = 0;
  tava::PrintElementGroups();
  EXPECT_EQ(tava::gEcho.NonlinearOptionSum, low);
}

}  // namespace
