// Orderings that do not depend on the order the model comes in: the graph
// renumbered by its own structure is the same graph, and a mesh whose
// elements, node numbers and element node lists are shuffled is ordered as
// well as the mesh as generated, on a grid of quads, a block of bricks and a
// cube of ten-node tetrahedra.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "renumber.h"
#include "test_model.h"

namespace {

using renumber_test::ElementList;
using renumber_test::FillModel;
using renumber_test::ShuffledThroughout;
using renumber_test::TestModel;
using seqnx::Ordering;

seqnx::NodeGraph GraphOf(TestModel& model) {
  seqnx::NodeGraph graph;
  EXPECT_TRUE(seqnx::BuildNodeGraph(&model.block, graph));
  return graph;
}

std::vector<int32_t> NeighbourNodes(const seqnx::NodeGraph& graph, int32_t v) {
  std::vector<int32_t> nodes;
  for (int64_t k = graph.RowStart[v]; k < graph.RowStart[v + 1]; ++k) {
    nodes.push_back(graph.NodeOfVertex[graph.Neighbours[k]]);
  }
  std::sort(nodes.begin(), nodes.end());
  return nodes;
}

void ExpectPermutation(const std::vector<int32_t>& order, int32_t nodes) {
  std::vector<int32_t> sorted = order;
  std::sort(sorted.begin(), sorted.end());
  ASSERT_EQ(sorted.size(), static_cast<size_t>(nodes));
  for (int32_t k = 0; k < nodes; ++k) ASSERT_EQ(sorted[k], k + 1);
}

struct MeshCase {
  std::string name;
  int32_t nodes;
  ElementList elements;
};

std::vector<MeshCase> Meshes() {
  int32_t tenNodeNodes = 0;
  ElementList tenNode = renumber_test::TenNodeTetraCube(9, tenNodeNodes);
  return {{"quad grid 60 x 35", 60 * 35, renumber_test::QuadGrid(60, 35)},
          {"brick block 12 x 12 x 12", 12 * 12 * 12, renumber_test::BrickBlock(12)},
          {"ten-node tetrahedral cube 9 x 9 x 9", tenNodeNodes, std::move(tenNode)}};
}

// Every node keeps its neighbours, every row is in increasing order, and the
// new numbers are a permutation; a second component and a node in no element
// are numbered too.
TEST(CanonicalGraph, IsTheSameGraphWithSortedRows) {
  ElementList elements = ShuffledThroughout(renumber_test::QuadGrid(7, 5), 35, 3);
  for (auto element : renumber_test::BrickBlock(3)) {
    for (int32_t& node : element) node += 35;
    elements.push_back(element);
  }
  TestModel model;
  FillModel(model, 35 + 27 + 1, elements, {12});
  const seqnx::NodeGraph graph = GraphOf(model);
  const seqnx::NodeGraph canonical = seqnx::CanonicalGraph(graph);
  ASSERT_EQ(canonical.VertexCount, graph.VertexCount);
  ASSERT_EQ(canonical.Neighbours.size(), graph.Neighbours.size());
  std::vector<int32_t> nodes = canonical.NodeOfVertex;
  std::sort(nodes.begin(), nodes.end());
  EXPECT_EQ(nodes, [&] {
    std::vector<int32_t> expected = graph.NodeOfVertex;
    std::sort(expected.begin(), expected.end());
    return expected;
  }());
  for (int32_t u = 0; u < canonical.VertexCount; ++u) {
    const int32_t node = canonical.NodeOfVertex[u];
    ASSERT_EQ(canonical.VertexOfNode[node], u);
    EXPECT_EQ(NeighbourNodes(canonical, u), NeighbourNodes(graph, graph.VertexOfNode[node])) << node;
    EXPECT_TRUE(std::is_sorted(canonical.Neighbours.begin() + canonical.RowStart[u],
                               canonical.Neighbours.begin() + canonical.RowStart[u + 1]))
        << node;
  }
  EXPECT_EQ(canonical.VertexOfNode[12], -1);
}

// Breadth-first distances from root over the canonical graph, -1 off its
// component.
std::vector<int32_t> DistancesFrom(const seqnx::NodeGraph& graph, int32_t root) {
  std::vector<int32_t> distance(static_cast<size_t>(graph.VertexCount), -1), queue{root};
  distance[root] = 0;
  for (size_t head = 0; head < queue.size(); ++head) {
    const int32_t v = queue[head];
    for (int64_t k = graph.RowStart[v]; k < graph.RowStart[v + 1]; ++k) {
      const int32_t w = graph.Neighbours[k];
      if (distance[w] < 0) {
        distance[w] = distance[v] + 1;
        queue.push_back(w);
      }
    }
  }
  return distance;
}

// A graph big enough that its rows are written in several pieces: each row
// holds the input row's neighbours, renumbered, in increasing order. The
// labelling's search gives per component a range of the new numbers, a pair
// whose levels are the breadth-first distances from either end, the end
// seeing no farther than the start, and the profile of the range in order.
TEST(CanonicalGraph, RowsInPiecesAndTheLabellingsSearchOnTwoComponents) {
  constexpr int32_t kBlockNodes = 41 * 41 * 41;
  ElementList elements = ShuffledThroughout(renumber_test::BrickBlock(41), kBlockNodes, 7);
  for (auto element : renumber_test::QuadGrid(30, 20)) {
    for (int32_t& node : element) node += kBlockNodes;
    elements.push_back(element);
  }
  TestModel model;
  FillModel(model, kBlockNodes + 600, elements);
  const seqnx::NodeGraph graph = GraphOf(model);
  seqnx::LabellingSearch search;
  const seqnx::NodeGraph canonical = seqnx::CanonicalGraph(graph, &search);
  ASSERT_EQ(canonical.VertexCount, graph.VertexCount);
  ASSERT_EQ(canonical.RowStart, [&] {
    std::vector<int64_t> starts(1, 0);
    for (int32_t u = 0; u < canonical.VertexCount; ++u) {
      starts.push_back(starts.back() + graph.Degree(graph.VertexOfNode[canonical.NodeOfVertex[u]]));
    }
    return starts;
  }());
  for (int32_t u = 0; u < canonical.VertexCount; ++u) {
    const int32_t v = graph.VertexOfNode[canonical.NodeOfVertex[u]];
    std::vector<int32_t> expected;
    for (int64_t k = graph.RowStart[v]; k < graph.RowStart[v + 1]; ++k) {
      expected.push_back(canonical.VertexOfNode[graph.NodeOfVertex[graph.Neighbours[k]]]);
    }
    std::sort(expected.begin(), expected.end());
    ASSERT_TRUE(std::equal(expected.begin(), expected.end(), canonical.Neighbours.begin() + canonical.RowStart[u],
                           canonical.Neighbours.begin() + canonical.RowStart[u + 1]))
        << "row " << u;
  }
  ASSERT_EQ(search.components.size(), 2u);
  int32_t covered = 0;
  for (const seqnx::LabelledComponent& component : search.components) {
    SCOPED_TRACE(component.size);
    covered += component.size;
    const std::vector<int32_t> fromStart = DistancesFrom(canonical, component.start);
    const std::vector<int32_t> fromEnd = DistancesFrom(canonical, component.end);
    int32_t startFarthest = 0, endFarthest = 0;
    std::vector<int32_t> order;
    for (int32_t u = 0; u < canonical.VertexCount; ++u) {
      const bool inside = u >= component.first && u < component.first + component.size;
      ASSERT_EQ(fromStart[u] >= 0, inside) << u;
      if (!inside) continue;
      ASSERT_EQ(search.startLevel[u], fromStart[u]) << u;
      ASSERT_EQ(search.endLevel[u], fromEnd[u]) << u;
      startFarthest = std::max(startFarthest, fromStart[u]);
      endFarthest = std::max(endFarthest, fromEnd[u]);
    }
    EXPECT_EQ(component.startEccentricity, startFarthest);
    EXPECT_EQ(component.endEccentricity, endFarthest);
    EXPECT_LE(component.endEccentricity, component.startEccentricity);
    EXPECT_EQ(fromStart[component.end], component.startEccentricity);
    int64_t profile = 0;
    for (int32_t u = component.first; u < component.first + component.size; ++u) {
      int32_t lowest = u;
      for (int64_t k = canonical.RowStart[u]; k < canonical.RowStart[u + 1]; ++k) {
        lowest = std::min(lowest, canonical.Neighbours[k]);
      }
      profile += u - lowest;
    }
    EXPECT_EQ(component.reverseCuthillMcKeeProfile, profile);
  }
  EXPECT_EQ(covered, canonical.VertexCount);
}

// The mesh as generated and shuffled throughout with several seeds: every
// order is a permutation, and each shuffle's profile is within 3 % of the
// generated mesh's, for the chosen order and for each ordering alone.
TEST(Ordering, ShuffledTwinsOrderWithin3PercentOfTheMeshAsGenerated) {
  for (const auto& mesh : Meshes()) {
    SCOPED_TRACE(mesh.name);
    TestModel generated;
    FillModel(generated, mesh.nodes, mesh.elements);
    const seqnx::NodeGraph generatedGraph = GraphOf(generated);
    for (const Ordering ordering : {Ordering::Chosen, Ordering::Sloan, Ordering::ReverseCuthillMcKee}) {
      SCOPED_TRACE(static_cast<int>(ordering));
      const std::vector<int32_t> reference = seqnx::OrderGraph(generatedGraph, ordering);
      ExpectPermutation(reference, mesh.nodes);
      const int64_t referenceProfile = seqnx::ProfileOf(generatedGraph, reference);
      for (const uint32_t seed : {5u, 11u, 19u}) {
        TestModel shuffled;
        FillModel(shuffled, mesh.nodes, ShuffledThroughout(mesh.elements, mesh.nodes, seed));
        const seqnx::NodeGraph shuffledGraph = GraphOf(shuffled);
        const std::vector<int32_t> order = seqnx::OrderGraph(shuffledGraph, ordering);
        ExpectPermutation(order, mesh.nodes);
        const int64_t profile = seqnx::ProfileOf(shuffledGraph, order);
        EXPECT_LE(profile * 100, referenceProfile * 103) << "seed " << seed << ", as generated " << referenceProfile;
        EXPECT_GE(profile * 103, referenceProfile * 100) << "seed " << seed << ", as generated " << referenceProfile;
      }
    }
  }
}

}  // namespace
