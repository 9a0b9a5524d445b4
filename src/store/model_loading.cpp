// Model loading: fills the model arrays of the run state from the model files
// (through the bulk readers) or from a model block that the host passes in
// memory, builds the model block for the renumbering library, and calls that
// library and checks the node order it returns. Store layer; it calls the
// record store, the bulk readers, the host bridge's messages and the platform's
// library loading.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/host.h"
#include "platform/platform.h"
#include "run/run_options.h"
#include "run/run_state.h"
#include "store/model.h"
#include "store/store.h"

namespace tava {
namespace {

constexpr const char* kRenumberLibraryName = "libSEQNX64.so";
constexpr const char* kRenumberEntryName = "DLL_MAIN";

// The block that the module built for the renumbering library in an earlier
// pass (module-owned; null when none is alive).
ModelBlock* gBuiltModelBlock = nullptr;

// ------------------------------------------------------- model block slots

int32_t SlotCount(const ModelBlock& block, int slot) { return static_cast<int32_t>(block.Slots[slot]); }

template <class T>
T* SlotArray(const ModelBlock& block, int slot) {
  return reinterpret_cast<T*>(static_cast<uintptr_t>(block.Slots[slot]));
}

void SetSlotCount(ModelBlock& block, int slot, int32_t value) { block.Slots[slot] = value; }

template <class T>
void SetSlotArray(ModelBlock& block, int slot, T* first) {
  block.Slots[slot] = static_cast<int64_t>(reinterpret_cast<uintptr_t>(first));
}

// A block array that the pass cannot do without: a null pointer for a
// nonzero length stops the run with the slot's number and name.
template <class T>
void BorrowRequired(Array1<T>& array, const ModelBlock& block, int slot, const char* name, int64_t n) {
  T* p = SlotArray<T>(block, slot);
  if (p == nullptr && n > 0)
    StopWithText("Model block slot " + std::to_string(slot) + " (" + name + ") is null but must hold " +
                 std::to_string(n) + " entries");
  array.Borrow(p, n);
}

template <class T>
void BorrowOptional(Array1<T>& array, const ModelBlock& block, int slot, int64_t n) {
  array.Borrow(SlotArray<T>(block, slot), n);
}

template <class T>
void BorrowOptional2(Array2<T>& array, const ModelBlock& block, int slot, int64_t rows, int64_t columns) {
  T* p = SlotArray<T>(block, slot);
  if (p == nullptr || rows <= 0 || columns <= 0) {
    array.Free();
    return;
  }
  array.Borrow(p, rows, columns);
}

template <class T>
void BorrowRequired2(Array2<T>& array, const ModelBlock& block, int slot, const char* name, int64_t rows,
                     int64_t columns) {
  if (columns > 0 && SlotArray<T>(block, slot) == nullptr)
    StopWithText("Model block slot " + std::to_string(slot) + " (" + name + ") is null but must hold " +
                 std::to_string(rows * columns) + " entries");
  BorrowOptional2(array, block, slot, rows, columns);
}

// A node number of a model block array outside lowest .. HighestNode stops
// the run with the slot, the entry and the value.
void CheckBlockNode(int slot, const char* name, int64_t entry, int64_t node, int64_t lowest) {
  if (node >= lowest && node <= gModel.HighestNode) return;
  StopWithText("Model block slot " + std::to_string(slot) + " (" + name + ") entry " + std::to_string(entry) +
               " holds node " + std::to_string(node) + "; nodes run " + std::to_string(lowest) + " .. " +
               std::to_string(gModel.HighestNode));
}

// --------------------------------------------------------------- no nodes

[[noreturn]] void StopNoNodes() {
  char text[kMessageBufferSize];
  int32_t length = 0;
  FormatCatalogueMessage(kNoNodesMessage, nullptr, 0, length, text);
  ShowMessage(text, kBoxTypeOk);
  TerminateRun(1);
  EndRunAndExit();
}

// ------------------------------------------------ nodes, groups, elements

void TakeBlockNodes(const ModelBlock& block) {
  ModelArrays& m = gModel;
  m.NodeCount = SlotCount(block, kSlotNodeCount);
  m.HighestNode = SlotCount(block, kSlotHighestNode);
  if (m.NodeCount <= 0 || m.HighestNode <= 0) StopNoNodes();
  BorrowRequired(m.NodeExists, block, kSlotNodeExists, "NodeExists", m.HighestNode);
  BorrowRequired(m.NodeX, block, kSlotNodeX, "NodeX", m.HighestNode);
  BorrowRequired(m.NodeY, block, kSlotNodeY, "NodeY", m.HighestNode);
  BorrowRequired(m.NodeZ, block, kSlotNodeZ, "NodeZ", m.HighestNode);
}

void TakeBlockGroups(const ModelBlock& block) {
  ModelArrays& m = gModel;
  m.GroupCount = SlotCount(block, kSlotGroupCount);
  m.HighestGroup = SlotCount(block, kSlotHighestGroup);
  // Slot 47 carries the group types when set; slot 17 is the older copy.
  int typesSlot = SlotArray<int32_t>(block, kSlotElementGroupTypes) ? kSlotElementGroupTypes : kSlotGroupElementTypes;
  BorrowRequired(m.GroupElementTypes, block, typesSlot, "GroupElementTypes", m.HighestGroup);
  BorrowRequired2(m.GroupRecords, block, kSlotGroupRecords, "GroupRecords", 9, m.HighestGroup);
  m.DofPerNode = SlotCount(block, kSlotDofPerNode);
  if (m.DofPerNode < 0 || m.DofPerNode > 6)
    StopWithText("Model block slot 19 (DofPerNode) holds " + std::to_string(block.Slots[kSlotDofPerNode]) +
                 "; 0 to 6 degrees of freedom per node were expected");
}

// The node lists of a block's elements as the element file's reader holds
// them: starts that never go back, at most 21 nodes per element, and node
// numbers 0 (no node) to HighestNode.
void CheckBlockElementNodes(int64_t entries) {
  constexpr int64_t kMaxElementNodes = 21;
  const ModelArrays& m = gModel;
  for (int32_t e = 1; e <= m.HighestElement; ++e) {
    const int64_t first = m.ElementNodeStart(e), next = m.ElementNodeStart(e + 1);
    if (first < 1 || next < first || next - first > kMaxElementNodes || next - 1 > entries)
      StopWithText("Model block slot 49 (ElementNodeStart) gives element " + std::to_string(e) + " the entries " +
                   std::to_string(first) + " .. " + std::to_string(next - 1) + "; at most " +
                   std::to_string(kMaxElementNodes) + " nodes within 1 .. " + std::to_string(entries) +
                   " were expected");
  }
  for (int64_t i = 1; i <= entries; ++i) CheckBlockNode(kSlotElementNodes, "ElementNodes", i, m.ElementNodes(i), 0);
}

void TakeBlockElements(const ModelBlock& block) {
  ModelArrays& m = gModel;
  m.ElementCount = SlotCount(block, kSlotElementCount);
  m.HighestElement = SlotCount(block, kSlotHighestElement);
  const int32_t h = m.HighestElement > 0 ? m.HighestElement : 0;
  BorrowRequired(m.ElementNodeStart, block, kSlotElementNodeStart, "ElementNodeStart", h > 0 ? h + 1 : 0);
  const int64_t entries = h > 0 ? static_cast<int64_t>(m.ElementNodeStart(h + 1)) - 1 : 0;
  if (entries < 0)
    StopWithText("Model block ElementNodeStart(" + std::to_string(h + 1) + ") is " +
                 std::to_string(entries + 1) + "; it must be at least 1");
  BorrowRequired(m.ElementNodes, block, kSlotElementNodes, "ElementNodes", entries);
  BorrowRequired(m.ElementGroups, block, kSlotElementGroups, "ElementGroups", h);
  BorrowOptional(m.ElementClasses, block, kSlotElementClasses, h);
  BorrowRequired(m.ElementMaterialSets, block, kSlotElementMaterialSets, "ElementMaterialSets", h);
  BorrowRequired(m.ElementRealConstantSets, block, kSlotElementRealConstantSets, "ElementRealConstantSets", h);
  BorrowRequired(m.ElementSystems, block, kSlotElementSystems, "ElementSystems", h);
  BorrowOptional(m.ElementFlags, block, kSlotElementFlags, h);
  m.MinElementNodes = SlotCount(block, kSlotMinElementNodes);
  CheckBlockElementNodes(entries);
}

// Node groups: each lead a node, each member a node or 0 (none).
void CheckBlockNodeGroups() {
  const ModelArrays& m = gModel;
  for (int64_t g = 1; g <= m.NodeGroupLeads.size(); ++g)
    CheckBlockNode(kSlotNodeGroupLeads, "NodeGroupLeads", g, static_cast<int32_t>(m.NodeGroupLeads(g) & 0xFFFFFFFF), 1);
  for (int64_t g = 1; g <= m.NodeGroupMembers.columns(); ++g)
    for (int64_t i = 1; i <= m.NodeGroupMembers.rows(); ++i)
      CheckBlockNode(kSlotNodeGroupMembers, "NodeGroupMembers", 10 * (g - 1) + i, m.NodeGroupMembers(i, g), 0);
}

// Reference system, four-DOF mode, marked nodes and node groups.
void TakeBlockNodeOptions(const ModelBlock& block) {
  ModelArrays& m = gModel;
  m.ReferenceSystemNumber = SlotCount(block, kSlotReferenceSystem);
  m.FourDofMode = SlotCount(block, kSlotFourDofMode);
  if (m.FourDofMode != 0) m.DofPerNode = 4;
  m.MarkedNodesOn = SlotCount(block, kSlotMarkedNodesOn);
  if (SlotArray<int32_t>(block, kSlotMarkedNodeFlags) != nullptr) {
    BorrowOptional(m.MarkedNodeFlags, block, kSlotMarkedNodeFlags, m.HighestNode);
    m.MarkedNodeCount = SlotCount(block, kSlotMarkedNodeCount);
  }
  m.NodeGroupsOn = SlotCount(block, kSlotNodeGroupsOn);
  if (m.NodeGroupsOn == 1) {
    m.NodeGroupCount = SlotCount(block, kSlotNodeGroupCount);
    BorrowOptional(m.NodeGroupLeads, block, kSlotNodeGroupLeads, m.NodeGroupCount);
    BorrowOptional2(m.NodeGroupMembers, block, kSlotNodeGroupMembers, 10, m.NodeGroupCount);
    CheckBlockNodeGroups();
  }
}

// Partial-model element flags are read only for static passes that ask for
// them: in other kinds (15,3) may hold a value of another meaning.
int32_t PartialModelReading() {
  return ReadMasInt(kPartialModelOption) == 1 && gStart.AnalysisType == 0 ? 1 : 0;
}

void ReadNodesAndElementsFromFiles() {
  ModelArrays& m = gModel;
  m.ReferenceSystemNumber = 0;
  if (gStart.AnalysisType == 4) {
    m.ReferenceSystemNumber = ReadMasInt(kReferenceSystemOption);
    m.ExtraNodeCount = ReadExtraNodes();
  }
  if (ReadNodeFile() == 0 || m.NodeCount <= 0) StopNoNodes();
  ReadGroupFile();
  const int32_t keptMode = gStart.PartialModelMode;
  gStart.PartialModelMode = PartialModelReading();
  ReadElementFile();
  gStart.PartialModelMode = keptMode;
}

// ---------------------------------------- restraints, materials, constants

void TakeBlockMaterials(const ModelBlock& block) {
  ModelArrays& m = gModel;
  m.MaterialValueCount = SlotCount(block, kSlotMaterialValueCount);
  m.HighestMaterial = SlotCount(block, kSlotHighestMaterial);
  BorrowOptional(m.MaterialNumbers, block, kSlotMaterialNumbers, m.HighestMaterial);
  BorrowOptional2(m.MaterialProperties, block, kSlotMaterialProperties, 4, m.HighestMaterial);
}

void TakeBlockRealConstants(const ModelBlock& block) {
  ModelArrays& m = gModel;
  m.RealConstantSetCount = SlotCount(block, kSlotRealConstantSetCount);
  m.HighestRealConstantSet = SlotCount(block, kSlotHighestRealConstantSet);
  const int32_t h = m.HighestRealConstantSet > 0 ? m.HighestRealConstantSet : 0;
  BorrowRequired(m.RealConstantStart, block, kSlotRealConstantStart, "RealConstantStart", h > 0 ? h + 1 : 0);
  const int64_t values = h > 0 ? static_cast<int64_t>(m.RealConstantStart(h + 1)) - 1 : 0;
  BorrowRequired(m.RealConstantValues, block, kSlotRealConstantValues, "RealConstantValues",
                 values > 0 ? values : 0);
}

// 10 to the power -(1 - n) by repeated single-precision division, the count
// taken in 64 bits; the division stops once the value has run out to zero.
float RestraintToleranceOf(int32_t n) {
  const int64_t steps = 1 - static_cast<int64_t>(n);
  float tolerance = 1.0f;
  for (int64_t k = 0; k < steps && tolerance != 0.0f; ++k) tolerance = tolerance / 10.0f;
  return tolerance;
}

void TakeBlockRestraints(const ModelBlock& block) {
  ModelArrays& m = gModel;
  m.RestraintCount = SlotCount(block, kSlotRestraintCount);
  // Held to the model's nodes as the file path holds it: every reader of the
  // restraints walks nodes 1 .. HighestRestrainedNode through the node arrays.
  m.HighestRestrainedNode = std::min(SlotCount(block, kSlotHighestRestrainedNode), m.HighestNode);
  const int32_t count = m.RestraintCount > 0 ? m.RestraintCount : 0;
  if (count > 0 && SlotArray<int32_t>(block, kSlotRestraintRecords) == nullptr)
    StopWithText("Model block slot 77 (RestraintRecords) is null but must hold " + std::to_string(count) +
                 " restraints");
  BorrowOptional2(m.RestraintRecords, block, kSlotRestraintRecords, 3, count);
  BorrowOptional2(m.RestraintValues, block, kSlotRestraintValues, m.DofPerNode, count);
  m.RestraintSystemsUsed = SlotCount(block, kSlotRestraintSystemsUsed);
  m.IgnorePrescribedValues = SlotCount(block, kSlotIgnorePrescribedValues);
  m.RestraintTolerance = RestraintToleranceOf(SlotCount(block, kSlotRestraintToleranceExponent));
  m.HostSystemCount = SlotCount(block, kSlotHostSystemCount);
  m.HostSystemValues = SlotArray<const float>(block, kSlotHostSystemValues);
}

void ReadRestraintsAndPropertiesFromFiles() {
  ModelArrays& m = gModel;
  ReadRestraintFile();
  if (m.HighestRestrainedNode > m.HighestNode) m.HighestRestrainedNode = m.HighestNode;
  ReadMaterialFile();
  ReadRealConstantFile();
}

// A set number of an element must name an entry of its table (0 = none), as
// the readers of .MAT and .RLC hold the elements of the file road to theirs.
void CheckBlockElementSets(const Array1<uint16_t>& sets, int32_t highest, const char* what) {
  const int64_t elements = std::min<int64_t>(gModel.HighestElement, sets.size());
  for (int64_t e = 1; e <= elements; ++e) {
    const int32_t s = WidenSetNumber(sets(e));
    if (s != 0 && (s < 1 || s > highest))
      StopWithText("element " + std::to_string(e) + " in the model block names " + what + " " + std::to_string(s) +
                   "; the model block defines " + what + "s up to " + std::to_string(highest));
  }
}

// RestraintIndex(node) := the number of the node's restraint record. A record
// whose node lies outside 1 .. HighestRestrainedNode stops the run.
void BuildRestraintIndex() {
  ModelArrays& m = gModel;
  m.RestraintIndex.Allocate(m.HighestRestrainedNode, "RestraintIndex");
  const char* source = gStart.ActiveModelBlock ? "the model block" : ".DSP";
  for (int32_t i = 1; i <= m.RestraintCount; ++i) {
    const int32_t node = m.RestraintRecords(1, i);
    if (node < 1 || node > m.HighestRestrainedNode)
      StopWithText("Restraint " + std::to_string(i) + " in " + source + " names node " + std::to_string(node) +
                   "; restrained nodes run 1 .. " + std::to_string(m.HighestRestrainedNode));
    m.RestraintIndex(node) = i;
  }
}

std::string ProblemFileName(const char* extension) {
  return std::string(gUnits.ProblemPath, static_cast<size_t>(gUnits.ProblemPathLength)) + extension;
}

void ReadLoadFileCounts() {
  ModelArrays& m = gModel;
  int32_t records = 0, highest = 0;
  ReadModelFileCounts(ProblemFileName(".LOD").c_str(), records, highest);
  m.NodalLoadCount = highest < m.HighestNode ? highest : m.HighestNode;
  records = highest = 0;
  const std::string psr = ProblemFileName(".PSR");
  ReadModelFileCounts(psr.c_str(), records, highest);
  m.PressureRecordCount = records;
  m.HighestPressureElement = highest;
  m.PsrFileExists = platform::FileExists(psr.c_str()) ? 1 : 0;
}

// ------------------------------------------------------- node order check

// Empty when positions 1 .. HighestNode hold every present node exactly once
// (other entries 0) and the positions after HighestNode are 0; otherwise what
// is wrong, with its evidence.
std::string NodeOrderFault(const int32_t* order, int32_t length) {
  const ModelArrays& m = gModel;
  std::vector<uint8_t> placed(static_cast<size_t>(m.HighestNode) + 1, 0);
  for (int32_t i = 1; i <= m.HighestNode; ++i) {
    const int32_t node = order[i - 1];
    if (node == 0) continue;
    if (node < 1 || node > m.HighestNode || m.NodeExists(node) == 0)
      return "position " + std::to_string(i) + " holds " + std::to_string(node) + ", not a node";
    if (placed[static_cast<size_t>(node)] != 0) return "node " + std::to_string(node) + " placed twice";
    placed[static_cast<size_t>(node)] = 1;
  }
  for (int32_t n = 1; n <= m.HighestNode; ++n)
    if (m.NodeExists(n) != 0 && placed[static_cast<size_t>(n)] == 0)
      return "node " + std::to_string(n) + " missing";
  for (int32_t i = m.HighestNode + 1; i <= length; ++i)
    if (order[i - 1] != 0) return "position " + std::to_string(i) + " holds " + std::to_string(order[i - 1]);
  return {};
}

// The pass goes on in the model's own order: the order is cleared, the
// numbering does not follow it, and the scroll-back says why.
void KeepModelOrder(RenumberRequest& request, int32_t length, const std::string& reason) {
  gStart.NodeOrderActive = 0;
  if (request.NodeOrder != nullptr)
    for (int32_t i = 0; i < length; ++i) request.NodeOrder[i] = 0;
  if (SavedHostContext != nullptr)
    AppendScrollBack(("Renumbering skipped: " + reason + "; model node order kept").c_str());
}

}  // namespace

// ---------------------------------------------------------------- routines

ModelBlock* TakeHostModelBlock(RunArguments& arguments) {
  ModelBlock* host = arguments.HostModel;
  if (gBuiltModelBlock != nullptr) {
    // The module's own block of an earlier pass: its arrays go with this
    // pass's ResetArrayPointers, so the block goes now. Handed back, it is
    // no host model: the model is read from its files again.
    if (host == gBuiltModelBlock) {
      host = nullptr;
      arguments.HostModel = nullptr;
    }
    std::free(gBuiltModelBlock);
    gBuiltModelBlock = nullptr;
  }
  return host;
}

void LoadNodesAndElements() {
  ModelArrays& m = gModel;
  m.MarkedNodesOn = 0;
  m.NodeGroupsOn = 0;
  m.MarkedNodeFlags.Free();
  m.MarkedNodeCount = 0;
  gStart.AnalysisType = ReadMasInt(kAnalysisTypeOption);
  if (const ModelBlock* block = gStart.ActiveModelBlock) {
    TakeBlockNodes(*block);
    TakeBlockGroups(*block);
    TakeBlockElements(*block);
    TakeBlockNodeOptions(*block);
  } else {
    ReadNodesAndElementsFromFiles();
  }
}

void LoadRestraintsAndProperties() {
  if (const ModelBlock* block = gStart.ActiveModelBlock) {
    TakeBlockMaterials(*block);
    TakeBlockRealConstants(*block);
    TakeBlockRestraints(*block);
    CheckBlockElementSets(gModel.ElementMaterialSets, gModel.HighestMaterial, "material");
    CheckBlockElementSets(gModel.ElementRealConstantSets, gModel.HighestRealConstantSet, "real-constant set");
  } else {
    ReadRestraintsAndPropertiesFromFiles();
  }
  BuildRestraintIndex();
  ReadCoordinateSystemFile();
  ReadLoadFileCounts();
}

void BuildModelBlock(ModelBlock*& block) {
  if (gBuiltModelBlock != nullptr) std::free(gBuiltModelBlock);
  auto* b = static_cast<ModelBlock*>(std::calloc(1, sizeof(ModelBlock)));
  if (b == nullptr) AllocationFailed("model block");
  ModelArrays& m = gModel;
  ModelBlock& s = *b;
  SetSlotCount(s, kSlotNodeCount, m.NodeCount);
  SetSlotCount(s, kSlotHighestNode, m.HighestNode);
  SetSlotArray(s, kSlotNodeExists, m.NodeExists.data());
  SetSlotArray(s, kSlotNodeX, m.NodeX.data());
  SetSlotArray(s, kSlotNodeY, m.NodeY.data());
  SetSlotArray(s, kSlotNodeZ, m.NodeZ.data());
  SetSlotCount(s, kSlotGroupCount, m.GroupCount);
  SetSlotCount(s, kSlotHighestGroup, m.HighestGroup);
  SetSlotArray(s, kSlotGroupElementTypes, m.GroupElementTypes.data());
  SetSlotCount(s, kSlotDofPerNode, m.DofPerNode);
  SetSlotArray(s, kSlotGroupRecords, m.GroupRecords.data());
  SetSlotCount(s, kSlotElementCount, m.ElementCount);
  SetSlotCount(s, kSlotHighestElement, m.HighestElement);
  SetSlotArray(s, kSlotElementGroupTypes, m.GroupElementTypes.data());
  SetSlotArray(s, kSlotElementNodes, m.ElementNodes.data());
  SetSlotArray(s, kSlotElementNodeStart, m.ElementNodeStart.data());
  SetSlotArray(s, kSlotElementClasses, m.ElementClasses.data());
  SetSlotArray(s, kSlotElementMaterialSets, m.ElementMaterialSets.data());
  SetSlotArray(s, kSlotElementRealConstantSets, m.ElementRealConstantSets.data());
  SetSlotArray(s, kSlotElementSystems, m.ElementSystems.data());
  SetSlotArray(s, kSlotElementGroups, m.ElementGroups.data());
  SetSlotArray(s, kSlotElementFlags, m.ElementFlags.data());
  SetSlotCount(s, kSlotMinElementNodes, m.MinElementNodes);
  gBuiltModelBlock = b;
  block = b;
}

void ResetArrayPointers() {
  // Owned arrays of the previous pass are freed, borrowed ones forgotten.
  gModel = ModelArrays{};
  gNumbering = NumberingArrays{};
  gWork = WorkArrays{};
  gModel.NodalLoadRecord.Allocate(30, "NodalLoadRecord");
}

void RunRenumbering(RenumberRequest& request) {
  const int32_t length = gStart.NodeSlotCount;
  if (request.NodeOrder == nullptr || request.Block == nullptr || length < gModel.HighestNode) {
    KeepModelOrder(request, length > 0 ? length : 0, "no room for a node order");
    return;
  }
  void* library = platform::LoadSiblingLibrary(kRenumberLibraryName);
  if (library == nullptr) {
    KeepModelOrder(request, length, std::string(kRenumberLibraryName) + " not found");
    return;
  }
  auto entry = reinterpret_cast<ModuleEntry>(platform::FindLibrarySymbol(library, kRenumberEntryName));
  if (entry == nullptr) {
    platform::UnloadLibrary(library);
    KeepModelOrder(request, length, std::string(kRenumberLibraryName) + " has no " + kRenumberEntryName);
    return;
  }
  entry(SavedHostContext, &request, 1);
  platform::UnloadLibrary(library);
  const std::string fault = NodeOrderFault(request.NodeOrder, length);
  if (!fault.empty()) KeepModelOrder(request, length, fault);
}

}  // namespace tava
