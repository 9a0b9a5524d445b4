// The count readers of the store contents: each count as the host stored it,
// clamped to its stated maximum and to what the record (or table) can hold,
// so that a loop over it never leaves the record. Store layer; calls the
// record store only.
#include <algorithm>

#include "store/store_contents.h"

namespace tava {
namespace {

// Count in store's record key at field, clamped to 0 .. min(limit, fit)
// where fit = the items that lie whole in the record: item i ends at field
// lastFieldOfFirst + stride * (i - 1).
int32_t ReadClampedCount(int32_t store, int32_t key, int32_t field, int32_t limit, int32_t lastFieldOfFirst,
                         int32_t stride) {
  int32_t count = ReadStoreInt(store, key, field);
  int32_t fields = GetStoreFieldCount(store);
  int32_t fit = fields >= lastFieldOfFirst ? (fields - lastFieldOfFirst) / stride + 1 : 0;
  return std::clamp(count, 0, std::min(limit, fit));
}

constexpr int32_t kNoLimit = INT32_MAX;

}  // namespace

int32_t ReadRealConstantCount(int32_t set) {
  return ReadClampedCount(kStoreRLC, set, RealConstantStore::kConstantCount, kNoLimit,
                          RealConstantStore::ConstantField(1), 1);
}

int32_t ReadExtraRestraintSetCount(int32_t node) {
  return ReadClampedCount(kStoreDSP, node, RestraintStore::kExtraSetCount, kNoLimit,
                          RestraintStore::ExtraCurveField(1, 6), 14);
}

int32_t ReadConcentratedBeamLoadCount(int32_t element, int32_t lc) {
  using namespace BeamLoadStore;
  return ReadClampedCount(kStoreBML, element, ConcentratedCountField(lc), kConcentratedLoadLimit,
                          ConcentratedValueField(lc, 1), 3);
}

int32_t ReadDistributedBeamLoadCount(int32_t element, int32_t lc) {
  using namespace BeamLoadStore;
  return ReadClampedCount(kStoreBML, element, DistributedCountField(lc), kDistributedLoadLimit,
                          DistributedP2Field(lc, 1), 5);
}

int32_t ReadNodeListCount(int32_t list) {
  return ReadClampedCount(kStoreSUB, list, NodeListStore::kNodeCount, kNoLimit, NodeListStore::NodeField(1), 1);
}

bool IsCurveDefined(int32_t column) {
  return ReadStoreInt(kStoreITC, CurveTableStore::kCurveNumberRow, column) != 0;
}

int32_t ReadCurvePointCount(int32_t column) {
  // The points are rows of the table: clamp to the rows it has.
  int32_t count = ReadStoreInt(kStoreITC, CurveTableStore::kPointCountRow, column);
  int32_t rows = GetStoreCapacity(kStoreITC);
  return std::clamp(count, 0, std::max(rows - CurveTableStore::PointRow(0), 0));
}

int32_t ReadCoupledNodeCount(int32_t key) {
  using namespace CoupledSetRecord;
  return ReadClampedCount(kStoreICT, key, kNodeCount, kNodeLimit, NodeField(1), 1);
}

int32_t ReadPointConstraintNodeCount(int32_t key, int32_t k) {
  using namespace CoupledSetRecord;
  int32_t blockNodes = kPointBlockFields - (PointNodeField(k, 1) - PointSetField(k));
  return ReadClampedCount(kStoreICT, key, PointNodeCountField(k), blockNodes, PointNodeField(k, 1), 1);
}

int32_t ReadConstraintTermCount(int32_t key) {
  using namespace ConstraintEquationRecord;
  return ReadClampedCount(kStoreICT, key, kTermCount, kTermLimit, TermCoefficientField(1), 3);
}

int32_t ReadDesignVariableCount(int32_t element) {
  using namespace DesignVariableStore;
  return ReadClampedCount(kStoreDVA, element, kVariableCount, kVariableLimit, UpperBoundField(1), 1);
}

int32_t ReadBondNodeCount(int32_t set) {
  return ReadClampedCount(kStoreJB2, set, BondCouplingStore::kNodeCount, kNoLimit, BondCouplingStore::NodeField(1),
                          1);
}

int32_t ReadMeshNodeListCount(int32_t list) {
  return ReadClampedCount(kStoreMSH, list, MeshNodeListStore::kNodeCount, kNoLimit, MeshNodeListStore::NodeField(1),
                          1);
}

}  // namespace tava
