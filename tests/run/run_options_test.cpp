// The run-options dictionary against a .MAS whose every field holds its own
// value (1000 x record + field, stored as an integer or a float as the field's
// role takes it): each name reads its own field in its own form, the runs of
// fields read their entries in order, the words in two roles read by role
// without conversion, and the writes land in their field only.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "run/run.h"
#include "run/run_fixture.h"
#include "run/run_options.h"
#include "store/store.h"
#include "testkit/model_builder.h"
#include "testkit/store_file.h"

namespace {

using namespace tava;

// The record sits in the thousands, so (5,7) gives 5007 and (13,76) gives 13076; a wrong record or
// field shows in the value. The values of the named fields stay far below 2^24, which a float
// holds exactly, so the comparisons need no tolerance.
int32_t Expected(int32_t record, int32_t field) { return 1000 * record + field; }

// One row pairs the address typed in the table (record, field, count) with the address the
// constant itself carries (gotRecord, gotField, gotCount). The first test compares the two, and
// the later ones read through the constant. Reads widen to double so that integer and float
// options share one function type.
struct Option {
  const char* name;
  int32_t record, field, count;  // count 0: a single field
  bool real;
  int32_t gotRecord, gotField, gotCount;
  std::function<double(int32_t)> read;  // entry i (1 for a single field)
};

// T is deduced from the constant, so whether an option counts as real follows its declared type
// and is not typed in the table. The lambda captures the field by value because the table outlives
// this call.
template <MasType T>
Option Single(const char* name, int32_t r, int32_t f, MasFieldOf<T> field) {
  return {name, r, f, 0, T == MasType::Real, field.Record, field.Field, 0, [field](int32_t) {
            if constexpr (T == MasType::Real) return static_cast<double>(ReadMasReal(field));
            else return static_cast<double>(ReadMasInt(field));
          }};
}
// Entries are counted from 1: entry i of a run lies at its first field plus i - 1, so entry 80 of
// SubtitleText is (2,80).
template <MasType T>
Option Run(const char* name, int32_t r, int32_t f, int32_t n, MasRangeOf<T> range) {
  return {name, r, f, n, T == MasType::Real, range.Record, range.First, range.Count, [range](int32_t i) {
            if constexpr (T == MasType::Real) return static_cast<double>(ReadMasReal(range.At(i)));
            else return static_cast<double>(ReadMasInt(range.At(i)));
          }};
}
// The name is used twice, as text for failure messages and with a k in front as the constant:
// SINGLE(EndTime, 5, 12) becomes Single("EndTime", 5, 12, kEndTime).
#define SINGLE(name, r, f) Single(#name, r, f, k##name)
#define RUN(name, r, f, n) Run(#name, r, f, n, k##name)

// Every named option with the (record, field) and form the run options give it.
const std::vector<Option>& Options() {
  // Built on the first call and shared by the tests after that. An option left out of this table
  // is checked by none of the loops over it, and its field would be written as an integer in SetUp
  // even if its type is real.
  static const std::vector<Option> table = {
      RUN(TitleText, 1, 1, 80), RUN(SubtitleText, 2, 1, 80),
      SINGLE(PressureSetCode, 3, 11), SINGLE(LoadSetIndexOption, 3, 31), SINGLE(QuietStopOption, 3, 33),
      SINGLE(SkipFrequencyOption, 3, 35), SINGLE(SolverFileModeOption, 3, 36),
      SINGLE(ArcLengthSingleLoadOption, 3, 38), SINGLE(AppendReportOption, 3, 43), SINGLE(BannerOption, 3, 48),
      SINGLE(NodalLoadSetCode, 3, 49), SINGLE(PassEndMarker, 3, 73),
      SINGLE(CoupledDofOption, 4, 6), SINGLE(ConstraintEquationOption, 4, 7), SINGLE(PointToPointOption, 4, 21),
      SINGLE(PointToLineOption, 4, 22), SINGLE(PointToSurfaceOption, 4, 23), SINGLE(POrderOption, 4, 24),
      SINGLE(ReportedEquationCount, 4, 25), SINGLE(PassPOrderOption, 4, 27), SINGLE(AdaptivePassOption, 4, 31),
      SINGLE(AdaptivePassCeilingOption, 4, 32), SINGLE(ReferenceSystemOption, 4, 35),
      SINGLE(AnalysisTypeOption, 5, 7), SINGLE(FlaggedDofsLastOption, 5, 9), SINGLE(FlaggedDofCount, 5, 10),
      SINGLE(EndTime, 5, 12), SINGLE(NodalTemperatureOption, 5, 16), SINGLE(GravityOption, 5, 17),
      SINGLE(NodeListMode, 5, 23), SINGLE(RenumberRequestOption, 5, 24), SINGLE(DoubleWeightOption, 5, 32),
      SINGLE(DisplacementPrintInterval, 5, 38), SINGLE(RotationOption, 5, 42),
      SINGLE(ArcMaxLoadParameter, 5, 43), SINGLE(ArcMaxDisplacement, 5, 44), SINGLE(ArcMaxSteps, 5, 45),
      SINGLE(ArcTargetIterations, 5, 46), SINGLE(ArcInitialLoadParameter, 5, 47),
      SINGLE(ArcUnloadingCheck, 5, 48), SINGLE(ArcStepAdjustment, 5, 49), SINGLE(MomentLoadOption, 5, 57),
      SINGLE(TimeStep, 5, 61), SINGLE(VelocityPrintInterval, 5, 65), SINGLE(AccelerationPrintInterval, 5, 66),
      SINGLE(ReferenceTemperature, 5, 71), SINGLE(PrintLoadVectorsOption, 5, 73),
      SINGLE(DynamicOption, 7, 21), SINGLE(ReformationInterval, 7, 22), SINGLE(EquilibriumInterval, 7, 23),
      SINGLE(MaxEquilibriumIterations, 7, 24), SINGLE(IntegrationMethodOption, 7, 25),
      SINGLE(IntegrationParameterA, 7, 26), SINGLE(IntegrationParameterB, 7, 27), SINGLE(RestartTime, 7, 30),
      SINGLE(IterationMethodOption, 7, 32), SINGLE(LineSearchOption, 7, 34),
      SINGLE(DisplacementTolerance, 7, 35), SINGLE(RestartOption, 7, 39), SINGLE(ControlNode, 7, 42),
      SINGLE(ControlDirection, 7, 43), SINGLE(ControlCurve, 7, 44), SINGLE(RestartStepFlag, 7, 46),
      SINGLE(ThermalLoadOption, 7, 51), SINGLE(PressureFollowsDeformationOption, 7, 52),
      SINGLE(LineSearchTolerance, 7, 55), SINGLE(ControlModeOption, 7, 62), SINGLE(SubstepCount, 7, 72),
      RUN(NodePrintSets, 8, 1, 20), RUN(ElementPrintSets, 8, 41, 20), SINGLE(GraphNodeCount, 9, 1),
      RUN(GraphNodes, 9, 2, 59), SINGLE(PlotStepSetCount, 9, 61), RUN(PlotStepSets, 9, 62, 57),
      SINGLE(OptimizationControlStages, 13, 1), SINGLE(OptimizationControlMinRetained, 13, 2),
      SINGLE(OptimizationControlMaxRetained, 13, 3), SINGLE(OptimizationControlTolerance, 13, 4),
      SINGLE(PrimaryQueueGate, 13, 5), SINGLE(OptimizationControlConvergence, 13, 6),
      SINGLE(HeatResultStep, 13, 6), RUN(ObjectiveDefinition, 13, 11, 4), SINGLE(AnalysisQueueLength, 13, 70),
      RUN(AnalysisQueue, 13, 76, 1650 - 76),
      RUN(TruncationFactors, 14, 1, 12), RUN(MoveLimits, 15, 1, 4), SINGLE(BondCouplingOption, 15, 5),
      SINGLE(NodeWeightOption, 15, 9), RUN(CentreOfGravity, 15, 14, 3),
      SINGLE(AsymmetricLoadOption, 16, 1), SINGLE(HarmonicTypeOption, 16, 2), SINGLE(FirstHarmonic, 16, 3),
      SINGLE(LastHarmonic, 16, 4), SINGLE(PassRunningFlag, 19, 5), SINGLE(AdaptiveMethodOption, 20, 1),
      SINGLE(AdaptivePassLimitOption, 20, 2), SINGLE(AdaptivePercentOption, 20, 4),
      SINGLE(RaiseNodeOrdersOption, 20, 9),
      RUN(LoadCaseFlags, 23, 1, 50), SINGLE(ElapsedSeconds, 25, 17), SINGLE(LogSummaryLength, 25, 18),
      SINGLE(QueueGateSelector, 29, 1), SINGLE(SecondaryQueueGate, 29, 5), SINGLE(TotalMass, 30, 8),
      SINGLE(StartUpClearedField, 30, 10), SINGLE(AdaptiveStopOption, 30, 32),
      SINGLE(NonlinearNumberingOption, 30, 40), SINGLE(StaticNumberingOption, 30, 46),
      SINGLE(KindMinusOneNumberingOption, 30, 47), SINGLE(FrequencyNumberingOption, 30, 48),
      SINGLE(KindOneNumberingOption, 30, 49), SINGLE(ResponseSolverFileOption, 31, 58),
      SINGLE(RestraintCodeEchoOption, 31, 70), SINGLE(InertiaInLoadsFlag, 31, 71), SINGLE(NodeGroupOption, 33, 19),
      SINGLE(StrainOutputOption, 56, 1), SINGLE(StrainOutputDigits, 57, 1),
  };
  return table;
}

TEST(RunOptions, EveryNameAddressesItsOwnFieldsInsideTheMasGeometry) {
  // Holds each (record, field) pair already taken by an earlier row, so an overlap between a run
  // and a single field is found as well as two equal addresses.
  std::set<std::pair<int32_t, int32_t>> claimed;
  for (const Option& o : Options()) {
    EXPECT_EQ(o.gotRecord, o.record) << o.name;
    EXPECT_EQ(o.gotField, o.field) << o.name;
    EXPECT_EQ(o.gotCount, o.count) << o.name;
    // A count of 0 marks a single field, which still occupies one word.
    const int32_t n = o.count == 0 ? 1 : o.count;
    EXPECT_GE(o.record, 1) << o.name;
    EXPECT_LE(o.record, testkit::kMasCapacity) << o.name;
    // The queue runs to the end of record 13, whatever length the file gives it.
    if (std::string(o.name) != "AnalysisQueue") {
      // Fields are numbered from 1, so the last one is kMasFieldCount - 1. A run of n starting at
      // f ends at f + n - 1: LoadCaseFlags, 50 entries from field 1, ends at field 50.
      EXPECT_LE(o.field + n - 1, testkit::kMasFieldCount - 1) << o.name;
    }
    // Only the two-role words are claimed twice.
    for (int32_t f = o.field; f < o.field + n; ++f) {
      const bool twoRoles = (o.record == 13 && (f == 5 || f == 6)) || (o.record == 15 && f == 3);
      // insert gives false in its second member when the pair is already present. (13,6) is such a
      // pair, claimed by both OptimizationControlConvergence and HeatResultStep, and passes
      // through twoRoles.
      if (!claimed.insert({o.record, f}).second && !twoRoles) ADD_FAILURE() << o.name << " reuses (" << o.record << "," << f << ")";
    }
  }
}

// Gives each test a freshly written and opened .MAS in which every field can be told from its
// neighbours.
class RunOptionsStore : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here keeps the test body from running. The probe opens and closes a problem
    // of its own, so it has to come before the one the tests use is opened.
    ASSERT_TRUE(run_test::RecordStoreReadsMas()) << "the record store reads .MAS";
    // Every field of every record its own value; the float fields as floats.
    testkit::ModelBuilder b;
    // Fields that no option names are filled too, so that a write landing beside its target is
    // noticed.
    for (int32_t r = 1; r <= testkit::kMasCapacity; ++r)
      for (int32_t f = 1; f < testkit::kMasFieldCount; ++f) b.SetMasInt(r, f, Expected(r, f));
    // This pass must follow the integer fill, since it replaces the integer in each real field
    // with the same number as a float. Run in the other order, the integers would overwrite the
    // floats.
    for (const Option& o : Options()) {
      if (!o.real) continue;
      for (int32_t i = 0; i < (o.count == 0 ? 1 : o.count); ++i)
        b.SetMasFloat(o.record, o.field + i, static_cast<float>(Expected(o.record, o.field + i)));
    }
    b.SetMasInt(13, 5, Expected(13, 5));  // the gate's word holds an integer
    run_test::OpenProblem(b, "options");
  }
  // Runs after the test body even when an assertion ended it early, so the next test starts with
  // the problem closed.
  void TearDown() override { CloseUnit(0); }
};

