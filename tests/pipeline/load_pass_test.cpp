// Whole passes with load cases through the module: models written by the
// test kit with face, edge and line loads in .PSR, the pass run in a child
// process, and the load vector of .LDS read back by node through the
// equation numbers of .IDA; the stops of bad line and shell loads with their
// run log.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "pass_runner.h"
#include "pipeline/scratch_test.h"
#include "testkit/meshes.h"
#include "testkit/model_builder.h"
#include "testkit/output_readers.h"

namespace {

using testkit::ModelBuilder;
using Force = std::array<double, 6>;

constexpr int32_t kTypeBEAM3D = 4, kTypeSHELLAX = 11, kTypePLANE2D = 42, kTypeSOLID = 45, kTypeTETRA10 = 92;
constexpr int32_t kTypeSHELL9 = 93, kTypePIPE = 9, kTypeBEAM2DL = 5;

// The loads of load case 1 by node and degree of freedom, from .IDA record 1
// (EquationTotal, NodeAndFaceCount, EntryCount, EquationNumbers(6, entries))
// and the first .LDS record (EquationTotal doubles).
struct PassLoads {
  std::map<int32_t, Force> byNode;
  bool read = false;
  bool finite = true;
};

PassLoads ReadPassLoads(const std::string& stem) {
  PassLoads out;
  bool ok = false;
  const auto ida = pipetest::ReadFramedRecords(stem + ".IDA", ok);
  if (!ok || ida.empty()) return out;
  const std::vector<int32_t> words = pipetest::Words(ida[0]);
  if (words.size() < 3) return out;
  const int32_t total = words[0], entries = words[2];
  const std::vector<double> lds = testkit::ReadRawDoubles(stem + ".LDS");
  if (static_cast<int64_t>(lds.size()) < total || static_cast<int64_t>(words.size()) < 3 + 6 * entries) return out;
  for (int32_t e = 0; e < total; ++e) out.finite = out.finite && std::isfinite(lds[static_cast<size_t>(e)]);
  for (int32_t n = 1; n <= entries; ++n) {
    for (int32_t j = 1; j <= 6; ++j) {
      const int32_t q = words[static_cast<size_t>(3 + 6 * (n - 1) + j - 1)];
      if (q >= 1 && q <= total) out.byNode[n][static_cast<size_t>(j - 1)] = lds[static_cast<size_t>(q - 1)];
    }
  }
  out.read = true;
  return out;
}

class LoadPassTest : public pipetest::ScratchFolderTest {
 protected:
  LoadPassTest() : ScratchFolderTest("loadpass", "LOADS") {}
  // Load case 1 active with element loads; material 1.
  void Prepare(ModelBuilder& b) {
    b.AddMaterial(1, 2.0e11f, 0.3f, 7800.0f);
    b.SetOption("LoadCaseFlags", 1, 10001);
    b.SetOption("AnalysisTypeOption", 0);
  }
  // Pressure block of case 1 for element e: direction digit per face
  // (digit f of code = face f), the six face values and the system label.
  static void Pressure(ModelBuilder& b, int32_t e, int32_t code, const std::array<float, 6>& values,
                       int32_t system = 0) {
    b.AddPressure(e, 1, code, values, system);
  }
  PassLoads Run(ModelBuilder& b) {
    EXPECT_TRUE(b.Write(stem_));
    EXPECT_EQ(pipetest::RunPassesInChild(stem_, dir_), 0);
    return ReadPassLoads(stem_);
  }
  int RunToStop(ModelBuilder& b) {
    EXPECT_TRUE(b.Write(stem_));
    return pipetest::RunPassesInChild(stem_, dir_);
  }
};

Force Sum(const PassLoads& loads) {
  Force s{};
  for (const auto& [node, f] : loads.byNode)
    for (size_t j = 0; j < 6; ++j) s[j] += f[j];
  return s;
}

TEST_F(LoadPassTest, TwentyNodeBlockTopFaceCarriesItsPressure) {
  // 2 x 2 x 1 bricks of 20 nodes over 2 x 2 x 1; face 6 (the top, listed
  // 5, 8, 7, 6: normal -z) of each brick under 3: a force along +z of 3 x 4.
  ModelBuilder b;
  testkit::AddBlock(b, 2, 2, 1, 2.0, 2.0, 1.0, 20);
  Prepare(b);
  for (int32_t e = 1; e <= 4; ++e) Pressure(b, e, 400000, {0, 0, 0, 0, 0, 3.0f});
  const PassLoads loads = Run(b);
  ASSERT_TRUE(loads.read);
  EXPECT_TRUE(loads.finite);
  const Force s = Sum(loads);
  EXPECT_NEAR(s[2], 12.0, 1e-5);
  EXPECT_NEAR(s[0], 0.0, 1e-9);
  // The centre node of the top is a corner of four faces: 4 x (-1/12) x 3;
  // a mid-side node inside the top is shared by two faces: 2 x (1/3) x 3.
  const int32_t side = 2 * 2 + 1;  // half-cell grid points per row
  const int32_t top = 2 * side * side;  // offset of k = 2
  EXPECT_NEAR(loads.byNode.at(1 + top + 2 + side * 2)[2], -1.0, 1e-6);
  EXPECT_NEAR(loads.byNode.at(1 + top + 1 + side * 2)[2], 2.0, 1e-6);
}

TEST_F(LoadPassTest, Tetra10WithEveryFaceLoaded) {
  ModelBuilder b;
  const std::vector<std::array<double, 3>> p = {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {0, 0, 2}, {1, 0, 0},
                                                {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {0, 1, 1}};
  for (int32_t k = 1; k <= 10; ++k) b.AddNode(k, p[k - 1][0], p[k - 1][1], p[k - 1][2]);
  b.AddGroup(1, kTypeTETRA10);
  b.AddElement(1, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  Prepare(b);
  Pressure(b, 1, 4444, {5.0f, 5.0f, 5.0f, 5.0f, 0, 0});
  const PassLoads loads = Run(b);
  ASSERT_TRUE(loads.read);
  const Force s = Sum(loads);
  for (size_t j = 0; j < 3; ++j) EXPECT_NEAR(s[j], 0.0, 1e-5);
  for (int32_t corner = 1; corner <= 4; ++corner)
    for (size_t j = 0; j < 3; ++j) EXPECT_NEAR(loads.byNode.at(corner)[j], 0.0, 1e-5);
  // Node 5 (mid of 1-2) sits on faces 1 (z = 0, normal +z) and 2 (y = 0,
  // normal +y), each of area 2: a third of 5 x 2 along each normal.
  EXPECT_NEAR(loads.byNode.at(5)[0], 0.0, 1e-5);
  EXPECT_NEAR(loads.byNode.at(5)[1], 10.0 / 3, 1e-5);
  EXPECT_NEAR(loads.byNode.at(5)[2], 10.0 / 3, 1e-5);
}

TEST_F(LoadPassTest, Shell9PlateUnderPressure) {
  ModelBuilder b;
  const double r[9] = {1, -1, -1, 1, 0, -1, 0, 1, 0}, s[9] = {1, 1, -1, -1, 1, 0, -1, 0, 0};
  for (int32_t k = 1; k <= 9; ++k) b.AddNode(k, r[k - 1], s[k - 1], 0.0);
  b.AddGroup(1, kTypeSHELL9);
  b.AddElement(1, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9}, {1, 1, 0, 0});
  b.AddRealConstants(1, {0.1f});
  Prepare(b);
  Pressure(b, 1, 40000, {0, 0, 0, 0, 2.0f, 0});
  const PassLoads loads = Run(b);
  ASSERT_TRUE(loads.read);
  EXPECT_NEAR(Sum(loads)[2], -8.0, 1e-9);
  EXPECT_NEAR(loads.byNode.at(9)[2], -32.0 / 9, 1e-9);
  EXPECT_NEAR(loads.byNode.at(1)[2], -2.0 / 9, 1e-9);
}

TEST_F(LoadPassTest, Plane2DEdgeAndShellaxLine) {
  ModelBuilder b;
  // PLANE2D plane stress, thickness 2: edge 1 from (0,0) to (4,0) with its mid node.
  const std::vector<std::array<double, 2>> p = {{0, 0}, {4, 0}, {4, 3}, {0, 3}, {2, 0}};
  for (int32_t k = 1; k <= 5; ++k) b.AddNode(k, p[k - 1][0], p[k - 1][1], 0.0);
  b.AddGroup(1, kTypePLANE2D);
  b.AddElement(1, 1, {1, 2, 3, 4, 5, 0, 0, 0}, {1, 1, 0, 0});
  b.AddRealConstants(1, {2.0f});
  // SHELLAX from r = 1 to r = 3 at y = 5, normal load on face 3 (side +y).
  b.AddNode(6, 1, 5, 0);
  b.AddNode(7, 3, 5, 0);
  b.AddGroup(2, kTypeSHELLAX);
  b.AddElement(2, 2, {6, 7});
  Prepare(b);
  Pressure(b, 1, 4, {1.0f, 0, 0, 0, 0, 0});
  Pressure(b, 2, 400, {0, 0, 1.5f, 0, 0, 0});
  const PassLoads loads = Run(b);
  ASSERT_TRUE(loads.read);
  EXPECT_NEAR(loads.byNode.at(1)[1], 4.0 / 3, 1e-9);
  EXPECT_NEAR(loads.byNode.at(2)[1], 4.0 / 3, 1e-9);
  EXPECT_NEAR(loads.byNode.at(5)[1], 16.0 / 3, 1e-9);
  // Intensity 1.5 r across the line: L (7 q1 + 3 q2) / 20 and L (3 q1 + 7 q2) / 20.
  EXPECT_NEAR(loads.byNode.at(6)[1], 2.0 * (7 * 1.5 + 3 * 4.5) / 20, 1e-6);
  EXPECT_NEAR(loads.byNode.at(7)[1], 2.0 * (3 * 1.5 + 7 * 4.5) / 20, 1e-6);
}

TEST_F(LoadPassTest, Beam3DWithAReleasedEnd) {
  ModelBuilder b;
  b.AddNode(1, 0, 0, 0);
  b.AddNode(2, 2, 0, 0);
  b.AddGroup(1, kTypeBEAM3D);
  b.AddElement(1, 1, {1, 2}, {1, 1, 0, 0});
  // RC6 = 000001: Mz released at node I.
  b.AddRealConstants(1, {0.01f, 1e-6f, 1e-6f, 1e-6f, 0.0f, 1.0f, 0.0f});
  Prepare(b);
  Pressure(b, 1, 2, {4.0f, 0, 0, 0, 0, 0});  // face 1, direction 2: 4 per length along +y
  const PassLoads loads = Run(b);
  ASSERT_TRUE(loads.read);
  // Mz released at node I: the moment of I goes over to node J and the shear with it.
  const double q = 4.0, L = 2.0;
  EXPECT_NEAR(loads.byNode.at(1)[1], 3 * q * L / 8, 1e-6);
  EXPECT_NEAR(loads.byNode.at(2)[1], 5 * q * L / 8, 1e-6);
  EXPECT_NEAR(loads.byNode.at(1)[5], 0.0, 1e-6);
  EXPECT_NEAR(loads.byNode.at(2)[5], -q * L * L / 8, 1e-6);
}

TEST_F(LoadPassTest, DegenerateFacesAndEdgesLeaveNoNaN) {
  ModelBuilder b;
  // Element 1: a BEAM3D whose node 3 lies on its axis. Element 2: a PLANE2D
  // collapsed onto a line. Element 3: a SHELL6 loaded as four flat pieces
  // (group word 3 = 1) whose node 4 lies on node 1. Element 4: a SHELL4
  // given without node 4, its edges loaded. Element 5: a 20-node brick with
  // mid-side nodes 9 and 10 only.
  b.AddNode(1, 0, 0, 0);
  b.AddNode(2, 2, 0, 0);
  b.AddNode(3, 5, 0, 0);
  b.AddGroup(1, kTypeBEAM3D);
  b.AddElement(1, 1, {1, 2, 3}, {1, 1, 0, 0});
  b.AddRealConstants(1, {0.01f, 1e-6f, 1e-6f, 1e-6f});
  for (int32_t k = 0; k < 4; ++k) b.AddNode(4 + k, k, 1, 0);
  b.AddGroup(2, kTypePLANE2D);
  b.AddElement(2, 2, {4, 5, 6, 7}, {1, 1, 0, 0});
  b.AddNode(8, 0, 2, 0), b.AddNode(9, 1, 2, 0), b.AddNode(10, 0, 3, 0), b.AddNode(11, 0.5, 2.5, 0),
      b.AddNode(12, 0, 2.5, 0);
  b.AddGroup(3, 94, {0, 1, 0, 0, 0, 0, 0, 0});
  b.AddElement(3, 3, {8, 9, 10, 8, 11, 12}, {1, 1, 0, 0});
  b.AddNode(13, 0, 4, 0), b.AddNode(14, 1, 4, 0), b.AddNode(15, 0, 5, 0);
  b.AddGroup(4, 64);
  b.AddElement(4, 4, {13, 14, 15, 0}, {1, 1, 0, 0});
  const std::vector<std::array<double, 3>> cube = {
      {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}, {.5, 0, 0}, {1, .5, 0}};
  std::vector<int32_t> brick;
  for (int32_t k = 0; k < 10; ++k) {
    b.AddNode(20 + k, cube[k][0] + 10, cube[k][1], cube[k][2]);
    brick.push_back(20 + k);
  }
  brick.resize(20, 0);
  b.AddGroup(5, kTypeSOLID);
  b.AddElement(5, 5, brick, {1, 1, 0, 0});
  Prepare(b);
  Pressure(b, 1, 2, {1.0f, 0, 0, 0, 0, 0});
  Pressure(b, 2, 4444, {1.0f, 1.0f, 1.0f, 1.0f, 0, 0});
  Pressure(b, 3, 40000, {0, 0, 0, 0, 2.0f, 0});
  Pressure(b, 4, 444, {1.0f, 1.0f, 1.0f, 0, 0, 0});
  Pressure(b, 5, 40000, {0, 0, 0, 0, 1.0f, 0});
  const PassLoads loads = Run(b);
  ASSERT_TRUE(loads.read);
  EXPECT_TRUE(loads.finite);
  const testkit::ReportText out = testkit::ReadReportLines(stem_ + ".OUT");
  EXPECT_GE(testkit::FindLine(out, "***ERROR  No load on face 1 of element 1:"), 0);
  EXPECT_GE(testkit::FindLine(out, "***ERROR  No load on edge"), 0);
  EXPECT_GE(testkit::FindLine(out, "***STOP Jacobi is zero for element #(      3)"), 0);
  // The SHELL6: three sub-triangles of area 1/8 + 1/8 + 1/4 of the face's
  // 1/2; face 5 (listed 1, 3, 2) is pushed along -z.
  double shell6 = 0.0;
  for (const int32_t n : {8, 9, 10, 11, 12}) shell6 += loads.byNode.at(n)[2];
  EXPECT_NEAR(shell6, -2.0 * 0.5, 1e-6);
  // The brick's bottom face: the closed forms of sides 1-2 and 2-3 only.
  EXPECT_NEAR(loads.byNode.at(23)[2], -0.25, 1e-6);
  EXPECT_NEAR(loads.byNode.at(28)[2], -1.0 / 3, 1e-6);
  // The three-node SHELL4: its three edges pushed in-plane, summing to zero.
  double sx = 0.0, sy = 0.0;
  for (const int32_t n : {13, 14, 15}) sx += loads.byNode.at(n)[0], sy += loads.byNode.at(n)[1];
  EXPECT_NEAR(sx, 0.0, 1e-9);
  EXPECT_NEAR(sy, 0.0, 1e-9);
  EXPECT_GT(std::abs(loads.byNode.at(15)[1]), 1e-3);  // thickness 0.01
}

// The host program on the problem: its exit status and what it printed.
struct HostRun {
  int status = -1;
  std::string output;
};
HostRun RunHost(const std::string& stem) {
  const std::string command = std::string(TAVA_BIN_DIR) + "/tava-host 0 " + stem + " 2>&1";
  HostRun run;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  std::array<char, 512> buffer;
  while (std::fgets(buffer.data(), buffer.size(), pipe) != nullptr) run.output += buffer.data();
  const int raw = ::pclose(pipe);
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return run;
}

TEST_F(LoadPassTest, BadLineAndShellLoadsStopWithTheirMessage) {
  const struct {
    int32_t type;
    std::vector<std::array<double, 3>> nodes;
    int32_t code;
    const char* message;
  } cases[] = {
      {kTypeBEAM2DL, {{0, 0, 0}, {2, 0, 0}, {1, 1, 0}, {1, 2, 0}}, 4, "Element 1 has a beam load with an invalid direction."},
      {kTypePIPE, {{0, 0, 0}, {2, 0, 0}}, 4, "Element 1 has a beam load with an invalid direction."},
      {kTypeBEAM3D, {{1, 1, 1}, {1, 1, 1}, {0, 4, 0}}, 2, "Beam element 1 has zero length."},
      // A nine-node shell face whose side r = -1 folds onto r = +1.
      {kTypeSHELL9, {{1, 1, 0}, {1, 1, 0}, {1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {1, 0, 0}, {1, -1, 0}, {1, 0, 0}, {1, 0, 0}},
       40000, "A loaded face has a normal of zero length."},
  };
  for (const auto& c : cases) {
    ModelBuilder b;
    std::vector<int32_t> nodes;
    for (size_t k = 0; k < c.nodes.size(); ++k) {
      b.AddNode(static_cast<int32_t>(k + 1), c.nodes[k][0], c.nodes[k][1], c.nodes[k][2]);
      nodes.push_back(static_cast<int32_t>(k + 1));
    }
    b.AddGroup(1, c.type);
    b.AddElement(1, 1, nodes, {1, 1, 0, 0});
    b.AddRealConstants(1, {0.01f, 1e-6f, 1e-6f, 1e-6f});
    Prepare(b);
    Pressure(b, 1, c.code, {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0});
    ASSERT_TRUE(b.Write(stem_));
    std::filesystem::remove(stem_ + ".LOG");
    const HostRun run = RunHost(stem_);
    EXPECT_NE(run.status, 0) << c.message;
    EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
    const std::vector<uint8_t> log = testkit::ReadFileBytes(stem_ + ".LOG");
    const std::string text(log.begin(), log.end());
    EXPECT_NE(text.find(c.message), std::string::npos) << c.message << ": " << text;
  }
}

}  // namespace
