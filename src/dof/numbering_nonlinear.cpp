// Equation numbering of nonlinear passes: every node's status word rebuilt
// from its restraint record and time curves, the time curves that prescribed
// displacements use, the counts of the load header file, the equations node
// by node (restrained DOFs kept for the solver with negative numbers, the
// extra nodes of .SL1 last), and the per-curve records of prescribed values
// appended to .LDT. Degree-of-freedom layer: reads the run state, .MAS, .DSP
// and .ICT; writes EquationNumbers, gNonlinearCounts, "***ERROR" lines of the
// report and the .LDT records; calls the coupled-set routines and the report.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "dof/dof.h"
#include "dof/dof_common.h"
#include "report/report.h"
#include "report/report_format.h"
#include "run/run_options.h"
#include "store/store_contents.h"

namespace tava {
namespace {

// Below this size a restraint value is no prescribed displacement.
constexpr double kPrescribedValueFloor = 1.0E-7f;
constexpr int32_t kAllDofs = 111111;
constexpr int32_t kDofLimit = 6;
constexpr int32_t kTimeCurveLimit = 100;
// Set 1 and the four extra sets that a .DSP record holds.
constexpr int32_t kRestraintSetLimit = 5;

// The EquationNumbers slot of each NonlinearDofStatusCode digit: the sign of
// the next equation (0: no equation), and whether it counts in
// KeptRestraintCount.
struct NonlinearSlotRule {
  int32_t Sign;
  int32_t Kept;
};
constexpr NonlinearSlotRule kNonlinearSlotRules[10] = {
    {0, 0},   // 0 no DOF
    {+1, 0},  // 1 free
    {0, 0},   // 2 fixed
    {-1, 1},  // 3 restraint kept
    {-1, 0},  // 4 prescribed by a time curve
    {+1, 0},  // 5 SOLIDPZ potential
    {+1, 0},  // 6 local triad holding fixed DOFs
    {-1, 1},  // 7 local triad holding a kept restraint
    {+1, 0},  // 8 local triad holding a curve-prescribed DOF
    {0, 0},   // 9 not produced in these passes
};

void WriteErrorLine(std::string_view editList, std::initializer_list<ReportValue> values) {
  if (gUnits.ReportOpen != 0) WriteReportLines(gUnits.ReportUnit, editList, values);
}

// The restraint of one node as the status rules read it: code, coordinate
// system, values and the time curves of each set (read on first need).
struct NodeRestraint {
  int32_t Node = 0, Code = 0, System = 0;
  bool Extra = false;  // an extra node of .SL1: one curve per DOF, no sets
  double Values[kDofLimit + 1] = {};
  int32_t SetCount = 0;  // 0 until the curves are read
  int32_t Curves[kRestraintSetLimit][kDofLimit + 1] = {};
};

// The curves of set 1 and of every extra set of a .DSP record, in one run of
// fields from the first set's curve of DOF 1.
void ReadRestraintCurves(NodeRestraint& r) {
  using namespace RestraintStore;
  const int32_t extra = std::min(ReadExtraRestraintSetCount(r.Node), kRestraintSetLimit - 1);
  const int32_t last = extra > 0 ? ExtraCurveField(extra, kDofLimit) : CurveField(kDofLimit);
  std::vector<int32_t> run(static_cast<size_t>(last - CurveField(1) + 1));
  ReadStoreInts(kStoreDSP, r.Node, CurveField(1), static_cast<int32_t>(run.size()), run.data());
  auto at = [&](int32_t field) { return run[static_cast<size_t>(field - CurveField(1))]; };
  for (int32_t k = 1; k <= kDofLimit; ++k) {
    r.Curves[0][k] = at(CurveField(k));
    for (int32_t a = 1; a <= extra; ++a) r.Curves[a][k] = at(ExtraCurveField(a, k));
  }
  r.SetCount = 1 + extra;
}

// Marks every curve of DOF k in CurveUsedTable; true when one was there. A
// number outside 1 .. 100 gets an error line and counts as no curve.
bool MarkDofCurves(NodeRestraint& r, int32_t k) {
  if (r.SetCount == 0) ReadRestraintCurves(r);
  int32_t* used = gNonlinearCounts.CurveUsedTable;
  bool any = false;
  for (int32_t s = 0; s < r.SetCount; ++s) {
    const int32_t c = r.Curves[s][k];
    if (c == 0) continue;
    if (c < 1 || c > kTimeCurveLimit) {
      if (r.Extra)
        WriteErrorLine("( '***ERROR Extra node' I9 ', DOF' I2 ': time curve' I11 ' is not 1 to 100; taken as no curve' )",
                       {r.Node, k, c});
      else
        WriteErrorLine(
            "( '***ERROR Node' I9 ', DOF' I2 ', restraint set' I2 ': time curve' I11 ' is not 1 to 100; taken as no curve' )",
            {r.Node, k, s + 1, c});
      continue;
    }
    used[c] = c;
    any = true;
  }
  return any;
}

// Status 2, 3 or 4 for each DOF of the word that is free and restrained by
// the code, with the counters each status moves (kept: the keep flag's code).
void SetRestrainedStatuses(NodeRestraint& r, int32_t& w, int32_t kept, int32_t dofs,
                           int32_t& prescribedEquationCount) {
  NonlinearNumberingCounts& nl = gNonlinearCounts;
  const bool local = r.System >= 1;
  for (int32_t k = 1; k <= dofs; ++k) {
    if (GetDecimalDigit(w, k) != kNonlinearFree || GetDecimalDigit(r.Code, k) <= 0) continue;
    const bool keptDof = GetDecimalDigit(kept, k) != 0;
    const double v = std::fabs(r.Values[k]);
    int32_t status = 0;
    if (v >= kPrescribedValueFloor) {
      if (MarkDofCurves(r, k)) {
        status = keptDof ? kNonlinearKept : kNonlinearPrescribed;
        if (local) {
          nl.LocalSystemRestraintCount += 1;
          nl.LocalSystemCurveCount += 1;
        } else {
          nl.PrescribedValueCount += 1;
        }
      } else {
        // A value that no set puts on a time curve is restrained at 0, so
        // that no slot is left without its counter.
        WriteErrorLine(r.Extra ? "( '***ERROR Extra node' I9 ', DOF' I2 ': prescribed value' 1PE13.5 "
                                 "' has no time curve; the DOF is restrained at 0' )"
                               : "( '***ERROR Node' I9 ', DOF' I2 ': prescribed value' 1PE13.5 "
                                 "' has no time curve; the DOF is restrained at 0' )",
                       {r.Node, k, r.Values[k]});
      }
    }
    if (status == 0) {
      if (!keptDof) {
        status = kNonlinearFixed;
      } else {
        status = kNonlinearKept;
        if (local) {
          nl.LocalSystemRestraintCount += 1;
        } else {
          nl.PrescribedValueCount += 1;
          prescribedEquationCount += 1;
        }
      }
    }
    w = SetDecimalDigit(w, k, status);
  }
}

// One triad (three digits) of a node restrained in a local system: a 3 or 4
// carries the whole triad to 7 or 8; otherwise a 2 carries it to 6.
int32_t LocalSystemTriad(int32_t t) {
  int32_t d[4] = {0, t % 10, t / 10 % 10, t / 100 % 10};
  int32_t to = 0;
  for (int32_t k = 1; k <= 3 && to == 0; ++k)
    if (d[k] == kNonlinearKept || d[k] == kNonlinearPrescribed) to = d[k] + 4;
  if (to == 0 && (d[1] == kNonlinearFixed || d[2] == kNonlinearFixed || d[3] == kNonlinearFixed)) {
    to = kNonlinearLocalFixed;
    for (int32_t k = 1; k <= 3; ++k)
      if (d[k] != 0) gNonlinearCounts.LocalSystemRestraintCount += 1;
  }
  if (to == 0) return t;
  for (int32_t k = 1; k <= 3; ++k)
    if (d[k] != 0) d[k] = to;
  return d[1] + 10 * d[2] + 100 * d[3];
}

int32_t LocalSystemWord(int32_t w) {
  return LocalSystemTriad(w % 1000) + 1000 * LocalSystemTriad(w / 1000 % 1000) + w / 1000000 * 1000000;
}

// The extra nodes of .SL1 in record order, each checked against the model.
int64_t ExtraRecordCount() {
  const ModelArrays& m = gModel;
  return std::min<int64_t>(std::max(m.ExtraNodeCount, 0), m.ExtraNodeRecords.size());
}

const ExtraNodeRecord& ExtraRecord(int64_t i) {
  const ExtraNodeRecord& x = gModel.ExtraNodeRecords(i);
  if (x.Node != 0 && !dof::NodeInModel(x.Node))
    StopWithText("extra node record " + std::to_string(i) + " names node " + std::to_string(x.Node) +
                 "; nodes are 1 to " + std::to_string(gModel.HighestNode));
  return x;
}

// The node numbers of the extra nodes.
class ExtraNodeMarks {
 public:
  ExtraNodeMarks() {
    if (ExtraRecordCount() == 0) return;
    marks_.assign(static_cast<size_t>(gModel.HighestNode) + 1, 0);
    for (int64_t i = 1; i <= ExtraRecordCount(); ++i) {
      const ExtraNodeRecord& x = ExtraRecord(i);
      if (x.Node != 0) marks_[static_cast<size_t>(x.Node)] = 1;
    }
  }
  bool Holds(int32_t node) const { return !marks_.empty() && marks_[static_cast<size_t>(node)] != 0; }

