// Builds the node graph of a model block through node-to-element lists, with
// one marker per node so that each pair of nodes is taken once.
// Lowest layer of the renumbering library; reads only the ModelBlock.
#include "node_graph.h"

#include <algorithm>
#include <atomic>
#include <cstdint>

#include "parallel.h"

namespace seqnx {
namespace {

// Element kinds whose last listed node only orients the element (beams) or
// gives its curvature (elbow): it carries no stiffness between the end nodes.
constexpr int32_t kOrientedKinds[] = {3, 4, 29};
constexpr int32_t kOrientedCoupledNodes = 2;

int32_t CountOf(const ModelBlock& block, int slot) {
  const int32_t value = static_cast<int32_t>(static_cast<uint32_t>(block.Slots[slot] & 0xffffffff));
  return value > 0 ? value : 0;
}

template <typename T>
const T* ArrayOf(const ModelBlock& block, int slot) {
  return reinterpret_cast<const T*>(static_cast<uintptr_t>(block.Slots[slot]));
}

// The element lists of a block, read with every index checked.
class ElementLists {
 public:
  explicit ElementLists(const ModelBlock& block)
      : highestElement_(CountOf(block, kSlotHighestElement)),
        nodes_(ArrayOf<int32_t>(block, kSlotElementNodes)),
        starts_(ArrayOf<int32_t>(block, kSlotElementNodeStart)),
        groups_(ArrayOf<int32_t>(block, kSlotElementGroups)),
        highestGroup_(CountOf(block, kSlotHighestGroup)) {
    groupTypes_ = ArrayOf<int32_t>(block, kSlotElementGroupTypes);
    if (groupTypes_ == nullptr) groupTypes_ = ArrayOf<int32_t>(block, kSlotGroupElementTypes);
    if (starts_ != nullptr && highestElement_ > 0) {
      entryCount_ = std::max<int64_t>(0, static_cast<int64_t>(starts_[highestElement_]) - 1);
    }
  }

  bool Usable() const { return nodes_ != nullptr && starts_ != nullptr && highestElement_ > 0; }
  int32_t HighestElement() const { return highestElement_; }
  int64_t EntryCount() const { return entryCount_; }

  // 0-based range [first, last) of element e's coupled entries in the node
  // list; empty when its start entries are out of order or out of range.
  void Range(int32_t e, int64_t& first, int64_t& last) const {
    first = std::max<int64_t>(starts_[e - 1], 1) - 1;
    last = std::min<int64_t>(starts_[e], entryCount_ + 1) - 1;
    if (last < first) last = first;
    if (IsOriented(e)) last = std::min<int64_t>(last, first + kOrientedCoupledNodes);
  }

  int32_t Node(int64_t entry) const { return nodes_[entry]; }

 private:
  bool IsOriented(int32_t e) const {
    if (groups_ == nullptr || groupTypes_ == nullptr) return false;
    const int32_t group = groups_[e - 1];
    if (group < 1 || group > highestGroup_) return false;
    const int32_t kind = groupTypes_[group - 1];
    return std::find(std::begin(kOrientedKinds), std::end(kOrientedKinds), kind) !=
           std::end(kOrientedKinds);
  }

