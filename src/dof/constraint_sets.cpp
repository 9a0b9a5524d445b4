// The constraint store folded into the status words (coupled-DOF sets, point
// constraints, constraint equations) and, in solver-file passes, the node
// graph file .GP1: node numbers, weights or node groups, element flags.
// Degree-of-freedom layer: reads the run state, .ICT, .JB2 and .MAS, writes
// .GP1 through the raw work files.
#include <algorithm>
#include <string>

#include "dof/constraint_store.h"
#include "dof/dof.h"
#include "dof/dof_common.h"
#include "run/run_options.h"

namespace tava {
namespace {

using dof::ConstraintEquation;
using dof::CoupledSet;
using dof::RequireNode;

// Point-constraint blocks in one odd-keyed record; a block whose set field is 0 is skipped on its
// own, so a later block can still be in use.
constexpr int32_t kPointBlocks = 3;
constexpr int32_t kSolverKindGroups = 1;
constexpr int32_t kSolverKindWeights = 2;
constexpr int32_t kConstraintWeight = 2;
constexpr int32_t kNodeGroupWeight = 3;
constexpr int32_t kNodeGroupSlotLeads = 86;
// The two slot numbers serve only the stop message, to tell a bad lead from a bad member.
constexpr int32_t kNodeGroupSlotMembers = 87;

int32_t HighestConstraintKey() { return GetHighestRecordKey(kStoreICT); }

// Node 0 passes as an empty term; any other number has to be a node of the model.
void RequireEquationNode(int32_t node) {
  if (node != 0 && !dof::NodeInModel(node)) dof::StopOnEquationNodeLabel(node);
}

// The status of a coupled DOF in solver-file passes: kept for its reaction
// when the node is restrained on that DOF.
int32_t CoupledStatus(int32_t node, int32_t k) {
  // A node without a restraint record gives 0 and counts as active; otherwise digit k of the
  // record's field 2 decides.
  const int32_t r = dof::RestraintRecordOf(node);
  return r != 0 && GetDecimalDigit(gModel.RestraintRecords(2, r), k) != 0 ? kDofRestrainedKept : kDofActive;
}

// Works in two passes, since one member with a nonzero digit on the set's DOF is enough to make
// all members active there. Digits 0, 0, 1 end as active on all three nodes, while 0, 0, 0 stay as
// they are.
void ActivateCoupledSet(const CoupledSet& set) {
  Array1<int32_t>& codes = gWork.NodeDofCodes;
  int32_t largest = 0;
  for (int32_t i = 1; i <= set.Count; ++i) {
    const int32_t node = set.Members[i];
    RequireNode(kCoupledNodeRangeMessage, node);
    if (node != 0) largest = std::max(largest, GetDecimalDigit(codes(node), set.Dof));
  }
  if (largest == 0) return;
  for (int32_t i = 1; i <= set.Count; ++i)
    if (set.Members[i] != 0) codes(set.Members[i]) = SetDecimalDigit(codes(set.Members[i]), set.Dof, kDofActive);
}

// Opens the first DOFs of nodes that have no status at all.
void ActivatePointConstraints(int32_t record) {
  using namespace CoupledSetRecord;
  Array1<int32_t>& codes = gWork.NodeDofCodes;
  // Statuses are set for at most six DOFs, even when the model has more per node.
  const int32_t dofs = std::min(gModel.DofPerNode, 6);
  for (int32_t b = 1; b <= kPointBlocks; ++b) {
    if (ReadStoreInt(kStoreICT, record, PointSetField(b)) == 0) continue;
    const int32_t n = ReadPointConstraintNodeCount(record, b);
    for (int32_t i = 1; i <= n; ++i) {
      const int32_t node = ReadStoreInt(kStoreICT, record, PointNodeField(b, i));
      RequireNode(kPointConstraintNodeRangeMessage, node);
      // The whole code is tested, not one digit: a node with a status on any DOF keeps its code
      // unchanged. A node listed again in a later block is skipped for the same reason once it has
      // been opened.
      if (node == 0 || codes(node) != 0) continue;
      for (int32_t k = 1; k <= dofs; ++k) codes(node) = SetDecimalDigit(codes(node), k, kDofActive);
    }
  }
}

// Unlike a coupled set, the terms take the largest digit found among them, not the fixed active
// status, and each term is read and written on its own DOF. Term digits 0 and 2 both end as 2.
void ActivateEquationTerms(const ConstraintEquation& eq) {
  Array1<int32_t>& codes = gWork.NodeDofCodes;
  int32_t largest = 0;
  for (int32_t j = 1; j <= eq.Count; ++j) {
    const dof::ConstraintTerm& t = eq.Terms[j];
    // A term with its DOF outside 1 to 6 is passed over before its node is checked, because the
    // DOF picks the digit to read.
    if (t.Node == 0 || !t.DofInRange()) continue;
    RequireNode(kEquationNodeRangeMessage, t.Node);
    largest = std::max(largest, GetDecimalDigit(codes(t.Node), t.Dof));
  }
  if (largest == 0) return;
  for (int32_t j = 1; j <= eq.Count; ++j) {
    const dof::ConstraintTerm& t = eq.Terms[j];
    if (t.Node != 0 && t.DofInRange()) codes(t.Node) = SetDecimalDigit(codes(t.Node), t.Dof, largest);
  }
}

// Weights (and, for coupled sets and equations, the status digits) of the
// constraint store in solver-file passes.
void WeighConstraints() {
  using namespace CoupledSetRecord;
  Array1<int32_t>& weights = gWork.NodeWeights;
  Array1<int32_t>& codes = gWork.NodeDofCodes;
  const int32_t highest = HighestConstraintKey();
  for (int32_t r = 1; r <= highest; ++r) {
    if (!dof::RecordInUse(kStoreICT, r)) continue;
    if (r % 2 == 1) {
      CoupledSet set;
      if (dof::ReadCoupledSet(r, set)) {
        // Leaves the whole record, so its point constraints get no weight either. A record without
        // a readable set still goes on to its point blocks.
        if (!set.DofInRange()) continue;
        // The first member's restraint decides the status for the entire set, so that all members
        // carry the same digit.
        const int32_t status = CoupledStatus(set.Members[1], set.Dof);
        for (int32_t i = 1; i <= set.Count; ++i) {
          const int32_t node = set.Members[i];
          RequireNode(kCoupledNodeRangeMessage, node);
          if (node == 0) continue;
          // Weights add up per listing: a node in two coupled sets gains 2 + 2 = 4.
          weights(node) += kConstraintWeight;
          codes(node) = SetDecimalDigit(codes(node), set.Dof, status);
        }
      }
      for (int32_t b = 1; b <= kPointBlocks; ++b) {
        if (ReadStoreInt(kStoreICT, r, PointSetField(b)) == 0) continue;
        const int32_t n = ReadPointConstraintNodeCount(r, b);
        for (int32_t i = 1; i <= n; ++i) {
          const int32_t node = ReadStoreInt(kStoreICT, r, PointNodeField(b, i));
          RequireNode(kPointConstraintNodeRangeMessage, node);
          if (node != 0) weights(node) += kConstraintWeight;
        }
      }
    } else {
      ConstraintEquation eq;
      if (!dof::ReadConstraintEquation(r, eq)) continue;
      for (int32_t j = 1; j <= eq.Count; ++j) {
        const dof::ConstraintTerm& t = eq.Terms[j];
        if (t.Node == 0 || !t.DofInRange()) continue;
        RequireNode(kEquationNodeRangeMessage, t.Node);
        // Each term takes the status of its own node and DOF, not one shared by the equation as in
        // a coupled set.
        codes(t.Node) = SetDecimalDigit(codes(t.Node), t.Dof, CoupledStatus(t.Node, t.Dof));
        weights(t.Node) += kConstraintWeight;
      }
    }
  }
}

void WeighBondCouplings() {
  if (!dof::StoreFileExists(".JB2")) return;
  Array1<int32_t>& weights = gWork.NodeWeights;
  const int32_t highest = GetHighestRecordKey(kStoreJB2);
  for (int32_t r = 1; r <= highest; ++r) {
    if (ReadStoreInt(kStoreJB2, r, BondCouplingStore::kSetNumber) == 0) continue;
    const int32_t n = ReadBondNodeCount(r);
    // Index 0 stands for the reference node, so a record with n = 3 weighs up to four nodes.
    for (int32_t i = 0; i <= n; ++i) {
      const int32_t node = ReadStoreInt(kStoreJB2, r, i == 0 ? BondCouplingStore::kReferenceNode
                                                             : BondCouplingStore::NodeField(i));
      RequireNode(kBondNodeRangeMessage, node);
      if (node != 0) weights(node) += kConstraintWeight;
    }
  }
}

[[noreturn]] void StopOnGroupNode(int64_t group, int32_t slot, int64_t node) {
  StopWithText("node group " + std::to_string(group) + " in model block slot " + std::to_string(slot) +
               " lists node " + std::to_string(node) + "; nodes are 1 to " + std::to_string(gModel.HighestNode));
}

void WeighNodeGroups() {
  const ModelArrays& m = gModel;
  if (m.NodeGroupsOn != 1) return;
  Array1<int32_t>& weights = gWork.NodeWeights;
  // The stated group count is cut to what both arrays hold, so neither is read past its end.
  const int64_t groups = std::min<int64_t>({m.NodeGroupCount, m.NodeGroupLeads.size(), m.NodeGroupMembers.columns()});
  for (int64_t g = 1; g <= groups; ++g) {
    // Only the low 32 bits hold the lead, read as a signed number: 0x100000005 gives node 5.
    const int64_t lead = static_cast<int32_t>(static_cast<uint32_t>(m.NodeGroupLeads(g) & 0xffffffff));
    if (lead != 0) {
      if (!dof::NodeInModel(lead)) StopOnGroupNode(g, kNodeGroupSlotLeads, lead);
      weights(lead) += kNodeGroupWeight;
    }
    for (int32_t i = 1; i <= 10; ++i) {
      const int32_t node = m.NodeGroupMembers(i, g);
      if (node == 0) continue;
      if (!dof::NodeInModel(node)) StopOnGroupNode(g, kNodeGroupSlotMembers, node);
      weights(node) += kNodeGroupWeight;
    }
  }
}

// The block argument is a byte offset and count a number of 4-byte values.
void WriteNodeBlock(int64_t block, const int32_t* values, int64_t count) {
  WriteRawBytes(gUnits.NodeGraphSlot, values, block, 4 * count);
}

// Node groups of solver-file kind 1: restrained nodes by their system,
// marked nodes, then spread through the constraint store.
void AssignNodeGroups() {
  const ModelArrays& m = gModel;
  Array1<int32_t>& groups = gWork.NodeWeights;
  // The array changes meaning here: the weights gathered so far are dropped and 0 now means no
  // group yet.
  groups.Fill(0);
  const int32_t restrained = std::min<int32_t>(m.HighestRestrainedNode, m.HighestNode);
  for (int32_t n = 1; n <= restrained; ++n) {
    const int32_t r = dof::RestraintRecordOf(n);
    // The + 1 keeps system 0 apart from no group: system 0 gives group 1, system 2 gives group 3.
    if (r != 0) groups(n) = m.RestraintRecords(3, r) + 1;
  }
  if (m.MarkedNodesOn == 1) {
    const int64_t marked = std::min<int64_t>({m.HighestNode, m.MarkedNodeCount, m.MarkedNodeFlags.size()});
    for (int64_t n = 1; n <= marked; ++n)
      if (m.MarkedNodeFlags(n) == 1 && groups(n) == 0) groups(n) = 1;
  }
  PropagateNodeGroups(groups);
}

// Spreads from the first member only, and only when that one is in group 1. The other members are
// then overwritten, even if they already had another group.
void SpreadGroupOne(const CoupledSet& set, Array1<int32_t>& groups) {
  for (int32_t i = 1; i <= set.Count; ++i) RequireNode(kCoupledNodeRangeMessage, set.Members[i]);
  const int32_t first = set.Members[1];
  if (first < 1 || groups(first) != 1) return;
  for (int32_t i = 1; i <= set.Count; ++i)
    if (set.Members[i] > 0) groups(set.Members[i]) = 1;
}

}  // namespace

void MarkCoupledNodes() {
  // Allocated before the file test, so the marks exist for a model without a constraint store too.
  gWork.CoupledNodeMarks.Allocate(gModel.HighestNode, "CoupledNodeMarks");
  if (!dof::StoreFileExists(".ICT")) return;
  const int32_t highest = HighestConstraintKey();
  for (int32_t r = 1; r <= highest; ++r) {
    if (r % 2 == 1) {
      CoupledSet set;
      if (!dof::ReadCoupledSet(r, set) || !set.DofInRange()) continue;
      for (int32_t i = 1; i <= set.Count; ++i) {
        RequireNode(kCoupledNodeRangeMessage, set.Members[i]);
        if (set.Members[i] != 0) gWork.CoupledNodeMarks(set.Members[i]) = 1;
      }
    } else {
      // Equations mark nothing; their nodes are only checked against the model.
      ConstraintEquation eq;
      if (!dof::ReadConstraintEquation(r, eq)) continue;
      for (int32_t j = 1; j <= eq.Count; ++j)
        if (eq.Terms[j].DofInRange()) RequireEquationNode(eq.Terms[j].Node);
    }
  }
}

void ActivateConstraintDofs() {
  if (!dof::StoreFileExists(".ICT")) return;
  const int32_t highest = HighestConstraintKey();
  for (int32_t r = 1; r <= highest; ++r) {
    if (!dof::RecordInUse(kStoreICT, r)) continue;
    if (r % 2 == 1) {
      CoupledSet set;
      if (dof::ReadCoupledSet(r, set)) {
        if (!set.DofInRange()) continue;  // the point constraints of the record too
        // A 0 in first place is refused, although a 0 among the later members is merely skipped.
        if (set.Members[1] == 0) dof::StopOnNodeRange(kCoupledNodeRangeMessage, 0);
        ActivateCoupledSet(set);
      }
      // Also reached when the record holds no coupled set, since point constraints can stand alone
      // in it.
      ActivatePointConstraints(r);
    } else {
      ConstraintEquation eq;
      if (dof::ReadConstraintEquation(r, eq)) ActivateEquationTerms(eq);
    }
  }
}

// One array serves in turn as weights, groups and sequence numbers, so each block must be written
// before the next use overwrites it. For n nodes the sequence numbers lie at byte 0, weights or
// groups at 8n and the element flags at 12n.
void WriteNodeGraphFile() {
  const ModelArrays& m = gModel;
  const int64_t n = m.HighestNode;
  Array1<int32_t>& weights = gWork.NodeWeights;
  // Runs for every file kind, because it also sets status digits in NodeDofCodes that outlast the
  // weights.
  if (dof::StoreFileExists(".ICT")) WeighConstraints();
  WeighBondCouplings();
  WeighNodeGroups();

  OpenRawWorkFile(".GP1", 0);
  const int32_t kind = gPass.SolverFileMode;
  if (kind == kSolverKindWeights) {
    if (ReadMasInt(kDoubleWeightOption) == 1)
      for (int64_t i = 1; i <= n; ++i) weights(i) *= 2;
    WriteNodeBlock(8 * n, weights.data(), n);
  } else if (kind == kSolverKindGroups) {
    AssignNodeGroups();
    WriteNodeBlock(8 * n, weights.data(), n);
    WriteNodeBlock(12 * n, gWork.ConstrainedElementFlags.data(), gWork.ConstrainedElementFlags.size());
  }
  int32_t sequence = 0;
  // Numbers the existing nodes without gaps: with nodes 1, 2 and 4 present out of 4, the values
  // are 1, 2, 0, 3.
  for (int64_t i = 1; i <= n; ++i) weights(i) = m.NodeExists(i) != 0 ? ++sequence : 0;
  WriteNodeBlock(0, weights.data(), n);
  // Both arrays are gone after this call, so whatever needs them has to run earlier.
  gWork.NodeWeights.Free();
  gWork.ConstrainedElementFlags.Free();
}

// Sweeps the sets upward and then downward, so that group 1 can also reach sets with lower keys.
// If record 1 couples B to C, record 3 couples A to B and A is in group 1, the upward sweep
// reaches B and the downward one C.
void PropagateNodeGroups(Array1<int32_t>& groups) {
  if (!dof::StoreFileExists(".ICT")) return;
  const int32_t highest = HighestConstraintKey();
  // The largest odd key not above highest: 6 gives 5, and 0 gives -1, for which neither sweep
  // runs.
  const int32_t highestOdd = highest % 2 == 1 ? highest : highest - 1;
  CoupledSet set;
  for (int32_t r = 1; r <= highestOdd; r += 2)
    if (dof::ReadCoupledSet(r, set) && set.DofInRange()) SpreadGroupOne(set, groups);
  for (int32_t r = highestOdd; r >= 1; r -= 2)
    if (dof::ReadCoupledSet(r, set) && set.DofInRange()) SpreadGroupOne(set, groups);
  for (int32_t r = 2; r <= highest; r += 2) {
    ConstraintEquation eq;
    if (!dof::ReadConstraintEquation(r, eq)) continue;
    for (int32_t j = 1; j <= eq.Count; ++j) {
      const int32_t node = eq.Terms[j].Node;
      if (node == 0 || !eq.Terms[j].DofInRange()) continue;
      RequireEquationNode(node);
      // Equations come last and fill only nodes still without a group, so the sets take
      // precedence, and among equations the lowest key does.
      if (groups(node) == 0) groups(node) = eq.System + 1;
    }
  }
}

}  // namespace tava
