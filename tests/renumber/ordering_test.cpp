// The node graph built from element lists and the quality of the orderings:
// hand-counted neighbours, orientation nodes left uncoupled, a path ordered
// with bandwidth 1, shuffled meshes ordered as well as their unshuffled
// twins, and the chosen order never worse than reverse Cuthill-McKee.
#include <gtest/gtest.h>

#include <algorithm>

#include "renumber.h"
#include "test_model.h"

namespace {

using renumber_test::ElementList;
using renumber_test::FillModel;
using renumber_test::QuadGrid;
using renumber_test::Shuffled;
using renumber_test::TestModel;
using seqnx::Ordering;

std::vector<int32_t> NeighbourNodes(const seqnx::NodeGraph& graph, int32_t node) {
  const int32_t v = graph.VertexOfNode[node];
  std::vector<int32_t> nodes;
  for (int64_t k = graph.RowStart[v]; k < graph.RowStart[v + 1]; ++k) {
    nodes.push_back(graph.NodeOfVertex[graph.Neighbours[k]]);
  }
  std::sort(nodes.begin(), nodes.end());
  return nodes;
}

seqnx::NodeGraph GraphOf(TestModel& model) {
  seqnx::NodeGraph graph;
  EXPECT_TRUE(seqnx::BuildNodeGraph(&model.block, graph));
  return graph;
}

TEST(NodeGraph, NeighboursAreTheNodesSharingAnElement) {
  TestModel model;
  // Two quads on a 3 x 2 grid sharing the edge 2-5; node 7 is absent, 8 isolated.
  FillModel(model, 8, {{1, 2, 5, 4}, {2, 3, 6, 5}, {6, 7}}, {7});
  const seqnx::NodeGraph graph = GraphOf(model);
  EXPECT_EQ(graph.VertexCount, 7);
  EXPECT_EQ(NeighbourNodes(graph, 1), (std::vector<int32_t>{2, 4, 5}));
  EXPECT_EQ(NeighbourNodes(graph, 2), (std::vector<int32_t>{1, 3, 4, 5, 6}));
  EXPECT_EQ(NeighbourNodes(graph, 6), (std::vector<int32_t>{2, 3, 5}));
  EXPECT_TRUE(NeighbourNodes(graph, 8).empty());
  EXPECT_EQ(graph.VertexOfNode[7], -1);
}

// A model big enough that its graph is built in several pieces side by
// side: every row holds exactly the nodes sharing an element, and vertices
// are numbered in the order the elements first name their nodes, with an
// absent node and an element-free node in the list.
TEST(NodeGraph, GraphBuiltInPiecesCouplesExactlyTheNodesSharingAnElement) {
  const int32_t side = 520, highestNode = side * side + 1;
  const ElementList elements = Shuffled(QuadGrid(side, side), side * side, 20261219, true);
  const int32_t absent = elements[7][2];
  TestModel model;
  FillModel(model, highestNode, elements, {absent});
  const seqnx::NodeGraph graph = GraphOf(model);
  std::vector<std::vector<int32_t>> shared(static_cast<size_t>(highestNode) + 1);
  std::vector<int32_t> firstNamed;
  std::vector<char> named(static_cast<size_t>(highestNode) + 1, 0);
  for (const auto& element : elements) {
    for (int32_t a : element) {
      if (a == absent) continue;
      if (!named[a]) firstNamed.push_back(a);
      named[a] = 1;
      for (int32_t b : element) {
        if (b != a && b != absent) shared[a].push_back(b);
      }
    }
  }
  ASSERT_EQ(graph.VertexCount, highestNode - 1);
  ASSERT_EQ(firstNamed.size() + 1, static_cast<size_t>(graph.VertexCount));
  for (size_t v = 0; v < firstNamed.size(); ++v) ASSERT_EQ(graph.NodeOfVertex[v], firstNamed[v]) << v;
  EXPECT_EQ(graph.NodeOfVertex[firstNamed.size()], highestNode);  // in no element: last
  for (int32_t node = 1; node <= highestNode; ++node) {
    if (node == absent) continue;
    std::vector<int32_t>& expected = shared[node];
    std::sort(expected.begin(), expected.end());
    expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
    ASSERT_EQ(NeighbourNodes(graph, node), expected) << node;
  }
}

TEST(NodeGraph, OverlappingElementRangesCoupleEveryNodeNamed) {
  TestModel model;
  FillModel(model, 6, {{1, 2, 3}, {4, 5, 6}, {1}});
  // Element 2 now ends before it starts; element 3 reaches back over the
  // list from its second entry, so the ranges name more entries than it has.
  model.elementNodeStart[2] = 2;
  model.Publish();
  const seqnx::NodeGraph graph = GraphOf(model);
  EXPECT_EQ(NeighbourNodes(graph, 1), (std::vector<int32_t>{2, 3, 4, 5, 6}));
  EXPECT_EQ(NeighbourNodes(graph, 4), (std::vector<int32_t>{1, 2, 3, 5, 6}));
}

TEST(NodeGraph, OrientationNodeOfBeamsIsNotCoupled) {
  // Three beams along 1-2-3-4 that all name node 9 as their orientation node.
  struct Case {
    int32_t groupType;
    std::vector<int32_t> neighboursOf9;
  };
  const Case cases[] = {{4, {}}, {3, {}}, {29, {}}, {45, {1, 2, 3, 4}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.groupType);
    TestModel model;
    FillModel(model, 9, {{1, 2, 9}, {2, 3, 9}, {3, 4, 9}}, {5, 6, 7, 8});
    model.groupTypes = {c.groupType};
    model.elementGroups = {1, 1, 1};
    model.Publish();
    const seqnx::NodeGraph graph = GraphOf(model);
    EXPECT_EQ(NeighbourNodes(graph, 9), c.neighboursOf9);
    EXPECT_EQ(seqnx::BandwidthOf(graph, seqnx::OrderGraph(graph, Ordering::Chosen)),
              c.neighboursOf9.empty() ? 1 : 2);
  }
}

TEST(Ordering, ProfileAndBandwidthCountedByHand) {
  TestModel model;
  FillModel(model, 4, {{1, 2, 3}, {3, 4}});
  const seqnx::NodeGraph graph = GraphOf(model);
  // Order 1 2 3 4: rows reach back 0, 1, 2, 1 positions.
  EXPECT_EQ(seqnx::ProfileOf(graph, {1, 2, 3, 4}), 4);
  EXPECT_EQ(seqnx::BandwidthOf(graph, {1, 2, 3, 4}), 2);
  // Order 4 1 2 3: node 3 at position 4 reaches back to 4 at position 1.
  EXPECT_EQ(seqnx::ProfileOf(graph, {4, 1, 2, 3}), 0 + 0 + 1 + 3);
  EXPECT_EQ(seqnx::BandwidthOf(graph, {4, 1, 2, 3}), 3);
}

TEST(Ordering, ShuffledPathGetsBandwidthOne) {
  constexpr int32_t kNodes = 60;
  ElementList path;
  for (int32_t n = 1; n < kNodes; ++n) path.push_back({n, n + 1});
  TestModel model;
  FillModel(model, kNodes, Shuffled(path, kNodes, 5));
  const seqnx::NodeGraph graph = GraphOf(model);
  for (Ordering ordering : {Ordering::Chosen, Ordering::ReverseCuthillMcKee, Ordering::Sloan}) {
    const std::vector<int32_t> order = seqnx::OrderGraph(graph, ordering);
    EXPECT_EQ(seqnx::BandwidthOf(graph, order), 1);
    EXPECT_EQ(seqnx::ProfileOf(graph, order), kNodes - 1);
  }
}

struct MeshCase {
  const char* name;
  int32_t nodes;
  ElementList elements;
};

std::vector<MeshCase> Meshes() {
  return {{"quad grid 40 x 25", 1000, renumber_test::QuadGrid(40, 25)},
          {"brick block 9 x 9 x 9", 729, renumber_test::BrickBlock(9)}};
}

TEST(Ordering, ShuffledMeshOrdersAsWellAsItsTwin) {
  for (const auto& mesh : Meshes()) {
    SCOPED_TRACE(mesh.name);
    TestModel twin;
    FillModel(twin, mesh.nodes, mesh.elements);
    const seqnx::NodeGraph twinGraph = GraphOf(twin);
    const int64_t twinProfile =
        seqnx::ProfileOf(twinGraph, seqnx::OrderGraph(twinGraph, Ordering::Chosen));
    for (bool shuffleElements : {false, true}) {
      SCOPED_TRACE(shuffleElements ? "nodes and elements shuffled" : "nodes shuffled");
      TestModel shuffled;
      FillModel(shuffled, mesh.nodes, Shuffled(mesh.elements, mesh.nodes, 17, shuffleElements));
      const seqnx::NodeGraph shuffledGraph = GraphOf(shuffled);
      const int64_t shuffledProfile =
          seqnx::ProfileOf(shuffledGraph, seqnx::OrderGraph(shuffledGraph, Ordering::Chosen));
      EXPECT_LE(shuffledProfile, twinProfile * 11 / 10) << "twin " << twinProfile;
      // And well below the shuffled input numbering itself.
      std::vector<int32_t> input(static_cast<size_t>(mesh.nodes));
      for (int32_t n = 0; n < mesh.nodes; ++n) input[n] = n + 1;
      EXPECT_LT(shuffledProfile * 3, seqnx::ProfileOf(shuffledGraph, input));
    }
  }
}

TEST(Ordering, ChosenNeverWorseThanReverseCuthillMcKee) {
  std::vector<MeshCase> meshes = Meshes();
  meshes.push_back({"grid beside a brick block", 1000 + 729, renumber_test::QuadGrid(40, 25)});
  for (auto element : renumber_test::BrickBlock(9)) {
    for (int32_t& node : element) node += 1000;
    meshes.back().elements.push_back(element);
  }
  for (const auto& mesh : meshes) {
    SCOPED_TRACE(mesh.name);
    TestModel model;
    FillModel(model, mesh.nodes, Shuffled(mesh.elements, mesh.nodes, 23));
    const seqnx::NodeGraph graph = GraphOf(model);
    const int64_t chosen = seqnx::ProfileOf(graph, seqnx::OrderGraph(graph, Ordering::Chosen));
    const int64_t rcm =
        seqnx::ProfileOf(graph, seqnx::OrderGraph(graph, Ordering::ReverseCuthillMcKee));
    const int64_t sloan = seqnx::ProfileOf(graph, seqnx::OrderGraph(graph, Ordering::Sloan));
    EXPECT_LE(chosen, rcm);
    EXPECT_LE(chosen, std::min(rcm, sloan));
  }
}

// A hub node in every element of a fan of triangles: the hub's row holds
// every rim node, and a good order runs along the rim and puts the hub last,
// for a profile near two per rim node. The hub's rim children are many, so
// this also runs the sort of a long child list.
TEST(Ordering, FanAroundOneHubNodeRunsAlongTheRim) {
  constexpr int32_t kRim = 20000;
  ElementList fan;
  for (int32_t r = 2; r <= kRim; ++r) fan.push_back({1, r, r + 1});
  TestModel model;
  FillModel(model, kRim + 1, Shuffled(fan, kRim + 1, 31, true));
  const seqnx::NodeGraph graph = GraphOf(model);
  const std::vector<int32_t> order = seqnx::OrderGraph(graph, Ordering::Chosen);
  std::vector<int32_t> sorted = order;
  std::sort(sorted.begin(), sorted.end());
  for (int32_t k = 0; k < kRim + 1; ++k) ASSERT_EQ(sorted[k], k + 1);
  EXPECT_LE(seqnx::ProfileOf(graph, order), 3 * kRim);
}

// Components of several thousand nodes have Sloan's ordering run beside the
// search's checks: kept where the first pair is the one found (a plain grid,
// whose smallest-degree root is a corner), run again where the search goes
// on (a one-node beam hung from the middle of the grid makes the root
// central). Either way the order is whole, the same on every run and never
// worse than reverse Cuthill-McKee.
TEST(Ordering, LargeComponentsOrderTheSameOnEveryRun) {
  constexpr int32_t kWide = 90, kHigh = 70, kGridNodes = kWide * kHigh;
  const ElementList grid = renumber_test::QuadGrid(kWide, kHigh);
  ElementList hung = grid;
  hung.push_back({(kHigh / 2) * kWide + kWide / 2 + 1, kGridNodes + 1});
  const MeshCase meshes[] = {{"grid", kGridNodes, grid}, {"grid with a hung beam", kGridNodes + 1, hung}};
  for (const auto& mesh : meshes) {
    SCOPED_TRACE(mesh.name);
    TestModel model;
    FillModel(model, mesh.nodes, Shuffled(mesh.elements, mesh.nodes, 37));
    const seqnx::NodeGraph graph = GraphOf(model);
    const std::vector<int32_t> chosen = seqnx::OrderGraph(graph, Ordering::Chosen);
    std::vector<int32_t> sorted = chosen;
    std::sort(sorted.begin(), sorted.end());
    for (int32_t k = 0; k < mesh.nodes; ++k) ASSERT_EQ(sorted[k], k + 1);
    for (int run = 0; run < 3; ++run) EXPECT_EQ(seqnx::OrderGraph(graph, Ordering::Chosen), chosen);
    const int64_t rcm = seqnx::ProfileOf(graph, seqnx::OrderGraph(graph, Ordering::ReverseCuthillMcKee));
    const int64_t sloan = seqnx::ProfileOf(graph, seqnx::OrderGraph(graph, Ordering::Sloan));
    EXPECT_LT(sloan, rcm);
    EXPECT_EQ(seqnx::ProfileOf(graph, chosen), std::min(rcm, sloan));
  }
}

TEST(Ordering, SloanReducesTheProfileOfSolidsBelowReverseCuthillMcKee) {
  const MeshCase solids[] = {{"brick block 10 x 10 x 10", 1000, renumber_test::BrickBlock(10)},
                             {"tetrahedral cube 20 x 20 x 20", 20 * 20 * 20, renumber_test::TetraCube(20)}};
  for (const auto& solid : solids) {
    SCOPED_TRACE(solid.name);
    TestModel model;
    FillModel(model, solid.nodes, Shuffled(solid.elements, solid.nodes, 29));
    const seqnx::NodeGraph graph = GraphOf(model);
    const int64_t rcm =
        seqnx::ProfileOf(graph, seqnx::OrderGraph(graph, Ordering::ReverseCuthillMcKee));
    const int64_t sloan = seqnx::ProfileOf(graph, seqnx::OrderGraph(graph, Ordering::Sloan));
    EXPECT_LT(sloan, rcm * 85 / 100) << "Sloan " << sloan << ", reverse Cuthill-McKee " << rcm;
  }
}

}  // namespace
