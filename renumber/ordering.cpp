// Reverse Cuthill-McKee and Sloan orderings of a node graph, component by
// component, each started from a George-Liu pseudo-peripheral pair and tried
// in several forms, the smallest profile kept; and the profile and bandwidth
// of an order. Middle layer of the renumbering library:
// works on a NodeGraph only; calls nothing but the C++ standard library.
#include "ordering.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "parallel.h"

namespace seqnx {
namespace {

// Sloan's node states; a vertex numbered ends as kPostactive. A
// type of its own, not a character type, so that a store of a state is not
// taken by the compiler to change any other value.
enum class SloanState : uint8_t { kInactive = 0, kPreactive = 1, kActive = 2, kPostactive = 3 };
using enum SloanState;

// Sloan's priority of one vertex, its place in the priority queue and the
// position of its first numbered neighbour (-1 = none yet), in 16 bytes, so
// that a raise or the profile count of a row touches one record.
struct SloanVertex {
  int32_t priority;
  int32_t previous, next;
  int32_t firstNeighbourPosition;
};

// An array of n values that are written before they are read: allocated
// without the zero fill of a vector, so that a big model's pages are touched
// once, by the first real write.
template <typename T>
class WorkArray {
 public:
  explicit WorkArray(int32_t n = 0) : values_(n > 0 ? new T[static_cast<size_t>(n)] : nullptr) {}
  T* data() { return values_.get(); }
  T& operator[](int32_t k) { return values_[static_cast<size_t>(k)]; }

 private:
  std::unique_ptr<T[]> values_;
};

// The arrays of one of Sloan's orderings over all vertices, allocated for
// the first component it orders and reused by the others: records, states,
// the queue's lazy tier and buckets, and (for all but the first, which
// orders in the workspace's sequence) the order itself.
struct SloanSpace {
  WorkArray<SloanVertex> vertices;
  WorkArray<SloanState> status;
  WorkArray<int32_t> lazy;
  WorkArray<int32_t> ownSequence;
  WorkArray<int32_t> ownLevel;                      // distances of its own
  std::vector<int32_t> bucketHeads;                 // first vertex of each priority
  std::vector<uint64_t> bucketBits, bucketSummary;  // non-empty priorities
  int64_t profile = 0;  // of the order

  void Allocate(int32_t n) {
    if (vertices.data() == nullptr) vertices = WorkArray<SloanVertex>(n);
    if (status.data() == nullptr) status = WorkArray<SloanState>(n);
    if (lazy.data() == nullptr) lazy = WorkArray<int32_t>(n);
  }
  int32_t* OwnSequence(int32_t n) {
    if (ownSequence.data() == nullptr) ownSequence = WorkArray<int32_t>(n);
    return ownSequence.data();
  }
  int32_t* OwnLevel(int32_t n) {
    if (ownLevel.data() == nullptr) ownLevel = WorkArray<int32_t>(n);
    return ownLevel.data();
  }
};

// Sloan's orderings tried on a component: from either end of the pair, and
// from its end with two blends of the distances from both ends.
constexpr int kSloanRuns = 4;

// Work arrays over all vertices, reused by every component.
// cuthillMcKeePosition holds -1 on every vertex of a component not ordered
// from its start yet.
struct Workspace {
  explicit Workspace(int32_t n)
      : levelC(n), listed(n), sequence(n), fromStart(n), cuthillMcKeePosition(n) {
    // The first writes of big arrays are mostly the system's page faults,
    // which several threads take at once.
    RunInParts(n, [this](int32_t first, int32_t last) {
      std::fill(cuthillMcKeePosition.data() + first, cuthillMcKeePosition.data() + last, -1);
    });
  }
  WorkArray<int32_t> levelC;                 // levels of the Cuthill-McKee order from the start
  WorkArray<int32_t> listed;                 // the component in increasing vertex order
  WorkArray<int32_t> sequence;               // the first Sloan order
  WorkArray<int32_t> fromStart;              // the Cuthill-McKee order from the start
  WorkArray<int32_t> further;                // the one from a further root
  WorkArray<int32_t> cuthillMcKeePosition;   // position in the Cuthill-McKee sequence
  std::vector<int64_t> childKeys;            // Cuthill-McKee: children of one vertex to sort
  SloanSpace sloan[kSloanRuns];
  int64_t reverseCuthillMcKeeProfile = 0;
};

// Sorts the children of one vertex by increasing degree, ties by vertex, on
// (degree, vertex) keys: by insertion for the usual short lists, by the
// library sort for the long lists of a hub node.
constexpr int32_t kInsertionSortMost = 24;

void SortChildren(const NodeGraph& graph, int32_t* first, int32_t* last, std::vector<int64_t>& keys) {
  const int64_t* rows = graph.RowStart.data();
  const auto count = static_cast<size_t>(last - first);
  keys.resize(count);
  for (size_t k = 0; k < count; ++k) {
    const int32_t v = first[k];
    keys[k] = (rows[v + 1] - rows[v]) << 32 | static_cast<uint32_t>(v);
  }
  if (count > static_cast<size_t>(kInsertionSortMost)) {
    std::sort(keys.begin(), keys.end());
  } else {
    for (size_t p = 1; p < count; ++p) {
      const int64_t key = keys[p];
      size_t q = p;
      for (; q > 0 && keys[q - 1] > key; --q) keys[q] = keys[q - 1];
      keys[q] = key;
    }
  }
  for (size_t k = 0; k < count; ++k) first[k] = static_cast<int32_t>(keys[k] & 0xffffffff);
}

// Cuthill-McKee sequence from start (the children of each vertex by
// increasing degree) into sequence, with the levels from start in
// level. Sums on the way the profile of the reversed sequence: a vertex's row
// there reaches back to its neighbour that comes last here. Returns the
// eccentricity of start.
int32_t CuthillMcKee(const NodeGraph& graph, int32_t start, int32_t* level, int32_t* sequence, Workspace& work) {
  const int64_t* rows = graph.RowStart.data();
  const int32_t* neighbours = graph.Neighbours.data();
  int32_t* position = work.cuthillMcKeePosition.data();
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
      if (tail - firstChild > 1) SortChildren(graph, sequence + firstChild, sequence + tail, work.childKeys);
      for (int32_t k = firstChild; k < tail; ++k) position[sequence[k]] = k;
      lastNeighbour = tail - 1;
    }
    profile += lastNeighbour - head;
  }
  work.reverseCuthillMcKeeProfile = profile;
  return level[sequence[tail - 1]];
}

