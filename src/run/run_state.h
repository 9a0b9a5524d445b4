// The run state of the module: every global block of a pass as a named struct,
// all held here. InitRunState (run/run_state.cpp) puts the per-pass blocks
// into their start state at the beginning of every pass; the model and
// numbering arrays are replaced by the next pass's loading (ResetArrayPointers)
// and otherwise stay allocated when a pass returns. A routine that changes a
// block says so in its name or its comment.
#ifndef TAVA_RUN_RUN_STATE_H
#define TAVA_RUN_RUN_STATE_H

#include <cstdint>

#include "run/array1.h"
#include "tava/abi.h"

namespace tava {

// ------------------------------------------------------------------ units
// Unit numbers of the module's own files, their open flags, the problem path
// and which problem files exist.
enum FileUnitCode : int32_t {
  kAuxiliaryUnit = 40,
  kLdsUnit = 41,
  kReportUnit = 42,
  kIdaUnit = 43,
  kLdtUnit = 44,
  kFrcUnit = 45,
  kNtpUnit = 46,
  kIrfUnit = 47,
  kItpUnit = 48,
};

// Index of each flag in ProblemFileExists (1-based, in probing order).
enum ProblemFileCode : int32_t {
  kExistsMAS = 1, kExistsNOD, kExistsRLC, kExistsMAT, kExistsILC, kExistsDSP, kExistsPSR,
  kExistsBML, kExistsSUB, kExistsINI, kExistsITC, kExistsICT, kExistsDVA, kExistsONC,
  kExistsOEC, kExistsDYN, kExistsWMT, kExistsJB2, kExistsMSH,
};

struct UnitTable {
  // A unit naming a raw file holds the raw slot once the file is open.
  int32_t AuxiliaryUnit = kAuxiliaryUnit;
  int32_t LdsUnit = kLdsUnit;
  int32_t ReportUnit = kReportUnit;
  int32_t IdaUnit = kIdaUnit;
  int32_t LdtUnit = kLdtUnit;
  int32_t FrcUnit = kFrcUnit;
  int32_t NtpUnit = kNtpUnit;
  int32_t IrfUnit = kIrfUnit;
  int32_t ItpUnit = kItpUnit;
  int32_t ReportOpen = 0, IdaOpen = 0, LdtOpen = 0, FrcOpen = 0, LdsOpen = 0, IrfOpen = 0, ItpOpen = 0;
  int32_t ProblemFileExists[20] = {};  // entries 1 .. 19
  int32_t StoreFileNumbers[19] = {};   // entries 1 .. 18 hold 1 .. 18
  // The problem path without extension; SetExtension writes an extension and
  // a NUL right behind character ProblemPathLength.
  char ProblemPath[264] = {};
  int32_t ProblemPathLength = 0;
  int32_t ProblemNameStart = 1;
  // The node graph file .GP1 of solver-file passes: its raw slot while open.
  int32_t NodeGraphSlot = 0, NodeGraphOpen = 0;
  // The p-version solver files while open (0: closed): the face-constraint
  // file .FCN, the mode list .LST, the node-kind file .PSD and the
  // mode-constraint file .CTR. Every pass closes them with CloseUnit(0).
  int32_t FaceConstraintSlot = 0, ModeListSlot = 0, ModeNodeSlot = 0, ModeConstraintSlot = 0;
};

// ------------------------------------------------------------------ model
// One extra node built from a .SL1 record (96 bytes, as the solver reads it).
struct ExtraNodeRecord {
  int32_t Node;          // 0: node number
  int32_t DigitCode;     // 4: negated for mode 2
  int32_t PassedOn;      // 8: .SL1 w7
  int32_t DigitWords[6]; // 12: .SL1 w8 for each digit set
  float X, Y, Z;         // 36, 40, 44
  double Values[6];      // 48
};
static_assert(sizeof(ExtraNodeRecord) == 96);

// Set numbers of elements (material, real constants, coordinate system) are
// 16-bit words; they are signed, and every reader widens them here.
inline int32_t WidenSetNumber(uint16_t raw) { return static_cast<int16_t>(raw); }

struct ModelArrays {
  int32_t NodeCount = 0, HighestNode = 0;
  Array1<uint8_t> NodeExists;
  Array1<double> NodeX, NodeY, NodeZ;
  Array1<ExtraNodeRecord> ExtraNodeRecords;
  int32_t ExtraNodeCount = 0, ExtraNodeFlag = 0;

