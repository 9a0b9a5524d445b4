// A whole pass with inertia loads on a model that the host passes in its
// model block with a reference system (slot 25): gravity and rotation turn
// into the reference system's axes, the nodes are taken in its coordinates,
// and the mass properties stay global. The pass runs in a child process.
#include <gtest/gtest.h>

#include <bit>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "host/host.h"
#include "loading/loading_fixture.h"
#include "platform/platform.h"
#include "run/run.h"
#include "run/run_state.h"
#include "store/model.h"
#include "store/store.h"
#include "testkit/meshes.h"
#include "testkit/model_builder.h"
#include "testkit/output_readers.h"
#include "testkit/store_file.h"

namespace {

using loading_test::HostModelCopy;
using loading_test::TestHost;
using tava::gStart;

class InertiaBlockPass : public loading_test::ProblemFolderTest {
 protected:
  InertiaBlockPass() : ProblemFolderTest("CUBE") {}
};

// A unit cube of one SOLID, density 2, no restraint; the reference system
// has the axes (0, 1, 0), (-1, 0, 0), (0, 0, 1) and its origin at (1, 0, 0).
// Load case 1: gravity (0, -9.81, 0) and OMEGA (0, 0, 2).
TEST_F(InertiaBlockPass, AccelerationsInTheReferenceSystemOfTheHostBlock) {
  testkit::ModelBuilder b;
  testkit::AddBlock(b, 1, 1, 1, 1.0, 1.0, 1.0, 8);
  b.AddMaterial(1, 2.0e11f, 0.3f, 2.0f);
  b.AddCoordinateSystem(1, 1, {0, -1, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0});
  b.SetOption("LoadCaseFlags", 1, 1);
  b.SetOption("AnalysisTypeOption", 0);
  b.SetMasInt(5, 17, 1);
  b.SetMasInt(5, 42, 1);
  testkit::StoreFileWriter& ilc = b.Store(".ILC", 40, 50);
  ilc.SetInt(1, 1, 1);
  ilc.SetInt(1, 3, 3);
  ilc.SetFloats(1, 15, {0.0f, -9.81f, 0.0f});
  ilc.SetFloats(1, 18, {0.0f, 0.0f, 2.0f});
  ASSERT_TRUE(b.Write(stem_));

  // The model as the host would hold it: read from the files, then copied
  // into a block of the host's own.
  gStart = tava::StartupState{};
  tava::InitRunState();
  tava::OpenUnit(0);
  tava::InitStoreFiles();
  tava::ProbeProblemFiles();
  tava::ResetArrayPointers();
  tava::LoadNodesAndElements();
  tava::LoadRestraintsAndProperties();
  tava::CloseAllStoreFiles();
  auto pass = [] {
    HostModelCopy copy;
    copy.Block().Slots[kSlotReferenceSystem] = 1;
    tava::ResetArrayPointers();
    RunArguments arguments{1, 0, &copy.Block()};
    tava::SavedRunArguments = &arguments;
    tava::RunPreprocessor(arguments);
    std::exit(tava::gModel.ReferenceSystemNumber == 1 ? 0 : 3);
  };
  EXPECT_EXIT(pass(), testing::ExitedWithCode(0), "");

  const testkit::SequentialFile ida = testkit::ReadSequentialFile(stem_ + ".IDA");
  ASSERT_FALSE(ida.Records.empty());
  const std::vector<int32_t> words = testkit::ValuesOf<int32_t>(ida.Records[0]);
  ASSERT_GE(words.size(), 3u + 6 * 8);
  const int32_t total = words[0];
  const std::vector<double> lds = testkit::ReadRawDoubles(stem_ + ".LDS");
  ASSERT_GE(lds.size(), static_cast<size_t>(total));
  double sum[3] = {};
  for (int32_t n = 1; n <= 8; ++n)
    for (int32_t d = 1; d <= 3; ++d) {
      const int32_t q = words[static_cast<size_t>(3 + 6 * (n - 1) + d - 1)];
      if (q > 0 && q <= total) sum[d - 1] += lds[static_cast<size_t>(q - 1)];
    }
  // Gravity along the reference system's first axis; OMEGA about its third
  // axis at the cube's centre (0.5, 0.5, 0.5) in its coordinates: m w^2 (0.5, 0.5).
  const double m = 2.0;
  EXPECT_NEAR(sum[0], -9.81 * m + m * 4 * 0.5, 1e-4);
  EXPECT_NEAR(sum[1], m * 4 * 0.5, 1e-4);
  EXPECT_NEAR(sum[2], 0.0, 1e-6);
  // The mass properties in global coordinates.
  testkit::StoreFileReader mas(stem_ + ".MAS");
  EXPECT_NEAR(std::bit_cast<float>(mas.Int(30, 8 + 1)), 2.0f, 1e-6);
  EXPECT_NEAR(std::bit_cast<float>(mas.Int(15, 14 + 1)), 0.5f, 1e-6);
  EXPECT_NEAR(std::bit_cast<float>(mas.Int(15, 15 + 1)), 0.5f, 1e-6);
}

}  // namespace
