// The degree-of-freedom status words of a pass: BuildNodeDofCodes merges the
// word of every element kind into its nodes, folds in the constraint store,
// the extra nodes, the node lists and the cut-boundary displacements, and in
// solver-file passes gathers the node weights and element flags of .GP1.
// Degree-of-freedom layer: reads the run state and the stores, fetches
// elements through the current element, calls the constraint-set routines.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "dof/dof.h"
#include "dof/dof_common.h"
#include "platform/platform.h"
#include "run/run_options.h"
#include "store/model.h"
#include "store/store_contents.h"

namespace tava {
namespace {

using dof::NodeInModel;

// How an element kind forms its word and which of its nodes the word goes to.
enum class WordRule : uint8_t {
  Fixed, PassedOver, Triangle, Tetra4, Bound, Spring, Mass, Genstif, Rbar, Gap, Plane2d, ShellOption, Kind49,
};
enum class NodeCut : uint8_t { All, FirstTwo, AllButLast, SpringNodes, QuadFromTriangle, Shell9 };

struct KindDofRow {
  int32_t Kind;
  int32_t Word;  // the word of the kind, or of its first variant
  WordRule Rule;
  NodeCut Cut;
};

// Every kind not listed takes 111111 at all its nodes.
constexpr KindDofRow kKindDofTable[] = {
    {1, 11, WordRule::Fixed, NodeCut::All},                    // TRUSS2D
    {2, 11, WordRule::Triangle, NodeCut::All},                 // TRIANG; 111 nonlinear with a reference system
    {3, 100011, WordRule::Fixed, NodeCut::FirstTwo},           // BEAM2D
    {4, 111111, WordRule::Fixed, NodeCut::FirstTwo},           // BEAM3D
    {5, 100011, WordRule::Fixed, NodeCut::All},                // BEAM2DL
    {8, 111, WordRule::Fixed, NodeCut::All},                   // TRUSS3D
    {11, 100111, WordRule::Fixed, NodeCut::All},               // SHELLAX
    {14, 111, WordRule::Bound, NodeCut::All},                  // BOUND: w2 0 111, 1 111000, else 111111
    {15, 0, WordRule::PassedOver, NodeCut::All},
    {16, 0, WordRule::PassedOver, NodeCut::All},
    {18, 111, WordRule::Spring, NodeCut::SpringNodes},         // SPRING: w2 0 111, 1 111000, 2 111111
    {21, 0, WordRule::Mass, NodeCut::All},                     // MASS: the DOFs of its nonzero constants
    {24, 0, WordRule::PassedOver, NodeCut::All},
    {25, 0, WordRule::PassedOver, NodeCut::All},
    {27, 111111, WordRule::Genstif, NodeCut::All},             // GENSTIF, unless w2 is 1
    {28, 111111, WordRule::Rbar, NodeCut::All},                // RBAR
    {29, 111111, WordRule::Fixed, NodeCut::AllButLast},        // ELBOW
    {37, 111, WordRule::Gap, NodeCut::All},                    // GAP
    {42, 11, WordRule::Plane2d, NodeCut::All},                 // PLANE2D; 111 in three-DOF formulations
    {43, 111111, WordRule::ShellOption, NodeCut::All},         // SHELL3T; 111 when w3 is 1
    {44, 111111, WordRule::ShellOption, NodeCut::QuadFromTriangle},  // SHELL4T
    {45, 111, WordRule::Fixed, NodeCut::All},                  // SOLID
    {46, 111, WordRule::Fixed, NodeCut::All},                  // SOLIDL
    {47, 5111, WordRule::Fixed, NodeCut::All},                 // SOLIDPZ: digit 4 the potential
    {49, 111, WordRule::Kind49, NodeCut::All},                 // 111111 with 4 or 7 nodes
    {61, 100111, WordRule::Fixed, NodeCut::All},               // SHELLAXL
    {63, 111111, WordRule::ShellOption, NodeCut::All},         // SHELL3
    {64, 111111, WordRule::ShellOption, NodeCut::QuadFromTriangle},  // SHELL4
    {85, 111, WordRule::Fixed, NodeCut::All},
    {86, 111111, WordRule::Fixed, NodeCut::All},
    {92, 111, WordRule::Fixed, NodeCut::All},                  // TETRA10
    {93, 111111, WordRule::Fixed, NodeCut::Shell9},            // SHELL9
    {97, 0, WordRule::PassedOver, NodeCut::All},
    {98, 111, WordRule::Tetra4, NodeCut::All},                 // TETRA4; 1111 in four-DOF models
};

constexpr KindDofRow kOtherKind{0, 111111, WordRule::Fixed, NodeCut::All};

struct KindDofLookup {
  KindDofRow Rows[kElementKindCount];
};
constexpr KindDofLookup MakeKindDofLookup() {
  KindDofLookup lookup{};
  for (int32_t k = 0; k < kElementKindCount; ++k) lookup.Rows[k] = {k, kOtherKind.Word, kOtherKind.Rule, kOtherKind.Cut};
  for (const KindDofRow& row : kKindDofTable) lookup.Rows[row.Kind] = row;
  return lookup;
}
constexpr KindDofLookup kKindDof = MakeKindDofLookup();

constexpr int32_t kAllDofs = 111111;
constexpr int32_t kAllRestrainedKept = 333333;
constexpr float kMassConstantFloor = 1.0E-25f;
constexpr double kCutDisplacementFloor = 1.0E-20;
constexpr int32_t kNonlinearKind = 4;

// The word an element writes and, per DOF, the digit it writes there (0: the
// DOF is left alone).
struct ElementDofWord {
  int32_t Word = 0;
  int32_t Flags[7] = {};  // 1 .. 6
};

void SetFlagsFromWord(ElementDofWord& w) {
  int32_t rest = w.Word;  // element words are never negative
  for (int32_t k = 1; k <= 6; ++k, rest /= 10) w.Flags[k] = rest % 10;
}

int32_t GroupWord(int32_t n) { return gElement.CurrentGroupWords[n - 1]; }  // group words 2 .. 7

bool NonlinearWithReferenceSystem() {
  return gStart.AnalysisType == kNonlinearKind && gModel.ReferenceSystemNumber != 0;
}

// The GAP word of a nonlinear pass: digit k (k <= g) where any node of the
// element is restrained on DOF k.
int32_t NonlinearGapWord(const int32_t* nodes, int32_t count, int32_t g) {
  int32_t word = 0;
  for (int32_t i = 1; i <= count; ++i) {
    const int32_t r = dof::RestraintRecordOf(nodes[i]);
    if (r == 0) continue;
    const int32_t code = gModel.RestraintRecords(2, r) % 1000;
    for (int32_t k = 1; k <= g; ++k)
      if (GetDecimalDigit(code, k) == 1) word = SetDecimalDigit(word, k, 1);
  }
  return word;
}

[[noreturn]] void StopOnElementNode(int32_t e, int32_t node) {
  const std::string source = gStart.ActiveModelBlock != nullptr
                                 ? "model block slot " + std::to_string(kSlotElementNodes)
                                 : std::string(".ELE");
  StopWithText("element " + std::to_string(e) + " in " + source + " lists node " + std::to_string(node) +
               "; nodes are 1 to " + std::to_string(gModel.HighestNode));
}

// The nodes the element's word goes to (0 entries are absent nodes): the
// element's own list, or a copy of it in spare when the cut adds a node.
int32_t CutNodeList(const KindDofRow& row, int32_t* spare, const int32_t*& nodes) {
  const CurrentElementBlock& c = gElement;
  int32_t n = c.CurrentNodeCount;
  nodes = c.CurrentNodes;
  switch (row.Cut) {
    case NodeCut::All: break;
    case NodeCut::FirstTwo: n = std::min(n, 2); break;
    case NodeCut::AllButLast: n = std::max(n - 1, 0); break;
    case NodeCut::SpringNodes:
      if (GroupWord(3) == 3) n = std::min(n, 2);
      break;
    case NodeCut::QuadFromTriangle:
      if (n == 3) {
        for (int32_t i = 1; i <= 3; ++i) spare[i] = c.CurrentNodes[i];
        spare[4] = spare[3];
        nodes = spare;
        n = 4;
      }
      break;
    case NodeCut::Shell9:
      if (GroupWord(2) == 1 && n == 9) n = 8;
      break;
  }
  return n;
}

// The element's word; false when the element is passed over.
bool FormElementWord(const KindDofRow& row, const int32_t* nodes, int32_t count, ElementDofWord& w) {
  w = ElementDofWord{};
  w.Word = row.Word;
  switch (row.Rule) {
    case WordRule::PassedOver: return false;
    case WordRule::Fixed: case WordRule::Rbar: break;
    case WordRule::Triangle:
      if (NonlinearWithReferenceSystem()) w.Word = 111;
      break;
    case WordRule::Tetra4:
      if (gModel.FourDofMode == 1) w.Word = 1111;
      break;
    case WordRule::Bound:
      w.Word = GroupWord(2) == 0 ? 111 : GroupWord(2) == 1 ? 111000 : kAllDofs;
      break;
    case WordRule::Spring: {
      const int32_t type = GroupWord(2);
      w.Word = type == 0 ? 111 : type == 1 ? 111000 : type == 2 ? kAllDofs : 0;
      SetFlagsFromWord(w);
      const int32_t springDof = GroupWord(4);
      if (gPass.SolverFileMode != 0 && GroupWord(3) == 1 && springDof >= 1 && springDof <= 6)
        w.Flags[springDof] = kDofSpringActive;
      return true;
    }
    case WordRule::Mass: {
      const int32_t at = gStart.AnalysisType;
      if (at != 2 && at != 3) return false;
      w.Word = 0;
      for (int32_t k = 1; k <= 6; ++k)
        if (std::fabs(gElement.CurrentRealConstants[k]) > kMassConstantFloor) w.Word = SetDecimalDigit(w.Word, k, 1);
      break;
    }
    case WordRule::Genstif:
      if (GroupWord(2) == 1) return false;
      break;
    case WordRule::Gap: {
      const int32_t g = std::clamp(gModel.DofPerNode, 0, 3);
      if (gStart.AnalysisType == kNonlinearKind) {
        w.Word = NonlinearGapWord(nodes, count, g);
      } else {
        w.Word = 0;
        for (int32_t k = 1; k <= g; ++k) w.Word = SetDecimalDigit(w.Word, k, 1);
      }
      if (w.Word == 0) return false;
      break;
    }
    case WordRule::Plane2d:
      if (GroupWord(4) == 3 || NonlinearWithReferenceSystem()) w.Word = 111;
      break;
    case WordRule::ShellOption:
      w.Word = GroupWord(3) == 1 ? 111 : kAllDofs;
      break;
    case WordRule::Kind49:
      w.Word = gElement.CurrentNodeCount == 4 || gElement.CurrentNodeCount == 7 ? kAllDofs : 111;
      break;
  }
  SetFlagsFromWord(w);
  return true;
}

// Whether a node restrained, coupled or marked makes its element constrained.
bool NodeConstrainsElement(int32_t node) {
  const ModelArrays& m = gModel;
  if (dof::NodeIsRestrained(node)) return true;
  if (!gWork.CoupledNodeMarks.empty() && node <= gWork.CoupledNodeMarks.size() && gWork.CoupledNodeMarks(node) == 1)
    return true;
  return m.MarkedNodesOn == 1 && node <= m.MarkedNodeCount && node <= m.MarkedNodeFlags.size() &&
         m.MarkedNodeFlags(node) == 1;
}

constexpr int32_t kDigitPlaces[7] = {0, 1, 10, 100, 1000, 10000, 100000};

// Digit k of the node's word := the element's flag k, for every nonzero flag
// of DOFs 1 .. dofs; a word equal to the element's stays.
void MergeWord(int32_t& word, const ElementDofWord& w, int32_t dofs) {
  if (word == w.Word) return;
  if (word < 0) {
    for (int32_t k = 1; k <= dofs; ++k)
      if (w.Flags[k] != 0) word = SetDecimalDigit(word, k, w.Flags[k]);
    return;
  }
  int64_t merged = word;
  int32_t rest = word;
  for (int32_t k = 1; k <= dofs; ++k, rest /= 10)
    if (w.Flags[k] != 0) merged += static_cast<int64_t>(w.Flags[k] - rest % 10) * kDigitPlaces[k];
  word = static_cast<int32_t>(merged);
}

void AppendRbarPair(int32_t a, int32_t b, int32_t& pairCount, int32_t& pairNodeCount) {
  Array1<int32_t>& pairs = gWork.RbarNodePairs;
  if (pairs.empty()) pairs.Allocate(2 * static_cast<int64_t>(std::max(gModel.HighestElement, 1)), "RbarNodePairs");
  pairs(pairNodeCount + 1) = a;
  pairs(pairNodeCount + 2) = b;
  pairNodeCount += 2;
  pairCount += 1;
}

void MergeElementWords(int32_t filter, int32_t& rbarPairCount, int32_t& rbarPairNodeCount) {
  const bool sideFiles = gPass.SolverFileMode != 0;
  Array1<int32_t>& codes = gWork.NodeDofCodes;
  const int32_t highestNode = gModel.HighestNode;
  const int32_t dofs = std::clamp(gModel.DofPerNode, 0, 6);
  int32_t spare[23] = {};
  for (int32_t e = 1; e <= gModel.HighestElement; ++e) {
    if (FetchElement(e, kFetchWithoutCoordinates) != 0) continue;
    const int32_t kind = gElement.CurrentKind;
    if (kind < 0 || kind >= kElementKindCount) continue;
    // The filter is compared with an element selection that is always 0.
    if (filter != 0) continue;
    const KindDofRow& row = kKindDof.Rows[kind];
    if (row.Rule == WordRule::PassedOver) continue;
    const int32_t* nodes = nullptr;
    const int32_t count = CutNodeList(row, spare, nodes);
    for (int32_t i = 1; i <= count; ++i)
      if (static_cast<uint32_t>(nodes[i]) > static_cast<uint32_t>(highestNode)) StopOnElementNode(e, nodes[i]);
    ElementDofWord w;
    if (!FormElementWord(row, nodes, count, w)) continue;

    bool constrained = false;
    int32_t* const word = codes.data();  // word[node - 1]; the nodes are checked above
    for (int32_t i = 1; i <= count; ++i) {
      const int32_t node = nodes[i];
      if (node == 0) continue;
      if (sideFiles) {
        gWork.NodeWeights(node) += 1;
        constrained = constrained || NodeConstrainsElement(node);
      }
      MergeWord(word[node - 1], w, dofs);
      if (row.Rule == WordRule::Kind49 && i == count)
        for (int32_t k = 4; k <= 6; ++k) codes(node) = SetDecimalDigit(codes(node), k, 1);
    }
    if (sideFiles && constrained) gWork.ConstrainedElementFlags(e) = 1;
    if (row.Rule == WordRule::Bound && count >= 2 && nodes[2] != 0) codes(nodes[2]) = kAllRestrainedKept;
    if (row.Rule == WordRule::Rbar && gElement.CurrentRealConstants[2] != 1.0f &&
        gStart.AnalysisType != kNonlinearKind && nodes[1] != 0 && count >= 2 && nodes[2] != 0)
      AppendRbarPair(nodes[1], nodes[2], rbarPairCount, rbarPairNodeCount);
  }
}

// Node lists of .SUB: mode 2 gives untouched listed nodes every DOF, mode 3
// (solver-file passes) weighs them.
void ApplyNodeLists(int32_t mode) {
  if (!dof::StoreFileExists(".SUB")) return;
  const int32_t highest = GetHighestRecordKey(kStoreSUB);
  std::vector<int32_t> listed;
  for (int32_t r = 1; r <= highest; ++r) {
    if (ReadStoreInt(kStoreSUB, r, NodeListStore::kInUse) == 0) continue;
    const int32_t n = ReadNodeListCount(r);
    listed.assign(static_cast<size_t>(n), 0);
    if (n > 0) ReadStoreInts(kStoreSUB, r, NodeListStore::NodeField(1), n, listed.data());
    for (const int32_t node : listed) {
      if (node == 0) continue;
      if (!NodeInModel(node)) dof::StopOnStoreNode(".SUB", r, node);
      if (mode == 2) {
        if (gWork.NodeDofCodes(node) == 0) gWork.NodeDofCodes(node) = kAllDofs;
      } else {
        gWork.NodeWeights(node) += 1;
      }
    }
  }
}

// Mesh node lists of nonlinear passes: listed nodes without DOFs get every DOF.
void ApplyMeshNodeLists() {
  if (!dof::StoreFileExists(".MSH")) return;
  const int32_t highest = GetHighestRecordKey(kStoreMSH);
  std::vector<int32_t> listed;
  for (int32_t r = MeshNodeListStore::kFirstListKey; r <= highest; ++r) {
    if (ReadStoreInt(kStoreMSH, r, MeshNodeListStore::kInUse) == 0) continue;
    const int32_t n = ReadMeshNodeListCount(r);
    listed.assign(static_cast<size_t>(n), 0);
    if (n > 0) ReadStoreInts(kStoreMSH, r, MeshNodeListStore::NodeField(1), n, listed.data());
    for (const int32_t node : listed) {
      if (node == 0) continue;
      if (!NodeInModel(node)) dof::StopOnStoreNode(".MSH", r, node);
      if (gWork.NodeDofCodes(node) == 0) gWork.NodeDofCodes(node) = kAllDofs;
    }
  }
}

// .LCD: record length L at byte 4, first node record K at byte L; node record
// j of the present nodes at byte L x (K - 2 + j), its six displacements 4
// bytes in.
constexpr int64_t kLcdValuesOffset = 4;
constexpr int64_t kLcdMinimumRecord = 52;

[[noreturn]] void StopOnBoundaryFile(const std::string& path, const std::string& what) {
  StopWithText("Boundary displacement file " + path + " " + what);
}

void ReadCutBoundaryDisplacements() {
  SetExtension(".LCD");
  const std::string path = gUnits.ProblemPath;
  if (!platform::FileExists(path.c_str())) return;
  int32_t slot = 0, error = 0;
  OpenRawFile(path.c_str(), slot, error);
  if (error != 0 || slot == 0) return;
  int32_t length = 0, first = 0;
  ReadRawBytes(slot, &length, 4, 4);
  if (length < kLcdMinimumRecord) {
    CloseRawFile(slot);
    StopOnBoundaryFile(path, "gives a record length L of " + std::to_string(length) + "; at least " +
                                 std::to_string(kLcdMinimumRecord) + " bytes are needed");
  }
  ReadRawBytes(slot, &first, length, 4);
  if (first < 0) {
    CloseRawFile(slot);
    StopOnBoundaryFile(path, "gives a first node record K of " + std::to_string(first) + " (L " +
                                 std::to_string(length) + ")");
  }
  const ModelArrays& m = gModel;
  const int32_t dofs = std::min(m.DofPerNode, 6);
  int64_t j = 0;
  for (int32_t node = 1; first != 0 && node <= m.HighestNode; ++node) {
    if (m.NodeExists(node) == 0) continue;
    ++j;
    if (ReadStoreInt(kStoreNOD, node, NodeStore::kNodePartCode) != kNodeOnCutBoundary) continue;
    double d[6] = {};
    const int64_t at = int64_t{length} * (first - 2 + j) + kLcdValuesOffset;
    if (ReadRawBytesCounted(slot, d, at, sizeof d) != static_cast<int64_t>(sizeof d)) {
      CloseRawFile(slot);
      StopOnBoundaryFile(path, "holds no whole record for cut-boundary node " + std::to_string(node) +
                                   " at byte " + std::to_string(at - kLcdValuesOffset) + " (L " +
                                   std::to_string(length) + ")");
    }
    int32_t& word = gWork.NodeDofCodes(node);
    for (int32_t k = 1; k <= dofs; ++k) {
      const int32_t digit = GetDecimalDigit(word, k);
      if (std::fabs(d[k - 1]) > kCutDisplacementFloor && (digit == kDofActive || digit == kDofSpringActive))
        word = SetDecimalDigit(word, k, kDofPrescribed);
    }
  }
  CloseRawFile(slot);
}

// An I8 field: blanks are ignored, a sign may lead; false when the text is
// no integer.
bool ReadI8(const std::string& text, int32_t& value) {
  const std::string field = text.substr(0, 8);
  int64_t v = 0;
  int sign = 1;
  bool digits = false, signSeen = false;
  for (const char c : field) {
    if (c == ' ') continue;
    if ((c == '+' || c == '-') && !digits && !signSeen) {
      signSeen = true;
      sign = c == '-' ? -1 : 1;
    } else if (c >= '0' && c <= '9') {
      digits = true;
      v = v * 10 + (c - '0');
    } else {
      return false;
    }
  }
  if (signSeen && !digits) return false;
  value = static_cast<int32_t>(sign * v);
  return true;
}

// NodeDofCodes as n zero words in storage kept from pass to pass: a pass
// after the first writes pages already in place instead of faulting in fresh
// ones (on several threads at once, where the faults contend).
void UseStatusWordStorage(int64_t n) {
  static std::vector<int32_t>* storage = new std::vector<int32_t>;
  gWork.NodeDofCodes.Free();
  if (n <= 0) return;
  if (static_cast<int64_t>(storage->size()) < n) {
    storage->clear();
    storage->shrink_to_fit();
    try {
      storage->resize(static_cast<size_t>(n));
    } catch (const std::bad_alloc&) {
      AllocationFailed("NodeDofCodes");
    }
  } else {
    std::fill_n(storage->data(), n, 0);
  }
  gWork.NodeDofCodes.Borrow(storage->data(), n);
}

}  // namespace

int32_t ReadElementFilter() {
  const auto& arguments = platform::HostArguments();
  if (arguments.size() < 2) return 0;
  int32_t filter = 0;
  if (!ReadI8(arguments[1], filter))
    StopWithText("The first command-line argument \"" + arguments[1] +
                 "\" does not read as an integer element filter (I8)");
  return filter;
}

void BuildNodeDofCodes(int32_t& rbarPairCount, int32_t&, int32_t& rbarPairNodeCount) {
  const ModelArrays& m = gModel;
  if (int64_t{m.HighestNode} + m.HighestElement < 1) return;
  rbarPairCount = 0;
  rbarPairNodeCount = 0;
  gWork.RbarNodePairs.Free();
  const bool sideFiles = gPass.SolverFileMode != 0;
  if (sideFiles) {
    gWork.NodeWeights.Allocate(m.HighestNode, "NodeWeights");
    gWork.ConstrainedElementFlags.Allocate(m.HighestElement, "ConstrainedElementFlags");
    MarkCoupledNodes();
  }
  UseStatusWordStorage(std::max<int64_t>(gStart.EntryCapacity, m.HighestNode));
  const int32_t filter = ReadElementFilter();
  MergeElementWords(filter, rbarPairCount, rbarPairNodeCount);

  if (ReadMasInt(kNodeGroupOption) == 1 && !gWork.ConstrainedElementFlags.empty())
    for (int64_t e = 1; e <= gWork.ConstrainedElementFlags.size(); ++e) gWork.ConstrainedElementFlags(e) += 10;
  ActivateConstraintDofs();
  if (sideFiles) gWork.CoupledNodeMarks.Free();
  if (m.ExtraNodeCount + m.ExtraNodeFlag != 0) MarkLinkedNodes(gWork.NodeDofCodes.data());
  const int32_t listMode = ReadMasInt(kNodeListMode);
  if (listMode == 2 || (listMode == 3 && sideFiles)) ApplyNodeLists(listMode);
  if (sideFiles) WriteNodeGraphFile();
  if (gStart.AnalysisType == kNonlinearKind) ApplyMeshNodeLists();
  if (gStart.PartialModelMode == 1) ReadCutBoundaryDisplacements();
}

}  // namespace tava