// A pseudo-peripheral pair of a component: Sloan's ordering numbers from
// end towards start, with the levels from start; reverse Cuthill-McKee is
// the Cuthill-McKee sequence from end, reversed.
struct PeripheralPair {
  int32_t start = 0, end = 0, size = 0, eccentricity = 0, highestDegree = 0;
  const int32_t* startLevel = nullptr;
};

// Priority queue of Sloan's ordering. A priority is W2 x distance - W1 x
// current degree; where W1 exceeds every distance term, the current degree
// decides and the distance only breaks ties, so that a queued vertex whose
// current degree is above that of every vertex being numbered cannot be the
// highest. Such vertices wait in a lazy tier: a raise there only adds to the
// priority in their record, and they join the exact tier once their current
// degree reaches the threshold, or when the exact tier cannot answer. The
// threshold follows the current degrees of the vertices popped lately.
//
// The exact tier is one doubly linked list per priority value with a
// two-level bit map of the non-empty lists, so that the highest is found in a
// few word tests however sparse the priorities are. Where W1 does not exceed
// the distance terms (components far longer than wide) every vertex is kept
// in the exact tier.
class SloanQueue {
 public:
  SloanQueue(SloanSpace& work, int32_t lowest, int32_t highest, int32_t weight, bool degreeDecides)
      : vertices_(work.vertices.data()), lazy_(work.lazy.data()), lowest_(lowest), highestBucket_(highest - lowest),
        weight_(weight) {
    SetThreshold(degreeDecides ? kFirstThreshold : kEveryDegree);
    const size_t buckets = static_cast<size_t>(highestBucket_) + 1;
    const size_t words = buckets / 64 + 1;
    const size_t summaryWords = words / 64 + 1;
    heads_ = Reset(work.bucketHeads, buckets, -1);
    bits_ = Reset(work.bucketBits, words, uint64_t{0});
    summary_ = Reset(work.bucketSummary, summaryWords, uint64_t{0});
  }

  bool Empty() const { return waiting_ == 0; }
  int32_t Weight() const { return weight_; }

  // Queues v, whose priority is set, with its current degree.
  void Insert(int32_t v, int32_t currentDegree) {
    ++waiting_;
    ++inserted_;
    if (currentDegree > threshold_) {
      vertices_[v].next = kLazy;
      lazy_[lazyCount_++] = v;
    } else {
      Link(v, Bucket(vertices_[v].priority));
    }
  }

