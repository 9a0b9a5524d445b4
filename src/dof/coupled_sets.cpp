// Coupled-DOF sets of the constraint store in the global system. Per DOF the
// sets join into groups (sets that share a node); one member of each group
// keeps its DOF: the member that is never a later member of a set, or when
// there are several or none, the first of them (or of all members) in
// numbering order. The others lose the DOF before the numbering and take the
// keeper's equation after it. Degree-of-freedom layer: reads .ICT and the run
// state, changes NodeDofCodes and EquationNumbers, counts for the caller.
#include <algorithm>
#include <unordered_map>
#include <vector>

#include "dof/constraint_store.h"
#include "dof/dof.h"
#include "dof/dof_common.h"

namespace tava {
namespace {

using dof::CoupledSet;

// The groups of one DOF: every member node once, its group's keeper, and the
// records of the group's sets.
struct CoupledGroup {
  int32_t Keeper = 0;
  std::vector<int32_t> Records;
};

bool AppliedSet(const CoupledSet& set) { return set.DofInRange() && set.System < 1; }

// Numbering position of a node (NodeOrder when the pass follows it).
class NumberingPositions {
 public:
  int64_t Of(int32_t node) {
    if (gStart.NodeOrderActive != 1) return node;
    if (position_.empty()) {
      const Array1<int32_t>& order = gNumbering.NodeOrder;
      position_.assign(static_cast<size_t>(gModel.HighestNode) + 1, INT64_MAX);
      const int64_t n = std::min<int64_t>(order.size(), gModel.HighestNode);
      for (int64_t i = 1; i <= n; ++i)
        if (dof::NodeInModel(order(i))) position_[static_cast<size_t>(order(i))] = i;
    }
    return position_[static_cast<size_t>(node)];
  }

