// Load vectors per time curve of nonlinear passes (single-precision .LDS
// records addressed by the raw .IDA), per optimization case, and the nodal
// temperatures per curve in .NTP, each from a pass of the host program.
#include <cmath>
#include <numbers>

#include "curveloads/curve_fixture.h"

namespace {

using curvetest::Pass;
using curvetest::Plate;
using curvetest::RunPass;
using curvetest::SetFaceCurve;
using curvetest::SetNodalCurves;

constexpr int32_t kNodes = 6;

// The z component of the right-hand normal of element e's node order.
double NormalZ(const testkit::ModelBuilder& b, int32_t e) {
  const std::vector<int32_t> n = b.ElementNodes(e);
  const auto p = [&](size_t k) { return b.NodeCoordinates(n[k]); };
  const double ax = p(1)[0] - p(0)[0], ay = p(1)[1] - p(0)[1];
  const double bx = p(2)[0] - p(1)[0], by = p(2)[1] - p(1)[1];
  return ax * by - ay * bx > 0 ? 1.0 : -1.0;
}

// Curves 2 and 5 defined; node 3 loaded on curve 2, node 6 on curve 5,
// normal pressure on element 2 on curve 5: records nodal 2, nodal 5, pressure
// 2 (zero), pressure 5; together the nodal records hold every nodal load.
TEST(TimeCurveLoads, NodalThenPressureVectorsOfTheDefinedCurves) {
  testkit::ModelBuilder b = Plate(4);
  b.AddTimeCurve(2, {{{0.0f, 0.0f}}, {{1.0f, 1.0f}}});
  b.AddTimeCurve(5, {{{0.0f, 0.0f}}, {{1.0f, 2.0f}}});
  b.AddNodalLoad(3, 1, 100, {0.0f, 0.0f, -1000.0f});
  SetNodalCurves(b, 3, {2, 2, 2, 2, 2, 2});
  b.AddNodalLoad(6, 1, 11, {50.0f, -20.0f});
  SetNodalCurves(b, 6, {5, 5, 5, 5, 5, 5});
  const float q = 10.0f;
  b.AddPressure(2, 1, 40000, {0.0f, 0.0f, 0.0f, 0.0f, q, 0.0f, 0.0f});
  SetFaceCurve(b, 2, 5, 5);
  const Pass p = RunPass(b, "curves");
  ASSERT_EQ(p.Run.Status, 0) << p.Run.Output;
  ASSERT_GT(p.EquationTotal, 0);
  EXPECT_EQ(p.LoadVectorCount(), 4);
  ASSERT_EQ(p.Lds.size(), static_cast<size_t>(4 * p.EquationTotal));

  const std::vector<float> nodal2 = p.Record(1), nodal5 = p.Record(2), pressure2 = p.Record(3),
                           pressure5 = p.Record(4);
  EXPECT_FLOAT_EQ(p.Load(nodal2, 3, 3), -1000.0f);
  EXPECT_DOUBLE_EQ(p.DofSum(nodal2, 1, kNodes) + p.DofSum(nodal2, 2, kNodes), 0.0);
  EXPECT_FLOAT_EQ(p.Load(nodal5, 6, 1), 50.0f);
  EXPECT_FLOAT_EQ(p.Load(nodal5, 6, 2), -20.0f);
  EXPECT_DOUBLE_EQ(p.DofSum(nodal5, 3, kNodes), 0.0);
  // The two nodal records hold every nodal load of .LOD, once.
  for (int32_t dof = 1; dof <= 3; ++dof) {
    const double expected[4] = {0.0, 50.0, -20.0, -1000.0};
    EXPECT_DOUBLE_EQ(p.DofSum(nodal2, dof, kNodes) + p.DofSum(nodal5, dof, kNodes), expected[dof]) << dof;
  }
  for (float v : pressure2) EXPECT_EQ(v, 0.0f);
  // Pressure q on the 1 x 1 face acts along -n: the loads sum to -q A n.
  EXPECT_NEAR(p.DofSum(pressure5, 3, kNodes), -q * 1.0 * NormalZ(b, 2), 1e-4);
  EXPECT_NEAR(p.DofSum(pressure5, 1, kNodes), 0.0, 1e-5);
  for (int32_t n : {1, 4}) EXPECT_EQ(p.Load(pressure5, n, 3), 0.0f) << "element 1 carries no pressure";
  // .LDT record 2: one loaded shell face.
  ASSERT_GE(p.Ldt.Records.size(), 2u);
  EXPECT_EQ(testkit::ValuesOf<int32_t>(p.Ldt.Records[1]), (std::vector<int32_t>{0, 0, 0, 1, 0}));
}

// Single-curve mode (arc length with a single load) without any defined
// curve: curve 1 takes the loads and faces of curve words 0 and 1, not 3.
TEST(TimeCurveLoads, SingleCurveModeTakesCurveZeroIntoCurveOne) {
  testkit::ModelBuilder b = Plate(4);
  b.SetMasInt(3, 38, 0);
  b.AddNodalLoad(2, 1, 100, {0.0f, 0.0f, -1.0f});   // curve words 0
  b.AddNodalLoad(3, 1, 100, {0.0f, 0.0f, -10.0f});
  SetNodalCurves(b, 3, {1, 1, 1, 1, 1, 1});
  b.AddNodalLoad(5, 1, 100, {0.0f, 0.0f, -100.0f});
  SetNodalCurves(b, 5, {3, 3, 3, 3, 3, 3});
  b.AddPressure(1, 1, 40000, {0.0f, 0.0f, 0.0f, 0.0f, 2.0f, 0.0f, 0.0f});  // curve word 0
  b.AddPressure(2, 1, 40000, {0.0f, 0.0f, 0.0f, 0.0f, 3.0f, 0.0f, 0.0f});
  SetFaceCurve(b, 2, 5, 3);
  const Pass p = RunPass(b, "single");
  ASSERT_EQ(p.Run.Status, 0) << p.Run.Output;
  EXPECT_EQ(p.LoadVectorCount(), 2);
  const std::vector<float> nodal = p.Record(1), pressure = p.Record(2);
  EXPECT_FLOAT_EQ(p.Load(nodal, 2, 3), -1.0f);
  EXPECT_FLOAT_EQ(p.Load(nodal, 3, 3), -10.0f);
  EXPECT_EQ(p.Load(nodal, 5, 3), 0.0f);
  // Element 1's free corners (nodes 1 and 4 are fixed) carry part of its
  // load along -n; element 2's own nodes nothing.
  EXPECT_LT((p.Load(pressure, 2, 3) + p.Load(pressure, 5, 3)) * NormalZ(b, 1), -0.5);
  for (int32_t n : {3, 6}) EXPECT_EQ(p.Load(pressure, n, 3), 0.0f) << "element 2 is on curve 3";
}

// A load in a rotated system with curve words 2 on Fx and 3 on Fy: each
// record takes only its own component, turned to global axes.
TEST(TimeCurveLoads, RotatedLoadSplitsByCurveWordBeforeTheTurn) {
  testkit::ModelBuilder b = Plate(4);
  b.AddTimeCurve(2, {{{0.0f, 0.0f}}, {{1.0f, 1.0f}}});
  b.AddTimeCurve(3, {{{0.0f, 0.0f}}, {{1.0f, 1.0f}}});
  const double c = std::cos(std::numbers::pi / 6), s = std::sin(std::numbers::pi / 6);
  b.AddCoordinateSystem(1, 1, {c, s, 0.0, -s, c, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0});
  b.AddNodalLoad(6, 1, 11, {100.0f, 200.0f}, 1);
  SetNodalCurves(b, 6, {2, 3, 2, 2, 2, 2});
  const Pass p = RunPass(b, "rotated");
  ASSERT_EQ(p.Run.Status, 0) << p.Run.Output;
  ASSERT_EQ(p.LoadVectorCount(), 2);
  const std::vector<float> r2 = p.Record(1), r3 = p.Record(2);
  const double x2 = p.Load(r2, 6, 1), y2 = p.Load(r2, 6, 2), x3 = p.Load(r3, 6, 1), y3 = p.Load(r3, 6, 2);
  EXPECT_NEAR(std::hypot(x2, y2), 100.0, 1e-3);
  EXPECT_NEAR(std::hypot(x3, y3), 200.0, 1e-3);
  EXPECT_NEAR(x2 * x3 + y2 * y3, 0.0, 1e-1) << "the two local axes stay at right angles";
  EXPECT_GT(std::abs(y2), 10.0) << "the curve-2 component is turned out of the x axis";
  EXPECT_EQ(p.Load(r2, 6, 3), 0.0f);
}

// Optimization: case 1 nodal loads only, case 2 nodal and face loads, case
// 3 face loads only; each record is its nodal part plus its face part, and
// .LDT carries the descriptors.
TEST(OptimizationLoads, EachCaseHoldsItsNodalAndFaceParts) {
  testkit::ModelBuilder b = Plate(5);
  // The optimization input: the thickness of element 1 as design variable,
  // UZ of node 3 as constraint and objective.
  testkit::StoreFileWriter& dva = b.Store(".DVA", 30, 10);
  dva.SetInts(1, 2, {1, 2});
  dva.SetInt(1, 9, 1);
  dva.SetFloat(1, 15, 0.001f);
  dva.SetFloat(1, 21, 0.1f);
  testkit::StoreFileWriter& onc = b.Store(".ONC", 30, 10);
  onc.SetInts(1, 1, {3, 100, 0});
  onc.SetFloats(1, 12, {-0.01f, 0.01f});
  onc.SetInt(1, 14, 1);
  b.SetMasInt(13, 11, 4);
  b.SetMasInt(13, 12, 3);
  b.SetMasInt(13, 13, 3);
  const int32_t flags[3] = {1001, 11001, 10001};
  for (int32_t lc = 1; lc <= 3; ++lc) {
    b.SetOption("LoadCaseFlags", lc, flags[lc - 1]);
    b.AddNodalLoad(3, lc, 100, {0.0f, 0.0f, -100.0f * static_cast<float>(lc)});
    b.AddPressure(2, lc, 40000, {0.0f, 0.0f, 0.0f, 0.0f, static_cast<float>(lc), 0.0f, 0.0f});
  }
  const Pass p = RunPass(b, "optimization");
  ASSERT_EQ(p.Run.Status, 0) << p.Run.Output;
  ASSERT_EQ(p.LoadVectorCount(), 3);
  const double n = NormalZ(b, 2);
  const double expectedSums[3] = {-100.0, -200.0 - 2.0 * n, -3.0 * n};
  for (int32_t q = 1; q <= 3; ++q) {
    const std::vector<float> r = p.Record(q);
    EXPECT_NEAR(p.DofSum(r, 3, kNodes), expectedSums[q - 1], 1e-3) << "case " << q;
  }
  // Case 3 is the face part of pressure 3 alone; case 2 its nodal load plus
  // two thirds of it.
  for (int32_t node = 1; node <= kNodes; ++node) {
    const double face = p.Load(p.Record(3), node, 3) / 3.0;
    EXPECT_NEAR(p.Load(p.Record(2), node, 3), (node == 3 ? -200.0 : 0.0) + 2.0 * face, 1e-4) << node;
    EXPECT_NEAR(p.Load(p.Record(1), node, 3), node == 3 ? -100.0 : 0.0, 1e-6) << node;
  }
  const std::vector<int32_t> head = testkit::ValuesOf<int32_t>(p.Ldt.Records.at(0));
  ASSERT_GE(head.size(), 7u);
  EXPECT_EQ(head[4], 1001);
  EXPECT_EQ(head[5], 11001);
  EXPECT_EQ(head[6], 10001);
  const testkit::ReportText report = testkit::ReadReportLines(p.Stem + ".OUT");
  EXPECT_GE(testkit::FindLine(report, "     Nodal Loads in Load Case:  2"), 0);
  EXPECT_LT(testkit::FindLine(report, "     Nodal Loads in Load Case:  3"), 0);
  EXPECT_LT(testkit::FindLine(report, "Equivalent Nodal loads due to Pressure in Load Case:  1"), 0);
  EXPECT_GE(testkit::FindLine(report, "Equivalent Nodal loads due to Pressure in Load Case:  3"), 0);
}

// Temperatures per built curve: node 2 on curve 2; node 5 with 0.0 on curve
// word 0 does not make curve 1 carry temperatures, on curve word 1 it does.
TEST(TimeCurveTemperatures, ARecordPerBuiltCurveAndCurvesThatCarryTemperatures) {
  for (const int32_t word : {0, 1}) {
    SCOPED_TRACE(word);
    testkit::ModelBuilder b = Plate(4);
    b.SetMasInt(7, 51, 1);
    b.AddTimeCurve(1, {{{0.0f, 0.0f}}, {{1.0f, 1.0f}}});
    b.AddTimeCurve(2, {{{0.0f, 0.0f}}, {{1.0f, 1.0f}}});
    b.AddNodalLoad(2, 1, 1000000, {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 50.0f});
    b.SetWord(".LOD", 2, 20, 2);
    b.AddNodalLoad(5, 1, 1000000, {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f});
    b.SetWord(".LOD", 5, 20, word);
    const Pass p = RunPass(b, "temperatures");
    ASSERT_EQ(p.Run.Status, 0) << p.Run.Output;
    const std::vector<int32_t> head = testkit::ValuesOf<int32_t>(p.Ldt.Records.at(0));
    EXPECT_EQ(head.at(2), 2) << ".NTP records";
    EXPECT_EQ(head.at(3), word == 0 ? 1 : 2) << "curves with temperatures";
    const std::vector<float> ntp = testkit::ReadRawFloats(p.Stem + ".NTP");
    ASSERT_EQ(ntp.size(), 2u * kNodes);
    for (int32_t n = 1; n <= kNodes; ++n) {
      EXPECT_EQ(ntp[static_cast<size_t>(n - 1)], 0.0f) << "curve 1 node " << n;
      EXPECT_EQ(ntp[static_cast<size_t>(kNodes + n - 1)], n == 2 ? 50.0f : 0.0f) << "curve 2 node " << n;
    }
  }
}

}  // namespace

