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
  RunInPartsOfWork(graph.VertexCount, graph.RowStart.back(), [&](int32_t first, int32_t last) {
    for (int32_t v = first; v < last; ++v) {
      int64_t around = 0;
      for (int64_t k = rows[v]; k < rows[v + 1]; ++k) around += rows[neighbours[k] + 1] - rows[neighbours[k]];
      keys[v] = static_cast<VertexKey>(rows[v + 1] - rows[v]) << 32 |
                static_cast<VertexKey>(std::min<int64_t>(around, UINT32_MAX));
    }
  });
  return keys;
}

// What the labelling of one component found, in the input numbering: the
// search's pair, the eccentricity of either end, the highest degree and the
// profile of the labelling's order reversed.
struct ComponentLabelling {
  int32_t start = 0, end = 0, startEccentricity = 0, endEccentricity = 0, highestDegree = 0;
  int64_t profile = 0;
};

// Breadth-first levels from root over a component not reached before, into
// level, with the visit order in queue; the highest degree met. Returns the
// component's size; lastLevel is where its last level begins in queue.
int32_t Traverse(const NodeGraph& graph, int32_t root, int32_t* level, std::vector<uint8_t>& reached,
                 std::vector<int32_t>& queue, int32_t& lastLevel, int32_t& highestDegree) {
  const int64_t* rows = graph.RowStart.data();
  const int32_t* neighbours = graph.Neighbours.data();
  int32_t head = 0, tail = 0, depth = 0;
  int64_t highest = 0;
  queue[tail++] = root;
  reached[root] = 1;
  level[root] = 0;
  lastLevel = 0;
  while (head < tail) {
    lastLevel = head;
    ++depth;
    for (const int32_t levelEnd = tail; head < levelEnd; ++head) {
      const int32_t v = queue[head];
      highest = std::max(highest, rows[v + 1] - rows[v]);
      for (int64_t k = rows[v]; k < rows[v + 1]; ++k) {
        const int32_t w = neighbours[k];
        if (reached[w] == 0) {
          reached[w] = 1;
          level[w] = depth;
          queue[tail++] = w;
        }
      }
    }
  }
  highestDegree = static_cast<int32_t>(highest);
  return tail;
}

// Labels the component of root: George and Liu's search from root, each
// candidate end (the vertex of smallest key on the far side, the first met
// on ties) checked by the Cuthill-McKee order from it (children by
// increasing key), which gives the labels next .. next+size-1 of the last
// one; the levels from the pair's start go to startLevel, from its end to
// endLevel. Returns the label after the last one given.
int32_t LabelComponent(const NodeGraph& graph, const std::vector<VertexKey>& keys, const uint32_t* shortKeys,
                       int32_t root, int32_t next,
                       std::vector<int32_t>& labelOf, std::vector<int32_t>& vertexOf, std::vector<uint8_t>& reached,
                       std::vector<int32_t>& queue, int32_t* startLevel, int32_t* endLevel,
                       int32_t* reach, int32_t* parent, ComponentLabelling& found) {
  const int64_t* rows = graph.RowStart.data();
  const int32_t* neighbours = graph.Neighbours.data();
  int32_t* rootLevel = startLevel;
  int32_t* farLevel = endLevel;
  int32_t levelStart = 0;
  const int32_t size = Traverse(graph, root, rootLevel, reached, queue, levelStart, found.highestDegree);
  int32_t rootEccentricity = rootLevel[queue[size - 1]];
  const auto byKey = [&keys](int32_t a, int32_t b) { return keys[a] < keys[b] || (keys[a] == keys[b] && a < b); };
  std::vector<uint64_t> packed;
  int32_t labelled = next;
  for (;;) {
    int32_t start = queue[levelStart];
    for (int32_t k = levelStart + 1; k < size; ++k) {
      if (keys[queue[k]] < keys[start]) start = queue[k];
    }
    // Cuthill-McKee from start, written straight into the labels, with the
    // profile of its reverse: a vertex's row there reaches back to its
    // neighbour that comes last here. Where every key fits in 32 bits, the
    // children are sorted on (key, vertex) packed in one word, by insertion
    // for the usual short lists.
    int64_t profile = 0;
    labelled = next;
    labelOf[start] = labelled;
    parent[labelled] = labelled;
    vertexOf[labelled++] = start;
    farLevel[start] = 0;
    for (int32_t at = next; at < labelled; ++at) {
      const int32_t v = vertexOf[at];
      const int32_t firstChild = labelled;
      const int32_t childLevel = farLevel[v] + 1;
      int32_t lastNeighbour = at;
      for (int64_t k = rows[v]; k < rows[v + 1]; ++k) {
        const int32_t w = neighbours[k];
        if (labelOf[w] >= 0) {
          lastNeighbour = std::max(lastNeighbour, labelOf[w]);
          continue;
        }
        labelOf[w] = labelled;
        farLevel[w] = childLevel;
        vertexOf[labelled++] = w;
      }
      int32_t* children = vertexOf.data() + firstChild;
      const int32_t count = labelled - firstChild;
      if (count > 0) lastNeighbour = labelled - 1;
      profile += lastNeighbour - at;
      reach[at] = lastNeighbour;
      for (int32_t c = firstChild; c < labelled; ++c) parent[c] = at;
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
    const int32_t eccentricity = farLevel[vertexOf[labelled - 1]];
    if (eccentricity <= rootEccentricity) {
      found.start = root;
      found.end = start;
      found.startEccentricity = rootEccentricity;
      found.endEccentricity = eccentricity;
      found.profile = profile;
      break;
    }
    // The end sees farther: it becomes the root, its order the traversal
    // whose far side gives the next candidate.
    root = start;
    rootEccentricity = eccentricity;
    std::swap(rootLevel, farLevel);
    std::copy(vertexOf.begin() + next, vertexOf.begin() + labelled, queue.begin());
    levelStart = size - 1;
    while (levelStart > 0 && rootLevel[queue[levelStart - 1]] == eccentricity) --levelStart;
    for (int32_t k = 0; k < size; ++k) labelOf[queue[k]] = -1;
  }
  if (rootLevel != startLevel) {
    for (int32_t k = next; k < labelled; ++k) std::swap(startLevel[vertexOf[k]], endLevel[vertexOf[k]]);
  }
  return labelled;
}

}  // namespace

