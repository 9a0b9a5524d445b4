// Speed and quality of the node renumbering on big shuffled meshes: a shell
// of 1000 x 1000 nodes, a block of 20-node bricks, two structured
// tetrahedral cubes and the Delaunay tetrahedra of random points in a cube.
// For the input order, reverse Cuthill-McKee and the chosen order it reports
// profile, bandwidth and time, against one breadth-first traversal.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "delaunay_mesh.h"
#include "renumber.h"

namespace {

// A model block over flat element arrays, numbered at random.
struct BenchModel {
  std::string name;
  int32_t highestNode = 0;
  std::vector<uint8_t> exists;
  std::vector<int32_t> elementNodes, elementNodeStart;
  ModelBlock block{};
  seqnx::NodeGraph graph;

  void AddElement(std::initializer_list<int32_t> nodes) {
    elementNodes.insert(elementNodes.end(), nodes.begin(), nodes.end());
    elementNodeStart.push_back(static_cast<int32_t>(elementNodes.size()) + 1);
  }

  void Finish() {
    std::vector<int32_t> newNumber(static_cast<size_t>(highestNode) + 1);
    std::iota(newNumber.begin(), newNumber.end(), 0);
    std::mt19937 random(20261218);
    std::shuffle(newNumber.begin() + 1, newNumber.end(), random);
    for (int32_t& node : elementNodes) node = newNumber[node];
    exists.assign(static_cast<size_t>(highestNode), 1);
    block.Slots[kSlotNodeCount] = highestNode;
    block.Slots[kSlotHighestNode] = highestNode;
    block.Slots[kSlotNodeExists] = reinterpret_cast<int64_t>(exists.data());
    block.Slots[kSlotElementCount] = static_cast<int64_t>(elementNodeStart.size()) - 1;
    block.Slots[kSlotHighestElement] = static_cast<int64_t>(elementNodeStart.size()) - 1;
    block.Slots[kSlotElementNodes] = reinterpret_cast<int64_t>(elementNodes.data());
    block.Slots[kSlotElementNodeStart] = reinterpret_cast<int64_t>(elementNodeStart.data());
    seqnx::BuildNodeGraph(&block, graph);
  }
};

std::unique_ptr<BenchModel> Shell(int32_t n) {
  auto model = std::make_unique<BenchModel>();
  model->name = "shell 1000 x 1000 quads";
  model->highestNode = n * n;
  model->elementNodeStart.assign(1, 1);
  for (int32_t j = 0; j + 1 < n; ++j) {
    for (int32_t i = 0; i + 1 < n; ++i) {
      const int32_t a = j * n + i + 1;
      model->AddElement({a, a + 1, a + n + 1, a + n});
    }
  }
  model->Finish();
  return model;
}

// 20-node bricks on an e x e x e element block: corner nodes on the even
// points of a (2e+1)^3 lattice, mid-side nodes on the points with one odd
// coordinate; face and body centres are no nodes.
std::unique_ptr<BenchModel> BrickBlock(int32_t e) {
  auto model = std::make_unique<BenchModel>();
  model->name = "block " + std::to_string(e) + "^3 20-node bricks";
  const int32_t m = 2 * e + 1;
  std::vector<int32_t> number(static_cast<size_t>(m) * m * m, 0);
  for (int32_t k = 0; k < m; ++k) {
    for (int32_t j = 0; j < m; ++j) {
      for (int32_t i = 0; i < m; ++i) {
        if ((i % 2) + (j % 2) + (k % 2) <= 1) number[(static_cast<size_t>(k) * m + j) * m + i] = ++model->highestNode;
      }
    }
  }
  auto at = [&](int32_t i, int32_t j, int32_t k) { return number[(static_cast<size_t>(k) * m + j) * m + i]; };
  model->elementNodeStart.assign(1, 1);
  for (int32_t k = 0; k < m - 1; k += 2) {
    for (int32_t j = 0; j < m - 1; j += 2) {
      for (int32_t i = 0; i < m - 1; i += 2) {
        model->AddElement({at(i, j, k), at(i + 2, j, k), at(i + 2, j + 2, k), at(i, j + 2, k),
                           at(i, j, k + 2), at(i + 2, j, k + 2), at(i + 2, j + 2, k + 2), at(i, j + 2, k + 2),
                           at(i + 1, j, k), at(i + 2, j + 1, k), at(i + 1, j + 2, k), at(i, j + 1, k),
                           at(i + 1, j, k + 2), at(i + 2, j + 1, k + 2), at(i + 1, j + 2, k + 2), at(i, j + 1, k + 2),
                           at(i, j, k + 1), at(i + 2, j, k + 1), at(i + 2, j + 2, k + 1), at(i, j + 2, k + 1)});
      }
    }
  }
  model->Finish();
  return model;
}

// Four-node tetrahedra: each cell of an n^3 node lattice split into six
// around its main diagonal.
std::unique_ptr<BenchModel> TetraCubeSix(int32_t n) {
  auto model = std::make_unique<BenchModel>();
  model->name = "cube " + std::to_string(n) + "^3 nodes, 6 tetrahedra a cell";
  model->highestNode = n * n * n;
  auto at = [n](int32_t i, int32_t j, int32_t k) { return (k * n + j) * n + i + 1; };
  model->elementNodeStart.assign(1, 1);
  for (int32_t k = 0; k + 1 < n; ++k) {
    for (int32_t j = 0; j + 1 < n; ++j) {
      for (int32_t i = 0; i + 1 < n; ++i) {
        const int32_t c0 = at(i, j, k), c7 = at(i + 1, j + 1, k + 1);
        const int32_t path[7] = {at(i + 1, j, k), at(i + 1, j + 1, k), at(i, j + 1, k),
                                 at(i, j + 1, k + 1), at(i, j, k + 1), at(i + 1, j, k + 1),
                                 at(i + 1, j, k)};
        for (int32_t t = 0; t < 6; ++t) model->AddElement({c0, path[t], path[t + 1], c7});
      }
    }
  }
  model->Finish();
  return model;
}

// Four-node tetrahedra: each cell of an n^3 node lattice split into a middle
// tetrahedron and four corner ones, the split mirrored from cell to cell so
// that the faces match.
std::unique_ptr<BenchModel> TetraCubeFive(int32_t n) {
  auto model = std::make_unique<BenchModel>();
  model->name = "cube " + std::to_string(n) + "^3 nodes, 5 tetrahedra a cell";
  model->highestNode = n * n * n;
  model->elementNodeStart.assign(1, 1);
  for (int32_t k = 0; k + 1 < n; ++k) {
    for (int32_t j = 0; j + 1 < n; ++j) {
      for (int32_t i = 0; i + 1 < n; ++i) {
        int32_t c[8];  // corner b has offsets (b & 1, b >> 1 & 1, b >> 2 & 1)
        for (int32_t b = 0; b < 8; ++b) c[b] = ((k + (b >> 2 & 1)) * n + j + (b >> 1 & 1)) * n + i + (b & 1) + 1;
        if ((i + j + k) % 2 == 0) {
          model->AddElement({c[0], c[1], c[2], c[4]});
          model->AddElement({c[3], c[1], c[2], c[7]});
          model->AddElement({c[5], c[1], c[4], c[7]});
          model->AddElement({c[6], c[2], c[4], c[7]});
          model->AddElement({c[1], c[2], c[4], c[7]});
        } else {
          model->AddElement({c[1], c[0], c[3], c[5]});
          model->AddElement({c[2], c[0], c[3], c[6]});
          model->AddElement({c[4], c[0], c[5], c[6]});
          model->AddElement({c[7], c[3], c[5], c[6]});
          model->AddElement({c[0], c[3], c[5], c[6]});
        }
      }
    }
  }
  model->Finish();
  return model;
}

// Four-node tetrahedra of an unstructured mesh: the Delaunay tetrahedra of
// random points in a cube.
std::unique_ptr<BenchModel> DelaunayTetrahedra(int32_t points) {
  auto model = std::make_unique<BenchModel>();
  model->name = "Delaunay tetrahedra of " + std::to_string(points) + " random points";
  const tava_bench::TetraMesh mesh = tava_bench::DelaunayCube(points, 20261218);
  model->highestNode = mesh.nodeCount;
  model->elementNodeStart.assign(1, 1);
  for (const auto& t : mesh.tetrahedra) model->AddElement({t[0], t[1], t[2], t[3]});
  model->Finish();
  return model;
}

BenchModel& Mesh(int index) {
  static std::map<int, std::unique_ptr<BenchModel>> meshes;
  auto& mesh = meshes[index];
  if (!mesh) {
    switch (index) {
      case 0: mesh = Shell(1000); break;
      case 1: mesh = BrickBlock(50); break;
      case 2: mesh = TetraCubeFive(68); break;
      case 3: mesh = TetraCubeSix(70); break;
      default: mesh = DelaunayTetrahedra(300000); break;
    }
  }
  return *mesh;
}

// One breadth-first traversal of the whole graph, the yardstick of speed.
int64_t Traverse(const seqnx::NodeGraph& graph) {
  std::vector<uint8_t> seen(static_cast<size_t>(graph.VertexCount), 0);
  std::vector<int32_t> queue(static_cast<size_t>(graph.VertexCount));
  int64_t reached = 0;
  for (int32_t root = 0; root < graph.VertexCount; ++root) {
    if (seen[root]) continue;
    int32_t head = 0, tail = 0;
    queue[tail++] = root;
    seen[root] = 1;
    while (head < tail) {
      const int32_t v = queue[head++];
      for (int64_t k = graph.RowStart[v]; k < graph.RowStart[v + 1]; ++k) {
        const int32_t w = graph.Neighbours[k];
        if (!seen[w]) {
          seen[w] = 1;
          queue[tail++] = w;
        }
      }
    }
    reached += tail;
  }
  return reached;
}

double Seconds(const std::chrono::steady_clock::time_point& from) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

double TraversalSeconds(const seqnx::NodeGraph& graph) {
  double best = 1e30;
  for (int run = 0; run < 5; ++run) {
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(Traverse(graph));
    best = std::min(best, Seconds(start));
  }
  return best;
}

// Times are the best of a row's iterations, set against the best of five
// traversals: the machine is shared, and the best is the least disturbed.
void SetOrderCounters(benchmark::State& state, const BenchModel& mesh, const std::vector<int32_t>& order,
                      double seconds) {
  state.counters["nodes"] = mesh.graph.VertexCount;
  state.counters["profile"] = static_cast<double>(seqnx::ProfileOf(mesh.graph, order));
  state.counters["bandwidth"] = seqnx::BandwidthOf(mesh.graph, order);
  state.counters["traversals"] = seconds / TraversalSeconds(mesh.graph);
}

void BM_Traversal(benchmark::State& state) {
  const BenchModel& mesh = Mesh(static_cast<int>(state.range(0)));
  state.SetLabel(mesh.name);
  for (auto _ : state) benchmark::DoNotOptimize(Traverse(mesh.graph));
}

void BM_InputOrder(benchmark::State& state) {
  const BenchModel& mesh = Mesh(static_cast<int>(state.range(0)));
  state.SetLabel(mesh.name);
  std::vector<int32_t> order(static_cast<size_t>(mesh.highestNode));
  for (auto _ : state) std::iota(order.begin(), order.end(), 1);
  SetOrderCounters(state, mesh, order, 0.0);
}

void BM_BuildGraph(benchmark::State& state) {
  const BenchModel& mesh = Mesh(static_cast<int>(state.range(0)));
  state.SetLabel(mesh.name);
  double seconds = 1e30;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    seqnx::NodeGraph graph;
    seqnx::BuildNodeGraph(&mesh.block, graph);
    benchmark::DoNotOptimize(graph.Neighbours.data());
    seconds = std::min(seconds, Seconds(start));
  }
  state.counters["edges"] = static_cast<double>(mesh.graph.Neighbours.size() / 2);
  state.counters["traversals"] = seconds / TraversalSeconds(mesh.graph);
}

