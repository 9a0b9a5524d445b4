// Reverse Cuthill-McKee and Sloan orderings of a node graph, component by
// component, each started from a George-Liu pseudo-peripheral pair; and the
// profile and bandwidth of an order. Middle layer of the renumbering library:
// works on a NodeGraph only; calls nothing but the C++ standard library.
#include "ordering.h"

#include <algorithm>

namespace seqnx {
namespace {

// Sloan's node states.
enum : uint8_t { kInactive = 0, kPreactive = 1, kActive = 2, kPostactive = 3 };

// Work arrays over all vertices, reused by every component.
struct Workspace {
  explicit Workspace(int32_t n)
      : distanceA(n, -1), distanceB(n, -1), queue(n), position(n, -1), status(n, kInactive),
        taken(n, 0), bucketNext(n, -1), bucketPrevious(n, -1), priority(n, 0) {}
  std::vector<int32_t> distanceA, distanceB;  // level of each vertex from a root
  std::vector<int32_t> queue;                 // visit order of the current component
  std::vector<int32_t> position;              // position within the component
  std::vector<uint8_t> status;                // Sloan's state; Cuthill-McKee's visit mark
  std::vector<uint8_t> taken;                 // vertex already placed in the order
  std::vector<int32_t> bucketNext, bucketPrevious, priority;
  std::vector<int32_t> reverseCuthillMcKee, sloan;  // one component's candidate orders
};

// Breadth-first levels from root over its component: distance(v) for every
// vertex reached (it must hold -1 on the component before), queue(0 .. size-1)
// the visit order. Returns the component's size; eccentricity is the last level.
int32_t LevelStructure(const NodeGraph& graph, int32_t root, std::vector<int32_t>& distance,
                       std::vector<int32_t>& queue) {
  int32_t head = 0, tail = 0;
  distance[root] = 0;
  queue[tail++] = root;
  while (head < tail) {
    const int32_t v = queue[head++];
    const int32_t next = distance[v] + 1;
    for (int64_t k = graph.RowStart[v]; k < graph.RowStart[v + 1]; ++k) {
      const int32_t w = graph.Neighbours[k];
      if (distance[w] < 0) {
        distance[w] = next;
        queue[tail++] = w;
      }
    }
  }
  return tail;
}

// The end pair found by George and Liu's search from a root of smallest degree.
struct PeripheralPair {
  int32_t start = 0, end = 0, size = 0, eccentricity = 0;
};

// Lowest-degree vertex of the last level of the structure held in queue.
int32_t NarrowestLastVertex(const NodeGraph& graph, const std::vector<int32_t>& distance,
                            const std::vector<int32_t>& queue, int32_t size) {
  const int32_t last = distance[queue[size - 1]];
  int32_t best = queue[size - 1];
  for (int32_t k = size - 1; k >= 0 && distance[queue[k]] == last; --k) {
    if (graph.Degree(queue[k]) <= graph.Degree(best)) best = queue[k];
  }
  return best;
}

void ClearDistances(std::vector<int32_t>& distance, const std::vector<int32_t>& queue,
                    int32_t size) {
  for (int32_t k = 0; k < size; ++k) distance[queue[k]] = -1;
}

// On return distanceA holds the levels from pair.start, distanceB those from
// pair.end, and queue the component in breadth-first order from pair.end.
PeripheralPair FindPseudoPeripheralPair(const NodeGraph& graph, int32_t root, Workspace& work) {
  PeripheralPair pair;
  pair.start = root;
  pair.size = LevelStructure(graph, root, work.distanceA, work.queue);
  pair.eccentricity = work.distanceA[work.queue[pair.size - 1]];
  for (;;) {
    const int32_t candidate = NarrowestLastVertex(graph, work.distanceA, work.queue, pair.size);
    ClearDistances(work.distanceB, work.queue, pair.size);
    LevelStructure(graph, candidate, work.distanceB, work.queue);
    const int32_t eccentricity = work.distanceB[work.queue[pair.size - 1]];
    pair.end = candidate;
    if (eccentricity <= pair.eccentricity) return pair;
    pair.start = candidate;
    pair.eccentricity = eccentricity;
    std::swap(work.distanceA, work.distanceB);
  }
}

// Cuthill-McKee from start (children by increasing degree), reversed, into
// component positions.
void ReverseCuthillMcKee(const NodeGraph& graph, const PeripheralPair& pair, Workspace& work,
                         std::vector<int32_t>& sequence) {
  sequence.clear();
  sequence.push_back(pair.start);
  work.status[pair.start] = 1;
  for (size_t head = 0; head < sequence.size(); ++head) {
    const int32_t v = sequence[head];
    const size_t firstChild = sequence.size();
    for (int64_t k = graph.RowStart[v]; k < graph.RowStart[v + 1]; ++k) {
      const int32_t w = graph.Neighbours[k];
      if (work.status[w] == 0) {
        work.status[w] = 1;
        sequence.push_back(w);
      }
    }
    std::sort(sequence.begin() + static_cast<std::ptrdiff_t>(firstChild), sequence.end(),
              [&graph](int32_t a, int32_t b) {
                const int32_t da = graph.Degree(a), db = graph.Degree(b);
                return da < db || (da == db && a < b);
              });
  }
  std::reverse(sequence.begin(), sequence.end());
  for (int32_t v : sequence) work.status[v] = kInactive;
}

// Priority queue of Sloan's ordering: one doubly linked list per priority
// value, with the highest non-empty bucket found by walking down from the top.
class BucketQueue {
 public:
  BucketQueue(Workspace& work, int32_t lowest, int32_t highest)
      : work_(work), lowest_(lowest), heads_(static_cast<size_t>(highest - lowest) + 1, -1) {}

