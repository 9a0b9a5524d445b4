// p-element nodes and tetrahedron faces: the node classes of PLANE2D, TRIANG,
// TETRA10 and SHELL9L elements, one entry per distinct TETRA10 face (and per
// element interior in the in-line variant), the p-codes of faces and
// interiors, the DOF digits and mode counts of the entries with a p-code, and
// the face-constraint file .FCN. Degree-of-freedom layer: called by
// NumberEquations; reads the run state and the current element, calls the
// mode-node numbering (mode_nodes.cpp) and the raw slots of the store layer.
#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "dof/dof.h"
#include "dof/dof_common.h"
#include "run/parallel.h"

namespace tava {
namespace {

constexpr int32_t kTRIANG = 2, kPLANE2D = 42, kSHELL9L = 91, kTETRA10 = 92;
constexpr int32_t kModeNodeVariant = 2;
constexpr float kPTolerance = 1.0E-7f;
constexpr int32_t kTetraOrderLimit = 5;  // the face and interior modes go up to order 5
constexpr int32_t kEdgeOrderLimit = 10;  // the edge family's last order
constexpr int32_t kFaceCodeBase = 20, kInteriorCodeBase = 30;
constexpr int64_t kMinElements = 8192;  // the fewest elements a worker thread takes

// Corners of TETRA10 face j: the other three vertices in ascending order.
constexpr int32_t kFaceCorners[5][3] = {{0, 0, 0}, {2, 3, 4}, {1, 3, 4}, {1, 2, 4}, {1, 2, 3}};
// Mid-edge local nodes of TETRA10 face j (opposite vertex j).
constexpr int32_t kFaceMidNodes[5][3] = {{0, 0, 0}, {6, 9, 10}, {7, 8, 10}, {5, 8, 9}, {5, 6, 7}};

// The pairs of the face-constraint file, written with their count once the
// merge is over.
std::vector<int32_t> gFacePairs;
thread_local std::vector<int32_t>* tFacePairs = nullptr;  // a range's own list while the merge runs in ranges

int32_t PCodeOf(int64_t entry) {
  const Array1<int32_t>& codes = gNumbering.EntryPCodes;
  return entry >= 1 && entry <= codes.size() ? codes(entry) : 0;
}

bool ModeNodePass(int32_t pNodeDofCount) { return gStart.ModeNodeVariant == kModeNodeVariant && pNodeDofCount == 3; }

// The p arrays that start-up sizes for p-element passes.
void RequirePArrays() {
  const NumberingArrays& a = gNumbering;
  const ModelArrays& m = gModel;
  if (a.EntryPCodes.size() < m.HighestNode || a.EdgeEndNodes.columns() < m.HighestNode ||
      a.TetraNodes.columns() < m.HighestElement || a.ElementFaces.columns() < m.HighestElement) {
    StopWithText("The p-element arrays are not set up for this pass (p-order " + std::to_string(gStart.POrder) +
                 " at start-up, HighestNode " + std::to_string(m.HighestNode) + ", HighestElement " +
                 std::to_string(m.HighestElement) + ")");
  }
}

[[noreturn]] void StopOnEdgeOrder(int32_t kind, int32_t element, int32_t order) {
  StopWithText(std::string(ElementKindName(kind)) + " element " + std::to_string(element) + " has p-order " +
               std::to_string(order) + "; its edges take orders up to " + std::to_string(kEdgeOrderLimit));
}

// TETRA10 face and interior entries need room in every per-entry array.
void RequireEntryRoom(int64_t entryCount) {
  const NumberingArrays& a = gNumbering;
  int64_t room = gStart.EntryCapacity;
  room = std::min(
      {room, a.NodeOrder.size(), a.EntryPCodes.size(), a.EquationNumbers.columns(), gWork.NodeDofCodes.size()});
  if (entryCount > room) {
    StopWithText("The TETRA10 faces and interiors need " + std::to_string(entryCount) +
                 " numbered entries; the numbering arrays hold " + std::to_string(room));
  }
}

// The working lists of the face set-up, kept from pass to pass with their
// room so that a pass after the first reuses pages already in place; each
// use sets every word it reads.
struct FaceBuffers {
  std::vector<int32_t> FacesAtNode, Highest, Anchors, LastElement, Creator, LastOccurrence, FaceOf;
  std::vector<int32_t> FaceStart, InnerStart, Faces, Inner, Nodes, Tree, Placed;
  std::vector<int64_t> Start;
  std::vector<uint64_t> FreePlaces;
  std::vector<std::array<int32_t, 3>> Records;
};
FaceBuffers& Buffers() {
  static FaceBuffers* buffers = new FaceBuffers;
  return *buffers;
}

// The highest node of each element's TetraNodes row (0 for other elements).
int32_t HighestTetraNode(int32_t e) {
  int32_t h = 0;
  for (int32_t j = 1; j <= 10; ++j) h = std::max(h, gNumbering.TetraNodes(j, e));
  return h;
}

// Faces found and created element by element; anchors[k] = h(e) of the
// element that created face k + 1, lastElement[k] the last element that has
// it. Occurrence o = 4 (e - 1) + j - 1 is face j of element e. A face is
// created by its first occurrence in element order, so the occurrences are
// listed at their lowest corner, each node's list is put in occurrence order
// and scanned for the first occurrence of each corner triple; the creators
// in occurrence order are the faces in creation order. Every step but the
// prefix sums runs on worker threads, each node's list on one of them.
void FindFaces(int32_t& faceCount, std::vector<int32_t>& anchors, std::vector<int32_t>& highest) {
  const int32_t H = gModel.HighestNode, E = gModel.HighestElement;
  NumberingArrays& a = gNumbering;
  FaceBuffers& w = Buffers();
  std::fill_n(a.ElementFaces.data(), a.ElementFaces.flat().size(), 0);
  faceCount = 0;
  highest.resize(static_cast<size_t>(E) + 1);
  highest[0] = 0;
  const size_t occurrences = 4 * static_cast<size_t>(std::max(E, 0));
  std::vector<int32_t>& creator = w.Creator;  // creator[o]: the first occurrence of o's face, -1 for no face
  creator.resize(occurrences);
  // The three corners of an occurrence, lowest first; false when one is absent.
  auto corners = [&](int64_t o, int32_t& lo, int32_t& mid, int32_t& hi) {
    const int64_t e = o / 4 + 1;
    const int32_t* local = kFaceCorners[o % 4 + 1];
    const int32_t A = a.TetraNodes(local[0], e), B = a.TetraNodes(local[1], e), C = a.TetraNodes(local[2], e);
    lo = std::min({A, B, C});
    hi = std::max({A, B, C});
    mid = A + B + C - lo - hi;
    return lo != 0;
  };
  // Room at each node for the occurrences whose lowest corner it is.
  std::vector<int32_t>& facesAtNode = w.FacesAtNode;
  facesAtNode.assign(static_cast<size_t>(H) + 1, 0);
  ForEachRange(E, kMinElements, [&](int64_t first, int64_t last, int32_t) {
    for (int64_t e = first; e <= last; ++e) {
      const int32_t h = HighestTetraNode(static_cast<int32_t>(e));
      highest[static_cast<size_t>(e)] = h;
      for (int64_t o = 4 * (e - 1); o < 4 * e; ++o) {
        int32_t lo = 0, mid = 0, hi = 0;
        creator[static_cast<size_t>(o)] = -1;
        if (h == 0 || !corners(o, lo, mid, hi)) continue;  // an absent corner makes no face
        std::atomic_ref<int32_t>(facesAtNode[static_cast<size_t>(lo)]).fetch_add(1, std::memory_order_relaxed);
      }
    }
  });
  std::vector<int64_t>& start = w.Start;
  start.resize(static_cast<size_t>(H) + 2);
  start[0] = 0;
  for (size_t n = 0; n <= static_cast<size_t>(H); ++n) start[n + 1] = start[n] + facesAtNode[n];
  // The lists: occurrence, middle and highest corner.
  std::vector<std::array<int32_t, 3>>& listed = w.Records;
  listed.resize(static_cast<size_t>(start.back()));
  facesAtNode.assign(static_cast<size_t>(H) + 1, 0);  // now the fill of each list
  ForEachRange(E, kMinElements, [&](int64_t first, int64_t last, int32_t) {
    for (int64_t o = 4 * (first - 1); o < 4 * last; ++o) {
      int32_t lo = 0, mid = 0, hi = 0;
      if (highest[static_cast<size_t>(o / 4 + 1)] == 0 || !corners(o, lo, mid, hi)) continue;
      const int32_t at =
          std::atomic_ref<int32_t>(facesAtNode[static_cast<size_t>(lo)]).fetch_add(1, std::memory_order_relaxed);
      listed[static_cast<size_t>(start[static_cast<size_t>(lo)] + at)] = {static_cast<int32_t>(o), mid, hi};
    }
  });
  std::vector<int32_t>& lastOf = w.LastOccurrence;  // lastOf[o]: the last occurrence of creator o's face
  lastOf.resize(occurrences);
  ForEachRange(H, 4 * kMinElements, [&](int64_t first, int64_t last, int32_t) {
    for (int64_t n = first; n <= last; ++n) {
      auto* begin = listed.data() + start[static_cast<size_t>(n)];
      auto* end = listed.data() + start[static_cast<size_t>(n) + 1];
      // Mostly in order already: each thread lists its elements in order.
      for (auto* i = begin + (begin != end ? 1 : 0); i < end; ++i)
        for (auto* k = i; k != begin && (*(k - 1))[0] > (*k)[0]; --k) std::swap(*(k - 1), *k);
      for (auto* i = begin; i != end; ++i) {
        auto* j = begin;
        while (j != i && ((*j)[1] != (*i)[1] || (*j)[2] != (*i)[2])) ++j;
        const int32_t c = j == i ? (*i)[0] : creator[static_cast<size_t>((*j)[0])];
        creator[static_cast<size_t>((*i)[0])] = c;
        lastOf[static_cast<size_t>(c)] = (*i)[0];
      }
    }
  });
  // Face numbers of the creators, in occurrence order: counts by range, then
  // each range numbers its own from the count before it.
  const int32_t ranges = RangeCount(E, kMinElements);
  std::vector<int32_t> before(static_cast<size_t>(ranges) + 1, 0);
  ForEachRange(E, kMinElements, [&](int64_t first, int64_t last, int32_t r) {
    int32_t count = 0;
    for (int64_t o = 4 * (first - 1); o < 4 * last; ++o) count += creator[static_cast<size_t>(o)] == o ? 1 : 0;
    before[static_cast<size_t>(r) + 1] = count;
  });
  for (size_t r = 1; r < before.size(); ++r) before[r] += before[r - 1];
  faceCount = before.back();
  anchors.resize(static_cast<size_t>(faceCount));
  std::vector<int32_t>& lastElement = w.LastElement;
  lastElement.resize(static_cast<size_t>(faceCount));
  std::vector<int32_t>& faceOf = w.FaceOf;  // faceOf[o]: the face number of creator o
  faceOf.resize(occurrences);
  Array1<int32_t>& table = a.FaceTable.flat();
  ForEachRange(E, kMinElements, [&](int64_t first, int64_t last, int32_t r) {
    int32_t face = before[static_cast<size_t>(r)];
    for (int64_t o = 4 * (first - 1); o < 4 * last; ++o) {
      if (creator[static_cast<size_t>(o)] != o) continue;
      faceOf[static_cast<size_t>(o)] = ++face;
      const int64_t e = o / 4 + 1;
      const int32_t* local = kFaceCorners[o % 4 + 1];
      const int64_t row = 4 * int64_t{face - 1};
      table(row + 1) = H + face;
      for (int32_t i = 0; i < 3; ++i) table(row + 2 + i) = a.TetraNodes(local[i], e);
      anchors[static_cast<size_t>(face - 1)] = highest[static_cast<size_t>(e)];
      lastElement[static_cast<size_t>(face - 1)] = lastOf[static_cast<size_t>(o)] / 4 + 1;
    }
  });
  ForEachRange(E, kMinElements, [&](int64_t first, int64_t last, int32_t) {
    for (int64_t o = 4 * (first - 1); o < 4 * last; ++o) {
      const int32_t c = creator[static_cast<size_t>(o)];
      if (c >= 0) a.ElementFaces(o % 4 + 1, o / 4 + 1) = H + faceOf[static_cast<size_t>(c)];
    }
  });
}

// The p-codes of element e's faces (those that writes(face) lets it write)
// and of its interior, entry base + e.
template <typename FaceFilter>
void SetElementPCodes(int32_t e, int32_t base, const FaceFilter& writes) {
  NumberingArrays& a = gNumbering;
  int32_t highest = 0;
  for (int32_t j = 1; j <= 4; ++j) {
    int32_t q = 0;
    for (int32_t mid : kFaceMidNodes[j]) {
      const int32_t n = a.TetraNodes(mid, e);
      if (n != 0) q = std::max(q, std::max(PCodeOf(n), 0));
    }
    const int32_t f = a.ElementFaces(j, e);
    if (f != 0 && writes(f)) a.EntryPCodes(f) = kFaceCodeBase + q;
    highest = std::max(highest, q);
  }
  a.EntryPCodes(int64_t{base} + e) = kInteriorCodeBase + highest;
}

// Identity order of the nodes when the pass is not renumbered.
void StartNodeOrder() {
  if (gStart.NodeOrderActive != 0) return;
  for (int32_t i = 1; i <= gModel.HighestNode; ++i) gNumbering.NodeOrder(i) = i;
}

// The set bits of a word, without the library call that a build for any
// x86-64 makes of the builtin.
int32_t BitCount(uint64_t x) {
  x -= (x >> 1) & 0x5555555555555555ULL;
  x = (x & 0x3333333333333333ULL) + ((x >> 2) & 0x3333333333333333ULL);
  x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
  return static_cast<int32_t>((x * 0x0101010101010101ULL) >> 56);
}

// The position of the n-th set bit (n from 1) of a word that has n or more.
int32_t NthSetBit(uint64_t word, int32_t n) {
  int32_t base = 0;
  for (int32_t half = 32; half >= 8; half /= 2) {  // narrow down to a byte
    const int32_t low = BitCount(word & ((uint64_t{1} << half) - 1));
    if (n > low) {
      n -= low;
      word >>= half;
      base += half;
    }
  }
  for (;; word &= word - 1)
    if (--n == 0) return base + __builtin_ctzll(word);
}

// Where a list of insertions into NodeOrder ends up: insertion k puts its
// entry at position anchor + 1 of the list as it stands and moves the rest
// up. The last insertion keeps its place; earlier ones take the free places
// left, found from the back: a bit per place, and a tree of the free-place
// counts of the 64-place words, small enough to stay in cache.
void InsertAtAnchors(const std::vector<int32_t>& anchors, int32_t firstEntry) {
  const int32_t H = gModel.HighestNode;
  const int64_t total = int64_t{H} + static_cast<int64_t>(anchors.size());
  const int64_t words = (total + 63) / 64;
  std::vector<uint64_t>& open = Buffers().FreePlaces;
  open.assign(static_cast<size_t>(words), ~uint64_t{0});
  if (total % 64 != 0) open.back() = (uint64_t{1} << (total % 64)) - 1;
  int64_t top = 1;
  while (top * 2 <= words) top *= 2;
  // tree[w]: Fenwick sums of free places by word, 1-based, padded to 2 top
  // with counts no search passes, so that the search needs no bounds test.
  std::vector<int32_t>& tree = Buffers().Tree;
  tree.assign(static_cast<size_t>(2 * top), 0);
  for (int64_t w = 1; w <= words; ++w) {
    tree[static_cast<size_t>(w)] += BitCount(open[static_cast<size_t>(w - 1)]);
    const int64_t up = w + (w & -w);
    if (up <= words) tree[static_cast<size_t>(up)] += tree[static_cast<size_t>(w)];
  }
  for (int64_t w = words + 1; w < 2 * top; ++w) tree[static_cast<size_t>(w)] = INT32_MAX;
  std::vector<int32_t>& placed = Buffers().Placed;
  placed.assign(static_cast<size_t>(total) + 1, 0);
  for (int64_t k = static_cast<int64_t>(anchors.size()); k >= 1; --k) {
    int64_t want = int64_t{anchors[static_cast<size_t>(k - 1)]} + 1, w = 0;
    for (int64_t step = top; step > 0; step /= 2) {  // the word holding the want-th free place
      const int64_t next = w + step;
      const int32_t below = tree[static_cast<size_t>(next)];
      const bool past = below < want;  // without a branch: the way down is not foreseeable
      w = past ? next : w;
      want = past ? want - below : want;
    }
    uint64_t& bits = open[static_cast<size_t>(w)];
    const int32_t bit = NthSetBit(bits, static_cast<int32_t>(want));
    bits &= ~(uint64_t{1} << bit);
    placed[static_cast<size_t>(64 * w + bit + 1)] = firstEntry + static_cast<int32_t>(k) - 1;
    for (int64_t i = w + 1; i <= words; i += i & -i) tree[static_cast<size_t>(i)] -= 1;
  }
  std::vector<int32_t>& nodes = Buffers().Nodes;
  nodes.resize(static_cast<size_t>(H) + 1);
  for (int32_t i = 1; i <= H; ++i) nodes[static_cast<size_t>(i)] = gNumbering.NodeOrder(i);
  int32_t next = 1;
  for (int64_t i = 1; i <= total; ++i)
    gNumbering.NodeOrder(i) =
        placed[static_cast<size_t>(i)] != 0 ? placed[static_cast<size_t>(i)] : nodes[static_cast<size_t>(next++)];
}

// In-line order: the interiors of elements with h(e) = 0 first, then after
// each original position x the faces anchored at x in creation order and the
// interiors of the elements with h(e) = x in element order. This is where
// inserting each entry after its raised position puts them.
void InsertFacesAndInteriors(const std::vector<int32_t>& anchors, const std::vector<int32_t>& highest,
                             int32_t nodeAndFaceCount) {
  const int32_t H = gModel.HighestNode, E = gModel.HighestElement;
  std::vector<int32_t>& faceStart = Buffers().FaceStart;
  std::vector<int32_t>& innerStart = Buffers().InnerStart;
  faceStart.assign(static_cast<size_t>(H) + 2, 0);
  innerStart.assign(static_cast<size_t>(H) + 2, 0);
  for (int32_t x : anchors) faceStart[static_cast<size_t>(x)] += 1;
  for (int32_t e = 1; e <= E; ++e) innerStart[static_cast<size_t>(highest[static_cast<size_t>(e)])] += 1;
  int32_t runF = 0, runI = 0;
  for (size_t x = 0; x <= static_cast<size_t>(H) + 1; ++x) {
    const int32_t f = faceStart[x], i = innerStart[x];
    faceStart[x] = runF;
    innerStart[x] = runI;
    runF += f;
    runI += i;
  }
  std::vector<int32_t>& faces = Buffers().Faces;
  std::vector<int32_t>& inner = Buffers().Inner;
  faces.resize(anchors.size());
  inner.resize(static_cast<size_t>(E));
  for (size_t k = 0; k < anchors.size(); ++k)
    faces[static_cast<size_t>(faceStart[static_cast<size_t>(anchors[k])]++)] = H + static_cast<int32_t>(k) + 1;
  for (int32_t e = 1; e <= E; ++e)
    inner[static_cast<size_t>(innerStart[static_cast<size_t>(highest[static_cast<size_t>(e)])]++)] =
        nodeAndFaceCount + e;
  // faceStart[x] and innerStart[x] now end the runs of x.
  std::vector<int32_t>& nodes = Buffers().Nodes;
  nodes.resize(static_cast<size_t>(H) + 1);
  for (int32_t i = 1; i <= H; ++i) nodes[static_cast<size_t>(i)] = gNumbering.NodeOrder(i);
  Array1<int32_t>& order = gNumbering.NodeOrder;
  int64_t at = 1;
  size_t fi = 0, ii = 0;
  for (; ii < static_cast<size_t>(innerStart[0]); ++ii) order(at++) = inner[ii];
  for (int32_t x = 1; x <= H; ++x) {
    order(at++) = nodes[static_cast<size_t>(x)];
    for (; fi < static_cast<size_t>(faceStart[static_cast<size_t>(x)]); ++fi) order(at++) = faces[fi];
    for (; ii < static_cast<size_t>(innerStart[static_cast<size_t>(x)]); ++ii) order(at++) = inner[ii];
  }
}

void BuildFaces(bool inLine, int32_t& faceCount, int32_t& faceCountCopy, int32_t& nodeAndFaceCount,
                int32_t& entryCount) {
  const int32_t H = gModel.HighestNode, E = gModel.HighestElement;
  StartNodeOrder();
  nodeAndFaceCount = H;
  std::vector<int32_t>& anchors = Buffers().Anchors;
  std::vector<int32_t>& highest = Buffers().Highest;
  FindFaces(faceCount, anchors, highest);
  faceCountCopy = faceCount;
  nodeAndFaceCount = H + faceCount;
  const int64_t entries = int64_t{nodeAndFaceCount} + E;
  RequireEntryRoom(entries);
  if (inLine) {
    InsertFacesAndInteriors(anchors, highest, nodeAndFaceCount);
  } else {
    InsertAtAnchors(anchors, H + 1);
    for (int64_t i = int64_t{nodeAndFaceCount} + 1; i <= entries; ++i) gNumbering.NodeOrder(i) = 0;
  }
  entryCount = static_cast<int32_t>(entries);
  for (int64_t i = int64_t{H} + 1; i <= entries; ++i) gNumbering.EntryPCodes(i) = 0;
  // Element by element on worker threads: a face shared by elements takes
  // its code from the last of them, as when the elements go in order.
  const std::vector<int32_t>& lastElement = Buffers().LastElement;
  ForEachRange(E, kMinElements, [&](int64_t first, int64_t last, int32_t) {
    for (int64_t e = first; e <= last; ++e)
      SetElementPCodes(static_cast<int32_t>(e), nodeAndFaceCount, [&](int32_t face) {
        return lastElement[static_cast<size_t>(face - H - 1)] == e;
      });
  });
}

int32_t OpenFaceConstraintFile() {
  SetExtension(".FCN");
  RefuseNonRegularFile(gUnits.ProblemPath);
  int32_t slot = 0, error = 0;
  if (ProblemFileWithExtensionExists(".FCN"))
    OpenRawFile(gUnits.ProblemPath, slot, error);
  else
    CreateRawFile(gUnits.ProblemPath, slot, error);
  if (error != 0 || slot == 0) StopOnFileFailure(gUnits.ProblemPath);
  return slot;
}

// The restraint code and system of a node's record (code 0 without one).
struct CornerRestraint {
  int32_t Code = 0, System = 0;
};
CornerRestraint RestraintOf(int32_t node) {
  const int32_t r = dof::RestraintRecordOf(node);
  if (r == 0) return {};
  return {gModel.RestraintRecords(2, r), gModel.RestraintRecords(3, r)};
}

}  // namespace

void ListOtherCorners(int32_t vertex, int32_t corners[3]) {
  const int32_t j = vertex >= 1 && vertex <= 4 ? vertex : 0;
  for (int32_t i = 0; i < 3; ++i) corners[i] = kFaceCorners[j][i];
}

void ClassifyPElementNodes(int32_t& pNodeDofCount, int32_t& pOrder) {
  RequirePArrays();
  const ModelArrays& m = gModel;
  NumberingArrays& a = gNumbering;
  Array1<int32_t>& codes = a.EntryPCodes;
  pNodeDofCount = 0;
  if (gPass.NodePOrdersUsed != 1)
    for (int32_t n = 1; n <= m.HighestNode; ++n) codes(n) = 1;
  const int32_t highestOrder = std::max(pOrder, gStart.POrder);
  for (int32_t e = 1; e <= m.HighestElement; ++e) {
    if (FetchElement(e, kFetchWithoutCoordinates) != 0) continue;
    const int32_t kind = gElement.CurrentKind;
    int32_t d = 0, nodes = 0, corners = 0;
    switch (kind) {
      case kPLANE2D:
        d = 2, nodes = 8, corners = 4;
        break;
      case kTRIANG:
        d = 2, nodes = 6, corners = 3;
        break;
      case kTETRA10:
        d = 3, nodes = 10, corners = 4;
        break;
      case kSHELL9L:
        d = 6, nodes = 9, corners = 4;
        break;
      default:
        continue;
    }
    if (kind == kTETRA10 && highestOrder > kTetraOrderLimit) StopWithMessage(kTetraOrderMessage);
    if (kind == kSHELL9L && highestOrder > kTetraOrderLimit) StopWithMessage(kShellOrderMessage);
    if (d == 2 && highestOrder > kEdgeOrderLimit) StopOnEdgeOrder(kind, e, highestOrder);
    pNodeDofCount = d;
    int32_t node[11] = {};
    for (int32_t j = 1; j <= nodes && j <= gElement.CurrentNodeCount; ++j) {
      const int32_t n = gElement.CurrentNodes[j];
      node[j] = n >= 1 && n <= m.HighestNode ? n : 0;
    }
    if (kind == kTETRA10)
      for (int32_t j = 1; j <= 10; ++j) a.TetraNodes(j, e) = node[j];
    auto setEnds = [&](int32_t j, int32_t first, int32_t second) {
      if (node[j] == 0) return;
      a.EdgeEndNodes(1, node[j]) = node[first];
      a.EdgeEndNodes(2, node[j]) = node[second];
    };
    for (int32_t j = 1; j <= nodes; ++j) {
      const int32_t n = node[j];
      if (n == 0) continue;
      if (j <= corners) {
        codes(n) = 0;
      } else if (kind == kSHELL9L && j == 9) {
        codes(n) = kInteriorCodeBase;
        a.EdgeEndNodes(1, n) = e;
      } else {
        if (gPass.NodePOrdersUsed != 1 && (d == 2 || d == 3)) codes(n) = pOrder;
        setEnds(j, (j - corners - 1) % corners + 1, (j - corners) % corners + 1);
      }
    }
    if (kind == kTETRA10) {
      setEnds(10, 3, 4);
      setEnds(7, 1, 3);
      setEnds(9, 2, 4);
    }
    if (kind == kPLANE2D && node[7] != 0 && node[7] == node[4]) codes(node[7]) = 0;
  }
  if (pNodeDofCount == 0) {
    StopWithText("The pass has p-order " + std::to_string(pOrder) +
                 " but the model has no PLANE2D, TRIANG, TETRA10 or SHELL9L element to carry it");
  }
}

void BuildTetraFaces(int32_t& faceCount, int32_t& faceCountCopy, int32_t&, int32_t& nodeAndFaceCount,
                     int32_t& entryCount) {
  BuildFaces(false, faceCount, faceCountCopy, nodeAndFaceCount, entryCount);
}

void BuildTetraFacesAndInteriors(int32_t& faceCount, int32_t& faceCountCopy, int32_t&, int32_t& nodeAndFaceCount,
                                 int32_t& entryCount) {
  BuildFaces(true, faceCount, faceCountCopy, nodeAndFaceCount, entryCount);
}

void SetFacePCodes(int32_t e, int32_t base) {
  SetElementPCodes(e, base, [](int32_t) { return true; });
}

void SetPNodeDofStatus(int32_t& w, int32_t pOrder, int32_t modeStep, int32_t d, int32_t entry, int32_t,
                       int32_t selected, int32_t restrainedNumbering) {
  const int32_t c = PCodeOf(entry);
  if (((d == 2 || d == 3) && c < 2) || (d == 6 && pOrder < 2)) {
    w = 0;
    return;
  }
  // Slots of the entry's modes, its own DOFs among them.
  int32_t b = 0;
  if (c < kFaceCodeBase) {
    b = d == 6 ? modeStep : d * (c - 1);
  } else if (c < kInteriorCodeBase) {
    const int32_t q = c - kFaceCodeBase;
    b = q < 3 ? 0 : d * (q - 2) * (q - 1) / 2;
  } else if (d == 6) {
    static constexpr int32_t kCentreModes[6] = {0, 0, 1, 3, 6, 10};
    b = 6 * kCentreModes[std::clamp(pOrder, 0, 5)];
  } else {
    b = c == 34 ? 3 : c == 35 ? 12 : 0;
  }
  const int32_t modes = (b - d) / d;
  const int32_t H = gModel.HighestNode;
  if (c >= kFaceCodeBase && c < kInteriorCodeBase && entry > H) {
    const Array1<int32_t>& table = gNumbering.FaceTable.flat();
    const int64_t row = 4 * (int64_t{entry} - H - 1);
    const int32_t corner[3] = {table(row + 2), table(row + 3), table(row + 4)};
    w = 0;
    for (int32_t k = 1, scale = 1; k <= 3 && b >= 1; ++k, scale *= 10) {
      bool carried = false;
      for (int32_t n : corner) {
        const int32_t digit = std::abs(gWork.NodeDofCodes(n)) / scale % 10;
        carried = carried || (digit != 0 && digit != kDofRestrained && digit != kDofRestrainedKept);
      }
      if (carried) w += scale;
    }
    AppendFaceConstraint(entry, corner[0], corner[1], corner[2]);
  } else if (c >= kInteriorCodeBase && d == 3) {
    w = b >= 1 ? 111 : 0;
  } else {
    // A kept restraint carries no reaction number here: it would take the
    // slot that holds the entry's mode count.
    for (int32_t k = 1, rest = w, scale = 1; k <= 6 && rest > 0; ++k, rest /= 10, scale *= 10)
      if (rest % 10 == kDofRestrainedKept) w -= scale;
    if (dof::RestraintRecordOf(entry) != 0) SetNodeDofStatus(entry, w, kPTolerance, selected, c, restrainedNumbering);
  }
  if (b > d) {
    int32_t count = 0, last = 0;
    for (int32_t k = 1, rest = w; k <= d; ++k, rest /= 10) {
      const int32_t digit = rest % 10;
      if (digit == 0 || digit == kDofRestrained) continue;
      count += 1;
      last = k;
    }
    if (last != 0) gNumbering.EquationNumbers(last, entry) = count * modes;
  }
}

void ApplyPNodeRestraints(int32_t& w, int32_t, int32_t, int32_t, int32_t entry, int32_t, int32_t selected,
                          int32_t restrainedNumbering) {
  const int32_t c = PCodeOf(entry);
  if (c < 2) {
    w = 0;
    return;
  }
  if (c >= kFaceCodeBase && c < kInteriorCodeBase) return;  // its modes are mode nodes
  if (dof::RestraintRecordOf(entry) != 0) SetNodeDofStatus(entry, w, kPTolerance, selected, c, restrainedNumbering);
}

void AppendFaceConstraint(int32_t face, int32_t cornerA, int32_t cornerB, int32_t cornerC) {
  const int32_t node[3] = {cornerA, cornerB, cornerC};
  CornerRestraint r[3];
  for (int32_t i = 0; i < 3; ++i) {
    r[i] = RestraintOf(node[i]);
    if (r[i].Code == 0) return;
  }
  int32_t count[3] = {0, 0, 0}, shared = 0;
  for (int32_t k = 1; k <= 3; ++k) {
    int32_t at = 0;
    for (int32_t i = 0; i < 3; ++i) {
      if (GetDecimalDigit(r[i].Code, k) > 0) {
        count[i] += 1;
        at += 1;
      }
    }
    if (at == 3) shared += 1;
  }
  int32_t chosen = 0;
  for (int32_t i = 1; i < 3; ++i)
    if (count[i] < count[chosen]) chosen = i;
  if (r[chosen].System >= 1 && shared >= 1 && count[chosen] <= 2) {
    std::vector<int32_t>& pairs = tFacePairs != nullptr ? *tFacePairs : gFacePairs;
    pairs.push_back(face);
    pairs.push_back(node[chosen]);
  }
}

void CollectFacePairsInto(std::vector<int32_t>* sink) { tFacePairs = sink; }
void AddFacePairs(const std::vector<int32_t>& pairs) { gFacePairs.insert(gFacePairs.end(), pairs.begin(), pairs.end()); }

bool HasPCode(int32_t entry, int32_t pOrder) { return pOrder > 0 && PCodeOf(entry) >= 1; }

void MergePEntry(int32_t entry, int32_t& w, int32_t pOrder, int32_t d, int32_t faceCount, int32_t selected,
                 int32_t restrainedNumbering) {
  const int32_t modeStep = pOrder > 1 ? (pOrder - 1) * d : 0;
  if (ModeNodePass(d))
    ApplyPNodeRestraints(w, pOrder, modeStep, d, entry, faceCount, selected, restrainedNumbering);
  else
    SetPNodeDofStatus(w, pOrder, modeStep, d, entry, faceCount, selected, restrainedNumbering);
}

void SetUpPElements(int32_t& pNodeDofCount, int32_t pOrder, int32_t& entryCount, int32_t& nodeAndFaceCount,
                    int32_t& faceCount) {
  int32_t order = pOrder;
  ClassifyPElementNodes(pNodeDofCount, order);
  gFacePairs.clear();
  if (pNodeDofCount == 3) {
    int32_t copy = 0;
    if (ModeNodePass(pNodeDofCount)) {
      BuildTetraFaces(faceCount, copy, order, nodeAndFaceCount, entryCount);
      if (gPass.PassPOrder < gPass.HighestPOrder)
        NumberModeNodesByLevel(faceCount);
      else
        NumberModeNodesUniform(faceCount);
    } else {
      BuildTetraFacesAndInteriors(faceCount, copy, order, nodeAndFaceCount, entryCount);
      if (gUnits.FaceConstraintSlot != 0) CloseRawFile(gUnits.FaceConstraintSlot);
      gUnits.FaceConstraintSlot = OpenFaceConstraintFile();
    }
  } else if (gStart.ModeNodeVariant == kModeNodeVariant) {
    // Mode nodes belong to TETRA10 passes; the others number their modes in
    // line, and the load builders, which read the variant, place them so.
    gStart.ModeNodeVariant = 0;
  }
  EndPNodeSetup(pNodeDofCount, kPTolerance);
}

void EndPEntryMerge(int32_t, int32_t pNodeDofCount) {
  if (pNodeDofCount != 3 || ModeNodePass(pNodeDofCount) || gUnits.FaceConstraintSlot == 0) return;
  std::vector<int32_t> words;
  words.reserve(gFacePairs.size() + 1);
  words.push_back(static_cast<int32_t>(gFacePairs.size() / 2));
  words.insert(words.end(), gFacePairs.begin(), gFacePairs.end());
  WriteRawBytes(gUnits.FaceConstraintSlot, words.data(), 0, 4 * static_cast<int64_t>(words.size()));
  gFacePairs.clear();
}

void CheckPEquationTotal(int32_t pOrder, int32_t equationTotal) {
  if (equationTotal <= gStart.RestrainedIdBase) return;
  StopWithText("The p-order " + std::to_string(pOrder) + " numbering gives " + std::to_string(equationTotal) +
               " equations, more than RestrainedIdBase " + std::to_string(gStart.RestrainedIdBase) +
               " above which the reactions are numbered");
}

}  // namespace tava
