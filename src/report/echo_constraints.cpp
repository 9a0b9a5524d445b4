// The last sections of the input echo, written from the constraint store
// .ICT: the coupled degrees of freedom (odd records), the constraint
// equations (even records) and the point-to-point, point-to-line and
// point-to-surface constraints (blocks of the odd records). Report layer:
// reads .ICT through the record store and its count readers.
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "report/echo_support.h"
#include "report/report.h"
#include "store/store.h"
#include "store/store_contents.h"

namespace tava {

namespace {

// Prints the coupled sets, constraint equations and point constraints held in .ICT, reading
// through the record store and writing through the report formatter. Odd records carry a coupled
// set and a block for each kind of point constraint; even records carry equations. A set number of
// zero or less marks a slot to pass over. PrintConstraintEquations calls PrintPointConstraints for
// each kind whose option is nonzero and closes the store only afterwards, because that method
// reads the same store and does not close it.
constexpr int32_t kComponentCount = 6;

// The 4-character name of degree of freedom c = 1 .. 6; blank outside.
std::string_view ComponentName(int32_t c) {
  // Each name fills exactly four columns, so its offset follows from c alone: c = 4 starts at 12
  // and gives ROTX.
  static constexpr std::string_view kNames = "  UX  UY  UZROTXROTYROTZ";
  if (c < 1 || c > kComponentCount) return "    ";
  return kNames.substr(static_cast<size_t>(4 * (c - 1)), 4);
}

// The values start at 1 and, less one, index both kPointConstraintTexts and the option array in
// PrintConstraintEquations, so the three orders have to agree.
enum PointConstraintKind : int32_t { kPointToPoint = 1, kPointToLine = 2, kPointToSurface = 3 };

// Title, type legend and letters of each kind of point constraint.
struct PointConstraintText {
  const char* Title;
  const char* Legend;
  // Indexed by type - 1: type 2 of a point-to-line constraint gives S.
  std::string_view Letters;  // type 1 .. 3
};
constexpr PointConstraintText kPointConstraintTexts[] = {
    {"( / / 5X 'Point-to-Point    Constraint Information' )",
     "( 5X 'Description of Type:  T = Tie ; M = Match ; ' 'R = Rigid ' / )", "TMR"},
    {"( / / 5X 'Point-to-Line     Constraint Information' )",
     "( 5X 'Description of Type:  A = Attach ; S = Slide ; ' 'R = Rotate ' / )", "ASR"},
    {"( / / 5X 'Point-to-Surface  Constraint Information' )",
     "( 5X 'Description of Type:  A = Attach ; S = Slide ' / )", "ASR"},
};

std::string_view TypeLetter(const PointConstraintText& text, int32_t type) {
  // An unknown type still yields one blank, so the A1 field gets its value and the nodes keep
  // their columns.
  if (type < 1 || type > static_cast<int32_t>(text.Letters.size())) return " ";
  return text.Letters.substr(static_cast<size_t>(type - 1), 1);
}

}  // namespace

void PrintCoupledDofs(int32_t& highestRecord) {
  using namespace CoupledSetRecord;
  const int32_t unit = EchoUnit();
  WriteReportLines(unit,
                   "( / / 5X 'Coupled Degrees of freedom information' / / 5X 'Set No.  Csys  Comp    Node1    "
                   "Node2    Node3' '    Node4    Node5    Node6    Node7    Node8    Node9' / / )");
  static const ReportLineFormat line("( 4X I8 2X I4 2X A4 9( 1X I8 ) )");
  for (int32_t r = 1; r <= highestRecord; r += 2) {
    const int32_t set = ReadStoreInt(kStoreICT, r, kSetNumber);
    const int32_t component = ReadStoreInt(kStoreICT, r, kDof);
    // Only a component above 6 drops the set here; one below 1 is still printed, with a blank
    // name.
    if (set <= 0 || component > kComponentCount) continue;
    std::array<int32_t, kNodeLimit> nodes{};
    const int32_t n = ReadCoupledNodeCount(r);
    // A set without nodes skips the read and passes an empty span, leaving set, system and
    // component as the values of its line.
    if (n > 0) ReadStoreInts(kStoreICT, r, NodeField(1), n, nodes.data());
    WriteReportLines(unit, line,
                     {set, ReadStoreInt(kStoreICT, r, kSystem), ComponentName(component),
                      std::span<const int32_t>(nodes.data(), static_cast<size_t>(n))});
  }
  CloseStoreFile(kStoreICT, kCloseRewritingHeader);
}

void PrintConstraintEquations(int32_t& equationOption, int32_t& pointToPointOption, int32_t& pointToLineOption,
                              int32_t& pointToSurfaceOption, int32_t& highestRecord) {
  using namespace ConstraintEquationRecord;
  const int32_t unit = EchoUnit();
  // This option governs the equations alone; the point constraints and the closing of the store
  // below do not depend on it.
  if (equationOption != 0) {
    WriteReportLines(unit, "( / / 5X 'Constraint equation information' / 5X '-------------------------------' )");
    static const ReportLineFormat heading(
        "( / / 5X 'Set number = ' I5 10X 'Coordinate System = ' I5 / 5X 'Right hand side constant = ' G14.5 )");
    static const ReportLineFormat term("( 5X 'NODE = ' I8 5X 'Direction = ' A4 5X 'Coef = ' G14.5 )");
    for (int32_t r = 2; r <= highestRecord; r += 2) {
      const int32_t set = ReadStoreInt(kStoreICT, r, kSetNumber);
      if (set <= 0) continue;
      WriteReportLines(unit, heading,
                       {set, ReadStoreInt(kStoreICT, r, kSystem), ReadStoreReal(kStoreICT, r, kRightHandSide)});
      const int32_t t = ReadConstraintTermCount(r);
      EchoValues values;
      // Values are gathered in the order of the term format, three per term, and go out in one
      // write: two terms give six values.
      for (int32_t j = 1; j <= t; ++j) {
        values.emplace_back(ReadStoreInt(kStoreICT, r, TermNodeField(j)));
        values.emplace_back(ComponentName(ReadStoreInt(kStoreICT, r, TermDofField(j))));
        values.emplace_back(ReadStoreReal(kStoreICT, r, TermCoefficientField(j)));
      }
      WriteReportLines(unit, term, values);
    }
  }
  const int32_t flags[] = {pointToPointOption, pointToLineOption, pointToSurfaceOption};
  for (int32_t kind = kPointToPoint; kind <= kPointToSurface; ++kind)
    if (flags[kind - 1] != 0) PrintPointConstraints(kind, highestRecord);
  CloseStoreFile(kStoreICT, kCloseRewritingHeader);
}

void PrintPointConstraints(int32_t kind, int32_t highestRecord) {
  using namespace CoupledSetRecord;
  // Guards the table lookup below, where kind - 1 must be 0 to 2.
  if (kind < kPointToPoint || kind > kPointToSurface) return;
  const PointConstraintText& text = kPointConstraintTexts[kind - 1];
  const int32_t unit = EchoUnit();
  WriteReportLines(unit, text.Title);
  WriteReportLines(unit, text.Legend);
  WriteReportLines(unit,
                   "( 5X 'Set No. Type' '    Node1    Node2    Node3    Node4' '    Node5    Node6    Node7    "
                   "Node8    Node9' / )");
  static const ReportLineFormat line("( 5X I8 4X A1 9( 1X I8 ) )");
  constexpr int32_t kBlockNodeLimit = kPointBlockFields - 3;
  for (int32_t r = 1; r <= highestRecord; r += 2) {
    // The field position depends on the kind, so one record can be skipped for one kind and
    // printed for another.
    const int32_t set = ReadStoreInt(kStoreICT, r, PointSetField(kind));
    if (set <= 0) continue;
    std::array<int32_t, kBlockNodeLimit> nodes{};
    const int32_t m = ReadPointConstraintNodeCount(r, kind);
    if (m > 0) ReadStoreInts(kStoreICT, r, PointNodeField(kind, 1), m, nodes.data());
    WriteReportLines(unit, line,
                     {set, TypeLetter(text, ReadStoreInt(kStoreICT, r, PointTypeField(kind))),
                      std::span<const int32_t>(nodes.data(), static_cast<size_t>(m))});
  }
}

}  // namespace tava
