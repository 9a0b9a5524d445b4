// The node graph renumbered by its own structure: vertices in a
// Cuthill-McKee order from a vertex the graph chooses, rows in increasing
// vertex order, so that the orderings break their ties the same way whatever
// order the model's elements, node numbers and element node lists came in.
// Lowest layer of the renumbering library; works on a NodeGraph only.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "node_graph.h"
#include "parallel.h"

namespace seqnx {
namespace {

// What the graph tells of a vertex near it: its degree, then the sum of its
// neighbours' degrees. Two vertices of equal key look alike to two steps;
// only those are told apart by their place in the input.
using VertexKey = uint64_t;

constexpr int32_t kInsertionSortMost = 24;

// The keys in 32 bits each, degree in the high 11 bits and the sum in the
// low 21, in the same order as the full keys; empty where some key does not
// fit.
std::vector<uint32_t> ShortKeysOf(const std::vector<VertexKey>& keys) {
  constexpr VertexKey kDegreeMost = (1u << 11) - 1, kSumMost = (1u << 21) - 1;
  for (const VertexKey key : keys) {
    if ((key >> 32) > kDegreeMost || (key & 0xffffffff) > kSumMost) return {};
  }
  std::vector<uint32_t> shortKeys(keys.size());
  for (size_t v = 0; v < keys.size(); ++v) {
    shortKeys[v] = static_cast<uint32_t>((keys[v] >> 32) << 21 | (keys[v] & 0xffffffff));
  }
  return shortKeys;
}

std::vector<VertexKey> KeysOf(const NodeGraph& graph) {
  std::vector<VertexKey> keys(static_cast<size_t>(graph.VertexCount));
  const int64_t* rows = graph.RowStart.data();
  const int32_t* neighbours = graph.Neighbours.data();
  RunInParts(graph.VertexCount, [&](int32_t first, int32_t last) {
    for (int32_t v = first; v < last; ++v) {
      int64_t around = 0;
      for (int64_t k = rows[v]; k < rows[v + 1]; ++k) around += rows[neighbours[k] + 1] - rows[neighbours[k]];
      keys[v] = static_cast<VertexKey>(rows[v + 1] - rows[v]) << 32 |
                static_cast<VertexKey>(std::min<int64_t>(around, UINT32_MAX));
    }
  });
  return keys;
}

// Labels the component of root: a breadth-first traversal from root finds
// its far side; the Cuthill-McKee order from the vertex of smallest key
// there (children by increasing key) gives the labels next .. next+size-1.
// Returns the label after the last one given.
int32_t LabelComponent(const NodeGraph& graph, const std::vector<VertexKey>& keys, const uint32_t* shortKeys,
                       int32_t root, int32_t next,
                       std::vector<int32_t>& labelOf, std::vector<int32_t>& vertexOf, std::vector<uint8_t>& reached,
                       std::vector<int32_t>& queue) {
  const int64_t* rows = graph.RowStart.data();
  const int32_t* neighbours = graph.Neighbours.data();
  int32_t head = 0, tail = 0, levelStart = 0;
  queue[tail++] = root;
  reached[root] = 1;
  while (head < tail) {
    levelStart = head;
    for (const int32_t levelEnd = tail; head < levelEnd; ++head) {
      const int32_t v = queue[head];
      for (int64_t k = rows[v]; k < rows[v + 1]; ++k) {
        const int32_t w = neighbours[k];
        if (reached[w] == 0) {
          reached[w] = 1;
          queue[tail++] = w;
        }
      }
    }
  }
  int32_t start = queue[levelStart];
  for (int32_t k = levelStart + 1; k < tail; ++k) {
    if (keys[queue[k]] < keys[start]) start = queue[k];
  }
  // Cuthill-McKee from start, written straight into the labels. Where every
  // key fits in 32 bits, the children are sorted on (key, vertex) packed in
  // one word, by insertion for the usual short lists.
  const auto byKey = [&keys](int32_t a, int32_t b) { return keys[a] < keys[b] || (keys[a] == keys[b] && a < b); };
  std::vector<uint64_t> packed;
  int32_t labelled = next;
  labelOf[start] = labelled;
  vertexOf[labelled++] = start;
  for (int32_t at = next; at < labelled; ++at) {
    const int32_t v = vertexOf[at];
    const int32_t firstChild = labelled;
    for (int64_t k = rows[v]; k < rows[v + 1]; ++k) {
      const int32_t w = neighbours[k];
      if (labelOf[w] >= 0) continue;
      labelOf[w] = labelled;
      vertexOf[labelled++] = w;
    }
    int32_t* children = vertexOf.data() + firstChild;
    const int32_t count = labelled - firstChild;
    if (count <= 1) continue;
    if (shortKeys != nullptr && count <= kInsertionSortMost) {
      packed.resize(static_cast<size_t>(count));
      for (int32_t c = 0; c < count; ++c) {
        const uint64_t key = static_cast<uint64_t>(shortKeys[children[c]]) << 32 | static_cast<uint32_t>(children[c]);
        int32_t q = c;
        for (; q > 0 && packed[q - 1] > key; --q) packed[q] = packed[q - 1];
        packed[q] = key;
      }
      for (int32_t c = 0; c < count; ++c) children[c] = static_cast<int32_t>(packed[c] & 0xffffffff);
    } else {
      std::sort(children, vertexOf.data() + labelled, byKey);
    }
    for (int32_t c = firstChild; c < labelled; ++c) labelOf[vertexOf[c]] = c;
  }
  return labelled;
}

}  // namespace

NodeGraph CanonicalGraph(const NodeGraph& graph) {
  const int32_t n = graph.VertexCount;
  NodeGraph canonical;
  canonical.HighestNode = graph.HighestNode;
  canonical.VertexCount = n;
  if (n == 0) {
    canonical.RowStart.assign(1, 0);
    canonical.VertexOfNode.assign(static_cast<size_t>(graph.HighestNode) + 1, -1);
    return canonical;
  }
  const std::vector<VertexKey> keys = KeysOf(graph);
  const std::vector<uint32_t> shortKeyList = ShortKeysOf(keys);
  const uint32_t* shortKeys = shortKeyList.empty() ? nullptr : shortKeyList.data();
  std::vector<int32_t> labelOf(static_cast<size_t>(n), -1), vertexOf(static_cast<size_t>(n));
  {
    std::vector<uint8_t> reached(static_cast<size_t>(n), 0);
    std::vector<int32_t> queue(static_cast<size_t>(n));
    int32_t root = 0;
    for (int32_t v = 1; v < n; ++v) {
      if (keys[v] < keys[root]) root = v;
    }
    int32_t labelled = LabelComponent(graph, keys, shortKeys, root, 0, labelOf, vertexOf, reached, queue);
    if (labelled < n) {
      // More than one component: the others from their vertices of smallest
      // key, in increasing key.
      std::vector<int32_t> byKey(static_cast<size_t>(n));
      for (int32_t v = 0; v < n; ++v) byKey[v] = v;
      std::sort(byKey.begin(), byKey.end(),
                [&keys](int32_t a, int32_t b) { return keys[a] < keys[b] || (keys[a] == keys[b] && a < b); });
      for (const int32_t v : byKey) {
        if (labelOf[v] < 0) labelled = LabelComponent(graph, keys, shortKeys, v, labelled, labelOf, vertexOf, reached, queue);
      }
    }
  }
  // Numbered in the reverse of that order: Sloan's queue then meets the
  // vertices of a tie in the order that measured best on the bench meshes.
  std::reverse(vertexOf.begin(), vertexOf.end());
  RunInParts(n, [&](int32_t first, int32_t last) {
    for (int32_t u = first; u < last; ++u) labelOf[vertexOf[u]] = u;
  });
  canonical.RowStart.resize(static_cast<size_t>(n) + 1);
  canonical.RowStart[0] = 0;
  for (int32_t u = 0; u < n; ++u) canonical.RowStart[u + 1] = canonical.RowStart[u] + graph.Degree(vertexOf[u]);
  canonical.Neighbours.resize(graph.Neighbours.size());
  canonical.NodeOfVertex.resize(static_cast<size_t>(n));
  canonical.VertexOfNode.resize(static_cast<size_t>(graph.HighestNode) + 1);
  RunInParts(n, [&](int32_t first, int32_t last) {
    for (int32_t u = first; u < last; ++u) {
      const int32_t v = vertexOf[u];
      int32_t* row = canonical.Neighbours.data() + canonical.RowStart[u];
      int32_t* end = row;
      for (int64_t k = graph.RowStart[v]; k < graph.RowStart[v + 1]; ++k) *end++ = labelOf[graph.Neighbours[k]];
      std::sort(row, end);
      canonical.NodeOfVertex[u] = graph.NodeOfVertex[v];
    }
  });
  for (int32_t node = 0; node <= graph.HighestNode; ++node) {
    const int32_t v = graph.VertexOfNode[node];
    canonical.VertexOfNode[node] = v < 0 ? -1 : labelOf[v];
  }
  return canonical;
}

}  // namespace seqnx
