// Model loading from a host model block: the block built from a loaded model,
// handed back with the slots the host fills, gives the same model arrays; the
// block's options (four-DOF mode, restraint tolerance); the stops on a block
// without nodes or with a restraint outside its range; the hand-over of the
// module's own block between passes.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "host/host.h"
#include "loading/loading_fixture.h"
#include "run/run_state.h"
#include "store/model.h"

namespace {

using loading_test::FillHandModel;
using loading_test::HostModelCopy;
using loading_test::TestHost;
using tava::gModel;
using tava::gStart;

template <class T>
std::vector<T> Values(const tava::Array1<T>& a) {
  return std::vector<T>(a.data(), a.data() + a.size());
}
template <class T>
std::vector<T> Values(const tava::Array2<T>& a) {
  return Values(a.flat());
}

// Every array and count that a load leaves in the run state.
struct ModelSnapshot {
  std::vector<int32_t> counts;
  std::vector<uint8_t> exists, classes;
  std::vector<double> x, y, z;
  std::vector<int32_t> groupTypes, groupRecords, nodes, starts, groups, restraints, restraintIndex;
  std::vector<int32_t> materialNumbers, realStart;
  std::vector<uint16_t> materials, realSets, systems;
  std::vector<float> materialProperties, realValues, restraintValues;

