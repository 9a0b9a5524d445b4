// Load-case vectors: BuildLoadCaseVectors turns the nodal loads of .LOD, the
// span loads of .BML, the inertia loads of .ILC and the face and edge loads
// of .PSR of every active load case into one load vector in equation order,
// written as a record of .LDS, with the loads on restrained degrees of
// freedom numbered for their reactions in .IRF. Loads layer; calls the
// record store and raw files, the model iterators, the current element, the
// kernels through the dispatcher and the report writer.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "host/host.h"
#include "loads/inertia_batch.h"
#include "loads/loads.h"
#include "report/report_format.h"
#include "run/parallel.h"
#include "run/run.h"
#include "run/run_options.h"
#include "store/model.h"
#include "store/store.h"
#include "store/store_contents.h"

namespace tava {
namespace {

constexpr int32_t kActiveDigit = 1, kNodalLoadDigit = 4, kElementLoadDigit = 5;
constexpr int32_t kLoadDigitsModulus = 1000000;  // the six load digits of a code word
constexpr int32_t kModeNodeVariant = 2;
constexpr int32_t kCentreNodeCode = 30;
constexpr int32_t kPartialModelOn = 1;
constexpr int32_t kRuleEntries = 70;

// The first word of the load block of case lc from a LoadSetCode
// (100 x stride + base).
int32_t LoadBlockWord(int32_t code, int32_t lc) { return code % 100 + code / 100 * (lc - 1); }

bool IsSpanLoadedKind(int32_t kind) { return kind == kBEAM2D || kind == kBEAM3D || kind == kPIPE; }

// What one call keeps across its cases.
struct CaseLoop {
  int32_t POrder = 0, PNodeDofCount = 0, EquationTotal = 0, RestrainedCount = 0;
  int32_t HighestSpanElement = 0;
  int32_t InertiaCode = 0;
  int32_t ElementLimit = 0;
  bool AnyInertia = false;
  int32_t FirstInertiaCase = 0;
  bool IrfCreated = false;
  double Weights[kRuleEntries] = {};
  double Abscissae[kRuleEntries] = {};
  int32_t PointCount = 0;
  Array1<double> Scratch;
  Array1<double> RestrainedSums;
  // Whether the reduction may run in node ranges (checked at its first case).
  bool ReductionChecked = false, ReductionInRanges = false;
};

void WriteDirectionError(int32_t element, int32_t face, int32_t digit, int32_t code) {
  static const ReportLineFormat kLine(
      "( '***ERROR Element' I8 ', face' I2 ': load direction' I3 ' of code word' I12 ' is not 1 to 4; the face is "
      "not loaded' )");
  if (gUnits.ReportOpen != 0) WriteReportLines(gUnits.ReportUnit, kLine, {element, face, digit, code});
}

// ------------------------------------------------------------ nodal loads
void AddNodalValues(const CaseLoop& loop, int32_t n, double* values) {
  Array1<double>& loads = gWork.LoadVector;
  const int32_t dof = std::clamp(gModel.DofPerNode, 0, 6);
  const int32_t pCode = loop.POrder > 0 && n <= gNumbering.EntryPCodes.size() ? gNumbering.EntryPCodes(n) : 0;
  if (pCode == 0) {
    for (int32_t i = 1; i <= dof; ++i) {
      if (loop.POrder == 0) {
        loads(static_cast<int64_t>(dof) * (n - 1) + i) += values[i - 1];
      } else if (n <= gNumbering.EquationNumbers.columns()) {
        const int32_t q = gNumbering.EquationNumbers(i, n);
        if (q > 0 && q <= gStart.RestrainedIdBase && q <= loads.size()) loads(q) += values[i - 1];
      }
    }
    return;
  }
  int32_t node = n, code = pCode, pNodeDof = loop.PNodeDofCount, order = loop.POrder;
  if (pNodeDof == 2 || pNodeDof == 3) {
    SpreadMidNodeLoad(node, code, pNodeDof, values);
  } else if (loop.POrder > 0) {
    if (pCode == 1)
      SpreadMidNodeLoad(node, order, pNodeDof, values);
    else if (pCode == kCentreNodeCode && pNodeDof == 6 && loop.POrder > 1)
      RejectCentreNodeLoad(order, pNodeDof, node, values);
  }
}

void AddNodalLoads(const CaseLoop& loop, int32_t lc) {
  const int32_t word = LoadBlockWord(ReadMasInt(kNodalLoadSetCode), lc);
  NodalLoadEntry entry{};
  for (int32_t n = 1; n <= gModel.NodalLoadCount; ++n) {
    if (n > gModel.NodeExists.size() || gModel.NodeExists(n) == 0) continue;
    if (ReadNodalLoad(gModel.HighestNode, n, word, entry) == 0) continue;
    if (gStart.PartialModelMode == kPartialModelOn && ReadStoreInt(kStoreNOD, n, NodeStore::kNodePartCode) == 0)
      continue;
    if (entry.DigitCode % kLoadDigitsModulus == 0) continue;
    entry.Node = n;
    if (entry.BlockWord0 != 0) TransformLoadRecordToGlobal(entry);
    if (loop.POrder == 0) RotateToReferenceSystem(entry.Values);
    AddNodalValues(loop, n, entry.Values);
  }
}

// ------------------------------------------------------------ element loads
// Two entries per store: a plain fill of this small block becomes a string
// store whose start-up costs more than the stores themselves.
void ClearElementLoad() {
  using Pair = double __attribute__((vector_size(16)));
  static_assert(sizeof gLoad.ElementLoad.Values % sizeof(Pair) == 0);
  constexpr int kPairs = static_cast<int>(sizeof gLoad.ElementLoad.Values) / static_cast<int>(sizeof(Pair));
  char* at = reinterpret_cast<char*>(gLoad.ElementLoad.Values);
#pragma GCC unroll 27
  for (int k = 0; k < kPairs; ++k) {
    const Pair zero = {0.0, 0.0};
    std::memcpy(at + k * sizeof zero, &zero, sizeof zero);
  }
}

// Span loads of a beam or pipe; false when the element is to be skipped.
// loaded: whether any were added to its end forces.
bool AddSpanLoads(CaseLoop& loop, int32_t e, int32_t lc, int32_t kind, bool& loaded) {
  loaded = false;
  if (gUnits.ProblemFileExists[kExistsBML] == 0 || !IsSpanLoadedKind(kind)) return true;
  if (ReadStoreInt(kStoreBML, e, BeamLoadStore::kPresent) == 0) return true;
  int32_t element = e, loadCase = lc, two = 2;
  gLoad.AsymmetricSet = 0;
  if (ReadStoreInt(kStoreBML, e, BeamLoadStore::ConcentratedCountField(lc)) > 0) {
    loaded = true;
    if (FetchElement(e, kFetchWithCoordinates) == 1) return false;
    ClearElementLoad();
    AddBeamPointLoads(element, loadCase);
    AssembleElementLoad(two);
    gLoad.EndForceFlag = 1;
  }
  if (ReadStoreInt(kStoreBML, e, BeamLoadStore::DistributedCountField(lc)) > 0) {
    loaded = true;
    if (FetchElement(e, kFetchWithCoordinates) == 1) return false;
    ClearElementLoad();
    AddBeamDistributedLoads(element, loadCase);
    AssembleElementLoad(two);
    gLoad.EndForceFlag = 1;
  }
  return true;
}

// A beam's or elbow's inertia load formed ahead, as its routine leaves it.
void TakeFormedBeamInertia(const FormedBeamInertia& formed) {
  gLoad.FaceNodeList[1] = 1;
  gLoad.FaceNodeList[2] = 2;
  for (int32_t p = 1; p <= 2; ++p)
    for (int32_t i = 1; i <= 6; ++i) gLoad.ElementLoad(i, p) = formed.Columns[6 * (p - 1) + i - 1];
  std::copy_n(formed.EndForces, 12, gLoad.ElementEndForces + 1);
}

// Inertia loads of the element, formed ahead in the batch where it could be
// (a beam's only when no span load was added before it); false when the
// element is to be skipped.
bool AddInertiaLoads(CaseLoop& loop, int32_t e, int32_t lc, int32_t kind, const InertiaLoadBatch& batch,
                     bool spanLoaded, bool batchAdded, bool beamsAdded) {
  int32_t element = e, loadCase = lc, two = 2;
  gLoad.AsymmetricSet = 0;
  if (IsSpanLoadedKind(kind) || kind == kELBOW) {
    // Added with the batch: only its end forces are left for its record.
    const FormedBeamInertia* added = beamsAdded && !spanLoaded ? batch.Beam(e) : nullptr;
    if (added != nullptr) {
      if (added->Answer == 1) return false;
      std::copy_n(added->EndForces, 12, gLoad.ElementEndForces + 1);
      gLoad.EndForceFlag = 1;
      return true;
    }
    if (FetchElement(e, kFetchWithCoordinates) == 1) return false;
    ClearElementLoad();
    const FormedBeamInertia* formed = spanLoaded ? nullptr : batch.Beam(e);
    if (formed != nullptr) {
      if (formed->Answer == 1) return false;
      TakeFormedBeamInertia(*formed);
    } else if (kind == kELBOW) {
      AddElbowInertiaLoads(element, loadCase, loop.InertiaCode);
    } else if (AddBeamInertiaLoads(element, loadCase, loop.InertiaCode) == 1) {
      return false;
    }
    AssembleElementLoad(two);
    gLoad.EndForceFlag = 1;
    return true;
  }
  int32_t count = 0;
  if (batchAdded) return true;
  if (const InertiaAddition* additions = batch.Additions(e, count)) {
    AddInertiaAdditions(additions, count);
  } else {
    int32_t order = loop.POrder;
    AddElementInertiaLoads(order, element);
  }
  return true;
}

// The Gauss-Legendre rule of the element's p-version edges and faces.
void PrepareRule(CaseLoop& loop) {
  if (loop.POrder <= 0) return;
  int32_t n = gElement.CurrentKind == kSHELL9L ? loop.POrder + 1 : (loop.POrder + 2) / 2;
  const int32_t planeOption = gElement.CurrentGroupWords[3];
  if (planeOption == 1 || planeOption == 3) n += 1;
  loop.PointCount = n;
  GetGaussLegendreRule(n, loop.Weights, loop.Abscissae);
}

// Face and edge loads of .PSR; false when the element is to be skipped.
bool AddPressureLoads(CaseLoop& loop, int32_t e, int32_t word) {
  if (gModel.PsrFileExists == 0 || e > gModel.HighestPressureElement) return true;
  PressureEntry* entry = nullptr;
  const bool loaded = ReadElementPressure(gModel.HighestElement, e, word, entry) != 0 && entry != nullptr;
  // An element without pressures needs its fetch only to tell whether it
  // gets an end-force record.
  if (!loaded && gLoad.EndForceFlag == 0) return true;
  if (FetchElement(e, kFetchWithCoordinates) == 1) return false;
  PrepareRule(loop);
  if (!loaded) return true;
  const int32_t label = std::bit_cast<int32_t>(entry->Values[6]);
  gLoad.LoadSystemIndex = 0;
  if (label >= 1 && label <= gModel.HighestSystem && label <= gModel.SystemIndex.size())
    gLoad.LoadSystemIndex = gModel.SystemIndex(label);
  const int32_t code = entry->DigitCode;
  for (int32_t face = 1; face <= 6; ++face) {
    const int32_t digit = std::abs(GetDecimalDigit(code, face));
    if (digit == 0) continue;
    if (code < 0 || digit > kNormalLoad) {
      WriteDirectionError(e, face, digit, code);
      continue;
    }
    gLoad.LoadFace = face;
    gLoad.LoadDirection = digit;
    gLoad.LoadMagnitude = static_cast<double>(entry->Values[face - 1]);
    if (gLoad.LoadMagnitude == 0.0) continue;
    ClearElementLoad();
    // The asymmetric set of an edge is its head word; the two sides of a
    // shell have none.
    gLoad.AsymmetricSet = face <= 4 ? entry->Head[6 + face] : 0;
    int32_t order = loop.POrder, faceOrder = 0;
    AddFacePressureLoads(order, loop.PointCount, loop.Weights, loop.Abscissae, faceOrder);
  }
  return true;
}

// The .ILC vectors held for the element loop of one case, forgotten when
// the loop ends or a stop leaves it.
struct HeldInertiaVectors {
  HeldInertiaVectors(bool hold, int32_t lc, int32_t code) {
    if (hold) HoldBeamInertiaVectors(lc, code);
  }
  ~HeldInertiaVectors() { ReleaseBeamInertiaVectors(); }
  HeldInertiaVectors(const HeldInertiaVectors&) = delete;
  HeldInertiaVectors& operator=(const HeldInertiaVectors&) = delete;
};

void RunElementLoop(CaseLoop& loop, int32_t lc, bool caseInertia) {
  const HeldInertiaVectors held(caseInertia, lc, loop.InertiaCode);
  const int32_t pressureWord = gModel.PsrFileExists != 0 ? LoadBlockWord(ReadMasInt(kPressureSetCode), lc) : 0;
  gElement.LastFetchedElement = 0;
  gLoad.EndForceFlag = 0;
  // The inertia loads of a run of elements are formed ahead on worker
  // threads, then every load of each element is added in element order.
  InertiaLoadBatch batch;
  const int32_t chunk = InertiaBatchElements();
  // The beams' two columns join the batch's additions where no span load of
  // theirs comes first and they need none of the assembly's other roads.
  const bool plainAssembly =
      gLoad.AssemblyPOrder <= 0 && gLoad.AsymmetricAssembly == 0 && gModel.ReferenceSystemNumber == 0;
  // The end-force records of one batch go out while the next is formed.
  const std::function<void()> writeRecords = [] { FlushGatheredUnitBytes(gUnits.FrcUnit); };
  const int32_t blockElements = InertiaLoadBatch::BlockElements();
  for (int64_t from = 1; from <= loop.ElementLimit; from += chunk) {
    const int32_t first = static_cast<int32_t>(from);
    const int32_t last = static_cast<int32_t>(std::min<int64_t>(from + chunk - 1, loop.ElementLimit));
    // Without face loads among them, the elements' inertia loads are added
    // at once (no other load of theirs comes between).
    bool batchAdded = false, beamsAdded = false;
    if (caseInertia) {
      batch.Form(loop.POrder, lc, loop.InertiaCode, first, last, true, writeRecords);
      const bool faceLoads = gModel.PsrFileExists != 0 && first <= gModel.HighestPressureElement;
      const bool spanLoads = gUnits.ProblemFileExists[kExistsBML] != 0 && first <= loop.HighestSpanElement;
      beamsAdded = !faceLoads && !spanLoads && plainAssembly;
      batchAdded = !faceLoads && batch.AddAll(beamsAdded);
      beamsAdded = beamsAdded && batchAdded;
    }
    for (int32_t e = first; e <= last; ++e) {
      // A run of blocks of kept beams, added with the batch: their records
      // at once, copied into place on the worker threads.
      if (beamsAdded && (e - first) % blockElements == 0) {
        const int32_t firstBlock = (e - first) / blockElements;
        int32_t endBlock = firstBlock, total = 0, count = 0;
        while (endBlock < batch.BlockCount() && batch.BlockRecords(endBlock, count) != nullptr) {
          total += count;
          ++endBlock;
        }
        if (total > 0) {
          gLoad.AsymmetricSet = 0;
          gLoad.EndForceFlag = 1;
          WriteEndForceRecordsFormedBy(total, [&](unsigned char* at) {
            ForEachRange(endBlock - firstBlock, 8, [&](int64_t lowBlock, int64_t highBlock, int32_t) {
              for (int64_t b = lowBlock; b <= highBlock; ++b) {
                int32_t n = 0;
                const EndForceRecord* records = batch.BlockRecords(firstBlock + static_cast<int32_t>(b) - 1, n);
                std::memcpy(at + sizeof(EndForceRecord) * static_cast<size_t>(blockElements) * (b - 1), records,
                            sizeof(EndForceRecord) * static_cast<size_t>(n));
              }
            });
          });
          e += total - 1;
          gLoad.LoadElement = e;
          continue;
        }
      }
      gLoad.LoadElement = e;
      const int32_t g = gModel.ElementGroups(e);
      if (g == 0) continue;
      if (g < 1 || g > gModel.HighestGroup || g > gModel.GroupRecords.columns())
        StopWithMessage(kGroupRangeMessage, {static_cast<float>(e)}, /*ask=*/true);
      const int32_t kind = gModel.GroupRecords(1, g);
      std::fill(std::begin(gLoad.ElementEndForces), std::end(gLoad.ElementEndForces), 0.0f);
      bool spanLoaded = false;
      if (!AddSpanLoads(loop, e, lc, kind, spanLoaded)) continue;
      if (caseInertia && !AddInertiaLoads(loop, e, lc, kind, batch, spanLoaded, batchAdded, beamsAdded)) continue;
      if (!AddPressureLoads(loop, e, pressureWord)) continue;
      int32_t element = e;
      if (gLoad.EndForceFlag == 1) WriteElementEndForces(element);
    }
  }
  if (gLoad.EndForceFlag == 1) WriteEndForceIndex();
}

// ------------------------------------------------------------ reduction
// Loads of nodes with a restraint system into that system's axes.
void TurnIntoRestraintSystems() {
  if (gModel.RestraintSystemsUsed == 0) return;
  const int32_t dof = gModel.DofPerNode;
  const int32_t last = std::min<int64_t>(gModel.HighestRestrainedNode, gModel.RestraintIndex.size());
  for (int32_t n = 1; n <= last; ++n) {
    const int32_t r = gModel.RestraintIndex(n);
    if (r < 1 || r > gModel.RestraintRecords.columns()) continue;
    int32_t system = gModel.RestraintRecords(3, r);
    if (system == gModel.ReferenceSystemNumber) continue;
    int32_t node = n;
    TransformLoadToRestraintSystem(node, system, &gWork.LoadVector(static_cast<int64_t>(dof) * (n - 1) + 1));
  }
}

// The least items per range of a sweep through memory over count items:
// such sweeps gain little beyond a few threads, and on a busy machine every
// further thread is one more that the sweep waits for.
int64_t MemorySweepPiece(int64_t count, int64_t least) {
  constexpr int64_t kSweepThreads = 4;
  return std::max(least, (count + kSweepThreads - 1) / kSweepThreads);
}

// n zeros from data, on worker threads for a long vector.
void FillWithZeros(double* data, int64_t n) {
  constexpr int64_t kFillPiece = int64_t{1} << 17;
  ForEachRange(n, MemorySweepPiece(n, kFillPiece), [data](int64_t first, int64_t last, int32_t) {
    std::fill(data + first - 1, data + last, 0.0);
  });
}

// Storage of n entries for one call of the builder: what the previous call
// of the pass kept when it has the size, else new storage. The contents are
// not cleared: every user fills it before it reads it.
void TakeKeptStorage(Array1<double>& array, Array1<double>& kept, int64_t n, const char* tag) {
  if (n > 0 && kept.size() == n) {
    array = std::move(kept);
    return;
  }
  kept.Free();
  array.Allocate(n, tag);
}

// The equation numbers of nodes first .. last at or below the base, and
// those above it, span low .. high (low > high: none).
struct NumberSpan {
  int32_t Low = INT32_MAX, High = 0;
  int32_t RestrainedLow = INT32_MAX, RestrainedHigh = 0;
};

NumberSpan SpanOfNodes(int32_t first, int32_t last, int32_t dof, int32_t base) {
  const Array2<int32_t>& numbers = gNumbering.EquationNumbers;
  NumberSpan s;
  for (int32_t n = first; n <= last; ++n) {
    for (int32_t i = 1; i <= dof; ++i) {
      const int32_t q = std::abs(numbers(i, n));
      if (q == 0) continue;
      if (q > base) {
        s.RestrainedLow = std::min(s.RestrainedLow, q);
        s.RestrainedHigh = std::max(s.RestrainedHigh, q);
      } else {
        s.Low = std::min(s.Low, q);
        s.High = std::max(s.High, q);
      }
    }
  }
  return s;
}

// Whether no two spans share a number, apart for either kind.
bool SpansApart(std::vector<NumberSpan> spans) {
  for (bool restrained : {false, true}) {
    auto low = [restrained](const NumberSpan& s) { return restrained ? s.RestrainedLow : s.Low; };
    auto high = [restrained](const NumberSpan& s) { return restrained ? s.RestrainedHigh : s.High; };
    std::sort(spans.begin(), spans.end(), [&](const NumberSpan& a, const NumberSpan& b) { return low(a) < low(b); });
    for (size_t r = 1; r < spans.size(); ++r)
      if (low(spans[r]) <= high(spans[r]) && low(spans[r - 1]) <= high(spans[r - 1]) &&
          low(spans[r]) <= high(spans[r - 1]))
        return false;
  }
  return true;
}

// The reduction of nodes first .. last, each sum in node order.
void ReduceNodes(CaseLoop& loop, int32_t first, int32_t last, int32_t dof) {
  const Array1<double>& loads = gWork.LoadVector;
  Array1<double>& scratch = loop.Scratch;
  const int32_t base = gStart.RestrainedIdBase;
  const Array2<int32_t>& numbers = gNumbering.EquationNumbers;
  for (int32_t n = first; n <= last; ++n) {
    for (int32_t i = 1; i <= dof; ++i) {
      const int32_t q = std::abs(numbers(i, n));
      if (q == 0) continue;
      const double value = loads(static_cast<int64_t>(dof) * (n - 1) + i);
      if (q > base) {
        if (q - base <= loop.RestrainedSums.size()) loop.RestrainedSums(q - base) += value;
      } else if (q <= scratch.size()) {
        scratch(q) += value;
      }
    }
  }
}

// The node-ordered vector to equation order; restrained degrees of freedom
// numbered above RestrainedIdBase go to RestrainedLoads. Potential degrees
// of freedom (negative numbers) are reduced through the absolute value.
// Ranges of nodes run on worker threads when no equation takes terms from
// two ranges, so that every sum keeps its node order.
void ReduceToEquationOrder(CaseLoop& loop) {
  const int64_t kReduceNodes = MemorySweepPiece(
      std::min<int64_t>(gModel.HighestNode, gNumbering.EquationNumbers.columns()), int64_t{1} << 14);
  Array1<double>& loads = gWork.LoadVector;
  Array1<double>& scratch = loop.Scratch;
  FillWithZeros(scratch.data(), scratch.size());
  loop.RestrainedSums.Fill(0.0);
  const int32_t dof = std::clamp(gModel.DofPerNode, 0, 6);
  const int32_t base = gStart.RestrainedIdBase;
  const int32_t nodes = std::min<int64_t>(gModel.HighestNode, gNumbering.EquationNumbers.columns());
  if (!loop.ReductionChecked) {
    loop.ReductionChecked = true;
    std::vector<NumberSpan> spans(static_cast<size_t>(RangeCount(nodes, kReduceNodes)));
    ForEachRange(nodes, kReduceNodes, [&](int64_t first, int64_t last, int32_t r) {
      spans[static_cast<size_t>(r)] = SpanOfNodes(static_cast<int32_t>(first), static_cast<int32_t>(last), dof, base);
    });
    loop.ReductionInRanges = spans.size() > 1 && SpansApart(spans);
  }
  if (loop.ReductionInRanges) {
    ForEachRange(nodes, kReduceNodes, [&](int64_t first, int64_t last, int32_t) {
      ReduceNodes(loop, static_cast<int32_t>(first), static_cast<int32_t>(last), dof);
    });
  } else {
    ReduceNodes(loop, 1, nodes, dof);
  }
  const int64_t kept = std::min<int64_t>(loop.EquationTotal, scratch.size());
  const double* from = scratch.data();
  double* to = loads.data();
  ForEachRange(kept, MemorySweepPiece(kept, int64_t{1} << 17), [from, to](int64_t first, int64_t last, int32_t) {
    std::copy(from + first - 1, from + last, to + first - 1);
  });
  if (loads.size() > kept) FillWithZeros(loads.data() + kept, loads.size() - kept);
  for (int64_t k = 1; k <= loop.RestrainedSums.size(); ++k)
    gWork.RestrainedLoads(k) += static_cast<float>(loop.RestrainedSums(k));
}

void PrintCaseHeading(int32_t lc) {
  static const ReportLineFormat kHeading("( / / 'Nodal load vector corresponding to load case number =' I4 / 57( '-' ) )");
  WriteReportLines(gUnits.ReportUnit, kHeading, {lc});
}

void WriteCaseRecords(CaseLoop& loop, int32_t q) {
  const int64_t bytes = int64_t{8} * loop.EquationTotal;
  if (bytes > 0) WriteRawBytes(gUnits.LdsUnit, gWork.LoadVector.data(), (q - 1) * bytes, bytes);
  if (loop.RestrainedCount == 0) return;
  if (!loop.IrfCreated) {
    OpenRawWorkFile(".IRF", 0);
    loop.IrfCreated = true;
  }
  const int64_t restrainedBytes = int64_t{4} * loop.RestrainedCount;
  WriteRawBytes(gUnits.IrfUnit, gWork.RestrainedLoads.data(), (q - 1) * restrainedBytes, restrainedBytes);
}

// The cases of the call: 1 to 50, or in a pass with p-elements the one case
// LoadSetIndexOption (0 taken as 1).
void CaseRange(const CaseLoop& loop, int32_t& first, int32_t& last) {
  first = 1;
  last = kMaxLoadCases;
  if (loop.POrder <= 0) return;
  const int32_t index = ReadMasInt(kLoadSetIndexOption);
  if (index < 0 || index > kMaxLoadCases) {
    StopWithText("The load case of the p-element pass, LoadSetIndexOption (.MAS record 3 field 31), is " +
                 std::to_string(index) + "; it must be 0 to 50");
  }
  first = last = index == 0 ? 1 : index;
}

}  // namespace

void BuildLoadCaseVectors(int32_t& pNodeDofCount, int32_t& pOrder, int32_t& equationTotal,
                          int32_t& restrainedEquationCount, int32_t& loadVectorCount) {
  CaseLoop loop;
  loop.POrder = pOrder;
  loop.PNodeDofCount = pNodeDofCount;
  loop.EquationTotal = std::max(equationTotal, 0);
  loop.RestrainedCount = std::max(restrainedEquationCount, 0);
  gLoad.AssemblyPOrder = pOrder;
  gLoad.CaseEquationTotal = loop.EquationTotal;

  // Set-up.
  ReleaseElementMasses();
  loadVectorCount = 0;
  gLoad.LoadDirection = 0;
  SetExtension(".IRF");
  DeleteFileIfExists(gUnits.ProblemPath);
  const bool spanFile = gUnits.ProblemFileExists[kExistsBML] != 0;
  if (spanFile) loop.HighestSpanElement = GetHighestRecordKey(kStoreBML);
  if (gUnits.ProblemFileExists[kExistsILC] != 0)
    loop.InertiaCode = ReadMasInt(kGravityOption) + 10 * ReadMasInt(kRotationOption);
  if (loop.RestrainedCount != 0) gWork.RestrainedLoads.Allocate(loop.RestrainedCount, "RestrainedLoads");
  if (loop.InertiaCode == 0) {
    loop.ElementLimit = std::max(gModel.HighestPressureElement, loop.HighestSpanElement);
  } else {
    loop.ElementLimit = gModel.HighestElement;
    if (pOrder == 0) {
      const bool asymmetric = gStart.AsymmetricLoads >= 1;
      WriteMasInt(kInertiaInLoadsFlag, asymmetric ? 0 : 1);
      if (asymmetric) loop.InertiaCode = 0;  // asymmetric passes take no inertia loads
      CloseRunOptions(kCloseRewritingHeader);
    }
  }
  // A .PSR or .BML key above the highest element indexes no element.
  loop.ElementLimit = std::clamp(loop.ElementLimit, 0, gModel.HighestElement);
  if (loop.ElementLimit + gModel.NodalLoadCount == 0) return;

  const int64_t nodeOrdered = static_cast<int64_t>(gModel.HighestNode) * std::max(gModel.DofPerNode, 0);
  const int64_t size = pOrder == 0 ? std::max<int64_t>(nodeOrdered, loop.EquationTotal) : loop.EquationTotal;
  TakeKeptStorage(gWork.LoadVector, gLoad.KeptLoadVector, size, "LoadVector");
  if (pOrder == 0) {
    TakeKeptStorage(loop.Scratch, gLoad.KeptLoadScratch, std::max<int64_t>(loop.EquationTotal, 1),
                    "LoadVector scratch");
    loop.RestrainedSums.Allocate(loop.RestrainedCount, "RestrainedLoads sums");
  }

  int32_t first = 1, last = kMaxLoadCases;
  CaseRange(loop, first, last);
  for (int32_t lc = first; lc <= last; ++lc) {
    bool caseInertia = false;
    if (loop.InertiaCode != 0) {
      caseInertia = ReadStoreInt(kStoreILC, lc, InertiaLoadStore::kInertiaLoadDigits) != 0;
      loop.AnyInertia = loop.AnyInertia || caseInertia;
    }
    const int32_t flags = ReadMasInt(kLoadCaseFlags.At(lc));
    if (GetDecimalDigit(flags, kActiveDigit) == 0) continue;
    gTotals.CurrentLoadCase = lc;
    const bool nodalSwitch = GetDecimalDigit(flags, kNodalLoadDigit) != 0;
    gPass.ElementLoadCount = loop.HighestSpanElement + gModel.HighestPressureElement == 0
                                 ? 0
                                 : GetDecimalDigit(flags, kElementLoadDigit);
    int32_t loadCase = lc;
    if (caseInertia) {
      ComputeNodalBodyAccelerations(loadCase, loop.InertiaCode);
      // The first inertia case's element loop keeps the masses of the mass
      // properties.
      if (loop.FirstInertiaCase == 0) {
        loop.FirstInertiaCase = lc;
        HoldElementMasses();
      }
    }
    gWork.RestrainedLoads.Fill(0.0f);
    FillWithZeros(gWork.LoadVector.data(), gWork.LoadVector.size());

    // Mode nodes exist only in TETRA10 passes of the mode-node variant; their
    // forces are there before the nodal loads, which give the degree-4 share
    // of a mid-side node load to its edge's mode node.
    const bool modeNodes = pOrder > 1 && gStart.ModeNodeVariant == kModeNodeVariant && pNodeDofCount == 3;
    if (modeNodes) gLoad.ModeNodeForces.Allocate(int64_t{3} * gLoad.ModeNodeCount + 1, "ModeNodeForces");
    if (nodalSwitch && gModel.NodalLoadCount != 0) AddNodalLoads(loop, lc);
    if (modeNodes) {
      // Every node: a mid-side node's load gives shares to end nodes that may
      // be numbered above the highest loaded node.
      int32_t count = gModel.HighestNode;
      GatherNodalForces(gWork.LoadVector.data(), count);
    }
    if (gStart.AsymmetricLoads > 0) {
      gLoad.AsymmetricPressureLoads.Allocate(loop.EquationTotal, "AsymmetricPressureLoads");
      gLoad.AsymmetricPressureSets.Allocate(loop.EquationTotal, "AsymmetricPressureSets");
    }
    if (caseInertia || gPass.ElementLoadCount != 0) {
      gLoad.AsymmetricAssembly = gStart.AsymmetricLoads > 0 ? 1 : 0;
      RunElementLoop(loop, lc, caseInertia);
      gLoad.AsymmetricAssembly = 0;
    }
    if (modeNodes) {
      WriteModeForces();
      gLoad.ModeNodeForces.Free();
    }
    ++loadVectorCount;
    if (pOrder == 0) {
      TurnIntoRestraintSystems();
      ReduceToEquationOrder(loop);
    }
    if (gPass.PrintLoadVectors != 0) {
      PrintCaseHeading(lc);
      int32_t order = pOrder, dof = pNodeDofCount;
      PrintNodalLoadVector(order, dof);
    }
    WriteCaseRecords(loop, loadVectorCount);
    if (caseInertia) gLoad.NodalBodyAccelerations.Free();
  }

  // End.
  if (gUnits.FrcOpen == 1) CloseUnit(gUnits.FrcUnit);
  if (gStart.AsymmetricLoads == 0) gLoad.KeptLoadVector = std::move(gWork.LoadVector);
  gLoad.KeptLoadScratch = std::move(loop.Scratch);
  if (loop.AnyInertia) {
    int32_t order = pOrder;
    ComputeMassProperties(order, loop.FirstInertiaCase);
  }
}

}  // namespace tava
