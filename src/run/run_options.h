// The run options of a pass: every field of the run-options store .MAS that
// the module reads or writes, under its name and type, in one dictionary.
// Run-control layer; it calls only the record store (store/store.h, store 1).
// No caller writes a bare (record, field) pair: it names the field here.
#ifndef TAVA_RUN_RUN_OPTIONS_H
#define TAVA_RUN_RUN_OPTIONS_H

#include <cstdint>

#include "store/store.h"

namespace tava {

// How a .MAS word is taken: a 32-bit signed integer or a single-precision
// float. A word that serves two roles has one name per role; each name reads
// the raw 32-bit word in its own form, so nothing is ever converted.
enum class MasType { Int, Real };

// One field (r, f): record key r, field f in the callers' numbering (the store
// keeps it in stored word f + 1).
template <MasType T>
struct MasFieldOf {
  int32_t Record;
  int32_t Field;
  static constexpr MasType Type = T;
};
using MasIntField = MasFieldOf<MasType::Int>;
using MasRealField = MasFieldOf<MasType::Real>;

// A run of Count consecutive fields (r, First .. First + Count - 1); At(i)
// is entry i = 1 .. Count.
template <MasType T>
struct MasRangeOf {
  int32_t Record;
  int32_t First;
  int32_t Count;
  static constexpr MasType Type = T;
  constexpr MasFieldOf<T> At(int32_t i) const { return {Record, First + i - 1}; }
};
using MasIntRange = MasRangeOf<MasType::Int>;
using MasRealRange = MasRangeOf<MasType::Real>;

// ------------------------------------------------ records 1 and 2: title
inline constexpr MasIntRange kTitleText{1, 1, 80};     // one character code per field
inline constexpr MasIntRange kSubtitleText{2, 1, 80};

// ------------------------------- record 3: load sets, report, stop options
inline constexpr MasIntField kPressureSetCode{3, 11};  // LoadSetCode 100 x stride + base
inline constexpr MasIntField kLoadSetIndexOption{3, 31};  // 0 means 1
inline constexpr MasIntField kQuietStopOption{3, 33};
inline constexpr MasIntField kSkipFrequencyOption{3, 35};
inline constexpr MasIntField kSolverFileModeOption{3, 36};
inline constexpr MasIntField kArcLengthSingleLoadOption{3, 38};
inline constexpr MasIntField kAppendReportOption{3, 43};
inline constexpr MasIntField kBannerOption{3, 48};
inline constexpr MasIntField kNodalLoadSetCode{3, 49};
inline constexpr MasIntField kPassEndMarker{3, 73};  // written 0 at the end of a pass

// --------------------------- record 4: constraints, p-order, adaptive passes
inline constexpr MasIntField kCoupledDofOption{4, 6};
inline constexpr MasIntField kConstraintEquationOption{4, 7};
inline constexpr MasIntField kPointToPointOption{4, 21};
inline constexpr MasIntField kPointToLineOption{4, 22};
inline constexpr MasIntField kPointToSurfaceOption{4, 23};
inline constexpr MasIntField kPOrderOption{4, 24};
inline constexpr MasIntField kReportedEquationCount{4, 25};  // written at the end of a pass
inline constexpr MasIntField kPassPOrderOption{4, 27};
inline constexpr MasIntField kAdaptivePassOption{4, 31};
inline constexpr MasIntField kAdaptivePassCeilingOption{4, 32};
inline constexpr MasIntField kReferenceSystemOption{4, 35};

// ------------------------- record 5: analysis type, loads and print options
inline constexpr MasIntField kAnalysisTypeOption{5, 7};
inline constexpr MasIntField kFlaggedDofsLastOption{5, 9};
inline constexpr MasIntField kFlaggedDofCount{5, 10};  // written by the numbering
inline constexpr MasRealField kEndTime{5, 12};
inline constexpr MasIntField kNodalTemperatureOption{5, 16};
inline constexpr MasIntField kGravityOption{5, 17};
inline constexpr MasIntField kNodeListMode{5, 23};
inline constexpr MasIntField kRenumberRequestOption{5, 24};
inline constexpr MasIntField kDoubleWeightOption{5, 32};
inline constexpr MasIntField kDisplacementPrintInterval{5, 38};
inline constexpr MasIntField kRotationOption{5, 42};
inline constexpr MasRealField kArcMaxLoadParameter{5, 43};
inline constexpr MasRealField kArcMaxDisplacement{5, 44};
inline constexpr MasIntField kArcMaxSteps{5, 45};
inline constexpr MasIntField kArcTargetIterations{5, 46};
inline constexpr MasRealField kArcInitialLoadParameter{5, 47};
inline constexpr MasIntField kArcUnloadingCheck{5, 48};
inline constexpr MasRealField kArcStepAdjustment{5, 49};
inline constexpr MasIntField kMomentLoadOption{5, 57};
inline constexpr MasRealField kTimeStep{5, 61};
inline constexpr MasIntField kVelocityPrintInterval{5, 65};
inline constexpr MasIntField kAccelerationPrintInterval{5, 66};
inline constexpr MasRealField kReferenceTemperature{5, 71};
inline constexpr MasIntField kPrintLoadVectorsOption{5, 73};

// ------------------------------------ record 7: nonlinear and dynamic control
inline constexpr MasIntField kDynamicOption{7, 21};  // 0 static, 1 dynamic
inline constexpr MasIntField kReformationInterval{7, 22};
inline constexpr MasIntField kEquilibriumInterval{7, 23};
inline constexpr MasIntField kMaxEquilibriumIterations{7, 24};  // 0 means 20
inline constexpr MasIntField kIntegrationMethodOption{7, 25};
inline constexpr MasRealField kIntegrationParameterA{7, 26};
inline constexpr MasRealField kIntegrationParameterB{7, 27};
inline constexpr MasRealField kRestartTime{7, 30};
inline constexpr MasIntField kIterationMethodOption{7, 32};
inline constexpr MasIntField kLineSearchOption{7, 34};
inline constexpr MasRealField kDisplacementTolerance{7, 35};
inline constexpr MasIntField kRestartOption{7, 39};
inline constexpr MasIntField kControlNode{7, 42};
inline constexpr MasIntField kControlDirection{7, 43};
inline constexpr MasIntField kControlCurve{7, 44};
inline constexpr MasIntField kRestartStepFlag{7, 46};
inline constexpr MasIntField kThermalLoadOption{7, 51};
inline constexpr MasIntField kPressureFollowsDeformationOption{7, 52};
inline constexpr MasRealField kLineSearchTolerance{7, 55};
inline constexpr MasIntField kControlModeOption{7, 62};  // 0 force, 1 displacement, 2 arc length
inline constexpr MasIntField kSubstepCount{7, 72};

// ----------------------------------------- records 8 and 9: print and plot sets
inline constexpr MasIntRange kNodePrintSets{8, 1, 20};      // ten (first, last) pairs
inline constexpr MasIntRange kElementPrintSets{8, 41, 20};  // ten (first, last) pairs
inline constexpr MasIntField kGraphNodeCount{9, 1};
inline constexpr MasIntRange kGraphNodes{9, 2, 59};
inline constexpr MasIntField kPlotStepSetCount{9, 61};
inline constexpr MasIntRange kPlotStepSets{9, 62, 57};  // (first, last, increment) triples

// ----------------------------------- record 13: optimization, analysis queue
inline constexpr MasIntField kOptimizationControlStages{13, 1};        // below 1: 10
inline constexpr MasIntField kOptimizationControlMinRetained{13, 2};   // below 1: 1
inline constexpr MasIntField kOptimizationControlMaxRetained{13, 3};   // below 1: 300
inline constexpr MasRealField kOptimizationControlTolerance{13, 4};    // 0 or less: 0.01
// (13,5) in its two roles: an optimization control value and the queue gate.
inline constexpr MasRealField kOptimizationControlValue{13, 5};
inline constexpr MasIntField kPrimaryQueueGate{13, 5};
// (13,6) in its two roles, an integer in both.
inline constexpr MasIntField kOptimizationControlConvergence{13, 6};
inline constexpr MasIntField kHeatResultStep{13, 6};
inline constexpr MasIntRange kObjectiveDefinition{13, 11, 4};  // kind, item, component, item
inline constexpr MasIntField kAnalysisQueueLength{13, 70};
// AnalysisQueueCode entries from field 76; n = (13,70) of them are in use.
// Up to the last field a record can hold; a pass bounds it by its .MAS's own
// record length.
inline constexpr MasIntRange kAnalysisQueue{13, 76, 1650 - 76};

// ------------ records 14 and 15: optimization factors, partial model, results
inline constexpr MasRealRange kTruncationFactors{14, 1, 12};
// (15,3) in its two roles: the maximum move limit (kMoveLimits.At(3)) and
// the partial-model switch.
inline constexpr MasRealRange kMoveLimits{15, 1, 4};  // initial, minimum, maximum, multiplier
inline constexpr MasIntField kPartialModelOption{15, 3};
inline constexpr MasIntField kBondCouplingOption{15, 5};
inline constexpr MasIntField kNodeWeightOption{15, 9};
inline constexpr MasRealRange kCentreOfGravity{15, 14, 3};  // written by the mass properties

// ------------------------------------------------------------- records 16 to 20
inline constexpr MasIntField kAsymmetricLoadOption{16, 1};
inline constexpr MasIntField kHarmonicTypeOption{16, 2};
inline constexpr MasIntField kFirstHarmonic{16, 3};
inline constexpr MasIntField kLastHarmonic{16, 4};
inline constexpr MasIntField kPassRunningFlag{19, 5};  // 1 while a pass runs
inline constexpr MasIntField kAdaptiveMethodOption{20, 1};
inline constexpr MasIntField kAdaptivePassLimitOption{20, 2};
inline constexpr MasRealField kAdaptivePercentOption{20, 4};
inline constexpr MasIntField kRaiseNodeOrdersOption{20, 9};

// ------------------------------------------------------------- records 23 to 57
inline constexpr MasIntRange kLoadCaseFlags{23, 1, 50};  // LoadCaseFlagCode of load case lc
inline constexpr MasIntField kElapsedSeconds{25, 17};
inline constexpr MasIntField kLogSummaryLength{25, 18};
inline constexpr MasIntField kQueueGateSelector{29, 1};
inline constexpr MasIntField kSecondaryQueueGate{29, 5};
inline constexpr MasRealField kTotalMass{30, 8};
inline constexpr MasIntField kStartUpClearedField{30, 10};
inline constexpr MasIntField kAdaptiveStopOption{30, 32};
inline constexpr MasIntField kNonlinearNumberingOption{30, 40};
inline constexpr MasIntField kStaticNumberingOption{30, 46};  // 2 also: mode-node variant
inline constexpr MasIntField kKindMinusOneNumberingOption{30, 47};
inline constexpr MasIntField kFrequencyNumberingOption{30, 48};
inline constexpr MasIntField kKindOneNumberingOption{30, 49};
inline constexpr MasIntField kResponseSolverFileOption{31, 58};
inline constexpr MasIntField kRestraintCodeEchoOption{31, 70};
inline constexpr MasIntField kInertiaInLoadsFlag{31, 71};
inline constexpr MasIntField kNodeGroupOption{33, 19};
inline constexpr MasIntField kStrainOutputOption{56, 1};
inline constexpr MasIntField kStrainOutputDigits{57, 1};

// ------------------------------------------------------------------ access
inline int32_t ReadMasInt(MasIntField f) { return ReadStoreInt(kStoreMAS, f.Record, f.Field); }
inline float ReadMasReal(MasRealField f) { return ReadStoreReal(kStoreMAS, f.Record, f.Field); }
inline void WriteMasInt(MasIntField f, int32_t value) { WriteStoreInt(kStoreMAS, f.Record, f.Field, value); }
inline void WriteMasReal(MasRealField f, float value) { WriteStoreReal(kStoreMAS, f.Record, f.Field, value); }

// The first n entries of a run (n is cut to the run's Count; out needs n).
inline void ReadMasInts(MasIntRange r, int32_t n, int32_t* out) {
  ReadStoreInts(kStoreMAS, r.Record, r.First, n < r.Count ? n : r.Count, out);
}
inline void ReadMasReals(MasRealRange r, int32_t n, float* out) {
  ReadStoreReals(kStoreMAS, r.Record, r.First, n < r.Count ? n : r.Count, out);
}
inline void WriteMasInts(MasIntRange r, int32_t n, const int32_t* values) {
  WriteStoreFields(kStoreMAS, r.Record, r.First, n < r.Count ? n : r.Count, values);
}

// Closes .MAS; mode 0 rewrites its header (the next access reopens it).
inline void CloseRunOptions(int32_t mode = kCloseRewritingHeader) { CloseStoreFile(kStoreMAS, mode); }

}  // namespace tava

#endif  // TAVA_RUN_RUN_OPTIONS_H
