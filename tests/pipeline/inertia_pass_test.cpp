// Whole passes with inertia loads, read back with the test kit's readers:
// gravity on an unrestrained brick block (each node's share of the weight,
// the total mass and centre in .MAS, the report note), a plate with a hole,
// rigid rotation off the axis, centres of elements given
// by part of their nodes, two passes in one process, a model without mass,
// and the stop of a collapsed nine-node shell through the host program.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "pipeline/pass_runner.h"
#include "pipeline/scratch_test.h"
#include "testkit/meshes.h"
#include "testkit/output_readers.h"

namespace {

namespace fs = std::filesystem;

constexpr int32_t kTRUSS3D = 8, kSOLID = 45, kSHELL4 = 64, kSHELL6L = 99, kSHELL9 = 93, kBEAM3D = 4;

// Gravity (code 1) or rotation (code 10) options, load case 1 active with
// inertia vector `field` (15 gravity, 18 OMEGA) set to v.
void SetInertiaCase(testkit::ModelBuilder& b, int32_t code, int32_t field, const std::array<float, 3>& v) {
  b.SetOption("LoadCaseFlags", 1, 1);
  b.SetOption("AnalysisTypeOption", 0);
  b.SetMasInt(5, 17, code % 10);
  b.SetMasInt(5, 42, code / 10);
  testkit::StoreFileWriter& ilc = b.Store(".ILC", 40, 50);
  ilc.SetInt(1, 1, 1);
  ilc.SetInt(1, 3, code % 10 == 1 ? 1 : 2);
  ilc.SetFloats(1, field, {v[0], v[1], v[2]});
}

float MasReal(const std::string& stem, int32_t record, int32_t field) {
  return std::bit_cast<float>(pipetest::MasField(stem, record, field));
}

// What a pass wrote: the equation of each node's degree of freedom (.IDA)
// and the first load vector (.LDS), by node.
struct PassResult {
  int32_t EquationTotal = 0;
  std::vector<int32_t> Numbers;  // 6 per node
  std::vector<double> Loads;     // .LDS record 1
  double Load(int32_t node, int32_t dof) const {
    const int32_t q = Numbers[static_cast<size_t>(6 * (node - 1) + dof - 1)];
    return q > 0 && q <= EquationTotal ? Loads[static_cast<size_t>(q - 1)] : 0.0;
  }
};

PassResult ReadPass(const std::string& stem) {
  PassResult r;
  bool ok = false;
  const auto records = pipetest::ReadFramedRecords(stem + ".IDA", ok);
  EXPECT_TRUE(ok && !records.empty());
  if (!ok || records.empty()) return r;
  const std::vector<int32_t> words = pipetest::Words(records[0]);
  r.EquationTotal = words[0];
  r.Numbers.assign(words.begin() + 3, words.end());
  const std::vector<double> all = testkit::ReadRawDoubles(stem + ".LDS");
  EXPECT_GE(all.size(), static_cast<size_t>(r.EquationTotal));
  r.Loads.assign(all.begin(), all.begin() + std::min<size_t>(all.size(), static_cast<size_t>(r.EquationTotal)));
  return r;
}

using pipetest::RunHost;

class InertiaPass : public pipetest::ScratchFolderTest {
 protected:
  InertiaPass() : ScratchFolderTest("inertia", "MODEL") {}
  void Run(const testkit::ModelBuilder& b) {
    ASSERT_TRUE(b.Write(stem_));
    ASSERT_EQ(pipetest::RunPassesInChild(stem_, dir_), 0);
  }
};

// A 3 x 2 x 2 block of unit bricks at the origin, density 7, no restraint,
// gravity (0, 0, -9.81): each node takes an eighth of each brick at it.
TEST_F(InertiaPass, GravityOnABlockGivesEachNodeItsBricksShare) {
  testkit::ModelBuilder b;
  testkit::MeshOptions o;
  const testkit::MeshRange range = testkit::AddBlock(b, 3, 2, 2, 3.0, 2.0, 2.0, 8, o);
  b.AddMaterial(1, 2.0e11f, 0.3f, 7.0f);
  SetInertiaCase(b, 1, 15, {0, 0, -9.81f});
  Run(b);
  const PassResult r = ReadPass(stem_);
  ASSERT_EQ(r.EquationTotal, 3 * 4 * 3 * 3);
  const double brickWeight = 7.0 * 9.81;
  double sum = 0.0;
  for (int32_t k = 0; k <= 2; ++k)
    for (int32_t j = 0; j <= 2; ++j)
      for (int32_t i = 0; i <= 3; ++i) {
        const int32_t node = range.FirstNode + i + 4 * (j + 3 * k);
        const int bricks = (i == 0 || i == 3 ? 1 : 2) * (j == 0 || j == 2 ? 1 : 2) * (k == 0 || k == 2 ? 1 : 2);
        EXPECT_NEAR(r.Load(node, 3), -bricks * brickWeight / 8, 1e-4) << "node " << node;
        EXPECT_NEAR(r.Load(node, 1), 0.0, 1e-9);
        sum += r.Load(node, 3);
      }
  EXPECT_NEAR(sum, -12 * brickWeight, 1e-3);
  EXPECT_NEAR(MasReal(stem_, 30, 8), 7.0f * 12, 1e-3);
  EXPECT_NEAR(MasReal(stem_, 15, 14), 1.5f, 1e-5);
  EXPECT_NEAR(MasReal(stem_, 15, 15), 1.0f, 1e-5);
  EXPECT_NEAR(MasReal(stem_, 15, 16), 1.0f, 1e-5);
  const testkit::ReportText report = testkit::ReadReportLines(stem_ + ".OUT");
  EXPECT_GE(testkit::FindLine(report, "    Note: In the above table, WEIGHT is computed based on the user"), 0);
  EXPECT_GE(testkit::FindLine(report, "          defined acceleration for the first Load Case"), 0);
}

// A 5 x 4 plate of unit SHELL4 cells with the 2 x 2 cells over x 1 .. 3,
// y 1 .. 3 left out, thickness 0.1, density 3.
TEST_F(InertiaPass, PlateWithAHole) {
  testkit::ModelBuilder b;
  auto node = [](int32_t i, int32_t j) { return 1 + i + 6 * j; };
  for (int32_t j = 0; j <= 4; ++j)
    for (int32_t i = 0; i <= 5; ++i) b.AddNode(node(i, j), i, j, 0);
  b.AddGroup(1, kSHELL4);
  int32_t e = 0;
  for (int32_t j = 0; j < 4; ++j)
    for (int32_t i = 0; i < 5; ++i) {
      if (i >= 1 && i <= 2 && j >= 1 && j <= 2) continue;
      b.AddElement(++e, 1, {node(i, j), node(i + 1, j), node(i + 1, j + 1), node(i, j + 1)}, {1, 1});
    }
  b.AddMaterial(1, 2.0e11f, 0.3f, 3.0f);
  b.AddRealConstants(1, {0.1f});
  SetInertiaCase(b, 1, 15, {0, 0, -10.0f});
  Run(b);
  const PassResult r = ReadPass(stem_);
  double sum = 0.0;
  for (int32_t j = 0; j <= 4; ++j)
    for (int32_t i = 0; i <= 5; ++i) sum += r.Load(node(i, j), 3);
  const double mass = 3.0 * 0.1 * (20 - 4);
  EXPECT_NEAR(sum, -10.0 * mass, 1e-4);
  EXPECT_EQ(r.Load(node(2, 2), 3), 0.0);  // inside the hole
  EXPECT_NEAR(MasReal(stem_, 30, 8), mass, 1e-5);
  EXPECT_NEAR(MasReal(stem_, 15, 14), (20 * 2.5 - 4 * 2.0) / 16, 1e-5);
  EXPECT_NEAR(MasReal(stem_, 15, 15), (20 * 2.0 - 4 * 2.0) / 16, 1e-5);
}

// Rotation w about the z axis of a block away from it: the loads sum to
// m w^2 (x_cg, y_cg, 0).
TEST_F(InertiaPass, RotationOffTheAxis) {
  testkit::ModelBuilder b;
  testkit::MeshOptions o;
  testkit::AddBlock(b, 2, 1, 1, 2.0, 1.0, 1.0, 8, o);
  // Move the block to x 4 .. 6, y 1 .. 2 by rewriting its nodes.
  for (int32_t k = 0; k <= 1; ++k)
    for (int32_t j = 0; j <= 1; ++j)
      for (int32_t i = 0; i <= 2; ++i) b.AddNode(1 + i + 3 * (j + 2 * k), 4.0 + i, 1.0 + j, k);
  b.AddMaterial(1, 2.0e11f, 0.3f, 5.0f);
  SetInertiaCase(b, 10, 18, {0, 0, 3.0f});
  Run(b);
  const PassResult r = ReadPass(stem_);
  double sum[3] = {};
  for (int32_t n = 1; n <= 12; ++n)
    for (int32_t d = 1; d <= 3; ++d) sum[d - 1] += r.Load(n, d);
  const double m = 5.0 * 2.0;
  EXPECT_NEAR(sum[0], m * 9.0 * 5.0, 1e-3);
  EXPECT_NEAR(sum[1], m * 9.0 * 1.5, 1e-3);
  EXPECT_NEAR(sum[2], 0.0, 1e-6);
  EXPECT_NEAR(MasReal(stem_, 30, 8), m, 1e-5);
}

// A 20-node SOLID given by its corners only and a BEAM3D with its
// orientation node off the axis, both away from the origin: each counts
// where its nodes are, the beam between its two ends.
TEST_F(InertiaPass, CentresOfElementsGivenByPartOfTheirNodes) {
  testkit::ModelBuilder b;
  const double corners[8][3] = {{1, 1, 1}, {0, 1, 1}, {0, 0, 1}, {1, 0, 1}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}, {1, 0, 0}};
  for (int k = 0; k < 8; ++k) b.AddNode(k + 1, 100 + 2 * corners[k][0], 50 + 2 * corners[k][1], -20 + 2 * corners[k][2]);
  b.AddNode(9, 200, 0, 0), b.AddNode(10, 204, 0, 0), b.AddNode(11, 202, 9, 0);
  b.AddGroup(1, kSOLID);
  b.AddGroup(2, kBEAM3D);
  b.AddMaterial(1, 2.0e11f, 0.3f, 3.0f);
  b.AddRealConstants(1, {0.5f, 1, 1, 1, 1, 1});
  std::vector<int32_t> brick{1, 2, 3, 4, 5, 6, 7, 8};
  brick.resize(20, 0);
  b.AddElement(1, 1, brick, {1, 0});
  b.AddElement(2, 2, {9, 10, 11}, {1, 1});
  SetInertiaCase(b, 1, 15, {0, 0, -1});
  Run(b);
  const double brick8 = 3.0 * 8, beam = 3.0 * 0.5 * 4;
  const double m = brick8 + beam;
  EXPECT_NEAR(MasReal(stem_, 30, 8), m, 1e-4);
  EXPECT_NEAR(MasReal(stem_, 15, 14), (brick8 * 101 + beam * 202) / m, 1e-3);
  EXPECT_NEAR(MasReal(stem_, 15, 15), (brick8 * 51) / m, 1e-4);
  EXPECT_NEAR(MasReal(stem_, 15, 16), (brick8 * -19) / m, 1e-4);
}

