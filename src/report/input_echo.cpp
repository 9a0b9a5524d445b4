// The input-echo driver: the sections of the echo in their order and under
// their conditions, and the element table it writes itself. Report layer:
// calls the section writers, the formatter, the current element and the
// run-option names (run layer), the record store and problem files (store).
#include <algorithm>
#include <array>
#include <cstring>
#include <span>
#include <vector>

#include "report/report.h"
#include "report/line_blocks.h"
#include "report/report_format.h"
#include "run/parallel.h"
#include "run/run.h"
#include "run/run_options.h"
#include "store/store.h"

namespace tava {

namespace {

constexpr int32_t kNonlinearPass = 4, kDynamicResponsePass = 5;
constexpr int32_t kFirstTemperatureCurve = 101, kLastTemperatureCurve = 200, kTemperatureCurveList = 2;
// CurrentNodes holds local nodes 1 .. 21.
constexpr int32_t kMostElementNodes = 21;

const ReportLineFormat& ElementHeadingFormat() {
  static const ReportLineFormat format(
      "( / / 'Element input data' / 18( '-' ) / 4X 'ELEM' 1X 'EGRP' 1X 'MP' 1X 'REAL' 2X 'ECS' 3X 'NODE 1' "
      "3X 'NODE 2' 3X 'NODE 3' 3X 'NODE 4' 3X 'NODE 5' 3X 'NODE 6' / 29X 'NODE 7' 3X 'NODE 8' 3X 'NODE 9' "
      "3X 'NODE10' 3X 'NODE11' 3X 'NODE12' / 29X 'NODE13' 3X 'NODE14' 3X 'NODE15' 3X 'NODE16' 3X 'NODE17' "
      "3X 'NODE18' / 29X 'NODE19' 3X 'NODE20' )");
  return format;
}

const ReportLineFormat& ElementLineFormat() {
  static const ReportLineFormat format("( I8 1X I4 1X I3 1X I4 1X I4 6( 1X I8 ) / 3( 27X 6( 1X I8 ) / ) )");
  return format;
}

// e, group, material, real-constant set, system and the element's nodes.
std::array<ReportValue, 6> ElementLineValues(const int32_t& e) {
  const CurrentElementBlock& c = gElement;
  int32_t count = std::clamp(c.CurrentNodeCount, 0, kMostElementNodes);
  return {e,
          c.CurrentGroup,
          c.CurrentMaterial,
          c.CurrentRealSet,
          c.CurrentCoordSystem,
          std::span<const int32_t>(&c.CurrentNodes[1], static_cast<size_t>(count))};
}

// The coupling and constraint sections, when the problem has a .ICT store.
void PrintConstraintSections() {
  SetExtension(".ICT");
  if (!ProblemFileWithExtensionExists(".ICT")) return;
  int32_t coupled = ReadMasInt(kCoupledDofOption);
  int32_t equations = ReadMasInt(kConstraintEquationOption);
  int32_t pointToPoint = ReadMasInt(kPointToPointOption);
  int32_t pointToLine = ReadMasInt(kPointToLineOption);
  int32_t pointToSurface = ReadMasInt(kPointToSurfaceOption);
  int32_t highest = GetHighestRecordKey(kStoreICT);
  if (coupled != 0) PrintCoupledDofs(highest);
  PrintConstraintEquations(equations, pointToPoint, pointToLine, pointToSurface, highest);
}

}  // namespace

std::vector<std::string> LayOutElementLine(int32_t e) {
  std::array<ReportValue, 6> values = ElementLineValues(e);
  return LayOutReportLines(ElementLineFormat(), values);
}

namespace {

// What the element table shows of one element, taken from the current
// element as it stands after the element's fetch.
struct ElementLineData {
  int32_t Element = 0, Group = 0, Material = 0, RealSet = 0, System = 0;
  int32_t NodeCount = 0;  // 0 .. 21
  int32_t Nodes[kMostElementNodes] = {};
};

ElementLineData CurrentElementLine(int32_t e) {
  const CurrentElementBlock& c = gElement;
  ElementLineData line;
  line.Element = e;
  line.Group = c.CurrentGroup;
  line.Material = c.CurrentMaterial;
  line.RealSet = c.CurrentRealSet;
  line.System = c.CurrentCoordSystem;
  line.NodeCount = std::clamp(c.CurrentNodeCount, 0, kMostElementNodes);
  std::memcpy(line.Nodes, &c.CurrentNodes[1], static_cast<size_t>(line.NodeCount) * sizeof(int32_t));
  return line;
}

// The longest text of an element's lines: four lines and an empty one, each
// ended by CR LF.
constexpr int32_t kNodesPerLine = 6, kContinuation = 27;
constexpr size_t kElementLineLength = 8 + 5 + 4 + 5 + 5 + kNodesPerLine * 9;
constexpr size_t kElementTextLength = 4 * (kElementLineLength + 2) + 2;

// The lines of ( I8 1X I4 1X I3 1X I4 1X I4 6( 1X I8 ) / 3( 27X 6( 1X I8 ) / ) )
// with the element's data and nodes, laid out field by field from `at`,
// each ended by CR LF: the first line the data and up to 6 nodes, each
// further line 27 blanks and up to 6 more; a node count of 6, 12 or 18 ends
// on an empty line (the slash after the last node ends its line and the
// write ends at the next node item). Returns the end of the text.
char* LayOutElementText(char* at, const ElementLineData& d) {
  at = PutIntegerField<8>(at, d.Element);
  *at++ = ' ';
  at = PutIntegerField<4>(at, d.Group);
  *at++ = ' ';
  at = PutIntegerField<3>(at, d.Material);
  *at++ = ' ';
  at = PutIntegerField<4>(at, d.RealSet);
  *at++ = ' ';
  at = PutIntegerField<4>(at, d.System);
  const int32_t count = d.NodeCount;
  int32_t k = 0;
  for (;;) {
    for (int32_t j = 0; j < kNodesPerLine && k < count; ++j, ++k) {
      *at++ = ' ';
      at = PutIntegerField<8>(at, d.Nodes[k]);
    }
    *at++ = '\r';
    *at++ = '\n';
    if (k == count && (count == 0 || count % kNodesPerLine != 0)) return at;
    if (k == count) {  // the write ends at the node item after the slash
      *at++ = '\r';
      *at++ = '\n';
      return at;
    }
    std::memset(at, ' ', kContinuation);
    at += kContinuation;
  }
}

// Whether the fetch of element e may stop the run (a node count outside
// 0 .. 21, a group outside 1 .. HighestGroup); the lines before it are
// written first.
bool FetchMayStop(int32_t e) {
  const int32_t n = gModel.ElementNodeStart(e + 1) - gModel.ElementNodeStart(e);
  if (n == 0) return false;
  if (n < 0 || n > kMostElementNodes || e > gModel.ElementGroups.size()) return true;
  const int32_t group = gModel.ElementGroups(e);
  return group < 1 || group > gModel.HighestGroup;
}

// Elements per block of the element table.
constexpr size_t kElementsPerBlock = 4096;

}  // namespace

void WriteElementLines(int32_t unit, int32_t e) {
  char text[kElementTextLength];
  const char* end = LayOutElementText(text, CurrentElementLine(e));
  for (const char* line = text; line < end;) {
    const char* lineEnd = static_cast<const char*>(std::memchr(line, '\r', static_cast<size_t>(end - line)));
    WriteReportLine(unit, std::string_view(line, static_cast<size_t>(lineEnd - line)));
    line = lineEnd + 2;
  }
}

// The elements are fetched one by one on this thread, in order, as the
// table reads them (the fetch's skips, stops and the current element it
// leaves stay as they are); what each line shows is kept block by block, and
// the blocks are laid out on worker threads. Before a fetch that may stop
// the run, the lines of the elements before it are written.
void PrintElementTable() {
  const int32_t unit = gUnits.ReportUnit;
  WriteReportLines(unit, ElementHeadingFormat());
  // The fetched lines of block b in slot b % BlocksInFlight(), kept for their
  // storage (never freed: a stop ends the process with them in place).
  static std::vector<std::vector<ElementLineData>>* storage = new std::vector<std::vector<ElementLineData>>;
  std::vector<std::vector<ElementLineData>>& slots = *storage;
  const int64_t slotCount = BlocksInFlight();
  if (slots.size() < static_cast<size_t>(slotCount)) slots.resize(static_cast<size_t>(slotCount));
  const int32_t highest = gModel.HighestElement;
  int32_t e = 1;  // the next element to fetch
  while (e <= highest) {
    bool mayStop = false;
    WriteBlocksInOrder(
        unit, INT64_MAX, slotCount,
        [&](int64_t b) {
          std::vector<ElementLineData>& lines = slots[static_cast<size_t>(b % slotCount)];
          lines.clear();
          for (; e <= highest && lines.size() < kElementsPerBlock; ++e) {
            if (FetchMayStop(e)) {
              mayStop = true;
              return false;
            }
            if (FetchElement(e, kFetchWithoutCoordinates) == 1) continue;
            lines.push_back(CurrentElementLine(e));
          }
          return e <= highest;
        },
        [&slots, slotCount](int64_t b, ReportLineBlock& block) {
          for (const ElementLineData& line : slots[static_cast<size_t>(b % slotCount)]) {
            char* end = LayOutElementText(block.Room(kElementTextLength), line);
            block.EndLine(end - 2);  // the text ends with its CR LF already
          }
        });
    if (!mayStop) break;
    if (FetchElement(e, kFetchWithoutCoordinates) == 0) WriteElementLines(unit, e);
    ++e;
  }
}

void PrintInputEcho(int32_t& prescribedEquationCount, int32_t& temperatureCurveGate) {
  const int32_t kind = gStart.AnalysisType;
  PrintBanner();
  PrintProblemHeading();
  if (PrintElementGroups() == 1) return;
  PrintRealConstants();
  PrintMaterialProperties();
  if (kind == kNonlinearPass) PrintMaterialCurves();
  PrintNodalInputData();
  if (ReadMasInt(kRestraintCodeEchoOption) != 0) PrintRestraintCodes();
  PrintElementTable();
  if (kind != kNonlinearPass && kind != kDynamicResponsePass) {
    PrintInertialLoads();
    if (ReadMasInt(kNodalTemperatureOption) != 0) PrintThermalLoads();
    if (temperatureCurveGate > 0) PrintCurves(kFirstTemperatureCurve, kLastTemperatureCurve, kTemperatureCurveList);
  }
  if (prescribedEquationCount != 0) PrintReactionFlags();
  PrintConcentratedNodalLoads();
  PrintElementPressures();
  PrintBeamConcentratedLoads();
  PrintBeamPressureDistributions();
  PrintJointBondCoupling();
  PrintConstraintSections();
}

}  // namespace tava
