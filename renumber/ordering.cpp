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

// Sloan's state of one vertex, kept together so that a visit touches one place.
struct SloanVertex {
  int32_t priority = 0;
  int32_t firstNeighbourPosition = -1;  // position of the first numbered neighbour
  uint8_t status = kInactive;
  uint8_t noted = 0;                    // priority changed in this numbering step
  int32_t bucket = -1, previous = -1, next = -1;  // place in the priority queue
};

// Work arrays over all vertices, reused by every component.
struct Workspace {
  explicit Workspace(int32_t n)
      : distanceA(n, -1), distanceB(n, -1), queue(n), cuthillMcKeePosition(n, -1),
        sloanState(n), taken(n, 0) {}
  std::vector<int32_t> distanceA, distanceB;   // level of each vertex from a root
  std::vector<int32_t> queue;                  // the current component in breadth-first order
  std::vector<int32_t> cuthillMcKeePosition;   // position in the Cuthill-McKee sequence
  std::vector<SloanVertex> sloanState;
  std::vector<uint8_t> taken;                  // vertex already placed in the order
  std::vector<int32_t> noted;                  // Sloan: vertices noted in this step
  std::vector<int32_t> cuthillMcKee, sloan;    // one component's candidate sequences
  int64_t reverseCuthillMcKeeProfile = 0, sloanProfile = 0;
};

// Breadth-first levels from root over its component: distance(v) for every
// vertex reached (it must hold -1 on the component before), queue(0 .. size-1)
// the visit order. Returns the component's size.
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

// Lowest-degree vertex of the last level of a breadth-first sequence.
int32_t NarrowestLastVertex(const NodeGraph& graph, const std::vector<int32_t>& distance,
                            const std::vector<int32_t>& sequence, int32_t size) {
  const int32_t last = distance[sequence[size - 1]];
  int32_t best = sequence[size - 1];
  for (int32_t k = size - 1; k >= 0 && distance[sequence[k]] == last; --k) {
    if (graph.Degree(sequence[k]) <= graph.Degree(best)) best = sequence[k];
  }
  return best;
}

void ClearEntries(std::vector<int32_t>& values, const std::vector<int32_t>& vertices, int32_t size) {
  for (int32_t k = 0; k < size; ++k) values[vertices[k]] = -1;
}

// Cuthill-McKee sequence from start (the children of each vertex by
// increasing degree), with the levels from start in distance. Sums on the way
// the profile of the reversed sequence: a vertex's row there reaches back to
// its neighbour that comes last here. Returns the eccentricity of start.
int32_t CuthillMcKee(const NodeGraph& graph, int32_t start, std::vector<int32_t>& distance,
                     Workspace& work) {
  std::vector<int32_t>& sequence = work.cuthillMcKee;
  std::vector<int32_t>& position = work.cuthillMcKeePosition;
  sequence.clear();
  sequence.push_back(start);
  position[start] = 0;
  distance[start] = 0;
  work.reverseCuthillMcKeeProfile = 0;
  for (size_t head = 0; head < sequence.size(); ++head) {
    const int32_t v = sequence[head];
    const size_t firstChild = sequence.size();
    int32_t lastNeighbour = static_cast<int32_t>(head);
    for (int64_t k = graph.RowStart[v]; k < graph.RowStart[v + 1]; ++k) {
      const int32_t w = graph.Neighbours[k];
      if (position[w] >= 0) {
        lastNeighbour = std::max(lastNeighbour, position[w]);
      } else {
        position[w] = 0;  // queued; its place is fixed once the children are sorted
        distance[w] = distance[v] + 1;
        sequence.push_back(w);
      }
    }
    std::sort(sequence.begin() + static_cast<std::ptrdiff_t>(firstChild), sequence.end(),
              [&graph](int32_t a, int32_t b) {
                const int32_t da = graph.Degree(a), db = graph.Degree(b);
                return da < db || (da == db && a < b);
              });
    for (size_t k = firstChild; k < sequence.size(); ++k) position[sequence[k]] = static_cast<int32_t>(k);
    if (sequence.size() > firstChild) lastNeighbour = static_cast<int32_t>(sequence.size()) - 1;
    work.reverseCuthillMcKeeProfile += lastNeighbour - static_cast<int64_t>(head);
  }
  return distance[sequence.back()];
}

