// The numbering of a test-kit model in this process, and the invariant
// checker of the numbering tests.
#include "numbering/numbering_fixture.h"

#include <algorithm>
#include <map>

#include "dof/dof.h"
#include "run/run.h"
#include "run/run_options.h"
#include "run/startup.h"
#include "store/model.h"
#include "store/store.h"
#include "support/problem_folder.h"

namespace numtest {

// Takes the host's global state through start-up in a fixed order and stops once the numbering
// arrays are allocated, so the caller can still set its switches before it numbers.
void StartPassUpToNumbering(const std::vector<int32_t>& nodeOrder) {
  using namespace tava;
  gStart.ActiveModelBlock = nullptr;
  InitRunState();
  OpenUnit(0);
  InitStoreFiles();
  ProbeProblemFiles();
  gStart.AnalysisType = ReadMasInt(kAnalysisTypeOption);
  ReadStartupOptions();
  DecideRenumbering();
  ResetArrayPointers();
  LoadNodesAndElements();
  SizeNodeSlots();
  AllocateNodeOrder();
  // An empty order leaves the flag at 0. Otherwise the list goes in 1-based after
  // AllocateNodeOrder: {3, 2, 1} puts node 3 in NodeOrder(1).
  gStart.NodeOrderActive = nodeOrder.empty() ? 0 : 1;
  for (size_t i = 0; i < nodeOrder.size(); ++i)
    gNumbering.NodeOrder(static_cast<int64_t>(i) + 1) = nodeOrder[i];
  LoadRestraintsAndProperties();
  AllocateNumberingArrays();
}

// Writes the model to disk, runs start-up and both numbering calls on the globals, then copies the
// results into r. If the model cannot be written, r comes back with only its stem set, so
// HighestNode shows whether the numbering ran.
Numbering NumberModel(const testkit::ModelBuilder& model, const PassSetup& setup) {
  static int serial = 0;
  Numbering r;
  // The serial gives each call in this process its own file stem.
  std::string name = "N";
  name += std::to_string(++serial);
  r.Stem = testsupport::ProcessStem(name);
  if (!model.Write(r.Stem)) return r;
  for (const auto& [ext, bytes] : setup.Files) testsupport::WriteFileBytes(r.Stem + ext, bytes);
  testsupport::SetHostArguments(setup.Filter, r.Stem);

  using namespace tava;
  StartPassUpToNumbering(setup.NodeOrder);
  // Set after start-up, so these replace whatever it left in the two fields, and before both
  // numbering calls.
  gPass.SolverFileMode = setup.SolverFileMode;
  gStart.PartialModelMode = setup.PartialModelMode;

  int32_t pOrder = 0, pNodeDofs = 0, faces = 0;
  BuildNodeDofCodes(r.RbarPairCount, pOrder, r.RbarPairNodeCount);
  r.HighestNode = gModel.HighestNode;
  r.Base = gStart.RestrainedIdBase;
  // Copied before NumberEquations runs, so these are the codes as BuildNodeDofCodes left them.
  // Entry 0 is unused, and nodes past the end of NodeDofCodes keep 0.
  r.Words.assign(static_cast<size_t>(r.HighestNode) + 1, 0);
  for (int32_t n = 1; n <= r.HighestNode && n <= gWork.NodeDofCodes.size(); ++n)
    r.Words[static_cast<size_t>(n)] = gWork.NodeDofCodes(n);
  NumberEquations(pNodeDofs, r.EquationTotal, r.PrescribedCount, r.RestrainedCount, pOrder, r.EntryCount,
                  r.NodeAndFaceCount, faces, r.RbarPairCount, r.RbarPairNodeCount);
  r.Numbers.assign(static_cast<size_t>(r.HighestNode) + 1, {});
  for (int32_t n = 1; n <= r.HighestNode; ++n)
    for (int32_t k = 1; k <= 6; ++k) r.Numbers[static_cast<size_t>(n)][static_cast<size_t>(k)] = gNumbering.EquationNumbers(k, n);
  for (int32_t i = 1; i <= r.PrescribedCount; ++i) r.Prescribed.push_back(gNumbering.PrescribedEquations(i));
  r.NodeOrder = setup.NodeOrder;
  CloseUnit(0);
  return r;
}

// Returns the first broken rule as text, or an empty string. Slots are sorted by value: with a
// Base of 100, 7 is a free equation, 103 a reaction and -2 a potential.
std::string CheckInvariants(const Numbering& r, const Exemptions& x) {
  std::map<int64_t, int32_t> free, reactions, potentials;
  std::vector<int32_t> shared;
  for (int32_t n = 1; n <= r.HighestNode; ++n) {
    for (int32_t k = 1; k <= 6; ++k) {
      const int32_t e = r.Numbers[static_cast<size_t>(n)][static_cast<size_t>(k)];
      if (e == 0) continue;
      // A shared slot repeats another slot's number and would count as a duplicate, so it is set
      // aside and looked up afterwards.
      if (x.Shared.count({n, k}) != 0) {
        shared.push_back(e);
        continue;
      }
      (e < 0 ? potentials : e > r.Base ? reactions : free)[e] += 1;
    }
  }
  // The map iterates in ascending order, so one pass finds gaps and repeats: 1, 2, 4 with a count
  // of 3 passes the size test and fails at 4, where 3 was expected.
  auto runs = [](const std::map<int64_t, int32_t>& values, int64_t first, int64_t count, const char* what) {
    if (static_cast<int64_t>(values.size()) != count)
      return std::string(what) + ": " + std::to_string(values.size()) + " distinct, " + std::to_string(count) +
             " expected";
    int64_t expect = first;
    for (const auto& [v, times] : values) {
      if (v != expect || times != 1)
        return std::string(what) + ": " + std::to_string(v) + " held " + std::to_string(times) + " times, " +
               std::to_string(expect) + " expected next";
      ++expect;
    }
    return std::string();
  };
  std::string fault = runs(free, 1, r.EquationTotal, "free equations");
  if (fault.empty()) fault = runs(reactions, int64_t{r.Base} + 1, r.RestrainedCount, "reactions");
  // The expected count is the map's own size, so this tests only for gaps and repeats: three
  // potentials must be -3, -2, -1.
  if (fault.empty()) fault = runs(potentials, -static_cast<int64_t>(potentials.size()),
                                  static_cast<int64_t>(potentials.size()), "potentials");
  if (!fault.empty()) return fault;
  for (const int32_t e : shared)
    if (free.count(e) == 0 && reactions.count(e) == 0 && potentials.count(e) == 0)
      return "a shared slot holds " + std::to_string(e) + ", which no slot of its own holds";
  if (static_cast<int32_t>(r.Prescribed.size()) != r.PrescribedCount) return "prescribed list length";
  for (size_t i = 0; i < r.Prescribed.size(); ++i) {
    if (free.count(r.Prescribed[i]) == 0) return "prescribed " + std::to_string(r.Prescribed[i]) + " is no equation";
    // Strict ascent also rejects an equation listed twice.
    if (i > 0 && r.Prescribed[i] <= r.Prescribed[i - 1]) return "prescribed equations do not ascend";
  }
  // Along the given order, free equations must rise from node to node and from DOF 1 to 6. Slots
  // in x.Last are exempt only here; they still count in the runs above.
  if (!r.NodeOrder.empty()) {
    int32_t last = 0;
    for (const int32_t n : r.NodeOrder) {
      if (n < 1 || n > r.HighestNode) continue;
      for (int32_t k = 1; k <= 6; ++k) {
        const int32_t e = r.Numbers[static_cast<size_t>(n)][static_cast<size_t>(k)];
        if (e <= 0 || e > r.Base || x.Shared.count({n, k}) != 0 || x.Last.count({n, k}) != 0) continue;
        if (e <= last) return "node " + std::to_string(n) + " DOF " + std::to_string(k) + " numbered " +
                              std::to_string(e) + " after " + std::to_string(last);
        last = e;
      }
    }
  }
  return {};
}

}  // namespace numtest
