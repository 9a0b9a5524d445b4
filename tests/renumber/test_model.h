// Small model blocks for the renumbering tests: a node count and element
// node lists become the arrays a ModelBlock points at, with helpers for
// structured meshes and shuffled numbering. Test-side only.
#ifndef TESTS_RENUMBER_TEST_MODEL_H
#define TESTS_RENUMBER_TEST_MODEL_H

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <random>
#include <vector>

#include "tava/abi.h"

namespace renumber_test {

using ElementList = std::vector<std::vector<int32_t>>;

// Owns the arrays; block points into them (do not copy after Publish).
struct TestModel {
  int32_t highestNode = 0;
  std::vector<uint8_t> exists;
  std::vector<int32_t> elementNodes, elementNodeStart, elementGroups, groupTypes;
  ModelBlock block{};

  void Publish() {
    block = ModelBlock{};
    block.Slots[kSlotNodeCount] = std::count(exists.begin(), exists.end(), uint8_t{1});
    block.Slots[kSlotHighestNode] = highestNode;
    block.Slots[kSlotNodeExists] = reinterpret_cast<int64_t>(exists.data());
    const int64_t elements = static_cast<int64_t>(elementNodeStart.size()) - 1;
    block.Slots[kSlotElementCount] = elements;
    block.Slots[kSlotHighestElement] = elements;
    block.Slots[kSlotElementNodes] = reinterpret_cast<int64_t>(elementNodes.data());
    block.Slots[kSlotElementNodeStart] = reinterpret_cast<int64_t>(elementNodeStart.data());
    if (!groupTypes.empty()) {
      block.Slots[kSlotGroupCount] = static_cast<int64_t>(groupTypes.size());
      block.Slots[kSlotHighestGroup] = static_cast<int64_t>(groupTypes.size());
      block.Slots[kSlotElementGroupTypes] = reinterpret_cast<int64_t>(groupTypes.data());
      block.Slots[kSlotElementGroups] = reinterpret_cast<int64_t>(elementGroups.data());
    }
  }
};

// Nodes 1 .. highestNode present except those in absent; elements as listed.
inline void FillModel(TestModel& model, int32_t highestNode, const ElementList& elements,
                      const std::vector<int32_t>& absent = {}) {
  model.highestNode = highestNode;
  model.exists.assign(static_cast<size_t>(highestNode), 1);
  for (int32_t node : absent) model.exists[node - 1] = 0;
  model.elementNodes.clear();
  model.elementNodeStart.assign(1, 1);
  for (const auto& element : elements) {
    model.elementNodes.insert(model.elementNodes.end(), element.begin(), element.end());
    model.elementNodeStart.push_back(static_cast<int32_t>(model.elementNodes.size()) + 1);
  }
  model.Publish();
}

// Four-node quads of an nx x ny node grid, node (i, j) numbered j * nx + i + 1.
inline ElementList QuadGrid(int32_t nx, int32_t ny) {
  ElementList elements;
  for (int32_t j = 0; j + 1 < ny; ++j) {
    for (int32_t i = 0; i + 1 < nx; ++i) {
      const int32_t a = j * nx + i + 1;
      elements.push_back({a, a + 1, a + nx + 1, a + nx});
    }
  }
  return elements;
}

// Eight-node bricks of an n x n x n node block.
inline ElementList BrickBlock(int32_t n) {
  ElementList elements;
  auto node = [n](int32_t i, int32_t j, int32_t k) { return (k * n + j) * n + i + 1; };
  for (int32_t k = 0; k + 1 < n; ++k) {
    for (int32_t j = 0; j + 1 < n; ++j) {
      for (int32_t i = 0; i + 1 < n; ++i) {
        elements.push_back({node(i, j, k), node(i + 1, j, k), node(i + 1, j + 1, k),
                            node(i, j + 1, k), node(i, j, k + 1), node(i + 1, j, k + 1),
                            node(i + 1, j + 1, k + 1), node(i, j + 1, k + 1)});
      }
    }
  }
  return elements;
}

// Four-node tetrahedra of an n x n x n node cube: each cell split into a
// middle tetrahedron and four corner ones, mirrored from cell to cell.
inline ElementList TetraCube(int32_t n) {
  ElementList elements;
  for (int32_t k = 0; k + 1 < n; ++k) {
    for (int32_t j = 0; j + 1 < n; ++j) {
      for (int32_t i = 0; i + 1 < n; ++i) {
        int32_t c[8];  // corner b has offsets (b & 1, b >> 1 & 1, b >> 2 & 1)
        for (int32_t b = 0; b < 8; ++b) c[b] = ((k + (b >> 2 & 1)) * n + j + (b >> 1 & 1)) * n + i + (b & 1) + 1;
        if ((i + j + k) % 2 == 0) {
          elements.insert(elements.end(), {{c[0], c[1], c[2], c[4]}, {c[3], c[1], c[2], c[7]},
                                           {c[5], c[1], c[4], c[7]}, {c[6], c[2], c[4], c[7]},
                                           {c[1], c[2], c[4], c[7]}});
        } else {
          elements.insert(elements.end(), {{c[1], c[0], c[3], c[5]}, {c[2], c[0], c[3], c[6]},
                                           {c[4], c[0], c[5], c[6]}, {c[7], c[3], c[5], c[6]},
                                           {c[0], c[3], c[5], c[6]}});
        }
      }
    }
  }
  return elements;
}

// Ten-node tetrahedra of the same cube: a node in the middle of every edge,
// numbered after the n^3 corner nodes in the order the elements name them.
inline ElementList TenNodeTetraCube(int32_t n, int32_t& highestNode) {
  ElementList elements;
  std::vector<std::pair<std::pair<int32_t, int32_t>, int32_t>> middles;
  highestNode = n * n * n;
  const auto middle = [&](int32_t a, int32_t b) {
    const std::pair<int32_t, int32_t> edge{std::min(a, b), std::max(a, b)};
    for (const auto& [known, node] : middles) {
      if (known == edge) return node;
    }
    middles.push_back({edge, ++highestNode});
    return highestNode;
  };
  for (const auto& t : TetraCube(n)) {
    elements.push_back({t[0], t[1], t[2], t[3], middle(t[0], t[1]), middle(t[1], t[2]), middle(t[0], t[2]),
                        middle(t[0], t[3]), middle(t[1], t[3]), middle(t[2], t[3])});
  }
  return elements;
}

// The same elements with node numbers 1 .. highestNode permuted at random,
// and the elements themselves in a random order too when asked.
inline ElementList Shuffled(const ElementList& elements, int32_t highestNode, uint32_t seed,
                            bool shuffleElements = false) {
  std::vector<int32_t> newNumber(static_cast<size_t>(highestNode) + 1);
  std::iota(newNumber.begin(), newNumber.end(), 0);
  std::mt19937 random(seed);
  std::shuffle(newNumber.begin() + 1, newNumber.end(), random);
  ElementList result = elements;
  for (auto& element : result) {
    for (int32_t& node : element) node = newNumber[node];
  }
  if (shuffleElements) std::shuffle(result.begin(), result.end(), random);
  return result;
}

// The elements in a random order, each listing its nodes in a random order,
// the node numbers permuted at random too.
inline ElementList ShuffledThroughout(const ElementList& elements, int32_t highestNode, uint32_t seed) {
  ElementList result = Shuffled(elements, highestNode, seed, true);
  std::mt19937 random(seed + 1);
  for (auto& element : result) std::shuffle(element.begin(), element.end(), random);
  return result;
}

}  // namespace renumber_test

#endif  // TESTS_RENUMBER_TEST_MODEL_H
