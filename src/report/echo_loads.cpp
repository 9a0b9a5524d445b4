// The load sections of the report: the nodal loads of .LOD and the element
// pressures of .PSR per load case or time curve, the concentrated and
// distributed beam span loads of .BML, the joint-bond couplings of .JB2; and
// the two tables of loads that other stages have just built, the assembled
// nodal loads of a load vector and the prescribed displacements of a time
// curve. Report layer: reads the model files through the load iterators, the
// stores, and the numbering and load arrays of the run state.
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <span>
#include <string_view>

#include "report/echo_support.h"
#include "report/report.h"
#include "run/run.h"
#include "run/run_options.h"
#include "store/model.h"
#include "store/store.h"
#include "store/store_contents.h"

namespace tava {

namespace {

constexpr int32_t kDofPerNode = 6;
constexpr int32_t kLoadCaseLimit = 50;
constexpr int32_t kDynamicResponsePass = 3, kNonlinearPass = 4;
constexpr int32_t kValueText = 10;  // characters of a G10.4 value

// Passes of type 3 and 4 run over the time curves, all others over the load cases.
bool RunsOverTimeCurves() {
  return gStart.AnalysisType == kDynamicResponsePass || gStart.AnalysisType == kNonlinearPass;
}

// Whether load case or time curve i counts in this pass.
bool CaseCounts(int32_t i) {
  if (RunsOverTimeCurves())
    return ReadStoreInt(kStoreITC, CurveTableStore::kCurveNumberRow, CurveColumn(i)) != 0;
  return ReadMasInt(kLoadCaseFlags.At(i)) != 0;
}
int32_t CaseCount() { return RunsOverTimeCurves() ? CurveTableStore::kTimeCurveLimit : kLoadCaseLimit; }

// The word of the load block of load case lc under a LoadSetCode (100 x
// stride + base); every time curve reads the block of LoadSetIndexOption.
int32_t LoadBlockWord(int32_t setCode, int32_t lc) {
  if (RunsOverTimeCurves()) lc = std::max(ReadMasInt(kLoadSetIndexOption), 1);
  const int64_t word = int64_t{setCode % 100} + int64_t{setCode / 100} * (lc - 1);
  return ClampToInt32(static_cast<double>(word));
}

using ValueText = std::array<char, kValueText>;

// The G10.4 texts of the values laid out last, by the bits of the value: a
// load table repeats few values (a uniform load has one per case), so that
// most of its texts are laid out once and copied afterwards.
class ValueTextCache {
 public:
  const ValueText& Text(double value) {
    const uint64_t bits = std::bit_cast<uint64_t>(value);
    const size_t slot = static_cast<size_t>((bits * 0x9E3779B97F4A7C15ull) >> (64 - kSlotBits));
    Entry& e = entries_[slot];
    if (!e.Filled || e.Bits != bits) {
      e.Text.fill(' ');
      FormatGeneralText(e.Text, kValueText, 4, value);  // ( G10.4 )
      e.Bits = bits;
      e.Filled = true;
    }
    return e.Text;
  }

