// The optimization echo against golden reports: a complete input (control
// data all zero, so every default shows; an open upper bound; a displacement
// constraint with both bounds open; .OEC digits 101; .ONC without key 2; a
// node 123456 wider than its field), the objective kinds, and the notes of
// refused input, each in its place, with the section written whole.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "report/echo_fixture.h"
#include "report/report.h"
#include "run/run_options.h"
#include "run/run_state.h"
#include "store/store.h"

namespace {

using namespace tava;

constexpr int32_t kBigNode = 123456;

testkit::ModelBuilder OptimizationModel(float density) {
  testkit::ModelBuilder b;
  b.SetOption("AnalysisTypeOption", 5);
  b.SetOption("PrintLoadVectorsOption", 1);
  b.SetMasInt(5, 38, 1);  // displacements printed at every step
  for (int32_t n = 1; n <= 4; ++n) b.AddNode(n, n, 0, 0);
  b.AddNode(kBigNode, 5, 0, 0);
  b.AddGroup(1, 1);
  b.AddElement(1, 1, {1, 2});
  b.AddElement(2, 1, {2, 3});
  b.AddMaterial(1, 2.1e11f, 0.3f, density);
  b.SetMasInt(8, 1, 1);  // node set (1, 4)
  b.SetMasInt(8, 2, 4);
  // Objective: displacement UZ at node 3.
  b.SetMasInt(13, 11, 4);
  b.SetMasInt(13, 12, 3);
  b.SetMasInt(13, 13, 3);

  testkit::StoreFileWriter& dva = b.Store(".DVA", 30, 10);
  dva.SetInts(1, 2, {2, 1, 2});
  dva.SetInts(1, 9, {1, 1});
  dva.SetFloats(1, 15, {0.1f, 0.01f});
  dva.SetFloats(1, 21, {1.0e30f, 0.5f});
  dva.SetInts(2, 2, {1, 9});  // a code without a name
  dva.SetInt(2, 9, 2);
  dva.SetFloat(2, 15, -1.0f);
  dva.SetFloat(2, 21, 2.0f);

  testkit::StoreFileWriter& onc = b.Store(".ONC", 30, 10);
  // 1: node 2, UX with both bounds open, UZ in load case 1.
  onc.SetInts(1, 1, {2, 101, 0});
  onc.SetFloats(1, 6, {-1.0e30f, 1.0e30f});
  onc.SetFloats(1, 12, {-0.5f, 0.5f});
  onc.SetInt(1, 14, 1);
  // 3: UY of node 1 relative to node 3 in load case 2.
  onc.SetInts(3, 1, {1, 10, 3});
  onc.SetFloats(3, 9, {-0.1f, 1.0e30f});
  onc.SetInt(3, 11, 2);
  // 4: UX of node 123456; 5: a node that does not exist.
  onc.SetInts(4, 1, {kBigNode, 1, 0});
  onc.SetFloats(4, 6, {-1.0f, 1.0f});
  onc.SetInt(4, 8, 1);
  onc.SetInts(5, 1, {99, 1, 0});

  testkit::StoreFileWriter& oec = b.Store(".OEC", 30, 10);
  // 1: element 1 at location 2: the weight and SYY.
  oec.SetInts(1, 1, {1, 101, 2});
  oec.SetFloat(1, 7, 5000.0f);
  oec.SetFloats(1, 12, {-2.0e8f, 2.0e8f});
  oec.SetInt(1, 14, 1);
  // 2: element 7 has no group; 3: the weight again.
  oec.SetInts(2, 1, {7, 1000, 1});
  oec.SetInts(3, 1, {2, 1, 0});
  oec.SetFloat(3, 7, 6000.0f);
  return b;
}

TEST(OptimizationEcho, CompleteInputWithEveryDefault) {
  echotest::EchoProblem problem(OptimizationModel(7850.0f));
  WriteMasInt(kVelocityPrintInterval, 3);
  gEcho.NonlinearOptionSum = 4;
  gEcho.GapGroupCount = 1;
  PrintOptimizationInput();
  EXPECT_EQ(gEcho.OptimizationInputRefused, 0);
  EXPECT_EQ(gEcho.NonlinearOptionSum, 0);
  EXPECT_EQ(gEcho.GapGroupCount, 0);
  EXPECT_EQ(ReadMasInt(kVelocityPrintInterval), 0);
  EXPECT_GOLDEN("optimization.golden", problem.Report());
}

TEST(OptimizationEcho, ObjectiveKinds) {
  echotest::EchoProblem problem(OptimizationModel(7850.0f));
  const struct {
    int32_t Kind, Item, Component, Second;
  } objectives[] = {
      {1, 0, 0, 0},   // weight
      {2, 1, 2, 3},   // UY of node 1 relative to node 3
      {2, 1, 2, 0},   // no second node: UY at node 1
      {3, 2, 7, 2},   // VON of element 2 at location 2
      {3, 1, 8, 1},   // a component without a name
  };
  for (const auto& o : objectives) {
    const int32_t words[4] = {o.Kind, o.Item, o.Component, o.Second};
    WriteMasInts(kObjectiveDefinition, 4, words);
    PrintObjectiveFunction();
  }
  EXPECT_EQ(gEcho.OptimizationInputRefused, 0);
  EXPECT_GOLDEN("optimization_objectives.golden", problem.Report());
}

// With the listing off, design variables that exist print nothing and pass.
TEST(OptimizationEcho, DesignVariablesWithTheListingOff) {
  echotest::EchoProblem problem(OptimizationModel(7850.0f));
  gPass.PrintLoadVectors = 0;
  PrintDesignVariables();
  EXPECT_EQ(gEcho.OptimizationInputRefused, 0);
  EXPECT_EQ(problem.Report(), "");
}

// The notes of refused input; TerminateRun is not reached from the writers.
TEST(OptimizationEcho, RefusedInputNotesInTheirPlaces) {
  echotest::EchoProblem problem(OptimizationModel(0.0f));
  const struct {
    int32_t Kind, Item, Component, Second;
  } objectives[] = {
      {0, 3, 1, 0},   // no objective, then the displacement of node 3
      {1, 0, 0, 0},   // weight without a density
      {2, 1, 1, 9},   // node 9 undefined
      {3, 7, 1, 1},   // element 7 undefined
      {4, 99, 1, 0},  // node 99 undefined
  };
  PrintOptimizationConstraints();
  EXPECT_EQ(gEcho.OptimizationInputRefused, 1);
  gPass.PrintLoadVectors = 0;
  PrintOptimizationConstraints();  // the notes without the listing
  for (const auto& o : objectives) {
    const int32_t words[4] = {o.Kind, o.Item, o.Component, o.Second};
    WriteMasInts(kObjectiveDefinition, 4, words);
    PrintObjectiveFunction();
  }
  EXPECT_GOLDEN("optimization_refused.golden", problem.Report());
}

}  // namespace
