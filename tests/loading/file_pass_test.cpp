// Model loading from the model files: a missing .NOD stops with 2513; the
// model read from its files and handed back as a host block gives the same
// arrays; partial-model flags are read only in static passes that ask for
// them; two passes with the same RunArguments and renumbering on read their
// files again and keep their restraints.
#include <gtest/gtest.h>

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

namespace {

using loading_test::HostModelCopy;
using loading_test::TestHost;
using tava::gModel;
using tava::gStart;

// A 2 x 1 SHELL4 plate (nodes 1-6, elements 1-2) with node 1 restrained.
testkit::ModelBuilder SmallPlate() {
  testkit::ModelBuilder b;
  testkit::AddPlate(b, 2, 1, 2.0, 1.0);
  b.AddMaterial(1, 2.1e5f, 0.3f, 7.85e-9f);
  b.AddRestraint(1, 111111);
  b.AddRestraint(4, 110, {0.0f, 0.5f});
  return b;
}

class FilePassTest : public loading_test::ProblemFolderTest {
 protected:
  FilePassTest() : ProblemFolderTest("PLATE") {}
  void Write(const testkit::ModelBuilder& b) { ASSERT_TRUE(b.Write(stem_)); }
  // The start-up steps before loading: problem path and record store.
  static void OpenProblem() {
    gStart = tava::StartupState{};
    tava::InitRunState();
    tava::OpenUnit(0);
    tava::InitStoreFiles();
    tava::ProbeProblemFiles();
  }
  static void LoadFromFiles() {
    tava::ResetArrayPointers();
    gStart.ActiveModelBlock = nullptr;
    tava::LoadNodesAndElements();
    tava::LoadRestraintsAndProperties();
  }
  // The bulk reader's result on the problem's .NOD, from empty arrays.
  static int32_t ReadNodes() {
    tava::ResetArrayPointers();
    return tava::ReadNodeFile();
  }
};

TEST_F(FilePassTest, MissingNodeFileStopsWith2513) {
  testkit::ModelBuilder b = SmallPlate();
  Write(b);
  std::filesystem::remove(stem_ + ".NOD");
  OpenProblem();
  EXPECT_EXIT(LoadFromFiles(), testing::ExitedWithCode(1), "message 2513");
}

TEST_F(FilePassTest, FileModelHandedBackAsHostBlockGivesTheSameArrays) {
  Write(SmallPlate());
  OpenProblem();
  ASSERT_EQ(ReadNodes(), 1);
  LoadFromFiles();
  ASSERT_EQ(gModel.NodeCount, 6);
  ASSERT_EQ(gModel.RestraintCount, 2);
  const std::vector<int32_t> index(gModel.RestraintIndex.data(),
                                   gModel.RestraintIndex.data() + gModel.RestraintIndex.size());
  const std::vector<int32_t> starts(gModel.ElementNodeStart.data(),
                                    gModel.ElementNodeStart.data() + gModel.ElementNodeStart.size());
  const std::vector<int32_t> nodes(gModel.ElementNodes.data(),
                                   gModel.ElementNodes.data() + gModel.ElementNodes.size());
  const std::vector<float> values(gModel.RestraintValues.data(),
                                  gModel.RestraintValues.data() + gModel.RestraintValues.flat().size());
  const int32_t dof = gModel.DofPerNode;
  HostModelCopy host;
  tava::ResetArrayPointers();
  gStart.ActiveModelBlock = &host.Block();
  tava::LoadNodesAndElements();
  tava::LoadRestraintsAndProperties();
  EXPECT_EQ(gModel.DofPerNode, dof);
  EXPECT_EQ(std::vector<int32_t>(gModel.RestraintIndex.data(), gModel.RestraintIndex.data() + gModel.RestraintIndex.size()), index);
  EXPECT_EQ(std::vector<int32_t>(gModel.ElementNodeStart.data(), gModel.ElementNodeStart.data() + gModel.ElementNodeStart.size()), starts);
  EXPECT_EQ(std::vector<int32_t>(gModel.ElementNodes.data(), gModel.ElementNodes.data() + gModel.ElementNodes.size()), nodes);
  EXPECT_EQ(std::vector<float>(gModel.RestraintValues.data(), gModel.RestraintValues.data() + gModel.RestraintValues.flat().size()), values);
  EXPECT_EQ(index, (std::vector<int32_t>{1, 0, 0, 2}));
}

// One rule on both roads: a material or real-constant set number above its
// table stops the run naming the element, the set and the table's highest.
TEST_F(FilePassTest, SetNumbersAboveTheirTablesStopOnBothRoads) {
  struct Case {
    bool HostBlock;
    int32_t Word;  // .ELE w2 material set, w3 real-constant set
    int Slot;      // the block's array of those sets
    const char* Refusal;
  };
  const Case cases[] = {
      {false, 2, kSlotElementMaterialSets, "element 2 in .*PLATE.ELE names material 2; .*PLATE.MAT defines materials up to 1"},
      {false, 3, kSlotElementRealConstantSets,
       "element 2 in .*PLATE.ELE names real-constant set 3; .*PLATE.RLC defines real-constant sets up to 2"},
      {true, 2, kSlotElementMaterialSets, "element 2 in the model block names material 2; the model block defines materials up to 1"},
      {true, 3, kSlotElementRealConstantSets,
       "element 2 in the model block names real-constant set 3; the model block defines real-constant sets up to 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.HostBlock ? "model block" : "model files") + ", word " + std::to_string(c.Word));
    testkit::ModelBuilder b = SmallPlate();
    b.AddRealConstants(1, {0.01f});
    b.AddRealConstants(2, {0.02f});
    const int32_t beyond = c.Word == 2 ? 2 : 3;  // one above the table
    if (!c.HostBlock) b.SetWord(".ELE", 2, c.Word, beyond);
    Write(b);
    OpenProblem();
    if (!c.HostBlock) {
      EXPECT_EXIT(LoadFromFiles(), testing::ExitedWithCode(1), c.Refusal);
      continue;
    }
    LoadFromFiles();  // the model as the host would pass it
    ASSERT_EQ(gModel.HighestElement, 2);
    HostModelCopy host;
    std::vector<uint16_t> sets = {1, static_cast<uint16_t>(beyond)};
    if (c.Slot == kSlotElementRealConstantSets) sets[0] = 2;
    loading_test::SetSlot(host.Block(), c.Slot, sets.data());
    auto fromBlock = [&host] {
      tava::ResetArrayPointers();
      gStart.ActiveModelBlock = &host.Block();
      tava::LoadNodesAndElements();
      tava::LoadRestraintsAndProperties();
    };
    EXPECT_EXIT(fromBlock(), testing::ExitedWithCode(1), c.Refusal);
    sets[1] = 1;  // within the table: loaded
    fromBlock();
    const auto& taken = c.Slot == kSlotElementMaterialSets ? gModel.ElementMaterialSets : gModel.ElementRealConstantSets;
    ASSERT_EQ(taken.size(), 2);
    EXPECT_EQ(taken(2), 1);
    gStart.ActiveModelBlock = nullptr;
    tava::CloseAllStoreFiles();
  }
}

TEST_F(FilePassTest, PartialModelFlagsOnlyInStaticPassesThatAskForThem) {
  struct Case {
    int32_t kind, partialOption;
    bool flagsRead;
  } cases[] = {{0, 1, true}, {0, 0, false}, {5, 1, false}, {0, 2, false}};
  for (const Case& c : cases) {
    testkit::ModelBuilder b = SmallPlate();
    b.SetOption("AnalysisTypeOption", c.kind);
    b.SetOption("PartialModelOption", c.partialOption);
    b.SetWord(".ELE", 2, 62, -1);
    Write(b);
    OpenProblem();
    ASSERT_EQ(ReadNodes(), 1);
    gStart.PartialModelMode = 77;  // start-up's value is handed back unchanged
    LoadFromFiles();
    EXPECT_EQ(gStart.PartialModelMode, 77);
    if (c.flagsRead) {
      ASSERT_EQ(gModel.ElementFlags.size(), 2) << "kind " << c.kind;
      EXPECT_EQ(gModel.ElementFlags(2), -1);
      EXPECT_EQ(gModel.ElementNodeStart(3) - gModel.ElementNodeStart(2), 4);  // keeps its nodes
    } else {
      EXPECT_TRUE(gModel.ElementFlags.empty()) << "kind " << c.kind << " option " << c.partialOption;
    }
    tava::CloseAllStoreFiles();
  }
}

// Both passes run in a child process, since a pass may end its process.
TEST_F(FilePassTest, SecondPassWithTheSameArgumentsReadsItsFilesAgain) {
  testkit::ModelBuilder b = SmallPlate();
  b.SetOption("RenumberRequestOption", 1);
  b.SetOption("StaticNumberingOption", 1);
  Write(b);
  OpenProblem();
  ASSERT_EQ(ReadNodes(), 1);
  tava::CloseAllStoreFiles();
  auto twoPasses = [] {
    RunArguments arguments{1, 0, nullptr};
    tava::SavedRunArguments = &arguments;
    tava::RunPreprocessor(arguments);
    if (gStart.NodeSlotCount == 0) std::exit(4);  // start-up still a placeholder
    ModelBlock* first = arguments.HostModel;
    if (first == nullptr || gModel.RestraintCount != 2) std::exit(2);
    tava::RunPreprocessor(arguments);
    if (gStart.NodeOrderActive != 1) std::exit(5);  // the module's library refused or missing
    const bool readAgain = gStart.ActiveModelBlock == nullptr && gModel.NodeX.owned();
    const bool restraints = gModel.RestraintCount == 2 && gModel.RestraintIndex.size() == 4 &&
                            gModel.RestraintIndex(1) == 1 && gModel.RestraintIndex(4) == 2;
    std::exit(readAgain && restraints && arguments.HostModel != nullptr ? 0 : 3);
  };
  EXPECT_EXIT(twoPasses(), testing::ExitedWithCode(0), "");
}

}  // namespace
