// Node numbers that a host model block hands over (element nodes, node
// groups) are checked against the model before they index anything: a bad
// one stops the run naming the slot, the element or group and the value.
#include <gtest/gtest.h>

#include "dof/dof.h"
#include "run/run.h"
#include "support/problem_folder.h"
#include "support/test_host.h"

namespace {

using namespace tava;

// Nodes 1 .. 3, one TRUSS3D group, one element of the nodes given.
void HandModel(int32_t a, int32_t b) {
  static ModelBlock block{};
  gStart = StartupState{};
  gStart.ActiveModelBlock = &block;
  gPass = PipelineState{};
  gModel = ModelArrays{};
  ModelArrays& m = gModel;
  m.HighestNode = m.NodeCount = 3;
  m.NodeExists.Allocate(3);
  m.NodeExists.Fill(1);
  m.HighestGroup = m.GroupCount = 1;
  m.GroupRecords.Allocate(9, 1);
  m.GroupRecords(1, 1) = 8;
  m.DofPerNode = 3;
  m.HighestElement = m.ElementCount = 1;
  m.ElementNodes.Allocate(2);
  m.ElementNodes(1) = a;
  m.ElementNodes(2) = b;
  m.ElementNodeStart.Allocate(2);
  m.ElementNodeStart(1) = 1;
  m.ElementNodeStart(2) = 3;
  m.ElementGroups.Allocate(1);
  m.ElementGroups(1) = 1;
  m.ElementMaterialSets.Allocate(1);
  m.ElementRealConstantSets.Allocate(1);
  m.ElementSystems.Allocate(1);
  gStart.EntryCapacity = 3;
  gElement = CurrentElementBlock{};
}

void Build(const char* filter = "0") {
  testsupport::SetHostArguments(filter, "BLOCK");
  int32_t pairs = 0, pOrder = 0, pairNodes = 0;
  BuildNodeDofCodes(pairs, pOrder, pairNodes);
}

TEST(ModelBlockNodesDeathTest, ElementNodeOutsideTheModelStops) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        testsupport::PrintingHost host("numbering");
        host.Install();
        HandModel(2, 7);
        Build();
      },
      testing::ExitedWithCode(1), "element 1 in model block slot 48 lists node 7; nodes are 1 to 3");
  EXPECT_EXIT(
      {
        testsupport::PrintingHost host("numbering");
        host.Install();
        HandModel(-4, 1);
        Build();
      },
      testing::ExitedWithCode(1), "lists node -4");
}

TEST(ModelBlockNodesDeathTest, NodeGroupMemberOutsideTheModelStops) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        testsupport::PrintingHost host("numbering");
        host.Install();
        HandModel(1, 2);
        gPass.SolverFileMode = 2;
        gModel.NodeGroupsOn = 1;
        gModel.NodeGroupCount = 1;
        gModel.NodeGroupLeads.Allocate(1);
        gModel.NodeGroupLeads(1) = 2;
        gModel.NodeGroupMembers.Allocate(10, 1);
        gModel.NodeGroupMembers(3, 1) = 12;
        Build();
      },
      testing::ExitedWithCode(1), "node group 1 in model block slot 87 lists node 12");
}

// A host that hands over a first argument that is no integer (the host
// program refuses one itself) stops the run naming it.
TEST(ModelBlockNodesDeathTest, ElementFilterThatIsNoIntegerStops) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        testsupport::PrintingHost host("numbering");
        host.Install();
        HandModel(1, 2);
        Build("1x");
      },
      testing::ExitedWithCode(1), "\"1x\" does not read as an integer element filter");
}

}  // namespace