TEST_F(RunOptionsStore, EveryNameReadsItsOwnFieldInItsOwnForm) {
  for (const Option& o : Options()) {
    if (o.record == 13 && o.field == 5 && o.real) continue;  // two roles, below
    if (o.record == 15 && o.field == 3 && !o.real) continue;  // (15,3) in two roles, below
    // The queue's last entry is the last field of record 13 in this file.
    const bool queue = std::string(o.name) == "AnalysisQueue";
    // The queue starts at field 76, so entry n lies at 75 + n; this n puts the last entry on field
    // kMasFieldCount - 1. The count in the constant may reach past what this file holds.
    const int32_t n = queue ? testkit::kMasFieldCount - 1 - 75 : (o.count == 0 ? 1 : o.count);
    // The two ends of a run are enough to catch a wrong start or stride. For a single field n is
    // 1, and the same word is read twice.
    for (int32_t i : {1, n}) {
      EXPECT_EQ(o.read(i), static_cast<double>(Expected(o.record, o.field + i - 1))) << o.name << " entry " << i;
    }
  }
  // Larger than the eight entries requested and zeroed, so a read that goes on too far leaves a
  // non-zero value in slot 8.
  int32_t queue[44] = {};
  ReadMasInts(kAnalysisQueue, 8, queue);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(queue[i], Expected(13, 76 + i));
  EXPECT_EQ(queue[8], 0);  // only the entries asked for
  float factors[12] = {};
  ReadMasReals(kTruncationFactors, 12, factors);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(factors[i], static_cast<float>(Expected(14, 1 + i)));
}

