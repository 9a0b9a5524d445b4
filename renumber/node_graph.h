// The node graph of a model block: which present nodes share an element.
// Lowest layer of the renumbering library; reads only the ModelBlock and
// calls nothing but the C++ standard library.
#ifndef SEQNX_NODE_GRAPH_H
#define SEQNX_NODE_GRAPH_H

#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "tava/abi.h"

namespace seqnx {

// An allocator whose resize leaves the new values unwritten, so that a big
// array is first touched where it is filled, by the threads that fill it.
template <typename T>
struct UnfilledAllocator : std::allocator<T> {
  template <typename U>
  struct rebind {
    using other = UnfilledAllocator<U>;
  };
  UnfilledAllocator() = default;
  template <typename U>
  UnfilledAllocator(const UnfilledAllocator<U>&) noexcept {}
  template <typename U>
  void construct(U* place) noexcept(std::is_nothrow_default_constructible_v<U>) {
    ::new (static_cast<void*>(place)) U;
  }
  template <typename U, typename... Args>
  void construct(U* place, Args&&... args) {
    ::new (static_cast<void*>(place)) U(std::forward<Args>(args)...);
  }
};

using UnfilledInts = std::vector<int32_t, UnfilledAllocator<int32_t>>;

// Adjacency of the present nodes in compressed rows. Vertices are numbered
// 0 .. VertexCount-1 in the order the elements first name their nodes (nodes
// in no element last, by node number); the neighbours of vertex v
// are Neighbours[RowStart[v] .. RowStart[v+1]-1] (no self loops, no repeats).
struct NodeGraph {
  int32_t HighestNode = 0;
  int32_t VertexCount = 0;
  std::vector<int64_t> RowStart;         // VertexCount + 1 entries
  UnfilledInts Neighbours;
  std::vector<int32_t> NodeOfVertex;     // node number of each vertex
  std::vector<int32_t> VertexOfNode;     // HighestNode + 1 entries, -1 = absent

  int32_t Degree(int32_t v) const { return static_cast<int32_t>(RowStart[v + 1] - RowStart[v]); }
};

// Builds the graph from the block's nodes and elements. Element node numbers
// that are not present nodes are ignored; the orientation or centre node of
// beams and elbows is not coupled to the element's two end nodes. Returns
// false (graph left empty) when the block lacks its node or element data.
bool BuildNodeGraph(const ModelBlock* block, NodeGraph& graph);

// The same graph with its vertices renumbered by the graph alone: each
// component in the reverse of a Cuthill-McKee order from a vertex its
// structure chooses (smallest degree, then smallest sum of neighbour
// degrees, on the far side of a traversal from the vertex of smallest such
// key, taken farther while it sees farther), components from their vertices
// of smallest key, and every row in increasing vertex order. The input order decides only
// between vertices that look alike to two steps. NodeOfVertex and
// VertexOfNode follow the new numbering.
//
// With search, the labelling's traversals are kept for the orderings, as
// George and Liu's search for a pseudo-peripheral pair: per component (in
// the order labelled) the pair it found, its eccentricities, and the
// distances from either end over the new numbering.
struct LabelledComponent {
  int32_t first = 0, size = 0;  // vertices first .. first+size-1, in the new numbering
  int32_t start = 0, end = 0;   // the pair: the labelling's Cuthill-McKee order runs from end
  int32_t startEccentricity = 0, endEccentricity = 0;
  int32_t highestDegree = 0;
  int64_t reverseCuthillMcKeeProfile = 0;  // of first .. first+size-1 in increasing order
};

struct LabellingSearch {
  std::vector<LabelledComponent> components;
  UnfilledInts startLevel, endLevel;  // distance of each vertex from its component's start, end
};

NodeGraph CanonicalGraph(const NodeGraph& graph, LabellingSearch* search = nullptr);

}  // namespace seqnx

#endif  // SEQNX_NODE_GRAPH_H
