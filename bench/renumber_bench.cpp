// Speed and quality of the node renumbering on big shuffled meshes: quad
// grids of 1000 x 1000 and 300 x 300 nodes, blocks of 20-node bricks, two
// structured tetrahedral cubes, the Delaunay tetrahedra of random points in
// a cube and a mesh of 10-node tetrahedra. For the input order, the textbook
// orderings, the library's orderings and its entry it reports profile,
// bandwidth and time, against one breadth-first traversal; every mesh is
// also run in 5 shuffles of node numbers, element order and element node
// lists, with a table of the range over the shuffles at the end.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "delaunay_mesh.h"
#include "renumber.h"
#include "textbook_orderings.h"

namespace {

// The element lists of a mesh as generated: nodes 1 .. highestNode.
struct MeshSource {
  std::string name;
  int32_t highestNode = 0;
  std::vector<int32_t> elementNodes, elementNodeStart{1};

  void AddElement(std::initializer_list<int32_t> nodes) {
    elementNodes.insert(elementNodes.end(), nodes.begin(), nodes.end());
    elementNodeStart.push_back(static_cast<int32_t>(elementNodes.size()) + 1);
  }
};

// A model block over flat element arrays: the mesh with its node numbers
// permuted at random (shuffle 0: elements in the order generated), or with
// node numbers, element order and each element's node list all shuffled
// (shuffles 1 .. kShuffles).
constexpr int kShuffles = 5;

struct BenchModel {
  std::string name;
  int32_t highestNode = 0;
  std::vector<uint8_t> exists;
  std::vector<int32_t> elementNodes, elementNodeStart;
  ModelBlock block{};
  seqnx::NodeGraph graph;

