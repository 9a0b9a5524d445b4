// The adaptive marker at the end of a pass and the thermal import from .HTO
// into the node store.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "pipeline/pass_runner.h"
#include "run/end_of_pass.h"
#include "run/run_state.h"
#include "store/store.h"
#include "testkit/store_file.h"

namespace {

// Runs body with the working directory in a fresh scratch folder, restoring it.
template <class Body>
void InScratchDir(const char* name, Body body) {
  const std::filesystem::path previous = std::filesystem::current_path();
  const std::string dir = pipetest::MakeScratchDir(name);
  ASSERT_FALSE(dir.empty());
  std::filesystem::current_path(dir);
  body(dir);
  std::filesystem::current_path(previous);
  std::filesystem::remove_all(dir);
}

TEST(EndPreprocessingPass, DeletesTheAdaptiveMarkerOnlyWhilePassesAreLeft) {
  struct Case {
    int32_t State, Pass, Limit;
    bool Kept;
  };
  const Case cases[] = {
      {4, 1, 3, false},  // passes left
      {4, 2, 3, false},
      {4, 3, 3, true},   // last pass
      {4, 5, 3, true},
      {0, 1, 3, true},   // not a p-adaptive pass
      {3, 1, 3, true},
  };
  InScratchDir("marker", [&](const std::string&) {
    for (const Case& c : cases) {
      pipetest::WriteAll(tava::kAdaptiveMarkerFile, {'x'});
      tava::gPass.AdaptiveState = c.State;
      tava::gPass.AdaptivePass = c.Pass;
      tava::gPass.AdaptivePassLimit = c.Limit;
      tava::EndPreprocessingPass();
      EXPECT_EQ(pipetest::FileExists(tava::kAdaptiveMarkerFile), c.Kept)
          << "state " << c.State << ", pass " << c.Pass << " of " << c.Limit;
    }
    // No marker at all: nothing to delete, nothing created.
    std::filesystem::remove(tava::kAdaptiveMarkerFile);
    tava::gPass.AdaptiveState = 4;
    tava::gPass.AdaptivePass = 1;
    tava::EndPreprocessingPass();
    EXPECT_FALSE(pipetest::FileExists(tava::kAdaptiveMarkerFile));
  });
  tava::gPass = tava::PipelineState{};
}

// ------------------------------------------------------------ thermal import
using pipetest::HtoFile;
using pipetest::HtoRecord;

class ThermalImport : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = pipetest::MakeScratchDir("hto");
    stem_ = dir_ + "/HEAT";
  }
  void TearDown() override {
    tava::CloseAllStoreFiles();
    std::filesystem::remove_all(dir_);
  }
  // .MAS with HeatResultStep = step and .NOD with records for nodes 1 .. 3
  // (the temperature in field 9; .MAS keeps field f in stored field f + 1).
  void WriteStores(int32_t step) {
    testkit::StoreFileWriter mas(120, 60);
    for (int32_t k = 1; k <= 60; ++k) mas.AddRecord(k);
    mas.SetInt(13, 6 + 1, step);
    ASSERT_TRUE(mas.Write(stem_ + ".MAS"));
    testkit::StoreFileWriter nod(32, 10);
    for (int32_t n = 1; n <= 3; ++n) nod.SetFloat(n, 9, -1.0f);
    ASSERT_TRUE(nod.Write(stem_ + ".NOD"));
  }
  // Points the module's problem path and record store at the stem.
  bool OpenProblem() {
    std::strcpy(tava::gUnits.ProblemPath, stem_.c_str());
    tava::gUnits.ProblemPathLength = static_cast<int32_t>(stem_.size());
    tava::InitStoreFiles();
    return tava::ReadStoreInt(tava::kStoreMAS, 13, 6) != 0;
  }
  std::vector<float> NodeTemperatures() {
    tava::CloseAllStoreFiles();
    testkit::StoreFileReader nod(stem_ + ".NOD");
    return {nod.Float(1, 9), nod.Float(2, 9), nod.Float(3, 9)};
  }
  std::string dir_, stem_;
};

TEST_F(ThermalImport, CopiesOneStepPassingOverNodeZeroAndAbsentNodes) {
  WriteStores(2);
  // Step 1 from record 3, step 2 from record 6; node 0 passed over, node 7
  // has no .NOD record and gets none.
  const std::vector<HtoRecord> records = {{1, 10.0f}, {2, 20.0f}, {3, 30.0f},
                                          {0, 99.0f}, {3, 33.5f}, {7, 70.0f}, {1, 11.5f}};
  pipetest::WriteAll(stem_ + ".HTO", HtoFile(48, 2, {3, 6}, records, 4, 3));
  ASSERT_TRUE(OpenProblem()) << "the record store opens the problem";
  tava::ImportThermalResults();
  EXPECT_EQ(NodeTemperatures(), (std::vector<float>{11.5f, -1.0f, 33.5f}));
  testkit::StoreFileReader nod(stem_ + ".NOD");
  EXPECT_FALSE(nod.HasRecord(7));
}

TEST_F(ThermalImport, ImportsNothingForStepsItCannotAddress) {
  const std::vector<HtoRecord> records = {{1, 10.0f}, {2, 20.0f}, {3, 30.0f}};
  struct Case {
    int32_t Step;
    std::vector<int32_t> First;
  };
  // Beyond the last step; a step without records; a step below 1.
  const Case cases[] = {{4, {3, 3, 3}}, {2, {3, 0, 3}}, {-1, {3, 3, 3}}};
  for (const Case& c : cases) {
    WriteStores(c.Step);
    pipetest::WriteAll(stem_ + ".HTO", HtoFile(48, 3, c.First, records, 3, 3));
    ASSERT_TRUE(OpenProblem()) << "the record store opens the problem";
    tava::ImportThermalResults();
    EXPECT_EQ(NodeTemperatures(), (std::vector<float>{-1.0f, -1.0f, -1.0f})) << "step " << c.Step;
  }
}

}  // namespace
