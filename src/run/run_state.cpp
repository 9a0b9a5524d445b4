// The start state of every pass (InitRunState), the constant tables of the
// integration and face-pressure kernels, the decimal-digit flag words, and two
// checks of the pipeline: the reuse of a frequency pass's numbering and the
// nonlinear load check. Run-control layer: calls the record store and raw
// files (store/), the model iterators (store/model.h) and the host's messages.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <string>

#include "host/host.h"
#include "loads/loads.h"
#include "run/run.h"
#include "run/run_options.h"
#include "store/model.h"
#include "store/store.h"
#include "store/store_contents.h"

namespace tava {

namespace {

// Gauss-Legendre rules of 1 to 4 points on [-1, 1], held in single
// precision: column n holds the n-point rule.
constexpr float kGaussAbscissae[4][4] = {
    {0.0f, 0.0f, 0.0f, 0.0f},
    {-0.577350269189626f, 0.577350269189626f, 0.0f, 0.0f},
    {-0.774596669241483f, 0.0f, 0.774596669241483f, 0.0f},
    {-0.861136311594053f, -0.339981043584856f, 0.339981043584856f, 0.861136311594053f},
};
constexpr float kGaussWeights[4][4] = {
    {2.0f, 0.0f, 0.0f, 0.0f},
    {1.0f, 1.0f, 0.0f, 0.0f},
    {0.555555555555556f, 0.888888888888889f, 0.555555555555556f, 0.0f},
    {0.347854845137454f, 0.652145154862546f, 0.652145154862546f, 0.347854845137454f},
};

// Face node lists: faces of the four-node tetrahedron; faces of a TETRA10 as
// three corners, three mid-side nodes and the opposite vertex.
constexpr int32_t kTetraFaces[4][3] = {{1, 3, 2}, {1, 2, 4}, {2, 3, 4}, {3, 1, 4}};
constexpr int32_t kTetra10Faces[4][7] = {
    {1, 2, 3, 5, 6, 7, 4}, {1, 4, 2, 8, 9, 5, 3}, {2, 4, 3, 9, 10, 6, 1}, {3, 4, 1, 10, 8, 7, 2}};
constexpr int32_t kTriangleCycle[7] = {1, 2, 3, 1, 2, 3, 1};
constexpr int32_t kQuadCycle[7] = {1, 2, 3, 4, 1, 2, 3};

constexpr int32_t kPowersOfTen[8] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};

// The first record of .IDA as the frequency pass wrote it: its framing and
// three leading words.
struct IdaHead {
  int32_t Length = 0;
  int32_t EquationTotal = 0, NodeAndFaceCount = 0, EntryCount = 0;
};

[[noreturn]] void StopOnBadIda(const char* path, const std::string& what) {
  StopWithText(std::string("Equation-number file ") + path + " of the frequency pass " + what);
}

IdaHead ReadIdaHead(int32_t slot, const char* path) {
  IdaHead head;
  const int64_t size = RawFileSize(slot);
  if (size < 20) StopOnBadIda(path, "holds " + std::to_string(size) + " bytes; its first record needs at least 20");
  int32_t words[4] = {};
  ReadRawBytesCounted(slot, words, 0, sizeof(words));
  head.Length = words[0];
  head.EquationTotal = words[1];
  head.NodeAndFaceCount = words[2];
  head.EntryCount = words[3];
  if (head.Length < 12 || static_cast<int64_t>(head.Length) + 8 > size) {
    StopOnBadIda(path, "has a first record of " + std::to_string(head.Length) + " bytes in a file of " +
                           std::to_string(size) + " bytes");
  }
  int32_t trailer = 0;
  ReadRawBytesCounted(slot, &trailer, 4 + static_cast<int64_t>(head.Length), sizeof(trailer));
  if (trailer != head.Length) {
    StopOnBadIda(path, "has a first record framed by " + std::to_string(head.Length) + " and " +
                           std::to_string(trailer) + " bytes");
  }
  return head;
}

}  // namespace

