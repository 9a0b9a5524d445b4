// Equation numbering of every pass but the nonlinear ones: the restraints
// merged into the status words, the node graph's code block, rigid-bar chains
// and coupled sets, then the equations entry by entry in numbering order, and
// the DOFs numbered last. Degree-of-freedom layer: reads the run state and
// the stores, writes EquationNumbers, PrescribedEquations and .MAS (5,10).
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "dof/constraint_store.h"
#include "dof/dof.h"
#include "dof/dof_common.h"
#include "run/parallel.h"
#include "run/run_options.h"

namespace tava {
namespace {

// Turns decimal status words, one digit per DOF with the first DOF in the units place, into
// equation numbers. NumberEquations drives the steps: it clears the number slots, merges the
// restraints into NodeDofCodes, lets the couplings change the words, then numbers the entries
// serially or in worker ranges. Until a DOF is numbered, its slot in EquationNumbers is read as
// the count of modes attached to it, and the number then replaces that count. The steps therefore
// depend on their order, and DOFs put off to the end are numbered in a second walk that still
// finds their counts.
constexpr int32_t kFrequencyKind = 2;
constexpr int32_t kFrequencyRecordedKind = 11;
constexpr int32_t kAllDofs = 111111;
constexpr float kDefaultTolerance = 1.0E-7f;
constexpr int32_t kListedNodesMode = 4;

// The numbering flags of a pass.
struct NumberingFlags {
  int32_t NumberRestrainedDofs = 0;
  int32_t NumberSelectedDofsLast = 0;
  float Tolerance = kDefaultTolerance;
};

NumberingFlags DecideNumberingFlags(int32_t pOrder) {
  NumberingFlags f;
  const int32_t kind = gStart.AnalysisType;
  if (kind == 0 || kind == 3 || kind == 4) {
    f.NumberRestrainedDofs = ReadMasInt(kNodeWeightOption) + ReadMasInt(kSolverFileModeOption) != 0 ? 1 : 0;
  } else if (kind == kFrequencyKind) {
    f.NumberRestrainedDofs = gStart.RenumberPermission == 0 ? 1 : 0;
  }
  const int32_t last = ReadMasInt(kFlaggedDofsLastOption);
  if ((kind == 2 || kind == 3) && (last == 4 || last == 5)) f.NumberSelectedDofsLast = 1;
  if (kind == kFrequencyRecordedKind) {
    f.NumberSelectedDofsLast = 1;
    // The stored option becomes 2 while gStart.AnalysisType stays 11, and SetNodeDofStatus still
    // tests for 11 later in the same pass.
    WriteMasInt(kAnalysisTypeOption, kFrequencyKind);
  }
  if ((kind == 0 || kind == 1 || kind == 2) && pOrder == 0) f.Tolerance = gModel.RestraintTolerance;
  return f;
}

// The entry numbered at position i.
int32_t EntryAt(int32_t i, bool ordered) {
  // A position past the end of NodeOrder gives 0, which the callers skip.
  if (!ordered) return i;
  const Array1<int32_t>& order = gNumbering.NodeOrder;
  return i <= order.size() ? order(i) : 0;
}

bool PartialModel() { return gStart.PartialModelMode == 1; }
int32_t NodePartCode(int32_t node) { return ReadStoreInt(kStoreNOD, node, NodeStore::kNodePartCode); }

// The restraint merge of entry i into its word w; false when the entry is a
// node that does not exist but carries DOFs (the run stops on it).
bool MergeEntry(int32_t i, int32_t& w, const NumberingFlags& f, int32_t pOrder, int32_t pNodeDofCount,
                int32_t faceCount) {
  const ModelArrays& m = gModel;
  // The order of the cases matters: a node outside the part loses its DOFs before its p-code or
  // restraints are looked at. A node on the cut boundary goes to SetNodeDofStatus even without a
  // restraint record, and there it counts as restrained in all six DOFs. An entry above
  // HighestNode without a p-code keeps its word.
  if (PartialModel() && i <= m.HighestNode && NodePartCode(i) == kNodeOutsidePart) {
    w = 0;
  } else if (HasPCode(i, pOrder)) {
    MergePEntry(i, w, pOrder, pNodeDofCount, faceCount, f.NumberSelectedDofsLast, f.NumberRestrainedDofs);
  } else if (i <= m.HighestNode) {
    if (m.NodeExists(i) == 0) {
      if (w != 0) return false;
    } else if (dof::RestraintRecordOf(i) != 0 || (PartialModel() && NodePartCode(i) == kNodeOnCutBoundary)) {
      SetNodeDofStatus(i, w, f.Tolerance, f.NumberSelectedDofsLast, 0, f.NumberRestrainedDofs);
    }
  }
  return true;
}

// Entries first .. last merged on worker threads, nodes before faces and
// interiors (whose words read their corners' merged words), each range's
// face-constraint pairs kept apart and added in entry order. Returns the
// first entry that stops the run (0 for none); the entries after it in the
// ranges are merged too, which the stop makes of no account.
int32_t MergeRestraintsInRanges(int32_t first, int32_t last, const NumberingFlags& f, int32_t pOrder,
                                int32_t pNodeDofCount, int32_t faceCount) {
  constexpr int64_t kMinEntries = 8192;
  const int64_t count = int64_t{last} - first + 1;
  const int32_t ranges = RangeCount(count, kMinEntries);
  std::vector<std::vector<int32_t>> pairs(static_cast<size_t>(ranges));
  std::vector<int32_t> stops(static_cast<size_t>(ranges), 0);
  int32_t* codes = gWork.NodeDofCodes.data();
  ForEachRange(count, kMinEntries, [&](int64_t a, int64_t b, int32_t worker) {
    CollectFacePairsInto(&pairs[static_cast<size_t>(worker)]);
    for (int64_t k = a; k <= b; ++k) {
      const int32_t i = first + static_cast<int32_t>(k) - 1;
      int32_t w = codes[i - 1];
      if (!MergeEntry(i, w, f, pOrder, pNodeDofCount, faceCount)) {
        stops[static_cast<size_t>(worker)] = i;
        break;
      }
      codes[i - 1] = w;
    }
    CollectFacePairsInto(nullptr);
  });
  // Each range breaks off at its first failing entry and the ranges are searched in ascending
  // order, so the entry reported is the lowest one, as in the serial loop.
  for (size_t r = 0; r < stops.size(); ++r) {
    if (stops[r] != 0) return stops[r];
    AddFacePairs(pairs[r]);
  }
  return 0;
}

// The restraint merge of every entry; a node that does not exist but carries
// DOFs stops the run. Without the record-store reads of partial models and
// of DOFs numbered last, the entries are merged on worker threads.
void MergeRestraints(int32_t entryCount, const NumberingFlags& f, int32_t pOrder, int32_t pNodeDofCount,
                     int32_t faceCount) {
  Array1<int32_t>& codes = gWork.NodeDofCodes;
  const bool storeReads = PartialModel() || f.NumberSelectedDofsLast != 0;
  if (!storeReads && WorkerThreadCount() > 1) {
    const int32_t nodes = std::min(entryCount, gModel.HighestNode);
    int32_t stop = MergeRestraintsInRanges(1, nodes, f, pOrder, pNodeDofCount, faceCount);
    if (stop == 0 && entryCount > nodes)
      stop = MergeRestraintsInRanges(nodes + 1, entryCount, f, pOrder, pNodeDofCount, faceCount);
    if (stop != 0) StopWithMessage(kUndefinedNodeDofsMessage, {static_cast<float>(stop)});
    return;
  }
  for (int32_t i = 1; i <= entryCount; ++i) {
    int32_t w = codes(i);
    if (!MergeEntry(i, w, f, pOrder, pNodeDofCount, faceCount))
      StopWithMessage(kUndefinedNodeDofsMessage, {static_cast<float>(i)});
    codes(i) = w;
  }
}

// The DOF-code block of .GP1: the merged words, marked nodes restrained.
void WriteNodeGraphCodes() {
  const ModelArrays& m = gModel;
  const int32_t n = m.HighestNode;
  Array1<int32_t>& side = gWork.SideFileDofCodes;
  side.Allocate(n, "SideFileDofCodes");
  // The marked nodes are restrained in this copy alone; the words in NodeDofCodes go on to the
  // numbering without that change.
  for (int32_t i = 1; i <= n; ++i) side(i) = gWork.NodeDofCodes(i);
  if (m.MarkedNodesOn == 1) {
    const int64_t marked = std::min<int64_t>({n, m.MarkedNodeCount, m.MarkedNodeFlags.size()});
    const int32_t dofs = std::min(m.DofPerNode, 6);
    for (int64_t i = 1; i <= marked; ++i) {
      if (m.MarkedNodeFlags(i) != 1) continue;
      for (int32_t k = 1; k <= dofs; ++k)
        if (GetDecimalDigit(side(i), k) != 0) side(i) = SetDecimalDigit(side(i), k, kDofRestrained);
    }
  }
  if (dof::StoreFileExists(".ICT")) {
    const int32_t highest = GetHighestRecordKey(kStoreICT);
    // These equations are read for checking and add nothing to the block. A term with node 0
    // passes, while a node outside the model stops the run.
    for (int32_t r = 2; r <= highest; r += 2) {
      dof::ConstraintEquation eq;
      if (!dof::ReadConstraintEquation(r, eq)) continue;
      for (int32_t j = 1; j <= eq.Count; ++j) dof::RequireNode(kEquationNodeRangeMessage, eq.Terms[j].Node);
    }
  }
  // The block lies behind another of the same length: with 1000 nodes it starts at byte 4000 and
  // is 4000 bytes long.
  if (gUnits.NodeGraphOpen != 0) WriteRawBytes(gUnits.NodeGraphSlot, side.data(), 4 * int64_t{n}, 4 * int64_t{n});
  side.Free();
  CloseNodeGraphFile();
}

// The DOFs of status 6 after every other DOF; returns how many were numbered.
int32_t NumberSelectedDofsLast(int32_t entryCount, bool ordered, int32_t& equationTotal) {
  const int32_t dofs = std::min(gModel.DofPerNode, 6);
  int32_t count = 0;
  Array2<int32_t>& numbers = gNumbering.EquationNumbers;
  for (int32_t i = 1; i <= entryCount; ++i) {
    const int32_t entry = EntryAt(i, ordered);
    if (entry < 1 || entry > entryCount) continue;
    const int32_t w = gWork.NodeDofCodes(entry);
    for (int32_t k = 1; k <= dofs; ++k) {
      if (GetDecimalDigit(w, k) != kDofSelectedLast) continue;
      // NumberNodeEquations has left this slot alone, so it still holds the mode count. With 100
      // equations so far and 2 modes, the DOF becomes 101, the total 103, and the count returned
      // grows by 3.
      const int32_t modes = numbers(k, entry);
      equationTotal += 1;
      numbers(k, entry) = equationTotal;
      equationTotal += modes;
      count += 1 + modes;
    }
  }
  return count;
}

// The statuses of a triad (digits 1-3 of t) under a local restraint system.
int32_t LocalTriad(int32_t t) {
  int32_t d[4] = {0, GetDecimalDigit(t, 1), GetDecimalDigit(t, 2), GetDecimalDigit(t, 3)};
  int32_t lead = 0;
  for (int32_t k = 1; k <= 3 && lead == 0; ++k) {
    // A potential DOF ahead of the first kept or prescribed one leaves the triad as it is. The
    // search ends at that first one, so a potential DOF behind it does not have this effect.
    if (d[k] == kDofPotential) return t;
    if (d[k] == kDofRestrainedKept || d[k] == kDofPrescribed) lead = d[k];
  }
  bool hasThree = false, hasTwo = false, otherThanThree = false, otherThanTwo = false;
  for (int32_t k = 1; k <= 3; ++k) {
    if (d[k] == 0) continue;
    hasThree = hasThree || d[k] == kDofRestrainedKept;
    hasTwo = hasTwo || d[k] == kDofRestrained;
    otherThanThree = otherThanThree || d[k] != kDofRestrainedKept;
    otherThanTwo = otherThanTwo || d[k] != kDofRestrained;
  }
  int32_t to = 0;
  if (lead != 0)
    to = hasThree && otherThanThree ? kDofLocalPrescribed : lead;
  else if (hasTwo && otherThanTwo)
    to = kDofActive;
  if (to == 0) return t;
  for (int32_t k = 1; k <= 3; ++k)
    if (d[k] != 0) d[k] = to;
  return d[1] + 10 * d[2] + 100 * d[3];
}

// The entries numbered one after the other in numbering order.
void NumberEntriesInOrder(int32_t listMode, int32_t entryCount, bool ordered, int32_t restrainedNumbering,
                          int32_t& equationTotal, int32_t& prescribedEquationCount, int32_t& restrainedEquationCount,
                          int32_t& potentialCount) {
  Array2<int32_t>& numbers = gNumbering.EquationNumbers;
  Array1<int32_t>& codes = gWork.NodeDofCodes;
  constexpr int32_t kAhead = 16;  // the slots of an entry this many positions on are fetched early
  for (int32_t i = 1; i <= entryCount; ++i) {
    if (i + kAhead <= entryCount) {
      const int32_t ahead = EntryAt(i + kAhead, ordered);
      // Six slots belong to an entry, hence the factor 6. The bounds are tested first because
      // EntryAt can return 0.
      if (ahead >= 1 && ahead <= entryCount) __builtin_prefetch(numbers.data() + 6 * int64_t{ahead - 1}, 1);
    }
    const int32_t entry = EntryAt(i, ordered);
    if (entry < 1 || entry > entryCount) continue;
    NumberNodeEquations(listMode, gModel.DofPerNode, entry, codes(entry), equationTotal, prescribedEquationCount,
                        restrainedEquationCount, potentialCount, restrainedNumbering);
  }
}

// What numbering an entry adds to the four counts of the numbering.
struct EquationCounts {
  int32_t Equations = 0, Prescribed = 0, Restrained = 0, Potential = 0;
};

// Has to agree case by case with the switch in NumberNodeEquations. A local prescribed DOF adds
// one equation without its modes in both, and a DOF put off to the end adds nothing in both. If
// they differed, the numbers of neighbouring ranges would overlap or leave holes.
void CountEntryEquations(int32_t entry, int32_t w, int32_t restrainedNumbering, EquationCounts& c) {
  const int32_t n = std::min(gModel.DofPerNode, 6);
  const Array2<int32_t>& numbers = gNumbering.EquationNumbers;
  int32_t rest = w;
  for (int32_t k = 1; k <= n; ++k, rest /= 10) {
    const int32_t modes = numbers(k, entry);
    switch (w > 0 ? rest % 10 : GetDecimalDigit(w, k)) {
      case kDofActive:
      case kDofSpringActive:
        c.Equations += 1 + modes;
        break;
      case kDofRestrainedKept:
        if (restrainedNumbering == 1) c.Restrained += 1;
        break;
      case kDofPrescribed:
        c.Equations += 1 + modes;
        c.Prescribed += 1;
        break;
      case kDofPotential:
        c.Potential += 1;
        break;
      case kDofLocalPrescribed:
        c.Equations += 1;
        c.Prescribed += 1;
        break;
      default:
        break;
    }
  }
}

// The same numbering in ranges of the numbering order on worker threads:
// each range's counts first, then each range numbers its entries from the
// counts of the ranges before it. Each entry must come once in the order.
void NumberEntriesInRanges(int32_t entryCount, bool ordered, int32_t restrainedNumbering, int32_t& equationTotal,
                           int32_t& prescribedEquationCount, int32_t& restrainedEquationCount,
                           int32_t& potentialCount) {
  constexpr int64_t kMinEntries = 8192;
  const int32_t ranges = RangeCount(entryCount, kMinEntries);
  std::vector<EquationCounts> counts(static_cast<size_t>(ranges) + 1);
  const int32_t* codes = gWork.NodeDofCodes.data();
  ForEachRange(entryCount, kMinEntries, [&](int64_t a, int64_t b, int32_t worker) {
    EquationCounts c;
    for (int64_t i = a; i <= b; ++i) {
      const int32_t entry = EntryAt(static_cast<int32_t>(i), ordered);
      if (entry >= 1 && entry <= entryCount) CountEntryEquations(entry, codes[entry - 1], restrainedNumbering, c);
    }
    counts[static_cast<size_t>(worker) + 1] = c;
  });
  // Slot 0 takes the totals on entry and slot r + 1 the counts of range r, so the running sum
  // gives the state before each range. Starting from 0, ranges that add 30 and 25 equations begin
  // at 0 and 30, and the last slot ends at 55.
  counts[0] = {equationTotal, prescribedEquationCount, restrainedEquationCount, potentialCount};
  for (size_t r = 1; r < counts.size(); ++r) {
    counts[r].Equations += counts[r - 1].Equations;
    counts[r].Prescribed += counts[r - 1].Prescribed;
    counts[r].Restrained += counts[r - 1].Restrained;
    counts[r].Potential += counts[r - 1].Potential;
  }
  ForEachRange(entryCount, kMinEntries, [&](int64_t a, int64_t b, int32_t worker) {
    EquationCounts c = counts[static_cast<size_t>(worker)];
    int32_t* words = gWork.NodeDofCodes.data();
    for (int64_t i = a; i <= b; ++i) {
      const int32_t entry = EntryAt(static_cast<int32_t>(i), ordered);
      if (entry < 1 || entry > entryCount) continue;
      // A range writes the slots of its own entries and its own stretch of PrescribedEquations, so
      // the threads need no lock. Mode 0 leaves out the step for listed nodes.
      NumberNodeEquations(0, gModel.DofPerNode, entry, words[entry - 1], c.Equations, c.Prescribed, c.Restrained,
                          c.Potential, restrainedNumbering);
    }
  });
  const EquationCounts& end = counts.back();
  equationTotal = end.Equations;
  prescribedEquationCount = end.Prescribed;
  restrainedEquationCount = end.Restrained;
  potentialCount = end.Potential;
}

}  // namespace

void EndPNodeSetup(int32_t&, float) {}

// Fits a node's restraints to the DOFs it has. A restrained digit replaces an active status or
// removes a potential DOF, while absent DOFs stay 0. Then the triads are evened out for a local
// system, and last the DOFs chosen for late numbering are marked. That step has to come last
// because it takes DOFs that are still active after the restraints. Analysis kind 11 skips the
// restraints and goes straight to it.
void SetNodeDofStatus(int32_t node, int32_t& w, float tolerance, int32_t selected, int32_t pCode,
                      int32_t restrainedNumbering) {
  const ModelArrays& m = gModel;
  const int32_t kind = gStart.AnalysisType;
  const int32_t r = dof::RestraintRecordOf(node);
  const int32_t code = r != 0 ? m.RestraintRecords(2, r) : kAllDofs;
  const int32_t system = r != 0 ? m.RestraintRecords(3, r) : 0;
  auto value = [&](int32_t k) -> float {
    return r != 0 && k <= m.RestraintValues.rows() ? m.RestraintValues(k, r) : 0.0f;
  };
  if (kind != kFrequencyRecordedKind && code != 0) {
    // A nonzero digit here means that the DOF may keep a number of its own although it is
    // restrained; with 0 the branch below cannot choose the kept status.
    const int32_t kept = (kind == 0 || kind == 3) && restrainedNumbering == 1 && pCode <= 0 ? code : 0;
    int32_t n = std::min(m.DofPerNode, 6);
    if (m.FourDofMode == 1 && code == 111) n -= 1;
    for (int32_t k = 1; k <= n; ++k) {
      const int32_t digit = GetDecimalDigit(code, k);
      if (digit <= 0) continue;
      // A restraint digit of 5 or more counts as 1: twice it would carry.
      int32_t s = 2 * (digit <= 4 ? digit : 1);
      const float v = std::fabs(value(k));
      // The value decides between the statuses. With a tolerance of 1.0E-7, pCode 0 and prescribed
      // values in use, a value of 0.01 in an analysis of kind 0 becomes prescribed in either
      // branch. A value of 0 becomes kept if the kept digit is set and otherwise leaves s as it
      // is.
      if (GetDecimalDigit(kept, k) == 0) {
        if (v > tolerance && kind != kFrequencyKind && pCode == 0 && m.IgnorePrescribedValues != 1) s = kDofPrescribed;
      } else if (v <= tolerance || m.IgnorePrescribedValues == 1) {
        s = kDofRestrainedKept;
      } else if (pCode == 0) {
        s = kDofPrescribed;
      }
      const int32_t d = GetDecimalDigit(w, k);
      if (d == kDofActive || d == kDofSpringActive)
        w = SetDecimalDigit(w, k, s);
      else if (d == kDofPotential && (s == kDofRestrained || s == kDofRestrainedKept))
        w = SetDecimalDigit(w, k, 0);
    }
    if (m.FourDofMode == 1 && code == 111) w = SetDecimalDigit(w, 4, kDofRestrained);
    if (system != m.ReferenceSystemNumber && m.RestraintSystemsUsed == 0) {
      // Treats the lower and upper three DOFs separately and puts back digits above the sixth
      // unchanged. The word 221112 is split into the triads 112 and 221.
      w = LocalTriad(w % 1000) + 1000 * LocalTriad(w / 1000 % 1000) + w / 1000000 * 1000000;
      if (w == 11 && code % 1000 == 100) w = 33;
    }
  }
  if (selected == 1) {
    int32_t digits = ReadStoreInt(kStoreDSP, node, RestraintStore::kSelectedDofDigits);
    // In kind 11 a node without digits in .DSP has all six DOFs chosen if its kTemperature field
    // is nonzero. These store reads are the reason MergeRestraints stays serial when DOFs are
    // numbered last.
    if (kind == kFrequencyRecordedKind && digits == 0 && ReadStoreInt(kStoreNOD, node, NodeStore::kTemperature) != 0)
      digits = kAllDofs;
    for (int32_t k = 1; k <= 6; ++k) {
      const int32_t d = GetDecimalDigit(w, k);
      if (GetDecimalDigit(digits, k) != 0 && (d == kDofActive || d == kDofSpringActive))
        w = SetDecimalDigit(w, k, kDofSelectedLast);
    }
  }
}

// Numbers one entry, going on from the running totals passed in. A slot holds the mode count on
// entry and the DOF's number on return, so a second call for the same entry would take that number
// for a mode count.
void NumberNodeEquations(int32_t mode, int32_t dofCount, int32_t entry, int32_t& w, int32_t& equationTotal,
                         int32_t& prescribedEquationCount, int32_t& restrainedEquationCount,
                         int32_t& potentialCount, int32_t restrainedNumbering) {
  const int32_t n = std::min(dofCount, 6);
  if (mode == kListedNodesMode) {
    // MarkListedNodes has negated the words of listed nodes. These get their sign back and are
    // numbered now, while the active DOFs of the other nodes are put off to the end.
    if (w < 1) {
      w = -w;
    } else {
      for (int32_t k = 1; k <= n; ++k) {
        const int32_t d = GetDecimalDigit(w, k);
        if (d == kDofActive || d == kDofSpringActive) w = SetDecimalDigit(w, k, kDofSelectedLast);
      }
    }
    // NumberSelectedDofsLast reads the words from NodeDofCodes, so the changed digits have to be
    // stored there.
    gWork.NodeDofCodes(entry) = w;
  }
  Array2<int32_t>& numbers = gNumbering.EquationNumbers;
  Array1<int32_t>& prescribed = gNumbering.PrescribedEquations;
  int32_t rest = w;  // the digits of a word of 1 or more, units first
  for (int32_t k = 1; k <= n; ++k, rest /= 10) {
    int32_t& slot = numbers(k, entry);
    const int32_t modes = slot;
    // Repeated division works for positive words; a word of 0 or less goes through
    // GetDecimalDigit.
    switch (w > 0 ? rest % 10 : GetDecimalDigit(w, k)) {
      case kDofActive:
      case kDofSpringActive:
        slot = equationTotal + 1;
        // The modes take the numbers right behind their DOF. From a total of 10 with 2 modes, the
        // DOF gets 11 and the total becomes 13.
        equationTotal += 1 + modes;
        break;
      case kDofRestrainedKept:
        if (restrainedNumbering == 1) {
          // Kept DOFs are numbered above the base: with a base of 500 the first is 501.
          // GatherNodalForces relies on this to pass over them.
          slot = gStart.RestrainedIdBase + restrainedEquationCount + 1;
          restrainedEquationCount += 1;
        } else {
          slot = 0;
        }
        break;
      case kDofPrescribed:
        slot = equationTotal + 1;
        equationTotal += 1 + modes;
        prescribed(++prescribedEquationCount) = slot;
        break;
      case kDofPotential:
        // Negative numbers, -1, -2 and so on, set the potential DOFs apart from the equations.
        slot = -(potentialCount + 1);
        potentialCount += 1;
        break;
      // The mode count stays in the slot, where NumberSelectedDofsLast picks it up.
      case kDofSelectedLast:
      case 8:
        break;
      case kDofLocalPrescribed:
        slot = equationTotal + 1;
        equationTotal += 1;
        prescribed(++prescribedEquationCount) = slot;
        break;
      default:  // absent, restrained
        slot = 0;
        break;
    }
  }
}

void MarkListedNodes() {
  if (!dof::StoreFileExists(".SUB")) return;
  const int32_t highest = GetHighestRecordKey(kStoreSUB);
  for (int32_t r = 1; r <= highest; ++r) {
    if (ReadStoreInt(kStoreSUB, r, NodeListStore::kInUse) == 0) continue;
    const int32_t n = ReadNodeListCount(r);
    for (int32_t i = 1; i <= n; ++i) {
      const int32_t node = ReadStoreInt(kStoreSUB, r, NodeListStore::NodeField(i));
      if (node == 0) continue;
      // Tested before the node serves as an index into NodeDofCodes; a zero field has been skipped
      // above.
      if (!dof::NodeInModel(node)) dof::StopOnStoreNode(".SUB", r, node);
      gWork.NodeDofCodes(node) = -gWork.NodeDofCodes(node);
    }
  }
}

void NumberEquations(int32_t& pNodeDofCount, int32_t& equationTotal, int32_t& prescribedEquationCount,
                     int32_t& restrainedEquationCount, int32_t& pOrder, int32_t& entryCount,
                     int32_t& nodeAndFaceCount, int32_t& faceCount, int32_t& rbarPairCount, int32_t&) {
  const ModelArrays& m = gModel;
  equationTotal = prescribedEquationCount = restrainedEquationCount = 0;
  int32_t potentialCount = 0;
  pNodeDofCount = 0;
  faceCount = 0;
  const NumberingFlags flags = DecideNumberingFlags(pOrder);
  entryCount = nodeAndFaceCount = m.HighestNode;
  if (pOrder > 0) SetUpPElements(pNodeDofCount, pOrder, entryCount, nodeAndFaceCount, faceCount);
  Array1<int32_t>& codes = gWork.NodeDofCodes;
  // Comes after SetUpPElements, which can raise entryCount above the number of nodes for faces and
  // interiors.
  if (codes.size() < entryCount) codes.Resize(entryCount, "NodeDofCodes");

  Array2<int32_t>& numbers = gNumbering.EquationNumbers;
  const int64_t slots = std::min<int64_t>(6 * int64_t{entryCount}, numbers.flat().size());
  // The numbering reads a slot as a mode count first, so numbers left from an earlier pass would
  // open gaps between equations.
  ForEachRange(slots, 1 << 20, [&](int64_t first, int64_t last, int32_t) {
    std::fill(numbers.data() + (first - 1), numbers.data() + last, 0);
  });
  MergeRestraints(entryCount, flags, pOrder, pNodeDofCount, faceCount);
  if (pOrder > 0) EndPEntryMerge(pOrder, pNodeDofCount);
  // Placed before the couplings change the words, so the graph block shows the restraint merge
  // alone.
  if (gPass.SolverFileMode != 0) WriteNodeGraphCodes();
  if (rbarPairCount > 0) CoupleRotationCodes(rbarPairCount);
  // Kept in a flag because ApplyCouplingCodes here and ShareCoupledEquations after the numbering
  // must both run or both be left out.
  const bool coupledSets = flags.NumberRestrainedDofs == 0 && dof::StoreFileExists(".ICT");
  if (coupledSets) {
    int32_t cleared = 0;
    ApplyCouplingCodes(cleared);
  }
  const int32_t listMode = ReadMasInt(kNodeListMode);
  // Follows the steps that work on single digits, since it flips the sign of whole words. The
  // serial numbering below then removes the sign.
  if (listMode == kListedNodesMode) MarkListedNodes();

  const bool ordered = (pNodeDofCount == 3 && pOrder > 0) || gStart.NodeOrderActive == 1;
  // Each entry once (the identity order or the one built here): the entries
  // can be numbered in ranges.
  const bool distinct = !ordered || gStart.NodeOrderActive == 0;
  if (listMode != kListedNodesMode && distinct && WorkerThreadCount() > 1) {
    NumberEntriesInRanges(entryCount, ordered, flags.NumberRestrainedDofs, equationTotal, prescribedEquationCount,
                          restrainedEquationCount, potentialCount);
  } else {
    NumberEntriesInOrder(listMode, entryCount, ordered, flags.NumberRestrainedDofs, equationTotal,
                         prescribedEquationCount, restrainedEquationCount, potentialCount);
  }
  // Works on finished numbers, so it has to follow the numbering; the pair and chain arrays are
  // released after it.
  if (rbarPairCount > 0) {
    CoupleRotationEquations(rbarPairCount);
    gWork.ChainNodes.Free();
    gWork.PairPending.Free();
    gWork.RbarNodePairs.Free();
  }
  // Raises equationTotal further, so CheckPEquationTotal has to wait until this is done.
  if (flags.NumberSelectedDofsLast == 1)
    WriteMasInt(kFlaggedDofCount, NumberSelectedDofsLast(entryCount, ordered, equationTotal));
  // After the DOFs numbered last, so that the members of a set whose keeper
  // is numbered last share its equation rather than none.
  if (coupledSets) ShareCoupledEquations();
  if (pOrder > 0) CheckPEquationTotal(pOrder, equationTotal);
  // NumberSelectedDofsLast still reads the words, so they are not released before this point.
  codes.Free();
}

}  // namespace tava