NodeGraph CanonicalGraph(const NodeGraph& graph, LabellingSearch* search) {
  const int32_t n = graph.VertexCount;
  NodeGraph canonical;
  canonical.HighestNode = graph.HighestNode;
  canonical.VertexCount = n;
  if (search != nullptr) *search = LabellingSearch{};
  if (n == 0) {
    canonical.RowStart.assign(1, 0);
    canonical.VertexOfNode.assign(static_cast<size_t>(graph.HighestNode) + 1, -1);
    return canonical;
  }
  const std::vector<VertexKey> keys = KeysOf(graph);
  const std::vector<uint32_t> shortKeyList = ShortKeysOf(keys);
  const uint32_t* shortKeys = shortKeyList.empty() ? nullptr : shortKeyList.data();
  std::vector<int32_t> labelOf(static_cast<size_t>(n), -1), vertexOf(static_cast<size_t>(n));
  UnfilledInts startLevel(static_cast<size_t>(n)), endLevel(static_cast<size_t>(n));
  // Per label, its neighbours' highest label and its parent's, the lowest.
  UnfilledInts reach(static_cast<size_t>(n)), parent(static_cast<size_t>(n));
  struct Labelled {
    int32_t first, last;
    ComponentLabelling found;
  };
  std::vector<Labelled> components;
  {
    std::vector<uint8_t> reached(static_cast<size_t>(n), 0);
    std::vector<int32_t> queue(static_cast<size_t>(n));
    const auto label = [&](int32_t root, int32_t next) {
      Labelled component{next, 0, {}};
      component.last = LabelComponent(graph, keys, shortKeys, root, next, labelOf, vertexOf, reached, queue,
                                      startLevel.data(), endLevel.data(), reach.data(), parent.data(),
                                      component.found);
      components.push_back(component);
      return component.last;
    };
    int32_t root = 0;
    for (int32_t v = 1; v < n; ++v) {
      if (keys[v] < keys[root]) root = v;
    }
    int32_t labelled = label(root, 0);
    if (labelled < n) {
      // More than one component: the others from their vertices of smallest
      // key, in increasing key.
      std::vector<int32_t> byKey(static_cast<size_t>(n));
      for (int32_t v = 0; v < n; ++v) byKey[v] = v;
      std::sort(byKey.begin(), byKey.end(),
                [&keys](int32_t a, int32_t b) { return keys[a] < keys[b] || (keys[a] == keys[b] && a < b); });
      for (const int32_t v : byKey) {
        if (labelOf[v] < 0) labelled = label(v, labelled);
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
  {
    // The row starts in two sweeps over the same pieces: each piece's own
    // sums, then the rows of the pieces before it added.
    int64_t* starts = canonical.RowStart.data();
    int64_t pieceTotals[kMostPieces + 1] = {};
    starts[0] = 0;
    RunInPieces(n, [&](int32_t piece, int32_t first, int32_t last) {
      int64_t sum = 0;
      for (int32_t u = first; u < last; ++u) starts[u + 1] = sum += graph.Degree(vertexOf[u]);
      pieceTotals[piece + 1] = sum;
    });
    for (int32_t piece = 1; piece <= kMostPieces; ++piece) pieceTotals[piece] += pieceTotals[piece - 1];
    RunInPieces(n, [&](int32_t piece, int32_t first, int32_t last) {
      for (int32_t u = first; u < last; ++u) starts[u + 1] += pieceTotals[piece];
    });
  }
  canonical.Neighbours.resize(graph.Neighbours.size());
  canonical.NodeOfVertex.resize(static_cast<size_t>(n));
  canonical.VertexOfNode.resize(static_cast<size_t>(graph.HighestNode) + 1);
  // Each row is written in increasing order by running through its
  // neighbours in increasing order: a piece of rows takes the vertices from
  // the lowest to the highest neighbour of its rows and appends each to the
  // rows of the piece it neighbours. The numbering keeps neighbours close,
  // so that a piece takes little more than its own rows.
  const int64_t* rows = graph.RowStart.data();
  const int32_t* neighbours = graph.Neighbours.data();
  std::vector<int64_t>& rowStart = canonical.RowStart;
  int32_t* canonicalNeighbours = canonical.Neighbours.data();
  RunInPartsOfWork(n, graph.RowStart.back(), [&](int32_t first, int32_t last) {
    // The rows first .. last-1 hold the labels n-last .. n-first-1, whose
    // neighbours reach from the parent of the first of them to the highest
    // label any of them reaches.
    int32_t highestLabel = 0;
    for (int32_t label = n - last; label < n - first; ++label) highestLabel = std::max(highestLabel, reach[label]);
    const int32_t lowest = n - 1 - highestLabel, highest = n - 1 - parent[n - last];
    for (int32_t u = first; u < last; ++u) canonical.NodeOfVertex[u] = graph.NodeOfVertex[vertexOf[u]];
    std::vector<int64_t> place(rowStart.begin() + first, rowStart.begin() + last);
    for (int32_t u = lowest; u <= highest; ++u) {
      const int32_t v = vertexOf[u];
      for (int64_t k = rows[v]; k < rows[v + 1]; ++k) {
        const int32_t w = labelOf[neighbours[k]];
        if (w >= first && w < last) canonicalNeighbours[place[w - first]++] = u;
      }
    }
  });
  RunInParts(graph.HighestNode + 1, [&](int32_t first, int32_t last) {
    for (int32_t node = first; node < last; ++node) {
      const int32_t v = graph.VertexOfNode[node];
      canonical.VertexOfNode[node] = v < 0 ? -1 : labelOf[v];
    }
  });
  if (search != nullptr) {
    search->startLevel.resize(static_cast<size_t>(n));
    search->endLevel.resize(static_cast<size_t>(n));
    RunInParts(n, [&](int32_t first, int32_t last) {
      for (int32_t v = first; v < last; ++v) {
        search->startLevel[labelOf[v]] = startLevel[v];
        search->endLevel[labelOf[v]] = endLevel[v];
      }
    });
    // The numbering runs the labelling backwards: a component labelled
    // first .. last-1 holds the vertices n-last .. n-first-1.
    search->components.reserve(components.size());
    for (const Labelled& component : components) {
      LabelledComponent out;
      out.first = n - component.last;
      out.size = component.last - component.first;
      out.start = labelOf[component.found.start];
      out.end = labelOf[component.found.end];
      out.startEccentricity = component.found.startEccentricity;
      out.endEccentricity = component.found.endEccentricity;
      out.highestDegree = component.found.highestDegree;
      out.reverseCuthillMcKeeProfile = component.found.profile;
      search->components.push_back(out);
    }
  }
  return canonical;
}

}  // namespace seqnx
