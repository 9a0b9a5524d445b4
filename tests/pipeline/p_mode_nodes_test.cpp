// Mode nodes of TETRA10 p-elements, passes run whole in a child process: the
// count and kinds of mode nodes in .PSD, the mode lists of .LST read back and
// byte for byte, the restraint and force entries of .CTR, a p-adaptive run
// played pass by pass with the solver's edits between the passes, and the
// stops on resumed files that do not fit the model.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "pipeline/p_models.h"
#include "pipeline/pass_runner.h"
#include "support/host_process.h"
#include "testkit/model_builder.h"
#include "testkit/output_readers.h"
#include "testkit/store_file.h"

namespace {

namespace fs = std::filesystem;
using namespace ptest;

// Local corners of the mid-side nodes 5-10 and of faces 1-4.
constexpr int kEdgeCorners[6][2] = {{0, 1}, {1, 2}, {2, 0}, {0, 3}, {1, 3}, {2, 3}};
constexpr int kFaceCorners[4][3] = {{1, 2, 3}, {0, 2, 3}, {0, 1, 3}, {0, 1, 2}};

// A mode-node pass of the uniform numbering at order p: the adaptive method
// with the pass order equal to the highest.
void SetModeNodeOptions(testkit::ModelBuilder& b, int32_t passOrder, int32_t highest) {
  b.SetOption("StaticNumberingOption", 2);
  b.SetOption("AdaptiveMethodOption", 2);
  b.SetOption("PassPOrderOption", passOrder);
  b.SetOption("POrderOption", highest);
}

std::vector<int32_t> Ints(const std::vector<uint8_t>& bytes) { return testkit::ValuesOf<int32_t>(bytes); }

// Stored field f (1 = the key word) of key's record of a store file on disk.
void SetStoreFieldOnDisk(const std::string& path, int32_t key, int32_t field, int32_t value) {
  const testkit::StoreFileReader store(path);
  std::vector<uint8_t> bytes = store.Bytes();
  const int64_t at = store.DataBlockByte(store.IndexEntry(key)) + 4LL * (field - 1);
  ASSERT_NE(store.IndexEntry(key), 0);
  ASSERT_LE(at + 4, static_cast<int64_t>(bytes.size()));
  std::memcpy(&bytes[static_cast<size_t>(at)], &value, 4);
  pipetest::WriteAll(path, bytes);
}

void SetLevelWords(const std::string& path, int32_t level) {
  std::vector<uint8_t> bytes = pipetest::ReadAll(path);
  for (size_t at = 0; at + 240 <= bytes.size(); at += 240) std::memcpy(&bytes[at], &level, 4);
  pipetest::WriteAll(path, bytes);
}

std::vector<uint8_t> BytesOf(const std::vector<int32_t>& words) {
  std::vector<uint8_t> bytes(4 * words.size());
  if (!words.empty()) std::memcpy(bytes.data(), words.data(), bytes.size());
  return bytes;
}

class ModeNodes : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = pipetest::MakeScratchDir("modenodes"); }
  void TearDown() override { fs::remove_all(dir_); }
  // Each model in a stem of its own, so that no file of an earlier one stays.
  int Run(const testkit::ModelBuilder& b, const std::vector<std::pair<std::string, std::vector<uint8_t>>>& files = {}) {
    stem_ = dir_ + "/T" + std::to_string(++serial_);
    if (!b.Write(stem_)) return -2;
    for (const auto& [ext, bytes] : files) pipetest::WriteAll(stem_ + ext, bytes);
    return pipetest::RunPassesInChild(stem_, dir_);
  }
  // The same through the host program, whose output shows any sanitizer report.
  testsupport::HostRun RunHost(const testkit::ModelBuilder& b,
                               const std::vector<std::pair<std::string, std::vector<uint8_t>>>& files = {}) {
    stem_ = dir_ + "/T" + std::to_string(++serial_);
    if (!b.Write(stem_)) return {};
    for (const auto& [ext, bytes] : files) pipetest::WriteAll(stem_ + ext, bytes);
    testsupport::HostRunOptions o;
    o.workdir = dir_;
    return testsupport::RunHostProgram({"0", fs::path(stem_).filename().string()}, o);
  }
  std::string LogText() const {
    const std::vector<uint8_t> log = pipetest::ReadAll(stem_ + ".LOG");
    return std::string(log.begin(), log.end());
  }
  std::string dir_, stem_;
  int serial_ = 0;
};

