// The analysis-control echo against golden reports, one row of run options
// after another into one report: time data (0, 0), (10, 0.3), (10, 0.4) and
// (1.0, 0.3) with its default plot steps, linear and nonlinear runs, force,
// displacement and arc-length control, Newmark, Wilson-theta with and without
// a GAP group and central difference, print options, print sets, graphs,
// inertia loading and initial conditions; and the values written back.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "loads/loads.h"
#include "report/echo_fixture.h"
#include "report/report.h"
#include "run/run_options.h"
#include "run/run_state.h"
#include "store/store.h"

namespace {

using namespace tava;

// Prints rows of run options through PrintNonlinearControl into one growing report and compares it
// with a golden file. Each test builds an EchoProblem from ControlModel and hands its rows to
// PrintRows, which clears the listed options, runs the row's own setter and then prints. Options
// that ClearRowOptions leaves alone carry over from row to row, and several checks rest on that.
// Values written back are read before Report(), because Report() closes the store files.
testkit::ModelBuilder ControlModel() {
  testkit::ModelBuilder b;
  b.SetOption("PrintLoadVectorsOption", 1);
  for (int32_t n = 1; n <= 4; ++n) b.AddNode(n, n, 0, 0);
  b.AddGroup(1, 1);
  b.AddElement(1, 1, {1, 2});
  b.AddMaterial(1, 2.1e11f, 0.3f, 7850.0f);
  // Time curve 1 of two points.
  testkit::StoreFileWriter& itc = b.Store(".ITC", 210, 20);
  itc.SetInt(1, 2, 1);
  itc.SetInt(2, 2, 2);
  // The curve's points start at record 11, one pair per record: (0, 0) and then (10, 1).
  itc.SetFloats(11, 2, {0.0f, 0.0f});
  itc.SetFloats(12, 2, {10.0f, 1.0f});
  // Inertia loads of load case 1, switched on by the rows that show them.
  testkit::StoreFileWriter& ilc = b.Store(".ILC", 40, 50);
  ilc.SetInts(1, 9, {0, 3, 4, 5, 6, 7});
  std::vector<float> vectors;
  // The values run from 0.5 to 10.5 in steps of 0.5 and fill words 15 to 35. No two are equal, so
  // a word printed in the wrong place changes the golden comparison.
  for (int32_t i = 1; i <= 21; ++i) vectors.push_back(0.5f * static_cast<float>(i));
  ilc.SetFloats(1, 15, vectors);
  ilc.SetInts(1, 36, {8, 9, 10});
  // Initial conditions: node 2 displacements and accelerations, node 4
  // displacements, node 3 flagged but not present.
  testkit::StoreFileWriter& ini = b.Store(".INI", 20, 10);
  ini.SetInt(2, 3, 1);
  ini.SetFloats(2, 4, {0.001f, -0.002f, 0.0f});
  // Word 17 flags the three values from word 18 on, as word 3 does for those from word 4 on.
  ini.SetInt(2, 17, 1);
  ini.SetFloats(2, 18, {9.81f, 0.0f, 125.5f});
  ini.SetInt(4, 3, 1);
  ini.SetFloats(4, 4, {1.0f, 2.0f, 3.0f});
  ini.SetInt(3, 1, 0);
  ini.SetInt(3, 10, 1);
  return b;
}

// One case of the echo. SetOptions runs after the clearing, so it names only what differs from
// zero; the two counts go straight into gEcho and need not agree with the model's single group.
struct Row {
  const char* Name;
  int32_t NonlinearOptionSum, GapGroupCount;
  std::function<void()> SetOptions;
};

// Puts the listed options back to zero between rows. The print intervals, the restart step flag
// and the arc-length fields are not in the lists, so they keep their values: the displacement
// interval 2 set by the first static row is still there after the third.
void ClearRowOptions() {
  for (MasIntField f : {kControlModeOption, kDynamicOption, kReformationInterval, kEquilibriumInterval,
                        kIterationMethodOption, kLineSearchOption, kMaxEquilibriumIterations,
                        kPressureFollowsDeformationOption, kThermalLoadOption, kIntegrationMethodOption,
                        kStrainOutputOption, kStrainOutputDigits, kGraphNodeCount, kPlotStepSetCount, kRestartOption})
    WriteMasInt(f, 0);
  for (MasRealField f : {kTimeStep, kEndTime, kIntegrationParameterA, kIntegrationParameterB, kDisplacementTolerance})
    WriteMasReal(f, 0.0f);
  // Words 3 and 9 switch the inertia output; the vectors ControlModel stored from word 15 on stay,
  // so a later row only has to set the switches again.
  WriteStoreInt(kStoreILC, 1, 3, 0);
  WriteStoreInt(kStoreILC, 1, 9, 0);
  int32_t zeros[20] = {};
  WriteMasInts(kNodePrintSets, 20, zeros);
  WriteMasInts(kElementPrintSets, 20, zeros);
  // These counts are program globals rather than stored options, so the writes above do not reach
  // them.
  gPass.ElementLoadCount = 0;
  for (int32_t& c : PressureSurfaceCounts) c = 0;
}

// The order inside the loop matters: clearing after SetOptions would wipe the row, and the gEcho
// counts have to be in place before the print reads them.
void PrintRows(const std::vector<Row>& rows) {
  for (const Row& row : rows) {
    ClearRowOptions();
    row.SetOptions();
    gEcho.NonlinearOptionSum = row.NonlinearOptionSum;
    gEcho.GapGroupCount = row.GapGroupCount;
    // Declared inside the loop, so every row starts from 18 again.
    int32_t equations = 18;
    PrintNonlinearControl(equations);
  }
}

TEST(AnalysisControlEcho, StaticRows) {
  echotest::EchoProblem problem(ControlModel());
  PrintRows({
      {"(0, 0); linear static; node sets (0, 0) and (5, 0); the last two print intervals cleared", 0, 0,
       [] {
         WriteMasInt(kDisplacementPrintInterval, 2);
         WriteMasInt(kVelocityPrintInterval, 3);
         WriteMasInt(kAccelerationPrintInterval, 4);
         // The print sets are a flat list of pairs: entries 1 and 2 stay (0, 0), and entry 3
         // begins the second pair, giving (5, 0).
         WriteMasInt(kNodePrintSets.At(3), 5);
         WriteMasInt(kStrainOutputOption, 1);
         WriteMasInt(kStrainOutputDigits, 1010);
       }},
      {"(10, 0.3); nonlinear; displacement control; pressures, thermal loads, graphs, plot sets", 7, 0,
       [] {
         WriteMasReal(kEndTime, 10.0f);
         // 10 / 0.3 is 33.33, not a whole number of steps. The next row's 10 / 0.4 is 25, but 0.4f
         // lies slightly above 0.4, so the unrounded quotient falls just short of 25.
         WriteMasReal(kTimeStep, 0.3f);
         WriteMasInt(kControlModeOption, 1);
         WriteMasInt(kControlNode, 2);
         WriteMasInt(kControlDirection, 3);
         WriteMasInt(kControlCurve, 1);
         WriteMasInt(kReformationInterval, 2);
         WriteMasInt(kEquilibriumInterval, 3);
         WriteMasInt(kIterationMethodOption, 2);
         WriteMasInt(kLineSearchOption, 1);
         WriteMasReal(kLineSearchTolerance, 0.5f);
         gPass.ElementLoadCount = 3;
         WriteMasInt(kPressureFollowsDeformationOption, 1);
         PressureSurfaceCounts[2] = 4;
         // Nine digits show what a very wide count does to the printed layout.
         PressureSurfaceCounts[4] = 123456789;
         PressureSurfaceCounts[5] = 9;  // not shown
         WriteMasInt(kThermalLoadOption, 1);
         WriteMasReal(kReferenceTemperature, 20.0f);
         WriteMasInt(kElementPrintSets.At(1), 1);
         WriteMasInt(kElementPrintSets.At(2), 100);
         WriteMasInt(kGraphNodeCount, 12);
         for (int32_t i = 1; i <= 12; ++i) WriteMasInt(kGraphNodes.At(i), 100 + i);
         WriteMasInt(kPlotStepSetCount, 2);
         // Two sets of three numbers each, (1, 10, 2) and (20, 33, 1); 33 is the whole part of 10
         // / 0.3.
         const int32_t sets[6] = {1, 10, 2, 20, 33, 1};
         WriteMasInts(kPlotStepSets, 6, sets);
       }},
      {"(10, 0.4); nonlinear, pressures without deformation, BFGS; the default plot set", 1, 0,
       [] {
         WriteMasReal(kEndTime, 10.0f);
         WriteMasReal(kTimeStep, 0.4f);
         WriteMasInt(kIterationMethodOption, 3);
         WriteMasInt(kEquilibriumInterval, 1);
         WriteMasInt(kMaxEquilibriumIterations, 7);
         WriteMasReal(kDisplacementTolerance, 1.0e-4f);
         // The clearing left the deformation option and the plot set count at 0, which is what
         // makes this the row of pressures without deformation and of the default plot set.
         gPass.ElementLoadCount = 1;
       }},
  });
  // The first row set these two to 3 and 4 and ClearRowOptions does not touch them, so the zeros
  // come from the printing itself. The displacement interval has to survive as 2.
  EXPECT_EQ(ReadMasInt(kVelocityPrintInterval), 0);
  EXPECT_EQ(ReadMasInt(kAccelerationPrintInterval), 0);
  EXPECT_EQ(ReadMasInt(kDisplacementPrintInterval), 2);
  EXPECT_EQ(ReadMasInt(kRestartStepFlag), 0);
  EXPECT_GOLDEN("analysis_control_static.golden", problem.Report());
}

// Calls PrintRows three times on one problem, so that stored values can be checked between batches
// while the report keeps growing for a single golden comparison at the end.
TEST(AnalysisControlEcho, DynamicRows) {
  echotest::EchoProblem problem(ControlModel());
  // Starts at 1 so that the 0 read after the first batch proves the printing cleared it.
  WriteMasInt(kRestartStepFlag, 1);
  PrintRows({
      {"10 steps, linear, Newmark (0.6, 0); strain digits 1010; initial conditions", 0, 0,
       [] {
         WriteMasReal(kEndTime, 10.0f);
         WriteMasReal(kTimeStep, 1.0f);
         WriteMasInt(kDynamicOption, 1);
         WriteMasReal(kIntegrationParameterA, 0.6f);
         WriteMasInt(kVelocityPrintInterval, 3);
         WriteMasInt(kAccelerationPrintInterval, 4);
         WriteMasInt(kStrainOutputOption, 1);
         WriteMasInt(kStrainOutputDigits, 1010);
         WriteMasInt(kLineSearchOption, 2);  // no line search
       }},
      {"(1.0, 0.3): Wilson-theta 0 without a GAP group; gravity and the frame origin", 1, 0,
       [] {
         WriteMasReal(kEndTime, 1.0f);
         // 1.0 / 0.3 is 3.33, so the end time again falls between two steps.
         WriteMasReal(kTimeStep, 0.3f);
         WriteMasInt(kDynamicOption, 1);
         // Integration parameter A stays 0 from the clearing, which makes this the row with theta
         // 0.
         WriteMasInt(kIntegrationMethodOption, 1);
         WriteMasInt(kIterationMethodOption, 1);
         WriteStoreInt(kStoreILC, 1, 3, 100001);
       }},
  });
  EXPECT_EQ(ReadMasInt(kIntegrationMethodOption), 1);
  // A theta of 0 was replaced by 1.4 and written back, with the method still 1 because the row has
  // no GAP group.
  EXPECT_EQ(ReadMasReal(kIntegrationParameterA), 1.4f);
  EXPECT_EQ(ReadMasInt(kRestartStepFlag), 0);
  PrintRows({
      {"Wilson-theta 0 with a GAP group: Newmark (0.5, 0.25)", 0, 1,
       [] {
         WriteMasInt(kDynamicOption, 1);
         WriteMasInt(kIntegrationMethodOption, 1);
         WriteMasInt(kAccelerationPrintInterval, 4);
       }},
  });
  // With one GAP group the same input turns into method 0, with parameters 0.5 and 0.25 in place
  // of theta.
  EXPECT_EQ(ReadMasInt(kIntegrationMethodOption), 0);
  EXPECT_EQ(ReadMasReal(kIntegrationParameterA), 0.5f);
  EXPECT_EQ(ReadMasReal(kIntegrationParameterB), 0.25f);
  EXPECT_EQ(ReadMasInt(kAccelerationPrintInterval), 4);
  // The first batch left the flag at 0; without this write the check for 1 below could not hold.
  WriteMasInt(kRestartStepFlag, 1);
  PrintRows({
      {"arc length, central difference; rotational and base accelerations", 2, 0,
       [] {
         WriteMasInt(kControlModeOption, 2);
         WriteMasReal(kArcMaxLoadParameter, 2.5f);
         WriteMasReal(kArcMaxDisplacement, 0.125f);
         WriteMasInt(kArcMaxSteps, 15);
         WriteMasInt(kArcTargetIterations, 4);
         WriteMasReal(kArcInitialLoadParameter, 0.1f);
         WriteMasInt(kArcUnloadingCheck, 2);
         WriteMasReal(kArcStepAdjustment, 0.5f);
         WriteMasInt(kReformationInterval, 1);
         WriteMasInt(kEquilibriumInterval, 15);
         WriteMasInt(kDynamicOption, 1);
         WriteMasInt(kIntegrationMethodOption, 2);
         WriteMasInt(kSubstepCount, 4);
         WriteMasReal(kIntegrationParameterB, 0.01f);
         WriteStoreInt(kStoreILC, 1, 3, 1011110);
         // Nonzero here brings in the numbers ControlModel put in the words after word 9.
         WriteStoreInt(kStoreILC, 1, 9, 1);
       }},
  });
  EXPECT_EQ(ReadMasInt(kRestartStepFlag), 1);  // not written under arc-length control
  EXPECT_EQ(ReadMasInt(kIntegrationMethodOption), 2);
  // Under method 2 the parameter is kept as given, unlike Newmark, where a B of 0 is filled in.
  EXPECT_EQ(ReadMasReal(kIntegrationParameterB), 0.01f);
  EXPECT_GOLDEN("analysis_control_dynamic.golden", problem.Report());
}

// Prints the Newmark row alone, since in DynamicRows the following row clears parameter B before
// it could be read back. No golden report is compared here.
TEST(AnalysisControlEcho, NewmarkBetaFromAlpha) {
  echotest::EchoProblem problem(ControlModel());
  PrintRows({{"Newmark (0.6, 0)", 0, 0, [] {
                WriteMasInt(kDynamicOption, 1);
                WriteMasReal(kIntegrationParameterA, 0.6f);
              }}});
  EXPECT_EQ(ReadMasInt(kIntegrationMethodOption), 0);
  EXPECT_EQ(ReadMasReal(kIntegrationParameterA), 0.6f);
  // B follows from A as (0.5 + 0.6) squared times 0.25, which is 0.3025. The product is formed in
  // double and narrowed once to float, and the comparison is exact, so a change of rounding in the
  // calculation can fail it.
  EXPECT_EQ(ReadMasReal(kIntegrationParameterB), static_cast<float>(1.1 * 1.1 * 0.25));
}

}  // namespace