namespace {

// A dynamic-response pass on the numbering of a frequency pass (.IDA long
// form beside the model): the pressure vectors of the sets that .DYN selects
// for its ResponseKind, and no nodal vectors.
struct ResponseSet {
  int32_t Set, Present, A, B, C;
};

Pass RunResponsePass(int32_t responseKind, const std::vector<ResponseSet>& sets, int32_t faceCurve) {
  testkit::ModelBuilder b = Plate(3);
  b.AddNodalLoad(3, 1, 100, {0.0f, 0.0f, -1000.0f});
  b.AddPressure(2, 1, 40000, {0.0f, 0.0f, 0.0f, 0.0f, 4.0f, 0.0f, 0.0f});
  SetFaceCurve(b, 2, 5, faceCurve);
  testkit::StoreFileWriter& dyn = b.Store(".DYN", 32, 1000);
  dyn.SetInt(1, 2, responseKind);
  for (const ResponseSet& s : sets) {
    dyn.SetInt(250 + s.Set, 1, s.Present);
    dyn.SetInt(250 + s.Set, 2, s.A);
    dyn.SetInt(250 + s.Set, 3, s.B);
    dyn.SetInt(250 + s.Set, 5, s.C);
  }
  std::vector<std::array<int32_t, 6>> numbers(kNodes);
  int32_t e = 0;
  for (int32_t n = 1; n <= kNodes; ++n)
    if (n != 1 && n != 4)
      for (int32_t& v : numbers[static_cast<size_t>(n - 1)]) v = ++e;
  const std::string dir = testsupport::MakeScratchDir("response");
  Pass p;
  p.Stem = dir + "/CURVE";
  if (!b.Write(p.Stem) || !testkit::WriteSequentialFile(p.Stem + ".IDA", testkit::LongFormIdaRecords(e, numbers)))
    return p;
  p.Run = curvetest::RunHost(p.Stem);
  p.Lds = testkit::ReadRawFloats(p.Stem + ".LDS");
  p.Ldt = testkit::ReadSequentialFile(p.Stem + ".LDT");
  p.EquationTotal = e;
  for (int32_t n = 1; n <= kNodes; ++n)
    for (int32_t v : numbers[static_cast<size_t>(n - 1)]) p.Ida.push_back(v);
  return p;
}

TEST(ResponseLoads, SetsBuiltByResponseKindAndSelection) {
  // Sets 1 .. 5: a = 1; a = 0; b = 1; c = 1; not present.
  const std::vector<ResponseSet> sets = {
      {1, 1, 1, 0, 2}, {2, 1, 0, 0, 2}, {3, 1, 0, 1, 2}, {4, 1, 0, 0, 1}, {5, 0, 0, 0, 2}};
  struct Case {
    int32_t Kind;
    std::vector<int32_t> Built;
  };
  for (const Case& c : std::vector<Case>{{1, {1, 2}}, {2, {2}}, {4, {1}}, {5, {1}}}) {
    SCOPED_TRACE(testing::Message() << "ResponseKind " << c.Kind);
    const Pass p = RunResponsePass(c.Kind, sets, 2);
    ASSERT_EQ(p.Run.Status, 0) << p.Run.Output;
    EXPECT_EQ(p.LoadVectorCount(), static_cast<int32_t>(c.Built.size()));
    ASSERT_EQ(p.Lds.size(), c.Built.size() * static_cast<size_t>(p.EquationTotal));
    EXPECT_EQ(p.Ldt.Records.size(), 1u);
    const testkit::ReportText report = testkit::ReadReportLines(p.Stem + ".OUT");
    for (int32_t set = 1; set <= 5; ++set) {
      const bool built = std::find(c.Built.begin(), c.Built.end(), set) != c.Built.end();
      EXPECT_EQ(testkit::FindLine(report, "     TIME CURVE NUMBER =    " + std::to_string(set)) >= 0, built) << set;
    }
    // The face of curve word 2 loads only the vector of set 2; no nodal vector.
    for (size_t k = 0; k < c.Built.size(); ++k) {
      const std::vector<float> r = p.Record(static_cast<int32_t>(k + 1));
      EXPECT_NEAR(p.DofSum(r, 3, kNodes), c.Built[k] == 2 ? -4.0 * NormalZ(Plate(3), 2) : 0.0, 1e-4);
    }
  }
}

// A .DYN table reaching past key 500 has sets 1 .. 1000.
TEST(ResponseLoads, TableBeyondKey500ReachesSet1000) {
  const Pass p = RunResponsePass(1, {{600, 1, 0, 0, 2}, {750, 1, 0, 0, 2}}, 600);
  ASSERT_EQ(p.Run.Status, 0) << p.Run.Output;
  EXPECT_EQ(p.LoadVectorCount(), 2);
  EXPECT_NEAR(p.DofSum(p.Record(1), 3, kNodes), -4.0 * NormalZ(Plate(3), 2), 1e-4);
  EXPECT_EQ(p.DofSum(p.Record(2), 3, kNodes), 0.0);
}

}  // namespace

