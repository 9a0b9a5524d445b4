// Harmonic loads of axisymmetric models: the asymmetric curve sets of .ITC
// (cosine and sine coefficient sets, load-versus-angle sets turned into
// Fourier coefficients) scale the last load case's vector into one cosine
// and/or sine load vector per harmonic, written to .L3 on the auxiliary unit.
// Loads layer; calls the record store, the nodal-load iterator, the
// sequential units, the report formatter and the error stop.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "host/host.h"
#include "loads/loads.h"
#include "report/report_format.h"
#include "run/run.h"
#include "run/run_options.h"
#include "store/model.h"
#include "store/store.h"
#include "store/store_contents.h"

namespace tava {
namespace {

// Upper limit for the rows of a cosine coefficient set and for the requested harmonics, since each
// harmonic takes one row of a slot. The coefficient tables are sized from it, so 25 slots of 1000
// rows give 25000 entries.
constexpr int32_t kMaxHarmonics = 1000;
constexpr int32_t kMaxCurveSets = 25;
constexpr int32_t kMaxSineSetPoints = 200;
constexpr int32_t kMaxAnglePoints = 200;
constexpr int32_t kMaxSetNumber = 50;
constexpr int32_t kAsymmetricBlockWord = 21;  // the first block after the .LOD head
// The same rounded value turns degrees into radians and divides the integrals. In harmonic 0 the
// two cancel, so a constant load comes back as itself and not slightly off.
constexpr double kSinglePi = 3.1415927410125732;  // pi rounded to single precision
constexpr float kPressureThreshold = 1e-25f;

// The tables of one call of BuildHarmonicLoadVectors.
struct HarmonicTables {
  // Flat 1-based arrays addressed through TableAt. A slot is a position handed out by TakeSlot,
  // not the set number the user gave.
  Array1<float> CosineHarmonic, CosineCoefficient, SineHarmonic, SineCoefficient;  // (slot, row)
  // Indexed by set number, with element 0 unused. Slot 0 means that no set of that number was
  // read, which is why slots start at 1.
  int32_t CosineSetSlot[kMaxSetNumber + 1] = {}, CosineSetRows[kMaxSetNumber + 1] = {};
  int32_t SineSetSlot[kMaxSetNumber + 1] = {}, SineSetRows[kMaxSetNumber + 1] = {};
  Array1<double> AngleCurveAngles, AngleCurveLoads;  // (set index, point)
  int32_t Kind = 0, First = 0, Last = 0;
  bool Printing = false;
};
// Set only while BuildHarmonicLoadVectors runs; it points at that call's local tables. The readers
// and CoefficientsOfHarmonic dereference it without a test, so they may run only within that call.
HarmonicTables* gHarmonic = nullptr;

// Slots lie next to each other and rows are 25 apart: slot 3, row 2 is entry 3 + 25 * 1 = 28. The
// 64-bit factor keeps the product out of 32-bit arithmetic.
int64_t TableAt(int32_t slot, int32_t row) { return slot + int64_t{kMaxCurveSets} * (row - 1); }
// Same layout for the angle curves, with the running index of the angle set in place of the slot.
// The largest entry is 25 + 25 * 199 = 5000, the allocated size.
int64_t AngleAt(int32_t index, int32_t point) { return index + int64_t{kMaxCurveSets} * (point - 1); }

// A harmonic number of a table as the echo shows it: its integer part.
int32_t HarmonicAsInteger(float h) {
  // Converting a float outside the int32 range is undefined, so such values show as 0. The negated
  // comparison also catches NaN, for which every ordinary comparison is false.
  if (!(std::abs(h) < 2.0e9f)) return 0;
  return static_cast<int32_t>(h);
}

// Kind 0 asks for both series, 1 for sine only and 2 for cosine only. Neither test looks at the
// harmonic number; callers treat harmonic 0 of kind 0 themselves.
bool CosineTerms(int32_t kind) { return kind == 0 || kind == 2; }
bool SineTerms(int32_t kind) { return kind == 0 || kind == 1; }

[[noreturn]] void StopOnCurveSet(int32_t column, const std::string& what) {
  StopWithText("The asymmetric curve set in .ITC column " + std::to_string(column) + " " + what);
}

// Must come before the set number is used as an index, because the slot and row arrays end at 50.
void CheckSetNumber(int32_t column, int32_t s) {
  if (s < 1 || s > kMaxSetNumber)
    StopOnCurveSet(column, "has set number " + std::to_string(s) + "; set numbers are 1 to 50");
}

// The counter belongs to a table and not to a kind of curve. Coefficient sets and angle sets draw
// on it together: after 20 cosine coefficient sets only 5 angle sets still fit.
int32_t TakeSlot(int32_t& count, int32_t column, const char* table) {
  if (count >= kMaxCurveSets)
    StopOnCurveSet(column, std::string("is the 26th set of the ") + table + " table; it holds at most 25");
  return ++count;
}

// A coefficient set (cosine or sine) into its table.
void ReadCoefficientSet(int32_t column, int32_t s, int32_t m, int32_t slot, Array1<float>& harmonics,
                        Array1<float>& coefficients) {
  static const ReportLineFormat kRow("( 5X I4 10X I5 5X E12.4 )");
  for (int32_t r = 1; r <= m; ++r) {
    // A set takes two neighbouring columns: the harmonic numbers in its own column and the
    // coefficients in the next one. The harmonic stays a float here and is cut to an integer only
    // for the echo.
    const float h = ReadStoreReal(kStoreITC, CurveTableStore::PointRow(r), column);
    const float c = ReadStoreReal(kStoreITC, CurveTableStore::PointRow(r), column + 1);
    harmonics(TableAt(slot, r)) = h;
    coefficients(TableAt(slot, r)) = c;
    if (gHarmonic->Printing) WriteReportLines(gUnits.ReportUnit, kRow, {r, HarmonicAsInteger(h), c});
  }
}

void ReadCosineSets(int32_t& slots) {
  HarmonicTables& t = *gHarmonic;
  if (t.Printing) WriteReportText(gUnits.ReportUnit, "   COSINE LOAD COEFF :");
  for (int32_t j = 1; j <= kMaxCurveSets; ++j) {
    const int32_t c = CosineCoefficientCurveColumn(j);
    const int32_t s = ReadStoreInt(kStoreITC, CurveTableStore::kCurveNumberRow, c);
    const int32_t m = ReadStoreInt(kStoreITC, CurveTableStore::kPointCountRow, c);
    // A zero set number or point count marks an unused column. The loop goes on instead of
    // stopping, so used columns need not be adjacent.
    if (s == 0 || m == 0) continue;
    CheckSetNumber(c, s);
    if (m > kMaxHarmonics)
      StopOnCurveSet(c, "has " + std::to_string(m) + " rows; a cosine coefficient set holds at most 1000");
    if (t.Printing)
      WriteReportLines(gUnits.ReportUnit, "( / '     Set number= ' I5 / '     NUMBER    COS-HARMONIC     COEFF.' )",
                       {s});
    const int32_t slot = TakeSlot(slots, c, "cosine coefficient");
    // If a set number occurs twice, the later column replaces the earlier one in the lookup,
    // though both have used up a slot.
    t.CosineSetSlot[s] = slot;
    t.CosineSetRows[s] = m;
    ReadCoefficientSet(c, s, m, slot, t.CosineHarmonic, t.CosineCoefficient);
  }
}

void ReadSineSets(int32_t& slots) {
  HarmonicTables& t = *gHarmonic;
  if (t.Printing) {
    WriteReportText(gUnits.ReportUnit, "   ");
    WriteReportText(gUnits.ReportUnit, "   SINE  LOAD COEFF :");
  }
  for (int32_t j = 1; j <= kMaxCurveSets; ++j) {
    const int32_t c = SineCoefficientCurveColumn(j);
    const int32_t s = ReadStoreInt(kStoreITC, CurveTableStore::kCurveNumberRow, c);
    const int32_t m = ReadStoreInt(kStoreITC, CurveTableStore::kPointCountRow, c);
    if (s == 0 || m == 0) continue;
    CheckSetNumber(c, s);
    if (t.Printing)
      WriteReportLines(gUnits.ReportUnit, "( / '     Set number= ' I5 / '     NUMBER    SIN-HARMONIC     COEFF.' )",
                       {s});
    // The sine limit is 200 rows, not the 1000 of the cosine sets, although both tables have the
    // same size.
    if (m > kMaxSineSetPoints) StopWithMessage(kSineSetPointsMessage);
    const int32_t slot = TakeSlot(slots, c, "sine coefficient");
    t.SineSetSlot[s] = slot;
    t.SineSetRows[s] = m;
    ReadCoefficientSet(c, s, m, slot, t.SineHarmonic, t.SineCoefficient);
  }
}

// Turns each load-versus-angle curve into table rows, one per requested harmonic, so that the
// later lookup need not know how a set was given. It runs after the coefficient readers, so an
// angle set replaces a coefficient set of the same number.
void ReadAngleSets(int32_t& cosineSlots, int32_t& sineSlots) {
  HarmonicTables& t = *gHarmonic;
  // One row per harmonic from First to Last. The caller has already checked that this is between 1
  // and 1000.
  const int32_t count = t.Last - t.First + 1;
  int32_t index = 0;
  static const ReportLineFormat kPoint("( 5X I4 3X F12.4 5X E12.4 )");
  for (int32_t j = 1; j <= kMaxCurveSets; ++j) {
    const int32_t c = AngleLoadCurveColumn(j);
    const int32_t s = ReadStoreInt(kStoreITC, CurveTableStore::kCurveNumberRow, c);
    const int32_t m = ReadStoreInt(kStoreITC, CurveTableStore::kPointCountRow, c);
    if (s == 0 || m == 0) continue;
    CheckSetNumber(c, s);
    if (m < 0 || m > kMaxAnglePoints)
      StopOnCurveSet(c, "has " + std::to_string(m) + " points; a load-versus-angle set holds 1 to 200");
    if (t.Printing) {
      if (index == 0) {
        WriteReportText(gUnits.ReportUnit, "   ");
        WriteReportText(gUnits.ReportUnit, "   LOAD  VS. ANGLE :");
      }
      WriteReportLines(gUnits.ReportUnit, "( / '     Set number= ' I5 / '     NUMBER    CIRCUM.ANGLE    COEFF.' )",
                       {s});
    }
    ++index;
    // A slot is taken in both tables whatever the kind, so the limit of 25 applies to both even
    // when only one series is computed.
    int32_t cosineSlot = TakeSlot(cosineSlots, c, "cosine coefficient");
    int32_t sineSlot = TakeSlot(sineSlots, c, "sine coefficient");
    t.CosineSetSlot[s] = cosineSlot;
    t.SineSetSlot[s] = sineSlot;
    t.CosineSetRows[s] = count;
    t.SineSetRows[s] = count;
    for (int32_t k = 1; k <= m; ++k) {
      const float angle = ReadStoreReal(kStoreITC, CurveTableStore::PointRow(k), c);
      const float load = ReadStoreReal(kStoreITC, CurveTableStore::PointRow(k), c + 1);
      t.AngleCurveAngles(AngleAt(index, k)) = angle;
      t.AngleCurveLoads(AngleAt(index, k)) = load;
      if (t.Printing) WriteReportLines(gUnits.ReportUnit, kPoint, {k, angle, load});
    }
    // Decreasing angles would turn the sign of every coefficient.
    for (int32_t k = 2; k <= m; ++k)
      if (t.AngleCurveAngles(AngleAt(index, k)) < t.AngleCurveAngles(AngleAt(index, k - 1)))
        StopOnCurveSet(c, "has angle " + std::to_string(t.AngleCurveAngles(AngleAt(index, k))) + " at point " +
                              std::to_string(k) + ", below the angle of point " + std::to_string(k - 1) +
                              "; angles must not decrease");
    int32_t points = m;
    // The whole angle tables are passed, starting at entry 1; the callee picks out this curve with
    // index and the 25-entry stride.
    ComputeFourierCoefficients(cosineSlot, sineSlot, index, points, t.Kind, t.First, t.Last,
                               &t.AngleCurveAngles(1), &t.AngleCurveLoads(1));
  }
}

// The coefficient of harmonic n in a set's rows; false when the set has no
// row for it.
bool FindCoefficient(const Array1<float>& harmonics, const Array1<float>& coefficients, int32_t slot, int32_t rows,
                     int32_t n, float& coefficient) {
  if (slot == 0) return false;
  for (int32_t r = 1; r <= std::min(rows, kMaxHarmonics); ++r) {
    // Exact comparison works because whole numbers of this size are exact in float. A row with
    // harmonic 2.5 matches nothing, and when a harmonic occurs twice the first row wins.
    if (harmonics(TableAt(slot, r)) == static_cast<float>(n)) {
      coefficient = coefficients(TableAt(slot, r));
      return true;
    }
  }
  return false;
}

// Per set number: whether harmonic n has a coefficient, and which.
struct SetCoefficients {
  // Value is meaningful only where Found is true. The same object is refilled for each harmonic,
  // and a failed lookup leaves the previous harmonic's value in place.
  bool Found[kMaxSetNumber + 1] = {};
  float Value[kMaxSetNumber + 1] = {};
};

void CoefficientsOfHarmonic(bool cosine, int32_t n, SetCoefficients& out) {
  const HarmonicTables& t = *gHarmonic;
  for (int32_t s = 1; s <= kMaxSetNumber; ++s) {
    out.Found[s] = cosine ? FindCoefficient(t.CosineHarmonic, t.CosineCoefficient, t.CosineSetSlot[s],
                                            t.CosineSetRows[s], n, out.Value[s])
                          : FindCoefficient(t.SineHarmonic, t.SineCoefficient, t.SineSetSlot[s], t.SineSetRows[s], n,
                                            out.Value[s]);
  }
}

bool ValidSet(int32_t s) { return s >= 1 && s <= kMaxSetNumber; }

// One visit of the harmonic loop: equation q of a node's degree of freedom,
// with the asymmetric set of its nodal load (0 none).
struct EquationVisit {
  int32_t Equation, NodalSet;
};

// Lists node by node the equations that can carry load, leaving out numbers below 1 or above
// RestrainedIdBase. Nodes without a nodal load stay in the list with set 0, because a pressure set
// may still apply to their equations.
std::vector<EquationVisit> GatherEquationVisits() {
  std::vector<EquationVisit> visits;
  const Array2<int32_t>& numbers = gNumbering.EquationNumbers;
  const int32_t nodes = std::min<int64_t>(gModel.HighestNode, numbers.columns());
  const int32_t rows = std::min<int64_t>(6, numbers.rows());
  NodalLoadEntry entry{};
  for (int32_t i = 1; i <= nodes; ++i) {
    // The bound is tested first, so no record is read for nodes beyond NodalLoadCount.
    const bool record =
        i <= gModel.NodalLoadCount && ReadNodalLoad(gModel.HighestNode, i, kAsymmetricBlockWord, entry) != 0;
    for (int32_t j = 1; j <= rows; ++j) {
      const int32_t q = numbers(j, i);
      if (q < 1 || q > gStart.RestrainedIdBase) continue;
      // The six set numbers sit in words 6 to 11 of the record head, one per degree of freedom: j
      // = 1 reads word 6, j = 6 reads word 11.
      const int32_t s = record ? entry.HeadWords[6 + j - 1] : 0;
      visits.push_back({q, s});
    }
  }
  return visits;
}

}  // namespace

// Integrates the piecewise linear load against cos(n theta) and sin(n theta) in closed form, by
// parts, so no quadrature error arises. Angles are in degrees and must not decrease. Fewer than
// two points span no interval and give zero for both terms.
void EvaluateFourierTerms(int32_t kind, int32_t n, const double* angles, const double* loads, int32_t m,
                          double& cosine, double& sine) {
  cosine = 0.0;
  sine = 0.0;
  if (m < 1) return;
  std::vector<double> theta(static_cast<size_t>(m));
  for (int32_t k = 0; k < m; ++k) theta[static_cast<size_t>(k)] = angles[k] * kSinglePi / 180.0;
  auto th = [&](int32_t k) { return theta[static_cast<size_t>(k - 1)]; };
  auto p = [&](int32_t k) { return loads[k - 1]; };
  if (n == 0) {
    double T = 0.0;
    // Sums twice the trapezoid area, hence the factors below. For a constant load 3 from 0 to 180
    // degrees T is 6 pi, and kind 2 gives 6 * 0.5 = 3. From -180 to 180 T is 12 pi, and kind 0
    // gives 12 * 0.25 = 3.
    for (int32_t k = 1; k < m; ++k) T += (p(k + 1) + p(k)) * (th(k + 1) - th(k));
    if (kind == 2) cosine = T / kSinglePi * 0.5;
    if (kind == 0) cosine = T / kSinglePi * 0.25;
    return;  // a sine-only set has no harmonic 0
  }
  const double dn = n;
  double C = 0.0, S = 0.0;
  for (int32_t k = 1; k < m; ++k) {
    const double dp = p(k + 1) - p(k), dt = th(k + 1) - th(k);
    // Two points at the same angle describe a jump, where dp / dt would divide by zero. For load 1
    // from 0 to 90 degrees, dropping to 0 there and staying 0 to 180, n = 1 gives C = 1 from the
    // jump alone, and kind 2 returns 2 / pi, about 0.637.
    if (dt == 0.0) {  // a step: the limit of its segment
      C += -dn * dp * std::sin(dn * th(k));
      S += dn * dp * std::cos(dn * th(k));
    } else {
      const double s = dp / dt;
      C += s * (std::cos(dn * th(k + 1)) - std::cos(dn * th(k)));
      S += s * (std::sin(dn * th(k + 1)) - std::sin(dn * th(k)));
    }
  }
  // The boundary terms of the integration by parts. Only the first and last points appear, since
  // those of inner points cancel between neighbouring segments and jumps are already in C and S.
  const double Ec = (p(m) * std::sin(dn * th(m)) - p(1) * std::sin(dn * th(1))) / dn;
  const double Es = (p(m) * std::cos(dn * th(m)) - p(1) * std::cos(dn * th(1))) / dn;
  // For kinds 1 and 2 the curve describes one half turn and the other half mirrors it, evenly for
  // cosine and oddly for sine, so the integral counts twice. Kind 0 integrates the curve as given.
  const double factor = kind == 0 ? 1.0 : 2.0;
  if (kind == 0 || kind == 2) cosine = factor * (Ec + C / (dn * dn)) / kSinglePi;
  if (kind == 0 || kind == 1) sine = factor * (S / (dn * dn) - Es) / kSinglePi;
}

// Checks the angles of one curve, evaluates each harmonic from first to last and stores the
// results in the given slots. Storing and printing need gHarmonic; when it is null, only the
// checks and the evaluation take place.
void ComputeFourierCoefficients(int32_t& cosineSlot, int32_t& sineSlot, int32_t& angleSet, int32_t& pointCount,
                                int32_t& harmonicKind, int32_t& first, int32_t& last, const double* angles,
                                const double* loads) {
  const int32_t kind = harmonicKind, m = std::clamp(pointCount, 0, kMaxAnglePoints);
  std::vector<double> a(static_cast<size_t>(m)), p(static_cast<size_t>(m));
  for (int32_t k = 1; k <= m; ++k) {
    // AngleAt counts from 1 and the raw pointer from 0, hence the subtraction. Copying gathers the
    // strided points into the contiguous arrays that EvaluateFourierTerms expects.
    a[static_cast<size_t>(k - 1)] = angles[AngleAt(angleSet, k) - 1];
    p[static_cast<size_t>(k - 1)] = loads[AngleAt(angleSet, k) - 1];
  }
  for (double angle : a) {
    if (kind == 2 && angle < 0.0) StopWithMessage(kNegativeAngleCosineMessage);
    if (kind == 1 && angle < 0.0) StopWithMessage(kNegativeAngleSineMessage);
    if (kind == 0 && (angle < -180.0 || angle > 180.0)) StopWithMessage(kAngleRangeMessage);
    // Beyond half a turn the cosine and sine series of one side do not hold.
    if ((kind == 1 || kind == 2) && angle > 180.0) StopWithMessage(kAngleRangeMessage);
  }
  HarmonicTables* t = gHarmonic;
  const bool printing = t != nullptr && t->Printing;
  const int32_t unit = gUnits.ReportUnit;
  if (printing) {
    WriteReportLines(unit, "( / '   Equivalent Fourier Series for the Load Curve:' / '          (within the requested range)' )");
    if (kind == 2) WriteReportLines(unit, "( / '     NUMBER    COS-HARMONIC     COEFF.' )");
    if (kind == 1) WriteReportLines(unit, "( / '     NUMBER    SIN-HARMONIC     COEFF.' )");
    if (kind == 0) WriteReportLines(unit, "( / '   NUMBER    COS-HARM     COEFF.      SIN-HARM     COEFF.' )");
  }
  static const ReportLineFormat kSingleRow("( 5X I4 10X I5 5X E12.4 )");
  static const ReportLineFormat kBothRow("( 4X I3 7X I4 4X E12.4 6X I4 3X E12.4 )");
  for (int32_t n = first; n <= last; ++n) {
    // Rows count from the first requested harmonic: with first = 2, harmonic 4 goes to row 3. The
    // lookup therefore goes by the stored harmonic number and not by the row.
    const int32_t row = n - first + 1;
    double c = 0.0, s = 0.0;
    EvaluateFourierTerms(kind, n, a.data(), p.data(), m, c, s);
    const float cf = static_cast<float>(c), sf = static_cast<float>(s);
    if (t != nullptr && row <= kMaxHarmonics) {
      if (CosineTerms(kind)) {
        t->CosineHarmonic(TableAt(cosineSlot, row)) = static_cast<float>(n);
        t->CosineCoefficient(TableAt(cosineSlot, row)) = cf;
      }
      // For kind 0 the sine row of harmonic 0 is not written. BuildHarmonicLoadVectors does not
      // look up a sine coefficient there either; the two conditions must stay in step.
      if (kind == 1 || (kind == 0 && n != 0)) {
        t->SineHarmonic(TableAt(sineSlot, row)) = static_cast<float>(n);
        t->SineCoefficient(TableAt(sineSlot, row)) = sf;
      }
    }
    if (!printing) continue;
    if (kind == 2) WriteReportLines(unit, kSingleRow, {row, n, cf});
    if (kind == 1) WriteReportLines(unit, kSingleRow, {row, n, sf});
    if (kind == 0) WriteReportLines(unit, kBothRow, {row, n, cf, n == 0 ? 0 : n, n == 0 ? 0.0f : sf});
  }
}

void BuildHarmonicLoadVectors(int32_t& equationTotal) {
  const int32_t total = std::max(equationTotal, 0);
  HarmonicTables tables;
  tables.Kind = ReadMasInt(kHarmonicTypeOption);
  tables.First = ReadMasInt(kFirstHarmonic);
  tables.Last = ReadMasInt(kLastHarmonic);
  if (tables.Kind < 0 || tables.Kind > 2)
    StopWithText("The harmonic type, HarmonicTypeOption (.MAS record 16 field 2), is " + std::to_string(tables.Kind) +
                 "; it must be 0 (sine and cosine), 1 (sine) or 2 (cosine)");
  // Computed in 64 bits because the range has not been checked yet, and extreme input values could
  // overflow a 32-bit difference.
  const int64_t count = int64_t{tables.Last} - tables.First + 1;
  if (tables.First < 0 || tables.Last < tables.First || count > kMaxHarmonics) StopWithMessage(kHarmonicCountMessage);
  tables.Printing = gPass.PrintLoadVectors != 0;

  Array1<double> cosineVector, sineVector;
  cosineVector.Allocate(total, "CosineLoadVector");
  sineVector.Allocate(total, "SineLoadVector");
  const int64_t tableSize = int64_t{kMaxCurveSets} * kMaxHarmonics;
  tables.CosineHarmonic.Allocate(tableSize, "CosineHarmonicTable");
  tables.CosineCoefficient.Allocate(tableSize, "CosineCoefficientTable");
  tables.SineHarmonic.Allocate(tableSize, "SineHarmonicTable");
  tables.SineCoefficient.Allocate(tableSize, "SineCoefficientTable");
  tables.AngleCurveAngles.Allocate(int64_t{kMaxCurveSets} * kMaxAnglePoints, "AngleCurveAngles");
  tables.AngleCurveLoads.Allocate(int64_t{kMaxCurveSets} * kMaxAnglePoints, "AngleCurveLoads");
  gHarmonic = &tables;
  // Clears the global pointer on return or when an exception unwinds. It is declared after tables
  // and so destroyed before them, which keeps gHarmonic from pointing at destroyed tables.
  struct Release {
    ~Release() { gHarmonic = nullptr; }
  } release;

  SetExtension(".L3");
  DeleteFileIfExists(gUnits.ProblemPath);
  OpenNewSequentialUnit(gUnits.AuxiliaryUnit);

  const int32_t unit = gUnits.ReportUnit;
  if (gPass.PrintLoadVectors > 0) {
    WriteReportText(unit, " A S Y M M E T R I C    L O A D   D A T A");
    WriteReportLines(unit,
                     "( / '   Harmonic type:' I3 / '       = 0,  both Sine & Cosine' / '       = 1,  Sine only' / "
                     "'       = 2,  Cosine only' / / )",
                     {tables.Kind});
    WriteReportLines(unit, "( '   Starting Harmonic =  ' I5 / '   Ending   Harmonic =  ' I5 / / )",
                     {tables.First, tables.Last});
  }
  // The counters run on through all three readers, so angle sets take the slots after the
  // coefficient sets and overwrite none of them.
  int32_t cosineSlots = 0, sineSlots = 0;
  if (CosineTerms(tables.Kind)) ReadCosineSets(cosineSlots);
  if (SineTerms(tables.Kind)) ReadSineSets(sineSlots);
  ReadAngleSets(cosineSlots, sineSlots);

  // The pressure part of the last load case, when the load-case builder made one.
  const Array1<double>& pressures = gLoad.AsymmetricPressureLoads;
  const Array1<int32_t>& pressureSets = gLoad.AsymmetricPressureSets;
  // One pressure above the threshold in magnitude turns the pressure part on for all equations;
  // otherwise the pressure sets are ignored throughout.
  bool pressureSwitch = false;
  for (int64_t q = 1; q <= std::min<int64_t>(total, pressures.size()); ++q)
    if (std::abs(pressures(q)) > static_cast<double>(kPressureThreshold)) pressureSwitch = true;
  // Equations beyond the end of the array count as having no pressure set, so an empty array is
  // acceptable.
  auto pressureSet = [&](int32_t q) { return q <= pressureSets.size() ? pressureSets(q) : 0; };

  // Only the visits with a nodal set or a pressure set change a vector.
  std::vector<EquationVisit> visits = GatherEquationVisits();
  // The choice does not depend on the harmonic, so it is made once, before the loop, rather than
  // for up to 1000 harmonics.
  std::erase_if(visits, [&](const EquationVisit& v) {
    return !ValidSet(v.NodalSet) && !(pressureSwitch && ValidSet(pressureSet(v.Equation)));
  });
  const Array1<double>& loads = gWork.LoadVector;
  auto caseLoad = [&](int32_t q) { return q <= loads.size() ? loads(q) : 0.0; };
  SetCoefficients cosines, sines;
  for (int32_t n = tables.First; n <= tables.Last; ++n) {
    const bool cosineTerm = CosineTerms(tables.Kind);
    // Kind 0 has no sine vector for harmonic 0, but kind 1 still gets one. This fixes the record
    // sequence: kind 0 with harmonics 0 to 2 writes cosine 0, cosine 1, sine 1, cosine 2, sine 2,
    // five records in all.
    const bool sineTerm = tables.Kind == 1 || (tables.Kind == 0 && n != 0);
    // The visits touch only some equations, so without clearing, the values of the previous
    // harmonic would stay in the vector.
    if (cosineTerm) cosineVector.Fill(0.0);
    if (sineTerm) sineVector.Fill(0.0);
    if (cosineTerm) CoefficientsOfHarmonic(true, n, cosines);
    if (sineTerm) CoefficientsOfHarmonic(false, n, sines);
    for (const EquationVisit& v : visits) {
      const int32_t q = v.Equation;
      // The equation numbers come from the numbering tables and the vector length from the caller,
      // so a number beyond the vector is skipped rather than written past its end.
      if (q > total) continue;
      // The nodal part takes the coefficient times the case's load on q,
      // which holds its pressure loads too; the pressure part adds to it.
      if (ValidSet(v.NodalSet)) {
        if (cosineTerm && cosines.Found[v.NodalSet]) cosineVector(q) = cosines.Value[v.NodalSet] * caseLoad(q);
        if (sineTerm && sines.Found[v.NodalSet]) sineVector(q) = sines.Value[v.NodalSet] * caseLoad(q);
      }
      const int32_t s = pressureSwitch ? pressureSet(q) : 0;
      if (ValidSet(s)) {
        if (cosineTerm && cosines.Found[s]) cosineVector(q) += cosines.Value[s] * pressures(q);
        if (sineTerm && sines.Found[s]) sineVector(q) += sines.Value[s] * pressures(q);
      }
    }
    // Each record holds the full vector of doubles, even when no set has a coefficient for the
    // harmonic; it is then all zeros. The 64-bit product matters from about 268 million equations,
    // where 8 * total exceeds the int32 range.
    const int64_t bytes = int64_t{8} * total;
    // Where a harmonic has both vectors, cosine comes first. The records carry no harmonic number
    // or type, so a reader must rely on this order.
    if (cosineTerm) WriteUnitRecord(gUnits.AuxiliaryUnit, cosineVector.data(), bytes);
    if (sineTerm) WriteUnitRecord(gUnits.AuxiliaryUnit, sineVector.data(), bytes);
  }
  CloseUnit(gUnits.AuxiliaryUnit);
}

}  // namespace tava