 private:
  std::vector<int64_t> position_;
};

int32_t Find(std::vector<int32_t>& parent, int32_t i) {
  while (parent[static_cast<size_t>(i)] != i) {
    parent[static_cast<size_t>(i)] = parent[static_cast<size_t>(parent[static_cast<size_t>(i)])];
    i = parent[static_cast<size_t>(i)];
  }
  return i;
}

// The groups of DOF k over the applied sets.
std::vector<CoupledGroup> GroupsOfDof(const std::vector<CoupledSet>& sets, int32_t k, NumberingPositions& positions) {
  std::unordered_map<int32_t, int32_t> index;
  std::vector<int32_t> nodes, parent;
  std::vector<uint8_t> later;
  auto indexOf = [&](int32_t node) {
    auto [it, added] = index.emplace(node, static_cast<int32_t>(nodes.size()));
    if (added) {
      nodes.push_back(node);
      parent.push_back(it->second);
      later.push_back(0);
    }
    return it->second;
  };
  std::vector<int32_t> setRoot;
  for (const CoupledSet& s : sets) {
    if (s.Dof != k) continue;
    const int32_t first = indexOf(s.Members[1]);
    for (int32_t i = 2; i <= s.Count; ++i) {
      if (s.Members[i] == 0 || s.Members[i] == s.Members[1]) continue;
      const int32_t m = indexOf(s.Members[i]);
      later[static_cast<size_t>(m)] = 1;
      const int32_t a = Find(parent, first), b = Find(parent, m);
      if (a != b) parent[static_cast<size_t>(std::max(a, b))] = std::min(a, b);
    }
  }
  // Keeper per root: the first never-later member in numbering order, else
  // the first member in numbering order.
  const size_t n = nodes.size();
  std::vector<int32_t> best(n, -1), bestAny(n, -1), groupOf(n, -1);
  for (size_t i = 0; i < n; ++i) {
    const size_t r = static_cast<size_t>(Find(parent, static_cast<int32_t>(i)));
    auto earlier = [&](int32_t current) {
      return current < 0 || positions.Of(nodes[i]) < positions.Of(nodes[static_cast<size_t>(current)]);
    };
    if (earlier(bestAny[r])) bestAny[r] = static_cast<int32_t>(i);
    if (later[i] == 0 && earlier(best[r])) best[r] = static_cast<int32_t>(i);
  }
  std::vector<CoupledGroup> groups;
  for (const CoupledSet& s : sets) {
    if (s.Dof != k) continue;
    const size_t r = static_cast<size_t>(Find(parent, index.at(s.Members[1])));
    if (groupOf[r] < 0) {
      groupOf[r] = static_cast<int32_t>(groups.size());
      groups.emplace_back();
      groups.back().Keeper = nodes[static_cast<size_t>(best[r] >= 0 ? best[r] : bestAny[r])];
    }
    groups[static_cast<size_t>(groupOf[r])].Records.push_back(s.Record);
  }
  return groups;
}

// The applied sets of .ICT in key order; members checked against the model.
std::vector<CoupledSet> ReadAppliedSets() {
  std::vector<CoupledSet> sets;
  const int32_t highest = GetHighestRecordKey(kStoreICT);
  for (int32_t r = 1; r <= highest; r += 2) {
    CoupledSet set;
    if (!dof::ReadCoupledSet(r, set) || !AppliedSet(set) || !dof::NodeInModel(set.Members[1])) continue;
    sets.push_back(set);
  }
  return sets;
}

template <class Visit>
void ForEachGroup(Visit visit) {
  const std::vector<CoupledSet> sets = ReadAppliedSets();
  NumberingPositions positions;
  for (int32_t k = 1; k <= 6; ++k)
    for (const CoupledGroup& g : GroupsOfDof(sets, k, positions)) visit(k, g);
}

}  // namespace

void ApplyCouplingCodes(int32_t& counter) {
  NonlinearNumberingCounts& nl = gNonlinearCounts;
  nl.CoupledNodeTotal = 0;
  nl.LocalCoupledSetCount = 0;
  if (!dof::StoreFileExists(".ICT") || GetHighestRecordKey(kStoreICT) < 1) return;
  const int32_t highest = GetHighestRecordKey(kStoreICT);
  for (int32_t r = 1; r <= highest; r += 2) {
    CoupledSet set;
    if (!dof::ReadCoupledSet(r, set) || !set.DofInRange()) continue;
    if (set.Members[1] == 0) dof::StopOnNodeRange(kCoupledNodeRangeMessage, 0);
    for (int32_t i = 1; i <= set.Count; ++i) dof::RequireNode(kCoupledNodeRangeMessage, set.Members[i]);
    if (set.System < 1)
      nl.CoupledNodeTotal += set.Count;
    else
      nl.LocalCoupledSetCount += 1;
  }
  Array1<int32_t>& codes = gWork.NodeDofCodes;
  ForEachGroup([&](int32_t k, const CoupledGroup& g) {
    for (const int32_t record : g.Records) {
      CoupledSet set;
      dof::ReadCoupledSet(record, set);
      for (int32_t i = 1; i <= set.Count; ++i) {
        const int32_t node = set.Members[i];
        if (node == 0 || node == g.Keeper) continue;
        const int32_t digit = GetDecimalDigit(codes(node), k);
        if (digit == 0) continue;
        if (digit == kDofRestrainedKept) counter += 1;
        codes(node) = SetDecimalDigit(codes(node), k, 0);
      }
    }
  });

  nl.ConstraintEquationCount = 0;
  for (int32_t r = 2; r <= highest; r += 2) {
    dof::ConstraintEquation eq;
    if (!dof::ReadConstraintEquation(r, eq)) continue;
    nl.ConstraintEquationCount += 1;
    if (gStart.AnalysisType != 0) continue;
    for (int32_t j = 1; j <= eq.Count; ++j) {
      const dof::ConstraintTerm& t = eq.Terms[j];
      if (t.Node == 0 || !t.DofInRange()) continue;
      dof::RequireNode(kEquationNodeRangeMessage, t.Node);
      if (GetDecimalDigit(codes(t.Node), t.Dof) == 0) codes(t.Node) = SetDecimalDigit(codes(t.Node), t.Dof, kDofActive);
    }
  }
}

void ReapplyCoupledSet(int32_t equation, int32_t dof, int32_t record) {
  CoupledSet set;
  if (!dof::ReadCoupledSet(record, set) || !AppliedSet(set) || set.Dof != dof) return;
  for (int32_t i = 1; i <= set.Count; ++i)
    if (dof::NodeInModel(set.Members[i])) gNumbering.EquationNumbers(dof, set.Members[i]) = equation;
}

void ShareCoupledEquations() {
  if (!dof::StoreFileExists(".ICT") || GetHighestRecordKey(kStoreICT) < 1) return;
  ForEachGroup([](int32_t k, const CoupledGroup& g) {
    const int32_t e = gNumbering.EquationNumbers(k, g.Keeper);
    for (const int32_t record : g.Records) ReapplyCoupledSet(e, k, record);
  });
  CloseStoreFile(kStoreICT, kCloseKeepingHeader);
}

}  // namespace tava