  // Raises the priority of a queued vertex by W1: its current degree is one
  // less.
  void Raise(int32_t v) {
    SloanVertex& vertex = vertices_[v];
    if (vertex.next == kLazy) {
      vertex.priority += weight_;
      if (vertex.priority >= thresholdPriority_) Link(v, Bucket(vertex.priority));
      return;
    }
    const int32_t old = Bucket(vertex.priority);
    vertex.priority += weight_;
    const int32_t b = Bucket(vertex.priority);
    if (b == old) return;
    Unlink(v, old);
    Link(v, b);
  }

  int32_t PopHighest() {
    for (;;) {
      if (linked_ == 0) {
        Promote(kEveryDegree);
        continue;
      }
      while (summary_[topSummary_] == 0) --topSummary_;
      const int32_t word = topSummary_ * 64 + HighestBit(summary_[topSummary_]);
      const int32_t b = word * 64 + HighestBit(bits_[word]);
      if (b < thresholdBucket_ && lazyCount_ > 0) {  // its current degree is above the threshold
        Promote(CurrentDegreeOf(b));
        continue;
      }
      const int32_t v = heads_[b];
      Unlink(v, b);
      --waiting_;
      Follow(b);
      return v;
    }
  }

 private:
  static constexpr int32_t kLazy = -2;               // next of a vertex in the lazy tier
  static constexpr int32_t kEveryDegree = INT32_MAX;  // threshold that keeps every vertex exact
  static constexpr int32_t kFirstThreshold = 1;
  static constexpr int32_t kFollowedPops = 1024;    // the threshold follows the pops of this many
  static constexpr int64_t kScansPerInsert = 4;     // lazy entries scanned, at most, per vertex queued
  static constexpr int64_t kScanSlack = 1 << 16;

  template <typename T>
  static T* Reset(std::vector<T>& values, size_t size, T value) {
    if (values.size() < size) values.resize(size);
    std::fill(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(size), value);
    return values.data();
  }

  static int32_t HighestBit(uint64_t word) { return 63 - __builtin_clzll(word); }

  // Priorities stay within lowest .. highest; a value outside would still
  // land on a list of the queue (one unsigned comparison).
  int32_t Bucket(int32_t priority) const {
    return static_cast<int32_t>(std::min(static_cast<uint32_t>(priority - lowest_), static_cast<uint32_t>(highestBucket_)));
  }

  // Where the current degree decides (a distance term is below W1), the
  // current degree c of a vertex of priority p = W2 x distance - W1 x c is
  // the smallest c with p >= -W1 x c, so that c <= t exactly when
  // p >= -W1 x t. A lazy vertex keeps no count of its own.
  int32_t CurrentDegreeOfPriority(int32_t priority) const {
    return priority >= 0 ? 0 : static_cast<int32_t>((-int64_t{priority} + weight_ - 1) / weight_);
  }
  int64_t LowestPriorityOf(int32_t currentDegree) const { return -int64_t{weight_} * currentDegree; }

  // The current degree of the vertices of bucket b.
  int32_t CurrentDegreeOf(int32_t b) const {
    if (threshold_ == kEveryDegree) return 0;
    return CurrentDegreeOfPriority(b + lowest_);
  }

  // Moves every lazy vertex whose current degree is at most limit to the
  // exact tier (with limit kEveryDegree: those of the smallest current degree
  // among them) and makes that degree the threshold; the others stay, packed.
  void Promote(int32_t limit) {
    if (limit == kEveryDegree) {
      int32_t highest = INT32_MIN;
      for (int32_t k = 0; k < lazyCount_; ++k) {
        const SloanVertex& vertex = vertices_[lazy_[k]];
        if (vertex.next == kLazy) highest = std::max(highest, vertex.priority);
      }
      limit = highest == INT32_MIN ? INT32_MAX - 1 : CurrentDegreeOfPriority(highest);
    }
    // Scans that keep finding most of a long lazy tier still waiting (a
    // front that holds a large share of the component, around a hub node)
    // would cost more than the tier saves: past a few scans of every vertex
    // queued, every vertex is kept exact from then on.
    scanned_ += lazyCount_;
    if (scanned_ > kScansPerInsert * inserted_ + kScanSlack) {
      limit = INT32_MAX - 1;
      SetThreshold(kEveryDegree);
    }
    const int64_t lowestLinked = LowestPriorityOf(limit);
    int32_t kept = 0;
    for (int32_t k = 0; k < lazyCount_; ++k) {
      const int32_t v = lazy_[k];
      SloanVertex& vertex = vertices_[v];
      if (vertex.next != kLazy) continue;
      if (vertex.priority >= lowestLinked) {
        Link(v, Bucket(vertex.priority));
      } else {
        lazy_[kept++] = v;
      }
    }
    lazyCount_ = kept;
    if (threshold_ != kEveryDegree) SetThreshold(std::max(threshold_, limit));
  }

