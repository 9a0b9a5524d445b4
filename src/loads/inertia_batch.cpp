// Inertia loads and element masses formed ahead on worker threads
// (InertiaLoadBatch, MassPropertiesBatch): each worker takes a contiguous
// range of elements with its own current element and kernel results, keeps
// each element's outcome, and the caller takes them in element order.
// Loads-and-mass layer.
#include "loads/inertia_batch.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <memory>

#include "loads/loads.h"
#include "run/parallel.h"
#include "run/run.h"

namespace tava {
namespace {

// Fewer elements (or additions) than this per thread are not worth a thread.
constexpr int64_t kElementsPerRange = 512;
constexpr int64_t kAdditionsPerRange = 1 << 14;
// The threads' node ranges read each block at most this many times on the whole.
constexpr int64_t kMostReadsPerBlock = 4;

// The masses kept for the mass properties, by element (1 at 0): every
// batch formed while they are held writes the records of its elements, those
// of elements 1 .. FormedThrough are read. The room stays for the next pass.
struct HeldElementMasses {
  bool Holding = false;
  int32_t FormedThrough = 0;
  // Left uninitialised when made: the worker threads write (and first touch)
  // the records of the elements they form.
  std::unique_ptr<ElementMassRecord[]> Records;
  int64_t Size = 0, Room = 0;
};
HeldElementMasses gHeldMasses;

// The record of element e to write, or null when masses are not held.
ElementMassRecord* MassRecordToForm(int32_t e) {
  if (!gHeldMasses.Holding || e < 1 || e > gHeldMasses.Size) return nullptr;
  ElementMassRecord* record = &gHeldMasses.Records[static_cast<size_t>(e - 1)];
  record->State = -1;
  return record;
}

// The kept record of element e, or null.
const ElementMassRecord* HeldMass(int32_t e) {
  if (!gHeldMasses.Holding || e < 1 || e > gHeldMasses.FormedThrough) return nullptr;
  return &gHeldMasses.Records[static_cast<size_t>(e - 1)];
}

bool IsBeamOrElbow(int32_t kind) {
  return kind == kBEAM2D || kind == kBEAM3D || kind == kPIPE || kind == kELBOW;
}

// The kind of element e: 0 when it has no group (the caller's loop skips
// it), -1 when its group is outside the table (the caller's loop stops).
int32_t ElementKind(int32_t e) {
  const int32_t g = gModel.ElementGroups(e);
  if (g == 0) return 0;
  if (g < 1 || g > gModel.HighestGroup || g > gModel.GroupRecords.columns()) return -1;
  return gModel.GroupRecords(1, g);
}

// The beam or elbow inertia routine on this thread's element, from end
// forces and load columns of zero as the builder's loop gives them to an
// element without span loads. False when the element fetch fails.
bool FormBeamInertia(int32_t e, int32_t lc, int32_t code, int32_t kind, FormedBeamInertia& out) {
  std::fill(std::begin(gLoad.ElementEndForces), std::end(gLoad.ElementEndForces), 0.0f);
  if (FetchElement(e, kFetchWithCoordinates) == 1) return false;
  // The routines fill columns 1 and 2, the only ones taken (a block fill of
  // all nine costs more than the routine's own work).
  std::fill_n(&gLoad.ElementLoad(1, 1), 12, 0.0);
  int32_t element = e, loadCase = lc, inertiaCode = code;
  out.Answer = 0;
  if (kind == kELBOW)
    AddElbowInertiaLoads(element, loadCase, inertiaCode);
  else
    out.Answer = AddBeamInertiaLoads(element, loadCase, inertiaCode);
  for (int32_t p = 1; p <= 2; ++p) {
    for (int32_t i = 1; i <= 6; ++i) out.Columns[6 * (p - 1) + i - 1] = gLoad.ElementLoad(i, p);
    const int32_t local = gLoad.FaceNodeList[p];
    out.Nodes[p - 1] = local >= 1 && local <= 21 ? gElement.CurrentNodes[local] : 0;
  }
  std::copy_n(gLoad.ElementEndForces + 1, 12, out.EndForces);
  return true;
}

// Items are formed in blocks of so many elements, each thread taking the
// next block not yet taken, so that a thread held up by the machine's other
// work holds up no range of its own.
constexpr int64_t kBlockElements = 1024;

// Runs formBlock(b) for blocks 0 .. blocks - 1 on the worker threads;
// callerFirst, when given, first on the calling thread.
template <class FormBlockFunction>
void FormBlocks(int64_t count, const FormBlockFunction& formBlock, const std::function<void()>& callerFirst = {}) {
  const int64_t blocks = (count + kBlockElements - 1) / kBlockElements;
  std::atomic<int64_t> next{0};
  const int32_t ranges = std::max(RangeCount(count, kElementsPerRange), callerFirst ? 2 : 1);
  ForEachRange(ranges, 1, [&](int64_t, int64_t, int32_t worker) {
    if (worker == 0 && callerFirst) callerFirst();
    for (int64_t b = next.fetch_add(1, std::memory_order_relaxed); b < blocks;
         b = next.fetch_add(1, std::memory_order_relaxed))
      formBlock(static_cast<int32_t>(b));
  });
}

}  // namespace

int32_t InertiaBatchElements() {
  constexpr int64_t kAdditions = int64_t{1} << 21;
  const int64_t elements = kAdditions / std::clamp(gModel.MaxNodesPerElement, 1, 21);
  return static_cast<int32_t>(std::clamp<int64_t>(elements, 4096, int64_t{1} << 18));
}

int32_t InertiaLoadBatch::BlockElements() { return static_cast<int32_t>(kBlockElements); }

void InertiaLoadBatch::Form(int32_t order, int32_t lc, int32_t code, int32_t first, int32_t last,
                            bool beamRoutines, const std::function<void()>& callerFirst) {
  first_ = first;
  last_ = last;
  const int64_t count = std::max<int64_t>(int64_t{last} - first + 1, 0);
  items_.assign(static_cast<size_t>(count), Item{});
  const size_t blocks = static_cast<size_t>((count + kBlockElements - 1) / kBlockElements);
  if (additions_.size() < blocks) additions_.resize(blocks);
  if (beams_.size() < blocks) beams_.resize(blocks);
  if (records_.size() < blocks) records_.resize(blocks);
  summaries_.assign(blocks, BlockSummary{});
  FormBlocks(count, [&](int32_t block) { FormBlock(block, order, lc, code, beamRoutines); }, callerFirst);
  gElement.LastFetchedElement = 0;
  if (gHeldMasses.Holding && first <= gHeldMasses.FormedThrough + 1)
    gHeldMasses.FormedThrough = std::max(gHeldMasses.FormedThrough, static_cast<int32_t>(std::min<int64_t>(last, gHeldMasses.Size)));
}

void InertiaLoadBatch::FormBlock(int32_t block, int32_t order, int32_t lc, int32_t code, bool beamRoutines) {
  // The block's lists are filled apart from their neighbours' (the list
  // heads of adjacent blocks share cache lines) and put back at the end.
  std::vector<InertiaAddition> additions;
  std::vector<FormedBeamInertia> beams;
  additions.swap(additions_[static_cast<size_t>(block)]);
  beams.swap(beams_[static_cast<size_t>(block)]);
  additions.clear();
  beams.clear();
  InertiaAddition formed[21];
  // A worker thread's current element may be left from an earlier loop.
  gElement.LastFetchedElement = 0;
  const int64_t from = block * kBlockElements;
  const int64_t to = std::min<int64_t>(from + kBlockElements, static_cast<int64_t>(items_.size()));
  for (int64_t k = from; k < to; ++k) {
    Item& item = items_[static_cast<size_t>(k)];
    const int32_t e = static_cast<int32_t>(first_ + k);
    item.Block = block;
    ElementMassRecord* mass = MassRecordToForm(e);
    const int32_t kind = ElementKind(e);
    if (kind < 0) continue;  // left to the caller
    if (kind == 0) {
      item.Kind = kNoLoad;
      continue;
    }
    const size_t beamsBefore = beams.size();
    try {
      const DeferrableItem deferrable;
      if (beamRoutines && IsBeamOrElbow(kind)) {
        // Formed in its place in the block's list.
        FormedBeamInertia& beam = beams.emplace_back(FormedBeamInertia::Unfilled{});
        if (!FormBeamInertia(e, lc, code, kind, beam)) {
          beams.pop_back();
          item.Kind = kNoLoad;
          if (mass != nullptr) mass->State = 0;  // the mass properties' fetch fails alike
          continue;
        }
        item.Kind = kBeamResult;
        item.First = static_cast<int32_t>(beams.size()) - 1;
        // The mass properties take the line element's mass and point from
        // the element as fetched here: its inertia routine changes nothing
        // of it.
        if (mass != nullptr) {
          mass->State = FormElementMassProperties(e) ? 1 : 0;
          mass->Mass = gTotals.ElementMass;
          for (int32_t b = 0; b < 3; ++b) mass->Point[b] = gTotals.ElementMassPoint[b + 1];
        }
      } else {
        const int32_t n = FormElementInertiaLoad(order, e, formed, mass);
        item.Kind = n > 0 ? kNodal : kNoLoad;
        item.First = static_cast<int32_t>(additions.size());
        item.Count = n;
        additions.insert(additions.end(), formed, formed + n);
      }
    } catch (const ItemNeedsCallingThread&) {
      item.Kind = kLeftToCaller;
      beams.resize(beamsBefore);  // a beam begun in the list is dropped
      if (mass != nullptr) mass->State = -1;
      gElement.LastFetchedElement = 0;
    }
  }
  BlockSummary& summary = summaries_[static_cast<size_t>(block)];
  summary.Plain = true;
  summary.BeamsPlain = true;
  summary.AllRecords = from < to;
  for (int64_t k = from; k < to; ++k) {
    const Item& item = items_[static_cast<size_t>(k)];
    const ItemKind kind = item.Kind;
    summary.Plain = summary.Plain && (kind == kNodal || kind == kNoLoad);
    summary.BeamsPlain = summary.BeamsPlain && kind != kLeftToCaller;
    summary.Beams = summary.Beams || kind == kBeamResult;
    // A beam whose routine skips it (answer 1) writes no record; an element
    // without a group neither.
    summary.AllRecords =
        summary.AllRecords && kind == kBeamResult && beams[static_cast<size_t>(item.First)].Answer == 0;
  }
  summary.LowestNode = std::numeric_limits<int32_t>::max();
  summary.HighestNode = std::numeric_limits<int32_t>::min();
  for (const InertiaAddition& a : additions) {
    summary.LowestNode = std::min(summary.LowestNode, a.Node);
    summary.HighestNode = std::max(summary.HighestNode, a.Node);
  }
  for (const FormedBeamInertia& beam : beams) {
    if (beam.Answer != 0) continue;
    for (const int32_t node : beam.Nodes) {
      summary.LowestNode = std::min(summary.LowestNode, node);
      summary.HighestNode = std::max(summary.HighestNode, node);
    }
  }
  additions_[static_cast<size_t>(block)].swap(additions);
  beams_[static_cast<size_t>(block)].swap(beams);
  // The records of a block whose every element writes one, formed here.
  const std::vector<FormedBeamInertia>& kept = beams_[static_cast<size_t>(block)];
  std::vector<EndForceRecord>& records = records_[static_cast<size_t>(block)];
  records.clear();
  if (!summary.AllRecords) return;
  records.resize(static_cast<size_t>(to - from));
  for (int64_t k = from; k < to; ++k) {
    EndForceRecord& r = records[static_cast<size_t>(k - from)];
    r.Element = static_cast<int32_t>(first_ + k);
    std::copy_n(kept[static_cast<size_t>(items_[static_cast<size_t>(k)].First)].EndForces, 12, r.Forces);
  }
}

void InertiaLoadBatch::AddBlockOfNodes(size_t b, bool beamColumns, int32_t low, int32_t high) const {
  const BlockSummary& s = summaries_[b];
  if (s.HighestNode < low || s.LowestNode > high) return;
  if (!s.Beams) {
    AddInertiaAdditionsOfNodes(additions_[b].data(), static_cast<int32_t>(additions_[b].size()), low, high);
    return;
  }
  // Beams among the additions: element by element, each as its own path
  // would add it.
  const int64_t from = static_cast<int64_t>(b) * kBlockElements;
  const int64_t to = std::min<int64_t>(from + kBlockElements, static_cast<int64_t>(items_.size()));
  for (int64_t k = from; k < to; ++k) {
    const Item& item = items_[static_cast<size_t>(k)];
    if (item.Kind == kNodal) {
      AddInertiaAdditionsOfNodes(additions_[b].data() + item.First, item.Count, low, high);
    } else if (item.Kind == kBeamResult && beamColumns) {
      const FormedBeamInertia& beam = beams_[b][static_cast<size_t>(item.First)];
      if (beam.Answer == 0) AddTwoNodeColumnsOfNodes(beam.Nodes, beam.Columns, low, high);
    }
  }
}

const EndForceRecord* InertiaLoadBatch::BlockRecords(int32_t b, int32_t& count) const {
  count = 0;
  if (b < 0 || b >= BlockCount() || !summaries_[static_cast<size_t>(b)].AllRecords) return nullptr;
  const std::vector<EndForceRecord>& records = records_[static_cast<size_t>(b)];
  count = static_cast<int32_t>(records.size());
  return records.data();
}

bool InertiaLoadBatch::AddAll(bool beamColumns) {
  for (const BlockSummary& s : summaries_)
    if (!(beamColumns ? s.BeamsPlain : s.Plain)) return false;
  const size_t blocks = summaries_.size();
  int64_t total = 0;
  int32_t lowest = std::numeric_limits<int32_t>::max(), highest = std::numeric_limits<int32_t>::min();
  for (size_t b = 0; b < blocks; ++b) {
    total += static_cast<int64_t>(additions_[b].size()) + (beamColumns ? 2 * static_cast<int64_t>(beams_[b].size()) : 0);
    lowest = std::min(lowest, summaries_[b].LowestNode);
    highest = std::max(highest, summaries_[b].HighestNode);
  }
  if (total == 0) return true;
  auto addNodes = [&](int32_t low, int32_t high) {
    for (size_t b = 0; b < blocks; ++b) AddBlockOfNodes(b, beamColumns, low, high);
  };
  // Node range t of the threads' ranges; each thread reads the blocks that
  // reach into its range. Where node numbers are scattered over the blocks
  // so that the threads would read them all many times, one thread adds.
  const int32_t ranges = RangeCount(total, kAdditionsPerRange);
  const int64_t span = int64_t{highest} - lowest + 1;
  auto rangeStart = [&](int64_t t) { return static_cast<int32_t>(lowest + span * t / ranges); };
  int64_t reads = 0;
  for (int32_t t = 0; t < ranges; ++t) {
    const int32_t low = rangeStart(t), high = rangeStart(t + 1) - 1;
    for (const BlockSummary& s : summaries_) reads += s.HighestNode >= low && s.LowestNode <= high ? 1 : 0;
  }
  if (ranges <= 1 || reads > kMostReadsPerBlock * static_cast<int64_t>(blocks)) {
    addNodes(lowest, highest);
    return true;
  }
  ForEachRange(ranges, 1, [&](int64_t first, int64_t last, int32_t) {
    for (int64_t t = first - 1; t < last; ++t) addNodes(rangeStart(t), rangeStart(t + 1) - 1);
  });
  return true;
}

const InertiaLoadBatch::Item* InertiaLoadBatch::Find(int32_t e) const {
  if (e < first_ || e > last_) return nullptr;
  return &items_[static_cast<size_t>(e - first_)];
}

const InertiaAddition* InertiaLoadBatch::Additions(int32_t e, int32_t& count) const {
  static const InertiaAddition kNone{};
  count = 0;
  const Item* item = Find(e);
  if (item == nullptr) return nullptr;
  if (item->Kind == kNoLoad) return &kNone;
  if (item->Kind != kNodal) return nullptr;
  count = item->Count;
  return additions_[static_cast<size_t>(item->Block)].data() + item->First;
}

const FormedBeamInertia* InertiaLoadBatch::Beam(int32_t e) const {
  const Item* item = Find(e);
  if (item == nullptr || item->Kind != kBeamResult) return nullptr;
  return &beams_[static_cast<size_t>(item->Block)][static_cast<size_t>(item->First)];
}

void AddElementRangeInertiaLoads(int32_t order, int32_t first, int32_t last) {
  InertiaLoadBatch batch;
  const int32_t chunk = InertiaBatchElements();
  for (int64_t from = std::max(first, 1); from <= last; from += chunk) {
    const int32_t to = static_cast<int32_t>(std::min<int64_t>(from + chunk - 1, last));
    batch.Form(order, 0, 0, static_cast<int32_t>(from), to, /*beamRoutines=*/false);
    if (batch.AddAll()) continue;
    for (int32_t e = static_cast<int32_t>(from); e <= to; ++e) {
      int32_t count = 0;
      if (const InertiaAddition* additions = batch.Additions(e, count)) {
        AddInertiaAdditions(additions, count);
      } else {
        int32_t element = e, passOrder = order;
        AddElementInertiaLoads(passOrder, element);
      }
    }
  }
}

void HoldElementMasses() {
  gHeldMasses.Holding = true;
  gHeldMasses.FormedThrough = 0;
  gHeldMasses.Size = std::max(gModel.HighestElement, 0);
  if (gHeldMasses.Size > gHeldMasses.Room) {
    gHeldMasses.Records = std::make_unique_for_overwrite<ElementMassRecord[]>(static_cast<size_t>(gHeldMasses.Size));
    gHeldMasses.Room = gHeldMasses.Size;
  }
}

void ReleaseElementMasses() {
  gHeldMasses.Holding = false;
  gHeldMasses.FormedThrough = 0;
}

void MassPropertiesBatch::Form(int32_t first, int32_t last) {
  first_ = first;
  const int64_t count = std::max<int64_t>(int64_t{last} - first + 1, 0);
  // The elements whose masses were kept need no thread.
  bool allKept = true;
  for (int64_t k = 0; k < count && allKept; ++k) {
    const ElementMassRecord* kept = HeldMass(static_cast<int32_t>(first + k));
    allKept = kept != nullptr && kept->State >= 0;
  }
  items_.clear();
  all_kept_ = allKept && count > 0 ? HeldMass(first) : nullptr;
  if (allKept) return;
  items_.assign(static_cast<size_t>(count), Item{});
  FormBlocks(count, [&](int32_t block) {
    gElement.LastFetchedElement = 0;  // as in FormBlock
    const int64_t from = block * kBlockElements;
    const int64_t to = std::min<int64_t>(from + kBlockElements, count);
    for (int64_t k = from; k < to; ++k) {
      Item& item = items_[static_cast<size_t>(k)];
      const int32_t e = static_cast<int32_t>(first + k);
      const ElementMassRecord* kept = HeldMass(e);
      if (kept != nullptr && kept->State >= 0) continue;
      try {
        const DeferrableItem deferrable;
        if (FormElementMassProperties(e)) {
          item.State = 1;
          item.Mass = gTotals.ElementMass;
          for (int32_t b = 0; b < 3; ++b) item.Point[b] = gTotals.ElementMassPoint[b + 1];
        } else {
          item.State = 0;
        }
      } catch (const ItemNeedsCallingThread&) {
        item.State = -1;
        gElement.LastFetchedElement = 0;
      }
    }
  });
  gElement.LastFetchedElement = 0;
}

int32_t MassPropertiesBatch::Take(int32_t e, double& mass, double* point) const {
  if (const ElementMassRecord* kept = HeldMass(e); kept != nullptr && kept->State >= 0) {
    mass = kept->Mass;
    std::copy_n(kept->Point, 3, point);
    return kept->State;
  }
  const int64_t k = int64_t{e} - first_;
  if (k < 0 || k >= static_cast<int64_t>(items_.size())) return -1;
  const Item& item = items_[static_cast<size_t>(k)];
  if (item.State > 0) {
    mass = item.Mass;
    std::copy_n(item.Point, 3, point);
  }
  return item.State;
}

}  // namespace tava
