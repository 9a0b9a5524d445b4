// The input-echo driver: the sections of the echo in their order and under
// their conditions, and the element table it writes itself. Report layer:
// calls the section writers, the formatter, the current element and the
// run-option names (run layer), the record store and problem files (store).
#include <algorithm>
#include <array>
#include <cstring>
#include <span>

#include "report/report.h"
#include "report/report_format.h"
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

// The lines of ( I8 1X I4 1X I3 1X I4 1X I4 6( 1X I8 ) / 3( 27X 6( 1X I8 ) / ) )
// with the element's data and nodes, laid out field by field: the first line
// the data and up to 6 nodes, each further line 27 blanks and up to 6 more;
// a node count of 6, 12 or 18 ends on an empty line (the slash after the last
// node ends its line and the write ends at the next node item).
void WriteElementLines(int32_t unit, int32_t e) {
  const CurrentElementBlock& c = gElement;
  const int32_t count = std::clamp(c.CurrentNodeCount, 0, kMostElementNodes);
  constexpr int32_t kNodesPerLine = 6, kContinuation = 27;
  char line[8 + 5 + 4 + 3 + 4 + 4 + kNodesPerLine * 9 + 8];
  char* at = PutIntegerField<8>(line, e);
  *at++ = ' ';
  at = PutIntegerField<4>(at, c.CurrentGroup);
  *at++ = ' ';
  at = PutIntegerField<3>(at, c.CurrentMaterial);
  *at++ = ' ';
  at = PutIntegerField<4>(at, c.CurrentRealSet);
  *at++ = ' ';
  at = PutIntegerField<4>(at, c.CurrentCoordSystem);
  int32_t k = 0;
  for (;;) {
    for (int32_t j = 0; j < kNodesPerLine && k < count; ++j, ++k) {
      *at++ = ' ';
      at = PutIntegerField<8>(at, c.CurrentNodes[k + 1]);
    }
    WriteReportLine(unit, std::string_view(line, static_cast<size_t>(at - line)));
    if (k == count && (count == 0 || count % kNodesPerLine != 0)) return;
    if (k == count) {  // the write ends at the node item after the slash
      WriteReportLine(unit, std::string_view());
      return;
    }
    std::memset(line, ' ', kContinuation);
    at = line + kContinuation;
  }
}

void PrintElementTable() {
  int32_t unit = gUnits.ReportUnit;
  WriteReportLines(unit, ElementHeadingFormat());
  for (int32_t e = 1; e <= gModel.HighestElement; ++e) {
    if (FetchElement(e, kFetchWithoutCoordinates) == 1) continue;
    WriteElementLines(unit, e);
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