  // Lets the threshold follow the current degrees popped: the highest of
  // the last kFollowedPops pops, that of the lowest bucket popped.
  void Follow(int32_t b) {
    if (threshold_ == kEveryDegree) return;
    recentLowestBucket_ = std::min(recentLowestBucket_, b);
    if (++pops_ % kFollowedPops != 0) return;
    SetThreshold(CurrentDegreeOf(recentLowestBucket_));
    recentLowestBucket_ = INT32_MAX;
  }

  // The threshold, and the lowest priority and bucket whose vertices'
  // current degree is at most the threshold: priority >= -W1 x threshold.
  void SetThreshold(int32_t threshold) {
    threshold_ = threshold;
    const int64_t lowestPriority = LowestPriorityOf(threshold);
    thresholdPriority_ = threshold == kEveryDegree
                             ? INT32_MIN
                             : static_cast<int32_t>(std::clamp<int64_t>(lowestPriority, INT32_MIN, INT32_MAX));
    thresholdBucket_ = threshold == kEveryDegree
                           ? INT32_MIN
                           : static_cast<int32_t>(std::clamp<int64_t>(lowestPriority - lowest_, INT32_MIN, INT32_MAX));
  }

  void Link(int32_t v, int32_t b) {
    SloanVertex& vertex = vertices_[v];
    const int32_t head = heads_[b];
    vertex.previous = -1;
    vertex.next = head;
    if (head >= 0) {
      vertices_[head].previous = v;
    } else {
      const auto bucket = static_cast<uint32_t>(b);
      const uint32_t word = bucket / 64;
      bits_[word] |= uint64_t{1} << (bucket % 64);
      summary_[word / 64] |= uint64_t{1} << (word % 64);
      topSummary_ = std::max(topSummary_, static_cast<int32_t>(word / 64));
    }
    heads_[b] = v;
    ++linked_;
  }

  void Unlink(int32_t v, int32_t b) {
    const SloanVertex& vertex = vertices_[v];
    if (vertex.previous >= 0) {
      vertices_[vertex.previous].next = vertex.next;
    } else {
      heads_[b] = vertex.next;
      if (vertex.next < 0) {
        const auto bucket = static_cast<uint32_t>(b);
        const uint32_t word = bucket / 64;
        uint64_t& bits = bits_[word];
        bits &= ~(uint64_t{1} << (bucket % 64));
        if (bits == 0) summary_[word / 64] &= ~(uint64_t{1} << (word % 64));
      }
    }
    if (vertex.next >= 0) vertices_[vertex.next].previous = vertex.previous;
    --linked_;
  }

  SloanVertex* vertices_;
  int32_t* lazy_;
  int32_t* heads_ = nullptr;
  uint64_t* bits_ = nullptr;
  uint64_t* summary_ = nullptr;
  int32_t lowest_;
  int32_t highestBucket_;
  int32_t weight_;
  int32_t threshold_;
  int32_t topSummary_ = 0;
  int32_t lazyCount_ = 0;
  int32_t thresholdPriority_ = INT32_MIN;
  int32_t thresholdBucket_ = INT32_MIN;
  int32_t recentLowestBucket_ = INT32_MAX;
  int64_t pops_ = 0;
  int64_t inserted_ = 0, scanned_ = 0;
  int64_t linked_ = 0;
  int64_t waiting_ = 0;
};

constexpr int64_t kIntsPerCacheLine = 16;

// Sloan's ordering of one component in progress: the graph, the states and
// records, and the queue.
struct SloanRun {
  const int64_t* rows;
  const int32_t* neighbours;
  SloanState* status;
  SloanVertex* vertices;
  SloanQueue& queue;

  // Raises the priority of every neighbour of j that is not numbered yet and
  // queues the inactive ones as preactive. (The members are read into locals
  // first: a store of a state, a byte, could alias them for the compiler.)
  void ActivateNeighbours(int32_t j) {
    const int64_t* const rowStart = rows;
    const int32_t* const adjacent = neighbours;
    SloanState* const state = status;
    SloanVertex* const vertex = vertices;
    SloanQueue& waiting = queue;
    const int64_t end = rowStart[j + 1];
    for (int64_t m = rowStart[j]; m < end; ++m) {
      const int32_t k = adjacent[m];
      const SloanState now = state[k];
      if (now == kPostactive) continue;
      if (now == kInactive) {
        state[k] = kPreactive;
        // Its row is read when it becomes active, a front's width of steps
        // from now: fetched now, it is in the cache by then.
        const int64_t row = rowStart[k];
        const auto degree = static_cast<int32_t>(rowStart[k + 1] - row);
        __builtin_prefetch(adjacent + row);
        if (degree > kIntsPerCacheLine) __builtin_prefetch(adjacent + row + kIntsPerCacheLine);
        vertex[k].priority += waiting.Weight();
        waiting.Insert(k, degree);
      } else {
        waiting.Raise(k);
      }
    }
  }