#if defined(TAVA_BOUNDS_CHECK)
// A 1-based index outside its array is a fault of the module itself: it is
// reported with its evidence and the process aborts, so that checked builds
// and the sanitizer runs show it where it happened.
void IndexOutOfRange(const char* what, int64_t index, int64_t size) {
  std::fprintf(stderr, "%s index %lld outside 1 .. %lld\n", what, static_cast<long long>(index),
               static_cast<long long>(size));
  std::fflush(stderr);
  std::abort();
}
#endif

void InitIntegrationConstants() {
  for (int n = 1; n <= 4; ++n) {
    for (int i = 1; i <= 4; ++i) {
      gTables.GaussPoints[i][n] = static_cast<double>(kGaussAbscissae[n - 1][i - 1]);
      gTables.GaussWeights[i][n] = static_cast<double>(kGaussWeights[n - 1][i - 1]);
    }
  }
}

void InitFaceNodeTables() {
  for (int face = 1; face <= 4; ++face) {
    for (int k = 1; k <= 3; ++k) gTables.TetraFaceNodes[k][face] = kTetraFaces[face - 1][k - 1];
    for (int k = 1; k <= 7; ++k) gTables.Tetra10FaceNodes[k][face] = kTetra10Faces[face - 1][k - 1];
  }
  for (int k = 1; k <= 7; ++k) {
    gTables.TriangleCornerCycle[k] = kTriangleCycle[k - 1];
    gTables.QuadCornerCycle[k] = kQuadCycle[k - 1];
  }
}

// Every block that lives only for one pass goes back to its start state. The
// model and numbering arrays are replaced by the pass's own loading and
// allocation; the model block that start-up took from the host stays.
void InitRunState() {
  gUnits = UnitTable{};
  ModelBlock* const hostBlock = gStart.ActiveModelBlock;
  gStart = StartupState{};
  gStart.ActiveModelBlock = hostBlock;
  gPass = PipelineState{};
  gElement = CurrentElementBlock{};
  gModel.RestraintSystemsUsed = 0;
  gModel.IgnorePrescribedValues = 0;
  gTables = ConstantTables{};
  InitIntegrationConstants();
  InitFaceNodeTables();
  gTotals = LoadTotals{};
  gEcho = EchoState{};
  gLoad = LoadDescriptionBlock{};
  std::fill(std::begin(PressureSurfaceCounts), std::end(PressureSurfaceCounts), 0);
  ResetModelFileIterators();
}

int32_t GetDecimalDigit(int32_t a, int32_t k) {
  if (k < 1 || k > 8) return 0;
  return (a / kPowersOfTen[k - 1]) % 10;
}

// Computed in 64 bits; a word whose new digit carries it past the int32
// range wraps as a 32-bit word would.
int32_t SetDecimalDigit(int32_t a, int32_t k, int32_t d) {
  if (k < 1 || k > 8) return a;
  const int64_t value = static_cast<int64_t>(a) +
                        (static_cast<int64_t>(d) - GetDecimalDigit(a, k)) * kPowersOfTen[k - 1];
  return static_cast<int32_t>(value);
}

int32_t ClampToInt32(double value) {
  if (std::isnan(value)) return 0;
  constexpr double kLow = static_cast<double>(std::numeric_limits<int32_t>::min());
  constexpr double kHigh = static_cast<double>(std::numeric_limits<int32_t>::max());
  if (value <= kLow) return std::numeric_limits<int32_t>::min();
  if (value >= kHigh) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(value);
}

