// Rigid-bar chains: the node pairs of the rigid bars whose rotations are
// coupled joined into chains (the connected components of the pairs); the
// first node of a chain is the first node of its lowest pair. Before the
// numbering the other nodes drop the rotation digits they share with the
// first node, after it their empty rotation slots take the first node's.
// Degree-of-freedom layer: reads RbarNodePairs, works in ChainNodes and
// PairPending, changes NodeDofCodes or EquationNumbers.
#include <algorithm>
#include <numeric>
#include <vector>

#include "dof/dof.h"
#include "run/run.h"

namespace tava {
namespace {

int32_t FindRoot(std::vector<int32_t>& parent, int32_t n) {
  int32_t root = n;
  while (parent[static_cast<size_t>(root)] != root) root = parent[static_cast<size_t>(root)];
  while (parent[static_cast<size_t>(n)] != root) {
    const int32_t next = parent[static_cast<size_t>(n)];
    parent[static_cast<size_t>(n)] = root;
    n = next;
  }
  return root;
}

// Builds the chains and hands each, in ChainNodes(1 .. length), to process.
template <class Process>
void ForEachChain(int32_t pairCount, Process process) {
  const Array1<int32_t>& pairs = gWork.RbarNodePairs;
  const int32_t p = std::min<int32_t>(pairCount, static_cast<int32_t>(pairs.size() / 2));
  if (p < 1) return;
  // Nodes of the pairs, each numbered once, in the order first met.
  std::vector<int32_t> local(static_cast<size_t>(gModel.HighestNode) + 1, 0);
  std::vector<int32_t> nodes(1, 0);
  auto indexOf = [&](int32_t node) {
    int32_t& at = local[static_cast<size_t>(node)];
    if (at == 0) {
      at = static_cast<int32_t>(nodes.size());
      nodes.push_back(node);
    }
    return at;
  };
  std::vector<int32_t> parent;
  parent.reserve(static_cast<size_t>(2 * p) + 1);
  for (int32_t q = 1; q <= p; ++q) {
    const int32_t a = indexOf(pairs(2 * q - 1)), b = indexOf(pairs(2 * q));
    while (parent.size() < nodes.size()) parent.push_back(static_cast<int32_t>(parent.size()));
    const int32_t ra = FindRoot(parent, a), rb = FindRoot(parent, b);
    if (ra != rb) parent[static_cast<size_t>(std::max(ra, rb))] = std::min(ra, rb);
  }
  // The lowest pair of each chain gives its first node; PairPending(q) is 1
  // for the pair that opens a chain.
  const size_t count = nodes.size();
  std::vector<int32_t> firstNode(count, 0), size(count, 0);
  gWork.PairPending.Allocate(int64_t{pairCount} + 1, "PairPending");
  std::vector<int32_t> order;
  for (int32_t q = 1; q <= p; ++q) {
    const int32_t root = FindRoot(parent, local[static_cast<size_t>(pairs(2 * q - 1))]);
    if (firstNode[static_cast<size_t>(root)] == 0) {
      firstNode[static_cast<size_t>(root)] = pairs(2 * q - 1);
      gWork.PairPending(q) = 1;
      order.push_back(root);
    }
  }
  // The other nodes of each chain, grouped by chain.
  std::vector<int32_t> start(count + 1, 0);
  for (size_t i = 1; i < count; ++i) ++size[static_cast<size_t>(FindRoot(parent, static_cast<int32_t>(i)))];
  for (size_t r = 1; r < count; ++r) start[r + 1] = start[r] + size[r];
  std::vector<int32_t> grouped(count, 0), fill(start.begin(), start.end() - 1);
  for (size_t i = 1; i < count; ++i) {
    const size_t root = static_cast<size_t>(FindRoot(parent, static_cast<int32_t>(i)));
    grouped[static_cast<size_t>(fill[root]++)] = nodes[i];
  }
  gWork.ChainNodes.Allocate(std::max<int64_t>(2 * int64_t{p}, 1), "ChainNodes");
  for (const int32_t root : order) {
    const size_t r = static_cast<size_t>(root);
    const int32_t first = firstNode[r];
    int32_t length = 1;
    gWork.ChainNodes(1) = first;
    for (int32_t i = start[r]; i < start[r] + size[r]; ++i)
      if (grouped[static_cast<size_t>(i)] != first) gWork.ChainNodes(++length) = grouped[static_cast<size_t>(i)];
    process(length);
  }
}

}  // namespace

void DropChainRotationDigits(int32_t chainLength) {
  Array1<int32_t>& codes = gWork.NodeDofCodes;
  const int32_t first = gWork.ChainNodes(1);
  const int32_t dofs = std::min(gModel.DofPerNode, 6);
  for (int32_t i = 2; i <= chainLength; ++i) {
    const int32_t node = gWork.ChainNodes(i);
    if (node == first) continue;
    for (int32_t k = 4; k <= dofs; ++k)
      if (GetDecimalDigit(codes(node), k) == GetDecimalDigit(codes(first), k))
        codes(node) = SetDecimalDigit(codes(node), k, 0);
  }
}

void ShareChainRotationEquations(int32_t chainLength) {
  Array2<int32_t>& numbers = gNumbering.EquationNumbers;
  const int32_t first = gWork.ChainNodes(1);
  const int32_t dofs = std::min(gModel.DofPerNode, 6);
  for (int32_t i = 2; i <= chainLength; ++i) {
    const int32_t node = gWork.ChainNodes(i);
    if (node == first) continue;
    for (int32_t k = 4; k <= dofs; ++k)
      if (numbers(k, node) == 0) numbers(k, node) = numbers(k, first);
  }
}

void CoupleRotationCodes(int32_t rbarPairCount) {
  ForEachChain(rbarPairCount, [](int32_t length) { DropChainRotationDigits(length); });
}

void CoupleRotationEquations(int32_t rbarPairCount) {
  ForEachChain(rbarPairCount, [](int32_t length) { ShareChainRotationEquations(length); });
}

}  // namespace tava
