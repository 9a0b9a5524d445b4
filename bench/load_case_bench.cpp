// Load-case vectors of a million-element SOLID block (100 x 100 x 100 8-node
// bricks, the bottom fixed, pressure on the 10 000 top faces, no gravity):
// BuildLoadCaseVectors writing .LDS, beside the bulk readers reading the
// model's files, and a whole pass of the host program on the same model.
// Beside it a block of 20-node bricks (100 x 100 x 12, about 518 000 nodes)
// with the same 10 000 top faces under pressure, loaded by the eight-node
// face kernel. The models are built once per run in a temp folder.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "loads/loads.h"
#include "run/run.h"
#include "run/run_state.h"
#include "store/model.h"
#include "store/store.h"
#include "testkit/meshes.h"
#include "testkit/model_builder.h"

#include "bench_support.h"

namespace {

namespace fs = std::filesystem;

constexpr int32_t kCells = 100;
constexpr int32_t kBottomNodes = (kCells + 1) * (kCells + 1);

testkit::ModelBuilder BlockModel() {
  testkit::ModelBuilder b;
  testkit::AddBlock(b, kCells, kCells, kCells, 1.0, 1.0, 1.0, 8);
  b.AddMaterial(1, 2.1e11f, 0.3f, 7850.0f);
  for (int32_t n = 1; n <= kBottomNodes; ++n) b.AddRestraint(n, 111);
  const int32_t firstTop = kCells * kCells * (kCells - 1) + 1;
  for (int32_t e = firstTop; e <= kCells * kCells * kCells; ++e) b.AddPressure(e, 1, 400000, {0, 0, 0, 0, 0, 1.0f}, 0);
  b.SetOption("LoadCaseFlags", 1, 10001);
  return b;
}

// 20-node bricks over the half-cell grid: the bottom plane k = 0 holds
// node numbers 1 .. (2 nx + 1)(2 ny + 1), of which the corners and mid-edge
// points are used.
constexpr int32_t kQuadraticCellsXY = 100, kQuadraticCellsZ = 12;
constexpr int32_t kQuadraticBottomNodes = (2 * kQuadraticCellsXY + 1) * (2 * kQuadraticCellsXY + 1);

testkit::ModelBuilder QuadraticBlockModel() {
  testkit::ModelBuilder b;
  testkit::AddBlock(b, kQuadraticCellsXY, kQuadraticCellsXY, kQuadraticCellsZ, 1.0, 1.0, 0.12, 20);
  b.AddMaterial(1, 2.1e11f, 0.3f, 7850.0f);
  for (int32_t n = 1; n <= kQuadraticBottomNodes; ++n)
    if (b.HasNode(n)) b.AddRestraint(n, 111);
  const int32_t perLayer = kQuadraticCellsXY * kQuadraticCellsXY;
  const int32_t firstTop = perLayer * (kQuadraticCellsZ - 1) + 1;
  for (int32_t e = firstTop; e <= perLayer * kQuadraticCellsZ; ++e) b.AddPressure(e, 1, 400000, {0, 0, 0, 0, 0, 1.0f}, 0);
  b.SetOption("LoadCaseFlags", 1, 10001);
  return b;
}

const std::string& ModelStem() {
  static const std::string stem = benchsupport::WriteModel(benchsupport::BenchFolder("tava_load_bench_"), "BLOCK", BlockModel());
  return stem;
}

const std::string& QuadraticModelStem() {
  static const std::string stem = benchsupport::WriteModel(benchsupport::BenchFolder("tava_load_bench_"), "BLOCK20", QuadraticBlockModel());
  return stem;
}

void PointAtModel(const std::string& stem = ModelStem()) { benchsupport::PointAtModel(stem); }

void ReadModel() { benchsupport::ReadModelFiles(); }

void BM_BulkReaders(benchmark::State& state) {
  benchsupport::TimeBulkReaders(state, ModelStem());
}
BENCHMARK(BM_BulkReaders)->Unit(benchmark::kMillisecond)->UseRealTime();

// The model read, the store files set up, and a numbering of the free
// degrees of freedom (the bottom nodes fixed) in node order.
int32_t PrepareLoadStep(const std::string& stem = ModelStem(), int32_t bottomNodes = kBottomNodes) {
  PointAtModel(stem);
  tava::InitRunState();
  PointAtModel(stem);
  tava::InitStoreFiles();
  tava::ProbeProblemFiles();
  ReadModel();
  tava::ModelArrays& m = tava::gModel;
  tava::SetExtension(".PSR");
  tava::ReadModelFileCounts(tava::gUnits.ProblemPath, m.PressureRecordCount, m.HighestPressureElement);
  m.PsrFileExists = 1;
  m.NodalLoadCount = 0;
  const int32_t equations = benchsupport::NumberNodesAbove(bottomNodes);
  tava::OpenRawWorkFile(".LDS", 0);
  return equations;
}

void BM_BuildLoadCaseVectors(benchmark::State& state) {
  int32_t equationTotal = PrepareLoadStep();
  for (auto _ : state) {
    int32_t pNodeDof = 0, pOrder = 0, restrained = 0, count = 0;
    tava::BuildLoadCaseVectors(pNodeDof, pOrder, equationTotal, restrained, count);
    benchmark::DoNotOptimize(count);
    if (count != 1) state.SkipWithError("no load vector written");
  }
  state.counters["equations"] = equationTotal;
  state.counters["faces"] = tava::PressureSurfaceCounts[2] / static_cast<double>(state.iterations());
  tava::CloseAllStoreFiles();
}
BENCHMARK(BM_BuildLoadCaseVectors)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same load step on the 20-node block.
void BM_BuildLoadCaseVectorsQuadratic(benchmark::State& state) {
  int32_t equationTotal = PrepareLoadStep(QuadraticModelStem(), kQuadraticBottomNodes);
  for (auto _ : state) {
    int32_t pNodeDof = 0, pOrder = 0, restrained = 0, count = 0;
    tava::BuildLoadCaseVectors(pNodeDof, pOrder, equationTotal, restrained, count);
    benchmark::DoNotOptimize(count);
    if (count != 1) state.SkipWithError("no load vector written");
  }
  state.counters["equations"] = equationTotal;
  state.counters["nodes"] = tava::gModel.NodeCount;
  state.counters["faces"] = tava::PressureSurfaceCounts[2] / static_cast<double>(state.iterations());
  tava::CloseAllStoreFiles();
}
BENCHMARK(BM_BuildLoadCaseVectorsQuadratic)->Unit(benchmark::kMillisecond)->UseRealTime();

// A whole pass of the host program (a process of its own) on the model.
void BM_HostPass(benchmark::State& state) {
  char self[PATH_MAX] = {};
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  const std::string host = (n > 0 ? fs::path(std::string(self, static_cast<size_t>(n))).parent_path() : fs::path(".")) / "tava-host";
  const std::string stem = ModelStem();
  const std::string command = "cd '" + fs::path(stem).parent_path().string() + "' && '" + host + "' 0 '" + stem +
                              "' < /dev/null > /dev/null 2>&1";
  for (auto _ : state) {
    const int raw = std::system(command.c_str());
    if (!WIFEXITED(raw) || WEXITSTATUS(raw) != 0) state.SkipWithError("the host pass failed");
  }
}
BENCHMARK(BM_HostPass)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
