// Node orderings of a node graph (reverse Cuthill-McKee and Sloan's profile
// reduction, each component from a pseudo-peripheral pair of nodes) and the
// profile and bandwidth they give. Middle layer of the renumbering library:
// works on a NodeGraph only; calls nothing but the C++ standard library.
#ifndef SEQNX_ORDERING_H
#define SEQNX_ORDERING_H

#include <cstdint>
#include <vector>

#include "node_graph.h"

namespace seqnx {

enum class Ordering {
  Chosen,               // per component the smallest profile of Sloan's four orders and reverse
                        // Cuthill-McKee from either end of the pair (not its further roots)
  ReverseCuthillMcKee,  // the best of those from either end of the pseudo-peripheral pair and a few further roots
  Sloan,                // the best of four: from either end, and two blends of both ends' distances
};

// The further roots of reverse Cuthill-McKee cost a traversal each and
// measured at most some 20 % below the order from the pair's end; on every
// bench mesh the best of them stays above Sloan's best (by 6 % at least), so
// the chosen order leaves them out.

// Sloan's weights: W2 on the distance to the end; W1 on the current degree,
// set for each component just above the largest distance term (so that the
// current degree decides and the distance breaks ties) but never below
// kSloanDegreeWeight, and so that a component's priorities span at most
// kSloanPriorityLimit values.
constexpr int32_t kSloanDegreeWeight = 2;
constexpr int32_t kSloanDistanceWeight = 1;
constexpr int32_t kSloanPriorityLimit = 1 << 22;

// The new order as node numbers: entry i-1 is the node at position i. Every
// vertex of the graph appears once. The graph is first renumbered by its own
// structure (CanonicalGraph), so that the order depends on the graph, not on
// the order of the elements, node numbers or element node lists, up to
// vertices that look alike. The renumbering's traversals give each
// component its pseudo-peripheral pair; on components of some thousands of
// vertices, Sloan's orderings then run each on a thread of its own, and the
// threads end before the call returns.
std::vector<int32_t> OrderGraph(const NodeGraph& graph, Ordering ordering);

// Sum over the nodes of (position - lowest position among the node and its
// neighbours), and the largest position difference of two neighbours, for an
// order of the graph's nodes as OrderGraph gives it.
int64_t ProfileOf(const NodeGraph& graph, const std::vector<int32_t>& order);
int32_t BandwidthOf(const NodeGraph& graph, const std::vector<int32_t>& order);

}  // namespace seqnx

#endif  // SEQNX_ORDERING_H
