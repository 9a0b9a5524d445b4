// The node, restraint, reaction, inertia, thermal and curve sections against
// golden reports, on numbering arrays the test fills: entries without an
// equation, free and above RestrainedIdBase; restraint code 101, sets 1 and
// 3 only, five sets; selection digit 2 with systems 0 and 5; inertia digits
// 100001, 2 and 1011110 (base acceleration not shown); a temperature of 0.0
// left out; curves of one point, no valid time curve, arc-length control.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "report/echo_fixture.h"
#include "report/report.h"
#include "run/run_options.h"
#include "run/run_state.h"
#include "store/store.h"

namespace {

// Number 4 is left unused, so the highest node is 6 and the numbering has a gap.
testkit::ModelBuilder NodeModel() {
  testkit::ModelBuilder b;
  b.SetOption("PrintLoadVectorsOption", 1);
  b.SetMasFloat(5, 71, 20.0f);
  const std::map<int32_t, std::array<double, 3>> nodes = {
      {1, {0.0, 0.0, 0.0}}, {2, {1.5, -2.25, 1000.0}}, {3, {0.125, 3.0e-3, -7.5}},
      {5, {12.0, 1.0e6, 0.0}}, {6, {2.0, 2.0, 2.0}}};
  for (const auto& [n, x] : nodes) b.AddNode(n, x[0], x[1], x[2]);
  b.AddGroup(1, 45);
  b.AddElement(1, 1, {1, 2, 3, 5, 6, 1, 2, 3});
  b.AddMaterial(1, 2.1e11f, 0.3f, 7850.0f);
  b.SetWordFloat(".NOD", 2, 8, 25.5f);
  b.SetWordFloat(".NOD", 3, 8, -10.125f);

  b.AddRestraint(2, 101);
  b.SetField(".DSP", 2, 18, 221);
  // Node 3 gets the codes 111, 0 and 110 in turn, so an empty set lies between two that restrain
  // something.
  b.AddRestraint(3, 111);
  b.AddRestraintSet(3, 7, 0, {});
  b.AddRestraintSet(3, 5, 110, {});
  b.SetField(".DSP", 3, 2, 5);
  b.SetField(".DSP", 3, 18, 200202);
  b.AddRestraint(5, 0);
  b.AddRestraintSet(5, 0, 0, {});
  b.SetField(".DSP", 5, 18, 111);
  // The five sets of node 6 each have their single 1 in a different digit, so a set printed in
  // another's place changes the report.
  b.AddRestraint(6, 1, {}, 12);
  b.AddRestraintSet(6, 0, 10, {});
  b.AddRestraintSet(6, 1, 100, {});
  b.AddRestraintSet(6, 2, 1000, {});
  b.AddRestraintSet(6, 3, 100000, {});

  testkit::StoreFileWriter& ilc = b.Store(".ILC", 40, 50);
  // Vector k starts at word 15 + 3 * (k - 1) and belongs to the k-th digit from the right: 100001
  // selects words 15 to 17 and 30 to 32. Vectors of three 9s stand under a 0 digit, so they would
  // betray a wrong offset.
  const auto inertia = [&ilc](int32_t lc, int32_t digits, const std::vector<float>& vectors) {
    ilc.SetInt(lc, 3, digits);  // the record, its key word nonzero
    ilc.SetFloats(lc, 15, vectors);
  };
  inertia(1, 100001, {0, 0, -9.81f, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 1, 2, 3});
  inertia(2, 2, {1, 1, 1, 1, 1, 1});
  inertia(4, 1011110, {9, 9, 9, 0.5f, 0, 0, 0, 1.5f, 0, 4, 5, 6, 7, 8, 9, 9, 9, 9, 1, 1, 1});

  testkit::StoreFileWriter& itc = b.Store(".ITC", 410, 20);
  // The points are x, y pairs, one pair per record from record 11 on, at words 2 * slot and 2 *
  // slot + 1. Six floats in slot 3 make three points at words 6 and 7.
  const auto curve = [&itc](int32_t slot, int32_t number, const std::vector<float>& points) {
    itc.SetInt(1, 2 * slot, number);
    itc.SetInt(2, 2 * slot, static_cast<int32_t>(points.size() / 2));
    for (size_t i = 0; i < points.size() / 2; ++i)
      itc.SetFloats(11 + static_cast<int32_t>(i), 2 * slot, {points[2 * i], points[2 * i + 1]});
  };
  curve(1, 1, {5.0f, 5.0f});
  curve(3, 3, {0.0f, 0.0f, 1.0f, 0.5f, 2.5f, 1.0f});
  curve(101, 101, {20.0f, 1.0f, 500.0f, 0.75f});
  return b;
}

// Equation entries of each node, with RestrainedIdBase 100.
void FillEquationNumbers() {
  // Node 3 mixes the cases: 7 and 8 are free, 150 is above the base, 100 exactly on it, 0 has no
  // equation and -3 is negative.
  const std::map<int32_t, std::array<int32_t, 6>> entries = {
      {1, {0, 0, 0, 0, 0, 0}},      {2, {1, 2, 3, 4, 5, 6}},       {3, {7, 150, 0, -3, 8, 100}},
      {5, {101, 9, 10, 11, 12, 13}}, {6, {14, 15, 16, 0, 0, 0}}};
  tava::gStart.RestrainedIdBase = 100;
  // HighestNode sizes the array, so the problem must be loaded before this is called.
  tava::gNumbering.EquationNumbers.Allocate(6, tava::gModel.HighestNode);
  for (const auto& [n, e] : entries)
    for (int32_t k = 1; k <= 6; ++k) tava::gNumbering.EquationNumbers(k, n) = e[static_cast<size_t>(k - 1)];
}

TEST(NodeEcho, EverySection) {
  echotest::EchoProblem problem(NodeModel());
  FillEquationNumbers();
  tava::PrintNodalInputData();
  tava::PrintRestraintCodes();
  tava::PrintReactionFlags();
  tava::PrintInertialLoads();
  tava::PrintThermalLoads();
  tava::PrintCurves(1, 100, 1);
  tava::PrintCurves(101, 200, 2);
  // This range holds only curve 1 with its single point, as slot 2 is empty.
  tava::PrintCurves(1, 2, 1);
  // Set last, because this mode silences the time curves printed above.
  tava::WriteMasInt(tava::kControlModeOption, 2);
  tava::PrintCurves(1, 100, 1);  // arc-length control: nothing
  EXPECT_GOLDEN("nodes.golden", problem.Report());
}

TEST(NodeEcho, PartialModelLeavesOutNodesOutsideThePart) {
  testkit::ModelBuilder b = NodeModel();
  // The field has to be set before the EchoProblem is built, which writes and loads the model;
  // node 5 keeps the builder's value.
  for (int32_t n : {1, 2, 3, 6}) b.SetField(".NOD", n, 28, n == 1 ? 1 : 2);
  echotest::EchoProblem problem(b);
  FillEquationNumbers();
  tava::gStart.PartialModelMode = 1;
  tava::PrintNodalInputData();
  EXPECT_GOLDEN("nodes_partial.golden", problem.Report());
}

TEST(NodeEcho, NoNodeStoreNoNodeTable) {
  echotest::EchoProblem problem(NodeModel());
  FillEquationNumbers();
  // Cleared after loading, so the nodes are in the run state and the flag alone suppresses the
  // table.
  tava::gUnits.ProblemFileExists[tava::kExistsNOD] = 0;
  tava::PrintNodalInputData();
  EXPECT_EQ(problem.Report(), "");
}

}  // namespace
