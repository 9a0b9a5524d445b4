// Whole passes of the host program on the small plate (nodes 1 and 4 fixed):
// .IDA, .ITP and .GP1 compared byte for byte with files written here from
// numbers worked out by hand, the renumbered twin, and two passes in one
// process against two processes.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "pipeline/pass_runner.h"
#include "pipeline/scratch_test.h"
#include "testkit/output_readers.h"

namespace {

namespace fs = std::filesystem;

using pipetest::RunHost;

std::vector<uint8_t> Bytes(const std::vector<int32_t>& words) {
  std::vector<uint8_t> b(4 * words.size());
  std::memcpy(b.data(), words.data(), b.size());
  return b;
}
// A sequential file of records of int32 words.
std::vector<uint8_t> Framed(const std::vector<std::vector<int32_t>>& records) {
  // A record is framed by its length in bytes before and after it: {0} becomes 4, 0, 4, and an
  // empty record would become 0, 0.
  std::vector<int32_t> words;
  for (const auto& r : records) {
    const int32_t n = static_cast<int32_t>(4 * r.size());
    words.push_back(n);
    words.insert(words.end(), r.begin(), r.end());
    words.push_back(n);
  }
  return Bytes(words);
}

// The plate's numbering: nodes 2, 3, 5, 6 take 1 .. 24; nodes 1 and 4 carry
// `fixed1` and `fixed4` (0 or their reaction numbers).
std::vector<int32_t> PlateNumbers(int32_t fixed1, int32_t fixed4) {
  // The counter e moves on only at free nodes, so node 3 ends at 12 and node 5 starts at 13. A
  // fixed node counts up from its own start, 37 giving 37 to 42, and a start of 0 gives six zeros.
  std::vector<int32_t> t;
  int32_t e = 0;
  for (int32_t node = 1; node <= 6; ++node)
    for (int32_t k = 1; k <= 6; ++k) {
      if (node == 1) t.push_back(fixed1 == 0 ? 0 : fixed1 + k - 1);
      else if (node == 4) t.push_back(fixed4 == 0 ? 0 : fixed4 + k - 1);
      else t.push_back(++e);
    }
  return t;
}

std::vector<int32_t> Concat(std::vector<int32_t> a, const std::vector<int32_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class NumberingPass : public pipetest::ScratchFolderTest {
 protected:
  NumberingPass() : ScratchFolderTest("numbering", "PLATE") {}
};

TEST_F(NumberingPass, PlateGivesTheEquationFileWorkedOutByHand) {
  ASSERT_TRUE(pipetest::SmallPlate(0).Write(stem_));
  ASSERT_EQ(RunHost(stem_), 0);
  const std::vector<uint8_t> expected = Framed({Concat({24, 6, 6}, PlateNumbers(0, 0)), {0}});
  // 3 + 36 words and two length words make 164 bytes, and the framed record {0} adds 12.
  ASSERT_EQ(expected.size(), 176u);
  EXPECT_EQ(testkit::ReadFileBytes(stem_ + ".IDA"), expected);
  EXPECT_EQ(pipetest::MasField(stem_, 4, 25), 24);
  EXPECT_FALSE(pipetest::FileExists(stem_ + ".GP1"));
}

TEST_F(NumberingPass, SideFilesCarryTheReactionsAndTheNodeGraph) {
  testkit::ModelBuilder b = pipetest::SmallPlate(0);
  // This setting brings .ITP and .GP1 with it; the test above runs without it and finds no .GP1.
  b.SetMasInt(3, 36, 1);
  ASSERT_TRUE(b.Write(stem_));
  ASSERT_EQ(RunHost(stem_), 0);
  EXPECT_EQ(testkit::ReadFileBytes(stem_ + ".IDA"), Framed({Concat({24, 6, 6}, PlateNumbers(0, 0)), {0}}));
  // Base 36 is six nodes times six numbers, and 12 is the count at the two fixed nodes, so the
  // reactions start at 37 for node 1 and at 43 for node 4. The same places are 0 in .IDA.
  EXPECT_EQ(testkit::ReadFileBytes(stem_ + ".ITP"), Bytes(Concat({36, 12}, PlateNumbers(37, 43))));
  const std::vector<int32_t> graph = {1, 2, 3, 4, 5, 6,                                            // numbers
                                      333333, 111111, 111111, 333333, 111111, 111111,              // codes
                                      1, 0, 0, 1, 0, 0,                                            // groups
                                      1, 0};                                                       // elements
  EXPECT_EQ(testkit::ReadFileBytes(stem_ + ".GP1"), Bytes(graph));
}

// Renumbering may take the nodes in another order, so the result is not compared with
// PlateNumbers. The test checks instead that 1 to 24 each occur once at the free nodes and that
// the fixed nodes stay 0.
TEST_F(NumberingPass, RenumberedPlateKeepsItsEquationCount) {
  testkit::ModelBuilder b = pipetest::SmallPlate(0);
  b.SetMasInt(5, 24, 1);
  b.SetMasInt(30, 46, 1);
  ASSERT_TRUE(b.Write(stem_));
  ASSERT_EQ(RunHost(stem_), 0);
  const testkit::SequentialFile ida = testkit::ReadSequentialFile(stem_ + ".IDA");
  ASSERT_TRUE(ida.Error.empty()) << ida.Error;
  ASSERT_EQ(ida.Records.size(), 2u);
  const std::vector<int32_t> words = testkit::ValuesOf<int32_t>(ida.Records[0]);
  ASSERT_EQ(words.size(), 3u + 36u);
  EXPECT_EQ(words[0], 24);
  std::vector<int32_t> seen(25, 0);
  for (size_t i = 3; i < words.size(); ++i) {
    // Three header words come first, then six for each node: i = 3 to 8 is node 1, and i = 9
    // starts node 2.
    const int32_t node = static_cast<int32_t>((i - 3) / 6) + 1;
    if (node == 1 || node == 4) {
      EXPECT_EQ(words[i], 0);
    } else {
      // The check is fatal because the value indexes seen on the next line.
      ASSERT_TRUE(words[i] >= 1 && words[i] <= 24) << words[i];
      seen[static_cast<size_t>(words[i])] += 1;
    }
  }
  for (int32_t e = 1; e <= 24; ++e) EXPECT_EQ(seen[static_cast<size_t>(e)], 1) << "equation " << e;
}

TEST_F(NumberingPass, TwoPassesInOneProcessWriteTheFilesOfTwoProcesses) {
  testkit::ModelBuilder b = pipetest::SmallPlate(0);
  b.SetMasInt(3, 36, 1);
  ASSERT_TRUE(b.Write(stem_));
  ASSERT_EQ(RunHost(stem_), 0);
  ASSERT_EQ(RunHost(stem_), 0);
  const std::vector<std::string> files = {".IDA", ".ITP", ".GP1"};
  std::vector<std::vector<uint8_t>> separate;
  for (const auto& ext : files) separate.push_back(testkit::ReadFileBytes(stem_ + ext));
  // The model is written again so that the child starts from the same input as the first separate
  // run. State left in memory by its first pass would show as a difference in the files.
  ASSERT_TRUE(b.Write(stem_));
  ASSERT_EQ(pipetest::RunPassesInChild(stem_, dir_, 2), 0);
  for (size_t i = 0; i < files.size(); ++i) EXPECT_EQ(testkit::ReadFileBytes(stem_ + files[i]), separate[i]) << files[i];
  // The exact size keeps the comparison from passing on two empty results.
  ASSERT_EQ(separate[0].size(), 176u);
}

}  // namespace
