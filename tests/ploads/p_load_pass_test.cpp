// Whole passes through tava-host: a pressure on a TETRA10 face of a p-pass
// reaches .LDS on the equations that .IDA gives its corners, mid-side nodes
// and face entry, and its mode-node twin puts the same values into the force
// block of .CTR; the example plate prints its nodal load vector.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>
#include <vector>

#include "support/host_process.h"
#include "support/problem_folder.h"
#include "testkit/meshes.h"
#include "testkit/model_builder.h"
#include "testkit/output_readers.h"

namespace {

using testsupport::HostRun;
using testsupport::HostRunOptions;
using testsupport::RunHostProgram;

HostRunOptions In(const std::string& dir) {
  HostRunOptions o;
  o.workdir = dir;
  return o;
}

// The unit tetrahedron, its face 1 (nodes 1, 2, 3: z = 0, area 1/2, normal
// +z along its node order) under a pressure q.
testkit::ModelBuilder FaceLoadedTetra(int32_t p, bool modeNodes, float q) {
  testkit::ModelBuilder b;
  const double corners[4][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  const int edges[6][2] = {{0, 1}, {1, 2}, {2, 0}, {0, 3}, {1, 3}, {2, 3}};
  for (int n = 0; n < 4; ++n) b.AddNode(n + 1, corners[n][0], corners[n][1], corners[n][2]);
  for (int e = 0; e < 6; ++e) {
    const double* a = corners[edges[e][0]];
    const double* c = corners[edges[e][1]];
    b.AddNode(5 + e, (a[0] + c[0]) / 2, (a[1] + c[1]) / 2, (a[2] + c[2]) / 2);
  }
  b.AddGroup(1, testkit::kTypeTETRA10);
  b.AddElement(1, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  b.AddMaterial(1, 2.0e11f, 0.3f, 7800.0f);
  b.SetOption("AnalysisTypeOption", 0);
  b.SetOption("POrderOption", p);
  b.SetOption("LoadCaseFlags", 1, 10001);  // active, element loads
  if (modeNodes) {
    // Mode nodes are numbered in the passes of a p-adaptive run: here its
    // last pass, at the highest order.
    b.SetOption("StaticNumberingOption", 2);
    b.SetOption("AdaptiveMethodOption", 2);
    b.SetOption("PassPOrderOption", p);
  }
  b.AddPressure(1, 1, 4, {q, 0, 0, 0, 0, 0}, 0);
  return b;
}

// z of each mode of the face of order p per unit q A: corners 1/3, edges of
// degree 2 1/12, degree 3 0, degree 4 -1/36; face modes 1/60, 0, -1/180.
constexpr double kCorner = 1.0 / 3, kDegree2 = 1.0 / 12, kDegree4 = -1.0 / 36;
constexpr double kFaceModes[3] = {1.0 / 60, 0.0, -1.0 / 180};

TEST(PLoadPass, TetraFacePressureReachesTheEquationsOfItsModes) {
  const float q = 6.0f;
  const double qA = q * 0.5;
  for (const int32_t p : {3, 4}) {
    testsupport::WorkingFolder folder("pfaceload" + std::to_string(p));
    ASSERT_TRUE(FaceLoadedTetra(p, false, q).Write(folder / "TETRA"));
    const HostRun run = RunHostProgram({"0", "TETRA"}, In(folder.path.string()));
    ASSERT_EQ(run.status, 0) << run.output;
    const testkit::SequentialFile ida = testkit::ReadSequentialFile(folder / "TETRA.IDA");
    ASSERT_GE(ida.Records.size(), 2u) << ida.Error;
    const std::vector<int32_t> one = testkit::ValuesOf<int32_t>(ida.Records[0]);
    const int32_t total = one[0], entries = one[2];
    ASSERT_EQ(one.size(), 3 + 6 * static_cast<size_t>(entries));
    auto eq = [&](int32_t entry, int32_t j) { return one[3 + 6 * static_cast<size_t>(entry - 1) + j - 1]; };
    // The face opposite vertex 4 is face 4 of the element's face list.
    const std::vector<int32_t> two = testkit::ValuesOf<int32_t>(ida.Records[1]);
    ASSERT_GE(two.size(), 5u);
    const int32_t face = two[4];
    const std::vector<double> lds = testkit::ReadRawDoubles(folder / "TETRA.LDS");
    ASSERT_EQ(static_cast<int32_t>(lds.size()), total);
    auto at = [&](int32_t e) { return e >= 1 && e <= total ? lds[static_cast<size_t>(e - 1)] : -1e30; };
    double sum = 0.0;
    for (const double v : lds) sum += v;
    double expectedSum = 0.0;
    for (int32_t n = 1; n <= 3; ++n) {
      EXPECT_NEAR(at(eq(n, 3)), qA * kCorner, 1e-5) << "p " << p << " corner " << n;
      EXPECT_NEAR(at(eq(n, 1)), 0.0, 1e-6);
      expectedSum += qA * kCorner;
    }
    for (int32_t n = 5; n <= 7; ++n) {
      // Degrees 2 .. p of DOF 3 over the node's three DOFs.
      EXPECT_NEAR(at(eq(n, 3)), qA * kDegree2, 1e-5) << "p " << p << " node " << n;
      EXPECT_NEAR(at(eq(n, 3) + 3), 0.0, 1e-6);
      if (p == 4) {
        EXPECT_NEAR(at(eq(n, 3) + 6), qA * kDegree4, 1e-5);
      }
      expectedSum += qA * (kDegree2 + (p == 4 ? kDegree4 : 0.0));
    }
    for (int32_t m = 1; m <= (p - 1) * (p - 2) / 2; ++m) {
      EXPECT_NEAR(at(eq(face, 3) + 3 * (m - 1)), qA * kFaceModes[m - 1], 1e-5) << "p " << p << " face mode " << m;
      expectedSum += qA * kFaceModes[m - 1];
    }
    EXPECT_NEAR(sum, expectedSum, 1e-5) << p;  // nothing else is loaded
  }
}

TEST(PLoadPass, ModeNodeTwinPutsTheSameValuesIntoTheForceBlock) {
  const float q = 6.0f;
  const double qA = q * 0.5;
  for (const int32_t p : {3, 4}) {
    testsupport::WorkingFolder folder("pmodeload" + std::to_string(p));
    ASSERT_TRUE(FaceLoadedTetra(p, true, q).Write(folder / "TETRA"));
    const HostRun run = RunHostProgram({"0", "TETRA"}, In(folder.path.string()));
    ASSERT_EQ(run.status, 0) << run.output;
    const std::vector<testkit::ModeListRecord> lst = testkit::ReadModeListFile(folder / "TETRA.LST");
    ASSERT_EQ(lst.size(), 1u);
    const testkit::ModeConstraintFile ctr = testkit::ReadModeConstraintFile(folder / "TETRA.CTR");
    ASSERT_TRUE(ctr.Exists && ctr.Error.empty()) << ctr.Error;
    std::map<std::array<int32_t, 2>, double> forces;
    for (const auto& f : ctr.Forces) forces[{f.Node, f.Dof}] += f.Value;
    auto z = [&](int32_t node) { return forces.count({node, 3}) ? forces[{node, 3}] : 0.0; };
    std::map<int32_t, double> expected;
    for (int32_t n = 1; n <= 3; ++n) expected[n] = qA * kCorner;
    // Edges 1-3 of the element (mid-side nodes 5-7) lie on the face.
    for (int32_t e = 0; e < 3; ++e) {
      expected[5 + e] = qA * kDegree2;
      expected[lst[0].Level3[static_cast<size_t>(e)]] = 0.0;
      if (p == 4) expected[lst[0].Level4[static_cast<size_t>(e)]] = qA * kDegree4;
    }
    // The face opposite vertex 4: level 3 entry 6 + 4, level 4 entries 7 + 6, 8 + 6.
    expected[lst[0].Level3[9]] = qA * kFaceModes[0];
    if (p == 4) expected[lst[0].Level4[12]] = qA * kFaceModes[1], expected[lst[0].Level4[13]] = qA * kFaceModes[2];
    double sum = 0.0, expectedSum = 0.0;
    for (const auto& [node, value] : expected) {
      EXPECT_GT(node, 0);
      EXPECT_NEAR(z(node), value, 1e-5) << "p " << p << " node " << node;
      expectedSum += value;
    }
    for (const auto& f : ctr.Forces) sum += f.Value;
    EXPECT_NEAR(sum, expectedSum, 1e-5) << p;
  }
}

TEST(PLoadPass, ModeNodeTwinSpreadsAMidSideLoadOverEndsAndModeNodes) {
  // The unit tetrahedron with its mid-side nodes numbered 1 .. 6 and its
  // corners 7 .. 10: a load F on node 1 (edge 7-8) in a mode-node pass of
  // order 4 goes F/2 to each end, F/4 to node 1 and -F/4 to the edge's
  // level-4 mode node, all in .CTR.
  testsupport::WorkingFolder folder("pmodenodal");
  testkit::ModelBuilder b;
  const double corners[4][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  const int edges[6][2] = {{0, 1}, {1, 2}, {2, 0}, {0, 3}, {1, 3}, {2, 3}};
  for (int n = 0; n < 4; ++n) b.AddNode(7 + n, corners[n][0], corners[n][1], corners[n][2]);
  for (int e = 0; e < 6; ++e) {
    const double* a = corners[edges[e][0]];
    const double* c = corners[edges[e][1]];
    b.AddNode(1 + e, (a[0] + c[0]) / 2, (a[1] + c[1]) / 2, (a[2] + c[2]) / 2);
  }
  b.AddGroup(1, testkit::kTypeTETRA10);
  b.AddElement(1, 1, {7, 8, 9, 10, 1, 2, 3, 4, 5, 6});
  b.AddMaterial(1, 2.0e11f, 0.3f, 7800.0f);
  b.SetOption("AnalysisTypeOption", 0);
  b.SetOption("POrderOption", 4);
  b.SetOption("LoadCaseFlags", 1, 1001);  // active, nodal loads
  b.SetOption("StaticNumberingOption", 2);
  b.SetOption("AdaptiveMethodOption", 2);
  b.SetOption("PassPOrderOption", 4);
  const float F = 8.0f;
  b.AddNodalLoad(1, 1, 100, {0, 0, F, 0, 0, 0, 0});
  ASSERT_TRUE(b.Write(folder / "TETRA"));
  const HostRun run = RunHostProgram({"0", "TETRA"}, In(folder.path.string()));
  ASSERT_EQ(run.status, 0) << run.output;
  const std::vector<testkit::ModeListRecord> lst = testkit::ReadModeListFile(folder / "TETRA.LST");
  ASSERT_EQ(lst.size(), 1u);
  const testkit::ModeConstraintFile ctr = testkit::ReadModeConstraintFile(folder / "TETRA.CTR");
  ASSERT_TRUE(ctr.Exists && ctr.Error.empty()) << ctr.Error;
  std::map<int32_t, double> z;
  for (const auto& f : ctr.Forces) {
    EXPECT_EQ(f.Dof, 3);
    z[f.Node] += f.Value;
  }
  const std::map<int32_t, double> expected = {{7, F / 2}, {8, F / 2}, {1, F / 4}, {lst[0].Level4[0], -F / 4}};
  EXPECT_EQ(z, expected);
}

TEST(PLoadPass, ExamplePlatePrintsItsNodalLoadVector) {
  testsupport::WorkingFolder folder("ploadprint");
  testkit::ModelBuilder b;
  testkit::AddPlateExample(b);
  b.SetMasInt(5, 73, 1);
  ASSERT_TRUE(b.Write(folder / "PLATE"));
  const HostRun run = RunHostProgram({"0", "PLATE"}, In(folder.path.string()));
  ASSERT_EQ(run.status, 0) << run.output;
  const testkit::ReportText report = testkit::ReadReportLines(folder / "PLATE.OUT");
  const int64_t at = testkit::FindLine(report, "Nodal load vector corresponding to load case number =   1");
  ASSERT_GE(at, 0);
  const std::vector<std::string> expected = {
      "Nodal load vector corresponding to load case number =   1",
      std::string(57, '-'),
      "    NODE     FX          FY          FZ          MX          MY          MZ",
      "       5   0.000       0.000      -100.0       0.000       0.000       0.000    ",
      "      10   0.000       0.000      -100.0       0.000       0.000       0.000    ",
      "      15   0.000       0.000      -100.0       0.000       0.000       0.000    ",
      "Total      0.000       0.000      -300.0       0.000       0.000       0.000    ",
      "",
      "",
  };
  ASSERT_GE(report.Lines.size(), static_cast<size_t>(at) + expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(report.Lines[static_cast<size_t>(at) + i], expected[i]) << i;
  EXPECT_EQ(report.Lines[static_cast<size_t>(at) - 1], "");
}

}  // namespace