  // Numbers vertex i at position: its row's reach back enters the profile,
  // and every preactive neighbour becomes active. Returns the reach back.
  int64_t NumberNext(int32_t i, int32_t position) {
    const int64_t* const rowStart = rows;
    const int32_t* const adjacent = neighbours;
    SloanState* const state = status;
    SloanVertex* const vertex = vertices;
    const int32_t first = vertex[i].firstNeighbourPosition;
    state[i] = kPostactive;
    const int64_t end = rowStart[i + 1];
    // Every neighbour of a vertex being numbered is queued or numbered: the
    // preactive ones meet their first numbered neighbour here, the active
    // ones met it before.
    for (int64_t m = rowStart[i]; m < end; ++m) {
      const int32_t j = adjacent[m];
      if (state[j] != kPreactive) continue;
      state[j] = kActive;
      vertex[j].firstNeighbourPosition = position;
      queue.Raise(j);
      ActivateNeighbours(j);
    }
    return first >= 0 ? position - first : 0;
  }
};

// Sloan's weight on the current degree for a component: above the largest
// distance term, so that the current degree decides and the distance to the
// far end breaks ties, as far as the queue's priority range allows.
int32_t DegreeWeight(int32_t highestDegree, int32_t eccentricity) {
  const int64_t distanceTerms = int64_t{kSloanDistanceWeight} * eccentricity;
  const int64_t affordable = (kSloanPriorityLimit - distanceTerms) / (highestDegree + 1);
  return static_cast<int32_t>(std::max<int64_t>(kSloanDegreeWeight, std::min(distanceTerms + 1, affordable)));
}

// Sloan's profile-reducing ordering of the component whose vertices are
// listed in component, from pair.end towards pair.start, into sequence
// (which may be the list), with its profile in space. Priority of a vertex:
// W2 x distance to pair.start - W1 x current degree. Returns false, the
// order unfinished, when abandon is set while it runs.
constexpr int32_t kAbandonCheckSteps = 4096;

// Sloan's orderings of one component report their progress here: how many
// vertices numbered, and the profile so far, which only grows. One whose
// profile so far is already above the whole profile of another that has
// ended cannot be kept, and stops. The order kept is the same whichever
// ends first.
constexpr int32_t kRaceSlots = 4;

class SloanRace {
 public:
  explicit SloanRace(int32_t size) : size_(size) {}

  // Notes the progress of slot; true when another has ended with a smaller
  // profile than this one's so far.
  bool Beaten(int slot, int32_t numbered, int64_t profile) {
    const std::lock_guard<std::mutex> lock(mutex_);
    numbered_[slot] = numbered;
    profile_[slot] = profile;
    for (int other = 0; other < kRaceSlots; ++other) {
      if (other != slot && numbered_[other] == size_ && profile > profile_[other]) return true;
    }
    return false;
  }

 private:
  std::mutex mutex_;
  int32_t size_;
  int32_t numbered_[kRaceSlots] = {-1, -1, -1, -1};
  int64_t profile_[kRaceSlots] = {0, 0, 0, 0};
};

bool SloanOrder(const NodeGraph& graph, const PeripheralPair& pair, const int32_t* component, SloanSpace& space,
                int32_t* sequence, const std::atomic<bool>* abandon, SloanRace* race = nullptr, int slot = 0,
                bool* beaten = nullptr) {
  space.Allocate(graph.VertexCount);
  SloanVertex* vertices = space.vertices.data();
  SloanState* status = space.status.data();
  const int32_t highestDegree = pair.highestDegree;
  const int32_t w2 = kSloanDistanceWeight;
  const int32_t w1 = DegreeWeight(highestDegree, pair.eccentricity);
  RunInParts(pair.size, [&](int32_t first, int32_t last) {
    for (int32_t k = first; k < last; ++k) {
      const int32_t v = component[k];
      vertices[v] = {w2 * pair.startLevel[v] - w1 * (graph.Degree(v) + 1), -1, -1, -1};
      status[v] = kInactive;
    }
  });
  const int32_t highestDistanceTerm = w2 * pair.eccentricity;
  SloanQueue queue(space, -w1 * (highestDegree + 1), highestDistanceTerm, w1, w1 > highestDistanceTerm);
  SloanRun run{graph.RowStart.data(), graph.Neighbours.data(), status, vertices, queue};
  int64_t profile = 0;
  int32_t numbered = 0;
  status[pair.end] = kPreactive;
  queue.Insert(pair.end, graph.Degree(pair.end) + 1);
  while (!queue.Empty()) {
    if (numbered % kAbandonCheckSteps == 0) {
      if (abandon != nullptr && abandon->load(std::memory_order_relaxed)) return false;
      if (race != nullptr && numbered > 0 && race->Beaten(slot, numbered, profile)) {
        *beaten = true;
        return false;
      }
    }
    const int32_t i = queue.PopHighest();
    if (status[i] == kPreactive) run.ActivateNeighbours(i);
    profile += run.NumberNext(i, numbered);
    sequence[numbered++] = i;
  }
  space.profile = profile;
  return true;
}

