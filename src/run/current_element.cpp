// The current element: FetchElement copies one element's kind, group, sets,
// nodes, node coordinates, real constants and group options from the model
// arrays into gElement, the block that the numbering, load and report routines
// read. Run-control layer; reads the run state, stops through the host bridge.
#include <algorithm>
#include <string>

#include "host/host.h"
#include "run/run.h"

namespace tava {
namespace {

constexpr int32_t kMaxCurrentNodes = 21;
constexpr int32_t kMaxCurrentRealConstants = 150;

bool ElementIsSelected(int32_t e) {
  const auto& flags = gModel.ElementFlags;
  return e <= flags.size() && flags(e) == -1;
}

void CopyGroupWords(int32_t group) {
  CurrentElementBlock& c = gElement;
  c.CurrentKind = gModel.GroupRecords(1, group);
  for (int32_t w = 2; w <= 7; ++w) c.CurrentGroupWords[w - 1] = gModel.GroupRecords(w, group);
  c.CurrentGroupWords[7] = gModel.GroupRecords(9, group);
}

// Only the entries that the previous copy filled are cleared (constants and
// nodes): the block is cleared whole at the start of a pass, and nothing else
// writes them.
void CopyRealConstants(int32_t set) {
  CurrentElementBlock& c = gElement;
  const int32_t held = std::clamp(c.CurrentRealConstantsHeld, 0, kMaxCurrentRealConstants);
  std::fill(c.CurrentRealConstants + 1, c.CurrentRealConstants + 1 + held, 0.0f);
  c.CurrentRealConstantsHeld = 0;
  if (set < 1 || set > gModel.HighestRealConstantSet) return;
  const int32_t first = gModel.RealConstantStart(set);
  const int32_t count = gModel.RealConstantStart(set + 1) - first;
  if (count < 0 || count > kMaxCurrentRealConstants) return;  // too long a set stays all zero
  for (int32_t i = 1; i <= count; ++i) c.CurrentRealConstants[i] = gModel.RealConstantValues(first + i - 1);
  c.CurrentRealConstantsHeld = count;
}

void CopyNodes(int32_t e, int32_t n) {
  CurrentElementBlock& c = gElement;
  const int32_t first = gModel.ElementNodeStart(e) - 1;
  const int32_t* nodes = gModel.ElementNodes.data();
  for (int32_t k = 1; k <= n; ++k) c.CurrentNodes[k] = nodes[first + k - 1];
  const int32_t held = std::clamp(c.CurrentNodesHeld, 0, kMaxCurrentNodes);
  for (int32_t k = n + 1; k <= held; ++k) c.CurrentNodes[k] = 0;
  c.CurrentNodesHeld = n;
}

bool NodeIsPresent(int32_t node) {
  return node >= 1 && node <= gModel.NodeExists.size() && gModel.NodeExists(node) != 0;
}

// Every column 1 .. 21 is written, with zeros where no node is present, so
// that nothing of an earlier element stays (row 0 and column 0 are not used).
void CopyCoordinates() {
  CurrentElementBlock& c = gElement;
  const double* x = gModel.NodeX.data();
  const double* y = gModel.NodeY.data();
  const double* z = gModel.NodeZ.data();
  // Columns after the last nonzero node are zeros (a kernel may have left
  // a node past the element's own).
  int32_t n = 0;
  for (int32_t k = 1; k <= kMaxCurrentNodes; ++k) n = c.CurrentNodes[k] != 0 ? k : n;
  for (int32_t k = 1; k <= n; ++k) {
    const int32_t node = c.CurrentNodes[k];
    const bool present = NodeIsPresent(node);
    c.CurrentCoordinates[1][k] = present ? x[node - 1] : 0.0;
    c.CurrentCoordinates[2][k] = present ? y[node - 1] : 0.0;
    c.CurrentCoordinates[3][k] = present ? z[node - 1] : 0.0;
  }
  for (int32_t b = 1; b <= 3; ++b) std::fill(&c.CurrentCoordinates[b][n + 1], &c.CurrentCoordinates[b][kMaxCurrentNodes + 1], 0.0);
}

// Mean x and y over the numbered local nodes 1 to 4 (plane elements).
void ComputePlaneMeans() {
  CurrentElementBlock& c = gElement;
  double sx = 0.0, sy = 0.0;
  int32_t count = 0;
  for (int32_t k = 1; k <= 4; ++k) {
    if (c.CurrentNodes[k] == 0) continue;
    sx += c.CurrentCoordinates[1][k];
    sy += c.CurrentCoordinates[2][k];
    ++count;
  }
  c.CurrentMeanX = count > 0 ? sx / count : 0.0;
  c.CurrentMeanY = count > 0 ? sy / count : 0.0;
}

}  // namespace

int32_t FetchElement(int32_t e, int32_t mode) {
  CurrentElementBlock& c = gElement;
  if (e == c.LastFetchedElement && mode == c.LastFetchMode) return 0;
  c.LastFetchMode = mode;
  if (e < 1 || e > gModel.HighestElement) {
    c.CurrentNodeCount = 0;
    return 1;
  }
  const int32_t n = gModel.ElementNodeStart(e + 1) - gModel.ElementNodeStart(e);
  c.CurrentNodeCount = n;
  if (n == 0) return 1;
  if (gStart.PartialModelMode == 1 && !ElementIsSelected(e)) return 1;
  if (n < 0 || n > kMaxCurrentNodes)
    StopWithText("element " + std::to_string(e) + " lists " + std::to_string(n) + " nodes; at most " +
                 std::to_string(kMaxCurrentNodes));

  c.LastFetchedElement = e;
  c.CurrentGroup = gModel.ElementGroups(e);
  c.CurrentMaterial = WidenSetNumber(gModel.ElementMaterialSets(e));
  c.CurrentRealSet = WidenSetNumber(gModel.ElementRealConstantSets(e));
  c.CurrentCoordSystem = WidenSetNumber(gModel.ElementSystems(e));
  if (c.CurrentGroup > gModel.HighestGroup || c.CurrentGroup < 1)
    StopWithMessage(kGroupRangeMessage, {static_cast<float>(e)}, /*ask=*/true);

  CopyGroupWords(c.CurrentGroup);
  CopyRealConstants(c.CurrentRealSet);
  CopyNodes(e, n);
  if (mode == kFetchWithoutCoordinates) return 0;
  CopyCoordinates();
  if (c.CurrentKind == 2 || c.CurrentKind == 42) ComputePlaneMeans();
  return 0;
}

}  // namespace tava
