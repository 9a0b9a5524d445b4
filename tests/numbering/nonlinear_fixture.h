// The numbering of a nonlinear pass in this process: a test-kit model
// started as a pass starts it, its status words built and its equations
// numbered, the per-curve records of prescribed values written, the words,
// slots, counts and report lines copied out; and the invariants of such a
// numbering, checked without knowing how the module numbers.
#ifndef TAVA_TESTS_NUMBERING_NONLINEAR_FIXTURE_H
#define TAVA_TESTS_NUMBERING_NONLINEAR_FIXTURE_H

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "testkit/model_builder.h"

namespace numtest {

struct NonlinearSetup {
  std::vector<int32_t> NodeOrder;  // positions 1 .. n; empty: the model's order
  bool WriteCurveRecords = true;   // the per-curve records of .LDT
};

// The restraint of a node as the model arrays hold it.
struct NodeRestraintRow {
  int32_t Code = 0, System = 0;
  std::array<float, 7> Values{};  // 1 .. 6; 0 above DofPerNode
  std::array<int32_t, 7> Curves{};  // set 1 as the test wrote them (1 .. 6)
};

struct NonlinearNumbering {
  int32_t HighestNode = 0, DofPerNode = 0;
  std::vector<int32_t> Words;          // [n]: the rebuilt words (after the coupled sets)
  std::vector<int32_t> UncoupledWords;  // [n]: the same model numbered without .ICT
  std::vector<std::array<int32_t, 7>> Numbers;  // [n][k]
  int32_t EquationTotal = 0, PrescribedEquationCount = 0, KeptRestraintCount = 0;
  int32_t PrescribedValueCount = 0, LocalSystemRestraintCount = 0, LocalSystemCurveCount = 0;
  int32_t CoupledNodeTotal = 0, ConstraintEquationCount = 0, LocalCoupledSetCount = 0;
  std::array<int32_t, 101> CurveUsedTable{};  // 1 .. 100
  std::vector<NodeRestraintRow> Restraints;   // [n]; Code 0: none
  std::vector<int32_t> ExtraNodes;            // node numbers, record order
  std::vector<std::vector<float>> CurveRecords;  // one per used curve, ascending
  std::vector<std::string> ReportLines;
  std::string Stem;

  int32_t Slot(int32_t n, int32_t k) const { return Numbers[static_cast<size_t>(n)][static_cast<size_t>(k)]; }
  int32_t Digit(int32_t n, int32_t k) const;
};

NonlinearNumbering NumberNonlinearModel(const testkit::ModelBuilder& model, const NonlinearSetup& setup = {});

// Slots that take another slot's equation (members of coupled sets).
using SharedSlots = std::set<std::pair<int32_t, int32_t>>;

// Empty when the numbering holds: |slot| runs 1 .. EquationTotal, each once
// but for shared slots, which hold an equation some own slot holds; negative
// own slots are exactly the DOFs of digits 3, 4 and 7; extra nodes follow the
// real nodes; KeptRestraintCount = digits 3 and 7 plus the 3s the coupled
// sets cleared; CurveUsedTable(t) is 0 or t; each position of the per-curve
// records is nonzero in at most one record, and there it holds the DOF's
// restraint value.
std::string CheckNonlinearInvariants(const NonlinearNumbering& r, const SharedSlots& shared = {});

}  // namespace numtest

#endif  // TAVA_TESTS_NUMBERING_NONLINEAR_FIXTURE_H
