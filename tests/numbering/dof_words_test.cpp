// The status words of the element kinds: one table of small models (kind,
// group words, the pass) and the word each node ends with, and the digit-wise
// OR of 0/1 words in any element order.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "numbering/numbering_fixture.h"
#include "testkit/meshes.h"

namespace {

// One element together with the group made for it. Words[0] is group word 2, so the index is two
// less than the word number. Empty RealConstants means that no set is written.
struct ElementSpec {
  int32_t Type;
  std::array<int32_t, 8> Words;  // group words 2 .. 9
  std::vector<int32_t> Nodes;
  std::vector<float> RealConstants;
};

// Expected names only the nodes worth checking; the others may hold any word.
struct WordCase {
  const char* Name;
  int32_t Analysis;
  int32_t SolverFileMode;
  std::vector<ElementSpec> Elements;
  std::vector<std::pair<int32_t, int32_t>> Expected;  // node, word
  int32_t NodeListMode = 0;
  std::vector<int32_t> Listed = {};  // .SUB list 1 (mode 2) or .MSH list 401 (kind 4)
};

// Builds a model in which each element has its own group and, if it has real constants, its own
// set, all with the element's number. Kinds and group words can therefore differ from element to
// element, and the order of the list becomes the order of the element numbers, on which some cases
// depend.
testkit::ModelBuilder BuildCase(const WordCase& c, int32_t nodes) {
  testkit::ModelBuilder b;
  for (int32_t n = 1; n <= nodes; ++n) b.AddNode(n, n, 0.5 * n, 0.0);
  b.AddMaterial(1, 2.0e11f, 0.3f, 7800.0f);
  int32_t g = 0;
  for (const ElementSpec& e : c.Elements) {
    ++g;
    b.AddGroup(g, e.Type, e.Words);
    testkit::ModelBuilder::ElementSets sets;
    if (!e.RealConstants.empty()) {
      b.AddRealConstants(g, e.RealConstants);
      sets.RealSet = g;
    }
    b.AddElement(g, g, e.Nodes, sets);
  }
  b.SetOption("AnalysisTypeOption", c.Analysis);
  if (c.NodeListMode != 0) b.SetMasInt(5, 23, c.NodeListMode);
  if (!c.Listed.empty()) {
    // The same Listed nodes go to the mesh list for analysis 4 and to node list 1 for any other
    // analysis.
    if (c.Analysis == 4)
      b.AddMeshNodeList(401, c.Listed);
    else
      b.AddNodeList(1, c.Listed);
  }
  return b;
}

constexpr std::array<int32_t, 8> kNoWords{};
std::array<int32_t, 8> W(int32_t w2, int32_t w3 = 0, int32_t w4 = 0) { return {w2, w3, w4, 0, 0, 0, 0, 0}; }
const std::vector<int32_t> kBrick = {1, 2, 3, 4, 5, 6, 7, 8};

TEST(DofWords, EachKindWritesItsWordAtItsNodes) {
  // Each decimal digit of a word stands for one degree of freedom, the first in the ones place:
  // 100011 sets 1, 2 and 6. Words of 0 and 1 merge the same way in either order, as the SOLID and
  // SHELL4 pair shows. A digit 3 does not: a BOUND after a SOLID leaves 333333, but a SOLID after
  // the BOUND turns it into 333111. In the frequency pass the MASS has nonzero constants 1, 3 and
  // 6, which gives 100101.
  const std::vector<WordCase> cases = {
      {"TRUSS2D and BEAM2D", 0, 0, {{1, kNoWords, {1, 2}, {}}, {3, kNoWords, {1, 3, 4}, {}}},
       {{1, 100011}, {2, 11}, {3, 100011}, {4, 0}}},
      {"SOLID then SHELL4", 0, 0, {{45, kNoWords, kBrick, {}}, {64, kNoWords, {1, 2, 3, 4}, {}}},
       {{1, 111111}, {5, 111}}},
      {"SHELL4 then SOLID", 0, 0, {{64, kNoWords, {1, 2, 3, 4}, {}}, {45, kNoWords, kBrick, {}}},
       {{1, 111111}, {5, 111}}},
      {"SHELL4 of three nodes, SHELL3 with w3 1", 0, 0, {{64, kNoWords, {1, 2, 3}, {}}, {63, W(0, 1), {4, 5, 6}, {}}},
       {{3, 111111}, {4, 111}}},
      {"SPRING 191 on a new node, 111 stays", 0, 1,
       {{18, W(0, 1, 2), {1}, {}}, {8, kNoWords, {2, 3}, {}}, {18, W(0, 1, 2), {2}, {}}},
       {{1, 191}, {2, 111}}},
      {"SPRING types 1, 2 and others; w3 3 cuts to two nodes", 0, 0,
       {{18, W(1), {1}, {}}, {18, W(2, 3), {2, 3, 4}, {}}, {18, W(7), {5}, {}}},
       {{1, 111000}, {2, 111111}, {3, 111111}, {4, 0}, {5, 0}}},
      {"SOLIDPZ, and a SOLID beside it", 0, 0, {{47, kNoWords, kBrick, {}}, {45, kNoWords, kBrick, {}}},
       {{1, 5111}, {8, 5111}}},
      {"BOUND w2 1 and its reference node", 0, 0,
       {{8, kNoWords, {2, 3}, {}}, {14, W(1), {1, 2}, {}}, {14, W(0), {4, 5}, {}}, {14, W(5), {6, 7}, {}}},
       {{1, 111000}, {2, 333333}, {4, 111}, {5, 333333}, {6, 111111}}},
      {"later elements merge into the BOUND's node 2", 0, 0, {{14, W(1), {1, 2}, {}}, {8, kNoWords, {2, 3}, {}}},
       {{2, 333111}}},
      {"MASS in a pass with load cases adds nothing", 0, 0,
       {{21, kNoWords, {1}, {1.0f, 0.0f, 1.0f, 0.0f, 0.0f, 2.0f}}, {4, kNoWords, {2, 3}, {}}}, {{1, 0}}},
      {"MASS in a frequency pass", 2, 0,
       {{21, kNoWords, {1}, {1.0f, 0.0f, 1.0f, 0.0f, 0.0f, 2.0f}}, {4, kNoWords, {2, 3}, {}}}, {{1, 100101}}},
      {"BEAM2D and BEAM3D take their first two nodes, ELBOW all but the last", 0, 0,
       {{3, kNoWords, {1, 2, 3}, {}}, {4, kNoWords, {4, 5, 6}, {}}, {29, kNoWords, {7, 8, 9}, {}}},
       {{2, 100011}, {3, 0}, {5, 111111}, {6, 0}, {8, 111111}, {9, 0}}},
      {"GENSTIF w2 1 passed over; kinds 15 and 97 passed over", 0, 0,
       {{27, W(1), {1}, {}}, {27, W(0), {2}, {}}, {15, kNoWords, {3}, {}}, {97, kNoWords, {4}, {}}},
       {{1, 0}, {2, 111111}, {3, 0}, {4, 0}}},
      {"kind 49: 111111 with 4 nodes, else 111 with the last node's rotations", 0, 0,
       {{49, kNoWords, {1, 2, 3, 4}, {}}, {49, kNoWords, {5, 6, 7}, {}}, {4, kNoWords, {8, 9}, {}}},
       {{1, 111111}, {5, 111}, {7, 111111}}},
      {"node list mode 2: an untouched node gets every DOF", 0, 0, {{1, kNoWords, {1, 2}, {}}, {4, kNoWords, {4, 5}, {}}},
       {{1, 11}, {3, 111111}}, 2, {1, 3}},
      {"mesh node list of a nonlinear pass", 4, 0, {{8, kNoWords, {1, 2}, {}}}, {{1, 111}, {3, 111111}}, 0, {1, 3}},
      {"GAP in a pass with load cases", 0, 0, {{37, kNoWords, {1, 2}, {}}, {8, kNoWords, {3, 4}, {}}},
       {{1, 111}, {2, 111}}},
      {"GAP of a nonlinear pass without restraints is passed over", 4, 0,
       {{37, kNoWords, {1, 2}, {}}, {8, kNoWords, {3, 4}, {}}}, {{1, 0}, {2, 0}}},
  };
  for (const WordCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // At least nine nodes are made even if the elements use fewer, so that nodes outside the
    // elements, such as node 3 of the mesh list case, exist and can be checked.
    int32_t highest = 9;
    for (const ElementSpec& e : c.Elements)
      for (const int32_t n : e.Nodes) highest = std::max(highest, n);
    numtest::PassSetup setup;
    setup.SolverFileMode = c.SolverFileMode;
    const numtest::Numbering r = numtest::NumberModel(BuildCase(c, highest), setup);
    // Words is indexed by node number, so the count is checked before the expected nodes are
    // looked up.
    ASSERT_EQ(r.HighestNode, highest);
    for (const auto& [node, word] : c.Expected) EXPECT_EQ(r.Words[static_cast<size_t>(node)], word) << "node " << node;
  }
}

// With 0/1 flags a node's word is the digit-wise OR of its elements' words,
// whatever their order.
TEST(DofWords, ZeroOneWordsMergeAsDigitwiseOrInAnyOrder) {
  struct Kind {
    int32_t Type, Word, Nodes;
  };
  const Kind kinds[] = {{1, 11, 2}, {5, 100011, 2}, {8, 111, 2}, {11, 100111, 2}, {28, 111111, 2}, {45, 111, 8}};
  // A fixed seed draws the same elements on every run, so a failure can be repeated.
  std::mt19937 random(17);
  const int32_t nodes = 12;
  std::vector<ElementSpec> elements;
  for (int32_t e = 0; e < 30; ++e) {
    const Kind& k = kinds[random() % std::size(kinds)];
    std::vector<int32_t> list;
    // Nodes already in the list are drawn again, as an element must not name a node twice. The
    // loop ends because the largest kind needs 8 of the 12 nodes.
    while (static_cast<int32_t>(list.size()) < k.Nodes) {
      const int32_t n = 1 + static_cast<int32_t>(random() % nodes);
      if (std::find(list.begin(), list.end(), n) == list.end()) list.push_back(n);
    }
    // Rigid bars with real constant 2 = 1 couple nothing.
    elements.push_back({k.Type, kNoWords, list, k.Type == 28 ? std::vector<float>{0.0f, 1.0f} : std::vector<float>{}});
  }
  std::vector<int32_t> expected(nodes + 1, 0);
  for (const ElementSpec& e : elements) {
    // The types in kinds are all different and each element was drawn from that table, so the
    // search finds exactly the right row.
    const int32_t word = std::find_if(std::begin(kinds), std::end(kinds), [&](const Kind& k) { return k.Type == e.Type; })->Word;
    for (const int32_t n : e.Nodes) {
      int32_t merged = 0;
      // The words are split digit by digit and the larger digit is kept, which is an OR for 0 and
      // 1. For example, 100011 merged with 111 gives 100111.
      for (int32_t p = 1, a = expected[static_cast<size_t>(n)], b = word; p <= 1000000; p *= 10, a /= 10, b /= 10)
        merged += p * std::max(a % 10, b % 10);
      expected[static_cast<size_t>(n)] = merged;
    }
  }
  for (int shuffle = 0; shuffle < 3; ++shuffle) {
    // BuildCase numbers the elements by their place in the list, so each shuffle really changes
    // the order in which they are met. The expected words are not worked out again, since they
    // must not depend on it.
    std::shuffle(elements.begin(), elements.end(), random);
    const numtest::Numbering r = numtest::NumberModel(BuildCase({"shuffled", 0, 0, elements, {}}, nodes));
    for (int32_t n = 1; n <= nodes; ++n) EXPECT_EQ(r.Words[static_cast<size_t>(n)], expected[static_cast<size_t>(n)]) << n;
  }
}

// A GAP of a nonlinear pass takes the DOFs restrained at any of its nodes.
TEST(DofWords, NonlinearGapTakesTheRestrainedDofsOfItsNodes) {
  WordCase c{"nonlinear GAP", 4, 0, {{37, kNoWords, {1, 2}, {}}, {8, kNoWords, {3, 4}, {}}}, {}};
  testkit::ModelBuilder b = BuildCase(c, 4);
  b.AddRestraint(1, 101);
  const numtest::Numbering r = numtest::NumberModel(b);
  // Only node 1 is restrained, with digits 1 and 3, yet node 2 gets the same word through the
  // element. Without restraints the table above expects 0 at both nodes.
  EXPECT_EQ(r.Words[1], 101);
  EXPECT_EQ(r.Words[2], 101);
}

TEST(DofWords, NonzeroElementFilterPassesOverEveryElement) {
  numtest::PassSetup setup;
  // A number in the filter leaves the model without words and equations, while the filter of
  // blanks further down counts as none and the SOLID writes its 111 as usual.
  setup.Filter = "  12";
  const numtest::Numbering r = numtest::NumberModel(
      BuildCase({"filtered", 0, 0, {{8, kNoWords, {1, 2}, {}}}, {}}, 3), setup);
  EXPECT_EQ(r.Words[1], 0);
  EXPECT_EQ(r.EquationTotal, 0);
  setup.Filter = "        ";
  EXPECT_EQ(numtest::NumberModel(BuildCase({"blank", 0, 0, {{8, kNoWords, {1, 2}, {}}}, {}}, 3), setup).Words[1], 111);
}

// Cut-boundary nodes of a partial model: a displacement above 1e-20 makes a
// free DOF prescribed; a node inside the part is not read but counts.
TEST(DofWords, CutBoundaryDisplacementPrescribesItsDof) {
  testkit::ModelBuilder b = BuildCase({"cut", 0, 0, {{8, kNoWords, {1, 2}, {}}, {8, kNoWords, {2, 3}, {}}}, {}}, 3);
  // Word 62 of -1 marks both elements as selected for the partial model.
  for (int32_t e = 1; e <= 2; ++e) b.SetWord(".ELE", e, 62, -1);
  b.SetMasInt(15, 3, 1);
  // Node 1 gets 2 in this field as the node inside the part; nodes 2 and 3 get 1 as cut-boundary
  // nodes.
  b.SetField(".NOD", 1, 28, 2);
  b.SetField(".NOD", 2, 28, 1);
  b.SetField(".NOD", 3, 28, 1);
  numtest::PassSetup setup;
  setup.PartialModelMode = 1;
  // The rows follow the nodes in order. Row 1 belongs to node 1 and its 5.0 values must be
  // ignored, but the row is still counted, otherwise node 2 would take it.
  setup.Files = {{".LCD", testkit::BoundaryDisplacementFile(
                              56, 2, {{5.0, 5.0, 5.0, 0, 0, 0}, {0.0, 2.0e-20, 0.0, 0, 0, 0}, {0, 0, 1.0e-20, 0, 0, 0}})}};
  const numtest::Numbering r = numtest::NumberModel(b, setup);
  EXPECT_EQ(r.Words[1], 111);
  // The second value of node 2, 2.0e-20, is above the limit, so its digit 2 changes from 1 to 4.
  // The 1.0e-20 of node 3 only equals the limit and leaves 111.
  EXPECT_EQ(r.Words[2], 141);
  EXPECT_EQ(r.Words[3], 111);
}

}  // namespace