  int32_t highestElement_;
  const int32_t* nodes_;
  const int32_t* starts_;
  const int32_t* groups_;
  const int32_t* groupTypes_ = nullptr;
  int32_t highestGroup_;
  int64_t entryCount_ = 0;
};

// The element lists over vertex numbers: the coupled present nodes of
// element e are vertices[start[e-1] .. start[e]-1]. Vertices are numbered in
// the order the elements first name their nodes, so that nodes close in the
// mesh are close in memory; nodes in no element come last. The block's
// element starts are 32-bit, so every index into these lists is too.
struct ElementVertices {
  std::vector<int32_t> start;
  std::vector<int32_t> vertices;
};

constexpr int64_t kMostEntries = INT32_MAX;

// NumberVertices shared among threads, where the element ranges name no
// more entries than the list holds (so that the list never grows): the
// vertices get the same numbers, the first place each node is named
// deciding, and the lists are the same. Returns false, nothing done, where
// the ranges name more.
// The existing nodes that no element names take the vertices after the
// count numbered from the elements, in node order; the vertex count is then
// known.
void NumberNodesOfNoElement(const uint8_t* exists, int32_t count, NodeGraph& graph) {
  int32_t* vertexOfNode = graph.VertexOfNode.data();
  int32_t* nodeOfVertex = graph.NodeOfVertex.data();
  for (int32_t node = 1; node <= graph.HighestNode; ++node) {
    if (exists[node - 1] != 1 || vertexOfNode[node] >= 0) continue;
    vertexOfNode[node] = count;
    nodeOfVertex[count++] = node;
  }
  graph.NodeOfVertex.resize(static_cast<size_t>(count));
  graph.VertexCount = count;
}

bool NumberVerticesInPieces(const uint8_t* exists, const ElementLists& lists, NodeGraph& graph,
                            ElementVertices& result) {
  const int32_t elementCount = lists.HighestElement();
  // place[e]: where element e+1's entries begin among all the entries named.
  std::vector<int64_t> place(static_cast<size_t>(elementCount) + 1, 0);
  int64_t first = 0, last = 0;
  for (int32_t e = 1; e <= elementCount; ++e) {
    lists.Range(e, first, last);
    place[e] = place[e - 1] + (last - first);
  }
  const int64_t named = place[elementCount];
  const int32_t pieces = PiecesOf(elementCount, named);
  if (pieces == 1 || named > lists.EntryCount()) return false;
  const int32_t highestNode = graph.HighestNode;
  const auto usable = [&](int32_t node) { return node >= 1 && node <= highestNode && exists[node - 1] == 1; };
  // The first place each node is named, and each piece's count of usable
  // entries and of nodes named first there.
  std::vector<int32_t> firstPlace(static_cast<size_t>(highestNode) + 1, INT32_MAX);
  int64_t usableIn[kMostPieces + 1] = {}, firstsIn[kMostPieces + 1] = {};
  RunInPiecesOf(elementCount, pieces, [&](int32_t piece, int32_t from, int32_t to) {
    int64_t count = 0, a = 0, b = 0;
    for (int32_t e = from + 1; e <= to; ++e) {
      lists.Range(e, a, b);
      for (int64_t k = a; k < b; ++k) {
        const int32_t node = lists.Node(k);
        if (!usable(node)) continue;
        ++count;
        const auto at = static_cast<int32_t>(place[e - 1] + (k - a));
        std::atomic_ref<int32_t> seen(firstPlace[node]);
        int32_t now = seen.load(std::memory_order_relaxed);
        while (at < now && !seen.compare_exchange_weak(now, at, std::memory_order_relaxed)) {
        }
      }
    }
    usableIn[piece + 1] = count;
  });
  RunInPiecesOf(elementCount, pieces, [&](int32_t piece, int32_t from, int32_t to) {
    int64_t count = 0, a = 0, b = 0;
    for (int32_t e = from + 1; e <= to; ++e) {
      lists.Range(e, a, b);
      for (int64_t k = a; k < b; ++k) {
        const int32_t node = lists.Node(k);
        if (usable(node) && firstPlace[node] == place[e - 1] + (k - a)) ++count;
      }
    }
    firstsIn[piece + 1] = count;
  });
  for (int32_t piece = 1; piece <= kMostPieces; ++piece) {
    usableIn[piece] += usableIn[piece - 1];
    firstsIn[piece] += firstsIn[piece - 1];
  }
  int32_t* vertexOfNode = graph.VertexOfNode.data();
  int32_t* nodeOfVertex = graph.NodeOfVertex.data();
  RunInPiecesOf(elementCount, pieces, [&](int32_t piece, int32_t from, int32_t to) {
    auto vertex = static_cast<int32_t>(firstsIn[piece]);
    int64_t a = 0, b = 0;
    for (int32_t e = from + 1; e <= to; ++e) {
      lists.Range(e, a, b);
      for (int64_t k = a; k < b; ++k) {
        const int32_t node = lists.Node(k);
        if (!usable(node) || firstPlace[node] != place[e - 1] + (k - a)) continue;
        vertexOfNode[node] = vertex;
        nodeOfVertex[vertex++] = node;
      }
    }
  });
  result.vertices.resize(static_cast<size_t>(usableIn[pieces]));
  result.start[0] = 0;
  RunInPiecesOf(elementCount, pieces, [&](int32_t piece, int32_t from, int32_t to) {
    auto filled = static_cast<int32_t>(usableIn[piece]);
    int32_t* vertices = result.vertices.data();
    int64_t a = 0, b = 0;
    for (int32_t e = from + 1; e <= to; ++e) {
      lists.Range(e, a, b);
      for (int64_t k = a; k < b; ++k) {
        const int32_t node = lists.Node(k);
        if (usable(node)) vertices[filled++] = vertexOfNode[node];
      }
      result.start[e] = filled;
    }
  });
  NumberNodesOfNoElement(exists, static_cast<int32_t>(firstsIn[pieces]), graph);
  return true;
}

ElementVertices NumberVertices(const uint8_t* exists, const ElementLists& lists, NodeGraph& graph) {
  ElementVertices result;
  graph.VertexOfNode.assign(static_cast<size_t>(graph.HighestNode) + 1, -1);
  graph.NodeOfVertex.resize(static_cast<size_t>(graph.HighestNode));
  result.start.resize(static_cast<size_t>(lists.HighestElement()) + 1);
  result.vertices.resize(static_cast<size_t>(lists.EntryCount()));
  if (NumberVerticesInPieces(exists, lists, graph, result)) return result;
  int32_t* vertexOfNode = graph.VertexOfNode.data();
  int32_t* nodeOfVertex = graph.NodeOfVertex.data();
  int32_t* vertices = result.vertices.data();
  int32_t count = 0, filled = 0;
  int64_t first = 0, last = 0;
  result.start[0] = 0;
  for (int32_t e = 1; e <= lists.HighestElement(); ++e) {
    lists.Range(e, first, last);
    // Ranges of a block whose starts are out of order may overlap, so that
    // the entries named exceed the list; the list then grows, within 32 bits.
    if (last - first > kMostEntries - filled) last = first;
    if (filled + (last - first) > static_cast<int64_t>(result.vertices.size())) {
      result.vertices.resize(std::max<size_t>(2 * result.vertices.size(), static_cast<size_t>(filled + (last - first))));
      vertices = result.vertices.data();
    }
    for (int64_t k = first; k < last; ++k) {
      const int32_t node = lists.Node(k);
      if (node < 1 || node > graph.HighestNode || exists[node - 1] != 1) continue;
      int32_t& vertex = vertexOfNode[node];
      if (vertex < 0) {
        vertex = count;
        nodeOfVertex[count++] = node;
      }
      vertices[filled++] = vertex;
    }
    result.start[e] = filled;
  }
  result.vertices.resize(static_cast<size_t>(filled));
  NumberNodesOfNoElement(exists, count, graph);
  return result;
}

// Vertex-to-element lists in compressed rows, by counting sort: the elements
// of vertex v are elements[start[v] .. start[v+1]-1] (an element twice when
// it lists the node twice; the marker of LinkVertices takes it once). The
// elements are counted and placed in pieces on threads of their own; each
// piece places its elements of a vertex after those of the pieces before
// it, so that every row lists its elements in increasing order.
void ListElementsOfVertices(const ElementVertices& lists, int32_t vertexCount, std::vector<int32_t>& start,
                            UnfilledInts& elements) {
  const int32_t elementCount = static_cast<int32_t>(lists.start.size()) - 1;
  // Each piece counts into an array over all vertices, and the counts are
  // summed vertex by vertex: more pieces than a few cost more than they save.
  constexpr int32_t kMostListPieces = 4;
  const int32_t pieceCount = std::min(PiecesOf(elementCount), kMostListPieces);
  const int32_t* elementStart = lists.start.data();
  const int32_t* vertices = lists.vertices.data();
  // next[piece][v]: first the piece's count of the elements of v, then where
  // it places the next of them.
  std::vector<int32_t> next[kMostListPieces];
  RunInPiecesOf(elementCount, pieceCount, [&](int32_t piece, int32_t first, int32_t last) {
    std::vector<int32_t> counts(static_cast<size_t>(vertexCount), 0);
    for (int32_t k = elementStart[first]; k < elementStart[last]; ++k) ++counts[vertices[k]];
    next[piece] = std::move(counts);
  });
  start.resize(static_cast<size_t>(vertexCount) + 1);
  int32_t placed = 0;
  for (int32_t v = 0; v < vertexCount; ++v) {
    start[v] = placed;
    for (int32_t piece = 0; piece < pieceCount; ++piece) {
      const int32_t count = next[piece][v];
      next[piece][v] = placed;
      placed += count;
    }
  }
  start[vertexCount] = placed;
  elements.resize(static_cast<size_t>(placed));
  RunInPiecesOf(elementCount, pieceCount, [&](int32_t piece, int32_t first, int32_t last) {
    int32_t* place = next[piece].data();
    int32_t* list = elements.data();
    for (int32_t e = first; e < last; ++e) {
      for (int32_t k = elementStart[e]; k < elementStart[e + 1]; ++k) list[place[vertices[k]]++] = e;
    }
  });
}

// The vertices sharing an element with one vertex, through the vertex's
// element list.
struct SharedElements {
  const int32_t* start;         // elements of vertex v: elements[start[v] .. start[v+1]-1]
  const int32_t* elements;
  const int32_t* elementStart;  // vertices of element e: vertices[elementStart[e] .. elementStart[e+1]-1]
  const int32_t* vertices;

