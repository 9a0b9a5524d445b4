// The load-case builder on models written by the test kit and read by the
// module in this process, with equation numbers set by hand: the reduction
// to equation order (no equation, reaction numbers, potential numbers), the
// records of active cases, the early return without loads, the single case
// of a p-element pass and its stop, and the inertia flag of .MAS.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "loads/loads.h"
#include "report/report_format.h"
#include "run/run.h"
#include "run/run_options.h"
#include "run/run_state.h"
#include "store/model.h"
#include "store/store.h"
#include "support/test_host.h"
#include "testkit/model_builder.h"
#include "testkit/output_readers.h"
#include "testkit/store_file.h"
#include "support/problem_folder.h"

namespace {

namespace fs = std::filesystem;

class LoadVectorBuilder : public ::testing::Test {
 protected:
  void SetUp() override {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    static int serial = 0;
    dir_ = testsupport::TestTempRoot() / ("tava_loadvec_" + std::to_string(::getpid()) + "_" + std::to_string(++serial));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    stem_ = (dir_ / "M").string();
  }
  void TearDown() override {
    tava::CloseAllStoreFiles();
    tava::ResetModelFileIterators();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // A SOLIDPZ brick (nodes 1 .. 8, four degrees of freedom per node).
  testkit::ModelBuilder Brick() {
    testkit::ModelBuilder b;
    const double corners[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    for (int32_t n = 1; n <= 8; ++n) b.AddNode(n, corners[n - 1][0], corners[n - 1][1], corners[n - 1][2]);
    b.AddGroup(1, 47);
    b.AddElement(1, 1, {1, 2, 3, 4, 5, 6, 7, 8});
    b.AddMaterial(1, 1.0f, 0.3f, 1.0f);
    return b;
  }

  // Writes the model, reads it as a pass would, numbers its degrees of
  // freedom by `numbers` (node by node, four each) under `base`, and opens
  // .LDS; returns the equation total.
  void Load(const testkit::ModelBuilder& b, const std::vector<std::array<int32_t, 4>>& numbers, int32_t base) {
    ASSERT_TRUE(b.Write(stem_));
    tava::InitRunState();
    std::snprintf(tava::gUnits.ProblemPath, sizeof tava::gUnits.ProblemPath, "%s", stem_.c_str());
    tava::gUnits.ProblemPathLength = static_cast<int32_t>(stem_.size());
    tava::InitStoreFiles();
    tava::ProbeProblemFiles();
    tava::LoadNodesAndElements();
    tava::LoadRestraintsAndProperties();
    ASSERT_EQ(tava::gModel.DofPerNode, 4);
    tava::gStart.RestrainedIdBase = base;
    tava::gNumbering.EquationNumbers.Allocate(6, tava::gModel.HighestNode);
    tava::gNumbering.EntryPCodes.Allocate(tava::gModel.HighestNode);
    for (size_t n = 0; n < numbers.size(); ++n)
      for (int32_t j = 1; j <= 4; ++j)
        tava::gNumbering.EquationNumbers(j, static_cast<int64_t>(n + 1)) = numbers[n][static_cast<size_t>(j - 1)];
    tava::OpenRawWorkFile(".LDS", 0);
  }
  int32_t Build(int32_t equationTotal, int32_t restrainedCount, int32_t pOrder = 0) {
    int32_t pNodeDof = 0, count = -1;
    tava::BuildLoadCaseVectors(pNodeDof, pOrder, equationTotal, restrainedCount, count);
    tava::CloseRawFile(tava::gUnits.LdsUnit);
    if (tava::gUnits.IrfOpen != 0) tava::CloseRawFile(tava::gUnits.IrfUnit);
    tava::CloseAllStoreFiles();
    return count;
  }
  fs::path dir_;
  std::string stem_;
};

TEST_F(LoadVectorBuilder, ReducesThroughAbsoluteNumbersAndSendsReactionsToTheReactionFile) {
  testkit::ModelBuilder b = Brick();
  b.SetOption("LoadCaseFlags", 1, 1001);
  b.SetOption("LoadCaseFlags", 2, 1000);  // not active
  b.SetOption("LoadCaseFlags", 3, 1);     // active, no loads
  b.AddNodalLoad(1, 1, 1, {5, 0, 0, 0, 0, 0, 0});           // no equation: neither file
  b.AddNodalLoad(2, 1, 11, {7, 8, 0, 0, 0, 0, 0});          // reaction numbers
  b.AddNodalLoad(3, 1, 1111, {1, 2, 3, 4, 0, 0, 0});        // potential numbered -4
  b.AddNodalLoad(3, 2, 1, {99, 0, 0, 0, 0, 0, 0});
  Load(b, {{0, 0, 0, 0}, {11, 12, 10, 0}, {1, 2, 3, -4}, {5, 6, 7, 8}}, 10);
  EXPECT_EQ(Build(8, 3), 2);
  const std::vector<double> lds = testkit::ReadRawDoubles(stem_ + ".LDS");
  const std::vector<double> expected = {1, 2, 3, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(lds, expected);
  const std::vector<float> irf = testkit::ReadRawFloats(stem_ + ".IRF");
  const std::vector<float> reactions = {7, 8, 0, 0, 0, 0};
  EXPECT_EQ(irf, reactions);
  EXPECT_EQ(tava::gTotals.CurrentLoadCase, 3);
}

TEST_F(LoadVectorBuilder, WithoutLoadsNothingIsWrittenAndAnOldReactionFileGoes) {
  testkit::ModelBuilder b = Brick();
  b.SetOption("LoadCaseFlags", 1, 1);
  std::ofstream(stem_ + ".IRF") << "old";
  Load(b, {{1, 2, 3, 4}}, 4);
  EXPECT_EQ(Build(4, 1), 0);
  EXPECT_EQ(fs::file_size(stem_ + ".LDS"), 0u);
  EXPECT_FALSE(fs::exists(stem_ + ".IRF"));
}

TEST_F(LoadVectorBuilder, PassWithPElementsBuildsItsOneCaseInEquationOrder) {
  testkit::ModelBuilder b = Brick();
  b.SetOption("LoadCaseFlags", 1, 1001);
  b.SetOption("LoadCaseFlags", 3, 1001);
  b.SetMasInt(3, 31, 3);
  b.AddNodalLoad(2, 1, 1, {50, 0, 0, 0, 0, 0, 0});
  b.AddNodalLoad(2, 3, 111, {1, 2, 3, 0, 0, 0, 0});
  b.AddNodalLoad(4, 3, 1, {6, 0, 0, 0, 0, 0, 0});  // above the base: dropped
  Load(b, {{0, 0, 0, 0}, {3, 1, 0, 0}, {0, 0, 0, 0}, {9, 0, 0, 0}}, 4);
  EXPECT_EQ(Build(4, 0, 1), 1);
  const std::vector<double> expected = {2, 0, 1, 0};
  EXPECT_EQ(testkit::ReadRawDoubles(stem_ + ".LDS"), expected);
}

TEST_F(LoadVectorBuilder, PassWithPElementsRefusesACaseOutsideTheRange) {
  testkit::ModelBuilder b = Brick();
  b.SetOption("LoadCaseFlags", 1, 1001);
  b.SetMasInt(3, 31, 51);
  b.AddNodalLoad(2, 1, 1, {50, 0, 0, 0, 0, 0, 0});
  testsupport::PrintingHost host("loads");
  testsupport::SetPathStem(host.Context(), stem_);
  host.Install();
  EXPECT_EXIT(
      {
        Load(b, {{1, 2, 3, 4}}, 4);
        Build(4, 0, 1);
      },
      ::testing::ExitedWithCode(1), "LoadSetIndexOption .*is 51; it must be 0 to 50");
}

TEST_F(LoadVectorBuilder, GroupOutsideTheTableStopsBeforeItsRecordIsRead) {
  testkit::ModelBuilder b = Brick();
  b.SetOption("LoadCaseFlags", 1, 10001);
  b.AddPressure(1, 1, 400000, {0, 0, 0, 0, 0, 1.0f}, 0);
  testsupport::PrintingHost host("loads");
  testsupport::SetPathStem(host.Context(), stem_);
  host.Install();
  EXPECT_EXIT(
      {
        Load(b, {{1, 2, 3, 4}}, 4);
        tava::gModel.ElementGroups(1) = tava::gModel.HighestGroup + 1;
        Build(4, 0);
      },
      ::testing::ExitedWithCode(1), "message 2514");
}

TEST_F(LoadVectorBuilder, InertiaFlagOfTheRunOptions) {
  // The mass properties of the inertia pass write their note into a report
  // that this test does not open.
  tava::SetReportLineSinkForTests([](int32_t, std::string_view) {});
  for (const int32_t asymmetric : {0, 1}) {
    testkit::ModelBuilder b = Brick();
    b.SetOption("LoadCaseFlags", 1, 1);
    b.SetMasInt(5, 17, 1);
    b.Store(".ILC", 40, 50).SetInt(1, 3, 1);
    Load(b, {{1, 2, 3, 4}}, 4);
    tava::gStart.AsymmetricLoads = asymmetric;
    EXPECT_EQ(Build(4, 0), 1);
    testkit::StoreFileReader mas(stem_ + ".MAS");
    EXPECT_EQ(mas.Int(31, 71 + 1), asymmetric == 0 ? 1 : 0) << asymmetric;
    tava::gWork.LoadVector.Free();
  }
  tava::SetReportLineSinkForTests(nullptr);
}

}  // namespace
