// Harmonic loads: the Fourier coefficients of load-versus-angle curves
// against closed forms and an independent quadrature, the .L3 records of a
// pass with asymmetric loads, the echo, and the stops on bad harmonic input.
#include <cmath>
#include <numbers>
#include <random>

#include "curveloads/curve_fixture.h"
#include "loads/loads.h"

namespace {

constexpr double kPi = std::numbers::pi;

// p(theta) cos(n theta) and p(theta) sin(n theta) integrated segment by
// segment with a 10-point Gauss rule (exact enough for the smooth pieces),
// angles in degrees, the integral in radians.
void IntegratePieces(const std::vector<double>& deg, const std::vector<double>& p, int n, double& ic, double& is,
                     double& i0) {
  // Positive half of the symmetric Gauss points on -1 .. 1, paired by index with the weights
  // below; reordering one table alone would break the rule.
  static const double x[5] = {0.1488743389816312, 0.4333953941292472, 0.6794095682990244, 0.8650633666889845,
                              0.9739065285171717};
  static const double w[5] = {0.2955242247147529, 0.2692667193099963, 0.2190863625159820, 0.1494513491505806,
                              0.0666713443086881};
  // The sums start from zero on each call, so the caller's old values do not matter. A curve with
  // fewer than two points has no segment and returns three zeros.
  ic = is = i0 = 0.0;
  for (size_t k = 0; k + 1 < deg.size(); ++k) {
    const double a = deg[k] * kPi / 180.0, b = deg[k + 1] * kPi / 180.0;
    // A step is two points at the same angle. It has no width and adds nothing to the integral,
    // and without this skip the interpolation below would divide 0 by 0 and turn the sums into
    // NaN.
    if (b == a) continue;
    for (int g = 0; g < 10; ++g) {
      // g = 0 .. 4 takes the negative points and g = 5 .. 9 their mirror images with the same
      // weights, so the ten points come from five stored pairs.
      const double xi = g < 5 ? -x[g] : x[g - 5], wi = g < 5 ? w[g] : w[g - 5];
      const double t = 0.5 * (a + b) + 0.5 * (b - a) * xi;
      const double pt = p[k] + (p[k + 1] - p[k]) * (t - a) / (b - a);
      // The ten weights add up to 2, so half the segment length scales them to the length b - a in
      // radians.
      const double jw = 0.5 * (b - a) * wi;
      ic += jw * pt * std::cos(n * t);
      is += jw * pt * std::sin(n * t);
      i0 += jw * pt;
    }
  }
}

struct Terms {
  double Cosine, Sine;
};
// Calls the routine under test with the curve as raw arrays and a point count. Both terms start at
// zero, so a term the routine leaves unwritten reads as 0. Kind 0 means both terms, 1 sine only, 2
// cosine only.
Terms Fourier(int kind, int n, const std::vector<double>& deg, const std::vector<double>& p) {
  Terms t{};
  tava::EvaluateFourierTerms(kind, n, deg.data(), p.data(), static_cast<int32_t>(deg.size()), t.Cosine, t.Sine);
  return t;
}

TEST(FourierCoefficients, ClosedFormsOfConstantsAndASteps) {
  const std::vector<double> half = {0.0, 180.0}, one = {1.0, 1.0};
  // Harmonic 0 is the mean of the curve, not twice the mean: (1/pi) times the integral of 1 over 0
  // .. pi gives 1.
  EXPECT_NEAR(Fourier(2, 0, half, one).Cosine, 1.0, 1e-6);
  for (int n = 1; n <= 6; ++n) {
    EXPECT_NEAR(Fourier(2, n, half, one).Cosine, 0.0, 1e-6) << n;
    // (2/pi) times the integral of sin(n t) over 0 .. pi is 2 (1 - cos(n pi)) / (n pi): 1.2732 for
    // n = 1, 0 for n = 2, 0.4244 for n = 3.
    EXPECT_NEAR(Fourier(1, n, half, one).Sine, n % 2 == 1 ? 4.0 / (n * kPi) : 0.0, 1e-6) << n;
  }
  EXPECT_EQ(Fourier(1, 0, half, one).Sine, 0.0) << "a sine-only set has no harmonic 0";
  const std::vector<double> full = {-180.0, 180.0};
  EXPECT_NEAR(Fourier(0, 0, full, one).Cosine, 1.0, 1e-6);
  EXPECT_EQ(Fourier(0, 0, full, one).Sine, 0.0);
  for (int n = 1; n <= 4; ++n) {
    EXPECT_NEAR(Fourier(0, n, full, one).Cosine, 0.0, 1e-6) << n;
    EXPECT_NEAR(Fourier(0, n, full, one).Sine, 0.0, 1e-6) << n;
  }
  // 1 on 0 .. 90 degrees, then 0: the step at 90 adds its limit.
  const std::vector<double> stepAngles = {0.0, 90.0, 90.0, 180.0}, stepLoads = {1.0, 1.0, 0.0, 0.0};
  EXPECT_NEAR(Fourier(2, 0, stepAngles, stepLoads).Cosine, 0.5, 1e-6);
  for (int n = 1; n <= 7; ++n) {
    // Only the first 90 degrees contribute: 0.6366 for n = 1, 0 for n = 2, -0.2122 for n = 3.
    EXPECT_NEAR(Fourier(2, n, stepAngles, stepLoads).Cosine, 2.0 * std::sin(n * kPi / 2) / (n * kPi), 1e-6) << n;
    // A slope taken across the two points at 90 degrees would divide by zero, so this catches an
    // infinity or NaN in the sine branch; its value is compared in the random test.
    EXPECT_TRUE(std::isfinite(Fourier(1, n, stepAngles, stepLoads).Sine));
  }
}

// Random piecewise-linear curves (steps included) against the quadrature:
// kinds 1 and 2 on 0 .. 180 with factor 2/pi, kind 0 on -180 .. 180 with 1/pi.
TEST(FourierCoefficients, RandomPiecewiseLinearCurvesAgainstQuadrature) {
  // The fixed seed makes a failing trial number reproducible with the same standard library.
  std::mt19937 random(21);
  std::uniform_real_distribution<double> load(-5.0, 5.0), gap(0.0, 40.0);
  for (int trial = 0; trial < 40; ++trial) {
    const int kind = trial % 3;
    const double start = kind == 0 ? -180.0 : 0.0;
    std::vector<double> deg = {start}, p = {load(random)};
    while (true) {
      // In every fourth trial the fourth point repeats the angle of the third, which makes a step.
      // Since 3 and 4 have no common factor, the steps reach all three kinds: trial 0 is kind 0,
      // trial 4 kind 1, trial 8 kind 2.
      const double next = deg.back() + (trial % 4 == 0 && deg.size() == 3 ? 0.0 : gap(random));
      // The curve usually ends short of 180 degrees. The quadrature stops at the last point, so
      // the routine is expected to count no load beyond it.
      if (next > 180.0) break;
      deg.push_back(next);
      p.push_back(load(random));
    }
    for (int n = 0; n <= 12; ++n) {
      double ic = 0, is = 0, i0 = 0;
      IntegratePieces(deg, p, n, ic, is, i0);
      const Terms t = Fourier(kind, n, deg, p);
      const double f = kind == 0 ? 1.0 / kPi : 2.0 / kPi;
      // Harmonic 0 divides by the full range, 2 pi for kind 0 and pi otherwise, which is half the
      // factor f of the higher harmonics.
      const double cosine = n == 0 ? (kind == 0 ? i0 / (2 * kPi) : i0 / kPi) : f * ic;
      const double sine = n == 0 ? 0.0 : f * is;
      // The tolerance grows with the integral of the load but never drops below 1e-6: an i0 of 20
      // allows 2e-5.
      const double scale = 1e-6 * std::max(1.0, std::abs(i0));
      // Only the terms that belong to the kind are compared: cosine for 0 and 2, sine for 0 and 1.
      if (kind != 1) {
        EXPECT_NEAR(t.Cosine, cosine, scale) << "trial " << trial << " n " << n;
      }
      if (kind != 2) {
        EXPECT_NEAR(t.Sine, sine, scale) << "trial " << trial << " n " << n;
      }
    }
  }
}

// ------------------------------------------------------------ passes
using curvetest::Outcome;
using curvetest::RunHost;

// An asymmetric curve set at .ITC column c: set number, point count, points.
void AddCurveSet(testkit::StoreFileWriter& itc, int32_t column, int32_t set, const std::vector<std::array<float, 2>>& points,
                 int32_t count = -1) {
  itc.SetInt(1, column, set);
  // With the default count of -1 the header states the real number of points. An explicit count
  // lets it claim more than are written, as the stop cases do with 201 and an empty list.
  itc.SetInt(2, column, count >= 0 ? count : static_cast<int32_t>(points.size()));
  for (size_t j = 0; j < points.size(); ++j) {
    // Points start at row 11 and fill two columns, so the next set begins at c + 2. The pair is
    // angle and load for the sets at 802 and up, harmonic number and coefficient for the cosine
    // sets at 902 and up.
    itc.SetFloat(11 + static_cast<int32_t>(j), column, points[j][0]);
    itc.SetFloat(11 + static_cast<int32_t>(j), column + 1, points[j][1]);
  }
}

// The plate of kind 0 with asymmetric loads (16,1) of kind `kind` for
// harmonics first .. last; node 3 carries Fz = -1000 in case 1 on asymmetric
// set 7, the step curve (1 on 0 .. 90 degrees, then 0).
testkit::ModelBuilder HarmonicPlate(int32_t kind, int32_t first, int32_t last) {
  testkit::ModelBuilder b = curvetest::Plate(0);
  b.SetOption("LoadCaseFlags", 1, 1001);
  b.SetMasInt(16, 1, 1);
  b.SetMasInt(16, 2, kind);
  b.SetMasInt(16, 3, first);
  b.SetMasInt(16, 4, last);
  b.AddNodalLoad(3, 1, 100, {0.0f, 0.0f, -1000.0f});
  // Word 9 of the node's .LOD record holds the set number; it must match a set in .ITC, here the
  // one added below.
  b.SetWord(".LOD", 3, 9, 7);
  testkit::StoreFileWriter& itc = b.Store(".ITC", 960, 20);
  // The angle 90 appears twice on purpose: the drop from 1 to 0 is a step without width.
  AddCurveSet(itc, 802, 7, {{{0.0f, 1.0f}}, {{90.0f, 1.0f}}, {{90.0f, 0.0f}}, {{180.0f, 0.0f}}});
  return b;
}

// What one pass leaves behind for the checks. Equation numbers count from 1, so tests subtract 1
// to index a record. Node 3, direction 3 is found at index 6 * 2 + 3 - 1 = 14 of Numbers. Both
// accessors use at(), so a missing record or node throws.
struct HarmonicPass {
  Outcome Run;
  std::string Stem;
  std::vector<int32_t> Numbers;  // 6 per node, from the long-form .IDA
  int32_t EquationTotal = 0;
  testkit::SequentialFile L3;
  std::vector<double> Record(size_t k) const { return testkit::ValuesOf<double>(L3.Records.at(k)); }
  int32_t Equation(int32_t node, int32_t dof) const { return Numbers.at(static_cast<size_t>(6 * (node - 1) + dof - 1)); }
};

// Writes the model to a scratch directory, runs the host on it and reads the results back. If the
// write fails the host is not run and the vectors stay empty.
HarmonicPass RunHarmonicPass(const testkit::ModelBuilder& b) {
  HarmonicPass h;
  h.Stem = testsupport::MakeScratchDir("harmonic") + "/HARM";
  if (!b.Write(h.Stem)) return h;
  h.Run = RunHost(h.Stem);
  const testkit::SequentialFile ida = testkit::ReadSequentialFile(h.Stem + ".IDA");
  // A pass may leave no .IDA records; EquationTotal then stays 0 and Numbers empty, and the caller
  // can still check the status and output.
  if (!ida.Records.empty()) {
    const std::vector<int32_t> head = testkit::ValuesOf<int32_t>(ida.Records[0]);
    h.EquationTotal = head.at(0);
    // The first three values are a header, with the equation total in front; the numbers per node
    // follow.
    h.Numbers.assign(head.begin() + 3, head.end());
  }
  h.L3 = testkit::ReadSequentialFile(h.Stem + ".L3");
  return h;
}

// Cosine a_n = 2 sin(n pi / 2) / (n pi), a_0 = 0.5 for kind 2; kind 0 halves
// them over the whole turn and adds b_n = (1 - cos(n pi / 2)) / (n pi).
double StepCosine(int kind, int n) {
  // Harmonic 0 needs its own branch because the formula below divides by n. The load covers 90 of
  // 180 degrees for kind 2 and 90 of 360 for kind 0.
  if (n == 0) return kind == 2 ? 0.5 : 0.25;
  return (kind == 2 ? 2.0 : 1.0) * std::sin(n * kPi / 2) / (n * kPi);
}
// Kind 1 doubles the sine terms just as kind 2 doubles the cosine terms. For n = 2 the bracket is
// 2, giving 0.6366 for kind 1 and 0.3183 for kind 0.
double StepSine(int kind, int n) { return n == 0 ? 0.0 : (kind == 1 ? 2.0 : 1.0) * (1.0 - std::cos(n * kPi / 2)) / (n * kPi); }

TEST(HarmonicLoads, RecordsPerHarmonicHoldTheCoefficientTimesTheLoad) {
  struct Case {
    int32_t Kind, First, Last;
    std::vector<std::pair<bool, int>> Records;  // (cosine, n)
  };
  // The lists fix the record order: harmonics ascending, cosine before sine. Kind 0 writes no sine
  // record for harmonic 0, while kind 1 does write one, filled with zeros.
  const std::vector<Case> cases = {
      {0, 0, 2, {{true, 0}, {true, 1}, {false, 1}, {true, 2}, {false, 2}}},
      {2, 1, 3, {{true, 1}, {true, 2}, {true, 3}}},
      {1, 0, 1, {{false, 0}, {false, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.Kind << " harmonics " << c.First << " .. " << c.Last);
    const HarmonicPass h = RunHarmonicPass(HarmonicPlate(c.Kind, c.First, c.Last));
    ASSERT_EQ(h.Run.Status, 0) << h.Run.Output;
    ASSERT_TRUE(h.L3.Error.empty()) << h.L3.Error;
    ASSERT_GT(h.EquationTotal, 0);
    ASSERT_EQ(h.L3.Records.size(), c.Records.size());
    const int32_t q = h.Equation(3, 3);
    ASSERT_GE(q, 1);
    for (size_t k = 0; k < c.Records.size(); ++k) {
      // Eight bytes per equation: the harmonic records are in double precision.
      ASSERT_EQ(h.L3.Records[k].size(), static_cast<size_t>(8 * h.EquationTotal)) << k;
      const std::vector<double> r = h.Record(k);
      const auto [cosine, n] = c.Records[k];
      const double coefficient = cosine ? StepCosine(c.Kind, n) : StepSine(c.Kind, n);
      // For kind 2 and n = 1 this expects -636.62, for kind 0 half of that, -318.31.
      EXPECT_NEAR(r[static_cast<size_t>(q - 1)], -1000.0 * coefficient, 1e-3) << "record " << k;
      // The model has a single load component, so each other equation must be exactly zero, not
      // just small.
      for (int32_t e = 1; e <= h.EquationTotal; ++e)
        if (e != q) {
          EXPECT_EQ(r[static_cast<size_t>(e - 1)], 0.0) << "record " << k << " equation " << e;
        }
    }
    // .LDS record 1 (double precision) is zeros after the harmonics.
    const std::vector<double> lds = testkit::ReadRawDoubles(h.Stem + ".LDS");
    ASSERT_GE(lds.size(), static_cast<size_t>(h.EquationTotal));
    for (int32_t e = 0; e < h.EquationTotal; ++e) EXPECT_EQ(lds[static_cast<size_t>(e)], 0.0);
  }
}

// The nodal part takes the coefficient times the case's load, which holds
// the edge load too, and the pressure part adds the edge load once more:
// node 3 (nodal set and edge set) gets c (P + 2 E), node 6 (edge set only) c E.
TEST(HarmonicLoads, NodalPartCountsTheCasePressureOnceMore) {
  testkit::ModelBuilder b = HarmonicPlate(2, 0, 0);
  testkit::StoreFileWriter& itc = b.Store(".ITC", 960, 20);
  AddCurveSet(itc, 902, 9, {{{0.0f, 2.0f}}});  // cosine set 9: harmonic 0, coefficient 2
  // Replaces set 7 from HarmonicPlate, so the nodal load and the edge load share set 9.
  b.SetWord(".LOD", 3, 9, 9);
  b.SetOption("LoadCaseFlags", 1, 11001);
  b.AddPressure(2, 1, 30, {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f});
  b.SetWordFloat(".PSR", 2, 13, -40.0f);  // edge 2, direction 3 (global z)
  b.SetWord(".PSR", 2, 8, 9);             // edge 2 on set 9
  b.SetWord(".ELE", 2, 3, 1);             // the thickness of real-constant set 1
  const HarmonicPass h = RunHarmonicPass(b);
  ASSERT_EQ(h.Run.Status, 0) << h.Run.Output;
  ASSERT_EQ(h.L3.Records.size(), 1u);
  const std::vector<double> r = h.Record(0);
  const double at3 = r.at(static_cast<size_t>(h.Equation(3, 3) - 1)), at6 = r.at(static_cast<size_t>(h.Equation(6, 3) - 1));
  // If the edge load were lost, at6 would be 0 and the next check could pass on the nodal load
  // alone.
  ASSERT_NE(at6, 0.0) << "edge 2 reaches node 6";
  // With c = 2, at6 is 2 E and at3 is 2 P + 4 E, so E drops out as 2 at6. If E were -20, at6 would
  // be -40 and at3 -2080.
  EXPECT_NEAR(at3, 2.0 * -1000.0 + 2.0 * at6, 1e-3);
}

TEST(HarmonicLoads, EchoOfTheSetsAndCoefficients) {
  testkit::ModelBuilder b = HarmonicPlate(2, 0, 1);
  b.SetMasInt(5, 73, 1);
  // Set 3 joins set 7 in the same table. No load refers to it, yet the echo lists it.
  AddCurveSet(b.Store(".ITC", 960, 20), 902, 3, {{{0.0f, 0.5f}}, {{1.0f, 0.25f}}});
  const HarmonicPass h = RunHarmonicPass(b);
  ASSERT_EQ(h.Run.Status, 0) << h.Run.Output;
  const testkit::ReportText report = testkit::ReadReportLines(h.Stem + ".OUT");
  const int64_t at = testkit::FindLine(report, "A S Y M M E T R I C");
  // FindLine gives a negative index when the text is absent, and the index is used as an offset
  // below.
  ASSERT_GE(at, 0);
  // The given cosine set is printed first, then the curve of set 7 and its series: the mean 0.5
  // and 2/pi = 0.6366. Lines are compared whole, so spacing counts.
  const std::vector<std::string> expected = {
      "  A S Y M M E T R I C    L O A D   D A T A",
      "",
      "   Harmonic type:  2",
      "       = 0,  both Sine & Cosine",
      "       = 1,  Sine only",
      "       = 2,  Cosine only",
      "",
      "",
      "   Starting Harmonic =      0",
      "   Ending   Harmonic =      1",
      "",
      "",
      "    COSINE LOAD COEFF :",
      "",
      "     Set number=     3",
      "     NUMBER    COS-HARMONIC     COEFF.",
      "        1              0       0.5000E+00",
      "        2              1       0.2500E+00",
      "    ",
      "    LOAD  VS. ANGLE :",
      "",
      "     Set number=     7",
      "     NUMBER    CIRCUM.ANGLE    COEFF.",
      "        1         0.0000       0.1000E+01",
      "        2        90.0000       0.1000E+01",
      "        3        90.0000       0.0000E+00",
      "        4       180.0000       0.0000E+00",
      "",
      "   Equivalent Fourier Series for the Load Curve:",
      "          (within the requested range)",
      "",
      "     NUMBER    COS-HARMONIC     COEFF.",
      "        1              0       0.5000E+00",
      "        2              1       0.6366E+00",
  };
  ASSERT_GE(report.Lines.size(), static_cast<size_t>(at) + expected.size());
  const std::vector<std::string> got(report.Lines.begin() + at, report.Lines.begin() + at + static_cast<long>(expected.size()));
  EXPECT_EQ(got, expected);
}

// Every stop on harmonic input, each in a pass of the host program.
TEST(HarmonicLoads, BadHarmonicInputStopsTheRun) {
  struct StopCase {
    const char* Name;
    int32_t Kind, First, Last;
    // Adds the faulty set beside the valid set 7 of HarmonicPlate; cases whose fault lies in the
    // .MAS fields pass none.
    std::function<void(testkit::StoreFileWriter&)> Sets;
    const char* Message;
  };
  const auto none = [](testkit::StoreFileWriter&) {};
  const std::vector<StopCase> cases = {
      {"harmonic type 3", 3, 0, 1, none, "HarmonicTypeOption (.MAS record 16 field 2), is 3"},
      {"negative first harmonic", 2, -1, 1, none, "The number of harmonics is out of range."},
      {"last below first", 2, 3, 2, none, "The number of harmonics is out of range."},
      {"1001 harmonics", 2, 0, 1000, none, "The number of harmonics is out of range."},
      {"sine set of 201 points", 1, 0, 1, [](testkit::StoreFileWriter& itc) { AddCurveSet(itc, 852, 2, {}, 201); },
       "A sine load set has more than 200 points."},
      {"negative angle, cosine", 2, 0, 1,
       [](testkit::StoreFileWriter& itc) { AddCurveSet(itc, 804, 2, {{{-10.0f, 1.0f}}, {{20.0f, 1.0f}}}); },
       "An angle of a cosine load set is negative."},
      {"negative angle, sine", 1, 0, 1,
       [](testkit::StoreFileWriter& itc) { AddCurveSet(itc, 804, 2, {{{-10.0f, 1.0f}}, {{20.0f, 1.0f}}}); },
       "An angle of a sine load set is negative."},
      {"angle above 180, both", 0, 0, 1,
       [](testkit::StoreFileWriter& itc) { AddCurveSet(itc, 804, 2, {{{0.0f, 1.0f}}, {{190.0f, 1.0f}}}); },
       "An angle of a harmonic load set is out of range."},
      {"angle above 180, cosine", 2, 0, 1,
       [](testkit::StoreFileWriter& itc) { AddCurveSet(itc, 804, 2, {{{0.0f, 1.0f}}, {{190.0f, 1.0f}}}); },
       "An angle of a harmonic load set is out of range."},
      {"set number 51", 2, 0, 1, [](testkit::StoreFileWriter& itc) { AddCurveSet(itc, 806, 51, {{{0.0f, 1.0f}}}); },
       ".ITC column 806 has set number 51"},
      {"cosine set of 1001 rows", 2, 0, 1, [](testkit::StoreFileWriter& itc) { AddCurveSet(itc, 904, 2, {}, 1001); },
       ".ITC column 904 has 1001 rows"},
      {"angle set of 201 points", 2, 0, 1, [](testkit::StoreFileWriter& itc) { AddCurveSet(itc, 804, 2, {}, 201); },
       ".ITC column 804 has 201 points"},
      {"26th set of the cosine table", 0, 0, 1,
       [](testkit::StoreFileWriter& itc) {
         // Sets 11 .. 35 at columns 902 .. 950 take 25 places in the cosine table, so the curve at
         // column 802 becomes the 26th.
         for (int32_t j = 1; j <= 25; ++j) AddCurveSet(itc, 900 + 2 * j, 10 + j, {{{0.0f, 1.0f}}});
       },
       ".ITC column 802 is the 26th set of the cosine coefficient table"},
      {"decreasing angles", 2, 0, 1,
       [](testkit::StoreFileWriter& itc) {
         // Only a decrease stops the run; equal neighbouring angles are the steps used in the
         // other tests.
         AddCurveSet(itc, 804, 2, {{{0.0f, 1.0f}}, {{90.0f, 1.0f}}, {{80.0f, 1.0f}}});
       },
       ".ITC column 804 has angle 80"},
  };
  for (const StopCase& c : cases) {
    SCOPED_TRACE(c.Name);
    testkit::ModelBuilder b = HarmonicPlate(c.Kind, c.First, c.Last);
    c.Sets(b.Store(".ITC", 960, 20));
    const HarmonicPass h = RunHarmonicPass(b);
    EXPECT_EQ(h.Run.Status, 1) << h.Run.Output;
    // The message is searched as a part of the output, so text around it may change without
    // breaking the case.
    EXPECT_NE(h.Run.Output.find(c.Message), std::string::npos) << h.Run.Output;
    // The log file must exist even though the run stopped.
    EXPECT_TRUE(std::filesystem::exists(h.Stem + ".LOG"));
  }
}

}  // namespace
