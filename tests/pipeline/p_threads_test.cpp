// p-element passes give the same files on one worker thread as on several: a
// TETRA10 block large enough for the numbering to run in ranges, in line and
// with mode nodes, the corners of an inner layer restrained in a local system
// (face constraints in line, face mode-node restraints), mid-side nodes
// beside them restrained (edge mode-node restraints), some values prescribed.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "pipeline/pass_runner.h"
#include "run/parallel.h"
#include "testkit/meshes.h"
#include "testkit/model_builder.h"

namespace {

namespace fs = std::filesystem;

constexpr int32_t kCubes = 14;  // 15^3 corners and 29^3 nodes: several ranges of entries

testkit::ModelBuilder Block(bool modeNodes, int32_t p) {
  testkit::ModelBuilder b;
  testkit::AddTetraBlockExample(b, kCubes, kCubes, kCubes);
  b.SetOption("POrderOption", p);
  b.AddCoordinateSystem(1, 1, {0, 1, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0});
  const int32_t px = 2 * kCubes + 1, layer = px * px;
  for (int32_t j = 0; j <= 2 * kCubes; j += 2)
    for (int32_t i = 0; i <= 2 * kCubes; i += 2) {
      const float value = (i + j) % 8 == 0 ? 0.002f : 0.0f;
      b.AddRestraint(1 + i + px * j + 2 * layer, (i + j) % 4 == 0 ? 1 : 11, {value, 0, 0, 0, 0, 0}, 1);
      // The mid-side node beside it, for the restraints of edge mode nodes.
      if (i < 2 * kCubes) b.AddRestraint(2 + i + px * j + 2 * layer, 111, {0, value, 0, 0, 0, 0});
    }
  if (modeNodes) {
    b.SetOption("StaticNumberingOption", 2);
    b.SetOption("AdaptiveMethodOption", 2);
    b.SetOption("PassPOrderOption", p);
  }
  return b;
}

class LimitGuard {
 public:
  explicit LimitGuard(int32_t n) { tava::SetWorkerThreadLimit(n); }
  ~LimitGuard() { tava::SetWorkerThreadLimit(0); }
};

TEST(PThreads, OneThreadAndSeveralGiveTheSameFiles) {
  const std::string dir = pipetest::MakeScratchDir("pthreads");
  struct Case {
    bool ModeNodes;
    int32_t P;
  };
  for (const Case c : {Case{false, 3}, Case{false, 5}, Case{true, 4}}) {
    SCOPED_TRACE(std::string(c.ModeNodes ? "mode nodes" : "in line") + " p " + std::to_string(c.P));
    std::vector<std::vector<std::vector<uint8_t>>> files;
    for (int32_t threads : {1, 6}) {
      const std::string stem = dir + "/T" + std::to_string(threads);
      ASSERT_TRUE(Block(c.ModeNodes, c.P).Write(stem));
      {
        LimitGuard limit(threads);
        ASSERT_EQ(pipetest::RunPassesInChild(stem, dir), 0);
      }
      files.emplace_back();
      for (const char* ext : {".IDA", ".FCN", ".LST", ".PSD", ".CTR", ".LDS"})
        files.back().push_back(pipetest::ReadAll(stem + ext));
    }
    const std::vector<uint8_t>& ida = files[0][0];
    ASSERT_GT(ida.size(), 6u * 4 * 29 * 29 * 29) << "a numbered block";
    if (c.ModeNodes) {
      EXPECT_FALSE(files[0][2].empty()) << ".LST";
      EXPECT_GT(files[0][4].size(), 28u) << ".CTR holds restraints";
    } else {
      EXPECT_GT(files[0][1].size(), 4u) << ".FCN holds pairs";
    }
    const char* names[] = {".IDA", ".FCN", ".LST", ".PSD", ".CTR", ".LDS"};
    for (size_t f = 0; f < files[0].size(); ++f) EXPECT_TRUE(files[0][f] == files[1][f]) << names[f];
  }
  fs::remove_all(dir);
}

}  // namespace