// The mode nodes of each edge, face (by mode) and interior, from the lists of
// every level up to p; Error is empty when shared edges and faces agree,
// interiors are their element's own and every mode node has one owner.
struct Owners {
  std::map<std::vector<int32_t>, int32_t> Modes;  // (level, kind, corners..., index) -> mode node
  std::string Error;
};
Owners ReadOwners(const std::vector<testkit::ModeListRecord>& records, int32_t p) {
  Owners o;
  std::map<int32_t, std::vector<int32_t>> ownerOf;
  auto own = [&](std::vector<int32_t> key, int32_t mode) {
    if (mode == 0) {
      o.Error = "a zero mode";
      return;
    }
    auto [it, fresh] = o.Modes.emplace(key, mode);
    if (!fresh && it->second != mode) o.Error = "one entity, two mode nodes";
    auto [ot, newOwner] = ownerOf.emplace(mode, key);
    if (!newOwner && ot->second != key) o.Error = "mode node " + std::to_string(mode) + " has two owners";
  };
  for (size_t e = 0; e < records.size(); ++e) {
    const testkit::ModeListRecord& r = records[e];
    for (int32_t level = 3; level <= p; ++level) {
      const int32_t* list = level == 3 ? r.Level3.data() : level == 4 ? r.Level4.data() : r.Level5.data();
      const int32_t faceModes = level - 2;
      for (int i = 0; i < 6; ++i) {
        std::vector<int32_t> key = {level, 1, std::min(r.Nodes[kEdgeCorners[i][0]], r.Nodes[kEdgeCorners[i][1]]),
                                    std::max(r.Nodes[kEdgeCorners[i][0]], r.Nodes[kEdgeCorners[i][1]])};
        own(key, list[i]);
      }
      for (int j = 0; j < 4; ++j) {
        std::vector<int32_t> corners = {r.Nodes[kFaceCorners[j][0]], r.Nodes[kFaceCorners[j][1]],
                                        r.Nodes[kFaceCorners[j][2]]};
        std::sort(corners.begin(), corners.end());
        for (int i = 0; i < faceModes; ++i) {
          std::vector<int32_t> key = {level, 2, corners[0], corners[1], corners[2], i};
          own(key, list[6 + faceModes * j + i]);
        }
      }
      const int interior = level == 4 ? 1 : level == 5 ? 3 : 0;
      for (int i = 0; i < interior; ++i) own({level, 3, static_cast<int32_t>(e), i}, list[6 + 4 * faceModes + i]);
    }
  }
  // Mode nodes follow the real nodes without a gap.
  int32_t expect = ownerOf.empty() ? 0 : ownerOf.begin()->first;
  for (const auto& [mode, key] : ownerOf) {
    if (mode != expect++) o.Error = "mode nodes with a gap at " + std::to_string(mode);
  }
  return o;
}