namespace {

// An extra node of .SL1 (node 7 behind the plate's nodes) loaded on curve 2:
// its load counts in curve 2's record; with the coordinate-system label -1
// the run stops naming the system (2523).
TEST(TimeCurveLoads, ExtraNodeLoadsCountWithTheirOwnCurveWords) {
  for (const int32_t label : {0, -1}) {
    SCOPED_TRACE(label);
    testkit::ModelBuilder b = Plate(4);
    b.AddTimeCurve(2, {{{0.0f, 0.0f}}, {{1.0f, 1.0f}}});
    b.AddTimeCurve(3, {{{0.0f, 0.0f}}, {{1.0f, 1.0f}}});
    b.AddExtraNodeSource(1, 3, {3.0f, 0.0f, 0.0f}, 1, 100, label, 2, {0.0f, 0.0f, 5.0f}, 1);
    b.AddLinkedNodes(1, {3}, 0, 1, 0);
    const Pass p = RunPass(b, "extra");
    if (label == -1) {
      EXPECT_EQ(p.Run.Status, 1) << p.Run.Output;
      EXPECT_NE(p.Run.Output.find("Coordinate system -1 is not defined."), std::string::npos) << p.Run.Output;
      continue;
    }
    ASSERT_EQ(p.Run.Status, 0) << p.Run.Output;
    ASSERT_EQ(p.LoadVectorCount(), 2);
    ASSERT_GE(p.Ida.size(), 42u) << "node 7 numbered";
    EXPECT_FLOAT_EQ(p.Load(p.Record(1), 7, 3), 5.0f);
    EXPECT_EQ(p.DofSum(p.Record(2), 3, 7), 0.0) << "nothing on curve 3";
  }
}

}  // namespace