// Two passes in one process: the second, on a model twice as dense, stores
// its own total, not a running sum.
TEST_F(InertiaPass, EachPassStoresItsOwnMass) {
  auto model = [](float density) {
    testkit::ModelBuilder b;
    testkit::MeshOptions o;
    testkit::AddBlock(b, 1, 1, 1, 1.0, 1.0, 1.0, 8, o);
    b.AddMaterial(1, 2.0e11f, 0.3f, density);
    SetInertiaCase(b, 1, 15, {0, 0, -1});
    return b;
  };
  ASSERT_TRUE(model(2.0f).Write(stem_));
  const std::string first = dir_ + "/first-pass-mass";
  const std::string stem = stem_;
  ASSERT_EQ(pipetest::RunPassesInChild(stem_, dir_, 2,
                                       [&](int pass) {
                                         if (pass != 2) return;
                                         std::ofstream(first) << MasReal(stem, 30, 8);
                                         if (!model(4.0f).Write(stem)) _exit(91);
                                       }),
            0);
  float firstMass = 0.0f;
  std::ifstream(first) >> firstMass;
  EXPECT_NEAR(firstMass, 2.0f, 1e-6);
  EXPECT_NEAR(MasReal(stem_, 30, 8), 4.0f, 1e-6);
}

// A model whose only mass is in SHELL6L elements has no counted mass: .MAS
// keeps its total and centre, and the report has no note. (A truss of no
// area gives the model its degrees of freedom.)
TEST_F(InertiaPass, LayeredSixNodeShellsAloneLeaveTheMassAlone) {
  testkit::ModelBuilder b;
  b.AddNode(1, 0, 0, 0), b.AddNode(2, 2, 0, 0), b.AddNode(3, 0, 2, 0);
  b.AddNode(4, 1, 0, 0), b.AddNode(5, 1, 1, 0), b.AddNode(6, 0, 1, 0);
  b.AddGroup(1, kSHELL6L, {0, 1});
  b.AddGroup(2, kTRUSS3D);
  b.AddMaterial(1, 2.0e11f, 0.3f, 5.0f);
  b.AddRealConstants(1, {0, 0, 0.2f, 1.0f});
  b.AddElement(1, 1, {1, 2, 3, 4, 5, 6}, {1, 1});
  b.AddElement(2, 2, {1, 2}, {1, 0});
  b.SetMasFloat(30, 8, 17.0f);
  b.SetMasFloat(15, 14, 3.0f);
  SetInertiaCase(b, 1, 15, {0, 0, -1});
  Run(b);
  const PassResult r = ReadPass(stem_);
  EXPECT_EQ(r.Loads.size(), static_cast<size_t>(r.EquationTotal));  // the case was built
  EXPECT_EQ(MasReal(stem_, 30, 8), 17.0f);
  EXPECT_EQ(MasReal(stem_, 15, 14), 3.0f);
  const testkit::ReportText report = testkit::ReadReportLines(stem_ + ".OUT");
  EXPECT_LT(testkit::FindLine(report, "    Note: In the above table, WEIGHT is computed based on the user"), 0);
}

// A nine-node shell whose eight boundary nodes are distinct but on one line
// stops the run through the host program with message 2524.
TEST_F(InertiaPass, CollapsedNineNodeShellStopsTheHost) {
  testkit::ModelBuilder b;
  for (int32_t k = 1; k <= 9; ++k) b.AddNode(k, k, 0, 0);
  b.AddGroup(1, kSHELL9);
  b.AddMaterial(1, 2.0e11f, 0.3f, 1.0f);
  b.AddRealConstants(1, {0.1f});
  b.AddElement(1, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9}, {1, 1});
  SetInertiaCase(b, 1, 15, {0, 0, -1});
  ASSERT_TRUE(b.Write(stem_));
  EXPECT_EQ(RunHost(stem_), 1);
  const std::vector<uint8_t> log = pipetest::ReadAll(stem_ + ".LOG");
  // The host's text of message 2524.
  EXPECT_NE(std::string(log.begin(), log.end()).find("A loaded face has a normal of zero length."), std::string::npos)
      << std::string(log.begin(), log.end());
  EXPECT_EQ(pipetest::MasField(stem_, 19, 5), 1) << "the pass did not end normally";
}

}  // namespace
