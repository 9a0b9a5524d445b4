// Shared pieces of the numbering tests: a model of the test kit numbered in
// this process the way a pass numbers it (start-up, the status words, the
// equations), the results copied out, and an invariant checker of the
// numbering that knows nothing of how the module numbers.
#ifndef TAVA_TESTS_NUMBERING_NUMBERING_FIXTURE_H
#define TAVA_TESTS_NUMBERING_NUMBERING_FIXTURE_H

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "testkit/model_builder.h"

namespace numtest {

struct PassSetup {
  int32_t SolverFileMode = 0;
  int32_t PartialModelMode = 0;
  std::string Filter = "0";        // the host's first argument
  std::vector<int32_t> NodeOrder;  // positions 1 .. n; empty: the model's order
  // Written beside the model before the pass (extension, bytes).
  std::vector<std::pair<std::string, std::vector<uint8_t>>> Files;
};

struct Numbering {
  int32_t HighestNode = 0, Base = 0;
  std::vector<int32_t> Words;                   // [n]: NodeDofCodes after the status step
  std::vector<std::array<int32_t, 7>> Numbers;  // [n][k]: EquationNumbers(k, n)
  int32_t EquationTotal = 0, PrescribedCount = 0, RestrainedCount = 0;
  int32_t EntryCount = 0, NodeAndFaceCount = 0, RbarPairCount = 0, RbarPairNodeCount = 0;
  std::vector<int32_t> Prescribed;
  std::vector<int32_t> NodeOrder;
  std::string Stem;
};

// The start-up of a pass on the problem the host arguments name, up to the
// numbering: the model loaded, its nodes in nodeOrder (positions 1 .. n; empty:
// the model's order), and the numbering arrays allocated.
void StartPassUpToNumbering(const std::vector<int32_t>& nodeOrder);

// Writes the model into a fresh folder and numbers it.
Numbering NumberModel(const testkit::ModelBuilder& model, const PassSetup& setup = {});

// Slots a check leaves out: (node, dof) pairs that take another slot's
// equation (coupled sets, rigid-bar chains) or are numbered after the others.
struct Exemptions {
  std::set<std::pair<int32_t, int32_t>> Shared, Last;
};

// Empty when the numbering holds: free equations 1 .. N each once, shared
// slots on equations that exist, reactions Base + 1 .. Base + R, potentials
// -1 .. -P, prescribed equations ascending among the free ones; with a node
// order, a node's own equations ascend with its position.
std::string CheckInvariants(const Numbering& r, const Exemptions& x = {});

}  // namespace numtest

#endif  // TAVA_TESTS_NUMBERING_NUMBERING_FIXTURE_H
