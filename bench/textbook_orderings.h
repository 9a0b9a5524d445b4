// The textbook orderings the renumbering library is measured against, as
// published and no more: reverse Cuthill-McKee from George and Liu's
// pseudo-peripheral node (children by increasing degree), and Sloan's
// profile reduction with weights 2 on the current degree and 1 on the
// distance, from George and Liu's pair. Both work on the graph as numbered
// by its node numbers and break every tie by the lower number, as a plain
// implementation of the papers would. Bench-side only.
#pragma once

#include <algorithm>
#include <cstdint>
#include <queue>
#include <tuple>
#include <vector>

#include "node_graph.h"

namespace tava_bench {

// The graph over the present nodes in increasing node number, rows sorted.
struct NumberedGraph {
  int32_t n = 0;
  std::vector<int64_t> start;
  std::vector<int32_t> adjacent;
  std::vector<int32_t> node;  // node number of each index

  int32_t Degree(int32_t v) const { return static_cast<int32_t>(start[v + 1] - start[v]); }
};

inline NumberedGraph ByNodeNumber(const seqnx::NodeGraph& graph) {
  NumberedGraph g;
  g.n = graph.VertexCount;
  std::vector<int32_t> indexOfVertex(static_cast<size_t>(g.n));
  for (int32_t nodeNumber = 1; nodeNumber <= graph.HighestNode; ++nodeNumber) {
    const int32_t v = graph.VertexOfNode[nodeNumber];
    if (v < 0) continue;
    indexOfVertex[v] = static_cast<int32_t>(g.node.size());
    g.node.push_back(nodeNumber);
  }
  g.start.assign(1, 0);
  g.adjacent.reserve(graph.Neighbours.size());
  for (int32_t i = 0; i < g.n; ++i) {
    const int32_t v = graph.VertexOfNode[g.node[i]];
    const size_t first = g.adjacent.size();
    for (int64_t k = graph.RowStart[v]; k < graph.RowStart[v + 1]; ++k) {
      g.adjacent.push_back(indexOfVertex[graph.Neighbours[k]]);
    }
    std::sort(g.adjacent.begin() + static_cast<std::ptrdiff_t>(first), g.adjacent.end());
    g.start.push_back(static_cast<int64_t>(g.adjacent.size()));
  }
  return g;
}

// Breadth-first levels from root over unplaced vertices (level -1 = not
// reached); returns the visit order.
inline std::vector<int32_t> Levels(const NumberedGraph& g, int32_t root, std::vector<int32_t>& level) {
  std::vector<int32_t> visit{root};
  level[root] = 0;
  for (size_t head = 0; head < visit.size(); ++head) {
    const int32_t v = visit[head];
    for (int64_t k = g.start[v]; k < g.start[v + 1]; ++k) {
      const int32_t w = g.adjacent[k];
      if (level[w] < 0) {
        level[w] = level[v] + 1;
        visit.push_back(w);
      }
    }
  }
  return visit;
}

// George and Liu: from a vertex of smallest degree of the component, move to
// the lowest-degree vertex of the last level while the eccentricity grows.
// Returns (start, end): the pseudo-peripheral node and the last level's
// narrowest vertex of its level structure.
inline std::pair<int32_t, int32_t> PseudoPeripheralPair(const NumberedGraph& g, int32_t seed) {
  std::vector<int32_t> level(static_cast<size_t>(g.n), -1);
  std::vector<int32_t> visit = Levels(g, seed, level);
  int32_t root = seed;
  for (int32_t v : visit) {
    if (g.Degree(v) < g.Degree(root) || (g.Degree(v) == g.Degree(root) && v < root)) root = v;
  }
  for (int32_t v : visit) level[v] = -1;
  visit = Levels(g, root, level);
  for (;;) {
    const int32_t eccentricity = level[visit.back()];
    int32_t end = visit.back();
    for (int32_t v : visit) {
      if (level[v] == eccentricity && (g.Degree(v) < g.Degree(end) || (g.Degree(v) == g.Degree(end) && v < end))) {
        end = v;
      }
    }
    std::vector<int32_t> endLevel(static_cast<size_t>(g.n), -1);
    const std::vector<int32_t> endVisit = Levels(g, end, endLevel);
    if (endLevel[endVisit.back()] <= eccentricity) return {root, end};
    root = end;
    level = std::move(endLevel);
    visit = endVisit;
  }
}

// Reverse Cuthill-McKee, component by component; entry k = index at k.
inline std::vector<int32_t> TextbookReverseCuthillMcKee(const NumberedGraph& g) {
  std::vector<int32_t> order;
  order.reserve(static_cast<size_t>(g.n));
  std::vector<uint8_t> placed(static_cast<size_t>(g.n), 0);
  for (int32_t seed = 0; seed < g.n; ++seed) {
    if (placed[seed]) continue;
    const int32_t start = PseudoPeripheralPair(g, seed).first;
    const size_t first = order.size();
    order.push_back(start);
    placed[start] = 1;
    for (size_t head = first; head < order.size(); ++head) {
      const int32_t v = order[head];
      const size_t firstChild = order.size();
      for (int64_t k = g.start[v]; k < g.start[v + 1]; ++k) {
        const int32_t w = g.adjacent[k];
        if (!placed[w]) {
          placed[w] = 1;
          order.push_back(w);
        }
      }
      std::stable_sort(order.begin() + static_cast<std::ptrdiff_t>(firstChild), order.end(),
                       [&g](int32_t a, int32_t b) { return g.Degree(a) < g.Degree(b); });
    }
    std::reverse(order.begin() + static_cast<std::ptrdiff_t>(first), order.end());
  }
  return order;
}

// Sloan's ordering (1989), component by component, numbered from the
// pseudo-peripheral node towards the end; priority W2 x distance to the end
// - W1 x current degree, the highest first, a binary heap whose stale
// entries are skipped. Entry k = index at k.
inline std::vector<int32_t> TextbookSloan(const NumberedGraph& g, int32_t w1 = 2, int32_t w2 = 1) {
  enum : uint8_t { kInactive, kPreactive, kActive, kPostactive };
  std::vector<int32_t> order;
  order.reserve(static_cast<size_t>(g.n));
  std::vector<uint8_t> status(static_cast<size_t>(g.n), kInactive);
  std::vector<int64_t> priority(static_cast<size_t>(g.n), 0);
  std::vector<int32_t> distance(static_cast<size_t>(g.n), -1);
  using Entry = std::tuple<int64_t, int32_t, int32_t>;  // priority, -index, index
  for (int32_t seed = 0; seed < g.n; ++seed) {
    if (status[seed] != kInactive) continue;
    const auto [start, end] = PseudoPeripheralPair(g, seed);
    for (int32_t v : Levels(g, end, distance)) priority[v] = int64_t{w2} * distance[v] - int64_t{w1} * (g.Degree(v) + 1);
    std::priority_queue<Entry> queue;
    const auto push = [&](int32_t v) { queue.emplace(priority[v], -v, v); };
    status[start] = kPreactive;
    push(start);
    while (!queue.empty()) {
      const auto [p, negative, i] = queue.top();
      queue.pop();
      if (status[i] == kPostactive || p != priority[i]) continue;
      if (status[i] == kPreactive) {
        for (int64_t k = g.start[i]; k < g.start[i + 1]; ++k) {
          const int32_t j = g.adjacent[k];
          if (status[j] == kPostactive) continue;
          priority[j] += w1;
          if (status[j] == kInactive) status[j] = kPreactive;
          push(j);
        }
      }
      status[i] = kPostactive;
      order.push_back(i);
      for (int64_t k = g.start[i]; k < g.start[i + 1]; ++k) {
        const int32_t j = g.adjacent[k];
        if (status[j] != kPreactive) continue;
        status[j] = kActive;
        priority[j] += w1;
        push(j);
        for (int64_t m = g.start[j]; m < g.start[j + 1]; ++m) {
          const int32_t l = g.adjacent[m];
          if (status[l] == kPostactive) continue;
          priority[l] += w1;
          if (status[l] == kInactive) status[l] = kPreactive;
          push(l);
        }
      }
    }
  }
  return order;
}

// An order of indices as node numbers, as the library gives it.
inline std::vector<int32_t> AsNodes(const NumberedGraph& g, const std::vector<int32_t>& order) {
  std::vector<int32_t> nodes(order.size());
  for (size_t k = 0; k < order.size(); ++k) nodes[k] = g.node[order[k]];
  return nodes;
}

}  // namespace tava_bench
