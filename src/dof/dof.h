// Degree-of-freedom numbering: status codes, equation numbering of ordinary
// and nonlinear passes, p-element numbering and the solver side files.
#ifndef TAVA_DOF_DOF_H
#define TAVA_DOF_DOF_H

#include <cstdint>
#include <vector>

#include "run/array1.h"

namespace tava {

// The status digit of one degree of freedom in a NodeDofCodes word (ordinary
// passes); digit k of the word belongs to DOF k (1 UX .. 6 ROTZ).
enum DofStatusCode : int32_t {
  kDofAbsent = 0,
  kDofActive = 1,
  kDofRestrained = 2,
  kDofRestrainedKept = 3,
  kDofPrescribed = 4,
  kDofPotential = 5,
  kDofSelectedLast = 6,
  kDofLocalPrescribed = 7,
  kDofSpringActive = 9,
};

// ------------------------------------------------ status codes (dof_codes.cpp)
// NodeDofCodes from the element kinds, the constraint store, the extra nodes,
// the node lists and the cut-boundary displacements; in solver-file passes
// also the node graph file .GP1 (left open for its code block).
void BuildNodeDofCodes(int32_t& rbarPairCount, int32_t& pOrder, int32_t& rbarPairNodeCount);
// The element filter of the host's first command-line argument (I8; blank
// reads 0). An argument that does not read as an integer stops the run.
int32_t ReadElementFilter();

// ------------------------- constraint sets and node graph (constraint_sets.cpp)
void MarkCoupledNodes();
void ActivateConstraintDofs();
void WriteNodeGraphFile();
void PropagateNodeGroups(Array1<int32_t>& groups);

// ------------------------------------------------ equation numbering (numbering.cpp)
void ReadPAdaptiveOptions(int32_t& pOrder, int32_t& highestNode);
void NumberEquations(int32_t& pNodeDofCount, int32_t& equationTotal, int32_t& prescribedEquationCount,
                     int32_t& restrainedEquationCount, int32_t& pOrder, int32_t& entryCount,
                     int32_t& nodeAndFaceCount, int32_t& faceCount, int32_t& rbarPairCount,
                     int32_t& rbarPairNodeCount);
// Merges the node's restraint record into its word.
void SetNodeDofStatus(int32_t node, int32_t& word, float tolerance, int32_t selected, int32_t pCode,
                      int32_t restrainedNumbering);
// Numbers the DOFs 1 .. dofCount of one entry by the digits of its word.
void NumberNodeEquations(int32_t mode, int32_t dofCount, int32_t entry, int32_t& word, int32_t& equationTotal,
                         int32_t& prescribedEquationCount, int32_t& restrainedEquationCount,
                         int32_t& potentialCount, int32_t restrainedNumbering);
// Node-list mode 4: negates the words of the nodes listed in .SUB.
void MarkListedNodes();
void EndPNodeSetup(int32_t& pNodeDofCount, float tolerance);

// ------------------------------------- p-element nodes and faces (p_elements.cpp)
// The p-element set-up of NumberEquations (pOrder > 0): node classes, TETRA10
// faces and interiors, mode nodes in the mode-node variant, the face-constraint
// file .FCN in the in-line variant. Sets PNodeDofCount and the entry counts.
void SetUpPElements(int32_t& pNodeDofCount, int32_t pOrder, int32_t& entryCount, int32_t& nodeAndFaceCount,
                    int32_t& faceCount);
// Whether the entry takes the p-element restraint merge (a p-code of 1 or more).
bool HasPCode(int32_t entry, int32_t pOrder);
// The restraint merge of one entry with a p-code (in-line or mode-node).
void MergePEntry(int32_t entry, int32_t& word, int32_t pOrder, int32_t pNodeDofCount, int32_t faceCount,
                 int32_t selected, int32_t restrainedNumbering);
// After the merge: the pair count into .FCN. After the numbering: the total
// checked against RestrainedIdBase.
void EndPEntryMerge(int32_t pOrder, int32_t pNodeDofCount);
void CheckPEquationTotal(int32_t pOrder, int32_t equationTotal);
// The face-constraint pairs that MergePEntry finds on the calling thread go
// to sink (nullptr: the pass's own list again); AddFacePairs appends a sink's
// pairs to the pass's list, so that a merge run in ranges keeps entry order.
void CollectFacePairsInto(std::vector<int32_t>* sink);
void AddFacePairs(const std::vector<int32_t>& pairs);

void ClassifyPElementNodes(int32_t& pNodeDofCount, int32_t& pOrder);
void ListOtherCorners(int32_t vertex, int32_t corners[3]);
void BuildTetraFaces(int32_t& faceCount, int32_t& faceCountCopy, int32_t& pOrder, int32_t& nodeAndFaceCount,
                     int32_t& entryCount);
void BuildTetraFacesAndInteriors(int32_t& faceCount, int32_t& faceCountCopy, int32_t& pOrder,
                                 int32_t& nodeAndFaceCount, int32_t& entryCount);
void SetFacePCodes(int32_t element, int32_t base);
void SetPNodeDofStatus(int32_t& word, int32_t pOrder, int32_t modeStep, int32_t pNodeDofCount, int32_t entry,
                       int32_t faceCount, int32_t selected, int32_t restrainedNumbering);
void ApplyPNodeRestraints(int32_t& word, int32_t pOrder, int32_t modeStep, int32_t pNodeDofCount, int32_t entry,
                          int32_t faceCount, int32_t selected, int32_t restrainedNumbering);
void AppendFaceConstraint(int32_t face, int32_t cornerA, int32_t cornerB, int32_t cornerC);

// ------------------------------------------------ mode nodes (mode_nodes.cpp)
void NumberModeNodesByLevel(int32_t& faceCount);
void NumberModeNodesUniform(int32_t& faceCount);
// Append the restraint entries of one mode node to the .CTR entries of the
// stage; position counts 4-byte words of .CTR (first entry at word 1).
void WriteEdgeModeRestraints(int32_t modeNode, int32_t midSideNode, int32_t& restraintCount, int32_t slot,
                             int32_t& position);
void WriteFaceModeRestraints(int32_t modeNode, int32_t face, int32_t faceCount, int32_t& restraintCount,
                             int32_t slot, int32_t& position);

// ----------------------------------------------- rigid-bar chains (rbar_chains.cpp)
// Before the numbering: rotation digits of chain nodes equal to the first
// node's are dropped. After it: zero rotation slots take the first node's.
void CoupleRotationCodes(int32_t rbarPairCount);
void CoupleRotationEquations(int32_t rbarPairCount);
// On the chain in ChainNodes(1 .. chainLength), first node first.
void DropChainRotationDigits(int32_t chainLength);
void ShareChainRotationEquations(int32_t chainLength);

// ------------------------------------------------ coupled sets (coupled_sets.cpp)
// Per DOF, the coupled sets of .ICT in the global system joined into groups:
// one member of each group keeps its digit, the others lose it (counter += 1
// for each cleared 3). Called before the numbering of a pass, with the pass's
// own counter.
void ApplyCouplingCodes(int32_t& counter);
// After the numbering: every member of a group takes its keeper's equation.
void ShareCoupledEquations();
// Slot dof of every member of the set in .ICT record := equation, when the
// record holds a set of the global system on that DOF.
void ReapplyCoupledSet(int32_t equation, int32_t dof, int32_t record);

// ------------------------------------ nonlinear numbering (numbering_nonlinear.cpp)
// The status digit of one DOF in the words that nonlinear passes rebuild;
// statuses 3, 4 and 7 give negative equation numbers.
enum NonlinearDofStatusCode : int32_t {
  kNonlinearNoDof = 0,
  kNonlinearFree = 1,
  kNonlinearFixed = 2,
  kNonlinearKept = 3,            // kept restraint: zero value under the keep flag, or on a curve while kept
  kNonlinearPrescribed = 4,      // prescribed by a time curve
  kNonlinearPotential = 5,       // SOLIDPZ potential DOF
  kNonlinearLocalFixed = 6,      // local-system triad holding fixed DOFs
  kNonlinearLocalKept = 7,       // local-system triad holding a kept restraint
  kNonlinearLocalPrescribed = 8, // local-system triad holding a curve-prescribed DOF
};
// Rebuilds every node's word from its restraint record and time curves,
// numbers the equations node by node (extra nodes of .SL1 last) and sets the
// counters of gNonlinearCounts.
void NumberEquationsNonlinear(int32_t& equationTotal, int32_t& prescribedEquationCount,
                              int32_t& keptRestraintCount);
// Slots 1 .. 6 of node by the digits of word; a word below 1 clears them.
void NumberNodeEquationsNonlinear(int32_t node, int32_t word, int32_t& equationTotal, int32_t& keptRestraintCount);
// One .LDT record of PrescribedValueCount values per used time curve.
void WritePrescribedDisplacements(int32_t& highestNode);

// Counts of the nonlinear numbering written to .LDT record 3.
struct NonlinearNumberingCounts {
  int32_t CoupledNodeTotal = 0, ConstraintEquationCount = 0, PrescribedValueCount = 0;
  int32_t LocalSystemRestraintCount = 0, LocalCoupledSetCount = 0, LocalSystemCurveCount = 0;
  int32_t CurveUsedTable[101] = {};  // 1 .. 100
};
inline NonlinearNumberingCounts gNonlinearCounts;

}  // namespace tava

#endif  // TAVA_DOF_DOF_H