// The numbering of the frequency pass before this dynamic-response pass:
// record 1 of its .IDA, then a new .LDS.
void ReuseFrequencyNumbering(int32_t& total) {
  SetExtension(".IDA");
  const std::string path = gUnits.ProblemPath;
  if (!ProblemFileWithExtensionExists(".IDA")) {
    StopWithText("Equation-number file " + path + " of the frequency pass is missing");
  }
  int32_t slot = 0, error = 0;
  OpenRawFile(path.c_str(), slot, error);
  if (error != 0) StopWithText("Equation-number file " + path + " of the frequency pass does not open");

  const IdaHead head = ReadIdaHead(slot, path.c_str());
  total = head.EquationTotal;
  if (head.EntryCount != gModel.HighestNode) {
    CloseRawFile(slot);
    ShowMessage("Number of nodes are changed after frequency analysis", kBoxTypeError);
    TerminateRun(1);
    EndRunAndExit();
  }
  const int64_t entries = head.EntryCount > 0 ? head.EntryCount : 0;
  const int64_t needed = 12 + 24 * entries;
  if (head.Length < needed) {
    StopOnBadIda(path.c_str(), "has a first record of " + std::to_string(head.Length) + " bytes; " +
                                   std::to_string(entries) + " entries need " + std::to_string(needed));
  }
  Array2<int32_t>& numbers = gNumbering.EquationNumbers;
  if (numbers.rows() != 6 || numbers.columns() < entries) {
    StopOnBadIda(path.c_str(), "lists " + std::to_string(entries) + " entries; the numbering holds " +
                                   std::to_string(numbers.columns()));
  }
  if (entries > 0) ReadRawBytes(slot, numbers.data(), 16, 24 * entries);
  CloseRawFile(slot);
  // The load builders index the load vector by these numbers.
  const int64_t base = gStart.RestrainedIdBase;
  if (total < 0 || total > base) {
    StopOnBadIda(path.c_str(), "gives an equation total of " + std::to_string(total) + "; at most " +
                                   std::to_string(base) + " equations fit the model");
  }
  for (int64_t entry = 1; entry <= entries; ++entry) {
    for (int64_t k = 1; k <= 6; ++k) {
      const int64_t e = numbers(k, entry);
      const bool sound = e == 0 || (e >= 1 && e <= total) || (e > base && e <= 2 * base) || (e < 0 && e >= -base);
      if (!sound) {
        StopOnBadIda(path.c_str(), "gives entry " + std::to_string(entry) + " DOF " + std::to_string(k) +
                                       " the equation number " + std::to_string(e) + " (equations 1 to " +
                                       std::to_string(total) + ")");
      }
    }
  }

  SetExtension(".LDS");
  const std::string lds = gUnits.ProblemPath;
  DeleteFileIfExists(lds.c_str());
  gUnits.LdsUnit = 0;
  CreateRawFile(lds.c_str(), gUnits.LdsUnit, error);
  if (error != 0) StopOnFileFailure(lds.c_str());
  gUnits.LdsOpen = 1;
}

void CheckNonlinearLoadData(int32_t& temperatureCurves) {
  const bool dynamic = ReadMasInt(kDynamicOption) == 1;
  bool nonlinearGroup = false;
  if (!dynamic) {
    const Array2<int32_t>& groups = gModel.GroupRecords;
    const int64_t highest = std::min<int64_t>(gModel.HighestGroup, groups.columns());
    for (int64_t g = 1; g <= highest && !nonlinearGroup; ++g) {
      nonlinearGroup = groups(1, g) != 0 && (groups(6, g) == 1 || groups(7, g) == 1);
    }
  }
  // The curve-number row of the curve table, over the columns of the time
  // curves and then of the temperature curves.
  constexpr int32_t kLastColumn = CurveColumn(CurveTableStore::kTemperatureCurveLast);
  int32_t row[kLastColumn] = {};
  ReadStoreInts(kStoreITC, CurveTableStore::kCurveNumberRow, 1, kLastColumn, row);
  int64_t timeCurves = 0, temperatures = 0;
  for (int32_t t = 1; t <= CurveTableStore::kTimeCurveLimit; ++t) timeCurves += row[CurveColumn(t) - 1];
  for (int32_t t = CurveTableStore::kTemperatureCurveFirst; t <= CurveTableStore::kTemperatureCurveLast; ++t)
    temperatures += row[CurveColumn(t) - 1];
  temperatureCurves = ClampToInt32(static_cast<double>(temperatureCurves + temperatures));

  if (ReadMasInt(kControlModeOption) == 2) return;
  int32_t message = 0;
  if (dynamic || nonlinearGroup) {
    if (timeCurves == 0) {
      message = kNoTimeCurveMessage;
    } else if (ReadMasReal(kTimeStep) == 0.0f) {
      message = kZeroTimeStepMessage;
    } else if (ReadMasReal(kEndTime) == 0.0f) {
      message = kZeroEndTimeMessage;
    }
  } else if (timeCurves == 0) {
    message = kNoStaticTimeCurveMessage;
  }
  if (message != 0) StopWithMessage(message);
}

}  // namespace tava