  static ModelSnapshot Take() {
    const tava::ModelArrays& m = gModel;
    ModelSnapshot s;
    s.counts = {m.NodeCount,        m.HighestNode,           m.GroupCount,          m.HighestGroup,
                m.DofPerNode,       m.ElementCount,          m.HighestElement,      m.MinElementNodes,
                m.RestraintCount,   m.HighestRestrainedNode, m.MaterialValueCount,  m.HighestMaterial,
                m.RealConstantSetCount, m.HighestRealConstantSet};
    s.exists = Values(m.NodeExists);
    s.x = Values(m.NodeX);
    s.y = Values(m.NodeY);
    s.z = Values(m.NodeZ);
    s.groupTypes = Values(m.GroupElementTypes);
    s.groupRecords = Values(m.GroupRecords);
    s.nodes = Values(m.ElementNodes);
    s.starts = Values(m.ElementNodeStart);
    s.groups = Values(m.ElementGroups);
    s.classes = Values(m.ElementClasses);
    s.materials = Values(m.ElementMaterialSets);
    s.realSets = Values(m.ElementRealConstantSets);
    s.systems = Values(m.ElementSystems);
    s.restraints = Values(m.RestraintRecords);
    s.restraintValues = Values(m.RestraintValues);
    s.restraintIndex = Values(m.RestraintIndex);
    s.materialNumbers = Values(m.MaterialNumbers);
    s.materialProperties = Values(m.MaterialProperties);
    s.realStart = Values(m.RealConstantStart);
    s.realValues = Values(m.RealConstantValues);
    return s;
  }
  bool operator==(const ModelSnapshot&) const = default;
};

class ModelBlockTest : public testing::Test {
 protected:
  void SetUp() override {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    host_.Install();
    gStart = tava::StartupState{};
    tava::ResetArrayPointers();
    FillHandModel();
  }
  void TearDown() override {
    gStart.ActiveModelBlock = nullptr;
    tava::ResetArrayPointers();
  }
  // Loads the model from the block, as a pass with a host block does.
  static void LoadFromBlock(ModelBlock& block) {
    tava::ResetArrayPointers();
    gStart.ActiveModelBlock = &block;
    tava::LoadNodesAndElements();
    tava::LoadRestraintsAndProperties();
  }
  TestHost host_;
};

TEST_F(ModelBlockTest, HostBlockGivesTheArraysOfTheLoadedModel) {
  ModelSnapshot loaded = ModelSnapshot::Take();
  loaded.restraintIndex = {0, 1, 0, 0, 2};  // nodes 2 and 5 restrained
  HostModelCopy host;
  LoadFromBlock(host.Block());
  EXPECT_TRUE(ModelSnapshot::Take() == loaded);
  // The host's arrays are used in place, never copied into module storage.
  EXPECT_FALSE(gModel.NodeX.owned());
  EXPECT_EQ(reinterpret_cast<uintptr_t>(gModel.ElementNodes.data()),
            static_cast<uintptr_t>(host.Block().Slots[kSlotElementNodes]));

  // The block the module builds from these arrays carries the host's slots.
  ModelBlock* built = nullptr;
  tava::BuildModelBlock(built);
  ASSERT_NE(built, nullptr);
  for (int slot : {0, 1, 2, 3, 4, 5, 15, 16, 17, 19, 22, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56})
    EXPECT_EQ(built->Slots[slot], host.Block().Slots[slot]) << "slot " << slot;
  for (int slot = 0; slot < 90; ++slot) {
    if (slot > 56 || (slot > 5 && slot < 15) || slot == 18 || slot == 20 || slot == 21 ||
        (slot > 22 && slot < 45)) {
      EXPECT_EQ(built->Slots[slot], 0) << "slot " << slot;
    }
  }
  RunArguments arguments{0, 0, built};
  EXPECT_EQ(tava::TakeHostModelBlock(arguments), nullptr);  // frees it
}

TEST_F(ModelBlockTest, FourDofModeSetsFourDofPerNode) {
  HostModelCopy host;
  host.Block().Slots[kSlotFourDofMode] = 1;
  LoadFromBlock(host.Block());
  EXPECT_EQ(gModel.DofPerNode, 4);
  EXPECT_EQ(gModel.FourDofMode, 1);
}

TEST_F(ModelBlockTest, RestraintToleranceFromSlot81) {
  struct Case {
    int64_t slot;
    float tolerance;
  } cases[] = {
      {-2, 1e-3f},
      {0, 0.1f},
      {1, 1.0f},
      {9, 1.0f},
      {(int64_t{1} << 32) - 2, 1e-3f},  // only the low 32 bits count: n = -2
      {-60, 0.0f},                      // runs out to zero and stops there
      {INT32_MIN, 0.0f},                // 1 - n does not fit 32 bits
  };
  for (const Case& c : cases) {
    tava::ResetArrayPointers();
    FillHandModel();
    HostModelCopy host;
    host.Block().Slots[kSlotRestraintToleranceExponent] = c.slot;
    LoadFromBlock(host.Block());
    EXPECT_FLOAT_EQ(gModel.RestraintTolerance, c.tolerance) << "slot 81 = " << c.slot;
  }
}

TEST_F(ModelBlockTest, BlockWithoutNodesStopsWith2513) {
  HostModelCopy host;
  host.Block().Slots[kSlotNodeCount] = 0;
  EXPECT_EXIT(LoadFromBlock(host.Block()), testing::ExitedWithCode(1), "message 2513");
}

TEST_F(ModelBlockTest, RestraintOutsideItsRangeStops) {
  for (int32_t node : {9, 0}) {
    HostModelCopy host;
    auto* records = reinterpret_cast<int32_t*>(static_cast<uintptr_t>(host.Block().Slots[kSlotRestraintRecords]));
    records[3] = node;  // second restraint's node
    EXPECT_EXIT(LoadFromBlock(host.Block()), testing::ExitedWithCode(1),
                "Restraint 2 in the model block names node " + std::to_string(node) +
                    "; restrained nodes run 1 .. 5");
  }
}

// A host's highest restrained node beyond its highest node is held to the
// model's nodes, as a .DSP is: the restraint readers walk the node arrays up to it.
TEST_F(ModelBlockTest, HighestRestrainedNodeIsHeldToTheModelsNodes) {
  HostModelCopy host;
  host.Block().Slots[kSlotHighestRestrainedNode] = 40;
  LoadFromBlock(host.Block());
  EXPECT_EQ(gModel.HighestRestrainedNode, gModel.HighestNode);
  EXPECT_EQ(gModel.RestraintIndex.size(), gModel.HighestNode);
  EXPECT_EQ(gModel.RestraintIndex(2), 1);
  EXPECT_EQ(gModel.RestraintIndex(5), 2);
}

TEST_F(ModelBlockTest, NullArrayForPresentNodesStops) {
  HostModelCopy host;
  host.Block().Slots[kSlotNodeY] = 0;
  EXPECT_EXIT(LoadFromBlock(host.Block()), testing::ExitedWithCode(1), "slot 4 \\(NodeY\\) is null");
}

// Every slot that a later step reads is checked at load: null arrays behind
// nonzero counts, DofPerNode outside 0 .. 6, and node numbers of the element
// lists and node groups outside the model's nodes stop the run naming the
// slot and the value, where they would otherwise be read past an array.
TEST_F(ModelBlockTest, DamagedSlotsStopAtLoad) {
  std::vector<int64_t> leads = {2, 5};
  std::vector<int32_t> members(20, 0);
  members[0] = 4;
  struct Case {
    const char* what;
    void (*damage)(ModelBlock&, int64_t* leads, int32_t* members);
    const char* message;
  };
  const Case cases[] = {
      {"group records null", [](ModelBlock& b, int64_t*, int32_t*) { b.Slots[kSlotGroupRecords] = 0; },
       "slot 22 \\(GroupRecords\\) is null but must hold 18 entries"},
      {"material sets null", [](ModelBlock& b, int64_t*, int32_t*) { b.Slots[kSlotElementMaterialSets] = 0; },
       "slot 51 \\(ElementMaterialSets\\) is null"},
      {"real sets null", [](ModelBlock& b, int64_t*, int32_t*) { b.Slots[kSlotElementRealConstantSets] = 0; },
       "slot 52 \\(ElementRealConstantSets\\) is null"},
      {"systems null", [](ModelBlock& b, int64_t*, int32_t*) { b.Slots[kSlotElementSystems] = 0; },
       "slot 53 \\(ElementSystems\\) is null"},
      {"seven DOF per node", [](ModelBlock& b, int64_t*, int32_t*) { b.Slots[kSlotDofPerNode] = 7; },
       "slot 19 \\(DofPerNode\\) holds 7; 0 to 6"},
      {"negative DOF per node", [](ModelBlock& b, int64_t*, int32_t*) { b.Slots[kSlotDofPerNode] = -1; },
       "slot 19 \\(DofPerNode\\) holds -1"},
      {"element node above the highest",
       [](ModelBlock& b, int64_t*, int32_t*) { loading_test::SlotArray<int32_t>(b, kSlotElementNodes)[1] = 7; },
       "slot 48 \\(ElementNodes\\) entry 2 holds node 7; nodes run 0 .. 6"},
      {"negative element node",
       [](ModelBlock& b, int64_t*, int32_t*) { loading_test::SlotArray<int32_t>(b, kSlotElementNodes)[0] = -2; },
       "entry 1 holds node -2"},
      {"element start going back",
       [](ModelBlock& b, int64_t*, int32_t*) { loading_test::SlotArray<int32_t>(b, kSlotElementNodeStart)[2] = 0; },
       "slot 49 \\(ElementNodeStart\\) gives element 2 the entries"},
      {"node group lead 0",
       [](ModelBlock&, int64_t* l, int32_t*) { l[1] = 0; }, "slot 86 \\(NodeGroupLeads\\) entry 2 holds node 0; nodes run 1 .. 6"},
      {"node group member above the highest",
       [](ModelBlock&, int64_t*, int32_t* m) { m[12] = 60; },
       "slot 87 \\(NodeGroupMembers\\) entry 13 holds node 60"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tava::ResetArrayPointers();
    FillHandModel();
    HostModelCopy host;
    std::vector<int64_t> l = leads;
    std::vector<int32_t> m = members;
    ModelBlock& block = host.Block();
    block.Slots[kSlotNodeGroupsOn] = 1;
    block.Slots[kSlotNodeGroupCount] = 2;
    loading_test::SetSlot(block, kSlotNodeGroupLeads, l.data());
    loading_test::SetSlot(block, kSlotNodeGroupMembers, m.data());
    c.damage(block, l.data(), m.data());
    EXPECT_EXIT(LoadFromBlock(block), testing::ExitedWithCode(1), c.message);
  }
  // The same block undamaged loads, node groups and all.
  tava::ResetArrayPointers();
  FillHandModel();
  HostModelCopy host;
  host.Block().Slots[kSlotNodeGroupsOn] = 1;
  host.Block().Slots[kSlotNodeGroupCount] = 2;
  loading_test::SetSlot(host.Block(), kSlotNodeGroupLeads, leads.data());
  loading_test::SetSlot(host.Block(), kSlotNodeGroupMembers, members.data());
  LoadFromBlock(host.Block());
  EXPECT_EQ(gModel.NodeGroupCount, 2);
}

TEST_F(ModelBlockTest, OwnBlockHandedBackCountsAsNoHostBlock) {
  RunArguments arguments{0, 0, nullptr};
  tava::BuildModelBlock(arguments.HostModel);
  ASSERT_NE(arguments.HostModel, nullptr);
  EXPECT_EQ(arguments.HostModel->Slots[kSlotHighestNode], 6);
  EXPECT_EQ(tava::TakeHostModelBlock(arguments), nullptr);
  EXPECT_EQ(arguments.HostModel, nullptr);  // no stale address is left to the host

  HostModelCopy host;
  arguments.HostModel = &host.Block();
  EXPECT_EQ(tava::TakeHostModelBlock(arguments), &host.Block());
  EXPECT_EQ(arguments.HostModel, &host.Block());
}

TEST_F(ModelBlockTest, ResetForgetsHostArraysAndFreesOwnedOnes) {
  HostModelCopy host;
  const double x5 = reinterpret_cast<double*>(static_cast<uintptr_t>(host.Block().Slots[kSlotNodeX]))[4];
  LoadFromBlock(host.Block());
  tava::gNumbering.NodeOrder.Allocate(6);
  tava::ResetArrayPointers();
  EXPECT_TRUE(gModel.NodeX.empty());
  EXPECT_TRUE(gModel.RestraintIndex.empty());
  EXPECT_TRUE(tava::gNumbering.NodeOrder.empty());
  EXPECT_EQ(gModel.NodalLoadRecord.size(), 30);
  // The host's storage is untouched (a free of it would show under the sanitizers).
  EXPECT_EQ(reinterpret_cast<double*>(static_cast<uintptr_t>(host.Block().Slots[kSlotNodeX]))[4], x5);
}

}  // namespace