 private:
  std::vector<uint8_t> marks_;  // per node 1 .. HighestNode; empty without extra nodes
};

// How many positions of a node order ahead a word is fetched.
constexpr int32_t kFetchAhead = 16;

// The equations a word gives: one per digit of a signed slot.
int32_t EquationsOfWord(int32_t word) {
  int32_t count = 0;
  for (int32_t k = 0, rest = word; k < kDofLimit && word >= 1; ++k, rest /= 10)
    count += kNonlinearSlotRules[rest % 10].Sign != 0 ? 1 : 0;
  return count;
}

NodeRestraint RestraintOfExtraNode(const ExtraNodeRecord& x) {
  NodeRestraint r;
  r.Node = x.Node;
  r.Code = -x.DigitCode;
  r.System = x.PassedOn;
  r.Extra = true;
  r.SetCount = 1;
  for (int32_t k = 1; k <= kDofLimit; ++k) {
    r.Values[k] = x.Values[k - 1];
    r.Curves[0][k] = x.DigitWords[k - 1];
  }
  return r;
}

}  // namespace

void NumberNodeEquationsNonlinear(int32_t node, int32_t word, int32_t& equationTotal, int32_t& keptRestraintCount) {
  int32_t* slots = &gNumbering.EquationNumbers(1, node);
  if (word < 1) {
    std::fill_n(slots, kDofLimit, 0);
    return;
  }
  int32_t total = equationTotal, kept = keptRestraintCount;
  int32_t rest = word;  // the digits, units first
  for (int32_t k = 0; k < kDofLimit; ++k, rest /= 10) {
    const NonlinearSlotRule& rule = kNonlinearSlotRules[rest % 10];
    total += rule.Sign != 0 ? 1 : 0;
    slots[k] = rule.Sign * total;
    kept += rule.Kept;
  }
  equationTotal = total;
  keptRestraintCount = kept;
}

void NumberEquationsNonlinear(int32_t& equationTotal, int32_t& prescribedEquationCount,
                              int32_t& keptRestraintCount) {
  const ModelArrays& m = gModel;
  equationTotal = prescribedEquationCount = keptRestraintCount = 0;
  gNonlinearCounts = NonlinearNumberingCounts{};
  const int32_t highest = m.HighestNode;
  Array2<int32_t>& numbers = gNumbering.EquationNumbers;
  if (numbers.columns() < highest)
    StopWithText("EquationNumbers holds " + std::to_string(numbers.columns()) + " nodes; the model has " +
                 std::to_string(highest));
  const bool constraints = dof::StoreFileExists(".ICT");
  Array1<int32_t>& codes = gWork.NodeDofCodes;
  if (codes.size() < highest) codes.Resize(highest, "NodeDofCodes");

  const int32_t keep = ReadMasInt(kSolverFileModeOption) != 0 ? 1 : 0;
  const int32_t dofs = std::clamp(m.DofPerNode, 0, kDofLimit);
  // Extra nodes are numbered after the real nodes, once: the real nodes'
  // steps pass over their numbers.
  const ExtraNodeMarks extra;
  auto realNode = [&](int32_t n) { return dof::NodeInModel(n) && !extra.Holds(n); };

  // The statuses of a node depend on its own restraint alone: they are set
  // in node order, front to back through the arrays.
  for (int32_t n = 1; n <= highest; ++n) {
    if (extra.Holds(n)) continue;
    int32_t w = codes(n);
    const int32_t record = dof::RestraintRecordOf(n);
    if (w <= 0 || record == 0 || m.RestraintRecords(2, record) == 0) continue;
    NodeRestraint r;
    r.Node = n;
    r.Code = m.RestraintRecords(2, record);
    r.System = m.RestraintRecords(3, record);
    // Values of DOFs above DofPerNode are not held: they read as 0.
    const int64_t held = std::min<int64_t>(dofs, m.RestraintValues.rows());
    for (int32_t k = 1; k <= held; ++k) r.Values[k] = m.RestraintValues(k, record);
    SetRestrainedStatuses(r, w, keep * r.Code, kDofLimit, prescribedEquationCount);
    if (r.System >= 1) w = LocalSystemWord(w);
    codes(n) = w;
  }
  if (constraints) ApplyCouplingCodes(keptRestraintCount);

  // The equations in numbering order (NodeOrder when the pass follows it):
  // the first equation of every node from one pass over the order that reads
  // only the words, then the slots node by node, so that the slot table is
  // written front to back whatever the order.
  const bool ordered = gStart.NodeOrderActive == 1;
  const Array1<int32_t>& order = gNumbering.NodeOrder;
  std::vector<int32_t> first(static_cast<size_t>(highest) + 1, -1);  // -1: not numbered
  int32_t total = 0;
  const int64_t orderLength = ordered ? std::min<int64_t>(order.size(), highest) : 0;
  for (int32_t i = 1; i <= highest; ++i) {
    if (i + kFetchAhead <= orderLength) {
      const int32_t ahead = order(i + kFetchAhead);
      if (ahead >= 1 && ahead <= highest) __builtin_prefetch(codes.data() + (ahead - 1));
    }
    const int32_t n = !ordered ? i : i <= order.size() ? order(i) : 0;
    if (!realNode(n)) continue;
    first[static_cast<size_t>(n)] = total;
    total += EquationsOfWord(codes(n));
  }
  for (int32_t n = 1; n <= highest; ++n) {
    int32_t e = first[static_cast<size_t>(n)];
    if (e >= 0)
      NumberNodeEquationsNonlinear(n, codes(n), e, keptRestraintCount);
    else
      std::fill_n(&numbers(1, n), kDofLimit, 0);
  }
  equationTotal = total;
  if (constraints) ShareCoupledEquations();

  for (int64_t i = 1; i <= ExtraRecordCount(); ++i) {
    const ExtraNodeRecord& x = ExtraRecord(i);
    if (x.Node == 0) continue;
    int32_t w = kAllDofs;
    if (x.DigitCode < 0) {
      NodeRestraint r = RestraintOfExtraNode(x);
      SetRestrainedStatuses(r, w, keep * r.Code, dofs, prescribedEquationCount);
      if (r.System >= 1) w = LocalSystemWord(w);
    }
    codes(x.Node) = w;
    NumberNodeEquationsNonlinear(x.Node, w, equationTotal, keptRestraintCount);
  }
  codes.Free();
}

// ------------------------------------------------ prescribed displacements

namespace {

// A node that may take positions in the per-curve records: its code, system,
// values and the curve of each DOF (set 1 of .DSP, or the extra node's own).
struct PrescribedNode {
  int32_t Node = 0, Code = 0, System = 0;
  std::array<float, kDofLimit> Values{};
  std::array<int32_t, kDofLimit> Curves{};
};

std::vector<PrescribedNode> GatherPrescribedNodes(int32_t nodeCount) {
  const ModelArrays& m = gModel;
  std::vector<PrescribedNode> nodes;
  const ExtraNodeMarks extra;
  const int32_t last = std::min(nodeCount, m.HighestNode);
  const int64_t held = std::min<int64_t>(std::clamp(m.DofPerNode, 0, kDofLimit), m.RestraintValues.rows());
  for (int32_t n = 1; n <= last; ++n) {
    const int32_t record = dof::RestraintRecordOf(n);
    if (record == 0 || extra.Holds(n) || m.RestraintRecords(2, record) <= 0) continue;
    PrescribedNode p;
    p.Node = n;
    p.Code = m.RestraintRecords(2, record);
    p.System = m.RestraintRecords(3, record);
    for (int32_t k = 1; k <= held; ++k) p.Values[static_cast<size_t>(k - 1)] = m.RestraintValues(k, record);
    ReadStoreInts(kStoreDSP, n, RestraintStore::CurveField(1), kDofLimit, p.Curves.data());
    nodes.push_back(p);
  }
  const int32_t dofs = std::clamp(m.DofPerNode, 0, kDofLimit);
  for (int64_t i = 1; i <= ExtraRecordCount(); ++i) {
    const ExtraNodeRecord& x = ExtraRecord(i);
    if (x.Node == 0 || x.DigitCode >= 0) continue;
    PrescribedNode p;
    p.Node = x.Node;
    p.Code = -x.DigitCode;
    p.System = x.PassedOn;
    for (int32_t k = 1; k <= dofs; ++k) p.Values[static_cast<size_t>(k - 1)] = static_cast<float>(x.Values[k - 1]);
    for (int32_t k = 1; k <= kDofLimit; ++k) p.Curves[static_cast<size_t>(k - 1)] = x.DigitWords[k - 1];
    nodes.push_back(p);
  }
  return nodes;
}

}  // namespace

void WritePrescribedDisplacements(int32_t& highestNode) {
  const int32_t count = std::max(gNonlinearCounts.PrescribedValueCount, 0);
  const std::vector<PrescribedNode> nodes = GatherPrescribedNodes(highestNode);
  const Array2<int32_t>& numbers = gNumbering.EquationNumbers;
  std::vector<float> values(static_cast<size_t>(count));
  bool countReported = false;
  for (int32_t t = 1; t <= kTimeCurveLimit; ++t) {
    int32_t c = gNonlinearCounts.CurveUsedTable[t];
    if (c == 0) continue;
    std::fill(values.begin(), values.end(), 0.0f);
    int64_t j = 0;
    int32_t headerDone = 0;
    for (const PrescribedNode& p : nodes) {
      if (p.System == 0) {
        for (int32_t k = 1; k <= kDofLimit; ++k) {
          if (numbers(k, p.Node) >= 0 || GetDecimalDigit(p.Code, k) == 0) continue;
          j += 1;
          // A position beyond the count (a coupled DOF on a shared negative
          // equation) is not stored.
          const size_t at = static_cast<size_t>(k - 1);
          if (j <= count && p.Curves[at] == c) values[static_cast<size_t>(j - 1)] = p.Values[at];
        }
      }
      if (gPass.PrintLoadVectors != 0) {
        int32_t node = p.Node;
        PrintPrescribedDisplacements(c, headerDone, p.Values, p.Curves, node);
      }
    }
    if (j != count && !countReported) {
      WriteErrorLine("( '***ERROR Prescribed displacements:' I11 ' restrained DOFs take positions; each per-curve "
                     "record of .LDT holds' I11 ' values' )",
                     {static_cast<int32_t>(std::min<int64_t>(j, INT32_MAX)), count});
      countReported = true;
    }
    WriteUnitRecord(gUnits.LdtUnit, values.data(), int64_t{4} * count);
  }
}

}  // namespace tava