namespace {

// Two BEAM3D of length 1 along x (nodes 1 - 2 - 3, orientation node 4),
// beam face loads on element 1 (q = 1, curve 1) and element 2 (q = 2,
// curve 2): each .FRC record holds its own element's end forces only, also
// while the end-force flag stays set for every later element.
TEST(TimeCurveLoads, EndForceRecordsHoldTheirOwnElementOnly) {
  testkit::ModelBuilder b;
  b.AddNode(1, 0.0, 0.0, 0.0);
  b.AddNode(2, 1.0, 0.0, 0.0);
  b.AddNode(3, 2.0, 0.0, 0.0);
  b.AddNode(4, 0.0, 1.0, 0.0);
  b.AddGroup(1, testkit::kTypeBEAM3D);
  b.AddMaterial(1, 2.0e11f, 0.3f, 7800.0f);
  b.AddRealConstants(1, {0.01f, 1e-6f, 1e-6f, 1e-6f});
  testkit::ModelBuilder::ElementSets sets;
  sets.RealSet = 1;
  b.AddElement(1, 1, {1, 2, 4}, sets);
  b.AddElement(2, 1, {2, 3, 4}, sets);
  b.AddRestraint(1, 111111);
  b.AddRestraint(4, 111111);
  b.SetOption("AnalysisTypeOption", 4);
  b.SetOption("ControlModeOption", 2);
  b.SetMasInt(3, 38, 1);
  b.AddTimeCurve(1, {{{0.0f, 0.0f}}, {{1.0f, 1.0f}}});
  b.AddTimeCurve(2, {{{0.0f, 0.0f}}, {{1.0f, 1.0f}}});
  b.AddPressure(1, 1, 4, {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f});
  SetFaceCurve(b, 1, 1, 1);
  b.AddPressure(2, 1, 4, {2.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f});
  SetFaceCurve(b, 2, 1, 2);
  const Pass p = RunPass(b, "endforces");
  ASSERT_EQ(p.Run.Status, 0) << p.Run.Output;
  EXPECT_EQ(p.LoadVectorCount(), 2);
  const std::vector<uint8_t> frc = testkit::ReadFileBytes(p.Stem + ".FRC");
  constexpr size_t kFirst = 52 * 10, kRecord = 52;  // records from record 11 on
  ASSERT_EQ(frc.size(), kFirst + 4 * kRecord) << "one record per element and set";
  std::vector<std::vector<float>> forces;
  for (size_t k = 0; k < 4; ++k) {
    EXPECT_EQ(testkit::ValuesOf<int32_t>(frc, kFirst + k * kRecord, 1).at(0), static_cast<int32_t>(k % 2 + 1));
    forces.push_back(testkit::ValuesOf<float>(frc, kFirst + k * kRecord + 4, 12));
  }
  double norm = 0.0;
  for (size_t i = 0; i < 12; ++i) {
    norm += std::abs(forces[0][i]);
    EXPECT_EQ(forces[1][i], 0.0f) << "element 2 has no load on curve 1";
    EXPECT_EQ(forces[2][i], 0.0f) << "element 1 has no load on curve 2";
    EXPECT_NEAR(forces[3][i], 2.0f * forces[0][i], 1e-5) << "element 2 under twice element 1's load";
  }
  EXPECT_GT(norm, 0.5);
}

}  // namespace
