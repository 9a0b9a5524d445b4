// Equation numbering of small models worked out by hand: one table of
// models, the equations expected at their nodes and the counts, each case
// also run through the invariant checker; the restraint merge of local
// systems as a table of words.
#include <gtest/gtest.h>

#include <functional>

#include "dof/dof.h"
#include "numbering/numbering_fixture.h"
#include "run/run_state.h"
#include "testkit/store_file.h"

namespace {

using Slots = std::array<int32_t, 6>;  // DOFs 1 .. 6; kBase + n for a reaction
// An expected entry above this value is turned into the run's own base plus the excess before it
// is compared: kBase + 2 becomes r.Base + 2. The rows therefore do not depend on the base, as long
// as the ordinary equations of a case stay below 1000000.
constexpr int32_t kBase = 1000000;     // stands for RestrainedIdBase in the expectations

// One row of the table. Expected may name just some of the nodes; the others are covered by the
// counts and the invariant checker. Slots left out of a node's list are zero, so {1, 2, 3} also
// demands that DOFs 4 to 6 hold no equation. The members with defaults let a row stop at the
// counts.
struct NumberingCase {
  const char* Name;
  std::function<void(testkit::ModelBuilder&)> Build;
  std::vector<std::pair<int32_t, Slots>> Expected;
  int32_t EquationTotal, Prescribed, Restrained;
  std::vector<int32_t> PrescribedEquations = {};
  numtest::Exemptions Exempt = {};
  std::vector<int32_t> NodeOrder = {};
  int32_t FlaggedDofCount = 0;  // .MAS (5,10) after the pass
};

// Numbers the nodes 1 to n without gaps, so a case can name its nodes before any element exists.
void Nodes(testkit::ModelBuilder& b, int32_t n) {
  for (int32_t i = 1; i <= n; ++i) b.AddNode(i, i, 0.0, 0.0);
  b.AddMaterial(1, 2.0e11f, 0.3f, 7800.0f);
}
// Each element gets a group of its own number, so that one case can mix element types by calling
// this repeatedly with different e.
void Element(testkit::ModelBuilder& b, int32_t e, int32_t type, const std::vector<int32_t>& nodes,
             std::array<int32_t, 8> words = {}) {
  b.AddGroup(e, type, words);
  b.AddElement(e, e, nodes);
}
// Trusses 1-2, 2-3, ..., (n-1)-n: three DOFs per node.
void TrussChain(testkit::ModelBuilder& b, int32_t n) {
  // Without restraints or couplings the chain has 3n equations, the figure from which the coupled
  // cases subtract: 13 nodes give 39, and three shared slots leave 36.
  Nodes(b, n);
  for (int32_t e = 1; e < n; ++e) Element(b, e, 8, {e, e + 1});
}
// The bar finds its real constants through RealSet, so set e is added under the same number as the
// element.
void Rbar(testkit::ModelBuilder& b, int32_t e, const std::vector<int32_t>& nodes) {
  b.AddGroup(e, 28);
  b.AddRealConstants(e, {0.0f, 0.0f});
  testkit::ModelBuilder::ElementSets sets;
  sets.RealSet = e;
  b.AddElement(e, e, nodes, sets);
}
// The slots the checker must not count as owned, because they repeat the rotation equations of a
// chain's first node. That first node is left out by the caller, since it does own its equations:
// in a chain 1-2-3 only nodes 2 and 3 are passed.
std::set<std::pair<int32_t, int32_t>> SharedRotations(const std::vector<int32_t>& nodes) {
  std::set<std::pair<int32_t, int32_t>> s;
  for (const int32_t n : nodes)
    for (int32_t k = 4; k <= 6; ++k) s.insert({n, k});
  return s;
}
// The same exemption for coupled sets, where one DOF is shared. The node that keeps the equation
// is not listed.
std::set<std::pair<int32_t, int32_t>> SharedDof(const std::vector<int32_t>& nodes, int32_t k) {
  std::set<std::pair<int32_t, int32_t>> s;
  for (const int32_t n : nodes) s.insert({n, k});
  return s;
}
// Six-DOF beams with rigid bars on the pairs given.
void RbarModel(testkit::ModelBuilder& b, int32_t n, const std::vector<std::vector<int32_t>>& bars) {
  // Bars become elements 1, 2, ... in the order given, so permuting the list changes the order in
  // which the numbering meets the pairs while the geometry stays the same.
  Nodes(b, n);
  int32_t e = 0;
  for (const auto& bar : bars) Rbar(b, ++e, bar);
}

TEST(EquationNumbering, SmallModelsNumberAsWorkedOutByHand) {
  const std::vector<NumberingCase> cases = {
      {"words 111111, 0, 100011",
       [](testkit::ModelBuilder& b) {
         // Node 2 belongs to no element and so gets no equation. Words are read from the units
         // digit up: 100011 at node 3 activates DOFs 1, 2 and 6, which take 7, 8 and 9 right after
         // node 1's six.
         Nodes(b, 3);
         Element(b, 1, 27, {1});
         Element(b, 2, 5, {3});
       },
       {{1, {1, 2, 3, 4, 5, 6}}, {2, {}}, {3, {7, 8, 0, 0, 0, 9}}}, 9, 0, 0},
      {"restrained 111 kept for the reactions",
       [](testkit::ModelBuilder& b) {
         // The .MAS setting at (3,36) is what separates this case from the next one: with it the
         // restrained DOFs are numbered from the base, without it their slots stay 0. The free
         // equations are 1 to 3 either way.
         TrussChain(b, 2);
         b.AddRestraint(1, 111);
         b.SetMasInt(3, 36, 1);
       },
       {{1, {kBase + 1, kBase + 2, kBase + 3}}, {2, {1, 2, 3}}}, 3, 0, 3},
      {"restrained 111 not numbered",
       [](testkit::ModelBuilder& b) {
         TrussChain(b, 2);
         b.AddRestraint(1, 111);
       },
       {{1, {}}, {2, {1, 2, 3}}}, 3, 0, 0},
      {"a prescribed value between two kept restraints",
       [](testkit::ModelBuilder& b) {
         // DOF 2 has a nonzero value, so it takes ordinary equation 1 and counts in the total of
         // 4. Its neighbours with value 0 take consecutive numbers above the base, with no gap
         // where DOF 2 lies.
         TrussChain(b, 2);
         b.AddRestraint(1, 111, {0.0f, 0.5f, 0.0f});
         b.SetMasInt(3, 36, 1);
       },
       {{1, {kBase + 1, 1, kBase + 2}}, {2, {2, 3, 4}}}, 4, 1, 2, {1}},
      {"prescribed values in a pass without reactions, node 2 first",
       [](testkit::ModelBuilder& b) {
         // The order 2, 1, 3 gives node 1 equations 4 to 6 and node 3 equations 7 to 9. Code 11
         // prescribes DOFs 1 and 2 of node 1, code 100 DOF 3 of node 3, hence the prescribed list
         // 4, 5, 9.
         TrussChain(b, 3);
         b.AddRestraint(1, 11, {0.25f, 0.5f});
         b.AddRestraint(3, 100, {0.0f, 0.0f, -1.0f});
       },
       {{1, {4, 5, 6}}, {2, {1, 2, 3}}, {3, {7, 8, 9}}}, 9, 3, 0, {4, 5, 9}, {}, {2, 1, 3}},
      {"a frequency pass never prescribes",
       [](testkit::ModelBuilder& b) {
         TrussChain(b, 2);
         // The same 0.5 that made an equation in the static case is ignored here, so DOF 2 is
         // dropped with its neighbours and only node 2 is numbered.
         b.AddRestraint(1, 111, {0.0f, 0.5f, 0.0f});
         b.SetOption("AnalysisTypeOption", 2);
         b.SetMasInt(30, 48, 1);
       },
       {{1, {}}, {2, {1, 2, 3}}}, 3, 0, 0},
      {"SOLIDPZ potentials count down; a restrained potential has none",
       [](testkit::ModelBuilder& b) {
         Nodes(b, 8);
         Element(b, 1, 47, {1, 2, 3, 4, 5, 6, 7, 8});
         // Code 1000 restrains DOF 4 of node 3. The countdown skips it without a gap, so node 4
         // takes -3, and the total of 24 holds just the 8 x 3 displacements.
         b.AddRestraint(3, 1000);
       },
       {{1, {1, 2, 3, -1}}, {2, {4, 5, 6, -2}}, {3, {7, 8, 9, 0}}, {4, {10, 11, 12, -3}}}, 24, 0, 0},
      {"node list mode 4: only the listed nodes 2 and 5",
       [](testkit::ModelBuilder& b) {
         TrussChain(b, 6);
         b.SetMasInt(5, 23, 4);
         b.AddNodeList(1, {2, 5});
       },
       {{1, {}}, {2, {1, 2, 3}}, {3, {}}, {5, {4, 5, 6}}, {6, {}}}, 6, 0, 0},
      {"node list mode 4: a node listed twice counts as not listed",
       [](testkit::ModelBuilder& b) {
         TrussChain(b, 3);
         b.SetMasInt(5, 23, 4);
         b.AddNodeList(1, {2, 3});
         // Node 3 now stands in both lists and loses its equations, which leaves the three of node
         // 2.
         b.AddNodeList(2, {3});
       },
       {{2, {1, 2, 3}}, {3, {}}}, 3, 0, 0},
      {"DOF 3 of node 7 numbered last in a frequency pass",
       [](testkit::ModelBuilder& b) {
         Nodes(b, 7);
         for (int32_t e = 1; e <= 6; ++e) Element(b, e, 4, {e, e + 1});
         // Code 0 restrains nothing, but gives node 7 a .DSP record in which field 18 can be set.
         // The 100 there marks DOF 3 by its decimal place: DOFs 4 to 6 move up to 39 to 41 and DOF
         // 3 takes 42 after them.
         b.AddRestraint(7, 0);
         b.SetField(".DSP", 7, 18, 100);
         b.SetOption("AnalysisTypeOption", 2);
         b.SetMasInt(5, 9, 4);
         b.SetMasInt(30, 48, 1);
       },
       {{6, {31, 32, 33, 34, 35, 36}}, {7, {37, 38, 42, 39, 40, 41}}}, 42, 0, 0, {}, {{}, {{7, 3}}}, {}, 1},
      {"restraint digit 5 on a BEAM2D node counts as 1",
       [](testkit::ModelBuilder& b) {
         Nodes(b, 2);
         Element(b, 1, 3, {1, 2});
         // The 5 stands at DOF 2, which is dropped as a plain restraint would drop it: node 1
         // keeps DOFs 1 and 6, and the total is 2 + 3.
         b.AddRestraint(1, 50);
       },
       {{1, {1, 0, 0, 0, 0, 2}}, {2, {3, 4, 0, 0, 0, 5}}}, 5, 0, 0},
      {"rigid bars (1, 2), (3, 4), (2, 3): one chain from node 1",
       [](testkit::ModelBuilder& b) { RbarModel(b, 4, {{1, 2}, {3, 4}, {2, 3}}); },
       {{1, {1, 2, 3, 4, 5, 6}}, {2, {7, 8, 9, 4, 5, 6}}, {3, {10, 11, 12, 4, 5, 6}}, {4, {13, 14, 15, 4, 5, 6}}},
       15, 0, 0, {}, {SharedRotations({2, 3, 4}), {}}},
      {"rigid bars (1, 2), (3, 4), (4, 5), (2, 3): one chain, node 5 coupled",
       [](testkit::ModelBuilder& b) { RbarModel(b, 5, {{1, 2}, {3, 4}, {4, 5}, {2, 3}}); },
       {{1, {1, 2, 3, 4, 5, 6}}, {5, {16, 17, 18, 4, 5, 6}}}, 18, 0, 0, {}, {SharedRotations({2, 3, 4, 5}), {}}},
      {"a restrained rotation of a chain node still takes the first node's equation",
       [](testkit::ModelBuilder& b) {
         RbarModel(b, 2, {{1, 2}});
         // DOFs 5 and 6 are restrained at node 2, yet their slots hold 5 and 6 of node 1, because
         // the chain's sharing wins over the restraint.
         b.AddRestraint(2, 110000);
       },
       {{1, {1, 2, 3, 4, 5, 6}}, {2, {7, 8, 9, 4, 5, 6}}}, 9, 0, 0, {}, {SharedRotations({2}), {}}},
      {"a rigid bar of three nodes couples its nodes 1 and 2",
       [](testkit::ModelBuilder& b) { RbarModel(b, 3, {{1, 2, 3}}); },
       {{1, {1, 2, 3, 4, 5, 6}}, {2, {7, 8, 9, 4, 5, 6}}, {3, {10, 11, 12, 13, 14, 15}}}, 15, 0, 0, {},
       {SharedRotations({2}), {}}},
      {"rigid bars in reverse order, renumbered: the chain starts at node 3 of its lowest pair",
       [](testkit::ModelBuilder& b) { RbarModel(b, 4, {{3, 4}, {2, 3}, {1, 2}}); },
       {{4, {1, 2, 3, 7, 8, 9}}, {3, {4, 5, 6, 7, 8, 9}}, {2, {10, 11, 12, 7, 8, 9}}, {1, {13, 14, 15, 7, 8, 9}}},
       15, 0, 0, {}, {SharedRotations({1, 2, 4}), {}}, {4, 3, 2, 1}},
      {"coupled set (10, 11, 12), then (13, 10): all take node 13's equation",
       [](testkit::ModelBuilder& b) {
         // Nodes 1 to 9 use 1 to 27. Node 10 then numbers only DOFs 2 and 3 (28, 29), as do 11 and
         // 12, and node 13 takes 34 for DOF 1. The earlier nodes must receive that 34 although it
         // is assigned after them.
         TrussChain(b, 13);
         b.AddCoupledSet(1, 1, 1, {10, 11, 12});
         b.AddCoupledSet(3, 2, 1, {13, 10});
       },
       {{10, {34, 28, 29}}, {11, {34, 30, 31}}, {12, {34, 32, 33}}, {13, {34, 35, 36}}}, 36, 0, 0, {},
       {SharedDof({10, 11, 12}, 1), {}}},
      {"coupled sets (2, 3), (4, 2), (5, 4): node 5 keeps DOF 1 for all",
       [](testkit::ModelBuilder& b) {
         // Each set's first member is the keeper of the set before it, so the sharing must be
         // followed through three links: 3 to 2, 2 to 4, 4 to 5. Stopping after one link would
         // leave node 3 with a different equation.
         TrussChain(b, 5);
         b.AddCoupledSet(1, 1, 1, {2, 3});
         b.AddCoupledSet(3, 2, 1, {4, 2});
         b.AddCoupledSet(5, 3, 1, {5, 4});
       },
       {{2, {10, 4, 5}}, {3, {10, 6, 7}}, {4, {10, 8, 9}}, {5, {10, 11, 12}}}, 12, 0, 0, {},
       {SharedDof({2, 3, 4}, 1), {}}},
      {"coupled sets (2, 4), (3, 4): one group led by node 2",
       [](testkit::ModelBuilder& b) {
         // Neither first member belongs to the other set; the sets meet only in node 4. They must
         // still merge, or node 4 would need two equations for one DOF.
         TrussChain(b, 5);
         b.AddCoupledSet(1, 1, 1, {2, 4});
         b.AddCoupledSet(3, 2, 1, {3, 4});
       },
       {{2, {4, 5, 6}}, {3, {4, 7, 8}}, {4, {4, 9, 10}}}, 13, 0, 0, {}, {SharedDof({3, 4}, 1), {}}},
      {"the members of a set whose keeper is numbered last share its equation",
       [](testkit::ModelBuilder& b) {
         TrussChain(b, 3);
         b.AddCoupledSet(1, 1, 1, {3, 2});
         b.AddRestraint(3, 0);
         // Marks DOF 1 of the keeper, node 3, to be numbered last. The other DOFs run to 7, the
         // keeper takes 8, and node 2 must pick up that 8 too, so it needs the number after the
         // ordinary pass.
         b.SetField(".DSP", 3, 18, 1);
         b.SetOption("AnalysisTypeOption", 2);
         b.SetMasInt(5, 9, 4);
         b.SetMasInt(30, 48, 1);
       },
       {{1, {1, 2, 3}}, {2, {8, 4, 5}}, {3, {8, 6, 7}}}, 8, 0, 0, {}, {SharedDof({2}, 1), {{3, 1}}}, {}, 1},
      {"a coupled set on DOF 0, a set in a local system and a term on DOF 7 change nothing",
       [](testkit::ModelBuilder& b) {
         TrussChain(b, 3);
         // None of the three entries may merge or remove a slot, so the total stays at 3 x 3 = 9.
         b.AddCoupledSet(1, 1, 0, {1, 2});
         b.AddCoupledSet(3, 2, 2, {1, 3}, 4);
         b.AddConstraintEquation(2, 1, 0.0f, {{1, 7, 1.0f}, {2, 1, 1.0f}});
       },
       {{1, {1, 2, 3}}, {2, {4, 5, 6}}, {3, {7, 8, 9}}}, 9, 0, 0},
      {"a point constraint gives an untouched node every DOF",
       [](testkit::ModelBuilder& b) {
         TrussChain(b, 2);
         // No element touches node 3, so equations 7 to 9 can come only from the constraint.
         b.AddNode(3, 3.0, 0.0, 0.0);
         b.AddPointConstraint(1, 1, 1, 1, {3});
       },
       {{3, {7, 8, 9}}}, 9, 0, 0},
  };
  for (const NumberingCase& c : cases) {
    SCOPED_TRACE(c.Name);
    testkit::ModelBuilder b;
    c.Build(b);
    numtest::PassSetup setup;
    setup.NodeOrder = c.NodeOrder;
    const numtest::Numbering r = numtest::NumberModel(b, setup);
    EXPECT_EQ(r.EquationTotal, c.EquationTotal);
    EXPECT_EQ(r.PrescribedCount, c.Prescribed);
    EXPECT_EQ(r.RestrainedCount, c.Restrained);
    EXPECT_EQ(r.EntryCount, r.HighestNode);
    EXPECT_EQ(r.NodeAndFaceCount, r.HighestNode);
    EXPECT_EQ(r.Prescribed, c.PrescribedEquations);
    for (const auto& [node, slots] : c.Expected) {
      Slots got{};
      for (int32_t k = 1; k <= 6; ++k) got[static_cast<size_t>(k - 1)] = r.Numbers[static_cast<size_t>(node)][static_cast<size_t>(k)];
      Slots want = slots;
      // Ordinary equations, zeros and negative potentials lie below kBase and pass through
      // unchanged.
      for (int32_t& e : want)
        if (e > kBase) e = e - kBase + r.Base;
      EXPECT_EQ(got, want) << "node " << node;
    }
    // The checker returns the first broken rule as text, so comparing with an empty string prints
    // the reason when a case fails.
    EXPECT_EQ(numtest::CheckInvariants(r, c.Exempt), "");
    EXPECT_EQ(testkit::StoreFileReader(r.Stem + ".MAS").Int(5, 10 + 1), c.FlaggedDofCount);
  }
}

// The restraint merge of one node in a local system, word by word.
TEST(EquationNumbering, LocalSystemTriadsTakeOneStatus) {
  // Word and Code are read from the units digit, DOF 1 first. In a local system DOFs 1 to 3 form
  // one triad and 4 to 6 another, and the active DOFs of a triad end with one common digit: code 1
  // on word 111 gives 3, 1, 1 when kept, which becomes 777.
  struct TriadCase {
    int32_t Word, Code;
    std::array<float, 3> Values;
    int32_t Kept;  // numbering of restrained DOFs in a pass with load cases
    int32_t Expected;
  };
  const std::vector<TriadCase> cases = {
      {111, 1, {0, 0, 0}, 1, 777},        // 3, 1, 1
      {111, 1, {0, 0, 0}, 0, 111},        // 2, 1, 1
      {11, 1, {0.5f, 0, 0}, 0, 44},       // 4, 1, 0
      {111, 111, {0, 0, 0}, 1, 333},      // all kept
      {111, 111, {0, 0, 0}, 0, 222},      // all fixed
      {5111, 1000, {0, 0, 0}, 0, 111},    // a restrained potential goes
      {111111, 110, {0, 0, 0}, 0, 111111},
      {111111, 100001, {0, 0, 0}, 1, 777777},
      {11, 100, {0, 0, 0}, 0, 33},        // a plane node restrained out of its plane
  };
  using namespace tava;
  // The merge reads global state, so the model and start-up block are emptied first and then given
  // just what one restrained node needs.
  gModel = ModelArrays{};
  gStart = StartupState{};
  gStart.AnalysisType = 0;
  gModel.HighestNode = gModel.HighestRestrainedNode = 1;
  gModel.DofPerNode = 6;
  gModel.RestraintIndex.Allocate(1);
  // Sends node 1 to column 1 of the restraint arrays, the single column that each case overwrites.
  gModel.RestraintIndex(1) = 1;
  gModel.RestraintRecords.Allocate(3, 1);
  gModel.RestraintValues.Allocate(6, 1);
  for (const TriadCase& c : cases) {
    gModel.RestraintRecords(1, 1) = 1;
    gModel.RestraintRecords(2, 1) = c.Code;
    gModel.RestraintRecords(3, 1) = 2;  // a local system
    for (int32_t k = 1; k <= 3; ++k) gModel.RestraintValues(k, 1) = c.Values[static_cast<size_t>(k - 1)];
    // The merge rewrites the word in place, so it works on a copy and the failure message can
    // still show the original.
    int32_t w = c.Word;
    SetNodeDofStatus(1, w, 1.0e-7f, 0, 0, c.Kept);
    EXPECT_EQ(w, c.Expected) << "word " << c.Word << " code " << c.Code;
  }
  // Drops the one-node model so that later tests in this process do not start from it.
  gModel = ModelArrays{};
}

}  // namespace
