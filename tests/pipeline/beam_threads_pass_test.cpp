// A pass of beam loads gives the same bytes on one thread and on many: the
// frame of every beam load (span loads, releases, tapered members, pipes,
// elbows with and without moments, gravity and rigid rotation) and the plain
// frame under gravity, whose load reduction runs in node ranges. .LDS, .FRC,
// .MAS and .OUT are compared byte for byte, the clock stopped.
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
};

TEST_F(BeamThreadsPass, EveryBeamLoadGivesTheSameBytesOnOneThreadAndOnEight) {
  ExpectSameBytes(pipetest::BeamMixModel(6, false), "mix");
  ExpectSameBytes(pipetest::BeamMixModel(6, true), "mix with moments");
}

TEST_F(BeamThreadsPass, AGravityFrameReducedInNodeRangesGivesTheSameBytes) {
  ExpectSameBytes(pipetest::GravityFrameModel(26), "frame");
}

}  // namespace
