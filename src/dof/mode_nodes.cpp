// Mode nodes of TETRA10 p-elements and the p-version solver files: the
// p-adaptive pass options, the mode nodes numbered level by level (p-adaptive
// passes) or uniformly, the mode list .LST, the node-kind file .PSD and the
// mode-constraint file .CTR with the restraints of mode nodes and the nodal
// forces of the load case. Degree-of-freedom layer: reads the run state, the
// run options and .NOD, writes the three files through the raw slots.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "dof/dof.h"
#include "dof/dof_common.h"
#include "loads/loads.h"
#include "run/parallel.h"
#include "run/run_options.h"
#include "store/store_contents.h"

namespace tava {
namespace {

// Builds the numbering of the extra nodes that p-version tetrahedra carry above order 2, together
// with their restraints and forces. A numbering call opens the three files, loads the element
// records into ModeNumbering, runs one stage for each level it needs from 3 to 5 and ends with
// Finish, so what a stage produces stays in memory until then. New numbers continue from
// gLoad.ModeNodeCount, and restraint entries gather in gEntries, which Finish writes and empties.
// The buffers are shared by successive calls, so two ModeNumbering objects must not be in use at
// once. WriteModeForces comes later and relies on the restraint count that Finish stored.
constexpr int32_t kListWords = 60;  // 240 bytes per element
// A record is the level, ten node numbers, one list per level starting at words 11, 21 and 36, and
// the closing word. The level 5 list ends at word 36 + 21 - 1 = 56, so it stays clear of word 59.
constexpr int32_t kLevelWord = 0, kNodeWords = 1, kClosingWord = 59;
constexpr int32_t kFirstModeLevel = 3, kLastModeLevel = 5, kSetUpLevel = 2;
constexpr int32_t kFaceCodeBase = 20;
constexpr double kRestraintValueFloor = 1.0E-10;
constexpr double kForceFloor = 1.0E-29;
constexpr int32_t kRestraintEntryWords = 6;

int32_t PCodeOf(int64_t entry) {
  const Array1<int32_t>& codes = gNumbering.EntryPCodes;
  return entry >= 1 && entry <= codes.size() ? codes(entry) : 0;
}

// First word of each level's list in a .LST record, and its length.
int32_t ListStart(int32_t level) { return level == 3 ? 11 : level == 4 ? 21 : 36; }
// A list is six edge words, four faces with level - 2 words each, then the interior words: 6 + 4 +
// 0 = 10 at level 3, 6 + 8 + 1 = 15 at level 4 and 6 + 12 + 3 = 21 at level 5. Starts, lengths and
// interior counts have to change together, or one list runs into the next.
int32_t ListLength(int32_t level) { return level == 3 ? 10 : level == 4 ? 15 : 21; }
int32_t InteriorModes(int32_t level) { return level == 4 ? 1 : level == 5 ? 3 : 0; }

bool IsTetra(int32_t e) {
  for (int32_t j = 1; j <= 4; ++j)
    if (gNumbering.TetraNodes(j, e) != 0) return true;
  return false;
}

// Closes the slot of an earlier pass first, then opens the file if it exists and creates it
// otherwise. An existing file keeps its contents, because a resumed pass reads its lists and
// counts from there.
int32_t OpenModeFile(const char* ext, int32_t& slot) {
  if (slot != 0) CloseRawFile(slot);
  SetExtension(ext);
  RefuseNonRegularFile(gUnits.ProblemPath);
  int32_t error = 0;
  // Cleared before the open so that the check below cannot mistake the slot number of the previous
  // pass for a successful open.
  slot = 0;
  if (ProblemFileWithExtensionExists(ext))
    OpenRawFile(gUnits.ProblemPath, slot, error);
  else
    CreateRawFile(gUnits.ProblemPath, slot, error);
  if (error != 0 || slot == 0) StopOnFileFailure(gUnits.ProblemPath);
  return slot;
}

[[noreturn]] void StopOnResumedValue(int32_t slot, const std::string& what) {
  StopWithText(std::string(RawSlotPath(slot)) + " " + what);
}

int32_t ReadWord(int32_t slot, int64_t word) {
  int32_t v = 0;
  ReadRawBytesCounted(slot, &v, 4 * word, 4);
  return v;
}

// The buffers of the numbering calls, kept from call to call with their
// room: a pass that numbers mode nodes again (a p-adaptive sequence) reuses
// pages already in place instead of faulting in tens of megabytes afresh.
// Every call sets the words it reads.
struct ModeBuffers {
  std::vector<int32_t> List, NewKinds, EdgeMode, FaceMode, Kinds;
  std::vector<int64_t> FirstEdge, FirstFace;
};
ModeBuffers& Buffers() {
  static ModeBuffers* buffers = new ModeBuffers;
  return *buffers;
}

// One numbering call: the files' contents as they are built, written at the
// finish (the whole .LST in one write, the new .PSD kinds and .CTR entries
// each in one).
struct ModeNumbering {
  int32_t FaceCount = 0;
  std::vector<int32_t>& List = Buffers().List;          // kListWords per element
  std::vector<int32_t>& NewKinds = Buffers().NewKinds;  // kinds of the mode nodes of this call
  // Places the new kinds in .PSD: the first mode node of the call is KindsFrom + 1. With 100 nodes
  // counted before the first stage, its kind goes to byte 8 + 4 * 100 = 408.
  int32_t KindsFrom = 0;                                // ModeNodeCount before the first stage
  int32_t HighestLevel = kSetUpLevel;
  std::vector<int32_t>& EdgeMode = Buffers().EdgeMode;
  std::vector<int32_t>& FaceMode = Buffers().FaceMode;
  // The vectors refer to the shared buffers and still hold the last call's data. NewKinds grows by
  // appending, so it has to start empty; the others are sized or assigned before use.
  ModeNumbering() { NewKinds.clear(); }
};

// The restraint entries of the stages, from word FirstPosition of .CTR on.
struct RestraintEntries {
  std::vector<uint8_t> Bytes;
  // Counted in 4-byte words; -1 means that no entry has been added yet.
  int64_t FirstPosition = -1;
} gEntries;

// A range's own entries while a stage runs in ranges on worker threads.
thread_local RestraintEntries* tEntries = nullptr;

// Packs 24 bytes: mode node and DOF, the value as a double at byte 8, then the system and the
// source node. Entries must follow one another without gaps, because a single first position is
// kept and Finish writes them as one block. That is why position moves on by 6 words whenever
// count goes up by 1.
void AppendRestraintEntry(int32_t modeNode, int32_t dof, double value, int32_t system, int32_t node, int32_t& count,
                          int32_t& position) {
  RestraintEntries& entries = tEntries != nullptr ? *tEntries : gEntries;
  if (entries.FirstPosition < 0) entries.FirstPosition = position;
  uint8_t bytes[24];
  const int32_t head[2] = {modeNode, dof}, tail[2] = {system, node};
  std::memcpy(bytes, head, 8);
  std::memcpy(bytes + 8, &value, 8);
  std::memcpy(bytes + 16, tail, 8);
  entries.Bytes.insert(entries.Bytes.end(), bytes, bytes + 24);
  count += 1;
  position += kRestraintEntryWords;
}

double RestraintValue(int32_t record, int32_t k) {
  const Array2<float>& values = gModel.RestraintValues;
  const double v = k <= values.rows() ? static_cast<double>(values(k, record)) : 0.0;
  return v <= kRestraintValueFloor ? 0.0 : v;
}

bool MarkedRestrained(int32_t node) { return PCodeOf(node) != 0 && dof::NodeIsRestrained(node); }

// The .LST record words of element e.
int32_t* Record(ModeNumbering& n, int32_t e) { return n.List.data() + int64_t{kListWords} * (e - 1); }

void LoadList(ModeNumbering& n) {
  const int32_t E = gModel.HighestElement;
  // Every word is read (zeros past the end of the file), in pieces of a few
  // megabytes on worker threads: the copy out of the file cache is the cost.
  n.List.resize(static_cast<size_t>(kListWords) * static_cast<size_t>(std::max(E, 0)));
  constexpr int64_t kRecordsPerPiece = 16384;
  ForEachRange(E, kRecordsPerPiece, [&](int64_t first, int64_t last, int32_t) {
    const int64_t word = int64_t{kListWords} * (first - 1), words = int64_t{kListWords} * (last - first + 1);
    ReadRawBytesCounted(gUnits.ModeListSlot, n.List.data() + word, 4 * word, 4 * words);
  });
}

void WriteNodeKinds() {
  const int32_t H = gModel.HighestNode;
  std::vector<int32_t>& kinds = Buffers().Kinds;
  kinds.resize(static_cast<size_t>(std::max(H, 0)));
  // Kind 1 marks a node without a p-code and -2 a node with one; mode nodes later get minus their
  // level. The 8 bytes in front are left for the head, which Finish writes once the final count is
  // known.
  for (int32_t i = 1; i <= H; ++i) kinds[static_cast<size_t>(i - 1)] = PCodeOf(i) == 0 ? 1 : -2;
  WriteRawBytes(gUnits.ModeNodeSlot, kinds.data(), 8, 4 * static_cast<int64_t>(kinds.size()));
}

void SetRecordHeads(ModeNumbering& n, int32_t level, bool closingWord) {
  ForEachRange(gModel.HighestElement, 16384, [&](int64_t first, int64_t last, int32_t) {
    for (int64_t e = first; e <= last; ++e) {
      int32_t* r = Record(n, static_cast<int32_t>(e));
      r[kLevelWord] = level;
      for (int32_t j = 1; j <= 10; ++j) r[kNodeWords + j - 1] = gNumbering.TetraNodes(j, e);
      if (closingWord) r[kClosingWord] = 0;
    }
  });
}

// The kind appended here must stay in step with the count: the k-th kind belongs to node KindsFrom
// + k. Raising the count without adding a kind would shift the kinds that follow.
int32_t NewModeNode(ModeNumbering& n, int32_t level) {
  gLoad.ModeNodeCount += 1;
  n.NewKinds.push_back(-level);
  return gLoad.ModeNodeCount;
}

// The stage of one level: every element at that level (every element when
// uniform) takes its edge, face and interior mode nodes.
// The uniform stage of one level in ranges of elements on worker threads,
// with the mode nodes, restraint entries and lists of the element-by-element
// stage: the first element (and place in it) of every edge and face, then
// the mode nodes each range creates, numbered from the count of the ranges
// before it, then the lists. The kinds are all -level.
void RunUniformStageInRanges(ModeNumbering& n, int32_t level, int32_t& count, int32_t& position) {
  const int32_t H = gModel.HighestNode, E = gModel.HighestElement, F = n.FaceCount;
  const NumberingArrays& a = gNumbering;
  constexpr int64_t kMinElements = 8192;
  const int32_t faceModes = level - 2, interiors = InteriorModes(level);
  n.EdgeMode.assign(static_cast<size_t>(H) + 1, 0);
  n.FaceMode.assign(static_cast<size_t>(std::max(faceModes, 0)) * static_cast<size_t>(F), 0);
  // Where each edge and face comes first: 8 e + i for mid-side node i of
  // element e, 4 (e - 1) + j - 1 for face j of element e.
  std::vector<int64_t>& firstEdge = Buffers().FirstEdge;
  std::vector<int64_t>& firstFace = Buffers().FirstFace;
  // Resized without clearing, so old values may remain. The tests below ask about edges and faces
  // of tetrahedra, and the loop that follows sets exactly those words.
  firstEdge.resize(static_cast<size_t>(H) + 1);
  firstFace.resize(static_cast<size_t>(F) + 1);
  // Going downward through elements and places makes the lowest one write last, so the stored
  // owner is the one the serial stage would meet first. If elements 3 and 7 share an edge, 7 is
  // written and then replaced by 3.
  for (int32_t e = E; e >= 1; --e) {
    if (!IsTetra(e)) continue;
    for (int32_t i = 6; i >= 1; --i) {
      const int32_t m = a.TetraNodes(4 + i, e);
      if (m != 0) firstEdge[static_cast<size_t>(m)] = 8 * int64_t{e} + i;
    }
    for (int32_t j = 4; j >= 1; --j) {
      const int32_t f = a.ElementFaces(j, e);
      if (f != 0) firstFace[static_cast<size_t>(f - H - 1)] = 4 * int64_t{e - 1} + j - 1;
    }
  }
  // Edge place 2 of element 3 packs to 8 * 3 + 2 = 26; since i stays below 8, no other pair gives
  // that number.
  auto createsEdge = [&](int64_t e, int32_t i, int32_t m) { return firstEdge[static_cast<size_t>(m)] == 8 * e + i; };
  auto createsFace = [&](int64_t e, int32_t j, int32_t f) {
    return firstFace[static_cast<size_t>(f - H - 1)] == 4 * (e - 1) + j - 1;
  };
  const int32_t ranges = RangeCount(E, kMinElements);
  // Slot r + 1 takes the count of range r, and the running sum turns this into what the earlier
  // ranges create. Counts of 40, 25 and 30 become 0, 40, 65 and 95, so the third range numbers
  // from 65 on and the last slot is the total.
  std::vector<int32_t> before(static_cast<size_t>(ranges) + 1, 0);
  ForEachRange(E, kMinElements, [&](int64_t first, int64_t last, int32_t r) {
    int32_t made = 0;
    for (int64_t e = first; e <= last; ++e) {
      if (!IsTetra(static_cast<int32_t>(e))) continue;
      for (int32_t i = 1; i <= 6; ++i) {
        const int32_t m = a.TetraNodes(4 + i, e);
        if (m != 0 && createsEdge(e, i, m)) made += 1;
      }
      for (int32_t j = 1; j <= 4; ++j) {
        const int32_t f = a.ElementFaces(j, e);
        if (f != 0 && createsFace(e, j, f)) made += faceModes;
      }
      made += interiors;
    }
    before[static_cast<size_t>(r) + 1] = made;
  });
  for (size_t r = 1; r < before.size(); ++r) before[r] += before[r - 1];
  std::vector<RestraintEntries> entries(static_cast<size_t>(ranges));
  std::vector<int32_t> entryCounts(static_cast<size_t>(ranges), 0);
  const int32_t from = gLoad.ModeNodeCount;
  ForEachRange(E, kMinElements, [&](int64_t first, int64_t last, int32_t r) {
    // Sends this range's restraint entries to its own list, since several threads cannot append to
    // gEntries together. The pointer is reset at the end of the range; otherwise later entries on
    // the same thread would go to a list that no longer exists.
    tEntries = &entries[static_cast<size_t>(r)];
    // The position from 0 has no meaning in the file; the entries get their real place when the
    // ranges are joined below.
    int32_t mode = from + before[static_cast<size_t>(r)], rangeCount = 0, rangePosition = 0;
    for (int64_t e = first; e <= last; ++e) {
      if (!IsTetra(static_cast<int32_t>(e))) continue;
      int32_t* list = Record(n, static_cast<int32_t>(e)) + ListStart(level);
      std::fill_n(list, ListLength(level), 0);
      for (int32_t i = 1; i <= 6; ++i) {
        const int32_t m = a.TetraNodes(4 + i, e);
        if (m == 0 || !createsEdge(e, i, m)) continue;
        n.EdgeMode[static_cast<size_t>(m)] = ++mode;
        if (MarkedRestrained(m)) WriteEdgeModeRestraints(mode, m, rangeCount, 0, rangePosition);
      }
      for (int32_t j = 1; j <= 4; ++j) {
        const int32_t f = a.ElementFaces(j, e);
        if (f == 0 || !createsFace(e, j, f)) continue;
        for (int32_t i = 1; i <= faceModes; ++i) {
          n.FaceMode[static_cast<size_t>(i - 1) * F + static_cast<size_t>(f - H - 1)] = ++mode;
          int32_t faces = F;
          WriteFaceModeRestraints(mode, f, faces, rangeCount, 0, rangePosition);
        }
      }
      for (int32_t i = 1; i <= interiors; ++i) list[6 + 4 * faceModes + i - 1] = ++mode;
    }
    entryCounts[static_cast<size_t>(r)] = rangeCount;
    tEntries = nullptr;
  });
  // The lists need a loop of their own. An element may use an edge whose mode node is created in
  // an earlier range, and that range may still have been running during the loop above.
  ForEachRange(E, kMinElements, [&](int64_t first, int64_t last, int32_t) {
    for (int64_t e = first; e <= last; ++e) {
      if (!IsTetra(static_cast<int32_t>(e))) continue;
      int32_t* list = Record(n, static_cast<int32_t>(e)) + ListStart(level);
      for (int32_t i = 1; i <= 6; ++i) {
        const int32_t m = a.TetraNodes(4 + i, e);
        if (m != 0) list[i - 1] = n.EdgeMode[static_cast<size_t>(m)];
      }
      for (int32_t j = 1; j <= 4; ++j) {
        const int32_t f = a.ElementFaces(j, e);
        if (f == 0) continue;
        for (int32_t i = 1; i <= faceModes; ++i)
          list[6 + faceModes * (j - 1) + i - 1] =
              n.FaceMode[static_cast<size_t>(i - 1) * F + static_cast<size_t>(f - H - 1)];
      }
    }
  });
  // Joining in range order gives the entries the order of the serial stage. FirstPosition is set
  // here if no earlier stage has set it.
  for (size_t r = 0; r < entries.size(); ++r) {
    if (entries[r].Bytes.empty()) continue;
    if (gEntries.FirstPosition < 0) gEntries.FirstPosition = position;
    gEntries.Bytes.insert(gEntries.Bytes.end(), entries[r].Bytes.begin(), entries[r].Bytes.end());
    count += entryCounts[r];
    position += kRestraintEntryWords * entryCounts[r];
  }
  const int32_t made = before.back();
  n.NewKinds.insert(n.NewKinds.end(), static_cast<size_t>(made), -level);
  gLoad.ModeNodeCount = from + made;
  n.HighestLevel = level;
}

void RunStage(ModeNumbering& n, int32_t level, bool uniform, int32_t& count, int32_t& position) {
  // The range version has no selection by level or p-code, so a level-by-level stage takes the
  // serial loop below whatever the model size.
  if (uniform && RangeCount(gModel.HighestElement, 8192) > 1) {
    RunUniformStageInRanges(n, level, count, position);
    return;
  }
  const int32_t H = gModel.HighestNode, E = gModel.HighestElement, F = n.FaceCount;
  const NumberingArrays& a = gNumbering;
  n.EdgeMode.assign(static_cast<size_t>(H) + 1, 0);
  const int32_t faceModes = level - 2;
  n.FaceMode.assign(static_cast<size_t>(std::max(faceModes, 0)) * static_cast<size_t>(F), 0);
  for (int32_t e = 1; e <= E; ++e) {
    int32_t* r = Record(n, e);
    if (!uniform && r[kLevelWord] != level) continue;
    if (!IsTetra(e)) continue;  // other elements keep zero lists
    int32_t* list = r + ListStart(level);
    std::fill_n(list, ListLength(level), 0);
    for (int32_t i = 1; i <= 6; ++i) {
      const int32_t m = a.TetraNodes(4 + i, e);
      // In a level-by-level stage an edge takes part when its own code equals the level. An
      // element at level 4 whose mid-side node has code 3 keeps 0 in that place of its level 4
      // list.
      if (m == 0 || (!uniform && PCodeOf(m) != level)) continue;
      // The first element to reach the edge fills this word and later ones copy it, which gives
      // neighbours the same mode node. The map is cleared at each stage, so another level creates
      // another node.
      int32_t& mode = n.EdgeMode[static_cast<size_t>(m)];
      if (mode == 0) {
        mode = NewModeNode(n, level);
        if (MarkedRestrained(m)) WriteEdgeModeRestraints(mode, m, count, gUnits.ModeConstraintSlot, position);
      }
      list[i - 1] = mode;
    }
    for (int32_t j = 1; j <= 4; ++j) {
      const int32_t f = a.ElementFaces(j, e);
      if (f == 0 || (!uniform && PCodeOf(f) != kFaceCodeBase + level)) continue;
      for (int32_t i = 1; i <= faceModes; ++i) {
        // The map is laid out mode by mode, F faces at a time. With H = 100 and F = 50, mode 2 of
        // face 103 is at 1 * 50 + 2 = 52.
        int32_t& mode = n.FaceMode[static_cast<size_t>(i - 1) * F + static_cast<size_t>(f - H - 1)];
        if (mode == 0) {
          mode = NewModeNode(n, level);
          int32_t faces = F;
          WriteFaceModeRestraints(mode, f, faces, count, gUnits.ModeConstraintSlot, position);
        }
        // At level 5 a face has 3 words, so mode 2 of face 3 goes to 6 + 3 * 2 + 2 - 1 = 13.
        list[6 + faceModes * (j - 1) + i - 1] = mode;
      }
    }
    for (int32_t i = 1; i <= InteriorModes(level); ++i) list[6 + 4 * faceModes + i - 1] = NewModeNode(n, level);
  }
  n.HighestLevel = level;
}

// Writes what the stages gathered. The zero behind the last restraint entry is the force count, so
// .CTR states no forces until WriteModeForces replaces it; with 2 entries it lies at byte 4 + 48 =
// 52. On a resumed pass count includes the entries already in the file, and the new block begins
// behind them.
void Finish(ModeNumbering& n, int32_t count) {
  WriteRawBytes(gUnits.ModeListSlot, n.List.data(), 0, 4 * static_cast<int64_t>(n.List.size()));
  if (!n.NewKinds.empty())
    WriteRawBytes(gUnits.ModeNodeSlot, n.NewKinds.data(), 8 + 4 * int64_t{n.KindsFrom},
                  4 * static_cast<int64_t>(n.NewKinds.size()));
  const int32_t head[2] = {gLoad.ModeNodeCount, n.HighestLevel};
  WriteRawBytes(gUnits.ModeNodeSlot, head, 0, 8);
  const int32_t slot = gUnits.ModeConstraintSlot;
  if (!gEntries.Bytes.empty())
    WriteRawBytes(slot, gEntries.Bytes.data(), 4 * gEntries.FirstPosition, static_cast<int64_t>(gEntries.Bytes.size()));
  gEntries = RestraintEntries{};
  WriteRawBytes(slot, &count, 0, 4);
  const int32_t noForces = 0;
  WriteRawBytes(slot, &noForces, 4 + 24 * int64_t{count}, 4);
  gPass.ModeRestraintCount = count;
}

void OpenModeFiles() {
  OpenModeFile(".LST", gUnits.ModeListSlot);
  OpenModeFile(".PSD", gUnits.ModeNodeSlot);
  OpenModeFile(".CTR", gUnits.ModeConstraintSlot);
  gEntries = RestraintEntries{};
  // Set before the callers test the order, so a pass of order below 2 returns with a count that
  // includes no mode nodes.
  gLoad.ModeNodeCount = gModel.HighestNode;
  gPass.ModeRestraintCount = 0;
}

// The values a resumed pass takes from the files, checked against them.
int32_t ResumedModeNodeCount() {
  const int32_t slot = gUnits.ModeNodeSlot;
  const int64_t size = RawFileSize(slot);
  const int32_t v = ReadWord(slot, 0);
  // Two head words are followed by one kind per node, so 48 bytes hold kinds for at most 10 nodes.
  // The pass numbers on from this count, so it has to agree with both the file and the model.
  const int64_t most = size >= 8 ? (size - 8) / 4 : -1;
  if (size < 8 || v < gModel.HighestNode || v > most) {
    StopOnResumedValue(slot, "gives " + std::to_string(v) + " nodes with mode nodes in a file of " +
                                 std::to_string(size) + " bytes; the model has " + std::to_string(gModel.HighestNode) +
                                 " nodes");
  }
  return v;
}

int32_t ResumedRestraintCount() {
  const int32_t slot = gUnits.ModeConstraintSlot;
  const int64_t size = RawFileSize(slot);
  const int32_t v = ReadWord(slot, 0);
  // One count word, then 24 bytes per entry: 52 bytes have room for 2. New entries are placed by
  // this count.
  const int64_t most = size >= 4 ? (size - 4) / 24 : -1;
  if (size < 4 || v < 0 || v > most) {
    StopOnResumedValue(
        slot, "gives " + std::to_string(v) + " restraint entries in a file of " + std::to_string(size) + " bytes");
  }
  return v;
}

// LoadList fills missing records with zeros, which would look like elements of level 0 that no
// stage selects. The size is tested first, so a file that is too short is reported as such.
void CheckResumedList(const ModeNumbering& n) {
  const int32_t slot = gUnits.ModeListSlot;
  const int64_t size = RawFileSize(slot);
  const int64_t need = 4 * static_cast<int64_t>(n.List.size());
  if (size < need) {
    StopOnResumedValue(slot, "holds " + std::to_string(size) + " bytes; the mode lists of " +
                                 std::to_string(gModel.HighestElement) + " elements need " + std::to_string(need));
  }
  for (int32_t e = 1; e <= gModel.HighestElement; ++e) {
    const int32_t level = n.List[static_cast<size_t>(kListWords) * static_cast<size_t>(e - 1)];
    if (level < kSetUpLevel || level > kLastModeLevel) {
      StopOnResumedValue(
          slot, "gives element " + std::to_string(e) + " the level " + std::to_string(level) + "; levels are 2 to 5");
    }
  }
}

}  // namespace

// Outside a p-adaptive pass pOrder stays as it came and both pass settings are cleared. Otherwise
// the codes may be replaced by the node orders of .NOD, and a pass option of -2 with the raise
// option at 1 also lifts them by one: with a highest order of 5, code 3 becomes 4 and 5 stays.
void ReadPAdaptiveOptions(int32_t& pOrder, int32_t& nodeCount) {
  gPass.AdaptivePass = 0;
  gPass.NodePOrdersUsed = 0;
  if (gPass.AdaptiveState != kPAdaptivePassState) return;
  pOrder = gPass.PassPOrder;
  gPass.AdaptivePassLimit = ReadMasInt(kAdaptivePassLimitOption);
  gPass.AdaptiveFraction = static_cast<double>(ReadMasReal(kAdaptivePercentOption)) / 100.0;
  gPass.AdaptivePass = ReadMasInt(kAdaptivePassOption);
  const int32_t raise = ReadMasInt(kRaiseNodeOrdersOption);
  const bool raising = gPass.AdaptivePass == -2 && raise == 1;
  if (gPass.AdaptivePass > 0 || raising) gPass.NodePOrdersUsed = 1;
  // A pass beyond the ceiling counts as no pass, so the flag set just above is withdrawn before it
  // can make the loop below read .NOD.
  if (gPass.AdaptivePass > ReadMasInt(kAdaptivePassCeilingOption)) {
    gPass.AdaptivePass = 0;
    gPass.NodePOrdersUsed = 0;
  }
  Array1<int32_t>& codes = gNumbering.EntryPCodes;
  const int32_t n = std::min<int64_t>({nodeCount, gModel.HighestNode, codes.size()});
  if (gPass.NodePOrdersUsed == 1) {
    const int32_t highest = gStart.POrder;
    for (int32_t i = 1; i <= n; ++i) {
      if (gModel.NodeExists(i) == 0) continue;
      const int32_t order = ReadStoreInt(kStoreNOD, i, NodeStore::kPolynomialOrder);
      // A value of 20 or more would read as a face code.
      if (order < 0 || order > highest) {
        StopWithText(".NOD record " + std::to_string(i) + " gives node " + std::to_string(i) + " the p-order " +
                     std::to_string(order) + " in field 10; orders are 0 to " + std::to_string(highest));
      }
      codes(i) = order;
    }
  }
  if (raising) {
    for (int32_t i = 1; i <= n; ++i) {
      const int32_t c = codes(i);
      if (c > 0 && c < kFaceCodeBase && c < gPass.HighestPOrder) codes(i) = c + 1;
    }
  }
  // A value such as -2 has been used up by now. With 0, NumberModeNodesByLevel starts from the
  // set-up level.
  if (gPass.AdaptivePass < 0) gPass.AdaptivePass = 0;
}

void NumberModeNodesByLevel(int32_t& faceCount) {
  OpenModeFiles();
  if (gPass.PassPOrder < 2) return;
  ModeNumbering n;
  n.FaceCount = faceCount;
  WriteNodeKinds();
  const int32_t pass = gPass.AdaptivePass;
  // Decides where the pass begins. Below 1 the lists are left alone, 2 to 4 resume at level s + 1,
  // and other values set the records up afresh. In a p-adaptive pass, order 2 with pass 1 gives 2
  // - 2 + 1 + 1 = 2 and so level 3; order 3 with pass 1 gives 3 and so level 4; pass 0 gives 1.
  const int32_t s =
      (pass > 0 ? gPass.PassPOrder - 2 + pass : pass) + (gPass.AdaptiveState == kPAdaptivePassState ? 1 : 0);
  if (s < 1) return;
  LoadList(n);
  int32_t count = 0, position = 1;
  int32_t level = 0;
  if (s >= 2 && s <= 4) {
    CheckResumedList(n);
    gLoad.ModeNodeCount = ResumedModeNodeCount();
    level = s + 1;
    // Level 3 begins the restraint entries anew at word 1. A higher level adds behind the old
    // ones: with 2 in the file, the next goes to word 1 + 6 * 2 = 13.
    if (level > kFirstModeLevel) {
      count = ResumedRestraintCount();
      position = 1 + kRestraintEntryWords * count;
    }
  } else {
    SetRecordHeads(n, kSetUpLevel, true);
    gLoad.ModeNodeCount = gModel.HighestNode;
    n.HighestLevel = kSetUpLevel;
    if (gPass.PassPOrder >= kFirstModeLevel) {
      for (int32_t e = 1; e <= gModel.HighestElement; ++e) Record(n, e)[kLevelWord] = kFirstModeLevel;
      level = kFirstModeLevel;
    }
  }
  n.KindsFrom = gLoad.ModeNodeCount;
  while (level != 0) {
    if (level == kFirstModeLevel) {
      count = 0;
      position = 1;
    }
    RunStage(n, level, false, count, position);
    // Started afresh with order 4, the loop runs level 3, raises every record to 4, runs level 4
    // and ends.
    if (gPass.PassPOrder > level && level < kLastModeLevel) {
      for (int32_t e = 1; e <= gModel.HighestElement; ++e) Record(n, e)[kLevelWord] = level + 1;
      level += 1;
    } else {
      level = 0;
    }
  }
  Finish(n, count);
}

void NumberModeNodesUniform(int32_t& faceCount) {
  OpenModeFiles();
  const int32_t H = gModel.HighestNode, E = gModel.HighestElement, F = faceCount;
  int32_t lastTetra = 0;
  for (int32_t e = E; e >= 1 && lastTetra == 0; --e)
    if (IsTetra(e)) lastTetra = e;
  // Interior entries lie behind the nodes and faces. The last tetrahedron speaks for all of them,
  // and a code of 34 gives order 4. Without tetrahedra the order is 0 and no stage runs.
  const int32_t order = lastTetra == 0 ? 0 : PCodeOf(int64_t{H} + F + lastTetra) - 30;
  if (gPass.PassPOrder < 2) return;
  ModeNumbering n;
  n.FaceCount = F;
  WriteNodeKinds();
  LoadList(n);
  SetRecordHeads(n, order, false);
  gLoad.ModeNodeCount = H;
  n.KindsFrom = H;
  int32_t count = 0, position = 1;
  for (int32_t level = kFirstModeLevel; level <= std::min(order, kLastModeLevel); ++level)
    RunStage(n, level, true, count, position);
  n.HighestLevel = order;
  Finish(n, count);
}

// A mode node on an edge is held in the directions in which the mid-side node is held. Digit 1 is
// the units digit, so code 101 gives entries for DOFs 1 and 3. The slot argument has no name
// because entries are gathered in memory until Finish.
void WriteEdgeModeRestraints(int32_t modeNode, int32_t midSideNode, int32_t& count, int32_t, int32_t& position) {
  const int32_t r = dof::RestraintRecordOf(midSideNode);
  if (r == 0) return;
  const int32_t code = gModel.RestraintRecords(2, r), system = gModel.RestraintRecords(3, r);
  for (int32_t k = 1; k <= 3; ++k)
    if (GetDecimalDigit(code, k) > 0)
      AppendRestraintEntry(modeNode, k, RestraintValue(r, k), system, midSideNode, count, position);
}

// A direction is restrained when all three corners restrain it: codes 111, 110 and 10 share digit
// 2 alone and give one entry, for DOF 2. Value, system and node are taken from the first corner.
// Callers need no test of their own, since a corner without a restraint ends the method before
// anything is added.
void WriteFaceModeRestraints(int32_t modeNode, int32_t face, int32_t, int32_t& count, int32_t, int32_t& position) {
  // A face has four words in the flat table, its corners in the last three. With H = 100, face 102
  // has row 4 and its corners in words 6 to 8, counted from 1.
  const int64_t row = 4 * (int64_t{face} - gModel.HighestNode - 1);
  const Array1<int32_t>& table = gNumbering.FaceTable.flat();
  if (row < 0 || row + 4 > table.size()) return;
  int32_t record[3] = {};
  for (int32_t i = 0; i < 3; ++i) {
    record[i] = dof::RestraintRecordOf(table(row + 2 + i));
    if (record[i] == 0 || gModel.RestraintRecords(2, record[i]) == 0) return;
  }
  const int32_t a = table(row + 2);
  for (int32_t k = 1; k <= 3; ++k) {
    bool all = true;
    for (int32_t r : record) all = all && GetDecimalDigit(gModel.RestraintRecords(2, r), k) > 0;
    if (all)
      AppendRestraintEntry(modeNode, k, RestraintValue(record[0], k), gModel.RestraintRecords(3, record[0]), a, count,
                           position);
  }
}

void GatherNodalForces(double* loadVector, int32_t& nodeCount) {
  Array1<double>& forces = gLoad.ModeNodeForces;
  const ModelArrays& m = gModel;
  const int64_t n = std::min<int64_t>({nodeCount, m.HighestNode, (forces.size() - 1) / 3, m.NodeExists.size()});
  const int64_t equations = gWork.LoadVector.data() == loadVector ? gWork.LoadVector.size() : gStart.RestrainedIdBase;
  for (int64_t i = 1; i <= n; ++i) {
    if (m.NodeExists(i) == 0) continue;
    for (int32_t k = 1; k <= 3; ++k) {
      const int32_t e = gNumbering.EquationNumbers(k, i);
      // Numbers above RestrainedIdBase belong to kept restrained DOFs, and zero or negative ones
      // have no place in the load vector. For these DOFs forces keeps what it held.
      if (e >= 1 && e <= gStart.RestrainedIdBase && e <= equations) forces(3 * (i - 1) + k) = loadVector[e - 1];
    }
  }
}

void WriteModeForces() {
  const int32_t slot = gUnits.ModeConstraintSlot;
  if (slot == 0) return;
  const Array1<double>& forces = gLoad.ModeNodeForces;
  const int64_t n = std::min<int64_t>(gLoad.ModeNodeCount, (forces.size() - 1) / 3);
  std::vector<uint8_t> bytes(4, 0);
  int32_t q = 0;
  for (int64_t i = 1; i <= n; ++i) {
    for (int32_t k = 1; k <= 3; ++k) {
      const double v = forces(3 * (i - 1) + k);
      // The negated form also leaves out a NaN, which fails both comparisons.
      if (!(v > kForceFloor || v < -kForceFloor)) continue;
      uint8_t entry[16];
      const int32_t head[2] = {static_cast<int32_t>(i), k};
      std::memcpy(entry, head, 8);
      std::memcpy(entry + 8, &v, 8);
      bytes.insert(bytes.end(), entry, entry + 16);
      q += 1;
    }
  }
  std::memcpy(bytes.data(), &q, 4);
  // Begins on the zero that Finish left, so ModeRestraintCount must come from the same numbering.
  // With 2 restraints the force count goes to byte 52 and the first 16-byte force entry to byte
  // 56.
  WriteRawBytes(slot, bytes.data(), 4 + 24 * int64_t{gPass.ModeRestraintCount}, static_cast<int64_t>(bytes.size()));
}

}  // namespace tava
