// The preprocessing pipeline: RunPipeline drives one analysis pass after
// start-up (p-adaptive header, analysis queue, pass options, report) along
// the linear, nonlinear/optimization or dynamic-response road and ends it.
// Run-control layer: calls the numbering, load and report steps through
// their interfaces, the store's units and record store, and the host bridge.
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <vector>

#include "dof/dof.h"
#include "host/host.h"
#include "loads/loads.h"
#include "report/report.h"
#include "report/report_format.h"
#include "run/end_of_pass.h"
#include "run/numbering_files.h"
#include "run/run.h"
#include "run/run_options.h"
#include "store/store.h"
#include "store/store_contents.h"

namespace tava {
namespace {

constexpr int32_t kAdaptiveMethodP = 2;
constexpr int32_t kAdaptiveStopSignal = -2;
constexpr int32_t kTemperatureImportCode = 5;
constexpr int32_t kPartialModelOn = 1;
constexpr int32_t kPartialModelReactionShift = 50;
constexpr int32_t kFirstTemperatureCurve = 101, kLastTemperatureCurve = 200, kTemperatureCurveList = 2;

// The analysis kinds that queue codes select.
struct QueueCodeKind {
  int32_t Code, Kind;
};
constexpr QueueCodeKind kQueueKinds[] = {{1, 0}, {2, 2}, {3, 1}, {4, 4}, {10, 3}};

bool QueueCodeSelectsKind(int32_t code, int32_t& kind) {
  for (const QueueCodeKind& q : kQueueKinds)
    if (q.Code == code) {
      kind = q.Kind;
      return true;
    }
  return false;
}

enum class PassFlow { Continue, ToEnd, Stopped };

// ------------------------------------------------------ phases 1 to 6
// Phase 1: the pass counts start at 0 (their constructor) and so do the
// adaptive state and the element cache. The adaptive pass limit and fraction
// are cleared too, so that a pass that does not read the adaptive options
// never sees those of an earlier pass of the same process; so is the copy of
// the load-case descriptors that .LDT carries.
void ResetPassState() {
  gPass.AdaptivePass = 0;
  gPass.AdaptivePassLimit = 0;
  gPass.AdaptiveFraction = 0.0;
  gPass.AdaptiveState = 0;
  gPass.PassPOrder = 0;
  gPass.HighestPOrder = 0;
  std::fill(std::begin(gPass.LoadCaseFlagsCopy), std::end(gPass.LoadCaseFlagsCopy), 0);
  gElement.LastFetchedElement = 0;
}

// Phase 2: the p-adaptive header; Stopped when the host signalled the end of
// the adaptive loop.
PassFlow ReadAdaptiveHeader() {
  if (ReadMasInt(kAdaptiveMethodOption) != kAdaptiveMethodP) return PassFlow::Continue;
  gPass.PassPOrder = ReadMasInt(kPassPOrderOption);
  gPass.HighestPOrder = ReadMasInt(kPOrderOption);
  if (ReadMasInt(kAdaptiveStopOption) == kAdaptiveStopSignal) {
    WriteMasInt(kPassRunningFlag, 0);
    CloseRunOptions(kCloseRewritingHeader);
    TerminateRun(0);
    return PassFlow::Stopped;
  }
  if (gPass.HighestPOrder > gPass.PassPOrder) gPass.AdaptiveState = kPAdaptivePassState;
  return PassFlow::Continue;
}

// The gate of the analysis queue chosen by the selector; 0 means no scan.
int32_t AnalysisQueueGate() {
  switch (ReadMasInt(kQueueGateSelector)) {
    case 0: return ReadMasInt(kPrimaryQueueGate);
    case 1: return ReadMasInt(kSecondaryQueueGate);
    default: return 0;
  }
}

// Phase 4: the first queue entry that selects a kind becomes the kind of the
// pass and is consumed. ToEnd when the pass is a skipped frequency pass.
PassFlow ScanAnalysisQueue() {
  const int32_t length = ReadMasInt(kAnalysisQueueLength);
  if (!(length >= 2 && AnalysisQueueGate() > 0)) return PassFlow::Continue;
  // The entries that record 13 of this .MAS holds; a longer count is cut to them.
  const int32_t held = std::max(0, GetStoreFieldCount(kStoreMAS) - (kAnalysisQueue.First - 1));
  const int32_t n = std::min({length, held, kAnalysisQueue.Count});
  std::vector<int32_t> queue(static_cast<size_t>(n));
  ReadMasInts(kAnalysisQueue, n, queue.data());
  for (int32_t position = 1; position <= n; ++position) {
    const int32_t code = queue[static_cast<size_t>(position - 1)];
    if (code <= 0) continue;
    if (code == kTemperatureImportCode) {
      if (ReadMasInt(kNodalTemperatureOption) != 0 && ReadMasInt(kHeatResultStep) != 0) ImportThermalResults();
      continue;
    }
    int32_t kind = 0;
    if (!QueueCodeSelectsKind(code, kind)) return PassFlow::Continue;
    gStart.AnalysisType = kind;
    WriteMasInt(kAnalysisQueue.At(position), 0);
    WriteMasInt(kAnalysisTypeOption, kind);
    if (ReadMasInt(kSkipFrequencyOption) == 1 && kind == 2) return PassFlow::ToEnd;
    return PassFlow::Continue;
  }
  return PassFlow::Continue;
}

int32_t SolverFileModeOfStaticPass() {
  if (ReadMasInt(kNodeWeightOption) != 0) return 2;
  if (ReadMasInt(kNodeGroupOption) == 1) return 1;
  return ReadMasInt(kSolverFileModeOption);
}

// Phase 5: the options of the pass.
void ReadPassOptions(PassCounts& counts) {
  const int32_t kind = gStart.AnalysisType;
  counts.ThermalCurveCount = ReadMasInt(kThermalLoadOption);
  gPass.ElementLoadCount = gModel.HighestPressureElement;
  gPass.PrintLoadVectors = ReadMasInt(kPrintLoadVectorsOption);
  gPass.AppendReport = ReadMasInt(kAppendReportOption);
  gPass.MomentLoadSwitch = ReadMasInt(kMomentLoadOption);
  gPass.EdgeMomentSwitch = kind == 4 ? gPass.MomentLoadSwitch : 1;
  gStart.PartialModelMode = 0;
  gPass.SolverFileMode = 0;
  if (kind == 0) {
    gStart.PartialModelMode = ReadMasInt(kPartialModelOption);
    gPass.SolverFileMode = SolverFileModeOfStaticPass();
  } else if (kind == 3) {
    gPass.SolverFileMode = ReadMasInt(kResponseSolverFileOption);
  }
  gPass.ReactionFieldShift = 0;
  if (gStart.PartialModelMode == kPartialModelOn) {
    gPass.ReactionFieldShift = kPartialModelReactionShift;
    gPass.AppendReport = 1;
  }
  gPass.RestartRun = kind == 4 && ReadMasInt(kRestartOption) != 0 && ReadMasInt(kRestartStepFlag) != 0 ? 1 : 0;
}

// ------------------------------------------------------------ shared steps
bool AdaptivePassesUsedUp() {
  return gPass.AdaptiveState == kPAdaptivePassState && gPass.AdaptivePass >= gPass.AdaptivePassLimit;
}

void ReadAdaptiveOptions(PassCounts& counts) {
  int32_t highestNode = gModel.HighestNode;
  ReadPAdaptiveOptions(counts.POrder, highestNode);
}

void NumberLinearEquations(PassCounts& c) {
  NumberEquations(c.PNodeDofCount, c.EquationTotal, c.PrescribedEquationCount, c.RestrainedEquationCount,
                  c.POrder, c.EntryCount, c.NodeAndFaceCount, c.FaceCount, c.RbarPairCount,
                  c.RbarPairNodeCount);
}

// The load vector of the pass: EquationTotal zeros, in place before any load
// step writes or reads it (also when the model has no loads).
void AllocateLoadVector(const PassCounts& counts) {
  gWork.LoadVector.Allocate(std::max<int32_t>(counts.EquationTotal, 0), "LoadVector");
}

// .LDS in LdsUnit: reopened unchanged when keep and it exists, else new.
void OpenLoadVectorFile(int32_t keep) {
  OpenRawWorkFile(".LDS", keep);
  SetExtension(".LDS");
  if (gUnits.LdsOpen == 0 || FindRawSlot(gUnits.ProblemPath) != gUnits.LdsUnit)
    StopOnFileFailure(gUnits.ProblemPath);
}

void CloseLoadVectorFiles() {
  if (gUnits.LdsOpen != 0) CloseRawFile(gUnits.LdsUnit);
  gUnits.LdsOpen = 0;
  if (gUnits.IrfOpen != 0) CloseRawFile(gUnits.IrfUnit);
  gUnits.IrfOpen = 0;
}

bool ProblemFileFlag(int32_t code) { return gUnits.ProblemFileExists[code] != 0; }

// ---------------------------------------------------------- linear road
// The harmonic load vectors, then .LDS record 1 set to zeros.
void WriteHarmonicLoads(PassCounts& counts) {
  Array1<double>& loads = gWork.LoadVector;
  if (loads.size() < counts.EquationTotal) loads.Resize(counts.EquationTotal, "LoadVector");
  BuildHarmonicLoadVectors(counts.EquationTotal);
  CloseStoreFile(kStoreITC, kCloseKeepingHeader);
  if (loads.size() < counts.EquationTotal) loads.Resize(counts.EquationTotal, "LoadVector");
  std::fill_n(loads.data(), std::max<int32_t>(counts.EquationTotal, 0), 0.0);
  WriteRawBytes(gUnits.LdsUnit, loads.data(), 0, int64_t{8} * counts.EquationTotal);
  loads.Free();
}

// Returns whether the equations were numbered.
bool RunLinearRoad(PassCounts& counts) {
  BuildNodeDofCodes(counts.RbarPairCount, counts.POrder, counts.RbarPairNodeCount);
  ReadAdaptiveOptions(counts);
  if (AdaptivePassesUsedUp()) return false;
  NumberLinearEquations(counts);
  AllocateLoadVector(counts);
  OpenLoadVectorFile(gPass.RestartRun);
  WriteNumberingFiles(counts);

  const bool spanLoads = ProblemFileFlag(kExistsBML);
  gPass.ElementLoadCount = gModel.HighestPressureElement + (spanLoads ? GetHighestRecordKey(kStoreBML) : 0);
  PrintInputEcho(counts.PrescribedEquationCount, counts.TemperatureCurveGate);
  CloseStoreFile(kStoreMAT, kCloseKeepingHeader);
  BuildLoadCaseVectors(counts.PNodeDofCount, counts.POrder, counts.EquationTotal, counts.RestrainedEquationCount,
                       counts.LoadVectorCount);
  if (spanLoads) CloseStoreFile(kStoreBML, kCloseKeepingHeader);
  if (gStart.AsymmetricLoads != 0) WriteHarmonicLoads(counts);
  return true;
}

// ---------------------------------------------- nonlinear and optimization
// The raw .NTP in NtpUnit, opened in place or created.
void OpenTemperatureFile() {
  SetExtension(".NTP");
  int32_t slot = 0, error = 0;
  if (ProblemFileWithExtensionExists(".NTP"))
    OpenRawFile(gUnits.ProblemPath, slot, error);
  else
    CreateRawFile(gUnits.ProblemPath, slot, error);
  if (error != 0 || slot == 0) StopOnFileFailure(gUnits.ProblemPath);
  gUnits.NtpUnit = slot;
}

void StopForMissingThermalLoading() {
  WriteReportLines(gUnits.ReportUnit,
                   "( / / 5X 'STOP. Temperature dependent material is used.' / 5X 'Thermal loading is necessary.' )");
  StopWithMessage(kThermalLoadingMissingMessage);
}

// Phase N7 of a nonlinear pass: the nodal temperatures per time curve.
void BuildNodalTemperatures(PassCounts& counts) {
  const bool restart = gPass.RestartRun != 0;
  const bool heatResults = ProblemFileWithExtensionExists(".HTO");
  if (!(restart && heatResults)) {
    if (counts.TemperatureCurveCount > 0)
      PrintCurves(kFirstTemperatureCurve, kLastTemperatureCurve, kTemperatureCurveList);
    OpenTemperatureFile();
    BuildTimeCurveTemperatures(counts.ThermalCurveCount, counts.NtpRecordCount);
    CloseRawFile(gUnits.NtpUnit);
    if (counts.ThermalCurveCount == 0 && !restart) {
      SetExtension(".NTP");
      DeleteFileIfExists(gUnits.ProblemPath);
      counts.NtpRecordCount = 0;
    }
  }
  if (heatResults) {
    counts.ThermalCurveCount = 0;
    counts.NtpRecordCount = 0;
  }
  if (counts.TemperatureCurveCount > 0 && counts.ThermalCurveCount == 0 && !heatResults)
    StopForMissingThermalLoading();
}

bool RunNonlinearRoad(PassCounts& counts) {
  const int32_t kind = gStart.AnalysisType;
  BuildNodeDofCodes(counts.RbarPairCount, counts.POrder, counts.RbarPairNodeCount);
  if (kind == 4) {
    NumberEquationsNonlinear(counts.EquationTotal, counts.PrescribedEquationCount, counts.KeptRestraintCount);
  } else {
    ReadAdaptiveOptions(counts);
    if (AdaptivePassesUsedUp()) return false;
    NumberLinearEquations(counts);
  }
  AllocateLoadVector(counts);
  OpenLoadVectorFile(gPass.RestartRun);
  if (gPass.RestartRun == 0) {
    WriteRawEquationNumberFile();
    PrintInputEcho(counts.PrescribedEquationCount, counts.TemperatureCurveGate);
  }
  if (counts.TemperatureCurveGate != 0 && counts.ThermalCurveCount == 0) counts.ThermalCurveCount = 1;
  if (kind == 4) {
    if (gPass.RestartRun == 0) PrintNonlinearControl(counts.EquationTotal);
    BuildTimeCurveLoadVectors(counts.EquationTotal, counts.LoadVectorCount);
  } else {
    PrintOptimizationInput();
    // A refused optimization input has ended the run quietly: every file is
    // closed, and the pass stops here as it does at the p-adaptive stop.
    if (gEcho.OptimizationInputRefused != 0) return false;
    BuildOptimizationLoadVectors(counts.EquationTotal, counts.LoadVectorCount, gPass.LoadCaseFlagsCopy);
  }
  CloseLoadVectorFiles();
  if (kind == 5) {
    counts.ThermalCurveCount = 0;
    counts.NtpRecordCount = 0;
  } else if (counts.ThermalCurveCount != 0) {
    BuildNodalTemperatures(counts);
  }
  CloseStoreFile(kStoreITC, kCloseKeepingHeader);
  WriteLoadHeaderFile(kind, counts);
  return true;
}

// ------------------------------------------------- dynamic-response road
void RunDynamicResponseRoad(PassCounts& counts) {
  const bool sideFiles = gPass.SolverFileMode != 0;
  if (sideFiles) {
    counts.PrescribedEquationCount = 0;
    counts.TemperatureCurveCount = 0;
    BuildNodeDofCodes(counts.RbarPairCount, counts.POrder, counts.RbarPairNodeCount);
    ReadAdaptiveOptions(counts);
    if (AdaptivePassesUsedUp()) {
      gWork.NodeDofCodes.Free();
      CloseNodeGraphFile();
    } else {
      NumberLinearEquations(counts);
    }
  } else {
    ReuseFrequencyNumbering(counts.EquationTotal);
  }
  AllocateLoadVector(counts);
  OpenLoadVectorFile(0);
  if (BuildTimeCurveLoadVectors(counts.EquationTotal, counts.LoadVectorCount) != 1) {
    CloseLoadVectorFiles();
    WriteLoadHeaderFile(3, counts);
  }
  if (sideFiles) {
    CreateFullEquationNumberFile(counts);
    CloseFullEquationNumberFile();
  }
  // The pass flag stays 1 and neither the elapsed time nor the equation
  // count is stored; every file is still closed so that nothing is lost.
  CloseStoreFile(kStoreDYN, kCloseRewritingHeader);
  CloseUnit(gUnits.ReportUnit);
  CloseLoadVectorFiles();
  CloseRunOptions(kCloseRewritingHeader);
  CloseAllStoreFiles();
}

// ------------------------------------------------------- end of the pass
// E1 and E2. The equation count is stored only when this pass numbered.
void EndPass(PassCounts& counts, bool numbered) {
  WriteMasInt(kPassRunningFlag, 0);
  EndPreprocessingPass();
  int32_t hours = 0, minutes = 0, seconds = 0, total = 0;
  GetElapsedTime(hours, minutes, seconds, total);
  WriteMasInt(kElapsedSeconds, total);
  if (numbered) WriteMasInt(kReportedEquationCount, counts.EquationTotal);
  CloseRunOptions(kCloseRewritingHeader);
  CloseUnit(0);
}

}  // namespace

void RunPipeline() {
  PassCounts counts;
  ResetPassState();
  if (ReadAdaptiveHeader() == PassFlow::Stopped) return;
  counts.POrder = ReadMasInt(kPOrderOption);
  WriteMasInt(kPassRunningFlag, 1);
  CloseRunOptions(kCloseRewritingHeader);

  if (ScanAnalysisQueue() == PassFlow::ToEnd) {
    EndPass(counts, false);
    return;
  }
  ReadPassOptions(counts);
  OpenUnit(gUnits.ReportUnit);

  const int32_t kind = gStart.AnalysisType;
  if (kind == 4) CheckNonlinearElementTypes();
  if (kind == 3) {
    RunDynamicResponseRoad(counts);
    return;
  }
  if (kind == 4) CheckNonlinearLoadData(counts.TemperatureCurveCount);
  counts.TemperatureCurveGate = counts.TemperatureCurveCount;

  const bool numbered = kind == 4 || kind == 5 ? RunNonlinearRoad(counts) : RunLinearRoad(counts);
  // After a refused optimization input nothing more is written: the pass flag
  // stays 1 and neither the elapsed time nor the equation count is stored.
  if (gEcho.OptimizationInputRefused != 0) return;
  EndPass(counts, numbered);
}

}  // namespace tava