TEST_F(ModeNodes, UniformNumberingGivesEachEdgeFaceAndInteriorItsModes) {
  for (Mesh mesh : {Mesh::One, Mesh::Two, Mesh::Block}) {
    for (int32_t p : {3, 4, 5}) {
      SCOPED_TRACE("mesh " + std::to_string(static_cast<int>(mesh)) + " P " + std::to_string(p));
      testkit::ModelBuilder b = TetraModel(mesh, p);
      SetModeNodeOptions(b, p, p);
      ASSERT_EQ(Run(b), 0) << LogText();
      const Counts c = CountEntities(b);
      const int64_t H = b.HighestNode();
      const int64_t count = H + (p - 2) * c.Ed + (p - 1) * (p - 2) / 2 * c.F + (p - 1) * (p - 2) * (p - 3) / 6 * c.T;
      const testkit::ModeNodeFile psd = testkit::ReadModeNodeFile(stem_ + ".PSD");
      EXPECT_EQ(psd.ModeNodeCount, count);
      if (mesh == Mesh::One) {
        EXPECT_EQ(psd.ModeNodeCount, (std::array<int32_t, 3>{20, 35, 56})[static_cast<size_t>(p - 3)]);
      }
      EXPECT_EQ(psd.HighestLevel, p);
      ASSERT_EQ(psd.Kinds.size(), static_cast<size_t>(count));
      // Kinds by level: real nodes, then -3, -4, -5 runs of the level counts.
      std::map<int32_t, int64_t> kinds;
      for (size_t n = static_cast<size_t>(H); n < psd.Kinds.size(); ++n) kinds[psd.Kinds[n]] += 1;
      EXPECT_EQ(kinds[-3], c.Ed + c.F);
      EXPECT_EQ(kinds[-4], p >= 4 ? c.Ed + 2 * c.F + c.T : 0);
      EXPECT_EQ(kinds[-5], p >= 5 ? c.Ed + 3 * c.F + 3 * c.T : 0);
      EXPECT_TRUE(std::is_sorted(psd.Kinds.begin() + H, psd.Kinds.end(), std::greater<int32_t>()));
      for (int32_t e = 1; e <= b.HighestElement(); ++e) {
        const std::vector<int32_t> nodes = b.ElementNodes(e);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(psd.Kinds[static_cast<size_t>(nodes[static_cast<size_t>(i)] - 1)], 1);
        for (int i = 4; i < 10; ++i) EXPECT_EQ(psd.Kinds[static_cast<size_t>(nodes[static_cast<size_t>(i)] - 1)], -2);
      }

      const std::vector<testkit::ModeListRecord> lst = testkit::ReadModeListFile(stem_ + ".LST");
      ASSERT_EQ(lst.size(), static_cast<size_t>(b.HighestElement()));
      for (size_t e = 0; e < lst.size(); ++e) {
        EXPECT_EQ(lst[e].Level, p);
        const std::vector<int32_t> nodes = b.ElementNodes(static_cast<int32_t>(e) + 1);
        EXPECT_TRUE(std::equal(nodes.begin(), nodes.end(), lst[e].Nodes.begin()));
      }
      const Owners o = ReadOwners(lst, p);
      EXPECT_EQ(o.Error, "");
      EXPECT_EQ(static_cast<int64_t>(o.Modes.size()), count - H) << "every mode node used once";

      const Ida r = ReadIda(stem_);
      ASSERT_TRUE(r.Ok);
      EXPECT_EQ(r.EquationTotal, 3 * (c.V + c.Ed)) << "only the real nodes carry equations";
    }
  }
}

