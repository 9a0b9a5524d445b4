// The optimization echo of a structural-optimization pass: print options and
// sets, the design variables (.DVA), the displacement, stress and weight
// constraints (.ONC, .OEC), the objective of .MAS record 13, the control
// data, truncation factors and move limits; with the checks that refuse
// incomplete input. A refused input leaves its notes in the report, in their
// places, and ends the run quietly once the section is whole. Report layer:
// reads the stores and the model arrays, and stops through the host bridge.
#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "host/host.h"
#include "report/echo_support.h"
#include "report/report.h"
#include "run/run.h"
#include "run/run_options.h"
#include "store/store.h"
#include "store/store_contents.h"

namespace tava {

namespace {

// Buffered lines go out 50 or 60 characters long, so 80 leaves room for the widest layout here,
// the relative displacement line, which ends at character 60.
constexpr int32_t kLineBuffer = 80;
constexpr int32_t kNodalComponents = DesignConstraintStore::kNodalComponentCount;
constexpr int32_t kElementComponents = DesignConstraintStore::kElementComponentCount;

// These values are assigned by ForEachComponent and matched against kConstraintSections; they are
// not read from a store record, whose kind follows from its store, its second number and its
// component.
enum OptimizationConstraintKind : int32_t {
  kDisplacementConstraint = 1,
  kRelativeDisplacementConstraint = 2,
  kStressConstraint = 3,
  kWeightConstraint = 7,
};
// Unlike the constraint kinds, these are compared with the first integer of the stored objective
// definition, so their values must agree with what the input wrote there.
enum ObjectiveKind : int32_t { kWeightObjective = 1, kRelativeDisplacementObjective = 2, kStressObjective = 3 };

// Names of fixed width from a text of back-to-back names; blank outside 1 .. count.
template <size_t W>
std::string_view NameOf(std::string_view names, int32_t i) {
  // Six blanks cover the widest name in use; the assertion stops a wider instantiation, whose
  // blank result would come out shorter than W.
  static constexpr std::string_view kBlank = "      ";
  static_assert(W <= 6);
  // The test compares the end of name i with the text length, so the last full name still passes:
  // with W = 5 and 30 characters, i = 6 gives 30 and is accepted, i = 7 gives 35 and returns
  // blanks. The text must keep every name padded to exactly W characters.
  if (i < 1 || static_cast<size_t>(i) * W > names.size()) return kBlank.substr(0, W);
  return names.substr(static_cast<size_t>(i - 1) * W, W);
}
std::string_view DisplacementName(int32_t c) { return NameOf<5>("UX   UY   UZ   ROTX ROTY ROTZ ", c); }
std::string_view StressConstraintName(int32_t c) { return NameOf<5>("SXX  SYY  SZZ  SXY  SXZ  SYZ  VON  ", c); }
// Same seven components as the constraint names, but with the blank in front of the name, so the
// text sits one character further right in its A5 field.
std::string_view StressObjectiveName(int32_t c) { return NameOf<5>(" SXX  SYY  SZZ  SXY  SXZ  SYZ  VON ", c); }
// Codes 1 to 8 select names of six characters; code 3, for example, takes characters 12 to 17,
// which hold BETA. Any other code prints as blanks.
std::string_view DesignVariableName(int32_t code) {
  return NameOf<6>(" AREA   T    BETA  IZZ   IYY   IXX    B     H   ", code);
}

// The range tests come first because the array is indexed from 1 and may be shorter than the
// highest node number; zero or negative numbers from a store record simply count as absent.
bool NodeExistsInModel(int32_t n) {
  return n >= 1 && n <= gModel.HighestNode && n <= gModel.NodeExists.size() && gModel.NodeExists(n) != 0;
}
// An element whose group number is 0 counts as undefined, even when its number lies within the
// range of the model.
bool ElementHasGroup(int32_t e) {
  return e >= 1 && e <= gModel.HighestElement && e <= gModel.ElementGroups.size() && gModel.ElementGroups(e) != 0;
}
// One defined material with a positive density is enough. Material numbers of 0 mark unused slots
// and are skipped, and both array sizes are tested before indexing.
bool AnyMaterialHasDensity() {
  constexpr int32_t kDensityRow = 3;
  for (int32_t m = 1; m <= gModel.HighestMaterial; ++m) {
    if (m > gModel.MaterialNumbers.size() || gModel.MaterialNumbers(m) == 0) continue;
    if (m <= gModel.MaterialProperties.columns() && gModel.MaterialProperties(kDensityRow, m) > 0.0f) return true;
  }
  return false;
}

// A check refused the input: the run ends quietly when the section is whole.
void RefuseInput() { gEcho.OptimizationInputRefused = 1; }

// A line laid out in the 80-character buffer and written with its first
// `length` characters, trailing blanks included.
void WriteBufferedLine(int32_t unit, const std::array<char, kLineBuffer>& buffer, int32_t length) {
  // The edit list must match the length passed in: 50 selects A50 and anything else A60, so a new
  // line length needs its own edit list here.
  WriteReportLines(unit, length == 50 ? "( A50 )" : "( A60 )",
                   {std::string_view(buffer.data(), static_cast<size_t>(length))});
}

// The start is a zero-based offset into the buffer, and the caller must keep start plus width
// within its 80 characters.
void BlankField(std::array<char, kLineBuffer>& buffer, int32_t first, int32_t width) {
  std::fill_n(buffer.begin() + first, width, ' ');
}

}  // namespace

// Lists the design variables element by element, one line per variable. The test for an empty
// store stands before the print switch, so a run without design variables is refused even when the
// listing is off.
void PrintDesignVariables() {
  using namespace DesignVariableStore;
  const int32_t unit = EchoUnit();
  if (GetHighestRecordKey(kStoreDVA) == 0) {
    WriteReportLines(unit,
                     "( / / / 5X 'No design variables defined.' / 5X 'Design variables are required for optimization' )");
    CloseStoreFile(kStoreDVA, kCloseRewritingHeader);
    RefuseInput();
    return;
  }
  if (gPass.PrintLoadVectors == 0) return;
  WriteReportLines(unit,
                   "( / / '           Design Variable Information' / '  Elem  Name  D.V.Grp  Lower Bound  Upper Bound' / )");
  for (int32_t e = 1; e <= gModel.HighestElement; ++e) {
    // Records are keyed by element number, so the loop runs over all elements of the model and
    // passes over those without a record.
    if (ReadStoreInt(kStoreDVA, e, kPresent) == 0) continue;
    const int32_t m = ReadDesignVariableCount(e);
    for (int32_t j = 1; j <= m; ++j) {
      const std::string_view name = DesignVariableName(ReadStoreInt(kStoreDVA, e, CodeField(j)));
      const int32_t group = ReadStoreInt(kStoreDVA, e, GroupField(j));
      const float lower = ReadStoreReal(kStoreDVA, e, LowerBoundField(j));
      const float upper = ReadStoreReal(kStoreDVA, e, UpperBoundField(j));
      // An upper bound at or above kOpenBound means there is no limit; its column is then left out
      // instead of showing the marker value.
      const bool openUpper = upper >= kOpenBound;
      std::array<char, kLineBuffer> buffer;
      // The element number appears on its first variable only. The 7X of the later lines replaces
      // 1X I5 1X, which is also seven characters, so the columns stay aligned.
      if (j == 1) {
        if (openUpper)
          FormatText(buffer, "( 1X I5 1X A6 1X I5 2X 1X 1P E12.5 )", {e, name, group, lower});
        else
          FormatText(buffer, "( 1X I5 1X A6 1X I5 2X 2( 1X 1P E12.5 ) )", {e, name, group, lower, upper});
      } else if (openUpper) {
        FormatText(buffer, "( 7X A6 1X I5 2X 1X 1P E12.5 )", {name, group, lower});
      } else {
        FormatText(buffer, "( 7X A6 1X I5 2X 2( 1X 1P E12.5 ) )", {name, group, lower, upper});
      }
      // The longest layout takes 47 characters (21 up to the group, 2 blanks, then two bounds of
      // 13 less one blank shared with none: 13 + 13), so 50 holds it.
      WriteBufferedLine(unit, buffer, 50);
    }
  }
  CloseStoreFile(kStoreDVA, kCloseRewritingHeader);
}

namespace {

// One constraint component: its number over both stores, its record and
// component, and the kind of constraint it is.
struct ConstraintComponent {
  // Number counts the .ONC records first and then the .OEC records: with 3 nodal records, element
  // record 1 has number 4. Components of the same record share one number.
  int32_t Number, Store, Record, Component;
  int32_t Kind;
};

// The listing of one kind: its heading, before the first line, and the line
// with its fields before the bounds.
struct ConstraintSection {
  int32_t Kind;
  const char* Heading;
  const char* Line;
  // This must equal the summed widths of the fields before the bounds in Line. For displacements
  // that is 2+5+3+3+2+5+2+5 = 27; changing a width in Line without this number would blank the
  // wrong characters.
  int32_t BoundsStart;  // characters before the blank in front of the lower bound
};
// The order here is the order of the printed sections. The weight entry has no texts because
// PrintOptimizationConstraints skips it and leaves that kind to PrintWeightConstraints.
constexpr ConstraintSection kConstraintSections[] = {
    {kDisplacementConstraint,
     "( / / '         Displacement constraint information' / ' Constr.  L.C.  Node  Comp.  Lower bound  Upper bound' )",
     "( 2X I5 3X I3 2X I5 2X A5 1X 1P E12.5 1X 1P E12.5 )", 27},
    {kRelativeDisplacementConstraint,
     "( / / '      Relative displacement constraint information'"
     " / 'Constr.  L.C.  Node1  Node2  Comp.  Lower bound  Upper bound' )",
     "( 1X I5 3X I3 3X I5 2X I5 2X A5 1X 1P E12.5 1X 1P E12.5 )", 34},
    {kStressConstraint,
     "( / / '         Element stress constraint information'"
     " / 'Constr.  L.C.  Elem  IPT  Comp.  Lower bound  Upper bound' )",
     "( 1X I5 3X I3 2X I5 2X I3 2X A5 1X 1P E12.5 1X 1P E12.5 )", 31},
    {kWeightConstraint, nullptr, nullptr, 0},
};

// The components of one present constraint record, in their order.
template <class Visit>
void ForEachComponent(int32_t nodalCount, int32_t elementCount, Visit visit) {
  using namespace DesignConstraintStore;
  // One index runs over both stores, nodal records first, and is what the listing shows as the
  // constraint number.
  for (int32_t i = 1; i <= nodalCount + elementCount; ++i) {
    const bool nodal = i <= nodalCount;
    const int32_t store = nodal ? kStoreONC : kStoreOEC;
    const int32_t record = nodal ? i : i - nodalCount;
    const int32_t item = ReadStoreInt(store, record, kNodeOrElement);
    const int32_t digits = ReadStoreInt(store, record, kComponentDigits);
    // An unused record is passed over but keeps its number, so the printed numbers can have gaps
    // and still point to the stored record.
    if (item <= 0 || digits <= 0) continue;
    const int32_t components = nodal ? kNodalComponents : kElementComponents;
    for (int32_t j = 1; j <= components; ++j) {
      // Each component has its own decimal digit in the code, and a positive digit means it is
      // constrained; one record can therefore lead to several visits.
      if (GetDecimalDigit(digits, j) <= 0) continue;
      int32_t kind = 0;
      // For a nodal record a positive second number makes the constraint relative between two
      // nodes. For an element record component 1 is the weight and the remaining components are
      // stresses.
      if (nodal)
        kind = ReadStoreInt(store, record, kSecondNodeOrLocation) > 0 ? kRelativeDisplacementConstraint
                                                                      : kDisplacementConstraint;
      else
        kind = j == 1 ? kWeightConstraint : kStressConstraint;
      visit(ConstraintComponent{i, store, record, j, kind});
    }
  }
}

// Lays out one line of a displacement, relative displacement or stress section in the buffer, then
// blanks the bounds that are open. Formatting both bounds first keeps one edit list per kind.
void PrintConstraintLine(int32_t unit, const ConstraintSection& section, const ConstraintComponent& c) {
  using namespace DesignConstraintStore;
  const int32_t item = ReadStoreInt(c.Store, c.Record, kNodeOrElement);
  // For a relative displacement this is the second node, for a stress the location shown under
  // IPT; a plain displacement line does not print it.
  const int32_t second = ReadStoreInt(c.Store, c.Record, kSecondNodeOrLocation);
  const int32_t field = c.Component;
  const float lower = ReadStoreReal(c.Store, c.Record, LowerBoundField(field));
  const float upper = ReadStoreReal(c.Store, c.Record, UpperBoundField(field));
  const int32_t loadCase = ReadStoreInt(c.Store, c.Record, LoadConditionField(field));
  std::array<char, kLineBuffer> buffer;
  switch (c.Kind) {
    case kDisplacementConstraint:
      FormatText(buffer, section.Line, {c.Number, loadCase, item, DisplacementName(c.Component), lower, upper});
      break;
    case kRelativeDisplacementConstraint:
      FormatText(buffer, section.Line,
                 {c.Number, loadCase, item, second, DisplacementName(c.Component), lower, upper});
      break;
    // Stress constraints land here. Element component 1 is the weight, so the stress names start
    // at component 2: component 2 gives name 1, SXX, and component 8 gives name 7, VON.
    default:
      FormatText(buffer, section.Line,
                 {c.Number, loadCase, item, second, StressConstraintName(c.Component - 1), lower, upper});
      break;
  }
  constexpr int32_t kBoundWidth = 12;
  // Offsets count from zero. With BoundsStart = 27, character 27 is the separating blank, the
  // lower bound fills 28 to 39, character 40 is blank and the upper bound fills 41 to 52.
  if (lower <= -kOpenBound) BlankField(buffer, section.BoundsStart + 1, kBoundWidth);
  if (upper >= kOpenBound) BlankField(buffer, section.BoundsStart + 2 + kBoundWidth, kBoundWidth);
  WriteBufferedLine(unit, buffer, 60);
}

// A constraint on an undefined node or element is left out of the listing without a note and
// without refusing the input. A relative displacement needs both of its nodes.
bool ConstraintIsShown(const ConstraintComponent& c) {
  using namespace DesignConstraintStore;
  const int32_t item = ReadStoreInt(c.Store, c.Record, kNodeOrElement);
  switch (c.Kind) {
    case kDisplacementConstraint: return NodeExistsInModel(item);
    case kRelativeDisplacementConstraint:
      return NodeExistsInModel(item) && NodeExistsInModel(ReadStoreInt(c.Store, c.Record, kSecondNodeOrLocation));
    case kStressConstraint: return ElementHasGroup(item);
    default: return true;
  }
}

// The weight constraints: before each line while no material has a density,
// the note that refuses them. With the listing off only the notes are written.
void PrintWeightConstraints(int32_t unit, int32_t nodalCount, int32_t elementCount, bool listing) {
  // Stays false while no density is found, so the note is repeated for each weight constraint;
  // once a density is found the search is not made again.
  bool headed = false;
  ForEachComponent(nodalCount, elementCount, [&](const ConstraintComponent& c) {
    if (c.Kind != kWeightConstraint) return;
    if (!headed) {
      if (AnyMaterialHasDensity()) {
        if (listing)
          WriteReportLines(unit, "( / / '         Weight constraint information' / '           Constr.       Upper bound' )");
        // Set even when the listing is off, since it also records that the density check has
        // passed.
        headed = true;
      } else {
        WriteReportLines(unit,
                         "( / / / / 5X 'Structural weight is constrained without' 'defining density of the material.'"
                         " / 5X 'Please define density.' )");
        CloseStoreFile(kStoreONC, kCloseRewritingHeader);
        RefuseInput();
      }
    }
    if (!listing) return;
    std::array<char, kLineBuffer> buffer;
    // A weight constraint shows its upper bound alone; the line has no load case, item or lower
    // bound.
    FormatText(buffer, "( 12X I5 7X 1P E12.5 )",
               {c.Number, ReadStoreReal(c.Store, c.Record, DesignConstraintStore::UpperBoundField(c.Component))});
    WriteBufferedLine(unit, buffer, 60);
  });
}

}  // namespace

// Walks both stores once per listed kind, so that constraints stored in mixed order come out
// grouped under their headings, and once more for the weight constraints.
void PrintOptimizationConstraints() {
  const int32_t unit = EchoUnit();
  const int32_t nodalCount = GetHighestRecordKey(kStoreONC);
  const int32_t elementCount = GetHighestRecordKey(kStoreOEC);
  // One store may be empty; the input is refused only when neither holds a record.
  if (nodalCount + elementCount == 0) {
    WriteReportLines(unit, "( / / 5X 'Constraints are not defined.' / 5X 'Please define constraints' )");
    CloseStoreFile(kStoreONC, kCloseRewritingHeader);
    RefuseInput();
    return;
  }
  // The listing follows the print switch; the density check of the weight
  // constraints is made whatever the switch is.
  const bool listing = gPass.PrintLoadVectors != 0;
  if (listing) {
    for (const ConstraintSection& section : kConstraintSections) {
      if (section.Kind == kWeightConstraint) continue;
      bool headed = false;
      ForEachComponent(nodalCount, elementCount, [&](const ConstraintComponent& c) {
        if (c.Kind != section.Kind || !ConstraintIsShown(c)) return;
        // The heading waits for the first constraint that is really shown, so a kind without any
        // prints nothing.
        if (!headed) WriteReportLines(unit, section.Heading);
        headed = true;
        PrintConstraintLine(unit, section, c);
      });
    }
  }
  PrintWeightConstraints(unit, nodalCount, elementCount, listing);
  CloseStoreFile(kStoreONC, kCloseRewritingHeader);
  CloseStoreFile(kStoreOEC, kCloseRewritingHeader);
}

void PrintObjectiveFunction() {
  const int32_t unit = EchoUnit();
  // The four integers are the kind k, the node or element a, the component c, and s, which is the
  // second node for a relative displacement and the location for a stress.
  std::array<int32_t, 4> definition{};
  ReadMasInts(kObjectiveDefinition, 4, definition.data());
  const auto [k, a, c, s] = definition;
  if (k < 1) {
    WriteReportLines(unit, "( / / / 5X 'Objective function is not defined' / 5X 'Please define objective function' )");
    CloseStoreFile(kStoreOEC, kCloseRewritingHeader);
    RefuseInput();
  }
  // Becomes true when what the objective refers to exists in the model, or for weight when a
  // density is defined; it chooses between the description and the note, and at the end whether
  // the input is refused.
  bool named = false;
  if (k == kWeightObjective) {
    named = AnyMaterialHasDensity();
    if (named)
      WriteReportLines(unit, "( / / 5X 'Objective function:' / 10X 'Minimize weight of the structure' / / )");
    else
      WriteReportLines(unit,
                       "( / / / / 5X 'Structural weight is defined as objective,' 5X 'without defining density of"
                       " the material.' / 5X 'Please define density.' )");
  } else if (k == kRelativeDisplacementObjective && s >= 1) {
    // Kind 2 comes here only with s of at least 1. With a smaller s it goes to the last branch and
    // is described as the displacement of node a alone.
    named = NodeExistsInModel(a) && NodeExistsInModel(s);
    if (named)
      WriteReportLines(unit,
                       "( / / 5X 'Objective function:' / 10X 'Minimize (' A5 ' at node ' I5 '- ' A5 ' at node ' I5"
                       " ')  in load condition' I3 / / )",
                       {DisplacementName(c), a, DisplacementName(c), s, 1});
    else
      WriteReportLines(unit,
                       "( / / / / 5X 'Objective function is defined minimization of' ' relative displacement between"
                       " nodes ' I5 ' and ' I5 / 5X 'Atleast one of these nodes is undefined.' / / 5X 'Invalid"
                       " objective function.' )",
                       {a, s});
  } else if (k == kStressObjective) {
    // Here c counts the stresses from 1, so c = 1 is SXX; no shift is needed as in the constraint
    // records, where component 1 is the weight.
    named = ElementHasGroup(a);
    if (named)
      WriteReportLines(unit,
                       "( / / 5X 'Objective function:' / 10X 'Minimize ' A5 ' at location' I3 ' for element ' I5"
                       " ' in load condition' I3 / / )",
                       {StressObjectiveName(c), s, a, 1});
    else
      WriteReportLines(unit,
                       "( / / / / 5X 'Objective function is defined as minimization of' ' a stress component for"
                       " undefined element' I5 / / 5X 'Invalid objective function.' )",
                       {a});
  } else {
    named = NodeExistsInModel(a);
    if (named)
      WriteReportLines(unit,
                       "( / / 5X 'Objective function:' / 10X 'Minimize ' A5 ' at node ' I5 ' in load condition' I3"
                       " / / )",
                       {DisplacementName(c), a, 1});
    else
      WriteReportLines(unit,
                       "( / / / / 5X 'Objective function is defined as minimization of' ' a displacement component at"
                       " undefined node ' I5 / / 5X 'Invalid objective function.' )",
                       {a});
  }
  if (named)
    CloseStoreFile(kStoreOEC, kCloseRewritingHeader);
  else
    RefuseInput();
}

// Prints the whole section in a fixed order. A failed check only sets a flag in gEcho, so the
// later parts still print and one run reports the problems of all three checked parts before it
// ends.
void PrintOptimizationInput() {
  const int32_t unit = EchoUnit();
  // Must be cleared before the three checked parts run, because the test at the end of this
  // function acts on whatever they leave in it.
  gEcho.OptimizationInputRefused = 0;
  WriteReportLines(unit, "( 1X 78( '*' ) )");
  gEcho.NonlinearOptionSum = 0;
  gEcho.GapGroupCount = 0;
  WriteReportLines(unit, "( / / / 10X 'S T R U C T U R A L   O P T I M I Z A T I O N' / )");
  WriteReportLines(unit, "( 10X 'L i n e a r' A16 '   a n a l y s i s' / / )", {std::string_view("    s t a t i c ")});

  WriteReportLines(unit, "( / / / 5X 'P R I N T  -  P L O T    O P T I O N S :' )");
  const int32_t u = ReadMasInt(kDisplacementPrintInterval);
  // The echo also changes stored data: both intervals are overwritten with 0 in the .MAS values,
  // whatever the input gave.
  WriteMasInt(kVelocityPrintInterval, 0);
  WriteMasInt(kAccelerationPrintInterval, 0);
  WriteReportLines(unit, "( / / 5X 'Flag for printing of displacements . . . . . . =' I8 )", {u});
  WriteReportLines(unit, "( 5X '      EQ. 0 ; suppress printing' / 5X '      EQ. N ; print at every N time steps' )");
  PrintPrintSets("( / / 5X 'Node  sets for response printing:' / 14X 'Starting node      Ending node' )",
                 "( / 5X 'Element sets for stress and d.v. printouts:' / 14X 'Starting element   Ending element' )",
                 "( 15X I8 12X I8 )");

  PrintDesignVariables();
  PrintOptimizationConstraints();
  PrintObjectiveFunction();

  // Control data with their defaults.
  int32_t stages = ReadMasInt(kOptimizationControlStages);
  // The defaults replace the local copies that are printed and are not written back, so the stored
  // values remain as entered.
  if (stages < 1) stages = 10;
  int32_t fewest = ReadMasInt(kOptimizationControlMinRetained);
  if (fewest < 1) fewest = 1;
  int32_t most = ReadMasInt(kOptimizationControlMaxRetained);
  if (most < 1) most = 300;
  float tolerance = ReadMasReal(kOptimizationControlTolerance);
  // Written as a negated comparison so that a NaN also takes the default, as zero and negative
  // values do.
  if (!(tolerance > 0.0f)) tolerance = 0.01f;
  WriteReportLines(unit,
                   "( / 5X 'Number optimization stages allowed     =' I8"
                   " / 5X 'Minimum number of retained constraints =' I8"
                   " / 5X 'Maximum number of retained constraints =' I8"
                   " / 5X 'Tolerance on the objective function    =' 1P E10.3 / 5X 'Convergence criterion:' )",
                   {stages, fewest, most, tolerance});
  int32_t convergence = ReadMasInt(kOptimizationControlConvergence);
  // Stored values 0 and 1 both end as 0 and select the text for two stages; 2 becomes 1 and
  // selects the one for three stages, as does any other value.
  if (convergence > 0) --convergence;
  if (convergence == 0)
    WriteReportLines(unit,
                     "( 5X '     Considered converged if relative change'"
                     " / 5X '     between two stages is less than tolerance' )");
  else
    WriteReportLines(unit,
                     "( 5X '     Considered converged if relative change'"
                     " / 5X '     between three stages is less than tolerance' )");

  // Truncation factors and move limits with their defaults.
  std::array<float, 12> factors{};
  // Three rows of four: initial, minimum, maximum and multiplier for each constraint type. A value
  // that is not positive becomes 0.5, or 1.0 for the multiplier in every fourth place; index 4
  // defaults to 0.5 and index 7 to 1.0.
  ReadMasReals(kTruncationFactors, 12, factors.data());
  for (size_t i = 0; i < factors.size(); ++i)
    if (!(factors[i] > 0.0f)) factors[i] = i % 4 == 3 ? 1.0f : 0.5f;
  WriteReportLines(unit,
                   "( / / / 5X 'Truncation factors:' / / 10X '  Type of' 10X 'Initial' 5X 'Minimum' 5X 'Maximum'"
                   " / 10X 'Constraints' 9X 'Value' 7X 'Value' 7X 'Value' 5X 'Multiplier' / )");
  // The rows must stay in the order of the stored factors: row 1, relative displacement, prints
  // factors 4 to 7.
  constexpr const char* kFactorRows[] = {
      "( 5X '    Displacement     ' 4( 2X 1P E10.3 ) )",
      "( 5X 'Relative Displacement' 4( 2X 1P E10.3 ) )",
      "( 5X '   Element Stress    ' 4( 2X 1P E10.3 ) )",
  };
  for (size_t row = 0; row < 3; ++row)
    WriteReportLines(unit, kFactorRows[row], {std::span<const float>(&factors[4 * row], 4)});
  std::array<float, 4> limits{};
  // Same rule as for one row of truncation factors: the first three default to 0.5 and the
  // multiplier at index 3 to 1.0.
  ReadMasReals(kMoveLimits, 4, limits.data());
  for (size_t i = 0; i < limits.size(); ++i)
    if (!(limits[i] > 0.0f)) limits[i] = i == 3 ? 1.0f : 0.5f;
  // The span fills the four F7.3 fields in storage order, so the captions must keep the order
  // initial, minimum, maximum, multiplier.
  WriteReportLines(unit,
                   "( / / 5X 'Move limit information:' / / 10X 'Initial move limit         =' F7.3"
                   " / 10X 'Minimum move limit allowed =' F7.3 / 10X 'Maximum move limit allowed =' F7.3"
                   " / 10X 'Move limit multiplier      =' F7.3 / )",
                   {std::span<const float>(limits)});

  // Incomplete input: every note is in the report; the run ends here, quietly.
  if (gEcho.OptimizationInputRefused != 0) TerminateRun(0);
}

}  // namespace tava
