// Run start-up: RunPreprocessor, the routine that the module's entry calls
// once per analysis pass, and its steps (run/startup.h). Run-control layer: it
// calls the run state, the units and record store (store/), model loading and
// renumbering (store/model.h), the host clock, and last RunPipeline.
#include "run/startup.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "host/host.h"
#include "run/run.h"
#include "run/run_options.h"
#include "store/model.h"
#include "store/store.h"
#include "store/store_contents.h"

namespace tava {

namespace {

constexpr int32_t kTetra10Kind = 92;

// Equation numbers are int32, and restrained degrees of freedom are numbered
// above 6 x NodeSlotCount: twelve numbers per entry must fit.
constexpr int64_t kMaxEntries = std::numeric_limits<int32_t>::max() / 12;

bool HasTetra10Group() {
  const Array1<int32_t>& types = gModel.GroupElementTypes;
  const int64_t highest = std::min<int64_t>(gModel.HighestGroup, types.size());
  for (int64_t g = 1; g <= highest; ++g) {
    if (types(g) == kTetra10Kind) return true;
  }
  return false;
}

// (p + 1)(p + 2)(p + 3) / 6 numbered entries per element of order p, capped
// just above every limit so that a count of elements times it stays exact.
int64_t SlotsPerElement(int64_t p) {
  if (p > 1000000) return kMaxEntries + 1;
  return std::min((p + 1) * (p + 2) * (p + 3) / 6, kMaxEntries + 1);
}

[[noreturn]] void StopOnModelSize(int64_t entries, const char* what) {
  // A count past the cap of SlotsPerElement is only known to be too large.
  const bool exact = gStart.POrder <= 0 || SlotsPerElement(gStart.POrder) <= kMaxEntries;
  const std::string figure = exact ? std::to_string(entries) : "more than " + std::to_string(kMaxEntries);
  StopWithText("The model needs " + figure + " " + what + " (HighestNode " +
               std::to_string(gModel.HighestNode) + ", HighestElement " +
               std::to_string(gModel.HighestElement) + ", p-order " + std::to_string(gStart.POrder) +
               "); 32-bit equation numbers allow at most " + std::to_string(kMaxEntries));
}

}  // namespace

bool SkipsPreprocessing() {
  return gStart.AnalysisType == 3 && ReadStoreInt(kStoreDYN, DynamicResponseStore::kKindRecord, DynamicResponseStore::kKindField) > 5;
}

void ReadStartupOptions() {
  gStart.ModeNodeVariant = ReadMasInt(kStaticNumberingOption);
  gStart.POrder = ReadMasInt(kPOrderOption);
  WriteMasInt(kPassRunningFlag, 1);
  gStart.AsymmetricLoads = 0;
  gStart.PartialModelMode = ReadMasInt(kPartialModelOption);
  if (gStart.AnalysisType == 0) gStart.AsymmetricLoads = ReadMasInt(kAsymmetricLoadOption);
}

const MasIntField* RenumberPermissionOption(int32_t analysisKind) {
  switch (analysisKind) {
    case 0: return &kStaticNumberingOption;
    case 2: return &kFrequencyNumberingOption;
    case -1: return &kKindMinusOneNumberingOption;
    case 1: return &kKindOneNumberingOption;
    case 4: return &kNonlinearNumberingOption;
    default: return nullptr;
  }
}

void DecideRenumbering() {
  const int32_t requested = ReadMasInt(kRenumberRequestOption);
  const MasIntField* permission = RenumberPermissionOption(gStart.AnalysisType);
  gStart.RenumberPermission = permission != nullptr ? ReadMasInt(*permission) : 0;
  // A flag, 1 or 0, whatever nonzero value (5,24) holds: the numbering
  // follows NodeOrder only at 1, so a pass renumbered on another request value
  // would otherwise number its equations in the model's order after all.
  gStart.NodeOrderActive = (gStart.AnalysisType != 3 && requested != 0) ? 1 : 0;
  WriteMasInt(kStartUpClearedField, 0);
  CloseRunOptions(0);
  if (gStart.RenumberPermission != 1) gStart.NodeOrderActive = 0;
}

void SizeNodeSlots() {
  const int64_t p = gStart.POrder;
  int64_t slots = gModel.HighestNode;
  int64_t capacity = slots;
  if (p > 0) {
    const int64_t elements = gModel.HighestElement > 0 ? gModel.HighestElement : 0;
    const int64_t perElement = SlotsPerElement(p);
    slots = std::max(slots, elements * perElement);
    capacity = slots;
    // The TETRA10 numbering adds an entry per distinct face (up to four per
    // element) and one per element interior after the nodes.
    if (HasTetra10Group()) capacity = std::max(capacity, gModel.HighestNode + 5 * elements);
  }
  if (slots > kMaxEntries) StopOnModelSize(slots, "node slots");
  if (capacity > kMaxEntries) StopOnModelSize(capacity, "numbered entries");
  gStart.NodeSlotCount = static_cast<int32_t>(slots);
  gStart.EntryCapacity = capacity;
}

void AllocateNodeOrder() { gNumbering.NodeOrder.Allocate(gStart.EntryCapacity, "NodeOrder"); }

void AllocateNumberingArrays() {
  gStart.RestrainedIdBase = 6 * gStart.NodeSlotCount;
  NumberingArrays& a = gNumbering;
  a.EquationNumbers.Allocate(6, gStart.EntryCapacity, "EquationNumbers");
  // Six per node slot: cut-boundary nodes of partial models carry prescribed
  // values without a restraint record.
  a.PrescribedEquations.Allocate(6 * static_cast<int64_t>(gStart.NodeSlotCount), "PrescribedEquations");
  if (gStart.POrder > 0) {
    const int64_t elements = gModel.HighestElement;
    a.EntryPCodes.Allocate(gStart.EntryCapacity, "EntryPCodes");
    a.EdgeEndNodes.Allocate(2, gModel.HighestNode, "EdgeEndNodes");
    a.ElementFaces.Allocate(4, elements, "ElementFaces");
    a.TetraNodes.Allocate(10, elements, "TetraNodes");
    a.FaceTable.Allocate(16, elements, "FaceTable");
  } else {
    a.EntryPCodes.Free();
    a.EdgeEndNodes.Free();
    a.ElementFaces.Free();
    a.TetraNodes.Free();
    a.FaceTable.Free();
  }
}

void RunPreprocessor(RunArguments& arguments) {
  gStart.ActiveModelBlock = TakeHostModelBlock(arguments);
  InitRunState();
  OpenUnit(0);
  InitStoreFiles();
  ProbeProblemFiles();
  gStart.AnalysisType = ReadMasInt(kAnalysisTypeOption);

  if (SkipsPreprocessing()) {
    int32_t hours = 0, minutes = 0, seconds = 0, total = 0;
    GetElapsedTime(hours, minutes, seconds, total);
    WriteMasInt(kElapsedSeconds, total);
    CloseUnit(0);
    return;
  }

  ReadStartupOptions();
  DecideRenumbering();

  ResetArrayPointers();
  LoadNodesAndElements();
  if (gModel.HighestElement == 0) gStart.NodeOrderActive = 0;

  SizeNodeSlots();
  AllocateNodeOrder();

  if (gStart.NodeOrderActive != 0) {
    if (gStart.ActiveModelBlock == nullptr) BuildModelBlock(arguments.HostModel);
    RenumberRequest& request = gStart.RenumberRequestBlock;
    request = RenumberRequest{};
    request.SuppressDrawing = arguments.SuppressDrawing;
    request.NodeOrder = gNumbering.NodeOrder.data();
    request.Block = arguments.HostModel;
    RunRenumbering(request);
  }

  LoadRestraintsAndProperties();
  AllocateNumberingArrays();
  RunPipeline();
}

}  // namespace tava
