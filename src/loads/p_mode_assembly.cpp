// The checked additions of the p-version loads: mode values into LoadVector
// and RestrainedLoads by equation number, forces into ModeNodeForces, and the
// mode list of a TETRA10 element read back from .LST. Loads layer; calls the
// raw files and the host bridge's error stop.
#include <cstdint>
#include <string>

#include "host/host.h"
#include "loads/p_version_loads.h"
#include "run/run_state.h"
#include "store/store.h"

namespace tava::pload {
namespace {

// Adds computed load values to the program's load arrays, and reads the mode numbers that tell a
// caller where face loads go. An equation number picks the target: the free range goes to the load
// vector, higher numbers to the restrained loads. Numbers are checked before they index an array,
// and a bad one ends in an error text naming the element or node. A caller reads a mode list
// first, then passes its nonzero entries to the mode-node addition.
constexpr int64_t kModeListRecordBytes = 240;
constexpr int32_t kLowestListLevel = 2, kHighestListLevel = 5;

std::string Where(int32_t element, int32_t node) {
  std::string text = element != 0 ? "Element " + std::to_string(element) + ", node " : "Node ";
  return text + std::to_string(node);
}

// The smaller of the two sizes applies, so an equation must belong to the current case and also
// fit in the allocated vector.
int64_t EquationLimit() {
  const int64_t total = gLoad.CaseEquationTotal;
  const int64_t size = gWork.LoadVector.size();
  return total < size ? total : size;
}

}  // namespace

bool IsFree(int32_t e) { return e > 0 && e <= gStart.RestrainedIdBase; }

// Returning 0 for a bad index makes it look like an absent degree of freedom: IsFree rejects it
// and AddByNumber ignores it.
int32_t EquationOf(int32_t j, int32_t entry) {
  const Array2<int32_t>& numbers = gNumbering.EquationNumbers;
  if (j < 1 || j > numbers.rows() || entry < 1 || entry > numbers.columns()) return 0;
  return numbers(j, entry);
}

int32_t PCodeOf(int32_t entry) {
  const Array1<int32_t>& codes = gNumbering.EntryPCodes;
  return entry >= 1 && entry <= codes.size() ? codes(entry) : 0;
}

void AddToEquation(int64_t e, double value, int32_t element, int32_t node) {
  const int64_t limit = EquationLimit();
  if (e < 1 || e > limit) {
    StopWithText(Where(element, node) + ": its load goes to equation " + std::to_string(e) +
                 ", outside the load vector of equations 1 to " + std::to_string(limit));
  }
  gWork.LoadVector(e) += value;
}

void AddByNumber(int32_t e, double value, int32_t element, int32_t node) {
  if (e <= 0) return;
  if (e <= gStart.RestrainedIdBase) {
    AddToEquation(e, value, element, node);
    return;
  }
  // Restrained entries count from 1 just above the base: with base 100, equation 103 goes to entry
  // 3.
  const int64_t k = static_cast<int64_t>(e) - gStart.RestrainedIdBase;
  if (k > gWork.RestrainedLoads.size()) {
    StopWithText(Where(element, node) + ": its load goes to restrained entry " + std::to_string(k) +
                 " (equation number " + std::to_string(e) + "), outside the restrained loads 1 to " +
                 std::to_string(gWork.RestrainedLoads.size()));
  }
  gWork.RestrainedLoads(k) += static_cast<float>(value);
}

int32_t ReadElementModeList(int32_t e, int32_t* list) {
  const std::string element = "Element " + std::to_string(e) + " in .LST";
  int32_t level = 0;
  // Records have a fixed length, so element 3 starts at byte 480. The level comes first because it
  // fixes how many mode numbers follow, at most 56.
  ReadRawBytes(gUnits.ModeListSlot, &level, kModeListRecordBytes * (e - 1), 4);
  if (level < kLowestListLevel || level > kHighestListLevel) {
    StopWithText(element + ": level word " + std::to_string(level) + "; it must be 2 to 5");
  }
  const int32_t count = ModeListLength(level);
  for (int32_t k = 1; k <= count; ++k) list[k] = 0;
  ReadRawBytes(gUnits.ModeListSlot, &list[1], kModeListRecordBytes * (e - 1) + 4, int64_t{4} * count);
  for (int32_t k = 1; k <= count; ++k) {
    // Zero is accepted as "no mode here"; callers skip such entries before adding forces.
    if (list[k] < 0 || list[k] > gLoad.ModeNodeCount) {
      StopWithText(element + ": mode number " + std::to_string(list[k]) + " at position " + std::to_string(k) +
                   " is not 0 to " + std::to_string(gLoad.ModeNodeCount) + " (ModeNodeCount)");
    }
  }
  return level;
}

void AddModeNodeForce(int32_t node, int32_t i, double value, int32_t element) {
  // Three components per node, stored together: node 4, component 2 is entry 11. The caller keeps
  // i within 1 to 3.
  const int64_t at = int64_t{3} * (node - 1) + i;
  if (node < 1 || node > gLoad.ModeNodeCount || at > gLoad.ModeNodeForces.size()) {
    StopWithText("Element " + std::to_string(element) + ": mode node " + std::to_string(node) +
                 " has no ModeNodeForces entry (ModeNodeCount " + std::to_string(gLoad.ModeNodeCount) + ")");
  }
  gLoad.ModeNodeForces(at) += value;
}

}  // namespace tava::pload