 private:
  static constexpr int kSlotBits = 6;
  struct Entry {
    uint64_t Bits = 0;
    bool Filled = false;
    ValueText Text;
  };
  std::array<Entry, size_t{1} << kSlotBits> entries_{};
};

// A component's text: blank, or its value in G10.4.
ValueText LoadText(ValueTextCache& cache, double value, bool shown) {
  if (shown && value != 0.0) return cache.Text(value);
  ValueText text;
  text.fill(' ');
  return text;
}

// The line of ( 1X Iw 1X I3 6( 1X A10 ) ) (w = 7 or 8): key, system and the
// six texts. Every field places its characters, so the line is the blank of
// its 1X and the fields after it.
template <int32_t KeyWidth>
void WriteLoadLine(int32_t unit, int32_t key, int32_t system, const std::array<ValueText, kDofPerNode>& texts) {
  std::array<char, 1 + KeyWidth + 1 + 3 + kDofPerNode * (1 + kValueText)> line;
  char* at = line.data();
  *at++ = ' ';
  at = PutIntegerField<KeyWidth>(at, key);
  *at++ = ' ';
  at = PutIntegerField<3>(at, system);
  for (const ValueText& text : texts) {
    *at++ = ' ';
    at = std::copy(text.begin(), text.end(), at);
  }
  WriteReportLine(unit, std::string_view(line.data(), line.size()));
}

// The system of an element pressure: its SystemIndex entry, or 0.
int32_t PressureSystem(int32_t label) {
  if (label < 1 || label > gModel.HighestSystem || label > gModel.SystemIndex.size()) return 0;
  return gModel.SystemIndex(label);
}

}  // namespace

void PrintConcentratedNodalLoads() {
  if (gModel.NodalLoadCount == 0) return;
  const int32_t unit = EchoUnit();
  const bool curves = RunsOverTimeCurves();
  const bool partial = gStart.PartialModelMode != 0;
  const int32_t setCode = ReadMasInt(kNodalLoadSetCode);
  for (int32_t lc = 1; lc <= CaseCount(); ++lc) {
    if (!CaseCounts(lc)) continue;
    if (curves)
      WriteReportLines(unit,
                       "( 1X 'Nodal Loads for time curve # ' I3 / 5X 'NODE' 1X ' CS' 1X 'FX' 9X 'FY' 9X 'FZ'"
                       " 9X 'MX' 9X 'MY' 9X 'MZ' )",
                       {lc});
    else
      WriteReportLines(unit,
                       "( / / 'Concenterated nodal loads corresponding to load case number =' I3 / 64( '-' )"
                       " / 4X 'NODE' 1X ' CS' 1X 'FX' 9X 'FY' 9X 'FZ' 9X 'MX' 9X 'MY' 9X 'MZ' )",
                       {lc});
    const int32_t word = LoadBlockWord(setCode, lc);
    ValueTextCache cache;
    NodalLoadEntry entry;  // filled by every call that finds an entry
    // Only the keys with a record can give an entry: the scan goes from one to the next.
    for (int32_t n = NextNodalLoadKey(gModel.HighestNode, 1); n >= 1 && n <= gModel.NodalLoadCount;
         n = n < gModel.NodalLoadCount ? NextNodalLoadKey(gModel.HighestNode, n + 1) : 0) {
      if (ReadNodalLoad(gModel.HighestNode, n, word, entry) == 0) continue;
      if (partial && ReadStoreInt(kStoreNOD, n, NodeStore::kNodePartCode) == 0) continue;
      if (entry.DigitCode % 1000000 == 0) continue;
      std::array<ValueText, kDofPerNode> texts;
      for (int32_t k = 1; k <= kDofPerNode; ++k)
        texts[static_cast<size_t>(k - 1)] =
            LoadText(cache, entry.Values[k - 1], !curves || entry.HeadWords[k - 1] == lc);
      WriteLoadLine<7>(unit, n, entry.BlockWord0, texts);  // ( 1X I7 1X I3 6( 1X A10 ) )
    }
  }
  if (partial) CloseStoreFile(kStoreNOD, kCloseRewritingHeader);
}

void PrintElementPressures() {
  if (gModel.HighestPressureElement == 0) return;
  const int32_t unit = EchoUnit();
  const bool curves = RunsOverTimeCurves();
  const bool partial = gStart.PartialModelMode != 0;
  const int32_t setCode = ReadMasInt(kPressureSetCode);
  for (int32_t lc = 1; lc <= CaseCount(); ++lc) {
    if (!CaseCounts(lc)) continue;
    if (curves)
      WriteReportLines(unit,
                       "( 10X 'Element pressure for time curve # ' I3 / 5X 'ELEM' 1X ' CS' 2X 'FACE_1' 5X 'FACE_2'"
                       " 5X 'FACE_3' 5X 'FACE_4' 5X 'FACE_5' 5X 'FACE_6' )",
                       {lc});
    else
      WriteReportLines(unit,
                       "( / / 'Element pressure corresponding to load case number =' I4 / 56( '-' ) / 5X 'ELEM'"
                       " 1X ' CS' 2X 'FACE_1' 5X 'FACE_2' 5X 'FACE_3' 5X 'FACE_4' 5X 'FACE_5' 5X 'FACE_6' )",
                       {lc});
    const int32_t word = LoadBlockWord(setCode, lc);
    ValueTextCache cache;
    for (int32_t e = NextElementPressureKey(gModel.HighestElement, 1); e >= 1 && e <= gModel.HighestPressureElement;
         e = e < gModel.HighestPressureElement ? NextElementPressureKey(gModel.HighestElement, e + 1) : 0) {
      if (partial && (e > gModel.ElementFlags.size() || gModel.ElementFlags(e) != -1)) continue;
      PressureEntry* entry = nullptr;
      if (ReadElementPressure(gModel.HighestElement, e, word, entry) == 0 || entry == nullptr) continue;
      std::array<ValueText, kDofPerNode> texts;
      for (int32_t k = 1; k <= kDofPerNode; ++k)
        texts[static_cast<size_t>(k - 1)] =
            LoadText(cache, entry->Values[k - 1], !curves || entry->Head[k] == lc);
      // ( 1X I8 1X I3 6( 1X A10 ) )
      WriteLoadLine<8>(unit, e, PressureSystem(std::bit_cast<int32_t>(entry->Values[6])), texts);
    }
  }
}

namespace {

// The system (-1 element axes, 0 global) and direction of a span-load code.
struct SpanDirection {
  int32_t System, Direction;
};
SpanDirection SpanDirectionOf(int32_t code) {
  constexpr int32_t kGlobalCodes = 11;
  if (code < kGlobalCodes) return {-1, code};
  return {0, code - 10};
}

// The beam span loads of every load case: its heading, then one line per
// element whose case has loads of the kind, laid out by appendLoads.
template <class AppendLoads>
void PrintBeamLoads(const char* title, const char* caseHeading, int32_t (*flagField)(int32_t),
                    const char* lineEditList, AppendLoads appendLoads) {
  using namespace BeamLoadStore;
  if (gUnits.ProblemFileExists[kExistsBML] == 0) return;
  const int32_t h = GetHighestRecordKey(kStoreBML);
  if (h <= 0) return;
  const int32_t unit = EchoUnit();
  WriteReportLines(unit, title);
  const ReportLineFormat& line = CachedReportLineFormat(lineEditList);
  for (int32_t lc = 1; lc <= kLoadCaseLimit; ++lc) {
    if (ReadMasInt(kLoadCaseFlags.At(lc)) == 0) continue;
    WriteReportLines(unit, caseHeading, {lc});
    for (int32_t e = 1; e <= h; ++e) {
      if (ReadStoreInt(kStoreBML, e, kPresent) == 0 || ReadStoreInt(kStoreBML, e, flagField(lc)) == 0) continue;
      std::array<char, 150> text;
      text.fill(' ');
      const int32_t used = appendLoads(e, lc, std::span<char>(text));
      WriteReportLines(unit, line, {e, ReportValue::Texts(text.data(), 1, used)});
    }
  }
  CloseStoreFile(kStoreBML, kCloseRewritingHeader);
}

}  // namespace

void PrintBeamConcentratedLoads() {
  using namespace BeamLoadStore;
  PrintBeamLoads(
      "( / / 'Beam Element concentrated load information' / '------------------------------------------' )",
      "( ' Element concentrated load for load case # ' I3 / 5X 'ELEM                         ECS/DIR/DISTANCE/VALUE' )",
      ConcentratedCountField, "( 1X I8 1X 140A1 )", [](int32_t e, int32_t lc, std::span<char> text) {
        constexpr int32_t kPiece = 28;
        int32_t used = 0;
        for (int32_t j = 1; j <= kConcentratedLoadLimit; ++j) {
          const int32_t code = ReadStoreInt(kStoreBML, e, ConcentratedCodeField(lc, j));
          const float value = ReadStoreReal(kStoreBML, e, ConcentratedValueField(lc, j));
          if (code == 0 || value == 0.0f) continue;
          const SpanDirection d = SpanDirectionOf(code);
          FormatText(text.subspan(static_cast<size_t>(used), kPiece), "( 1X I3 '/' I1 2( '/' G10.4 ) )",
                     {d.System, d.Direction, ReadStoreReal(kStoreBML, e, ConcentratedPositionField(lc, j)), value});
          used += kPiece;
        }
        return used;
      });
}

void PrintBeamPressureDistributions() {
  using namespace BeamLoadStore;
  PrintBeamLoads(
      "( / / 'Beam Element pressure distribution ' / '-----------------------------------' )",
      "( ' Element pressure distribution for load case # ' I3 / 5X 'ELEM                            ECS/DIR/X1/P1/X2/P2' )",
      DistributedCountField, "( 1X I8 1X 150A1 )", [](int32_t e, int32_t lc, std::span<char> text) {
        constexpr int32_t kPiece = 50;
        int32_t used = 0;
        for (int32_t j = 1; j <= kDistributedLoadLimit; ++j) {
          const int32_t code = ReadStoreInt(kStoreBML, e, DistributedCodeField(lc, j));
          if (code == 0) continue;
          const SpanDirection d = SpanDirectionOf(code);
          std::array<float, 4> values{};
          ReadStoreReals(kStoreBML, e, DistributedX1Field(lc, j), 4, values.data());
          FormatText(text.subspan(static_cast<size_t>(used), kPiece), "( 1X I3 '/' I1 4( '/' G10.4 ) )",
                     {d.System, d.Direction, std::span<const float>(values)});
          used += kPiece;
        }
        return used;
      });
}

void PrintJointBondCoupling() {
  using namespace BondCouplingStore;
  if (gUnits.ProblemFileExists[kExistsJB2] == 0) return;
  const int32_t h = GetHighestRecordKey(kStoreJB2);
  if (h <= 0 || ReadMasInt(kBondCouplingOption) == 0) return;
  const int32_t unit = EchoUnit();
  WriteReportLines(unit,
                   "( / / 5X ' Joint bond coupling information' / 5X '-------------------------------------------'"
                   " / / 3X 'Ref.; Reference node' / 3X 'Types of coupling' / 6X 'EQ. PTC ; Point to curve'"
                   " / 6X 'EQ. PTS ; Point to surface' )");
  WriteReportLines(unit,
                   "( 3X 'Set Type  Ref.    ' 'NODE1    NODE2    NODE3    NODE4'"
                   " '    NODE5    NODE6    NODE7    NODE8    NODE9    NODE10' )");
  constexpr int32_t kNodesShown = 10;
  constexpr std::string_view kKindNames = "PTPPTCPTS";
  static const ReportLineFormat line("( 1X I5 2X A3 1X I5 10( 1X I8 ) )");
  for (int32_t r = 1; r <= h; ++r) {
    const int32_t set = ReadStoreInt(kStoreJB2, r, kSetNumber);
    const int32_t kind = ReadStoreInt(kStoreJB2, r, kKind);
    if (set == 0 || kind == 0) continue;
    const std::string_view name = kind >= kPTP && kind <= kPTS ? kKindNames.substr(static_cast<size_t>(3 * (kind - 1)), 3)
                                                               : std::string_view("   ");
    std::array<int32_t, kNodesShown> nodes{};
    const int32_t m = std::min(ReadBondNodeCount(r), kNodesShown);
    if (m > 0) ReadStoreInts(kStoreJB2, r, NodeField(1), m, nodes.data());
    WriteReportLines(unit, line,
                     {set, name, ReadStoreInt(kStoreJB2, r, kReferenceNode),
                      std::span<const int32_t>(nodes.data(), static_cast<size_t>(m))});
  }
  CloseStoreFile(kStoreJB2, kCloseRewritingHeader);
}

void PrintAssembledNodalLoads(int32_t& flags) {
  const int32_t unit = EchoUnit();
  const bool framed = (flags & 1) == 0;
  if (framed) WriteReportLines(unit, "( / / 'Nodal loads' / '-----------' )");
  WriteReportLines(unit, "( 5X ' NODE' 1X 'FX' 10X 'FY' 10X 'FZ' 10X 'MX' 10X 'MY' 10X 'MZ' )");
  static const ReportLineFormat line("( 1X I8 1X 6( G11.4 1X ) )");
  const Array2<int32_t>& numbers = gNumbering.EquationNumbers;
  const Array1<double>& loads = gWork.LoadVector;
  const int32_t dof = std::min(gModel.DofPerNode, kDofPerNode);
  for (int32_t n = 1; n <= gModel.HighestNode; ++n) {
    if (n > gModel.NodeExists.size() || gModel.NodeExists(n) == 0) continue;
    std::array<float, kDofPerNode> values{};
    bool any = false;
    for (int32_t k = 1; k <= dof; ++k) {
      const int64_t at = int64_t{gModel.DofPerNode} * (n - 1) + k;
      if (k > numbers.rows() || n > numbers.columns() || at > loads.size()) continue;
      const int64_t e = numbers(k, n);
      const int64_t magnitude = e < 0 ? -e : e;
      if (magnitude == 0 || magnitude > gStart.RestrainedIdBase) continue;
      const double value = loads(at);
      if (value == 0.0) continue;
      values[static_cast<size_t>(k - 1)] = static_cast<float>(value);
      any = true;
    }
    if (any) WriteReportLines(unit, line, {n, std::span<const float>(values)});
  }
  if (framed) WriteReportLines(unit, "( 1X 12X 54( '-' ) / )");
}

void PrintPrescribedDisplacements(int32_t& curve, int32_t& headerDone, std::span<const float, 6> values,
                                  std::span<const int32_t, 6> curves, int32_t& node) {
  const int32_t unit = EchoUnit();
  if (headerDone == 0) {
    headerDone = 1;
    WriteReportLines(unit, "( / / 'Prescribed displacements' / '------------------------' )");
    WriteReportLines(unit,
                     "( ' Prescribed displacements for time curve #' I3 / 4X ' NODE' 3X 'UX' 10X 'UY' 10X 'UZ'"
                     " 10X 'RX' 10X 'RY' 10X 'RZ' )",
                     {curve});
  }
  constexpr int32_t kText = 11;
  std::array<std::array<char, kText>, kDofPerNode> texts;
  static_assert(sizeof(texts) == kText * kDofPerNode);  // back to back, as the value list takes them
  bool any = false;
  const Array2<int32_t>& numbers = gNumbering.EquationNumbers;
  for (int32_t k = 1; k <= kDofPerNode; ++k) {
    std::array<char, kText>& text = texts[static_cast<size_t>(k - 1)];
    text.fill(' ');
    const bool numbered = node >= 1 && k <= numbers.rows() && node <= numbers.columns();
    if (!numbered || numbers(k, node) >= 0 || curves[static_cast<size_t>(k - 1)] != curve) continue;
    FormatText(text, "( G11.4 )", {values[static_cast<size_t>(k - 1)]});
    any = true;
  }
  if (any)
    WriteReportLines(unit, "( 1X I8 1X 6( A11 1X ) )", {node, ReportValue::Texts(texts[0].data(), kText, kDofPerNode)});
}

}  // namespace tava