  int32_t GroupCount = 0, HighestGroup = 0;
  Array1<int32_t> GroupElementTypes;
  Array2<int32_t> GroupRecords;  // (9, HighestGroup)
  int32_t DofPerNode = 0;
  int32_t MaxNodesPerElement = 3;

  int32_t ElementCount = 0, HighestElement = 0;
  Array1<int32_t> ElementNodes;
  Array1<int32_t> ElementNodeStart;  // HighestElement + 1 entries
  Array1<int32_t> ElementGroups;
  Array1<uint8_t> ElementClasses;
  Array1<uint16_t> ElementMaterialSets, ElementRealConstantSets, ElementSystems;
  Array1<int8_t> ElementFlags;  // partial-model runs only; -1 selects
  int32_t MinElementNodes = 20;

  int32_t RestraintCount = 0, HighestRestrainedNode = 0;
  Array2<int32_t> RestraintRecords;  // (3, RestraintCount): node, code, system
  Array2<float> RestraintValues;     // (DofPerNode, RestraintCount)
  Array1<int32_t> RestraintIndex;    // per node 1 .. HighestRestrainedNode
  int32_t RestraintSystemsUsed = 0, IgnorePrescribedValues = 0;
  float RestraintTolerance = 0.0f;

  int32_t MaterialValueCount = 0, HighestMaterial = 0;
  Array1<int32_t> MaterialNumbers;
  Array2<float> MaterialProperties;  // (4, HighestMaterial): EX, NUXY, DENS, ALPX

  int32_t RealConstantSetCount = 0, HighestRealConstantSet = 0;
  Array1<int32_t> RealConstantStart;  // HighestRealConstantSet + 1 entries
  Array1<float> RealConstantValues;

  int32_t SystemCount = 0, HighestSystem = 0;
  Array1<int32_t> SystemIndex;  // per system number
  Array1<int32_t> SystemTypes;  // per index
  Array2<double> SystemFrames;  // (12, SystemCount)
  int32_t HostSystemCount = 0;
  const float* HostSystemValues = nullptr;  // host-owned, counted from 0

  int32_t ReferenceSystemNumber = 0, FourDofMode = 0;
  int32_t MarkedNodesOn = 0, MarkedNodeCount = 0;
  Array1<int32_t> MarkedNodeFlags;
  int32_t NodeGroupsOn = 0, NodeGroupCount = 0;
  Array1<int64_t> NodeGroupLeads;
  Array2<int32_t> NodeGroupMembers;  // (10, NodeGroupCount)