// George and Liu's search for a pseudo-peripheral pair from a root of
// smallest degree. The check of each candidate end is a Cuthill-McKee
// traversal from it, so that the last one is the one the ordering keeps. On
// return distanceA holds the levels from pair.start (the root side) and
// work.cuthillMcKee the sequence from pair.end.
struct PeripheralPair {
  int32_t start = 0, end = 0, size = 0, eccentricity = 0;
};

PeripheralPair FindPseudoPeripheralPair(const NodeGraph& graph, int32_t root, Workspace& work) {
  PeripheralPair pair;
  pair.start = root;
  pair.size = LevelStructure(graph, root, work.distanceA, work.queue);
  pair.eccentricity = work.distanceA[work.queue[pair.size - 1]];
  for (;;) {
    pair.end = NarrowestLastVertex(graph, work.distanceA, work.queue, pair.size);
    ClearEntries(work.distanceB, work.queue, pair.size);
    ClearEntries(work.cuthillMcKeePosition, work.queue, pair.size);
    const int32_t eccentricity = CuthillMcKee(graph, pair.end, work.distanceB, work);
    if (eccentricity <= pair.eccentricity) return pair;
    pair.start = pair.end;
    pair.eccentricity = eccentricity;
    std::swap(work.distanceA, work.distanceB);
    std::copy(work.cuthillMcKee.begin(), work.cuthillMcKee.end(), work.queue.begin());
  }
}

// Priority queue of Sloan's ordering: one doubly linked list per priority
// value, with the highest non-empty bucket found by walking down from the top.
// The raises of one numbering step only add to the priorities and note the
// vertex; Settle then moves each noted vertex once to its new bucket.
class BucketQueue {
 public:
  BucketQueue(Workspace& work, int32_t lowest, int32_t highest)
      : work_(work), lowest_(lowest), heads_(static_cast<size_t>(highest - lowest) + 1, -1) {
    highestBucket_ = static_cast<int32_t>(heads_.size()) - 1;
  }

  bool Empty() const { return queued_ == 0; }

  void Insert(int32_t v) {
    work_.sloanState[v].bucket = -1;
    ++queued_;
    Note(v);
  }

  void Raise(int32_t v, int32_t amount) {
    work_.sloanState[v].priority += amount;
    Note(v);
  }

  void Settle() {
    for (int32_t v : work_.noted) {
      SloanVertex& state = work_.sloanState[v];
      state.noted = 0;
      if (state.status == kPostactive) continue;
      const int32_t b = Bucket(v);
      if (b == state.bucket) continue;
      if (state.bucket >= 0) Unlink(v);
      Link(v, b);
    }
    work_.noted.clear();
  }

  int32_t PopHighest() {
    while (heads_[top_] < 0) --top_;
    const int32_t v = heads_[top_];
    Unlink(v);
    --queued_;
    return v;
  }

 private:
  int32_t Bucket(int32_t v) const {
    return std::clamp(work_.sloanState[v].priority - lowest_, 0, highestBucket_);
  }

  void Note(int32_t v) {
    if (work_.sloanState[v].noted) return;
    work_.sloanState[v].noted = 1;
    work_.noted.push_back(v);
  }

  void Link(int32_t v, int32_t b) {
    SloanVertex& state = work_.sloanState[v];
    state.bucket = b;
    state.previous = -1;
    state.next = heads_[b];
    if (heads_[b] >= 0) work_.sloanState[heads_[b]].previous = v;
    heads_[b] = v;
    top_ = std::max(top_, b);
  }

  void Unlink(int32_t v) {
    SloanVertex& state = work_.sloanState[v];
    if (state.previous >= 0) work_.sloanState[state.previous].next = state.next;
    else heads_[state.bucket] = state.next;
    if (state.next >= 0) work_.sloanState[state.next].previous = state.previous;
    state.bucket = -1;
  }

