// The numbering of a nonlinear pass in this process, and the invariant
// checker of the nonlinear numbering tests.
#include "numbering/nonlinear_fixture.h"
#include "numbering/numbering_fixture.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>

#include "dof/dof.h"
#include "report/report_format.h"
#include "run/run.h"
#include "run/run_options.h"
#include "run/startup.h"
#include "store/model.h"
#include "store/store.h"
#include "store/store_contents.h"
#include "support/problem_folder.h"
#include "testkit/output_readers.h"

namespace numtest {
namespace {

// The report sink is a plain function with no context argument, so the list it fills is reached
// through this pointer. It is null outside a numbering, and lines arriving then are dropped.
std::vector<std::string>* gLines = nullptr;
void CatchLine(int32_t, std::string_view line) {
  if (gLines != nullptr) gLines->emplace_back(line);
}

// One numbering of the problem under stem; the words land in words.
void NumberOnce(const std::string& stem, const NonlinearSetup& setup, NonlinearNumbering& r,
                std::vector<int32_t>& words, bool full) {
  using namespace tava;
  testsupport::SetHostArguments("0", stem);
  StartPassUpToNumbering(setup.NodeOrder);
  gPass.PrintLoadVectors = 0;

  int32_t pairs = 0, pOrder = 0, pairNodes = 0;
  BuildNodeDofCodes(pairs, pOrder, pairNodes);
  const int32_t highest = gModel.HighestNode;
  // The words in storage of the test's own, so that they outlive the
  // numbering, which only forgets borrowed storage.
  words.assign(static_cast<size_t>(highest) + 1, 0);
  // Copies the codes before the array is pointed elsewhere, since they could not be reached
  // through it afterwards. Nodes beyond the array's size keep the word 0, and words[0] is unused.
  for (int32_t n = 1; n <= highest && n <= gWork.NodeDofCodes.size(); ++n) words[static_cast<size_t>(n)] = gWork.NodeDofCodes(n);
  // From here NodeDofCodes(n) and words[n] are the same storage, so the digits the numbering
  // changes show up in the caller's vector. The vector must not be resized while the array borrows
  // it.
  gWork.NodeDofCodes.Borrow(words.data() + 1, highest);

  std::vector<std::string> lines;
  gLines = &lines;
  SetReportLineSinkForTests(CatchLine);
  const int32_t reportOpen = gUnits.ReportOpen;
  // Set for the duration of the numbering and the curve records; the old value is put back below.
  gUnits.ReportOpen = 1;
  NumberEquationsNonlinear(r.EquationTotal, r.PrescribedEquationCount, r.KeptRestraintCount);
  // The records are written only for the full run, and only if the numbering counted prescribed
  // values. The unit is closed before the file is read back, so that everything written is in it.
  if (full && setup.WriteCurveRecords && gNonlinearCounts.PrescribedValueCount != 0) {
    OpenUnit(gUnits.LdtUnit);
    int32_t h = highest;
    WritePrescribedDisplacements(h);
    CloseUnit(gUnits.LdtUnit);
    const testkit::SequentialFile ldt = testkit::ReadSequentialFile(stem + ".LDT");
    for (const auto& rec : ldt.Records) r.CurveRecords.push_back(testkit::ValuesOf<float>(rec));
  }
  gUnits.ReportOpen = reportOpen;
  SetReportLineSinkForTests(nullptr);
  // The list is local to this function, so both the sink and the pointer are cleared before it
  // goes out of scope.
  gLines = nullptr;
  // The run without coupled sets is wanted for its words alone, which are already in the caller's
  // vector.
  if (!full) {
    CloseUnit(0);
    return;
  }
  r.ReportLines = lines;
  r.HighestNode = highest;
  r.DofPerNode = gModel.DofPerNode;
  const NonlinearNumberingCounts& nl = gNonlinearCounts;
  r.PrescribedValueCount = nl.PrescribedValueCount;
  r.LocalSystemRestraintCount = nl.LocalSystemRestraintCount;
  r.LocalSystemCurveCount = nl.LocalSystemCurveCount;
  r.CoupledNodeTotal = nl.CoupledNodeTotal;
  r.ConstraintEquationCount = nl.ConstraintEquationCount;
  r.LocalCoupledSetCount = nl.LocalCoupledSetCount;
  std::copy(std::begin(nl.CurveUsedTable), std::end(nl.CurveUsedTable), r.CurveUsedTable.begin());
  r.Numbers.assign(static_cast<size_t>(highest) + 1, {});
  r.Restraints.assign(static_cast<size_t>(highest) + 1, {});
  for (int32_t n = 1; n <= highest; ++n) {
    for (int32_t k = 1; k <= 6; ++k) r.Numbers[static_cast<size_t>(n)][static_cast<size_t>(k)] = gNumbering.EquationNumbers(k, n);
    // The index is read only up to the highest restrained node. Beyond it, or where the index is
    // 0, the node has no restraint and its row keeps Code 0.
    const int32_t c = n <= gModel.HighestRestrainedNode ? gModel.RestraintIndex(n) : 0;
    if (c == 0) continue;
    NodeRestraintRow& row = r.Restraints[static_cast<size_t>(n)];
    row.Code = gModel.RestraintRecords(2, c);
    row.System = gModel.RestraintRecords(3, c);
    for (int32_t k = 1; k <= gModel.RestraintValues.rows() && k <= 6; ++k) row.Values[static_cast<size_t>(k)] = gModel.RestraintValues(k, c);
    // The curve numbers come from the store, not the model arrays, so the row shows them as the
    // test wrote them.
    ReadStoreInts(kStoreDSP, n, RestraintStore::CurveField(1), 6, &row.Curves[1]);
  }
  for (int64_t i = 1; i <= gModel.ExtraNodeRecords.size() && i <= gModel.ExtraNodeCount; ++i)
    r.ExtraNodes.push_back(gModel.ExtraNodeRecords(i).Node);
  CloseUnit(0);
}

}  // namespace

// DOF 1 is the units digit: for the word 100011, k = 6 divides five times and gives 1, while k = 3
// gives 0.
int32_t NonlinearNumbering::Digit(int32_t n, int32_t k) const {
  int32_t w = Words[static_cast<size_t>(n)];
  for (int32_t i = 1; i < k; ++i) w /= 10;
  return w % 10;
}

// Runs a model with coupled sets twice, first without them, so the checker can tell which kept
// restraints the sets cleared. The serial number gives each run its own files. If the model cannot
// be written, the result holds only the stem.
NonlinearNumbering NumberNonlinearModel(const testkit::ModelBuilder& model, const NonlinearSetup& setup) {
  static int serial = 0;
  NonlinearNumbering r;
  r.Stem = testsupport::ProcessStem("NL" + std::to_string(++serial));
  if (!model.Write(r.Stem)) return r;
  if (std::filesystem::exists(r.Stem + ".ICT")) {
    // The same model without its coupled sets, for the statuses they clear.
    const std::string bare = testsupport::ProcessStem("NL" + std::to_string(++serial));
    model.Write(bare);
    std::filesystem::remove(bare + ".ICT");
    NonlinearNumbering scratch;
    NumberOnce(bare, setup, scratch, r.UncoupledWords, false);
  }
  NumberOnce(r.Stem, setup, r, r.Words, true);
  // With no coupled sets nothing can have been cleared, so the final words serve as the earlier
  // ones too.
  if (r.UncoupledWords.empty()) r.UncoupledWords = r.Words;
  return r;
}

// Collects the slots that own their equation, then tests the collection as a whole, and returns at
// the first rule broken. Shared slots are left out of the uniqueness and order tests and are only
// required to repeat a number that some owner holds.
std::string CheckNonlinearInvariants(const NonlinearNumbering& r, const SharedSlots& shared) {
  auto where = [](int32_t n, int32_t k) { return "node " + std::to_string(n) + " DOF " + std::to_string(k); };
  std::map<int64_t, int32_t> own;  // |slot| -> times
  std::set<int32_t> ownValues;
  int32_t kept = 0, cleared = 0;
  for (int32_t n = 1; n <= r.HighestNode; ++n) {
    for (int32_t k = 1; k <= 6; ++k) {
      const int32_t e = r.Slot(n, k);
      const int32_t d = r.Digit(n, k);
      // Counted before the shared slots are skipped, because KeptRestraintCount includes the
      // restraints of coupled members.
      if (d == 3 || d == 7) ++kept;
      int32_t before = r.UncoupledWords[static_cast<size_t>(n)];
      for (int32_t i = 1; i < k; ++i) before /= 10;
      // A 3 that became 0 was cleared by a coupled set but stays in the module's count, so it is
      // added back at the end.
      if (before % 10 == 3 && d == 0) ++cleared;
      if (shared.count({n, k}) != 0) continue;
      const bool negative = d == 3 || d == 4 || d == 7;
      const bool numbered = d == 1 || d == 5 || d == 6 || d == 8 || negative;
      // Two conditions at once: a slot is nonzero exactly when its digit is numbered, and negative
      // exactly for 3, 4 and 7. Digit 4 with slot 12 fails, with -12 it passes; digit 2 must hold
      // 0.
      if (numbered != (e != 0) || (e < 0) != negative)
        return where(n, k) + ": digit " + std::to_string(d) + " holds slot " + std::to_string(e);
      if (e == 0) continue;
      own[std::llabs(int64_t{e})] += 1;
      // Keeps the sign, so a shared slot must match its owner's sign as well as its number.
      ownValues.insert(e);
    }
  }
  // The map is in ascending order, so one walk finds gaps and repeats. Slots 1, -2 and 4 stop at 4
  // with 3 expected next.
  int64_t expect = 1;
  for (const auto& [v, times] : own) {
    if (v != expect || times != 1)
      return "equation " + std::to_string(v) + " held " + std::to_string(times) + " times, " + std::to_string(expect) +
             " expected next";
    ++expect;
  }
  // The walk ends one past the last equation, and a number missing at the top shows only here.
  if (expect - 1 != r.EquationTotal)
    return "equations run to " + std::to_string(expect - 1) + "; EquationTotal " + std::to_string(r.EquationTotal);
  for (const auto& [n, k] : shared) {
    const int32_t e = r.Slot(n, k);
    if (e != 0 && ownValues.count(e) == 0) return where(n, k) + " shares " + std::to_string(e) + ", which no own slot holds";
  }
  if (kept + cleared != r.KeptRestraintCount)
    return "KeptRestraintCount " + std::to_string(r.KeptRestraintCount) + "; digits 3 and 7: " + std::to_string(kept) +
           ", cleared 3s: " + std::to_string(cleared);
  for (int32_t t = 1; t <= 100; ++t)
    if (r.CurveUsedTable[static_cast<size_t>(t)] != 0 && r.CurveUsedTable[static_cast<size_t>(t)] != t)
      return "CurveUsedTable(" + std::to_string(t) + ") = " + std::to_string(r.CurveUsedTable[static_cast<size_t>(t)]);
  // Extra nodes after every real node.
  std::set<int32_t> extra(r.ExtraNodes.begin(), r.ExtraNodes.end());
  // INT64_MAX means no extra node holds an equation, in which case the order test is skipped.
  int64_t lastReal = 0, firstExtra = INT64_MAX;
  for (int32_t n = 1; n <= r.HighestNode; ++n)
    for (int32_t k = 1; k <= 6; ++k) {
      const int64_t e = std::llabs(int64_t{r.Slot(n, k)});
      if (e == 0 || shared.count({n, k}) != 0) continue;
      if (extra.count(n) != 0)
        firstExtra = std::min(firstExtra, e);
      else
        lastReal = std::max(lastReal, e);
    }
  // Comparing the lowest extra equation with the highest real one covers every pair.
  if (firstExtra != INT64_MAX && firstExtra < lastReal)
    return "an extra node holds equation " + std::to_string(firstExtra) + " before real equation " + std::to_string(lastReal);
  // The per-curve records: positions of the restrained global-system DOFs of
  // the real nodes (the extra nodes' positions follow them).
  std::vector<float> positionValue;
  // Rebuilds the expected order of positions: node by node, DOF by DOF, one for each restrained
  // DOF with a negative slot. Code 101 with both slots negative adds the values of DOFs 1 and 3.
  for (int32_t n = 1; n <= r.HighestNode; ++n) {
    const NodeRestraintRow& row = r.Restraints[static_cast<size_t>(n)];
    if (extra.count(n) != 0 || row.Code <= 0 || row.System != 0) continue;
    int32_t code = row.Code;
    for (int32_t k = 1; k <= 6; ++k, code /= 10)
      if (code % 10 != 0 && r.Slot(n, k) < 0) positionValue.push_back(row.Values[static_cast<size_t>(k)]);
  }
  for (size_t j = 0; j < static_cast<size_t>(r.PrescribedValueCount); ++j) {
    int32_t nonzero = 0;
    for (const std::vector<float>& rec : r.CurveRecords) {
      // Checked before rec[j] is read, since a shorter record would be indexed past its end.
      if (rec.size() != static_cast<size_t>(r.PrescribedValueCount))
        return "a per-curve record holds " + std::to_string(rec.size()) + " values";
      if (rec[j] == 0.0f) continue;
      ++nonzero;
      // Positions past the rebuilt list belong to the extra nodes and have no value to compare
      // with; they are held only to the rule of one nonzero record.
      if (j < positionValue.size() && rec[j] != positionValue[j])
        return "position " + std::to_string(j + 1) + " holds " + std::to_string(rec[j]) + ", its DOF's value " +
               std::to_string(positionValue[j]);
    }
    if (nonzero > 1) return "position " + std::to_string(j + 1) + " is nonzero in " + std::to_string(nonzero) + " records";
  }
  return {};
}

}  // namespace numtest