// The two elements at order 4, worked by hand: faces 15-18 of element 1,
// 19-21 of element 2 (its face 4 is face 15); edge and face modes of level
// 3 are 15-30, those of level 4 with the interiors 31-55.
TEST_F(ModeNodes, TwoElementsAtOrderFourByteForByte) {
  testkit::ModelBuilder b = TetraModel(Mesh::Two, 4);
  SetModeNodeOptions(b, 4, 4);
  ASSERT_EQ(Run(b), 0) << LogText();
  std::vector<int32_t> lst(120, 0);
  const std::vector<int32_t> records[2][3] = {{{1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
                                               {15, 16, 17, 18, 19, 20, 21, 22, 23, 24},
                                               {31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45}},
                                              {{2, 3, 4, 11, 6, 10, 9, 12, 13, 14},
                                               {16, 20, 19, 25, 26, 27, 28, 29, 30, 21},
                                               {32, 36, 35, 46, 47, 48, 49, 50, 51, 52, 53, 54, 37, 38, 55}}};
  for (int e = 0; e < 2; ++e) {
    lst[static_cast<size_t>(60 * e)] = 4;
    std::copy(records[e][0].begin(), records[e][0].end(), lst.begin() + 60 * e + 1);
    std::copy(records[e][1].begin(), records[e][1].end(), lst.begin() + 60 * e + 11);
    std::copy(records[e][2].begin(), records[e][2].end(), lst.begin() + 60 * e + 21);
  }
  EXPECT_EQ(Ints(pipetest::ReadAll(stem_ + ".LST")), lst);
  std::vector<int32_t> psd = {55, 4};
  for (int32_t n = 1; n <= 14; ++n) psd.push_back(n <= 4 || n == 11 ? 1 : -2);
  for (int32_t n = 15; n <= 30; ++n) psd.push_back(-3);
  for (int32_t n = 31; n <= 55; ++n) psd.push_back(-4);
  EXPECT_EQ(Ints(pipetest::ReadAll(stem_ + ".PSD")), psd);
  EXPECT_EQ(Ints(pipetest::ReadAll(stem_ + ".CTR")), (std::vector<int32_t>{0, 0}));
}

// Node 5 restrained in DOFs 1 and 3 with 0 and 0.002 in system 2, node 6 in
// DOF 1 with -0.5 (written as 0); a load of -1000 along Z at node 4.
TEST_F(ModeNodes, ConstraintFileHoldsEdgeRestraintsAndTheCaseForces) {
  for (bool loaded : {false, true}) {
    SCOPED_TRACE(loaded ? "loaded" : "no force");
    testkit::ModelBuilder b = TetraModel(Mesh::One, 3);
    SetModeNodeOptions(b, 3, 3);
    b.AddCoordinateSystem(2, 1, {0, 1, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0});
    b.AddRestraint(5, 101, {0.0f, 0.0f, 0.002f}, 2);
    b.AddRestraint(6, 1, {-0.5f});
    b.SetOption("LoadCaseFlags", 1, loaded ? 1001 : 1);
    if (loaded) b.AddNodalLoad(4, 1, 100, {0.0f, 0.0f, -1000.0f});
    ASSERT_EQ(Run(b), 0) << LogText();
    const testkit::ModeConstraintFile ctr = testkit::ReadModeConstraintFile(stem_ + ".CTR");
    ASSERT_EQ(ctr.Error, "");
    ASSERT_EQ(ctr.Restraints.size(), 3u);
    const auto& r = ctr.Restraints;
    EXPECT_EQ((std::array<int32_t, 4>{r[0].ModeNode, r[0].Dof, r[0].System, r[0].Node}),
              (std::array<int32_t, 4>{11, 1, 2, 5}));
    EXPECT_EQ(r[0].Value, 0.0);
    EXPECT_EQ((std::array<int32_t, 4>{r[1].ModeNode, r[1].Dof, r[1].System, r[1].Node}),
              (std::array<int32_t, 4>{11, 3, 2, 5}));
    EXPECT_EQ(r[1].Value, static_cast<double>(0.002f));
    EXPECT_EQ((std::array<int32_t, 4>{r[2].ModeNode, r[2].Dof, r[2].System, r[2].Node}),
              (std::array<int32_t, 4>{12, 1, 0, 6}));
    EXPECT_EQ(r[2].Value, 0.0) << "a negative value is written as 0";
    if (loaded) {
      ASSERT_EQ(ctr.Forces.size(), 1u);
      EXPECT_EQ(ctr.Forces[0].Node, 4);
      EXPECT_EQ(ctr.Forces[0].Dof, 3);
      EXPECT_EQ(ctr.Forces[0].Value, -1000.0);
    } else {
      EXPECT_TRUE(ctr.Forces.empty()) << "Q = 0";
    }
  }
}

// A p-adaptive run of pass order 2 up to 4 on the two elements, node 5
// restrained: pass 1 sets up level 2, the solver raises every element and
// mid-side node to 3, pass 2 numbers level 3, the solver raises to 4, pass 3
// appends level 4, and pass 4, the last, numbers nothing.
testkit::ModelBuilder AdaptiveModel() {
  testkit::ModelBuilder b = TetraModel(Mesh::Two, 4);
  SetModeNodeOptions(b, 2, 4);
  b.SetMasInt(20, 2, 3);  // three passes
  b.SetMasInt(4, 32, 3);  // the pass numbers the solver accepts
  b.AddRestraint(5, 111);
  return b;
}

void SolverStep(const std::string& stem, const std::string& cwd, int pass) {
  const int32_t adaptivePass = pass - 1;
  if (adaptivePass >= 1 && adaptivePass <= 2) {
    const int32_t level = 2 + adaptivePass;
    SetLevelWords(stem + ".LST", level);
    for (int32_t n : {5, 6, 7, 8, 9, 10, 12, 13, 14}) SetStoreFieldOnDisk(stem + ".NOD", n, 10, level);
  }
  pipetest::WriteAll(cwd + "/ADAP.ADP", {'p'});
  pipetest::SetMasFieldOnDisk(stem, 4, 31, adaptivePass);
}

TEST_F(ModeNodes, AdaptiveRunNumbersLevelByLevel) {
  const std::string stem = dir_ + "/ADAPT";
  ASSERT_TRUE(AdaptiveModel().Write(stem));
  const int32_t H = 14;
  auto files = [&](const std::string& s) {
    return std::vector<std::vector<uint8_t>>{pipetest::ReadAll(s + ".LST"), pipetest::ReadAll(s + ".PSD"),
                                             pipetest::ReadAll(s + ".CTR"), pipetest::ReadAll(s + ".IDA")};
  };
  std::vector<std::vector<uint8_t>> third;
  for (int pass = 1; pass <= 4; ++pass) {
    SCOPED_TRACE("pass " + std::to_string(pass));
    SolverStep(stem, dir_, pass);
    ASSERT_EQ(pipetest::RunPassesInChild(stem, dir_), 0);
    EXPECT_EQ(pipetest::FileExists(dir_ + "/ADAP.ADP"), pass == 4) << "deleted while passes are left";
    const testkit::ModeNodeFile psd = testkit::ReadModeNodeFile(stem + ".PSD");
    const testkit::ModeConstraintFile ctr = testkit::ReadModeConstraintFile(stem + ".CTR");
    ASSERT_EQ(ctr.Error, "");
    const std::vector<testkit::ModeListRecord> lst = testkit::ReadModeListFile(stem + ".LST");
    ASSERT_EQ(lst.size(), 2u);
    if (pass == 1) {
      EXPECT_EQ(psd.ModeNodeCount, H);
      EXPECT_EQ(psd.HighestLevel, 2);
      EXPECT_EQ(lst[0].Level, 2);
      EXPECT_TRUE(ctr.Restraints.empty());
    } else if (pass == 2) {
      EXPECT_EQ(psd.ModeNodeCount, H + 9 + 7);
      EXPECT_EQ(psd.HighestLevel, 3);
      EXPECT_EQ(lst[1].Level3, (std::array<int32_t, 10>{16, 20, 19, 25, 26, 27, 28, 29, 30, 21}));
      ASSERT_EQ(ctr.Restraints.size(), 3u);
      for (int32_t k = 0; k < 3; ++k) {
        EXPECT_EQ(ctr.Restraints[static_cast<size_t>(k)].ModeNode, 15);
        EXPECT_EQ(ctr.Restraints[static_cast<size_t>(k)].Dof, k + 1);
        EXPECT_EQ(ctr.Restraints[static_cast<size_t>(k)].Node, 5);
      }
    } else if (pass == 3) {
      EXPECT_EQ(psd.ModeNodeCount, H + 9 + 7 + 9 + 14 + 2);
      EXPECT_EQ(psd.HighestLevel, 4);
      EXPECT_EQ(lst[0].Level3[0], 15) << "level 3 kept";
      EXPECT_EQ(lst[0].Level4[0], 31);
      ASSERT_EQ(ctr.Restraints.size(), 6u) << "level 4 appends";
      EXPECT_EQ(ctr.Restraints[0].ModeNode, 15);
      EXPECT_EQ(ctr.Restraints[3].ModeNode, 31);
      EXPECT_EQ(ctr.Restraints[5].Dof, 3);
      std::vector<int32_t> levels(psd.Kinds.begin() + H, psd.Kinds.end());
      EXPECT_EQ(std::count(levels.begin(), levels.end(), -3), 16);
      EXPECT_EQ(std::count(levels.begin(), levels.end(), -4), 25);
      third = files(stem);
    } else {
      const auto fourth = files(stem);
      for (size_t f = 0; f < 3; ++f) EXPECT_TRUE(fourth[f] == third[f]) << "file " << f << " unchanged at the limit";
    }
  }

  // The same run in one process.
  const std::string together = dir_ + "/one";
  fs::create_directories(together);
  const std::string stem2 = together + "/ADAPT";
  ASSERT_TRUE(AdaptiveModel().Write(stem2));
  ASSERT_EQ(pipetest::RunPassesInChild(stem2, together, 4, [&](int pass) { SolverStep(stem2, together, pass); }), 0);
  EXPECT_TRUE(pipetest::FileExists(together + "/ADAP.ADP"));
  const auto a = files(stem), c = files(stem2);
  for (size_t f = 0; f < a.size(); ++f) EXPECT_TRUE(a[f] == c[f]) << "file " << f;
}

// Resumed files and node orders that do not fit the model stop the pass with
// a line naming the file and the value; the 4-node TETRA10 ends normally.
TEST_F(ModeNodes, ResumedFilesThatDoNotFitStop) {
  const int32_t H = 14;
  std::vector<int32_t> list(120, 0);
  list[0] = list[60] = 3;
  std::vector<int32_t> psd = {H, 2};
  for (int32_t n = 1; n <= H; ++n) psd.push_back(n <= 4 || n == 11 ? 1 : -2);
  struct Case {
    const char* Name;
    int32_t AdaptivePass;
    int32_t NodeOrder;  // .NOD field 10 of node 5 (the rest 3)
    std::vector<std::pair<std::string, std::vector<uint8_t>>> Files;
    const char* Text;
  };
  std::vector<int32_t> badLevel = list;
  badLevel[60] = 7;
  const std::vector<Case> cases = {
      {"node order 25", 1, 25, {}, "node 5 the p-order 25"},
      {"node order -1", 1, -1, {}, "node 5 the p-order -1"},
      {"short .PSD", 1, 3, {{".LST", BytesOf(list)}, {".PSD", BytesOf({H + 5, 2})}}, ".PSD gives 19"},
      {".CTR count past the end",
       2,
       3,
       {{".LST", BytesOf(list)}, {".PSD", BytesOf(psd)}, {".CTR", BytesOf({5})}},
       ".CTR gives 5"},
      {"level word 7", 1, 3, {{".LST", BytesOf(badLevel)}, {".PSD", BytesOf(psd)}}, "element 2 the level 7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    testkit::ModelBuilder b = AdaptiveModel();
    b.SetMasInt(4, 31, c.AdaptivePass);
    for (int32_t n : {6, 7, 8, 9, 10, 12, 13, 14}) b.SetField(".NOD", n, 10, 3);
    b.SetField(".NOD", 5, 10, c.NodeOrder);
    const testsupport::HostRun run = RunHost(b, c.Files);
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_FALSE(run.SanitizerReport()) << run.output;
    EXPECT_NE(LogText().find(c.Text), std::string::npos) << LogText();
    EXPECT_EQ(pipetest::MasField(stem_, 19, 5), 1);
  }

  // Element 1 has only its corners; element 2, the last, gives the order.
  testkit::ModelBuilder b;
  AddUnitTetra(b, 2);
  b.AddNode(11, 1, 1, -1);
  b.AddElement(1, 1, {1, 2, 3, 11});
  SetUpPPass(b, 3);
  SetModeNodeOptions(b, 3, 3);
  const testsupport::HostRun run = RunHost(b);
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_FALSE(run.SanitizerReport()) << run.output;
  const testkit::ModeNodeFile f = testkit::ReadModeNodeFile(stem_ + ".PSD");
  EXPECT_EQ(f.ModeNodeCount, 11 + 6 + 7) << "the 4-node element's faces take modes, its absent edges none";
}

}  // namespace