template <seqnx::Ordering kOrdering>
void BM_Order(benchmark::State& state) {
  const BenchModel& mesh = Mesh(static_cast<int>(state.range(0)));
  state.SetLabel(mesh.name);
  std::vector<int32_t> order;
  double seconds = 1e30;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    order = seqnx::OrderGraph(mesh.graph, kOrdering);
    seconds = std::min(seconds, Seconds(start));
  }
  SetOrderCounters(state, mesh, order, seconds);
}

// The library's entry as the module calls it: graph and chosen order.
void BM_Entry(benchmark::State& state) {
  BenchModel& mesh = Mesh(static_cast<int>(state.range(0)));
  state.SetLabel(mesh.name);
  std::vector<int32_t> order(static_cast<size_t>(mesh.highestNode));
  RenumberRequest request{1, 0, order.data(), &mesh.block};
  double seconds = 1e30;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    seqnx::RenumberEntry(nullptr, &request, 1);
    seconds = std::min(seconds, Seconds(start));
  }
  SetOrderCounters(state, mesh, order, seconds);
}

void Meshes(benchmark::internal::Benchmark* b) {
  b->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(5);
}

BENCHMARK(BM_Traversal)->Apply(Meshes);
BENCHMARK(BM_InputOrder)->Apply(Meshes);
BENCHMARK(BM_BuildGraph)->Apply(Meshes);
BENCHMARK(BM_Order<seqnx::Ordering::ReverseCuthillMcKee>)->Apply(Meshes);
BENCHMARK(BM_Order<seqnx::Ordering::Sloan>)->Apply(Meshes);
BENCHMARK(BM_Order<seqnx::Ordering::Chosen>)->Apply(Meshes);
BENCHMARK(BM_Entry)->Apply(Meshes);

}  // namespace

BENCHMARK_MAIN();
