// The analysis-control echo of a nonlinear pass: time stepping, solution
// control, equilibrium iterations, pressure, inertia and thermal loading, the
// time integration of dynamic runs, print and plot options, the initial
// conditions and the time curves. It normalises the integration parameters
// and two print intervals and writes them back into .MAS. Report layer: reads
// .MAS, .ILC and .INI through the record store and the run state.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <span>
#include <string_view>

#include "loads/loads.h"
#include "report/echo_support.h"
#include "report/report.h"
#include "run/run.h"
#include "run/run_options.h"
#include "store/store.h"
#include "store/store_contents.h"

namespace tava {

namespace {

// Writes the control section of the echo as a fixed sequence of blocks, each read from the stores
// just before it is printed. PrintNonlinearControl drives the sequence: it derives the step size,
// end time, step count and the two intervals first, because later blocks are chosen by them, and
// then calls one helper per topic. The helpers share no state except the stores, the report unit
// and the gEcho, gPass and gModel globals. Values corrected on the way are mostly local to the
// printout; only the integration parameters, two print intervals and a restart step flag go back
// to the store.
enum SolutionControlKind : int32_t { kForceControl = 0, kDisplacementControl = 1, kArcLengthControl = 2 };
enum DynamicIntegrationKind : int32_t { kNewmark = 0, kWilsonTheta = 1, kCentralDifference = 2 };
// Only this value of DynamicOption leads to the initial conditions. The time integration block is
// printed for every nonzero value, so the two tests are not interchangeable.
constexpr int32_t kDynamicRun = 1;
// Stands in for a stored iteration limit of zero, in the printout only.
constexpr int32_t kDefaultEquilibriumIterations = 20;
constexpr float kSmallestDisplacementTolerance = 1.0e-7f, kDefaultDisplacementTolerance = 0.001f;
// Sizes the node array in PrintGraphNodes as well as limiting the count, so both change together.
constexpr int32_t kMostGraphNodes = 59;     // field 61 of record 9 holds the plot set count
// 19 sets of 3 values make 57 fields, which is exactly the range 62 to 118.
constexpr int32_t kMostPlotStepSets = 19;   // triples in fields 62 .. 118
// Each set is a pair of starting and ending number, so ten sets take 20 consecutive fields.
constexpr int32_t kPrintSetCount = 10;

// A whole number of steps from a quotient of two single-precision fields.
int32_t RoundedSteps(float quotient) { return ClampToInt32(std::round(static_cast<double>(quotient))); }
// Unlike RoundedSteps this does not round first: a quotient of 2.5 becomes 3 there, while here the
// fraction goes to ClampToInt32 as it is.
int32_t TruncatedSteps(float quotient) { return ClampToInt32(static_cast<double>(quotient)); }
// The addition is done in double, which holds every 32-bit sum exactly, so 2147483647 + 1 reaches
// the clamp as 2147483648 instead of overflowing.
int32_t SaturatingSum(int32_t a, int32_t b) { return ClampToInt32(static_cast<double>(a) + b); }

// The 16-character title text of DynamicOption 0 and 1; blank otherwise.
std::string_view RunTitleText(int32_t dynamicOption) {
  // The padding is part of the text: it fills the A16 edit in the title line, so the words after
  // it stay in the same column for every run type.
  if (dynamicOption == 0) return "    S T A T I C ";
  if (dynamicOption == 1) return "   D Y N A M I C";
  return "                ";
}

// The rotational items of the inertia loading: digit, curve line with its
// field, block of three vector lines with the field of its first value.
struct RotationalItem {
  // Selects the digit of the packed kInertiaLoadDigits number that switches this item on.
  int32_t Digit;
  // An edit list with a single integer edit, filled from CurveField.
  const char* CurveLine;
  int32_t CurveField;
  const char* VectorBlock;
  // The Y and Z values follow directly after this field, because WriteVector reads three
  // consecutive reals from it.
  int32_t FirstVectorField;
};
// The order of the rows is the order of the printed blocks. A new row needs an edit list with one
// integer and another with three reals, in that order.
constexpr RotationalItem kRotationalItems[] = {
    {kAngularVelocity, "( / 5X 'OMEGA is to be associated with' 5X 'Time curve ' I6 )",
     InertiaLoadStore::kOmegaCurve,
     "( / 5X 'Angular velocity in the X-direction = ' G14.5 / 5X 'Angular velocity in the Y-direction = ' G14.5"
     " / 5X 'Angular velocity in the Z-direction = ' G14.5 )",
     InertiaLoadStore::VectorField(kAngularVelocity, 1)},
    {kAngularAcceleration, "( / 5X 'DOMEGA is to be associated with' 5X 'Time curve ' I6 )",
     InertiaLoadStore::kDomegaCurve,
     "( / 5X 'Angular acceleration in the X-direction = ' G14.5"
     " / 5X 'Angular acceleration in the Y-direction = ' G14.5"
     " / 5X 'Angular acceleration in the Z-direction = ' G14.5 )",
     InertiaLoadStore::VectorField(kAngularAcceleration, 1)},
    {kGlobalAngularVelocity, "( / 5X 'CGOMEGA is to be associated with' 5X 'Time curve ' I6 )",
     InertiaLoadStore::kCgomegaCurve,
     "( / 5X 'X-Angular velocity of global cartesian system = ' G14.5"
     " / 5X 'Y-Angular velocity of global cartesian system = ' G14.5"
     " / 5X 'Z-Angular velocity of global cartesian system = ' G14.5 )",
     InertiaLoadStore::VectorField(kGlobalAngularVelocity, 1)},
    {kGlobalAngularAcceleration, "( / 5X 'DCOMEGA is to be associated with' 5X 'Time curve ' I6 )",
     InertiaLoadStore::kDcomegaCurve,
     "( / 5X 'X-Angular acceleration of global cartesian system = ' G14.5"
     " / 5X 'Y-Angular acceleration of global cartesian system = ' G14.5"
     " / 5X 'Z-Angular acceleration of global cartesian system = ' G14.5 )",
     InertiaLoadStore::VectorField(kGlobalAngularAcceleration, 1)},
};

// The pressure surfaces of the first four element families.
constexpr const char* kPressureSurfaceLines[] = {
    "( / 5X 'Number of Plane2d element pressure surfaces =' I8 )",
    "( / 5X 'Number of Solid element pressure surfaces   =' I8 )",
    "( / 5X 'Number of Beam element pressure surfaces    =' I8 )",
    "( / 5X 'Number of Shell element pressure surfaces   =' I8 )",
};

// The strain outputs by digit of StrainOutputDigits (StrainOutputKind 1 .. 4).
constexpr const char* kStrainOutputLines[] = {
    "( 5X 'Total strain output is required ' )",
    "( 5X 'Thermal strain output is required ' )",
    "( 5X 'Creep strain output is required ' )",
    "( 5X 'Plastic strain output is required ' )",
};

// Works on record 1 of the .ILC store only, so it is called after PrintInertiaLoading has found
// that file. The edit list has to take exactly three reals, in X, Y, Z order.
void WriteVector(int32_t unit, const char* editList, int32_t firstField) {
  std::array<float, 3> v{};
  ReadStoreReals(kStoreILC, 1, firstField, 3, v.data());
  WriteReportLines(unit, editList, {std::span<const float>(v)});
}

// Step 11: the inertia loading of load case 1, when the problem has a .ILC.
void PrintInertiaLoading(int32_t unit) {
  using namespace InertiaLoadStore;
  SetExtension(".ILC");
  // A problem without the file leaves here, before any read of the store and without reaching the
  // close at the end.
  if (!ProblemFileWithExtensionExists(".ILC")) return;
  // One decimal number carries a switch per load item; each test below picks out its own digit, so
  // a single read serves the whole routine.
  const int32_t g = ReadStoreInt(kStoreILC, 1, kInertiaLoadDigits);
  // Gravity needs a digit above zero, whereas the other items are tested for being different from
  // zero.
  if (GetDecimalDigit(g, kLinearAcceleration) > 0) {
    WriteReportLines(unit, "( / 5X 'Gravity loading is to be associated with' 5X 'Time curve ' I6 )",
                     {ReadStoreInt(kStoreILC, 1, kGravityCurve)});
    WriteVector(unit,
                "( / 5X 'Acceleration in the X-direction = ' G14.5 / 5X 'Acceleration in the Y-direction = ' G14.5"
                " / 5X 'Acceleration in the Z-direction = ' G14.5 )",
                VectorField(kLinearAcceleration, 1));
  }
  // The frame origin is a position, not a load, so it has no time curve line.
  if (GetDecimalDigit(g, kInertialFrameOrigin) != 0)
    WriteVector(unit,
                "( / 5X 'X-Coordinate of the orgin of the inertial frame =' G14.5"
                " / 5X 'Y-Coordinate of the orgin of the inertial frame =' G14.5"
                " / 5X 'Z-Coordinate of the orgin of the inertial frame =' G14.5 )",
                VectorField(kInertialFrameOrigin, 1));
  // This separate flag gates all four rotational items: a digit set in g prints nothing while the
  // flag is zero or negative.
  if (ReadStoreInt(kStoreILC, 1, kRotationalLoadFlag) > 0) {
    for (const RotationalItem& item : kRotationalItems) {
      if (GetDecimalDigit(g, item.Digit) == 0) continue;
      WriteReportLines(unit, item.CurveLine, {ReadStoreInt(kStoreILC, 1, item.CurveField)});
      WriteVector(unit, item.VectorBlock, item.FirstVectorField);
    }
  }
  // Base acceleration has a time curve for each direction, where the items above have one curve
  // for the whole vector.
  if (GetDecimalDigit(g, kBaseAcceleration) != 0) {
    WriteVector(unit,
                "( / 5X 'Base acceleration in the X-direction = ' G14.5"
                " / 5X 'Base acceleration in the Y-direction = ' G14.5"
                " / 5X 'Base acceleration in the Z-direction = ' G14.5 )",
                VectorField(kBaseAcceleration, 1));
    constexpr std::string_view kAxes[] = {" Base accel. in X-dir.", " Base accel. in Y-dir.", " Base accel. in Z-dir."};
    // Directions count from 1 for the store field, hence the minus one for the array of names.
    for (int32_t c = 1; c <= 3; ++c)
      WriteReportLines(unit, "( / 5X A ' is to be associated with' 5X 'Time curve ' I6 )",
                       {kAxes[c - 1], ReadStoreInt(kStoreILC, 1, BaseAccelerationCurveField(c))});
  }
  CloseStoreFile(kStoreILC, kCloseRewritingHeader);
}

// Step 14: the time integration of a dynamic run, normalised and written back.
void PrintTimeIntegration(int32_t unit) {
  int32_t k = ReadMasInt(kIntegrationMethodOption);
  // The meaning of A and B depends on the method: alpha and beta for Newmark, theta in A for
  // Wilson, and the convergence tolerance in B for central difference.
  float a = ReadMasReal(kIntegrationParameterA);
  float b = ReadMasReal(kIntegrationParameterB);
  int32_t substeps = 0;
  if (k == kNewmark) {
    // Zero, negative and vanishingly small values count as not given. Alpha has to be settled
    // before beta, whose default is computed from it.
    if (a <= 1.0e-10f) a = 0.5f;
    if (b <= 1.0e-10f) {
      // The default is beta = (alpha + 0.5)^2 / 4. With alpha 0.5 this gives 0.25, the constant
      // average acceleration scheme; with alpha 0.6 it gives 1.1 * 1.1 / 4 = 0.3025.
      const double shifted = static_cast<double>(a) + 0.5;
      b = static_cast<float>(shifted * shifted * 0.25);
    }
  } else if (k == kWilsonTheta) {
    if (a <= 1.0e-8f) a = 1.4f;
    // Gap groups do not run with Wilson-theta here: the method is switched to Newmark with 0.5 and
    // 0.25, and any theta that was given is discarded. Since k itself changes, the printout below
    // shows the Newmark parameters.
    if (gEcho.GapGroupCount > 0) {
      k = kNewmark;
      a = 0.5f;
      b = 0.25f;
    }
  } else if (k == kCentralDifference) {
    // Central difference takes its values as stored; neither the substep count nor the tolerance
    // in B gets a default.
    substeps = ReadMasInt(kSubstepCount);
  }
  // The write-back comes after all corrections, so a later reader of these fields gets the same
  // method and parameters as the report shows. An unlisted method number is stored back unchanged.
  WriteMasInt(kIntegrationMethodOption, k);
  WriteMasReal(kIntegrationParameterA, a);
  WriteMasReal(kIntegrationParameterB, b);
  WriteReportLines(unit,
                   "( / 5X 'Method of dynamic step-by-step integration . . =' I6 / 5X '      EQ. 0 ;  Newmark Beta'"
                   " / 5X '      EQ. 1 ;  Wilson-theta' / 5X '      EQ. 2 ;  Central Difference' )",
                   {k});
  // Tests the corrected method, not the one first read. For a number outside 0 to 2 only the
  // method line above appears.
  if (k == kNewmark)
    WriteReportLines(unit,
                     "( 5X 'Integration parameter ( alpha) . . . . . . . . =' G14.5"
                     " / 5X 'Integration parameter ( beta ) . . . . . . . . =' G14.5 )",
                     {a, b});
  else if (k == kWilsonTheta)
    WriteReportLines(unit, "( 5X 'Integration parameter ( theta) . . . . . . . . =' G14.5 )", {a});
  else if (k == kCentralDifference)
    WriteReportLines(unit,
                     "( 5X 'Number of substeps . . . . . . . . . . . . . . =' I8"
                     " / 5X 'Tolerance for nonlinear convergence  . . . . . =' G14.5 )",
                     {substeps, b});
}

void WritePrintLegend(int32_t unit) {
  WriteReportLines(unit, "( 5X '      EQ. 0 ; suppress printing' / 5X '      EQ. N ; print at every N time steps' )");
}

// Step 15: the print intervals; a static run writes 0 for the last two.
void PrintPrintOptions(int32_t unit, int32_t dynamicOption) {
  WriteReportLines(unit, "( / / / 5X 'P R I N T  -  P L O T    O P T I O N S :' )");
  // The displacement interval is printed as stored for every run type and is never written back.
  const int32_t u = ReadMasInt(kDisplacementPrintInterval);
  int32_t v = ReadMasInt(kVelocityPrintInterval);
  int32_t w = ReadMasInt(kAccelerationPrintInterval);
  if (dynamicOption == 0) {
    // The zeros go into the store too, so intervals left over in the input do not remain there for
    // a static run.
    v = w = 0;
    WriteMasInt(kVelocityPrintInterval, v);
    WriteMasInt(kAccelerationPrintInterval, w);
  }
  WriteReportLines(unit, "( / / 5X 'Flag for printing of displacements . . . . . . =' I5 )", {u});
  WritePrintLegend(unit);
  // Everything below, strain outputs included, is reported for dynamic runs only.
  if (dynamicOption == 0) return;
  WriteReportLines(unit, "( 5X 'Flag for printing of velocities. . . . . . . . =' I5 )", {v});
  WritePrintLegend(unit);
  WriteReportLines(unit, "( 5X 'Flag for printing of accelerations . . . . . . =' I5 )", {w});
  WritePrintLegend(unit);
  if (ReadMasInt(kStrainOutputOption) == 0) return;
  // Digits 1 to 4 each switch one strain output, and any nonzero digit prints its line. The
  // position less one is the index into kStrainOutputLines.
  const int32_t digits = ReadMasInt(kStrainOutputDigits);
  for (int32_t j = 1; j <= 4; ++j)
    if (GetDecimalDigit(digits, j) != 0) WriteReportLines(unit, kStrainOutputLines[j - 1]);
}

// Step 17: the nodes with time-dependent graphs.
void PrintGraphNodes(int32_t unit) {
  // A negative count becomes 0 and prints nothing. A count above 59 is cut, which keeps the read
  // inside the array and short of the plot set count that follows the node fields.
  const int32_t g = std::clamp(ReadMasInt(kGraphNodeCount), 0, kMostGraphNodes);
  if (g == 0) return;
  WriteReportLines(unit, "( / / 5X 'Time-Dependent graphs at nodes' )");
  std::array<int32_t, kMostGraphNodes> nodes{};
  ReadMasInts(kGraphNodes, g, nodes.data());
  // The span covers the g nodes read, not the whole array, so the unused zeros are not printed.
  WriteReportLines(unit, "( 5( 3X 10( I8 1X ) / ) )",
                   {std::span<const int32_t>(nodes.data(), static_cast<size_t>(g))});
}

// Step 18: the steps of the deformed-shape plots; one set over every step
// when none is given.
void PrintPlotSteps(int32_t unit) {
  // Only the upper end is limited here, since the sign matters: a negative count prints nothing,
  // while zero asks for the default set.
  const int32_t p = std::min(ReadMasInt(kPlotStepSetCount), kMostPlotStepSets);
  if (p < 0) return;
  std::array<int32_t, 3 * kMostPlotStepSets> sets{};
  int32_t count = p;
  if (p == 0) {
    float dt = ReadMasReal(kTimeStep);
    // A zero step would make the division below fail, and 1 is the same default that
    // PrintNonlinearControl uses. That routine does not store its default, so it has to be applied
    // again here.
    if (dt == 0.0f) dt = 1.0f;
    float span = ReadMasReal(kEndTime);
    // After a restart only the remaining time is stepped through.
    if (ReadMasInt(kRestartOption) != 0) span -= ReadMasReal(kRestartTime);
    sets[0] = 1;
    // With end time 10 and step 0.5 the set is 1, 20, 1. If the run restarts at time 4, the span
    // is 6 and the set becomes 1, 12, 1.
    sets[1] = TruncatedSteps(span / dt);
    sets[2] = 1;
    count = 1;
  } else {
    // Safe for the array because p is at most 19, so at most 57 values arrive.
    ReadMasInts(kPlotStepSets, 3 * p, sets.data());
  }
  WriteReportLines(unit,
                   "( / / 5X 'Deformed shape plots at steps' / 14X 'First time step Last time step      Increment ' )");
  // Static, so the format object is built on the first call and reused for every line and every
  // later call.
  static const ReportLineFormat line("( 14X 3( 10X I5 ) )");
  for (int32_t i = 0; i < count; ++i)
    WriteReportLines(unit, line, {std::span<const int32_t>(&sets[static_cast<size_t>(3 * i)], 3)});
}

}  // namespace

// The headings and the line format come from the caller; the format must take two integers. Nodes
// and elements are handled one after the other, and each part is left out when it has nothing to
// show.
void PrintPrintSets(const char* nodeHeading, const char* elementHeading, const char* setLine) {
  const int32_t unit = EchoUnit();
  std::array<int32_t, 2 * kPrintSetCount> nodeSets{}, elementSets{};
  ReadMasInts(kNodePrintSets, 2 * kPrintSetCount, nodeSets.data());
  ReadMasInts(kElementPrintSets, 2 * kPrintSetCount, elementSets.data());
  // Summed in 64 bits, because twenty 32-bit values can exceed the 32-bit range.
  int64_t nodeSum = 0;
  for (int32_t v : nodeSets) nodeSum += v;
  if (nodeSum != 0) {
    WriteReportLines(unit, nodeHeading);
    // The ending number, at the odd index, decides whether a set is in use. Empty sets between
    // used ones are skipped rather than ending the list.
    for (int32_t k = 0; k < kPrintSetCount; ++k)
      if (nodeSets[static_cast<size_t>(2 * k + 1)] != 0)
        WriteReportLines(unit, setLine, {nodeSets[static_cast<size_t>(2 * k)], nodeSets[static_cast<size_t>(2 * k + 1)]});
  }
  bool anyElementSet = false;
  // For elements the heading depends on the ending numbers alone, the same test that selects the
  // lines, so it never stands without a set below it.
  for (int32_t k = 0; k < kPrintSetCount; ++k) anyElementSet |= elementSets[static_cast<size_t>(2 * k + 1)] != 0;
  if (!anyElementSet) return;
  WriteReportLines(unit, elementHeading);
  for (int32_t k = 0; k < kPrintSetCount; ++k)
    if (elementSets[static_cast<size_t>(2 * k + 1)] != 0)
      WriteReportLines(unit, setLine,
                       {elementSets[static_cast<size_t>(2 * k)], elementSets[static_cast<size_t>(2 * k + 1)]});
}

// The blocks run in the order of the numbered steps, and the order matters for the local values: n
// must be known before the intervals, and the intervals before the iteration limits. equationTotal
// is only printed here, not changed.
void PrintNonlinearControl(int32_t& equationTotal) {
  const int32_t unit = EchoUnit();
  const int32_t control = ReadMasInt(kControlModeOption);
  const int32_t dynamicOption = ReadMasInt(kDynamicOption);
  // Gap groups alone are enough to make the title nonlinear, although the intervals in step 3 look
  // at NonlinearOptionSum only.
  const bool linear = gEcho.NonlinearOptionSum == 0 && gEcho.GapGroupCount == 0;

  // 1. Title.
  WriteReportLines(unit,
                   linear ? "( / / 7X 'L I N E A R' A16 '   A N A L Y S I S' / 64( '-' ) / )"
                          : "( / / 7X 'N O N L I N E A R' A16 '   A N A L Y S I S' / 64( '-' ) / )",
                   {RunTitleText(dynamicOption)});

  // 2. Time data; under arc-length control the steps are the arc steps.
  float dt = ReadMasReal(kTimeStep);
  // Keeps the quotient for the step count defined when no step was given.
  if (dt == 0.0f) dt = 1.0f;
  float tend = ReadMasReal(kEndTime);
  // Written as a negated comparison so that an end time that is not a number is replaced as well.
  // An end time no later than the step becomes one step long, which gives n = 1.
  if (!(tend > dt)) tend = dt;
  int32_t n = 0;
  if (control != kArcLengthControl) {
    // Rounding to the nearest whole number absorbs single-precision error, so a quotient of 9.9999
    // still counts as 10 steps.
    n = RoundedSteps(tend / dt);
    // Cleared only when stepping through time; under arc-length control the stored flag is left as
    // it is.
    WriteMasInt(kRestartStepFlag, 0);
    WriteReportLines(unit,
                     "( / 5X 'Time at the start of step-by-step solution . . =' G14.5"
                     " / 5X 'Time at the end of step-by-step solution . . . =' G14.5"
                     " / 5X 'Time step increment  . . . . . . . . . . . . . =' G14.5"
                     " / 5X 'Total number of solution steps . . . . . . . . =' I8"
                     " / 5X 'Total number of equations  . . . . . . . . . . =' I10 / )",
                     {0.0f, tend, dt, n, equationTotal});
  } else {
    // Here n is the stored limit on arc steps, and the time data above is neither printed nor used
    // further.
    n = ReadMasInt(kArcMaxSteps);
  }

  // 3. Intervals: a linear run reforms and iterates never.
  int32_t r = ReadMasInt(kReformationInterval);
  int32_t q = ReadMasInt(kEquilibriumInterval);
  // One more than the step count is an interval no step reaches. With n = 10 both become 11, so
  // the test q <= n below fails and the iteration limits are left out.
  if (gEcho.NonlinearOptionSum == 0) r = q = SaturatingSum(n, 1);

  // 4. Solution control.
  if (control == kArcLengthControl) {
    // The stored unloading check is one higher than the printed flag: a stored 1 prints as 0 and a
    // stored 2 as 1.
    WriteReportLines(unit,
                     "( / 5X 'Arc Length control information :'"
                     " / 5X 'Maximum expected load parameter          = ' E14.7"
                     " / 5X 'Maximum expected displacement or rotation= ' E14.7"
                     " / 5X 'Maximum number of arc steps              = ' I5"
                     " / 5X 'Initial load parameter                   = ' E14.7"
                     " / 5X 'Desired average number of iterations/step= ' I5"
                     " / 5X 'Unloading state check  flag              = ' I5"
                     " / 5X 'Arc-length step automatic adj. coeff.    = ' E14.7 / / )",
                     {static_cast<double>(ReadMasReal(kArcMaxLoadParameter)),
                      static_cast<double>(ReadMasReal(kArcMaxDisplacement)), n,
                      static_cast<double>(ReadMasReal(kArcInitialLoadParameter)), ReadMasInt(kArcTargetIterations),
                      SaturatingSum(ReadMasInt(kArcUnloadingCheck), -1),
                      static_cast<double>(ReadMasReal(kArcStepAdjustment))});
  } else if (control == kForceControl) {
    // Force control has no parameters of its own to list. Displacement control is reported further
    // down, after the thermal loading.
    WriteReportLines(unit, "( / 5X 'Force Control information :' )");
  }

  // 5 to 8. Iterations.
  switch (ReadMasInt(kIterationMethodOption)) {
    case 1: WriteReportLines(unit, "( / 5X 'Iterative technique used:  Modified Newton-Raphson' )"); break;
    case 2: WriteReportLines(unit, "( / 5X 'Iterative technique used:  Regular Newton-Raphson' )"); break;
    case 3: WriteReportLines(unit, "( / 5X 'Iterative technique used:  BFGS ' )"); break;
    // An unlisted method number prints no technique line and the report goes on.
    default: break;
  }
  if (ReadMasInt(kLineSearchOption) == 1)
    WriteReportLines(unit, "( / 5X 'Line search is to be done with ' / 5X 'search tolerance  = ' F6.2 / )",
                     {ReadMasReal(kLineSearchTolerance)});
  WriteReportLines(unit,
                   "( 5X 'Stiffness matrix reformation interval          =' I8"
                   " / 5X 'Number of steps between equilibrium iterations =' I8 )",
                   {r, q});
  // Iteration limits matter only if at least one equilibrium iteration falls within the run.
  if (q <= n) {
    int32_t m = ReadMasInt(kMaxEquilibriumIterations);
    // This default and the tolerance below are for the printout only; the stored fields keep their
    // values.
    if (m == 0) m = kDefaultEquilibriumIterations;
    float t = ReadMasReal(kDisplacementTolerance);
    // Catches zero and negative tolerances as well as tiny ones: 1.0e-8 is reported as 0.001,
    // while 1.0e-6 is kept.
    if (t < kSmallestDisplacementTolerance) t = kDefaultDisplacementTolerance;
    WriteReportLines(unit,
                     "( / 5X 'Maximum number of equilibrium iterations allowed . . . =' I5"
                     " / 5X 'Displacement tolerance for equilibrium iterations  . . =' G14.5 )",
                     {m, t});
  }

  // 9, 10. Pressure loading and this pass's pressure surfaces.
  if (gPass.ElementLoadCount != 0) {
    // Deformation-dependent pressure needs a nonlinear element group. When it is requested without
    // one, the report says that the request is not considered instead of confirming it.
    const bool follows = ReadMasInt(kPressureFollowsDeformationOption) == 1;
    if (follows && gEcho.NonlinearOptionSum == 0)
      WriteReportLines(unit,
                       "( / 5X 'Deformation dependent pressure loading is '"
                       " / 5X 'not considered with linear element groups' / )");
    else if (follows)
      WriteReportLines(unit, "( / 5X 'Pressure loading is to be deformation dependent' / )");
    else
      WriteReportLines(unit, "( / 5X 'Pressure loading is not deformation dependent' / )");
  }
  // Stands outside the element load test, so the surfaces are reported on their counts alone.
  // Families index the counts from 1 and the text lines from 0.
  for (int32_t family = 1; family <= 4; ++family)
    if (PressureSurfaceCounts[family] != 0)
      WriteReportLines(unit, kPressureSurfaceLines[family - 1], {PressureSurfaceCounts[family]});

  // 11 to 13. Inertia and thermal loading, displacement control.
  PrintInertiaLoading(unit);
  if (ReadMasInt(kThermalLoadOption) > 0) {
    WriteReportLines(unit, "( / 5X 'Thermal loading is to be considered' )");
    WriteReportLines(unit, "( / 5X 'Reference temperature = ' G14.5 )", {ReadMasReal(kReferenceTemperature)});
  }
  // The node, direction and curve are read only in this mode and printed as stored.
  if (control == kDisplacementControl)
    WriteReportLines(unit,
                     "( / 5X 'Displacement control information :'"
                     " / 5X 'Displacement is controlled at Node number = ' I5"
                     " / 5X '                         in the direction = ' I5"
                     " / 5X 'Displacement controlling time curve number= ' I5 )",
                     {ReadMasInt(kControlNode), ReadMasInt(kControlDirection), ReadMasInt(kControlCurve)});

  // 14 to 18. Time integration, print and plot options.
  if (dynamicOption != 0) PrintTimeIntegration(unit);
  // Called for static runs too, since that is where their velocity and acceleration intervals are
  // set to zero.
  PrintPrintOptions(unit, dynamicOption);
  PrintPrintSets("( / / 5X 'Node  sets for response printing:' / 14X 'Starting node      Ending node' )",
                 "( / 5X 'Element sets for stress printouts:' / 14X 'Starting element   Ending element' )",
                 "( 15X I8 9X I8 )");
  PrintGraphNodes(unit);
  // Reads the time fields again for itself, so the end time raised to one step above does not
  // carry over to it.
  PrintPlotSteps(unit);

  // 19, 20.
  if (dynamicOption == kDynamicRun) PrintInitialConditions();
  // Printed last and for every run type, static ones included.
  PrintCurves(1, CurveTableStore::kTimeCurveLimit, 1);
}

// Makes one pass over all nodes for each of the three quantities, so that the report shows a
// separate table per quantity instead of mixing them node by node.
void PrintInitialConditions() {
  using namespace InitialConditionStore;
  SetExtension(".INI");
  // Without the file not even the section title is printed, and there is nothing to close.
  if (!ProblemFileWithExtensionExists(".INI")) return;
  const int32_t unit = EchoUnit();
  WriteReportLines(unit, "( / / / 5X 'I N I T I A L    C O N D I T I O N S :' )");
  // All three names are padded to 13 characters to match the A13 edit, which keeps the heading
  // centred over its columns.
  constexpr std::string_view kNames[] = {"Displacements", " Velocities  ", "Accelerations"};
  static const ReportLineFormat line("( 10X I8 7X 3( G13.5 2X ) )");
  for (int32_t kind = kDisplacement; kind <= kAcceleration; ++kind) {
    // Reset for each quantity: the heading waits for the first node that has a value, so a
    // quantity given nowhere leaves no empty table.
    bool headed = false;
    for (int32_t n = 1; n <= gModel.HighestNode; ++n) {
      // The presence field is tested first, so the flag of this quantity is read only for a node
      // whose record is in use.
      if (ReadStoreInt(kStoreINI, n, kPresent) == 0 || ReadStoreInt(kStoreINI, n, FlagField(kind)) == 0) continue;
      if (!headed) {
        WriteReportLines(unit,
                         "( / 14X 'Node' 22X A13 / 15X 'No.' 8X 'x-direction    y-direction    z-direction' )",
                         {kNames[kind - 1]});
        headed = true;
      }
      std::array<float, 3> v{};
      ReadStoreReals(kStoreINI, n, ValueField(kind, 1), 3, v.data());
      WriteReportLines(unit, line, {n, std::span<const float>(v)});
    }
  }
  CloseStoreFile(kStoreINI, kCloseRewritingHeader);
}

}  // namespace tava