  BenchModel(const MeshSource& source, int shuffle) : name(source.name), highestNode(source.highestNode) {
    std::mt19937 random(shuffle == 0 ? 20261218u : 7919u * static_cast<uint32_t>(shuffle));
    std::vector<int32_t> newNumber(static_cast<size_t>(highestNode) + 1);
    std::iota(newNumber.begin(), newNumber.end(), 0);
    std::shuffle(newNumber.begin() + 1, newNumber.end(), random);
    const auto elementCount = static_cast<int32_t>(source.elementNodeStart.size()) - 1;
    std::vector<int32_t> elementOrder(static_cast<size_t>(elementCount));
    std::iota(elementOrder.begin(), elementOrder.end(), 0);
    if (shuffle > 0) std::shuffle(elementOrder.begin(), elementOrder.end(), random);
    elementNodes.reserve(source.elementNodes.size());
    elementNodeStart.assign(1, 1);
    for (const int32_t e : elementOrder) {
      const auto first = elementNodes.end() - elementNodes.begin();
      for (int32_t k = source.elementNodeStart[e] - 1; k < source.elementNodeStart[e + 1] - 1; ++k) {
        elementNodes.push_back(newNumber[source.elementNodes[k]]);
      }
      if (shuffle > 0) std::shuffle(elementNodes.begin() + first, elementNodes.end(), random);
      elementNodeStart.push_back(static_cast<int32_t>(elementNodes.size()) + 1);
    }
    exists.assign(static_cast<size_t>(highestNode), 1);
    block.Slots[kSlotNodeCount] = highestNode;
    block.Slots[kSlotHighestNode] = highestNode;
    block.Slots[kSlotNodeExists] = reinterpret_cast<int64_t>(exists.data());
    block.Slots[kSlotElementCount] = elementCount;
    block.Slots[kSlotHighestElement] = elementCount;
    block.Slots[kSlotElementNodes] = reinterpret_cast<int64_t>(elementNodes.data());
    block.Slots[kSlotElementNodeStart] = reinterpret_cast<int64_t>(elementNodeStart.data());
    seqnx::BuildNodeGraph(&block, graph);
  }
  BenchModel(const BenchModel&) = delete;
  BenchModel& operator=(const BenchModel&) = delete;
};

MeshSource Shell(int32_t n) {
  MeshSource model;
  model.name = "quad grid " + std::to_string(n) + " x " + std::to_string(n);
  model.highestNode = n * n;
  for (int32_t j = 0; j + 1 < n; ++j) {
    for (int32_t i = 0; i + 1 < n; ++i) {
      const int32_t a = j * n + i + 1;
      model.AddElement({a, a + 1, a + n + 1, a + n});
    }
  }
  return model;
}

// 20-node bricks on an e x e x e element block: corner nodes on the even
// points of a (2e+1)^3 lattice, mid-side nodes on the points with one odd
// coordinate; face and body centres are no nodes.
MeshSource BrickBlock(int32_t e) {
  MeshSource model;
  model.name = "20-node bricks " + std::to_string(e) + "^3";
  const int32_t m = 2 * e + 1;
  std::vector<int32_t> number(static_cast<size_t>(m) * m * m, 0);
  for (int32_t k = 0; k < m; ++k) {
    for (int32_t j = 0; j < m; ++j) {
      for (int32_t i = 0; i < m; ++i) {
        if ((i % 2) + (j % 2) + (k % 2) <= 1) number[(static_cast<size_t>(k) * m + j) * m + i] = ++model.highestNode;
      }
    }
  }
  auto at = [&](int32_t i, int32_t j, int32_t k) { return number[(static_cast<size_t>(k) * m + j) * m + i]; };
  for (int32_t k = 0; k < m - 1; k += 2) {
    for (int32_t j = 0; j < m - 1; j += 2) {
      for (int32_t i = 0; i < m - 1; i += 2) {
        model.AddElement({at(i, j, k), at(i + 2, j, k), at(i + 2, j + 2, k), at(i, j + 2, k),
                           at(i, j, k + 2), at(i + 2, j, k + 2), at(i + 2, j + 2, k + 2), at(i, j + 2, k + 2),
                           at(i + 1, j, k), at(i + 2, j + 1, k), at(i + 1, j + 2, k), at(i, j + 1, k),
                           at(i + 1, j, k + 2), at(i + 2, j + 1, k + 2), at(i + 1, j + 2, k + 2), at(i, j + 1, k + 2),
                           at(i, j, k + 1), at(i + 2, j, k + 1), at(i + 2, j + 2, k + 1), at(i, j + 2, k + 1)});
      }
    }
  }
  return model;
}

// Four-node tetrahedra: each cell of an n^3 node lattice split into six
// around its main diagonal.
MeshSource TetraCubeSix(int32_t n) {
  MeshSource model;
  model.name = "6-tet cube " + std::to_string(n) + "^3";
  model.highestNode = n * n * n;
  auto at = [n](int32_t i, int32_t j, int32_t k) { return (k * n + j) * n + i + 1; };
  for (int32_t k = 0; k + 1 < n; ++k) {
    for (int32_t j = 0; j + 1 < n; ++j) {
      for (int32_t i = 0; i + 1 < n; ++i) {
        const int32_t c0 = at(i, j, k), c7 = at(i + 1, j + 1, k + 1);
        const int32_t path[7] = {at(i + 1, j, k), at(i + 1, j + 1, k), at(i, j + 1, k),
                                 at(i, j + 1, k + 1), at(i, j, k + 1), at(i + 1, j, k + 1),
                                 at(i + 1, j, k)};
        for (int32_t t = 0; t < 6; ++t) model.AddElement({c0, path[t], path[t + 1], c7});
      }
    }
  }
  return model;
}

// Four-node tetrahedra: each cell of an n^3 node lattice split into a middle
// tetrahedron and four corner ones, the split mirrored from cell to cell so
// that the faces match.
MeshSource TetraCubeFive(int32_t n) {
  MeshSource model;
  model.name = "5-tet cube " + std::to_string(n) + "^3";
  model.highestNode = n * n * n;
  for (int32_t k = 0; k + 1 < n; ++k) {
    for (int32_t j = 0; j + 1 < n; ++j) {
      for (int32_t i = 0; i + 1 < n; ++i) {
        int32_t c[8];  // corner b has offsets (b & 1, b >> 1 & 1, b >> 2 & 1)
        for (int32_t b = 0; b < 8; ++b) c[b] = ((k + (b >> 2 & 1)) * n + j + (b >> 1 & 1)) * n + i + (b & 1) + 1;
        if ((i + j + k) % 2 == 0) {
          model.AddElement({c[0], c[1], c[2], c[4]});
          model.AddElement({c[3], c[1], c[2], c[7]});
          model.AddElement({c[5], c[1], c[4], c[7]});
          model.AddElement({c[6], c[2], c[4], c[7]});
          model.AddElement({c[1], c[2], c[4], c[7]});
        } else {
          model.AddElement({c[1], c[0], c[3], c[5]});
          model.AddElement({c[2], c[0], c[3], c[6]});
          model.AddElement({c[4], c[0], c[5], c[6]});
          model.AddElement({c[7], c[3], c[5], c[6]});
          model.AddElement({c[0], c[3], c[5], c[6]});
        }
      }
    }
  }
  return model;
}

// Four-node tetrahedra of an unstructured mesh: the Delaunay tetrahedra of
// random points in a cube.
MeshSource DelaunayTetrahedra(int32_t points) {
  MeshSource model;
  model.name = "Delaunay tetrahedra " + std::to_string(points);
  const tava_bench::TetraMesh mesh = tava_bench::DelaunayCube(points, 20261218);
  model.highestNode = mesh.nodeCount;
  for (const auto& t : mesh.tetrahedra) model.AddElement({t[0], t[1], t[2], t[3]});
  return model;
}

// Ten-node tetrahedra: the Delaunay tetrahedra of random points in a cube
// with a node in the middle of every edge, the edge nodes numbered after the
// corners in the order the tetrahedra first name their edges.
MeshSource TenNodeTetrahedra(int32_t points) {
  MeshSource model;
  model.name = "10-node Delaunay tetrahedra " + std::to_string(points);
  const tava_bench::TetraMesh mesh = tava_bench::DelaunayCube(points, 20261219);
  model.highestNode = mesh.nodeCount;
  std::unordered_map<uint64_t, int32_t> edgeNode;
  edgeNode.reserve(static_cast<size_t>(mesh.nodeCount) * 8);
  const auto middle = [&](int32_t a, int32_t b) {
    const uint64_t key = static_cast<uint64_t>(std::min(a, b)) << 32 | static_cast<uint32_t>(std::max(a, b));
    const auto [at, added] = edgeNode.try_emplace(key, model.highestNode + 1);
    if (added) ++model.highestNode;
    return at->second;
  };
  for (const auto& t : mesh.tetrahedra) {
    model.AddElement({t[0], t[1], t[2], t[3], middle(t[0], t[1]), middle(t[1], t[2]), middle(t[0], t[2]),
                      middle(t[0], t[3]), middle(t[1], t[3]), middle(t[2], t[3])});
  }
  return model;
}

const MeshSource& Source(int index) {
  static std::map<int, MeshSource> sources;
  auto found = sources.find(index);
  if (found == sources.end()) {
    MeshSource source;
    switch (index) {
      case 0: source = Shell(1000); break;
      case 1: source = BrickBlock(50); break;
      case 2: source = TetraCubeFive(68); break;
      case 3: source = TetraCubeSix(70); break;
      case 4: source = DelaunayTetrahedra(300000); break;
      case 5: source = BrickBlock(30); break;
      case 6: source = TenNodeTetrahedra(30000); break;
      default: source = Shell(300); break;
    }
    found = sources.emplace(index, std::move(source)).first;
  }
  return found->second;
}

constexpr int kMeshCount = 8;

// The mesh of a row with its node numbers shuffled, elements as generated.
BenchModel& Mesh(int index) {
  static std::map<int, std::unique_ptr<BenchModel>> meshes;
  auto& mesh = meshes[index];
  if (!mesh) mesh = std::make_unique<BenchModel>(Source(index), 0);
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
  state.counters["threads"] = std::thread::hardware_concurrency();
  state.counters["best_ms"] = 1e3 * seconds;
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

// The textbook orderings on the graph numbered by node number.
template <bool kSloan>
void BM_Textbook(benchmark::State& state) {
  const BenchModel& mesh = Mesh(static_cast<int>(state.range(0)));
  state.SetLabel(mesh.name);
  const tava_bench::NumberedGraph numbered = tava_bench::ByNodeNumber(mesh.graph);
  std::vector<int32_t> order;
  double seconds = 1e30;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    order = kSloan ? tava_bench::TextbookSloan(numbered) : tava_bench::TextbookReverseCuthillMcKee(numbered);
    seconds = std::min(seconds, Seconds(start));
  }
  SetOrderCounters(state, mesh, tava_bench::AsNodes(numbered, order), seconds);
}

// One line of the table of shuffles.
struct ShuffleRow {
  std::string name;
  int32_t nodes = 0;
  double traversalMs = 0, input = 0, rcmLow = 0, rcmHigh = 0, sloanLow = 0, sloanHigh = 0;
  double chosenLow = 1e300, chosenHigh = 0, worstRatio = 0, entryMsLow = 1e300, entryMsHigh = 0;
  double traversalsLow = 1e300, traversalsHigh = 0;
  int32_t bandwidthLow = INT32_MAX, bandwidthHigh = 0;
};

std::vector<ShuffleRow>& ShuffleTable() {
  static std::vector<ShuffleRow> table;
  return table;
}

// The mesh as generated (node numbers shuffled) and in kShuffles shuffles of
// node numbers, element order and element node lists: textbook orderings
// and the library entry on each, with the range over all of them.
void BM_Shuffles(benchmark::State& state) {
  const int index = static_cast<int>(state.range(0));
  const MeshSource& source = Source(index);
  state.SetLabel(source.name);
  ShuffleRow row;
  row.name = source.name;
  for (auto _ : state) {
    row = ShuffleRow{};
    row.name = source.name;
    double inputSum = 0;
    row.rcmLow = row.sloanLow = 1e300;
    for (int shuffle = 0; shuffle <= kShuffles; ++shuffle) {
      BenchModel model(source, shuffle);
      const seqnx::NodeGraph& graph = model.graph;
      row.nodes = graph.VertexCount;
      std::vector<int32_t> input(static_cast<size_t>(model.highestNode));
      std::iota(input.begin(), input.end(), 1);
      inputSum += static_cast<double>(seqnx::ProfileOf(graph, input));
      const tava_bench::NumberedGraph numbered = tava_bench::ByNodeNumber(graph);
      const auto rcm = static_cast<double>(
          seqnx::ProfileOf(graph, tava_bench::AsNodes(numbered, tava_bench::TextbookReverseCuthillMcKee(numbered))));
      const auto sloan = static_cast<double>(
          seqnx::ProfileOf(graph, tava_bench::AsNodes(numbered, tava_bench::TextbookSloan(numbered))));
      row.rcmLow = std::min(row.rcmLow, rcm);
      row.rcmHigh = std::max(row.rcmHigh, rcm);
      row.sloanLow = std::min(row.sloanLow, sloan);
      row.sloanHigh = std::max(row.sloanHigh, sloan);
      std::vector<int32_t> order(static_cast<size_t>(model.highestNode));
      RenumberRequest request{1, 0, order.data(), &model.block};
      double seconds = 1e30;
      for (int run = 0; run < 3; ++run) {
        const auto start = std::chrono::steady_clock::now();
        seqnx::RenumberEntry(nullptr, &request, 1);
        seconds = std::min(seconds, Seconds(start));
      }
      const auto chosen = static_cast<double>(seqnx::ProfileOf(graph, order));
      const int32_t bandwidth = seqnx::BandwidthOf(graph, order);
      const double traversal = TraversalSeconds(graph);
      row.traversalMs = std::max(row.traversalMs, 1e3 * traversal);
      row.chosenLow = std::min(row.chosenLow, chosen);
      row.chosenHigh = std::max(row.chosenHigh, chosen);
      row.worstRatio = std::max(row.worstRatio, chosen / std::min(rcm, sloan));
      row.bandwidthLow = std::min(row.bandwidthLow, bandwidth);
      row.bandwidthHigh = std::max(row.bandwidthHigh, bandwidth);
      row.entryMsLow = std::min(row.entryMsLow, 1e3 * seconds);
      row.entryMsHigh = std::max(row.entryMsHigh, 1e3 * seconds);
      row.traversalsLow = std::min(row.traversalsLow, seconds / traversal);
      row.traversalsHigh = std::max(row.traversalsHigh, seconds / traversal);
    }
    row.input = inputSum / (kShuffles + 1);
  }
  state.counters["nodes"] = row.nodes;
  state.counters["chosen"] = row.chosenLow;
  state.counters["spread%"] = 100.0 * (row.chosenHigh / row.chosenLow - 1.0);
  state.counters["x_textbook"] = row.worstRatio;
  ShuffleTable().push_back(row);
}

void PrintShuffleTable() {
  if (ShuffleTable().empty()) return;
  std::printf("\nOver the mesh as generated and %d shuffles (profiles: lowest-highest; entry: graph and order)\n\n",
              kShuffles);
  std::printf("| mesh | nodes | traversal ms | input profile | textbook RCM | textbook Sloan | chosen | spread | "
              "chosen / best textbook (worst) | bandwidth | entry ms | entry (traversals) |\n");
  std::printf("|---|---|---|---|---|---|---|---|---|---|---|---|\n");
  for (const ShuffleRow& r : ShuffleTable()) {
    std::printf("| %s | %d | %.1f | %.4g | %.4g-%.4g | %.4g-%.4g | %.4g-%.4g | %.2f %% | %.3f | %d-%d | %.0f-%.0f | "
                "%.1f-%.1f |\n",
                r.name.c_str(), r.nodes, r.traversalMs, r.input, r.rcmLow, r.rcmHigh, r.sloanLow, r.sloanHigh,
                r.chosenLow, r.chosenHigh, 100.0 * (r.chosenHigh / r.chosenLow - 1.0), r.worstRatio, r.bandwidthLow,
                r.bandwidthHigh, r.entryMsLow, r.entryMsHigh, r.traversalsLow, r.traversalsHigh);
  }
}

void Meshes(benchmark::internal::Benchmark* b) {
  for (int index = 0; index < kMeshCount; ++index) b->Arg(index);
  b->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
}

BENCHMARK(BM_Traversal)->Apply(Meshes);
BENCHMARK(BM_InputOrder)->Apply(Meshes);
BENCHMARK(BM_BuildGraph)->Apply(Meshes);
BENCHMARK(BM_Textbook<false>)->Apply(Meshes)->Iterations(1);
BENCHMARK(BM_Textbook<true>)->Apply(Meshes)->Iterations(1);
BENCHMARK(BM_Order<seqnx::Ordering::ReverseCuthillMcKee>)->Apply(Meshes);
BENCHMARK(BM_Order<seqnx::Ordering::Sloan>)->Apply(Meshes);
BENCHMARK(BM_Order<seqnx::Ordering::Chosen>)->Apply(Meshes);
BENCHMARK(BM_Entry)->Apply(Meshes);
BENCHMARK(BM_Shuffles)->Apply(Meshes)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  PrintShuffleTable();
  return 0;
}
