// The records of the constraint store .ICT as the numbering reads them: a
// coupled-DOF set with its point-constraint blocks (odd keys) and a
// constraint equation (even keys). Degree-of-freedom layer; reads the record
// store through the clamping count readers of the store contents.
#ifndef TAVA_DOF_CONSTRAINT_STORE_H
#define TAVA_DOF_CONSTRAINT_STORE_H

#include <cstdint>

#include "store/store.h"
#include "store/store_contents.h"

namespace tava::dof {

inline bool RecordInUse(int32_t store, int32_t key) { return ReadStoreInt(store, key, 1) != 0; }

// A coupled-DOF set: record in use, set number and member count not 0.
struct CoupledSet {
  int32_t Record = 0, Dof = 0, Count = 0, System = 0;
  int32_t Members[CoupledSetRecord::kNodeLimit + 1] = {};  // 1 .. Count
  bool DofInRange() const { return Dof >= 1 && Dof <= 6; }
};

inline bool ReadCoupledSet(int32_t record, CoupledSet& set) {
  using namespace CoupledSetRecord;
  set = CoupledSet{};
  set.Record = record;
  if (record % 2 == 0 || !RecordInUse(kStoreICT, record)) return false;
  if (ReadStoreInt(kStoreICT, record, kSetNumber) == 0) return false;
  set.Count = ReadCoupledNodeCount(record);
  if (set.Count == 0) return false;
  set.Dof = ReadStoreInt(kStoreICT, record, kDof);
  set.System = ReadStoreInt(kStoreICT, record, kSystem);
  ReadStoreInts(kStoreICT, record, NodeField(1), set.Count, &set.Members[1]);
  return true;
}

// A constraint equation: record in use with a set number.
struct ConstraintTerm {
  int32_t Node = 0, Dof = 0;
  bool DofInRange() const { return Dof >= 1 && Dof <= 6; }
};
struct ConstraintEquation {
  int32_t Record = 0, Count = 0, System = 0;
  ConstraintTerm Terms[ConstraintEquationRecord::kTermLimit + 1] = {};  // 1 .. Count
};

inline bool ReadConstraintEquation(int32_t record, ConstraintEquation& eq) {
  using namespace ConstraintEquationRecord;
  eq = ConstraintEquation{};
  eq.Record = record;
  if (record % 2 != 0 || !RecordInUse(kStoreICT, record)) return false;
  if (ReadStoreInt(kStoreICT, record, kSetNumber) == 0) return false;
  eq.Count = ReadConstraintTermCount(record);
  eq.System = ReadStoreInt(kStoreICT, record, kSystem);
  for (int32_t j = 1; j <= eq.Count; ++j) {
    eq.Terms[j].Node = ReadStoreInt(kStoreICT, record, TermNodeField(j));
    eq.Terms[j].Dof = ReadStoreInt(kStoreICT, record, TermDofField(j));
  }
  return true;
}

}  // namespace tava::dof

#endif  // TAVA_DOF_CONSTRAINT_STORE_H
