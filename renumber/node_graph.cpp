// Builds the node graph of a model block through node-to-element lists, with
// one marker per node so that each pair of nodes is taken once.
// Lowest layer of the renumbering library; reads only the ModelBlock.
#include "node_graph.h"

#include <algorithm>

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
// mesh are close in memory; nodes in no element come last.
struct ElementVertices {
  std::vector<int64_t> start;
  std::vector<int32_t> vertices;
};

ElementVertices NumberVertices(const uint8_t* exists, const ElementLists& lists, NodeGraph& graph) {
  ElementVertices result;
  graph.VertexOfNode.assign(static_cast<size_t>(graph.HighestNode) + 1, -1);
  result.start.assign(static_cast<size_t>(lists.HighestElement()) + 1, 0);
  result.vertices.reserve(static_cast<size_t>(lists.EntryCount()));
  int64_t first = 0, last = 0;
  for (int32_t e = 1; e <= lists.HighestElement(); ++e) {
    lists.Range(e, first, last);
    for (int64_t k = first; k < last; ++k) {
      const int32_t node = lists.Node(k);
      if (node < 1 || node > graph.HighestNode || exists[node - 1] != 1) continue;
      int32_t& vertex = graph.VertexOfNode[node];
      if (vertex < 0) {
        vertex = graph.VertexCount++;
        graph.NodeOfVertex.push_back(node);
      }
      result.vertices.push_back(vertex);
    }
    result.start[e] = static_cast<int64_t>(result.vertices.size());
  }
  for (int32_t node = 1; node <= graph.HighestNode; ++node) {
    if (exists[node - 1] != 1 || graph.VertexOfNode[node] >= 0) continue;
    graph.VertexOfNode[node] = graph.VertexCount++;
    graph.NodeOfVertex.push_back(node);
  }
  return result;
}

// Vertex-to-element lists in compressed rows: the elements of vertex v are
// elements[start[v] .. start[v+1]-1] (an element twice when it lists the
// node twice; the marker of LinkVertices takes it once).
void ListElementsOfVertices(const ElementVertices& lists, int32_t vertexCount,
                            std::vector<int64_t>& start, std::vector<int32_t>& elements) {
  start.assign(static_cast<size_t>(vertexCount) + 1, 0);
  for (int32_t v : lists.vertices) ++start[v + 1];
  for (int32_t v = 0; v < vertexCount; ++v) start[v + 1] += start[v];
  elements.resize(lists.vertices.size());
  std::vector<int64_t> fill(start.begin(), start.end() - 1);
  const int32_t elementCount = static_cast<int32_t>(lists.start.size()) - 1;
  for (int32_t e = 0; e < elementCount; ++e) {
    for (int64_t k = lists.start[e]; k < lists.start[e + 1]; ++k) elements[fill[lists.vertices[k]]++] = e;
  }
}

void LinkVertices(const ElementVertices& lists, const std::vector<int64_t>& start,
                  const std::vector<int32_t>& elements, NodeGraph& graph) {
  std::vector<int32_t> marker(static_cast<size_t>(graph.VertexCount), -1);
  graph.RowStart.assign(static_cast<size_t>(graph.VertexCount) + 1, 0);
  for (int32_t v = 0; v < graph.VertexCount; ++v) {
    marker[v] = v;
    for (int64_t i = start[v]; i < start[v + 1]; ++i) {
      const int32_t e = elements[i];
      for (int64_t k = lists.start[e]; k < lists.start[e + 1]; ++k) {
        const int32_t w = lists.vertices[k];
        if (marker[w] == v) continue;
        marker[w] = v;
        graph.Neighbours.push_back(w);
      }
    }
    graph.RowStart[v + 1] = static_cast<int64_t>(graph.Neighbours.size());
  }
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
  std::vector<int64_t> start;
  std::vector<int32_t> elements;
  ListElementsOfVertices(elementVertices, graph.VertexCount, start, elements);
  LinkVertices(elementVertices, start, elements, graph);
  return true;
}

}  // namespace seqnx
