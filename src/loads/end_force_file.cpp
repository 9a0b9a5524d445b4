// The element end-force file .FRC: one record of the fixed-end forces of a
// line element per loaded element and load case (WriteElementEndForces), and
// per load case the first and last of its records (WriteEndForceIndex), for
// the solver stage that recovers element forces. Loads layer; writes through
// the .FRC unit of the store layer, whose records gather in memory.
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "loads/loads.h"
#include "run/run.h"
#include "store/store.h"

namespace tava {
namespace {

// The index of load cases 1 .. 50 (two words each) and the word at byte 400
// lie in the space of records 1 to 10; the first record is record 11.
constexpr int32_t kIndexWords = 101;
constexpr int32_t kFirstRecord = 11;
constexpr int64_t kRecordBytes = 52;  // element number and twelve forces

}  // namespace

static_assert(sizeof(EndForceRecord) == kRecordBytes, "an end-force record is 52 bytes without padding");

namespace {

// Opens .FRC at the first record of the pass and numbers count records of
// the current case: the byte at which the first of them goes.
int64_t NumberEndForceRecords(int32_t count) {
  LoadTotals& t = gTotals;
  if (gUnits.FrcOpen == 0) {
    OpenUnit(gUnits.FrcUnit);
    const int32_t zeros[kIndexWords] = {};
    WriteRawBytes(gUnits.FrcUnit, zeros, 0, sizeof zeros);
  }
  if (t.CurrentLoadCase != t.EndForceLastLoadCase) {
    t.EndForceLastLoadCase = t.CurrentLoadCase;
    t.EndForceIndexEntry[1] = t.EndForceRecordCount + kFirstRecord;
  }
  const int64_t at = kRecordBytes * (static_cast<int64_t>(t.EndForceRecordCount) + kFirstRecord - 1);
  t.EndForceRecordCount += count;
  return at;
}

}  // namespace

void WriteEndForceRecords(const EndForceRecord* records, int32_t count) {
  if (gTotals.CurrentLoadCase == 0 || count <= 0) return;
  const int64_t at = NumberEndForceRecords(count);
  WriteGatheredUnitBytes(gUnits.FrcUnit, records, at, kRecordBytes * count);
}

void WriteEndForceRecordsFormedBy(int32_t count, const std::function<void(unsigned char*)>& form) {
  if (gTotals.CurrentLoadCase == 0 || count <= 0) return;
  const int64_t at = NumberEndForceRecords(count), length = kRecordBytes * count;
  if (void* room = ReserveGatheredUnitBytes(gUnits.FrcUnit, at, length)) {
    form(static_cast<unsigned char*>(room));
    return;
  }
  std::vector<unsigned char> records(static_cast<size_t>(length));
  form(records.data());
  WriteGatheredUnitBytes(gUnits.FrcUnit, records.data(), at, length);
}

void WriteElementEndForces(int32_t& element) {
  EndForceRecord record;
  record.Element = element;
  std::memcpy(record.Forces, &gLoad.ElementEndForces[1], sizeof record.Forces);
  WriteEndForceRecords(&record, 1);
}

// A case whose element loop set the flag but wrote no record of its own (its
// last loaded element skipped) gets {0, 0}, not the first record of an
// earlier case.
void WriteEndForceIndex() {
  LoadTotals& t = gTotals;
  const int32_t lc = t.CurrentLoadCase;
  if (lc < 1 || lc > kMaxLoadCases) return;
  if (t.EndForceLastLoadCase == lc) {
    t.EndForceIndexEntry[2] = t.EndForceRecordCount + kFirstRecord - 1;
  } else {
    t.EndForceIndexEntry[1] = t.EndForceIndexEntry[2] = 0;
  }
  if (gUnits.FrcOpen == 0) return;  // no record in the pass yet: the entry is 0 already
  WriteRawBytes(gUnits.FrcUnit, &t.EndForceIndexEntry[1], int64_t{8} * (lc - 1), 8);
}

}  // namespace tava
