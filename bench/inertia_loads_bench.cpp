// The inertia steps of one load case with gravity on a million-element
// SOLID block (100 x 100 x 100 8-node bricks): the nodal body accelerations,
// every element's inertia load through its mass kernel, and the mass
// properties; beside the bulk reading of the same model's files, in one run.
// Both run warm: five repetitions each, of which the median and the best are
// the figures to compare (the readers' first iteration pays the page faults
// of their fresh arrays, the later ones reuse the heap).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "loads/inertia_batch.h"
#include "loads/loads.h"
#include "report/report_format.h"
#include "run/parallel.h"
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

testkit::ModelBuilder BlockModel() {
  testkit::ModelBuilder b;
  testkit::AddBlock(b, kCells, kCells, kCells, 1.0, 1.0, 1.0, 8);
  b.AddMaterial(1, 2.1e11f, 0.3f, 7850.0f);
  for (int32_t n = 1; n <= (kCells + 1) * (kCells + 1); ++n) b.AddRestraint(n, 111);
  b.SetMasInt(5, 17, 1);
  b.SetOption("LoadCaseFlags", 1, 1);
  testkit::StoreFileWriter& ilc = b.Store(".ILC", 40, 50);
  ilc.SetInt(1, 1, 1);
  ilc.SetInt(1, 3, 1);
  ilc.SetFloats(1, 15, {0.0f, 0.0f, -9.81f});
  return b;
}

// The stem of the model, written on first use and removed at exit.
const std::string& ModelStem() {
  static const std::string stem = benchsupport::WriteModel(benchsupport::BenchFolder("tava_inertia_bench_"), "BLOCK", BlockModel());
  return stem;
}

constexpr int kRepetitions = 5;

double Best(const std::vector<double>& v) { return v.empty() ? 0.0 : *std::min_element(v.begin(), v.end()); }

void ReadModel() {
  benchsupport::PointAtModel(ModelStem());
  benchsupport::ReadModelFiles();
}

void BM_BulkReaders(benchmark::State& state) {
  for (auto _ : state) {
    ReadModel();
    benchmark::DoNotOptimize(tava::gModel.ElementNodes.data());
  }
  state.counters["elements"] = tava::gModel.ElementCount;
}
BENCHMARK(BM_BulkReaders)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(kRepetitions)
    ->ComputeStatistics("best", Best)
    ->ReportAggregatesOnly(true);

void IgnoreReportLine(int32_t, std::string_view) {}

// Argument: the worker thread limit (0: the machine's threads).
void BM_InertiaStepsOfOneCase(benchmark::State& state) {
  tava::SetWorkerThreadLimit(static_cast<int32_t>(state.range(0)));
  ReadModel();
  tava::InitStoreFiles();
  tava::ProbeProblemFiles();
  tava::SetReportLineSinkForTests(IgnoreReportLine);
  tava::gWork.LoadVector.Allocate(static_cast<int64_t>(tava::gModel.HighestNode) * tava::gModel.DofPerNode);
  double weight = 0.0;
  for (auto _ : state) {
    int32_t lc = 1, code = 1, order = 0;
    tava::gTotals = tava::LoadTotals{};
    tava::gWork.LoadVector.Fill(0.0);
    tava::gElement.LastFetchedElement = 0;
    tava::ComputeNodalBodyAccelerations(lc, code);
    tava::HoldElementMasses();  // as the load-case builder's first inertia case
    tava::AddElementRangeInertiaLoads(order, 1, tava::gModel.HighestElement);
    tava::ComputeMassProperties(order, lc);
    tava::gLoad.NodalBodyAccelerations.Free();
    weight = 0.0;
    for (int64_t i = 3; i <= tava::gWork.LoadVector.size(); i += 3) weight += tava::gWork.LoadVector(i);
    benchmark::DoNotOptimize(weight);
  }
  tava::SetReportLineSinkForTests(nullptr);
  state.counters["weight"] = -weight;
  state.counters["elements"] = tava::gModel.ElementCount;
  state.counters["threads"] = tava::WorkerThreadCount();
  tava::SetWorkerThreadLimit(0);
}
BENCHMARK(BM_InertiaStepsOfOneCase)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(kRepetitions)
    ->ComputeStatistics("best", Best)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