// One of Sloan's orderings tried on a component: its pair (the search's or
// the search's turned round), arrays and order. With a start weight, the
// distance of a vertex is startWeight x (distance from the start) -
// endWeight x (distance from the end), made non-negative: its level sets
// lie across the line between the two ends, flatter than the levels of one
// end alone, so that the front sweeps a solid more nearly as a plane.
struct SloanCandidate {
  PeripheralPair pair;
  const int32_t* endLevel = nullptr;
  int32_t endEccentricity = 0;
  int32_t startWeight = 0, endWeight = 0;
  SloanSpace* space = nullptr;
  int32_t* sequence = nullptr;
  SloanRace* race = nullptr;  // where it runs beside others of the component
  int slot = 0;
  bool finished = false;
  bool beaten = false;        // stopped: another was clearly ahead
};

// Runs the ordering of a candidate, its blended distances first.
void RunCandidate(const NodeGraph& graph, const int32_t* component, SloanCandidate& candidate,
                  const std::atomic<bool>* abandon) {
  PeripheralPair pair = candidate.pair;
  if (candidate.startWeight > 0) {
    int32_t* level = candidate.space->OwnLevel(graph.VertexCount);
    const int32_t* startLevel = pair.startLevel;
    const int32_t* endLevel = candidate.endLevel;
    const int32_t a = candidate.startWeight, b = candidate.endWeight, lift = b * candidate.endEccentricity;
    int32_t highest = 0;
    for (int32_t k = 0; k < pair.size; ++k) {
      const int32_t v = component[k];
      level[v] = a * startLevel[v] - b * endLevel[v] + lift;
      highest = std::max(highest, level[v]);
    }
    pair.startLevel = level;
    pair.eccentricity = highest;
  }
  candidate.finished = SloanOrder(graph, pair, component, *candidate.space, candidate.sequence, abandon,
                                  candidate.race, candidate.slot, &candidate.beaten);
  if (candidate.finished && candidate.race != nullptr) {
    candidate.race->Beaten(candidate.slot, pair.size, candidate.space->profile);
  }
}

// Sloan's ordering of a pair run on a thread of its own beside the others
// and the caller's Cuthill-McKee traversal: it touches only its space and
// sequence, which no other uses. Stopped and joined when the caller leaves
// early.
class SloanInBackground {
 public:
  SloanInBackground(const NodeGraph& graph, const int32_t* component, SloanCandidate& candidate)
      : thread_([this, &graph, component, &candidate] {
          // Memory that cannot be had here leaves the order unfinished; the
          // caller then orders the component itself.
          try {
            RunCandidate(graph, component, candidate, &abandon_);
          } catch (const std::exception&) {
            candidate.finished = false;
          }
        }) {}
  SloanInBackground(const SloanInBackground&) = delete;
  SloanInBackground& operator=(const SloanInBackground&) = delete;
  ~SloanInBackground() { Abandon(); }

  // Waits for the order.
  void Finish() {
    if (thread_.joinable()) thread_.join();
  }

  void Abandon() {
    abandon_.store(true, std::memory_order_relaxed);
    if (thread_.joinable()) thread_.join();
  }

 private:
  std::atomic<bool> abandon_{false};
  std::thread thread_;
};

// Components at least this large run each of Sloan's orderings on a thread
// of its own.
constexpr int32_t kBackgroundLeast = 4096;

// Components on which reverse Cuthill-McKee is already best: at most three
// vertices, or every vertex neighbouring every other (one element on its
// own; its root of smallest degree then reaches all in one step), where
// every order has the same profile.
bool ReverseCuthillMcKeeIsBest(const PeripheralPair& pair) {
  return pair.size <= 3 || pair.eccentricity <= 1;
}

