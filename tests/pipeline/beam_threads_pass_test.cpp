// A pass of beam loads gives the same bytes on one thread and on many: the
// frame of every beam load (span loads, releases, tapered members, pipes,
// elbows with and without moments, gravity and rigid rotation) and the plain
// frame under gravity, whose load reduction runs in node ranges. .LDS, .FRC,
// .MAS and .OUT are compared byte for byte, the clock stopped. Without span
// loads the beams' inertia loads are added with their batch and their
// records written a block at a time: .LDS, .FRC and .MAS are the bytes of
// the element-by-element road, which a span load in an inactive case makes
// the builder take.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "pipeline/beam_mix_model.h"
#include "pipeline/pass_runner.h"
#include "pipeline/scratch_test.h"
#include "platform/platform.h"
#include "run/parallel.h"

namespace {

const char* const kOutputs[] = {".LDS", ".FRC", ".MAS", ".OUT"};

class BeamThreadsPass : public pipetest::ScratchFolderTest {
 protected:
  BeamThreadsPass() : ScratchFolderTest("beamthreads", "FRAME") {}
  // The outputs of a pass of b on `threads` threads, the model written anew.
  std::vector<std::vector<uint8_t>> Run(const testkit::ModelBuilder& b, int32_t threads) {
    EXPECT_TRUE(b.Write(stem_));
    // The report's date and time come from a clock that stands still, before
    // the pass starts: its elapsed seconds in .MAS are 0.
    auto stopClock = [threads](int) {
      tava::SetWorkerThreadLimit(threads);
      tava::platform::SetClockForTests([] { return int64_t{0}; },
                                       [] { return tava::platform::LocalDateTime{2027, 1, 15, 8, 0, 0}; });
    };
    EXPECT_EQ(pipetest::RunPassesInChild(stem_, dir_, 1, stopClock), 0);
    std::vector<std::vector<uint8_t>> files;
    for (const char* ext : kOutputs) files.push_back(pipetest::ReadAll(stem_ + ext));
    return files;
  }
  void ExpectSameBytes(const testkit::ModelBuilder& b, const char* name) {
    const std::vector<std::vector<uint8_t>> one = Run(b, 1), many = Run(b, 8);
    for (size_t f = 0; f < one.size(); ++f) {
      EXPECT_FALSE(one[f].empty()) << name << kOutputs[f];
      EXPECT_TRUE(one[f] == many[f]) << name << kOutputs[f] << " differs between 1 and 8 threads";
    }
  }
  // b's batch road against the element-by-element road of general, on 8 threads.
  void ExpectRoadsAgree(const testkit::ModelBuilder& b, const testkit::ModelBuilder& general, const char* name) {
    const std::vector<std::vector<uint8_t>> batch = Run(b, 8), road = Run(general, 8);
    for (size_t f = 0; f < 3; ++f) {  // .LDS, .FRC, .MAS (the report echoes the span load)
      EXPECT_FALSE(batch[f].empty()) << name << kOutputs[f];
      EXPECT_TRUE(batch[f] == road[f]) << name << kOutputs[f] << " differs between the two roads";
    }
  }
};

TEST_F(BeamThreadsPass, EveryBeamLoadGivesTheSameBytesOnOneThreadAndOnEight) {
  ExpectSameBytes(pipetest::BeamMixModel(6, false), "mix");
  ExpectSameBytes(pipetest::BeamMixModel(6, true), "mix with moments");
}

TEST_F(BeamThreadsPass, BeamsAddedWithTheirBatchGiveTheBytesOfTheElementByElementRoad) {
  for (const bool moments : {false, true}) {
    const char* name = moments ? "mix without spans, moments" : "mix without spans";
    ExpectSameBytes(pipetest::BeamMixModel(6, moments, false), name);
    ExpectRoadsAgree(pipetest::BeamMixModel(6, moments, false), pipetest::BeamMixModel(6, moments, false, true), name);
  }
}

TEST_F(BeamThreadsPass, AGravityFrameReducedInNodeRangesGivesTheSameBytes) {
  ExpectSameBytes(pipetest::GravityFrameModel(26), "frame");
  ExpectRoadsAgree(pipetest::GravityFrameModel(26), pipetest::GravityFrameModel(26, true), "frame");
}

}  // namespace
