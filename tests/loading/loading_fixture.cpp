// The shared pieces of the model-loading tests (see loading_fixture.h).
#include "loading/loading_fixture.h"

#include <filesystem>
#include <functional>
#include <string>

#include "platform/platform.h"
#include "run/run_state.h"
#include "store/model.h"
#include "store/store.h"
#include "support/problem_folder.h"

namespace loading_test {
namespace {

// Takes a[0] to a[size() - 1] in storage order, so the vector keeps the entry numbering the array
// had and shares no memory with it.
template <class T>
std::vector<T> Copy(const tava::Array1<T>& a) {
  return std::vector<T>(a.data(), a.data() + a.size());
}
// Flattens with the first index running fastest: entry (1, 2) of the 3-row restraint records lands
// at offset 3.
template <class T>
std::vector<T> Copy(const tava::Array2<T>& a) {
  return Copy(a.flat());
}

}  // namespace

// The remainder keeps the number in the folder name to ten digits at most.
std::string TestFolderName() {
  return "tava-loading-tests-" + std::to_string(std::hash<std::string>{}(TAVA_BIN_DIR) % 1000000007u);
}

// The threadsafe style starts the test program anew for a death test, so the child runs this
// set-up too: it empties the folder and the test body writes its input again before the child's
// statement runs.
void ProblemFolderTest::SetUp() {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  host_.Install();
  folder_ = testsupport::TestTempRoot() / TestFolderName() /
            testing::UnitTest::GetInstance()->current_test_info()->name();
  std::filesystem::remove_all(folder_);
  std::filesystem::create_directories(folder_);
  // The stem has no extension; tests append .IDA, .LDS and the like to it.
  stem_ = (folder_ / stem_name_).string();
  arguments_ = {"tests_loading", "0", stem_};
  // The argument list is handed over by address, so it has to be a member that lives until
  // TearDown withdraws it.
  tava::platform::SetHostArgumentsForTests(&arguments_);
}

// Files are closed before their folder is removed, and the active block is dropped because a block
// local to the test body no longer exists here.
void ProblemFolderTest::TearDown() {
  tava::platform::SetHostArgumentsForTests(nullptr);
  tava::CloseAllStoreFiles();
  tava::gStart.ActiveModelBlock = nullptr;
  tava::ResetArrayPointers();
  std::filesystem::remove_all(folder_);
}

// The RUN stem lies in the folder shared by the whole build tree, beside the per-test folders, so
// clearing one test's folder leaves it alone.
TestHost::TestHost() : PrintingHost("loading test") {
  const std::filesystem::path folder =
      testsupport::TestTempRoot() / loading_test::TestFolderName();
  std::filesystem::create_directories(folder);
  testsupport::SetPathStem(Context(), (folder / "RUN").string());
}

// Only present entries are written; node 3, element 2 and material 2 count as absent because
// Allocate hands out zeroed storage.
void FillHandModel() {
  tava::gUnits = tava::UnitTable{};  // no problem files beside this model
  tava::ModelArrays& m = tava::gModel;
  m.NodeCount = 5;
  m.HighestNode = 6;
  m.NodeExists.Allocate(6);
  m.NodeX.Allocate(6);
  m.NodeY.Allocate(6);
  m.NodeZ.Allocate(6);
  // Each coordinate differs by node and is exact in binary, so copies can be compared for
  // equality: node 5 gets (7.5, -1.25, 15).
  for (int n : {1, 2, 4, 5, 6}) {
    m.NodeExists(n) = 1;
    m.NodeX(n) = 1.5 * n;
    m.NodeY(n) = -0.25 * n;
    m.NodeZ(n) = 10.0 + n;
  }
  m.GroupCount = 2;
  m.HighestGroup = 2;
  m.GroupElementTypes.Allocate(2);
  m.GroupElementTypes(1) = 4;
  m.GroupElementTypes(2) = 1;
  m.GroupRecords.Allocate(9, 2);
  for (int i = 1; i <= 9; ++i) {
    m.GroupRecords(i, 1) = 100 + i;
    m.GroupRecords(i, 2) = 200 + i;
  }
  m.DofPerNode = 6;
  m.ElementCount = 3;
  m.HighestElement = 4;
  const int nodes[] = {1, 2, 4, 2, 5, 4, 5, 6};  // 3 + 3 + 2 nodes
  m.ElementNodes.Allocate(8);
  for (int i = 1; i <= 8; ++i) m.ElementNodes(i) = nodes[i - 1];
  // One entry more than the highest element: element e owns entries start(e) to start(e + 1) - 1.
  // Element 1 has 1 to 3, element 2 has 4 to 3 and so none, element 3 has 4 to 6, element 4 has 7
  // to 8.
  m.ElementNodeStart.Allocate(5);
  const int start[] = {1, 4, 4, 7, 9};
  for (int i = 1; i <= 5; ++i) m.ElementNodeStart(i) = start[i - 1];
  m.ElementGroups.Allocate(4);
  m.ElementClasses.Allocate(4);
  m.ElementMaterialSets.Allocate(4);
  m.ElementRealConstantSets.Allocate(4);
  m.ElementSystems.Allocate(4);
  for (int e : {1, 3, 4}) {
    m.ElementGroups(e) = e == 4 ? 2 : 1;
    m.ElementClasses(e) = static_cast<uint8_t>(e == 4 ? 1 : 3);
    m.ElementMaterialSets(e) = static_cast<uint16_t>(e == 4 ? 3 : 1);
    m.ElementRealConstantSets(e) = static_cast<uint16_t>(e == 4 ? 2 : 1);
  }
  m.MinElementNodes = 2;
  m.RestraintCount = 2;
  m.HighestRestrainedNode = 5;
  // One column per restraint, with the node in row 1. RestraintIndex is not filled here; a load
  // from a block builds it, giving 1 at node 2 and 2 at node 5.
  m.RestraintRecords.Allocate(3, 2);
  m.RestraintRecords(1, 1) = 2;
  m.RestraintRecords(2, 1) = 111000;
  m.RestraintRecords(3, 1) = 0;
  m.RestraintRecords(1, 2) = 5;
  m.RestraintRecords(2, 2) = 1;
  m.RestraintRecords(3, 2) = 1;
  m.RestraintValues.Allocate(6, 2);
  m.RestraintValues(3, 2) = 2.5f;
  m.HighestMaterial = 3;
  m.MaterialValueCount = 8;
  m.MaterialNumbers.Allocate(3);
  m.MaterialNumbers(1) = 1;
  m.MaterialNumbers(3) = 3;
  m.MaterialProperties.Allocate(4, 3);
  m.MaterialProperties(1, 1) = 2.1e5f;
  m.MaterialProperties(2, 3) = 0.3f;
  m.RealConstantSetCount = 2;
  m.HighestRealConstantSet = 2;
  // Same scheme as the element starts: set 1 owns values 1 and 2, set 2 owns value 3, and the last
  // entry closes the list.
  m.RealConstantStart.Allocate(3);
  m.RealConstantStart(1) = 1;
  m.RealConstantStart(2) = 3;
  m.RealConstantStart(3) = 4;
  m.RealConstantValues.Allocate(3);
  m.RealConstantValues(1) = 0.5f;
  m.RealConstantValues(2) = 0.75f;
  m.RealConstantValues(3) = 12.0f;
}

// All vectors are filled before their addresses go into the slots, since a later resize would
// leave a slot dangling. The block is valid only while this object lives, and a copy of the object
// would still point into the original's vectors.
HostModelCopy::HostModelCopy() {
  const tava::ModelArrays& m = tava::gModel;
  exists_ = Copy(m.NodeExists);
  x_ = Copy(m.NodeX);
  y_ = Copy(m.NodeY);
  z_ = Copy(m.NodeZ);
  group_types_ = Copy(m.GroupElementTypes);
  group_records_ = Copy(m.GroupRecords);
  element_nodes_ = Copy(m.ElementNodes);
  element_start_ = Copy(m.ElementNodeStart);
  element_groups_ = Copy(m.ElementGroups);
  element_classes_ = Copy(m.ElementClasses);
  materials_ = Copy(m.ElementMaterialSets);
  real_sets_ = Copy(m.ElementRealConstantSets);
  systems_ = Copy(m.ElementSystems);
  material_numbers_ = Copy(m.MaterialNumbers);
  material_properties_ = Copy(m.MaterialProperties);
  real_start_ = Copy(m.RealConstantStart);
  real_values_ = Copy(m.RealConstantValues);
  restraint_records_ = Copy(m.RestraintRecords);
  restraint_values_ = Copy(m.RestraintValues);

  // Slots not set below stay zero from the block's initialiser.
  ModelBlock& b = block_;
  b.Slots[kSlotNodeCount] = b.Slots[kSlotNodeCountCopy] = m.NodeCount;
  b.Slots[kSlotHighestNode] = b.Slots[kSlotHighestNodeCopy] = m.HighestNode;
  SetSlot(b, kSlotNodeExists, exists_.data());
  SetSlot(b, kSlotNodeX, x_.data());
  SetSlot(b, kSlotNodeY, y_.data());
  SetSlot(b, kSlotNodeZ, z_.data());
  b.Slots[kSlotGroupCount] = m.GroupCount;
  b.Slots[kSlotHighestGroup] = m.HighestGroup;
  SetSlot(b, kSlotGroupElementTypes, group_types_.data());
  // Both type slots point to the one array, so a change through either shows in both.
  SetSlot(b, kSlotElementGroupTypes, group_types_.data());
  b.Slots[kSlotDofPerNode] = m.DofPerNode;
  SetSlot(b, kSlotGroupRecords, group_records_.data());
  b.Slots[kSlotElementCount] = m.ElementCount;
  b.Slots[kSlotHighestElement] = m.HighestElement;
  SetSlot(b, kSlotElementNodes, element_nodes_.data());
  SetSlot(b, kSlotElementNodeStart, element_start_.data());
  SetSlot(b, kSlotElementClasses, element_classes_.data());
  SetSlot(b, kSlotElementMaterialSets, materials_.data());
  SetSlot(b, kSlotElementRealConstantSets, real_sets_.data());
  SetSlot(b, kSlotElementSystems, systems_.data());
  SetSlot(b, kSlotElementGroups, element_groups_.data());
  b.Slots[kSlotMinElementNodes] = m.MinElementNodes;
  b.Slots[kSlotMaterialValueCount] = m.MaterialValueCount;
  b.Slots[kSlotHighestMaterial] = m.HighestMaterial;
  SetSlot(b, kSlotMaterialNumbers, material_numbers_.data());
  SetSlot(b, kSlotMaterialProperties, material_properties_.data());
  b.Slots[kSlotRealConstantSetCount] = m.RealConstantSetCount;
  b.Slots[kSlotHighestRealConstantSet] = m.HighestRealConstantSet;
  SetSlot(b, kSlotRealConstantStart, real_start_.data());
  SetSlot(b, kSlotRealConstantValues, real_values_.data());
  b.Slots[kSlotRestraintCount] = m.RestraintCount;
  b.Slots[kSlotHighestRestrainedNode] = m.HighestRestrainedNode;
  SetSlot(b, kSlotRestraintRecords, restraint_records_.data());
  SetSlot(b, kSlotRestraintValues, restraint_values_.data());
  // The tolerance is 10^(n - 1), held to 1.0 for larger n; leaving the slot at 0 would give 0.1.
  b.Slots[kSlotRestraintToleranceExponent] = 1;  // tolerance 1.0
}

}  // namespace loading_test