// Further roots that reverse Cuthill-McKee alone tries: vertices of
// smallest degree on the far side of either end, about a half, a quarter and
// three quarters of the other end's eccentricity away from it (the first in
// vertex order on ties). On a block of bricks the pair's ends are corners,
// and the levels from half-way along an edge are narrower than those from a
// corner.
std::vector<int32_t> FurtherRoots(const NodeGraph& graph, const PeripheralPair& pair, const int32_t* endLevel,
                                  int32_t endEccentricity, const int32_t* listed) {
  std::vector<int32_t> roots;
  // far: levels whose last level the roots are taken from; along: the
  // other end's levels, which place them.
  const auto add = [&](const int32_t* far, int32_t farthest, const int32_t* along, int32_t alongFarthest) {
    int32_t smallest = INT32_MAX;
    for (int32_t k = 0; k < pair.size; ++k) {
      const int32_t v = listed[k];
      if (far[v] == farthest) smallest = std::min(smallest, graph.Degree(v));
    }
    constexpr int kShares = 3;
    const int32_t targets[kShares] = {alongFarthest / 2, alongFarthest / 4, 3 * alongFarthest / 4};
    int32_t found[kShares] = {-1, -1, -1};
    for (int32_t k = 0; k < pair.size; ++k) {
      const int32_t v = listed[k];
      if (far[v] != farthest || graph.Degree(v) != smallest) continue;
      for (int t = 0; t < kShares; ++t) {
        if (found[t] < 0 || std::abs(along[v] - targets[t]) < std::abs(along[found[t]] - targets[t])) found[t] = v;
      }
    }
    for (const int32_t root : found) {
      if (root >= 0 && root != pair.start && std::find(roots.begin(), roots.end(), root) == roots.end()) {
        roots.push_back(root);
      }
    }
  };
  add(pair.startLevel, pair.eccentricity, endLevel, endEccentricity);
  add(endLevel, endEccentricity, pair.startLevel, pair.eccentricity);
  return roots;
}

// Whether Sloan's ordering is tried on a component: always when asked for
// alone, for the chosen order where reverse Cuthill-McKee may not be best.
bool TriesSloan(Ordering ordering, const PeripheralPair& pair) {
  return ordering == Ordering::Sloan || (ordering == Ordering::Chosen && !ReverseCuthillMcKeeIsBest(pair));
}

// Starts Sloan's ordering of a candidate on a thread of its own where the
// component is large enough and a thread is to be had.
void StartSloan(const NodeGraph& graph, Ordering ordering, const int32_t* component, SloanCandidate& candidate,
                std::optional<SloanInBackground>& background) {
  if (!TriesSloan(ordering, candidate.pair) || candidate.pair.size < kBackgroundLeast) return;
  try {
    background.emplace(graph, component, candidate);
  } catch (const std::exception&) {
    background.reset();  // no thread to be had: the caller runs it afterwards
  }
}

// Orders a component into order[0 ..] (node numbers) and returns its size.
// Its George-Liu pair and the levels from both ends come from the
// labelling, whose Cuthill-McKee order from the end, reversed, is the
// component's vertices in increasing order. Sloan's ordering is run four
// ways at once, each on a thread of its own where the component is large
// enough: from the pair's end, from its start, and from its end with two
// blends of the distances from both ends; beside them a Cuthill-McKee
// traversal from the start, the textbook's choice (reverse Cuthill-McKee
// alone tries a few further roots too). Of the reverse Cuthill-McKee orders
// and the four Sloan orders the one of smallest profile is kept.