  // Calls visit(w) once for every vertex w other than v that shares an
  // element with v, through mark: a vertex marked tag is taken, and tag is
  // a value no other row of this sweep marks with.
  template <typename Visit>
  void ForEachNeighbour(int32_t v, int32_t tag, int32_t* mark, const Visit& visit) const {
    mark[v] = tag;
    for (int32_t i = start[v]; i < start[v + 1]; ++i) {
      const int32_t e = elements[i];
      for (int32_t k = elementStart[e]; k < elementStart[e + 1]; ++k) {
        const int32_t w = vertices[k];
        if (mark[w] == tag) continue;
        mark[w] = tag;
        visit(w);
      }
    }
  }
};

// The rows of the graph: for each vertex the vertices of its elements, each
// taken once through a marker that holds the vertex whose row is being built.
// The rows are built in pieces of consecutive vertices, each on a thread of
// its own with a marker of its own: a first sweep counts every row, a second
// writes it in its place, so that the rows are held once.
void LinkVertices(const ElementVertices& lists, const std::vector<int32_t>& start, const UnfilledInts& elements,
                  NodeGraph& graph) {
  const int32_t vertexCount = graph.VertexCount;
  const SharedElements shared{start.data(), elements.data(), lists.start.data(), lists.vertices.data()};
  graph.RowStart.resize(static_cast<size_t>(vertexCount) + 1);
  int64_t* rowStart = graph.RowStart.data();
  rowStart[0] = 0;
  // The rows' work: each element's vertices, once for each of them.
  int64_t steps = 0;
  for (size_t e = 0; e + 1 < lists.start.size(); ++e) {
    const int64_t size = lists.start[e + 1] - lists.start[e];
    steps += size * size;
  }
  const int32_t pieces = PiecesOf(vertexCount, steps);
  // The first sweep marks a row's vertices with v, the second with -2 - v.
  std::vector<int32_t> markers[kMostPieces];
  RunInPiecesOf(vertexCount, pieces, [&](int32_t piece, int32_t first, int32_t last) {
    std::vector<int32_t> marker(static_cast<size_t>(vertexCount), -1);
    for (int32_t v = first; v < last; ++v) {
      int64_t count = 0;
      shared.ForEachNeighbour(v, v, marker.data(), [&count](int32_t) { ++count; });
      rowStart[v + 1] = count;
    }
    markers[piece] = std::move(marker);
  });
  for (int32_t v = 0; v < vertexCount; ++v) rowStart[v + 1] += rowStart[v];
  graph.Neighbours.resize(static_cast<size_t>(rowStart[vertexCount]));
  RunInPiecesOf(vertexCount, pieces, [&](int32_t piece, int32_t first, int32_t last) {
    int32_t* neighbours = graph.Neighbours.data();
    for (int32_t v = first; v < last; ++v) {
      int64_t place = rowStart[v];
      shared.ForEachNeighbour(v, -2 - v, markers[piece].data(), [&](int32_t w) { neighbours[place++] = w; });
    }
    std::vector<int32_t>().swap(markers[piece]);
  });
}

}  // namespace

bool BuildNodeGraph(const ModelBlock* block, NodeGraph& graph) {
  graph = NodeGraph{};
  if (block == nullptr) return false;
  const uint8_t* exists = ArrayOf<uint8_t>(*block, kSlotNodeExists);
  const ElementLists lists(*block);
  graph.HighestNode = CountOf(*block, kSlotHighestNode);
  if (exists == nullptr || graph.HighestNode == 0 || CountOf(*block, kSlotNodeCount) == 0 ||
      CountOf(*block, kSlotElementCount) == 0 || !lists.Usable()) {
    graph = NodeGraph{};
    return false;
  }
  const ElementVertices elementVertices = NumberVertices(exists, lists, graph);
  std::vector<int32_t> start;
  UnfilledInts elements;
  ListElementsOfVertices(elementVertices, graph.VertexCount, start, elements);
  LinkVertices(elementVertices, start, elements, graph);
  return true;
}

}  // namespace seqnx