TEST_F(RunOptionsStore, WordsInTwoRolesAreReadByRoleWithoutConversion) {
  // (13,5) holds an integer gate; read as the optimization value it is the
  // same 32 bits taken as a float.
  EXPECT_EQ(ReadMasInt(kPrimaryQueueGate), 13005);
  // The word still holds the integer 13005, whose bits form a tiny denormal float near 1.8e-41. A
  // converting read would return 13005.0f, whose bits are a different integer, so comparing bits
  // tells the two apart.
  EXPECT_EQ(std::bit_cast<int32_t>(ReadMasReal(kOptimizationControlValue)), 13005);
  // (15,3) holds a float move limit; read as the partial-model switch it is
  // the float's bits.
  EXPECT_EQ(ReadMasReal(kMoveLimits.At(3)), 15003.0f);
  // The opposite direction: the bits of 15003.0f read as an integer give 1181379584, not 15003.
  // Code that uses this word as a switch must therefore not expect a small number when a move
  // limit is stored there.
  EXPECT_EQ(ReadMasInt(kPartialModelOption), std::bit_cast<int32_t>(15003.0f));
  // Both names address (13,6) in the same integer form, so no reinterpretation is involved.
  EXPECT_EQ(ReadMasInt(kHeatResultStep), ReadMasInt(kOptimizationControlConvergence));
}