  bool Empty() const { return count_ == 0; }

  void Insert(int32_t v) {
    const int32_t b = Bucket(v);
    work_.bucketPrevious[v] = -1;
    work_.bucketNext[v] = heads_[b];
    if (heads_[b] >= 0) work_.bucketPrevious[heads_[b]] = v;
    heads_[b] = v;
    top_ = std::max(top_, b);
    ++count_;
  }

  void Remove(int32_t v) {
    const int32_t next = work_.bucketNext[v], previous = work_.bucketPrevious[v];
    if (previous >= 0) work_.bucketNext[previous] = next;
    else heads_[Bucket(v)] = next;
    if (next >= 0) work_.bucketPrevious[next] = previous;
    --count_;
  }

  void Raise(int32_t v, int32_t amount) {
    Remove(v);
    work_.priority[v] += amount;
    Insert(v);
  }

  int32_t PopHighest() {
    while (heads_[top_] < 0) --top_;
    const int32_t v = heads_[top_];
    Remove(v);
    return v;
  }

 private:
  int32_t Bucket(int32_t v) const {
    const int32_t b = work_.priority[v] - lowest_;
    return std::clamp(b, 0, static_cast<int32_t>(heads_.size()) - 1);
  }

  Workspace& work_;
  int32_t lowest_;
  std::vector<int32_t> heads_;
  int32_t top_ = 0;
  int64_t count_ = 0;
};

// Raises the priority of every neighbour of j that is not numbered yet and
// queues the inactive ones as preactive.
void ActivateNeighbours(const NodeGraph& graph, int32_t j, Workspace& work, BucketQueue& queue) {
  for (int64_t m = graph.RowStart[j]; m < graph.RowStart[j + 1]; ++m) {
    const int32_t k = graph.Neighbours[m];
    if (work.status[k] == kPostactive) continue;
    if (work.status[k] == kInactive) {
      work.status[k] = kPreactive;
      work.priority[k] += kSloanDegreeWeight;
      queue.Insert(k);
    } else {
      queue.Raise(k, kSloanDegreeWeight);
    }
  }
}

// Sloan's profile-reducing ordering of one component, from pair.start towards
// pair.end, with the distances to pair.end in distanceB.
void SloanOrder(const NodeGraph& graph, const PeripheralPair& pair, Workspace& work,
                std::vector<int32_t>& sequence) {
  int32_t highestDegree = 0;
  for (int32_t k = 0; k < pair.size; ++k) {
    const int32_t v = work.queue[k];
    highestDegree = std::max(highestDegree, graph.Degree(v));
    work.priority[v] = kSloanDistanceWeight * work.distanceB[v] -
                       kSloanDegreeWeight * (graph.Degree(v) + 1);
  }
  BucketQueue queue(work, -kSloanDegreeWeight * (highestDegree + 1),
                    kSloanDistanceWeight * pair.eccentricity + kSloanDegreeWeight);
  sequence.clear();
  work.status[pair.start] = kPreactive;
  queue.Insert(pair.start);
  while (!queue.Empty()) {
    const int32_t i = queue.PopHighest();
    if (work.status[i] == kPreactive) {
      for (int64_t m = graph.RowStart[i]; m < graph.RowStart[i + 1]; ++m) {
        const int32_t j = graph.Neighbours[m];
        if (work.status[j] == kInactive) {
          work.status[j] = kPreactive;
          work.priority[j] += kSloanDegreeWeight;
          queue.Insert(j);
        } else if (work.status[j] != kPostactive) {
          queue.Raise(j, kSloanDegreeWeight);
        }
      }
    }
    work.status[i] = kPostactive;
    sequence.push_back(i);
    for (int64_t m = graph.RowStart[i]; m < graph.RowStart[i + 1]; ++m) {
      const int32_t j = graph.Neighbours[m];
      if (work.status[j] != kPreactive) continue;
      work.status[j] = kActive;
      queue.Raise(j, kSloanDegreeWeight);
      ActivateNeighbours(graph, j, work, queue);
    }
  }
}

// Profile of one component's sequence, positions counted within it.
int64_t SequenceProfile(const NodeGraph& graph, const std::vector<int32_t>& sequence,
                        Workspace& work) {
  const int32_t size = static_cast<int32_t>(sequence.size());
  for (int32_t p = 0; p < size; ++p) work.position[sequence[p]] = p;
  int64_t profile = 0;
  for (int32_t p = 0; p < size; ++p) {
    const int32_t v = sequence[p];
    int32_t lowest = p;
    for (int64_t k = graph.RowStart[v]; k < graph.RowStart[v + 1]; ++k) {
      lowest = std::min(lowest, work.position[graph.Neighbours[k]]);
    }
    profile += p - lowest;
  }
  return profile;
}

// Vertices by increasing degree (counting sort), so that the first vertex
// not yet placed is always a vertex of smallest degree in its component.
std::vector<int32_t> VerticesByDegree(const NodeGraph& graph) {
  int32_t highestDegree = 0;
  for (int32_t v = 0; v < graph.VertexCount; ++v) highestDegree = std::max(highestDegree, graph.Degree(v));
  std::vector<int32_t> start(static_cast<size_t>(highestDegree) + 2, 0);
  for (int32_t v = 0; v < graph.VertexCount; ++v) ++start[graph.Degree(v) + 1];
  for (int32_t d = 0; d <= highestDegree; ++d) start[d + 1] += start[d];
  std::vector<int32_t> sorted(static_cast<size_t>(graph.VertexCount));
  for (int32_t v = 0; v < graph.VertexCount; ++v) sorted[start[graph.Degree(v)]++] = v;
  return sorted;
}

// Orders the component of root and appends it to the order (node numbers).
void OrderComponent(const NodeGraph& graph, int32_t root, Ordering ordering, Workspace& work,
                    std::vector<int32_t>& order) {
  const PeripheralPair pair = FindPseudoPeripheralPair(graph, root, work);
  if (ordering != Ordering::Sloan) ReverseCuthillMcKee(graph, pair, work, work.reverseCuthillMcKee);
  if (ordering != Ordering::ReverseCuthillMcKee) SloanOrder(graph, pair, work, work.sloan);
  const std::vector<int32_t>* chosen = &work.sloan;
  if (ordering == Ordering::ReverseCuthillMcKee ||
      (ordering == Ordering::Chosen && SequenceProfile(graph, work.reverseCuthillMcKee, work) <=
                                           SequenceProfile(graph, work.sloan, work))) {
    chosen = &work.reverseCuthillMcKee;
  }
  for (int32_t v : *chosen) {
    work.taken[v] = 1;
    order.push_back(graph.NodeOfVertex[v]);
  }
  ClearDistances(work.distanceA, work.queue, pair.size);
  ClearDistances(work.distanceB, work.queue, pair.size);
}

// Positions (0-based) of the vertices for an order of node numbers.
std::vector<int32_t> PositionsOf(const NodeGraph& graph, const std::vector<int32_t>& order) {
  std::vector<int32_t> position(static_cast<size_t>(graph.VertexCount), 0);
  for (size_t p = 0; p < order.size(); ++p) {
    const int32_t node = order[p];
    if (node >= 1 && node <= graph.HighestNode && graph.VertexOfNode[node] >= 0) {
      position[graph.VertexOfNode[node]] = static_cast<int32_t>(p);
    }
  }
  return position;
}

}  // namespace

std::vector<int32_t> OrderGraph(const NodeGraph& graph, Ordering ordering) {
  std::vector<int32_t> order;
  order.reserve(static_cast<size_t>(graph.VertexCount));
  Workspace work(graph.VertexCount);
  for (int32_t root : VerticesByDegree(graph)) {
    if (work.taken[root]) continue;
    if (graph.Degree(root) == 0) {
      work.taken[root] = 1;
      order.push_back(graph.NodeOfVertex[root]);
      continue;
    }
    OrderComponent(graph, root, ordering, work, order);
  }
  return order;
}

int64_t ProfileOf(const NodeGraph& graph, const std::vector<int32_t>& order) {
  const std::vector<int32_t> position = PositionsOf(graph, order);
  int64_t profile = 0;
  for (int32_t v = 0; v < graph.VertexCount; ++v) {
    int32_t lowest = position[v];
    for (int64_t k = graph.RowStart[v]; k < graph.RowStart[v + 1]; ++k) {
      lowest = std::min(lowest, position[graph.Neighbours[k]]);
    }
    profile += position[v] - lowest;
  }
  return profile;
}

int32_t BandwidthOf(const NodeGraph& graph, const std::vector<int32_t>& order) {
  const std::vector<int32_t> position = PositionsOf(graph, order);
  int32_t bandwidth = 0;
  for (int32_t v = 0; v < graph.VertexCount; ++v) {
    for (int64_t k = graph.RowStart[v]; k < graph.RowStart[v + 1]; ++k) {
      bandwidth = std::max(bandwidth, position[v] - position[graph.Neighbours[k]]);
    }
  }
  return bandwidth;
}

}  // namespace seqnx