  int32_t NodalLoadCount = 0;
  int32_t PressureRecordCount = 0, HighestPressureElement = 0, PsrFileExists = 0;
  Array1<int32_t> NodalLoadRecord;  // 30 entries
};

// ------------------------------------------------------------- start-up
struct StartupState {
  int32_t AnalysisType = 0;
  ModelBlock* ActiveModelBlock = nullptr;
  int32_t ModeNodeVariant = 0;
  int32_t PartialModelMode = 0;
  int32_t AsymmetricLoads = 0;
  int32_t NodeOrderActive = 0;
  int32_t RenumberPermission = 0;
  int32_t NodeSlotCount = 0;
  int32_t RestrainedIdBase = 0;
  int32_t POrder = 0;  // (4,24) as read at start-up
  // Entries of the per-entry numbering arrays (EquationNumbers, NodeOrder,
  // NodeDofCodes, EntryPCodes): at least NodeSlotCount, and in TETRA10
  // p-element passes room for the face and interior entries as well.
  int64_t EntryCapacity = 0;
  RenumberRequest RenumberRequestBlock{};
};

// Numbering arrays allocated at start-up.
struct NumberingArrays {
  Array1<int32_t> NodeOrder;            // NodeSlotCount entries (or more)
  Array2<int32_t> EquationNumbers;      // (6, entry capacity)
  Array1<int32_t> PrescribedEquations;  // 6 x node slots
  Array1<int32_t> EntryPCodes;
  Array2<int32_t> EdgeEndNodes;  // (2, HighestNode)
  Array2<int32_t> ElementFaces;  // (4, HighestElement)
  Array2<int32_t> TetraNodes;    // (10, HighestElement)
  Array2<int32_t> FaceTable;     // (16, HighestElement)
};

// ------------------------------------------------------------- pipeline
// The AdaptiveState of a p-adaptive pass.
inline constexpr int32_t kPAdaptivePassState = 4;

struct PipelineState {
  int32_t AdaptivePass = 0, AdaptiveState = 0, PassPOrder = 0, HighestPOrder = 0;
  int32_t AdaptivePassLimit = 0;
  double AdaptiveFraction = 0.0;
  int32_t PrintLoadVectors = 0, AppendReport = 0, MomentLoadSwitch = 0, EdgeMomentSwitch = 1;
  int32_t SolverFileMode = 0, ReactionFieldShift = 0, RestartRun = 0, ElementLoadCount = 0;
  int32_t LoadCaseFlagsCopy[51] = {};  // entries 1 .. 50
  // p-adaptive passes: 1 when the node orders come from .NOD field 10; the
  // restraint entries of mode nodes in .CTR (ModeNodeCount is with the loads).
  int32_t NodePOrdersUsed = 0, ModeRestraintCount = 0;
};

// ------------------------------------------------------------ input echo
// Set by the element-group echo (PrintElementGroups) from the groups in use,
// read by the analysis-control echo and cleared by the optimization echo.
struct EchoState {
  int32_t NonlinearOptionSum = 0;  // words 6, 7 and 9 summed, clamped to int32
  int32_t GapGroupCount = 0;       // GAP groups in use
  // Set by the optimization echo when a check refused its input: the run was
  // ended quietly (TerminateRun with 0) and the pass goes no further.
  int32_t OptimizationInputRefused = 0;
};

// ---------------------------------------------------- per-thread fields
// The element kernels may run on worker threads: the current element and the
// kernels' per-element results are then one per thread (thread_local). Such
// fields of a shared block are its static thread_local members, read and
// written as the block's own; assigning a fresh block clears the calling
// thread's copies through ClearOnAssign.
template <void (*Clear)()>
struct ClearOnAssign {
  ClearOnAssign() = default;
  ClearOnAssign(const ClearOnAssign&) = default;
  ClearOnAssign& operator=(const ClearOnAssign&) {
    Clear();
    return *this;
  }
};
void ClearElementMassFields();
void ClearElementLoadFields();

// ------------------------------------------------------ current element
struct CurrentElementBlock {
  int32_t CurrentKind = 0;
  int32_t CurrentGroup = 0;
  int32_t CurrentRealSet = 0;
  int32_t CurrentMaterial = 0;
  int32_t CurrentCoordSystem = 0;
  int32_t CurrentNodes[22] = {};  // local nodes 1 .. 21
  int32_t CurrentNodeCount = 0;
  int32_t CurrentGroupWords[8] = {};  // 1 .. 7: group words 2..7 and 9
  int32_t LastFetchedElement = 0;
  int32_t LastFetchMode = 0;
  double CurrentCoordinates[4][22] = {};  // [1..3][1..21]: x, y, z of local node k
  double CurrentMeanX = 0.0, CurrentMeanY = 0.0;
  float CurrentRealConstants[151] = {};  // 1 .. 150
  int32_t CurrentRealConstantsHeld = 0;  // entries 1 .. this may be nonzero
  int32_t CurrentNodesHeld = 0;          // entries 1 .. this of CurrentNodes may be nonzero
};

// ------------------------------------------------------- constant tables
struct ConstantTables {
  double GaussPoints[5][5] = {};   // [i][n]: abscissa i of the n-point rule
  double GaussWeights[5][5] = {};  // [i][n]
  int32_t TetraFaceNodes[4][5] = {};     // [k][face]
  int32_t Tetra10FaceNodes[8][5] = {};   // [k][face]
  int32_t TriangleCornerCycle[8] = {};   // 1 .. 7
  int32_t QuadCornerCycle[8] = {};       // 1 .. 7
};

// Running totals of the load stages, cleared at start-up.
struct LoadTotals {
  double MassSum = 0.0;
  double FirstMomentSums[4] = {};  // 1 .. 3
  int32_t EndForceRecordCount = 0, EndForceLastLoadCase = 0, CurrentLoadCase = 0;
  // Mass of the current element, set by the mass kernels, and the point at
  // which the mass properties count it (1 .. 3); per thread.
  inline static thread_local double ElementMass = 0.0;
  inline static thread_local double ElementMassPoint[4] = {};
  [[no_unique_address]] ClearOnAssign<ClearElementMassFields> ClearsElementMass;
  // The .FRC index entry of the current load case: first and last record (1 .. 2).
  int32_t EndForceIndexEntry[3] = {};
};

// Work arrays of the numbering and load stages.
struct WorkArrays {
  Array1<double> LoadVector;
  Array1<float> RestrainedLoads;
  Array1<int32_t> NodeDofCodes;  // EntryCapacity entries, one status word each
  Array1<int32_t> NodeWeights;   // per node: weights, then groups, then .GP1 numbers
  // Degree-of-freedom numbering work arrays, each freed by the step that ends it.
  Array1<int32_t> CoupledNodeMarks;         // per node, solver-file passes
  Array1<int32_t> ConstrainedElementFlags;  // per element, solver-file passes
  Array1<int32_t> RbarNodePairs;            // 2 per rigid bar whose rotations are coupled
  Array1<int32_t> ChainNodes;               // the nodes of one rigid-bar chain, first node first
  Array1<int32_t> PairPending;              // per rigid-bar pair
  Array1<int32_t> SideFileDofCodes;         // per node, the .GP1 code block
};

// ------------------------------------------------------ load description
// The load that a load builder hands to the face, edge, beam and inertia
// kernels and to the assembly into LoadVector (loads/): which element, face
// and direction, the magnitude and coordinate system, and the kernels' work
// record of equivalent nodal loads. Reset at every pass.
struct LoadDescriptionBlock {
  int32_t LoadElement = 0;
  int32_t LoadFace = 0;       // face or edge 1 .. 6
  int32_t LoadDirection = 0;  // 1, 2, 3 along X, Y, Z of the load's system; 4 normal
  double LoadMagnitude = 0.0;
  int32_t LoadSystemIndex = 0;  // index of the load's coordinate system, 0 global axes
  // Equivalent nodal loads in global axes: column p belongs to entry p of
  // FaceNodeList; rows 1 .. 3 forces, 4 .. 6 moments. These three are the
  // kernels' work record of one element, per thread.
  inline static thread_local FixedArray2<double, 6, 9> ElementLoad;
  inline static thread_local int32_t FaceNodeList[10] = {};    // 1 .. 9: local node numbers, 0 none
  inline static thread_local float ElementEndForces[13] = {};  // 1 .. 12, element axes
  [[no_unique_address]] ClearOnAssign<ClearElementLoadFields> ClearsElementLoad;
  int32_t EndForceFlag = 0;
  // The order of the pass whose builder runs the assembly (0: LoadVector in
  // node-by-DOF order; above 0: in equation order).
  int32_t AssemblyPOrder = 0;
  // The asymmetric set of the face being loaded, written with its loads.
  int32_t AsymmetricSet = 0;
  // 1 while the load-case builder assembles into the asymmetric arrays.
  int32_t AsymmetricAssembly = 0;
  Array1<double> AsymmetricPressureLoads;  // EquationTotal entries, asymmetric passes
  Array1<int32_t> AsymmetricPressureSets;
  Array2<double> NodalBodyAccelerations;   // (3, HighestNode)
  int32_t ModeNodeCount = 0;
  Array1<double> ModeNodeForces;           // 3 x ModeNodeCount + 1
  // EquationTotal of the pass whose load-case builder runs: the p-version
  // load routines add into LoadVector entries 1 .. this only.
  int32_t CaseEquationTotal = 0;
  // The storage of LoadVector and of the builder's reduction scratch, kept
  // from one call of the load-case builder to the next in the pass, so that
  // a second call finds its pages in place.
  Array1<double> KeptLoadVector, KeptLoadScratch;
};

// The blocks, one instance each.
inline UnitTable gUnits;
inline ModelArrays gModel;
inline StartupState gStart;
inline NumberingArrays gNumbering;
inline PipelineState gPass;
inline thread_local CurrentElementBlock gElement;  // per thread
inline ConstantTables gTables;
inline LoadTotals gTotals;
inline WorkArrays gWork;
inline EchoState gEcho;
inline LoadDescriptionBlock gLoad;

inline void ClearElementMassFields() {
  LoadTotals::ElementMass = 0.0;
  for (double& v : LoadTotals::ElementMassPoint) v = 0.0;
}
inline void ClearElementLoadFields() {
  LoadDescriptionBlock::ElementLoad = {};
  for (int32_t& v : LoadDescriptionBlock::FaceNodeList) v = 0;
  for (float& v : LoadDescriptionBlock::ElementEndForces) v = 0.0f;
}

}  // namespace tava

#endif  // TAVA_RUN_RUN_STATE_H
