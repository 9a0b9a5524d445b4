// Nonlinear passes of the host program: the raw .IDA and the .LDT records of
// the prescribed displacements read back with the test kit's readers and
// compared byte for byte with files written here from numbers worked out by
// hand; the renumbered twin writes the same per-curve records.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "support/host_process.h"
#include "support/problem_folder.h"
#include "testkit/model_builder.h"
#include "testkit/output_readers.h"

namespace {

using testkit::ModelBuilder;

constexpr int32_t kTruss3d = 8;

// n TRUSS3D nodes on the x axis, kind 4, time curves 1 .. 9 defined.
ModelBuilder TrussChain(int32_t n) {
  ModelBuilder b;
  for (int32_t i = 1; i <= n; ++i) b.AddNode(i, i - 1.0, 0.0, 0.0);
  b.AddGroup(1, kTruss3d);
  b.AddMaterial(1, 2.0e11f, 0.3f, 7800.0f);
  b.AddRealConstants(1, {0.01f});
  ModelBuilder::ElementSets sets;
  sets.RealSet = 1;
  for (int32_t i = 1; i < n; ++i) b.AddElement(i, 1, {i, i + 1}, sets);
  for (int32_t t = 1; t <= 9; ++t) b.AddTimeCurve(t, {{0.0f, 0.0f}, {1.0f, 1.0f}});
  b.SetOption("AnalysisTypeOption", 4);
  return b;
}

template <class T>
std::vector<uint8_t> Bytes(const std::vector<T>& values) {
  std::vector<uint8_t> b(sizeof(T) * values.size());
  if (!b.empty()) std::memcpy(b.data(), values.data(), b.size());
  return b;
}

// .LDT record 3: the six counts, the curves marked, the last two counts.
std::vector<uint8_t> CountRecord(const std::array<int32_t, 6>& first, const std::vector<int32_t>& curves,
                                 const std::array<int32_t, 2>& last) {
  std::vector<int32_t> w(first.begin(), first.end());
  std::vector<int32_t> table(100, 0);
  for (const int32_t t : curves) table[static_cast<size_t>(t - 1)] = t;
  w.insert(w.end(), table.begin(), table.end());
  w.insert(w.end(), last.begin(), last.end());
  return Bytes(w);
}

struct PassFiles {
  int status = -1;
  std::string output;
  std::vector<uint8_t> Ida;
  testkit::SequentialFile Ldt;
};

PassFiles RunPass(const ModelBuilder& b, const std::string& name) {
  PassFiles f;
  testsupport::WorkingFolder folder(name);
  const std::string stem = folder / "NL";
  if (!b.Write(stem)) return f;
  testsupport::HostRunOptions options;
  options.workdir = folder.path.string();
  const testsupport::HostRun run = testsupport::RunHostProgram({"0", stem}, options);
  f.status = run.status;
  f.output = run.output;
  f.Ida = testkit::ReadFileBytes(stem + ".IDA");
  f.Ldt = testkit::ReadSequentialFile(stem + ".LDT");
  return f;
}

// The hand files written beside the pass's and read back the same way.
void ExpectFilesAsByHand(const PassFiles& f, const std::vector<int32_t>& ida, int32_t equationTotal,
                         const std::vector<std::vector<uint8_t>>& fromRecord3) {
  testsupport::WorkingFolder hand("nl-hand");
  const std::string ldt = hand / "HAND.LDT";
  ASSERT_TRUE(testkit::WriteSequentialFile(ldt, fromRecord3));
  const testkit::SequentialFile expected = testkit::ReadSequentialFile(ldt);
  EXPECT_EQ(f.Ida, Bytes(ida));
  ASSERT_TRUE(f.Ldt.Exists);
  ASSERT_EQ(f.Ldt.Error, "");
  ASSERT_EQ(f.Ldt.Records.size(), 2 + expected.Records.size());
  EXPECT_EQ(testkit::ValuesOf<int32_t>(f.Ldt.Records[0]).at(0), equationTotal);
  for (size_t i = 0; i < expected.Records.size(); ++i)
    EXPECT_EQ(f.Ldt.Records[2 + i], expected.Records[i]) << ".LDT record " << 3 + i;
}

// Node 1 fixed; node 2 fixed with DOF 3 = 0.01 on curve 5; node 3 free.
ModelBuilder ThreeTrussNodes(bool keep) {
  ModelBuilder b = TrussChain(3);
  b.AddRestraint(1, 111);
  b.AddRestraint(2, 111, {0.0f, 0.0f, 0.01f});
  b.SetRestraintCurves(2, {0, 0, 5, 0, 0, 0});
  if (keep) b.SetOption("SolverFileModeOption", 1);
  return b;
}

TEST(NonlinearPass, ThreeTrussNodesWriteTheirNumbersAndOneRecordOfCurve5) {
  {
    SCOPED_TRACE("keep flag off");
    const PassFiles f = RunPass(ThreeTrussNodes(false), "nl-three");
    ASSERT_EQ(f.status, 0) << f.output;
    ExpectFilesAsByHand(f, {0, 0, 0, 0, 0, 0, 0, 0, -1, 0, 0, 0, 2, 3, 4, 0, 0, 0}, 4,
                        {CountRecord({0, 0, 0, 1, 0, 0}, {5}, {0, 0}), Bytes(std::vector<float>{0.01f})});
  }
  {
    SCOPED_TRACE("keep flag on");
    const PassFiles f = RunPass(ThreeTrussNodes(true), "nl-three-kept");
    ASSERT_EQ(f.status, 0) << f.output;
    ExpectFilesAsByHand(f, {-1, -2, -3, 0, 0, 0, -4, -5, -6, 0, 0, 0, 7, 8, 9, 0, 0, 0}, 9,
                        {CountRecord({5, 0, 0, 6, 0, 0}, {5}, {6, 0}),
                         Bytes(std::vector<float>{0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.01f})});
  }
}

TEST(NonlinearPass, PerCurveRecordsHoldTheValuesOfTheirCurve) {
  {
    // Node 4 DOF 1 = 0.5 on curve 3, node 9 DOF 2 = -1.0 on curve 7.
    SCOPED_TRACE("curves 3 and 7");
    ModelBuilder b = TrussChain(9);
    b.AddRestraint(4, 1, {0.5f});
    b.SetRestraintCurves(4, {3, 0, 0, 0, 0, 0});
    b.AddRestraint(9, 10, {0.0f, -1.0f});
    b.SetRestraintCurves(9, {0, 7, 0, 0, 0, 0});
    const PassFiles f = RunPass(b, "nl-two-curves");
    ASSERT_EQ(f.status, 0) << f.output;
    std::vector<int32_t> ida;
    for (int32_t n = 1, e = 0; n <= 9; ++n)
      for (int32_t k = 1; k <= 6; ++k) {
        const bool numbered = k <= 3;
        if (numbered) ++e;
        ida.push_back(!numbered ? 0 : (n == 4 && k == 1) || (n == 9 && k == 2) ? -e : e);
      }
    ExpectFilesAsByHand(f, ida, 27,
                        {CountRecord({0, 0, 0, 2, 0, 0}, {3, 7}, {0, 0}), Bytes(std::vector<float>{0.5f, 0.0f}),
                         Bytes(std::vector<float>{0.0f, -1.0f})});
  }
  {
    // Node 2 in local system 2 on curve 3 takes no position (its triad is
    // numbered 888, positive); node 3 global on curve 3 takes the only one.
    SCOPED_TRACE("local-system node");
    ModelBuilder b = TrussChain(3);
    b.AddCoordinateSystem(2, 1, {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0});
    b.AddRestraint(2, 1, {0.2f}, 2);
    b.SetRestraintCurves(2, {3, 0, 0, 0, 0, 0});
    b.AddRestraint(3, 100, {0.0f, 0.0f, 0.3f});
    b.SetRestraintCurves(3, {0, 0, 3, 0, 0, 0});
    const PassFiles f = RunPass(b, "nl-local");
    ASSERT_EQ(f.status, 0) << f.output;
    ExpectFilesAsByHand(f, {1, 2, 3, 0, 0, 0, 4, 5, 6, 0, 0, 0, 7, 8, -9, 0, 0, 0}, 9,
                        {CountRecord({0, 0, 0, 1, 1, 0}, {3}, {0, 1}), Bytes(std::vector<float>{0.3f})});
  }
}

// A time curve outside 1 .. 100 is named in the report and the pass goes on
// with the DOF restrained at 0.
TEST(NonlinearPass, ABadTimeCurveIsNamedInTheReport) {
  ModelBuilder b = TrussChain(3);
  b.AddRestraint(2, 100, {0.0f, 0.0f, 0.01f});
  b.SetRestraintCurves(2, {0, 0, 101, 0, 0, 0});
  testsupport::WorkingFolder folder("nl-bad-curve");
  const std::string stem = folder / "NL";
  ASSERT_TRUE(b.Write(stem));
  testsupport::HostRunOptions options;
  options.workdir = folder.path.string();
  const testsupport::HostRun run = testsupport::RunHostProgram({"0", stem}, options);
  ASSERT_EQ(run.status, 0) << run.output;
  const testkit::ReportText report = testkit::ReadReportLines(stem + ".OUT");
  EXPECT_GE(testkit::FindLine(report, "***ERROR Node        2, DOF 3, restraint set 1: time curve        101 is not 1 to 100"), 0);
  EXPECT_GE(testkit::FindLine(report, "***ERROR Node        2, DOF 3: prescribed value  1.00000E-02 has no time curve"), 0);
  EXPECT_EQ(testkit::ValuesOf<int32_t>(testkit::ReadFileBytes(stem + ".IDA")),
            (std::vector<int32_t>{1, 2, 3, 0, 0, 0, 4, 5, 0, 0, 0, 0, 6, 7, 8, 0, 0, 0}));
  const testkit::SequentialFile ldt = testkit::ReadSequentialFile(stem + ".LDT");
  EXPECT_EQ(ldt.Records.size(), 3u) << "no per-curve record";
}

// With the load vectors printed, the records' values are echoed per curve:
// node 2's DOF 3 under curve 5.
TEST(NonlinearPass, PrintedLoadVectorsEchoThePrescribedDisplacements) {
  ModelBuilder b = ThreeTrussNodes(false);
  b.SetOption("PrintLoadVectorsOption", 1);
  testsupport::WorkingFolder folder("nl-print");
  const std::string stem = folder / "NL";
  ASSERT_TRUE(b.Write(stem));
  testsupport::HostRunOptions options;
  options.workdir = folder.path.string();
  const testsupport::HostRun run = testsupport::RunHostProgram({"0", stem}, options);
  ASSERT_EQ(run.status, 0) << run.output;
  const testkit::ReportText report = testkit::ReadReportLines(stem + ".OUT");
  const int64_t title = testkit::FindLine(report, "Prescribed displacements for time curve #  5");
  ASSERT_GE(title, 0);
  const int64_t line = testkit::FindLine(report, "        2 ", static_cast<size_t>(title));
  ASSERT_GE(line, 0);
  EXPECT_NE(report.Lines[static_cast<size_t>(line)].find("0.1000E-01"), std::string::npos)
      << report.Lines[static_cast<size_t>(line)];
  EXPECT_EQ(testkit::ReadSequentialFile(stem + ".LDT").Records.size(), 4u);
}

// Twelve global DOFs on curves 1, 2 and 3: six .LDT records, the last three
// of 48 bytes; the renumbered twin writes the same ones.
TEST(NonlinearPass, ThreeCurvesOfTwelveValuesAndTheRenumberedTwin) {
  auto model = [](bool renumber) {
    // The bars run along the path 1, 6, 2, 5, 3, 4, so that the renumbering
    // has an order to change.
    ModelBuilder b = TrussChain(6);
    const int32_t path[6] = {1, 6, 2, 5, 3, 4};
    ModelBuilder::ElementSets sets;
    sets.RealSet = 1;
    for (int32_t i = 0; i < 5; ++i) b.AddElement(i + 1, 1, {path[i], path[i + 1]}, sets);
    const std::array<std::array<int32_t, 6>, 4> curves = {
        {{1, 1, 1, 0, 0, 0}, {2, 2, 2, 0, 0, 0}, {3, 3, 3, 0, 0, 0}, {1, 2, 3, 0, 0, 0}}};
    for (int32_t n = 1; n <= 4; ++n) {
      const float v = 0.1f * static_cast<float>(n);
      b.AddRestraint(n, 111, {v, -v, 2 * v});
      b.SetRestraintCurves(n, curves[static_cast<size_t>(n - 1)]);
    }
    if (renumber) {
      b.SetOption("RenumberRequestOption", 1);
      b.SetOption("NonlinearNumberingOption", 1);
    }
    return b;
  };
  const PassFiles plain = RunPass(model(false), "nl-twelve");
  ASSERT_EQ(plain.status, 0) << plain.output;
  ASSERT_EQ(plain.Ldt.Records.size(), 6u);
  std::vector<std::vector<float>> records;
  for (size_t i = 3; i < 6; ++i) {
    EXPECT_EQ(plain.Ldt.Records[i].size(), 48u);
    records.push_back(testkit::ValuesOf<float>(plain.Ldt.Records[i]));
  }
  // Position j of node n, DOF k is nonzero in the record of its curve only.
  const std::array<std::array<int32_t, 3>, 4> curveOf = {{{1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {1, 2, 3}}};
  for (int32_t n = 1; n <= 4; ++n)
    for (int32_t k = 1; k <= 3; ++k) {
      const size_t j = static_cast<size_t>(3 * (n - 1) + k - 1);
      const float v = 0.1f * static_cast<float>(n) * (k == 1 ? 1.0f : k == 2 ? -1.0f : 2.0f);
      for (int32_t t = 1; t <= 3; ++t)
        EXPECT_EQ(records[static_cast<size_t>(t - 1)][j], curveOf[static_cast<size_t>(n - 1)][static_cast<size_t>(k - 1)] == t ? v : 0.0f)
            << "node " << n << " DOF " << k << " curve " << t;
    }
  const PassFiles twin = RunPass(model(true), "nl-twelve-twin");
  ASSERT_EQ(twin.status, 0) << twin.output;
  ASSERT_EQ(twin.Ldt.Records.size(), 6u);
  for (size_t i = 2; i < 6; ++i) EXPECT_EQ(twin.Ldt.Records[i], plain.Ldt.Records[i]) << ".LDT record " << i + 1;
  // The twin's slots are a numbering of the same DOFs: the same signs.
  ASSERT_EQ(twin.Ida.size(), plain.Ida.size());
  const std::vector<int32_t> a = testkit::ValuesOf<int32_t>(plain.Ida), b = testkit::ValuesOf<int32_t>(twin.Ida);
  for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ((a[i] > 0) - (a[i] < 0), (b[i] > 0) - (b[i] < 0)) << i;
  EXPECT_NE(a, b) << "the twin is numbered in another order";
}

}  // namespace