TEST_F(RunOptionsStore, WritesChangeOnlyTheirFieldAndVanishOnAbsentRecords) {
  // One write of each kind is made: a single integer, a single float and a run of two. The two
  // queue values differ, so swapped entries would show.
  WriteMasInt(kPassRunningFlag, 1);
  WriteMasReal(kTotalMass, 2.5f);
  const int32_t queue[2] = {0, 7};
  WriteMasInts(kAnalysisQueue, 2, queue);
  // The options are closed before the file is read again, so the checks below look at what reached
  // the disk through a separate reader and not through the store that wrote it.
  CloseRunOptions(0);
  const std::string mas = run_test::Stem("options") + ".MAS";
  testkit::StoreFileReader on(mas);
  ASSERT_TRUE(on.Ok());
  // The reader's word index is one above the field number: field (19,5) is its word 6.
  EXPECT_EQ(on.Int(19, 5 + 1), 1);
  // The fields on either side must keep their fill values, 19004 here and 19006 on the next line,
  // which rules out a shifted or too wide write.
  EXPECT_EQ(on.Int(19, 4 + 1), Expected(19, 4));
  EXPECT_EQ(on.Int(19, 6 + 1), Expected(19, 6));
  EXPECT_EQ(on.Float(30, 8 + 1), 2.5f);
  EXPECT_EQ(on.Int(13, 76 + 1), 0);
  EXPECT_EQ(on.Int(13, 77 + 1), 7);
  // The third queue entry was not part of the two written, so it keeps 13078.
  EXPECT_EQ(on.Int(13, 78 + 1), Expected(13, 78));
}

TEST(RunOptionsMissingRecords, ReadZeroAndTakeNoWrites) {
  ASSERT_TRUE(run_test::RecordStoreReadsMas()) << "the record store reads .MAS";
  testkit::ModelBuilder b;
  b.SetMasInt(5, 7, 4);
  b.Mas().SetHeaderWord(4, 59);  // record 7 left out of the index below
  // With a zero index entry the store finds no record 7, while record 5 keeps its place and stays
  // readable.
  b.Mas().SetIndexEntry(7, 0);
  run_test::OpenProblem(b, "no_record_7");
  // Shows that the problem is open and readable, so the zeros below come from the absent record
  // alone.
  EXPECT_EQ(ReadMasInt(kAnalysisTypeOption), 4);
  // The writes come before the reads on purpose: if one created the record or were kept in memory,
  // the reads would return 1 and 0.25 instead of zero.
  WriteMasInt(kDynamicOption, 1);
  WriteMasReal(kIntegrationParameterA, 0.25f);
  EXPECT_EQ(ReadMasInt(kDynamicOption), 0);
  EXPECT_EQ(ReadMasReal(kIntegrationParameterA), 0.0f);
  // A plain TEST has no TearDown, so the problem is closed here.
  CloseUnit(0);
}

}  // namespace
