// Six small sections of the input echo: the node table with the boundary
// codes the equation numbering gave, the restraint sets of .DSP, the reaction
// selection, the inertia loads of the load cases, the nodal temperatures and
// the time or temperature curves of .ITC. Report layer: reads the run state
// (model and numbering arrays) and .NOD, .DSP, .ILC, .ITC and .MAS.
#include <algorithm>
#include <array>
#include <cstdint>
#include <span>

#include "report/echo_support.h"
#include "report/line_blocks.h"
#include "report/report.h"
#include "run/run.h"
#include "run/run_options.h"
#include "store/store.h"
#include "store/store_contents.h"

namespace tava {

namespace {

constexpr int32_t kDofPerNode = 6;
constexpr int32_t kExtraRestraintSetsShown = 4;  // the table holds set 1 and four extra sets
constexpr int32_t kArcLengthControl = 2;
constexpr int32_t kTimeCurveList = 1, kTemperatureCurveList = 2;

bool NodeIsPresent(int32_t n) {
  return n >= 1 && n <= gModel.NodeExists.size() && gModel.NodeExists(n) != 0;
}

// 1 when degree of freedom k of node n has no equation or a restrained one
// (numbered above RestrainedIdBase), 0 when it is free.
int32_t BoundaryCode(int32_t n, int32_t k) {
  const Array2<int32_t>& numbers = gNumbering.EquationNumbers;
  const int32_t e = k <= numbers.rows() && n <= numbers.columns() ? numbers(k, n) : 0;
  return e < 1 || e > gStart.RestrainedIdBase ? 1 : 0;
}

}  // namespace

namespace {

// The node line ( 1X I8 6( 1X I3 ) 3( 2X G12.5 ) ) with n, its six codes and
// X, Y, Z, laid out field by field from `at`: every field places its
// characters. Returns the end of the line.
constexpr size_t kNodeLineLength = 1 + 8 + kDofPerNode * 4 + 3 * 14;
char* LayOutNodeLine(char* at, int32_t n) {
  *at++ = ' ';
  at = PutIntegerField<8>(at, n);
  for (int32_t k = 1; k <= kDofPerNode; ++k) {
    *at++ = ' ';
    at = PutIntegerField<3>(at, BoundaryCode(n, k));
  }
  for (double x : {gModel.NodeX(n), gModel.NodeY(n), gModel.NodeZ(n)}) {
    *at++ = ' ';
    *at++ = ' ';
    at = PutGeneralField(at, 12, 5, x);
  }
  return at;
}

// Nodes per block of the node table.
constexpr int64_t kNodesPerBlock = 4096;

}  // namespace

void WriteNodeLine(int32_t unit, int32_t n) {
  char line[kNodeLineLength];
  char* end = LayOutNodeLine(line, n);
  WriteReportLine(unit, std::string_view(line, static_cast<size_t>(end - line)));
}

namespace {

// One restraint set's columns: the system under I3 and the six digits, or
// dashes for a set without a code.
struct RestraintColumns {
  char System[3] = {'-', '-', '-'};
  char Digits[kDofPerNode] = {'-', '-', '-', '-', '-', '-'};
};

}  // namespace

void PrintNodalInputData() {
  if (gUnits.ProblemFileExists[kExistsNOD] == 0) return;
  const int32_t unit = EchoUnit();
  WriteReportLines(unit,
                   "( / / 'Nodal input data' / 16( '-' ) / 5X 'NODE' 2X 'BOUNDARY CONDITION CODES' 10X"
                   " 'NODAL POINT COORDI' 'NATES' / 11X ' (0 = FREE ; 1 = FIXED)' 2X 41( '-' )"
                   " / 12X 'X' 3X 'Y' 3X 'Z' 2X 'XX' 2X 'YY' 2X 'ZZ' 9X 'X' 13X 'Y' 13X 'Z' )");
  if (gStart.PartialModelMode == 0) {
    // A node's line depends on the model and numbering arrays alone.
    const int64_t highest = gModel.HighestNode;
    WriteBlocksInOrder(
        unit, (highest + kNodesPerBlock - 1) / kNodesPerBlock, BlocksInFlight(), [](int64_t) { return true; },
        [highest](int64_t b, ReportLineBlock& block) {
          const int64_t last = std::min(highest, (b + 1) * kNodesPerBlock);
          for (int64_t item = b * kNodesPerBlock + 1; item <= last; ++item) {
            const int32_t n = static_cast<int32_t>(item);
            if (!NodeIsPresent(n)) continue;
            block.EndLine(LayOutNodeLine(block.Room(kNodeLineLength + 2), n));
          }
        });
    return;
  }
  // The partial model's filter reads .NOD: node by node on this thread.
  for (int32_t n = 1; n <= gModel.HighestNode; ++n) {
    if (!NodeIsPresent(n)) continue;
    if (ReadStoreInt(kStoreNOD, n, NodeStore::kNodePartCode) == kNodeOutsidePart) continue;
    WriteNodeLine(unit, n);
  }
  CloseStoreFile(kStoreNOD, kCloseRewritingHeader);
}

void PrintRestraintCodes() {
  using namespace RestraintStore;
  const int32_t unit = EchoUnit();
  WriteReportLines(unit,
                   "( / 'Restraint codes' / '----------------' / 8X 5( 3X 'Restraint_' I1 )"
                   " / 4X 'Node' 5( 2X 'CS UXYZ RXYZ' ) / )",
                   {1, 2, 3, 4, 5});
  static const ReportLineFormat line("( 1X I7 5( 1X A3 2X 3A1 2X 3A1 ) )");
  // The fields up to the last system and code shown, read at once per node.
  constexpr int32_t kFieldsRead = ExtraDofDigitsField(kExtraRestraintSetsShown);
  std::array<int32_t, kFieldsRead + 1> fields{};  // fields 1 .. kFieldsRead
  for (int32_t n = 1; n <= gModel.HighestRestrainedNode; ++n) {
    if (!NodeIsPresent(n)) continue;
    ReadStoreInts(kStoreDSP, n, kPresent, kFieldsRead, &fields[1]);
    if (fields[kPresent] == 0) continue;
    const int32_t extra = std::min(ReadExtraRestraintSetCount(n), kExtraRestraintSetsShown);
    std::array<RestraintColumns, kExtraRestraintSetsShown + 1> sets{};
    int32_t last = 0;  // the last set with a code
    for (int32_t s = 1; s <= extra + 1; ++s) {
      const int32_t code = fields[static_cast<size_t>(s == 1 ? kDofDigits : ExtraDofDigitsField(s - 1))];
      if (code == 0) continue;
      const int32_t system = fields[static_cast<size_t>(s == 1 ? kSystem : ExtraSystemField(s - 1))];
      RestraintColumns& columns = sets[static_cast<size_t>(s - 1)];
      FormatText(columns.System, "( I3 )", {system});
      for (int32_t k = 1; k <= kDofPerNode; ++k)
        columns.Digits[k - 1] = GetDecimalDigit(code, k) != 0 ? '1' : '0';
      last = s;
    }
    if (last == 0) continue;
    EchoValues values = {n};
    for (int32_t s = 1; s <= last; ++s) {
      const RestraintColumns& columns = sets[static_cast<size_t>(s - 1)];
      values.emplace_back(std::string_view(columns.System, 3));
      values.push_back(ReportValue::Texts(columns.Digits, 1, kDofPerNode));
    }
    WriteReportLines(unit, line, values);
  }
  CloseStoreFile(kStoreDSP, kCloseRewritingHeader);
}

void PrintReactionFlags() {
  using namespace RestraintStore;
  const int32_t unit = EchoUnit();
  WriteReportLines(unit,
                   "( / / 5X 'Reaction Force information' / / 5X 'Specified = 1 ;  Not Specified = 0' / /"
                   " 3X 'Node  Csys   UX   UY    UZ   ROTX  ROTY  ROTZ' / / )");
  const int32_t shift = gPass.ReactionFieldShift;
  for (int32_t n = 1; n <= gModel.HighestRestrainedNode; ++n) {
    if (!NodeIsPresent(n) || n > gModel.RestraintIndex.size() || gModel.RestraintIndex(n) <= 0) continue;
    if (ReadStoreInt(kStoreDSP, n, shift + kDofDigits) == 0) continue;
    const int32_t selected = ReadStoreInt(kStoreDSP, n, kSelectedDofDigits);
    if (selected == 0) continue;
    const int32_t system = ReadStoreInt(kStoreDSP, n, shift + kSystem);
    std::array<int32_t, kDofPerNode> flags;
    for (int32_t k = 1; k <= kDofPerNode; ++k) {
      int32_t flag = GetDecimalDigit(selected, k);
      if (system != 0 && flag > 1) flag = 1;
      flags[static_cast<size_t>(k - 1)] = flag;
    }
    WriteReportLines(unit, "( 2X I8 2X I2 6( 4X I2 ) )", {n, system, std::span<const int32_t>(flags)});
  }
  CloseStoreFile(kStoreDSP, kCloseRewritingHeader);
}

namespace {

// The blocks of the inertia echo in the order they are shown, each with the
// kind of its three values and its edit list.
struct InertiaBlock {
  int32_t Kind;
  const char* EditList;
};
constexpr InertiaBlock kInertiaBlocks[] = {
    {kInertialFrameOrigin,
     "( / 8X 'X-Coordinate of the orgin of the inertial frame =' G14.5"
     " / 8X 'Y-Coordinate of the orgin of the inertial frame =' G14.5"
     " / 8X 'Z-Coordinate of the orgin of the inertial frame =' G14.5 )"},
    {kLinearAcceleration,
     "( / 8X 'Acceleration in the X-direction = ' G14.5 / 8X 'Acceleration in the Y-direction = ' G14.5"
     " / 8X 'Acceleration in the Z-direction = ' G14.5 )"},
    {kAngularVelocity,
     "( / 8X 'Angular velocity in the X-direction = ' G14.5 / 8X 'Angular velocity in the Y-direction = ' G14.5"
     " / 8X 'Angular velocity in the Z-direction = ' G14.5 )"},
    {kAngularAcceleration,
     "( / 8X 'Angular acceleration in the X-direction = ' G14.5"
     " / 8X 'Angular acceleration in the Y-direction = ' G14.5"
     " / 8X 'Angular acceleration in the Z-direction = ' G14.5 )"},
    {kGlobalAngularVelocity,
     "( / 8X 'X-Angular velocity of global cartesian system = ' G14.5"
     " / 8X 'Y-Angular velocity of global cartesian system = ' G14.5"
     " / 8X 'Z-Angular velocity of global cartesian system = ' G14.5 )"},
    {kGlobalAngularAcceleration,
     "( / 8X 'X-Angular acceleration of global cartesian system = ' G14.5"
     " / 8X 'Y-Angular acceleration of global cartesian system = ' G14.5"
     " / 8X 'Z-Angular acceleration of global cartesian system = ' G14.5 )"},
};

}  // namespace

void PrintInertialLoads() {
  using namespace InertiaLoadStore;
  SetExtension(".ILC");
  if (!ProblemFileWithExtensionExists(".ILC") || GetHighestRecordKey(kStoreILC) == 0) return;
  const int32_t unit = EchoUnit();
  WriteReportLines(unit,
                   "( / / 'Centrifugal and gravity loading information'"
                   " / '-------------------------------------------' )");
  for (int32_t lc = 1; lc <= kLoadCaseLimit; ++lc) {
    if (ReadStoreInt(kStoreILC, lc, kPresent) == 0) continue;
    WriteReportLines(unit, "( ' Load Case Number = ' I5 )", {lc});
    const int32_t digits = ReadStoreInt(kStoreILC, lc, kInertiaLoadDigits);
    for (const InertiaBlock& block : kInertiaBlocks) {
      if (GetDecimalDigit(digits, block.Kind) != 1) continue;
      float vector[3] = {};
      ReadStoreReals(kStoreILC, lc, VectorField(block.Kind, 1), 3, vector);
      WriteReportLines(unit, block.EditList, {std::span<const float>(vector)});
    }
  }
  CloseStoreFile(kStoreILC, kCloseRewritingHeader);
}

void PrintThermalLoads() {
  const int32_t unit = EchoUnit();
  WriteReportLines(unit, "( / / 5X 'Thermal Loading Information' )");
  WriteReportLines(unit, "( / 5X 'Reference  Temperature =' G14.5 )", {ReadMasReal(kReferenceTemperature)});
  WriteReportLines(unit, "( / / 5X 'Node Number' 8X 'Temperature Value' / )");
  for (int32_t n = 1; n <= gModel.HighestNode; ++n) {
    if (!NodeIsPresent(n)) continue;
    const float temperature = ReadStoreReal(kStoreNOD, n, NodeStore::kTemperature);
    if (temperature == 0.0f) continue;
    WriteReportLines(unit, "( 7X I8 10X F10.3 )", {n, temperature});
  }
  CloseStoreFile(kStoreNOD, kCloseRewritingHeader);
}

void PrintCurves(int32_t first, int32_t last, int32_t curveListKind) {
  using namespace CurveTableStore;
  if (ReadMasInt(kControlModeOption) == kArcLengthControl) return;
  const int32_t unit = EchoUnit();
  if (curveListKind == kTimeCurveList)
    WriteReportLines(unit,
                     "( / / / 5X 'T I M E    C U R V E S :' / /"
                     " 5X '(Defining forces, pressures, & nodal temperatures)' )");
  else if (curveListKind == kTemperatureCurveList)
    WriteReportLines(unit,
                     "( / / / 5X 'T E M P E R A T U R E    C U R V E S :' / /"
                     " '(Defining the Material Properties vs  Temperature)' )");
  int32_t valid = 0;
  for (int32_t s = first; s <= last; ++s) {
    const int32_t column = CurveColumn(s);
    const int32_t c = ReadStoreInt(kStoreITC, kCurveNumberRow, column);
    if (c == 0) continue;
    const int32_t n = ReadCurvePointCount(column);
    if (curveListKind == kTimeCurveList)
      WriteReportLines(unit,
                       "( / / 5X 'Curve number . . . . . . . . . . . . . . . . . =' I8"
                       " / 5X 'Number of points . . . . . . . . . . . . . . . =' I8 / / 16X 'Time           Value' / )",
                       {c, n});
    else if (curveListKind == kTemperatureCurveList)
      WriteReportLines(unit,
                       "( / / 5X 'Curve number . . . . . . . . . . . . . . . . . =' I8"
                       " / 5X 'Number of points . . . . . . . . . . . . . . . =' I8 / / 14X 'Temperature    Value' / )",
                       {c, n});
    if (n < 2) {
      WriteReportLines(unit,
                       "( / / 5X '***ERROR:  At least two points must be defined for'"
                       " '           a time curve; neglected curve no.' I8 )",
                       {c});
      continue;
    }
    for (int32_t i = 1; i <= n; ++i) {
      float point[2] = {};
      ReadStoreReals(kStoreITC, PointRow(i), column, 2, point);
      WriteReportLines(unit, "( 13X G11.5 5X G11.5 )", {point[0], point[1]});
    }
    ++valid;
  }
  if (curveListKind == kTimeCurveList) {
    if (valid > 0) return;
    WriteReportLines(unit,
                     "( / / 5X '***ERROR:  At least one time curve must be defined'"
                     " '           for a nonlinear analysis' )");
  }
  CloseStoreFile(kStoreITC, kCloseRewritingHeader);
}

}  // namespace tava
