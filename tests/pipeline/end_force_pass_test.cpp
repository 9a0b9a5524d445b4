// Whole passes with beam span and inertia loads: the element end-force file
// .FRC byte for byte (its index of load cases, records in order, a zero
// record after a loaded beam, a case whose loop wrote no record, no file
// without beam loads), and a BEAM3D frame through the host program whose
// .LDS and .IRF records carry the applied span loads and the model's weight.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pipeline/pass_runner.h"
#include "pipeline/scratch_test.h"
#include "testkit/meshes.h"
#include "testkit/model_builder.h"
#include "testkit/output_readers.h"

namespace {

namespace fs = std::filesystem;

constexpr int32_t kBEAM3D = 4;

using pipetest::RunHost;

// The global loads of a pass by node: free equations from .LDS (.IDA), the
// reaction numbers of .ITP from .IRF.
struct PassLoads {
  int32_t EquationTotal = 0, Entries = 0, ReactionBase = 0, ReactionCount = 0;
  std::vector<int32_t> Numbers, Reactions;
  std::vector<double> Lds;
  std::vector<float> Irf;
  // Component j (1 .. 6) summed over every node in record q.
  double Total(int32_t q, int32_t j) const {
    double sum = 0.0;
    for (int32_t n = 1; n <= Entries; ++n) {
      const size_t at = static_cast<size_t>(6 * (n - 1) + j - 1);
      if (Numbers[at] > 0 && Numbers[at] <= EquationTotal)
        sum += Lds[static_cast<size_t>((q - 1) * EquationTotal + Numbers[at] - 1)];
      if (!Reactions.empty() && Reactions[at] > ReactionBase)
        sum += Irf[static_cast<size_t>((q - 1) * ReactionCount + Reactions[at] - ReactionBase - 1)];
    }
    return sum;
  }
};

PassLoads ReadPassLoads(const std::string& stem) {
  PassLoads p;
  const testkit::SequentialFile ida = testkit::ReadSequentialFile(stem + ".IDA");
  EXPECT_TRUE(ida.Exists && ida.Error.empty() && !ida.Records.empty()) << ida.Error;
  if (ida.Records.empty()) return p;
  const std::vector<int32_t> words = testkit::ValuesOf<int32_t>(ida.Records[0]);
  p.EquationTotal = words[0];
  p.Entries = words[2];
  p.Numbers.assign(words.begin() + 3, words.end());
  if (fs::exists(stem + ".ITP")) {
    const std::vector<int32_t> itp = testkit::ReadRawInts(stem + ".ITP");
    p.ReactionBase = itp[0];
    p.ReactionCount = itp[1];
    p.Reactions.assign(itp.begin() + 2, itp.end());
    p.Irf = testkit::ReadRawFloats(stem + ".IRF");
  }
  p.Lds = testkit::ReadRawDoubles(stem + ".LDS");
  return p;
}

class EndForcePass : public pipetest::ScratchFolderTest {
 protected:
  EndForcePass() : ScratchFolderTest("endforces", "MODEL") {}
  void Run(const testkit::ModelBuilder& b) {
    ASSERT_TRUE(b.Write(stem_));
    ASSERT_EQ(pipetest::RunPassesInChild(stem_, dir_), 0);
  }
};

// A chain of `count` unit BEAM3D elements along x (element e from node e to
// e + 1, orientation node count + 2 at (0, 1, 0)), node 1 fixed, group
// `group` for all; load cases 1 .. cases active with element loads.
testkit::ModelBuilder Chain(int32_t count, int32_t cases, const std::array<int32_t, 8>& words = {}) {
  testkit::ModelBuilder b;
  b.SetOption("AnalysisTypeOption", 0);
  for (int32_t lc = 1; lc <= cases; ++lc) b.SetOption("LoadCaseFlags", lc, 10001);
  for (int32_t n = 1; n <= count + 1; ++n) b.AddNode(n, n - 1, 0, 0);
  b.AddNode(count + 2, 0, 1, 0);
  b.AddGroup(1, kBEAM3D, words);
  b.AddMaterial(1, 2e11f, 0.3f, 7800.0f);
  b.AddRealConstants(1, {0.01f, 1e-5f, 1e-5f, 2e-5f});
  for (int32_t e = 1; e <= count; ++e) b.AddElement(e, 1, {e, e + 1, count + 2}, {1, 1, 0, 0});
  b.AddRestraint(1, 111111);
  return b;
}

void PutInt(std::vector<uint8_t>& bytes, size_t at, int32_t v) { std::memcpy(bytes.data() + at, &v, 4); }
void PutRecord(std::vector<uint8_t>& bytes, int32_t k, int32_t element, const std::array<float, 12>& f) {
  const size_t at = static_cast<size_t>(52 * (k - 1));
  if (bytes.size() < at + 52) bytes.resize(at + 52);
  PutInt(bytes, at, element);
  std::memcpy(bytes.data() + at + 4, f.data(), 48);
}

TEST_F(EndForcePass, OnlyTheLoadedBeamsCasesHaveRecordsAndIndexEntries) {
  // Nine elements; element 9 carries wy = -2 in case 1 and Fz = 5 at its
  // middle in case 3; case 2 has no load.
  testkit::ModelBuilder b = Chain(9, 3);
  b.AddBeamDistributedLoad(9, 1, 1, 2, 0.0f, -2.0f, 1.0f, -2.0f);
  b.AddBeamPointLoad(9, 3, 1, 3, 0.5f, 5.0f);
  Run(b);
  std::vector<uint8_t> want(520, 0);
  PutInt(want, 0, 11);
  PutInt(want, 4, 11);
  PutInt(want, 16, 12);
  PutInt(want, 20, 12);
  PutRecord(want, 11, 9, {0, -1.0f, 0, 0, 0, -2.0f / 12, 0, -1.0f, 0, 0, 0, 2.0f / 12});
  PutRecord(want, 12, 9, {0, 0, 2.5f, 0, -0.625f, 0, 0, 0, 2.5f, 0, 0.625f, 0});
  const std::vector<uint8_t> got = testkit::ReadFileBytes(stem_ + ".FRC");
  ASSERT_EQ(got.size(), 624u);
  EXPECT_EQ(std::vector<uint8_t>(got.begin(), got.begin() + 520), std::vector<uint8_t>(want.begin(), want.begin() + 520));
  // The forces as floats, to the last bits of the closed forms.
  const testkit::EndForceFile frc = testkit::ReadEndForceFile(stem_ + ".FRC");
  ASSERT_EQ(frc.Records.size(), 2u);
  for (size_t r = 0; r < 2; ++r) {
    EXPECT_EQ(frc.Records[r].Element, 9);
    for (size_t k = 0; k < 12; ++k) {
      float expected;
      std::memcpy(&expected, want.data() + 52 * (10 + r) + 4 + 4 * k, 4);
      EXPECT_NEAR(frc.Records[r].Forces[k], expected, 1e-6) << "record " << r + 11 << ", term " << k + 1;
    }
  }
}

TEST_F(EndForcePass, ElementsAfterALoadedBeamGetZeroRecordsInTheirCase) {
  // Element 4 loaded in case 1, element 6 in case 2: case 1 writes 4, 5, 6.
  testkit::ModelBuilder b = Chain(6, 2);
  b.AddBeamPointLoad(4, 1, 1, 2, 0.25f, -8.0f);
  b.AddBeamPointLoad(6, 2, 1, 1, 0.5f, 3.0f);
  Run(b);
  const testkit::EndForceFile frc = testkit::ReadEndForceFile(stem_ + ".FRC");
  ASSERT_TRUE(frc.Exists);
  EXPECT_EQ(frc.Size, 520u + 4 * 52);
  EXPECT_EQ(frc.Index[0], (std::array<int32_t, 2>{11, 13}));
  EXPECT_EQ(frc.Index[1], (std::array<int32_t, 2>{14, 14}));
  EXPECT_EQ(frc.Word100, 0);
  ASSERT_EQ(frc.Records.size(), 4u);
  const int32_t elements[4] = {4, 5, 6, 6};
  for (size_t r = 0; r < 4; ++r) EXPECT_EQ(frc.Records[r].Element, elements[r]);
  // P b^2 (3a + b) / L^3 with a = 1/4, b = 3/4.
  EXPECT_NEAR(frc.Records[0].Forces[1], -8.0 * 0.5625 * 1.5, 1e-5);
  for (float f : frc.Records[1].Forces) EXPECT_EQ(f, 0.0f);
  for (float f : frc.Records[2].Forces) EXPECT_EQ(f, 0.0f);
  EXPECT_NEAR(frc.Records[3].Forces[0], 1.5, 1e-6);
  EXPECT_NEAR(frc.Records[3].Forces[6], 1.5, 1e-6);
}

TEST_F(EndForcePass, ACaseWhoseLoopWroteNoRecordHasAnEmptyIndexEntry) {
  // Two beams without mass (group word 6 = -1) under gravity in case 2:
  // their inertia step skips them, also element 2 after its span load, with
  // its face load and its record.
  testkit::ModelBuilder b = Chain(2, 2, {0, 0, 0, 0, -1, 0, 0, 0});
  b.SetOption("GravityOption", 1);
  testkit::StoreFileWriter& ilc = b.Store(".ILC", 40, 50);
  ilc.SetInt(2, 3, 1);
  ilc.SetFloats(2, 15, {0, -9.81f, 0});
  b.AddBeamPointLoad(1, 1, 1, 2, 0.5f, -4.0f);
  b.AddBeamPointLoad(2, 2, 1, 12, 0.5f, 6.0f);
  b.AddPressure(2, 2, 2, {3.0f, 0, 0, 0, 0, 0}, 0);
  Run(b);
  const testkit::EndForceFile frc = testkit::ReadEndForceFile(stem_ + ".FRC");
  ASSERT_TRUE(frc.Exists);
  EXPECT_EQ(frc.Index[0], (std::array<int32_t, 2>{11, 12}));
  EXPECT_EQ(frc.Index[1], (std::array<int32_t, 2>{0, 0}));
  ASSERT_EQ(frc.Records.size(), 2u);
  EXPECT_EQ(frc.Records[0].Element, 1);
  EXPECT_NEAR(frc.Records[0].Forces[1], -2.0, 1e-6);
  EXPECT_EQ(frc.Records[1].Element, 2);
  // Case 2 carries the span load alone: no weight, no face load.
  const PassLoads loads = ReadPassLoads(stem_);
  ASSERT_EQ(static_cast<int32_t>(loads.Lds.size()), 2 * loads.EquationTotal);
  EXPECT_NEAR(loads.Total(2, 2), 6.0, 1e-9);
  EXPECT_NEAR(loads.Total(1, 2), -2.0, 1e-9);  // half of -4 reaches node 1, fixed
}

TEST_F(EndForcePass, RecordsGatheredBeforeAStopReachTheFile) {
  // Element 1 is loaded and gets its record; element 2, a PIPE, has a load
  // along an element axis, which stops the run.
  testkit::ModelBuilder b = Chain(1, 1);
  b.AddNode(4, 2, 0, 0);
  b.AddGroup(2, 9);
  b.AddRealConstants(2, {0.3f, 0.01f});
  b.AddElement(2, 2, {2, 4}, {1, 2, 0, 0});
  b.AddBeamPointLoad(1, 1, 1, 2, 0.5f, -4.0f);
  b.AddBeamPointLoad(2, 1, 1, 2, 0.5f, 1.0f);
  ASSERT_TRUE(b.Write(stem_));
  EXPECT_EQ(pipetest::RunPassesInChild(stem_, dir_), 1);
  const testkit::EndForceFile frc = testkit::ReadEndForceFile(stem_ + ".FRC");
  ASSERT_TRUE(frc.Exists);
  EXPECT_EQ(frc.Size, 572u);
  ASSERT_EQ(frc.Records.size(), 1u);
  EXPECT_EQ(frc.Records[0].Element, 1);
  EXPECT_NEAR(frc.Records[0].Forces[1], -2.0, 1e-6);
}

TEST_F(EndForcePass, APassWithoutBeamLoadsLeavesNoEndForceFile) {
  testkit::ModelBuilder b = Chain(3, 1);
  b.AddNodalLoad(3, 1, 10, {0, 5.0f, 0, 0, 0, 0, 0});
  b.SetOption("LoadCaseFlags", 1, 11001);
  std::ofstream(stem_ + ".FRC") << "an old file";
  Run(b);
  EXPECT_FALSE(fs::exists(stem_ + ".FRC"));
  EXPECT_TRUE(fs::exists(stem_ + ".LDS"));
}

TEST_F(EndForcePass, AFrameThroughTheHostCarriesItsSpanLoadsAndItsWeight) {
  // A 2 x 2 x 1 frame of unit bays: 33 BEAM3D of area 0.01, density 7850,
  // the bottom joints fixed with reaction numbers; case 1 the example's
  // sway load with two span loads, case 2 gravity.
  testkit::ModelBuilder b;
  testkit::AddFrameExample(b, 2, 2, 1);
  b.SetOption("SolverFileModeOption", 1);
  b.SetOption("LoadCaseFlags", 1, 11001);
  b.SetOption("LoadCaseFlags", 2, 1);
  b.SetOption("GravityOption", 1);
  b.AddBeamDistributedLoad(1, 1, 1, 13, 0.0f, -3.0f, 1.0f, -1.0f);  // global Fz, 2 in all
  b.AddBeamPointLoad(2, 1, 1, 12, 0.3f, 2.0f);                      // global Fy
  b.AddBeamPointLoad(20, 1, 2, 6, 0.6f, 7.0f);                      // a moment adds no force
  testkit::StoreFileWriter& ilc = b.Store(".ILC", 40, 50);
  ilc.SetInt(2, 3, 1);
  ilc.SetFloats(2, 15, {0, 0, -9.81f});
  ASSERT_TRUE(b.Write(stem_));
  ASSERT_EQ(RunHost(stem_), 0);
  const PassLoads loads = ReadPassLoads(stem_);
  ASSERT_GT(loads.ReactionCount, 0);
  ASSERT_EQ(static_cast<int32_t>(loads.Lds.size()), 2 * loads.EquationTotal);
  const int32_t topJoints = 9;
  EXPECT_NEAR(loads.Total(1, 1), 50.0 * topJoints, 1e-5);  // .IRF holds floats
  EXPECT_NEAR(loads.Total(1, 2), 2.0, 1e-6);
  EXPECT_NEAR(loads.Total(1, 3), -2.0, 1e-6);
  const float totalMass = std::bit_cast<float>(pipetest::MasField(stem_, 30, 8));
  EXPECT_NEAR(totalMass, 7850.0 * 0.01 * 33, 1e-2);
  EXPECT_NEAR(loads.Total(2, 3), -totalMass * 9.81, 1e-2);
  EXPECT_NEAR(loads.Total(2, 1), 0.0, 1e-6);
  EXPECT_NEAR(loads.Total(2, 2), 0.0, 1e-6);
  // Every beam has its record in case 2 after the first; case 1 from the first loaded one.
  const testkit::EndForceFile frc = testkit::ReadEndForceFile(stem_ + ".FRC");
  ASSERT_TRUE(frc.Exists);
  EXPECT_EQ(frc.Index[0][0], 11);
  EXPECT_EQ(frc.Index[1][1] - frc.Index[1][0] + 1, 33);
  EXPECT_EQ(frc.Index[1][0], frc.Index[0][1] + 1);
}

}  // namespace