int32_t OrderComponent(const NodeGraph& graph, const LabellingSearch& search, const LabelledComponent& labelled,
                       Ordering ordering, Workspace& work, int32_t* order) {
  const int32_t size = labelled.size;
  const int32_t* nodeOfVertex = graph.NodeOfVertex.data();
  int32_t* listed = work.listed.data();
  RunInParts(size, [&](int32_t first, int32_t last) {
    for (int32_t k = first; k < last; ++k) listed[k] = labelled.first + k;
  });
  PeripheralPair pair;
  pair.start = labelled.start;
  pair.end = labelled.end;
  pair.size = size;
  pair.eccentricity = labelled.startEccentricity;
  pair.highestDegree = labelled.highestDegree;
  pair.startLevel = search.startLevel.data();
  const int32_t* endLevel = search.endLevel.data();
  const int32_t endEccentricity = labelled.endEccentricity;
  PeripheralPair turned = pair;
  std::swap(turned.start, turned.end);
  turned.startLevel = endLevel;
  turned.eccentricity = endEccentricity;
  SloanCandidate candidates[kSloanRuns];
  candidates[0].pair = pair;
  candidates[1].pair = turned;
  for (int c = 2; c < kSloanRuns; ++c) {
    candidates[c].pair = pair;
    candidates[c].endLevel = endLevel;
    candidates[c].endEccentricity = endEccentricity;
  }
  candidates[2].startWeight = 1;  // the difference of the two distances
  candidates[2].endWeight = 1;
  candidates[3].startWeight = 4;  // nearer the distance from the start
  candidates[3].endWeight = 1;
  const bool trySloan = TriesSloan(ordering, pair);
  SloanRace race(size);
  std::optional<SloanInBackground> background[kSloanRuns];
  if (trySloan) {
    // An order whose memory cannot be had is left out, but for the first.
    for (int c = 0; c < kSloanRuns; ++c) {
      candidates[c].space = &work.sloan[c];
      candidates[c].race = &race;
      candidates[c].slot = c;
      if (c == 0) {
        candidates[c].sequence = work.sequence.data();
      } else {
        try {
          candidates[c].sequence = work.sloan[c].OwnSequence(graph.VertexCount);
        } catch (const std::exception&) {
          candidates[c].sequence = nullptr;
        }
      }
      if (candidates[c].sequence != nullptr) StartSloan(graph, ordering, listed, candidates[c], background[c]);
    }
  }
  CuthillMcKee(graph, pair.start, work.levelC.data(), work.fromStart.data(), work);
  if (ordering == Ordering::ReverseCuthillMcKee && !ReverseCuthillMcKeeIsBest(pair)) {
    if (work.further.data() == nullptr) work.further = WorkArray<int32_t>(graph.VertexCount);
    for (const int32_t root : FurtherRoots(graph, pair, endLevel, endEccentricity, listed)) {
      RunInParts(size, [&](int32_t first, int32_t last) {
        for (int32_t k = first; k < last; ++k) work.cuthillMcKeePosition[listed[k]] = -1;
      });
      const int64_t kept = work.reverseCuthillMcKeeProfile;
      std::swap(work.fromStart, work.further);
      CuthillMcKee(graph, root, work.levelC.data(), work.fromStart.data(), work);
      if (work.reverseCuthillMcKeeProfile >= kept) {
        std::swap(work.fromStart, work.further);
        work.reverseCuthillMcKeeProfile = kept;
      }
    }
  }
  for (std::optional<SloanInBackground>& running : background) {
    if (running) running->Finish();
  }
  if (trySloan) {
    for (int c = 0; c < kSloanRuns; ++c) {
      if (candidates[c].finished || candidates[c].beaten || candidates[c].sequence == nullptr) continue;
      if (c == 0) {
        RunCandidate(graph, listed, candidates[c], nullptr);
        continue;
      }
      try {
        RunCandidate(graph, listed, candidates[c], nullptr);
      } catch (const std::exception&) {
        candidates[c].finished = false;
      }
    }
  }
  const int64_t fromEndProfile = labelled.reverseCuthillMcKeeProfile;
  const int32_t* best = listed;
  bool reversed = false;
  int64_t bestProfile = fromEndProfile;
  if (work.reverseCuthillMcKeeProfile < bestProfile) {
    best = work.fromStart.data();
    reversed = true;
    bestProfile = work.reverseCuthillMcKeeProfile;
  }
  if (trySloan) {
    if (ordering == Ordering::Sloan) bestProfile = INT64_MAX;
    for (const SloanCandidate& candidate : candidates) {
      if (!candidate.finished) continue;
      if (candidate.space->profile < bestProfile) {
        bestProfile = candidate.space->profile;
        best = candidate.sequence;
        reversed = false;
      }
    }
  }
  if (reversed) {
    RunInParts(size, [=](int32_t first, int32_t last) {
      for (int32_t k = first; k < last; ++k) order[k] = nodeOfVertex[best[size - 1 - k]];
    });
  } else {
    RunInParts(size, [=](int32_t first, int32_t last) {
      for (int32_t k = first; k < last; ++k) order[k] = nodeOfVertex[best[k]];
    });
  }
  return size;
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

std::vector<int32_t> OrderGraph(const NodeGraph& input, Ordering ordering) {
  // Every tie below is broken by vertex number: on the graph numbered by its
  // own structure they break the same way for any input order.
  LabellingSearch search;
  const NodeGraph graph = CanonicalGraph(input, &search);
  std::vector<int32_t> order(static_cast<size_t>(graph.VertexCount));
  Workspace work(graph.VertexCount);
  int32_t placed = 0;
  for (const LabelledComponent& component : search.components) {
    placed += OrderComponent(graph, search, component, ordering, work, order.data() + placed);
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
