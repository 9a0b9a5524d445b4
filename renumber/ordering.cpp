// Reverse Cuthill-McKee and Sloan orderings of a node graph, component by
// component, each started from a George-Liu pseudo-peripheral pair; and the
// profile and bandwidth of an order. Middle layer of the renumbering library:
// works on a NodeGraph only; calls nothing but the C++ standard library.
#include "ordering.h"

#include <algorithm>

namespace seqnx {
namespace {

// Sloan's node states; kNoted is or-ed in while a priority change waits to
// be queued at the end of a numbering step.
enum : uint8_t { kInactive = 0, kPreactive = 1, kActive = 2, kPostactive = 3, kStateMask = 3, kNoted = 4 };

// Sloan's priority of one vertex and its place in the priority queue, packed
// in 16 bytes so that moving it to another list touches one record; the
// states and the reach back of the rows are arrays of their own, so that the
// test for numbered neighbours touches as little memory as possible.
struct SloanVertex {
  int32_t priority;
  int32_t bucket, previous, next;
};

// Work arrays over all vertices, reused by every component.
struct Workspace {
  explicit Workspace(int32_t n)
      : distanceA(n, -1), distanceB(n, -1), queue(n), cuthillMcKeePosition(n, -1), sloanState(n), sloanStatus(n),
        firstNeighbourPosition(n), taken(n, 0) {}
  std::vector<int32_t> distanceA, distanceB;   // level of each vertex from a root
  std::vector<int32_t> queue;                  // the current component in breadth-first order
  std::vector<int32_t> cuthillMcKeePosition;   // position in the Cuthill-McKee sequence
  std::vector<SloanVertex> sloanState;
  std::vector<uint8_t> sloanStatus;
  std::vector<int32_t> firstNeighbourPosition;  // Sloan: of the first numbered neighbour, -1 = none yet
  std::vector<uint8_t> taken;                  // vertex already placed in the order
  std::vector<int32_t> noted;                  // Sloan: vertices raised in this step
  std::vector<int32_t> bucketHeads;            // Sloan: first vertex of each priority
  std::vector<uint64_t> bucketBits, bucketSummary;  // Sloan: non-empty priorities
  std::vector<int32_t> cuthillMcKee, sloan;    // one component's candidate sequences
  NodeGraph component;                         // Sloan: the component in Cuthill-McKee order
  std::vector<int32_t> componentDistance;      // Sloan: its levels from the far end
  int64_t reverseCuthillMcKeeProfile = 0, sloanProfile = 0;
  int32_t degreeWeight = kSloanDegreeWeight;   // Sloan: W1 of the current component
};

// Breadth-first levels from root over its component: distance(v) for every
// vertex reached (it must hold -1 on the component before), queue(0 .. size-1)
// the visit order. Returns the component's size.
int32_t LevelStructure(const NodeGraph& graph, int32_t root, std::vector<int32_t>& distance,
                       std::vector<int32_t>& queue) {
  const int64_t* rows = graph.RowStart.data();
  const int32_t* neighbours = graph.Neighbours.data();
  int32_t* level = distance.data();
  int32_t* visit = queue.data();
  int32_t head = 0, tail = 0;
  level[root] = 0;
  visit[tail++] = root;
  while (head < tail) {
    const int32_t v = visit[head++];
    const int32_t next = level[v] + 1;
    for (int64_t k = rows[v]; k < rows[v + 1]; ++k) {
      const int32_t w = neighbours[k];
      if (level[w] < 0) {
        level[w] = next;
        visit[tail++] = w;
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

// Sorts the children of one vertex by increasing degree, ties by vertex: the
// lists are short, so an insertion sort on (degree, vertex) keys.
void SortChildren(const NodeGraph& graph, int32_t* first, int32_t* last) {
  const int64_t* rows = graph.RowStart.data();
  auto key = [rows](int32_t v) { return (rows[v + 1] - rows[v]) << 32 | static_cast<uint32_t>(v); };
  for (int32_t* p = first + 1; p < last; ++p) {
    const int32_t v = *p;
    const int64_t k = key(v);
    int32_t* q = p;
    while (q > first && key(q[-1]) > k) {
      *q = q[-1];
      --q;
    }
    *q = v;
  }
}

// Cuthill-McKee sequence from start (the children of each vertex by
// increasing degree), with the levels from start in distance. Sums on the way
// the profile of the reversed sequence: a vertex's row there reaches back to
// its neighbour that comes last here. Returns the eccentricity of start.
int32_t CuthillMcKee(const NodeGraph& graph, int32_t start, std::vector<int32_t>& distance,
                     int32_t size, Workspace& work) {
  const int64_t* rows = graph.RowStart.data();
  const int32_t* neighbours = graph.Neighbours.data();
  work.cuthillMcKee.resize(static_cast<size_t>(size));
  int32_t* sequence = work.cuthillMcKee.data();
  int32_t* position = work.cuthillMcKeePosition.data();
  int32_t* level = distance.data();
  int32_t tail = 0;
  sequence[tail++] = start;
  position[start] = 0;
  level[start] = 0;
  int64_t profile = 0;
  for (int32_t head = 0; head < tail; ++head) {
    const int32_t v = sequence[head];
    const int32_t firstChild = tail;
    int32_t lastNeighbour = head;
    for (int64_t k = rows[v]; k < rows[v + 1]; ++k) {
      const int32_t w = neighbours[k];
      if (position[w] >= 0) {
        lastNeighbour = std::max(lastNeighbour, position[w]);
      } else {
        position[w] = 0;  // queued; its place is fixed once the children are sorted
        level[w] = level[v] + 1;
        sequence[tail++] = w;
      }
    }
    if (tail > firstChild) {
      if (tail - firstChild > 1) SortChildren(graph, sequence + firstChild, sequence + tail);
      for (int32_t k = firstChild; k < tail; ++k) position[sequence[k]] = k;
      lastNeighbour = tail - 1;
    }
    profile += lastNeighbour - head;
  }
  work.reverseCuthillMcKeeProfile = profile;
  return level[sequence[tail - 1]];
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
    const int32_t eccentricity = CuthillMcKee(graph, pair.end, work.distanceB, pair.size, work);
    if (eccentricity <= pair.eccentricity) return pair;
    pair.start = pair.end;
    pair.eccentricity = eccentricity;
    std::swap(work.distanceA, work.distanceB);
    std::copy(work.cuthillMcKee.begin(), work.cuthillMcKee.end(), work.queue.begin());
  }
}

// Priority queue of Sloan's ordering: one doubly linked list per priority
// value, and a two-level bit map of the non-empty lists so that the highest
// is found in a few word tests however sparse the priorities are. The raises
// of one numbering step only add to the priorities and note the vertex;
// Settle then moves each noted vertex once to its new list.
class BucketQueue {
 public:
  BucketQueue(Workspace& work, int32_t lowest, int32_t highest)
      : work_(work), lowest_(lowest), highestBucket_(highest - lowest) {
    const size_t buckets = static_cast<size_t>(highestBucket_) + 1;
    const size_t words = buckets / 64 + 1;
    const size_t summaryWords = words / 64 + 1;
    Reset(work.bucketHeads, buckets, -1);
    Reset(work.bucketBits, words, uint64_t{0});
    Reset(work.bucketSummary, summaryWords, uint64_t{0});
  }

  bool Empty() const { return waiting_ == 0; }

  void Insert(int32_t v) {
    work_.sloanState[v].bucket = -1;
    ++waiting_;
    Note(v);
  }

  void Raise(int32_t v, int32_t amount) {
    work_.sloanState[v].priority += amount;
    Note(v);
  }

  void Settle() {
    for (int32_t v : work_.noted) {
      uint8_t& status = work_.sloanStatus[v];
      status &= kStateMask;
      if (status == kPostactive) continue;
      const int32_t b = Bucket(work_.sloanState[v].priority);
      const int32_t old = work_.sloanState[v].bucket;
      if (b == old) continue;
      if (old >= 0) Unlink(v);
      Link(v, b);
    }
    work_.noted.clear();
  }

  int32_t PopHighest() {
    uint64_t* summary = work_.bucketSummary.data();
    while (summary[topSummary_] == 0) --topSummary_;
    const int32_t word = topSummary_ * 64 + HighestBit(summary[topSummary_]);
    const int32_t b = word * 64 + HighestBit(work_.bucketBits[word]);
    const int32_t v = work_.bucketHeads[b];
    Unlink(v);
    --waiting_;
    return v;
  }

 private:
  template <typename T>
  static void Reset(std::vector<T>& values, size_t size, T value) {
    if (values.size() < size) values.resize(size);
    std::fill(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(size), value);
  }

  static int32_t HighestBit(uint64_t word) { return 63 - __builtin_clzll(word); }

  int32_t Bucket(int32_t priority) const { return std::clamp(priority - lowest_, 0, highestBucket_); }

  void Note(int32_t v) {
    uint8_t& status = work_.sloanStatus[v];
    if (status & kNoted) return;
    status |= kNoted;
    work_.noted.push_back(v);
  }

  void Link(int32_t v, int32_t b) {
    SloanVertex& links = work_.sloanState[v];
    int32_t& head = work_.bucketHeads[b];
    links.bucket = b;
    links.previous = -1;
    links.next = head;
    if (head >= 0) {
      work_.sloanState[head].previous = v;
    } else {
      const int32_t word = b / 64;
      work_.bucketBits[word] |= uint64_t{1} << (b % 64);
      work_.bucketSummary[word / 64] |= uint64_t{1} << (word % 64);
      topSummary_ = std::max(topSummary_, word / 64);
    }
    head = v;
  }

  void Unlink(int32_t v) {
    SloanVertex& links = work_.sloanState[v];
    const int32_t b = links.bucket;
    if (links.previous >= 0) {
      work_.sloanState[links.previous].next = links.next;
    } else {
      work_.bucketHeads[b] = links.next;
      if (links.next < 0) {
        const int32_t word = b / 64;
        uint64_t& bits = work_.bucketBits[word];
        bits &= ~(uint64_t{1} << (b % 64));
        if (bits == 0) work_.bucketSummary[word / 64] &= ~(uint64_t{1} << (word % 64));
      }
    }
    if (links.next >= 0) work_.sloanState[links.next].previous = links.previous;
    links.bucket = -1;
  }

  Workspace& work_;
  int32_t lowest_;
  int32_t highestBucket_;
  int32_t topSummary_ = 0;
  int64_t waiting_ = 0;
};

// Raises the priority of every neighbour of j that is not numbered yet and
// queues the inactive ones as preactive.
void ActivateNeighbours(const NodeGraph& graph, int32_t j, Workspace& work, BucketQueue& queue) {
  const int32_t* neighbours = graph.Neighbours.data();
  for (int64_t m = graph.RowStart[j]; m < graph.RowStart[j + 1]; ++m) {
    const int32_t k = neighbours[m];
    uint8_t& status = work.sloanStatus[k];
    if ((status & kStateMask) == kPostactive) continue;
    if (status == kInactive) {
      status = kPreactive;
      work.sloanState[k].priority += work.degreeWeight;
      queue.Insert(k);
    } else {
      queue.Raise(k, work.degreeWeight);
    }
  }
}

// Numbers vertex i next: its row's reach back enters the profile, and every
// preactive neighbour becomes active.
void NumberNext(const NodeGraph& graph, int32_t i, Workspace& work, BucketQueue& queue) {
  const int32_t* neighbours = graph.Neighbours.data();
  const int32_t position = static_cast<int32_t>(work.sloan.size());
  int32_t* firstNeighbourPosition = work.firstNeighbourPosition.data();
  if (firstNeighbourPosition[i] >= 0) work.sloanProfile += position - firstNeighbourPosition[i];
  work.sloanStatus[i] = (work.sloanStatus[i] & kNoted) | kPostactive;
  work.sloan.push_back(i);
  for (int64_t m = graph.RowStart[i]; m < graph.RowStart[i + 1]; ++m) {
    const int32_t j = neighbours[m];
    if (firstNeighbourPosition[j] < 0) firstNeighbourPosition[j] = position;
    uint8_t& status = work.sloanStatus[j];
    if ((status & kStateMask) != kPreactive) continue;
    status = (status & kNoted) | kActive;
    queue.Raise(j, work.degreeWeight);
    ActivateNeighbours(graph, j, work, queue);
  }
}

// Sloan's weight on the current degree for a component: above the largest
// distance term, so that the current degree decides and the distance to the
// far end breaks ties, as far as the queue's priority range allows.
int32_t DegreeWeight(int32_t highestDegree, int32_t eccentricity) {
  const int64_t distanceTerms = int64_t{kSloanDistanceWeight} * eccentricity;
  const int64_t affordable = (kSloanPriorityLimit - distanceTerms) / (highestDegree + 1);
  return static_cast<int32_t>(std::max<int64_t>(kSloanDegreeWeight, std::min(distanceTerms + 1, affordable)));
}

// The component of pair.end as a graph of its own, its vertex k being
// work.cuthillMcKee[k], with its levels from pair.start: Sloan's ordering
// numbers from the same end as Cuthill-McKee, so that on it the states of the
// neighbours it reads lie nearly in memory order.
void RelabelComponent(const NodeGraph& graph, const PeripheralPair& pair, Workspace& work) {
  const int32_t* sequence = work.cuthillMcKee.data();
  const int32_t* position = work.cuthillMcKeePosition.data();
  const int32_t* neighbours = graph.Neighbours.data();
  NodeGraph& component = work.component;
  component.VertexCount = pair.size;
  component.RowStart.resize(static_cast<size_t>(pair.size) + 1);
  work.componentDistance.resize(static_cast<size_t>(pair.size));
  int64_t entries = 0;
  for (int32_t k = 0; k < pair.size; ++k) {
    const int32_t v = sequence[k];
    entries += graph.Degree(v);
    work.componentDistance[k] = work.distanceA[v];
  }
  component.Neighbours.resize(static_cast<size_t>(entries));
  int32_t* relabelled = component.Neighbours.data();
  int64_t filled = 0;
  component.RowStart[0] = 0;
  for (int32_t k = 0; k < pair.size; ++k) {
    const int32_t v = sequence[k];
    for (int64_t m = graph.RowStart[v]; m < graph.RowStart[v + 1]; ++m) relabelled[filled++] = position[neighbours[m]];
    component.RowStart[k + 1] = filled;
  }
}

// Where Sloan's ordering runs: the component's vertices (null: the
// vertices 0 .. size-1 of a relabelled component), their levels from the far
// end (indexed by vertex) and the vertex it starts from.
struct SloanInput {
  const int32_t* vertices;
  const int32_t* distance;
  int32_t start, size, eccentricity;

  int32_t Vertex(int32_t k) const { return vertices != nullptr ? vertices[k] : k; }
};

// Sloan's profile-reducing ordering of one component, from input.start
// towards the far end; work.sloan takes the vertices in their new order.
// Priority of a vertex: W2 x distance to the far end - W1 x current degree.
void SloanOrder(const NodeGraph& graph, const SloanInput& input, Workspace& work) {
  const int32_t size = input.size;
  int32_t highestDegree = 0;
  for (int32_t k = 0; k < size; ++k) highestDegree = std::max(highestDegree, graph.Degree(input.Vertex(k)));
  const int32_t w1 = DegreeWeight(highestDegree, input.eccentricity);
  work.degreeWeight = w1;
  for (int32_t k = 0; k < size; ++k) {
    const int32_t v = input.Vertex(k);
    work.sloanState[v] = {kSloanDistanceWeight * input.distance[v] - w1 * (graph.Degree(v) + 1), -1, -1, -1};
    work.firstNeighbourPosition[v] = -1;
    work.sloanStatus[v] = kInactive;
  }
  BucketQueue queue(work, -w1 * (highestDegree + 1), kSloanDistanceWeight * input.eccentricity);
  work.sloan.clear();
  work.sloan.reserve(static_cast<size_t>(size));
  work.sloanProfile = 0;
  work.sloanStatus[input.start] = kPreactive;
  queue.Insert(input.start);
  queue.Settle();
  while (!queue.Empty()) {
    const int32_t i = queue.PopHighest();
    if (work.sloanStatus[i] == kPreactive) ActivateNeighbours(graph, i, work, queue);
    NumberNext(graph, i, work, queue);
    queue.Settle();
  }
}

// Whether Sloan's ordering runs faster on the component relabelled than in
// place: the copy costs a pass over the rows and pays on sparse rows, where
// Sloan's work per row is mostly the fetches of the neighbours' states; on
// rows longer than kRelabelMostMeanDegree (20-node bricks) it is slower.
constexpr int64_t kRelabelMostMeanDegree = 24;

bool RelabellingPays(const NodeGraph& graph, const PeripheralPair& pair, const Workspace& work) {
  int64_t entries = 0;
  for (int32_t k = 0; k < pair.size; ++k) entries += graph.Degree(work.queue[k]);
  return entries <= kRelabelMostMeanDegree * pair.size;
}

// Components on which reverse Cuthill-McKee is already best: at most three
// vertices, or every vertex neighbouring every other (one element on its
// own; its root of smallest degree then reaches all in one step), where
// every order has the same profile.
bool ReverseCuthillMcKeeIsBest(const PeripheralPair& pair) {
  return pair.size <= 3 || pair.eccentricity <= 1;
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
// Sloan's ordering is skipped on components where it cannot do better.
void OrderComponent(const NodeGraph& graph, int32_t root, Ordering ordering, Workspace& work,
                    std::vector<int32_t>& order) {
  const PeripheralPair pair = FindPseudoPeripheralPair(graph, root, work);
  const bool trySloan = ordering == Ordering::Sloan ||
                        (ordering == Ordering::Chosen && !ReverseCuthillMcKeeIsBest(pair));
  const bool relabel = trySloan && RelabellingPays(graph, pair, work);
  if (relabel) {
    RelabelComponent(graph, pair, work);
    SloanOrder(work.component, {nullptr, work.componentDistance.data(), 0, pair.size, pair.eccentricity}, work);
    for (int32_t& k : work.sloan) k = work.cuthillMcKee[k];
  } else if (trySloan) {
    SloanOrder(graph, {work.queue.data(), work.distanceA.data(), pair.end, pair.size, pair.eccentricity}, work);
  }
  const bool keepSloan = ordering == Ordering::Sloan ||
                         (trySloan && work.sloanProfile < work.reverseCuthillMcKeeProfile);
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