  Workspace& work_;
  int32_t lowest_;
  std::vector<int32_t> heads_;
  int32_t highestBucket_ = 0;
  int32_t top_ = 0;
  int64_t queued_ = 0;
};

// Raises the priority of every neighbour of j that is not numbered yet and
// queues the inactive ones as preactive.
void ActivateNeighbours(const NodeGraph& graph, int32_t j, Workspace& work, BucketQueue& queue) {
  for (int64_t m = graph.RowStart[j]; m < graph.RowStart[j + 1]; ++m) {
    const int32_t k = graph.Neighbours[m];
    SloanVertex& state = work.sloanState[k];
    if (state.status == kPostactive) continue;
    if (state.status == kInactive) {
      state.status = kPreactive;
      state.priority += kSloanDegreeWeight;
      queue.Insert(k);
    } else {
      queue.Raise(k, kSloanDegreeWeight);
    }
  }
}

// Numbers vertex i next: its row's reach back enters the profile, and every
// preactive neighbour becomes active.
void NumberNext(const NodeGraph& graph, int32_t i, Workspace& work, BucketQueue& queue) {
  const int32_t position = static_cast<int32_t>(work.sloan.size());
  SloanVertex& numbered = work.sloanState[i];
  if (numbered.firstNeighbourPosition >= 0) work.sloanProfile += position - numbered.firstNeighbourPosition;
  numbered.status = kPostactive;
  work.sloan.push_back(i);
  for (int64_t m = graph.RowStart[i]; m < graph.RowStart[i + 1]; ++m) {
    const int32_t j = graph.Neighbours[m];
    SloanVertex& state = work.sloanState[j];
    if (state.firstNeighbourPosition < 0) state.firstNeighbourPosition = position;
    if (state.status != kPreactive) continue;
    state.status = kActive;
    queue.Raise(j, kSloanDegreeWeight);
    ActivateNeighbours(graph, j, work, queue);
  }
}

// Sloan's profile-reducing ordering of one component, from pair.end towards
// pair.start, with the distances to pair.start in distanceA. Priority of a
// vertex: W2 x distance to the far end - W1 x current degree.
void SloanOrder(const NodeGraph& graph, const PeripheralPair& pair, Workspace& work) {
  int32_t highestDegree = 0;
  for (int32_t k = 0; k < pair.size; ++k) {
    const int32_t v = work.queue[k];
    highestDegree = std::max(highestDegree, graph.Degree(v));
    work.sloanState[v].priority = kSloanDistanceWeight * work.distanceA[v] -
                                  kSloanDegreeWeight * (graph.Degree(v) + 1);
  }
  BucketQueue queue(work, -kSloanDegreeWeight * (highestDegree + 1),
                    kSloanDistanceWeight * pair.eccentricity);
  work.sloan.clear();
  work.sloanProfile = 0;
  work.sloanState[pair.end].status = kPreactive;
  queue.Insert(pair.end);
  queue.Settle();
  while (!queue.Empty()) {
    const int32_t i = queue.PopHighest();
    if (work.sloanState[i].status == kPreactive) ActivateNeighbours(graph, i, work, queue);
    NumberNext(graph, i, work, queue);
    queue.Settle();
  }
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
  if (ordering != Ordering::ReverseCuthillMcKee) SloanOrder(graph, pair, work);
  const bool keepSloan = ordering == Ordering::Sloan ||
                         (ordering == Ordering::Chosen &&
                          work.sloanProfile < work.reverseCuthillMcKeeProfile);
  if (keepSloan) {
    for (int32_t v : work.sloan) order.push_back(graph.NodeOfVertex[v]);
  } else {
    for (auto v = work.cuthillMcKee.rbegin(); v != work.cuthillMcKee.rend(); ++v) {
      order.push_back(graph.NodeOfVertex[*v]);
    }
  }
  for (int32_t k = 0; k < pair.size; ++k) work.taken[work.queue[k]] = 1;
  ClearEntries(work.distanceA, work.queue, pair.size);
  ClearEntries(work.distanceB, work.queue, pair.size);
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
