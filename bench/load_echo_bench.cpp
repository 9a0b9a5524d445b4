// Speed of the load echo on a million-element SOLID block (100 x 100 x 100
// 8-node bricks, the bottom fixed): nodal loads on the 10 201 top nodes and
// pressures on the 10 000 top faces in each of 10 load cases, echoed into the
// report file, beside the bulk reading of the same model's files, in one run.
// The model is built once per run in a temp folder.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "report/report.h"
#include "report/report_format.h"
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
constexpr int32_t kLayer = (kCells + 1) * (kCells + 1);
constexpr int32_t kLoadCases = 10;

testkit::ModelBuilder BlockModel() {
  testkit::ModelBuilder b;
  testkit::AddBlock(b, kCells, kCells, kCells, 1.0, 1.0, 1.0, 8);
  b.AddMaterial(1, 2.1e11f, 0.3f, 7850.0f);
  b.SetOption("PrintLoadVectorsOption", 1);
  for (int32_t n = 1; n <= kLayer; ++n) b.AddRestraint(n, 111);
  const int32_t firstTopNode = kCells * kLayer + 1;
  const int32_t firstTopElement = kCells * kCells * (kCells - 1) + 1;
  for (int32_t lc = 1; lc <= kLoadCases; ++lc) {
    b.SetOption("LoadCaseFlags", lc, 11001);
    const float f = -10.0f * static_cast<float>(lc);
    for (int32_t n = firstTopNode; n < firstTopNode + kLayer; ++n)
      b.AddNodalLoad(n, lc, 101, {0.5f * f, 0, f, 0, 0, 0, 0});
    for (int32_t e = firstTopElement; e <= kCells * kCells * kCells; ++e)
      b.AddPressure(e, lc, 400000, {0, 0, 0, 0, 0, 1.0f * static_cast<float>(lc)}, 0);
  }
  return b;
}

const std::string& ModelStem() {
  static const std::string stem = benchsupport::WriteModel(benchsupport::BenchFolder("tava_load_echo_bench_"), "BLOCK", BlockModel());
  return stem;
}

void BM_ReadModelFiles(benchmark::State& state) {
  benchsupport::TimeBulkReaders(state, ModelStem());
  state.counters["nodes"] = tava::gModel.NodeCount;
  state.counters["elements"] = tava::gModel.ElementCount;
}
BENCHMARK(BM_ReadModelFiles)->Unit(benchmark::kMillisecond)->UseRealTime();

void LoadForEcho() {
  benchsupport::LoadModelAsPass(ModelStem());
  tava::gStart.AnalysisType = 0;
}

// The nodal loads and pressures of the ten load cases written to the report.
void BM_LoadEcho(benchmark::State& state) {
  LoadForEcho();
  const std::string out = ModelStem() + ".OUT";
  for (auto _ : state) {
    tava::OpenUnit(tava::kReportUnit);
    tava::PrintConcentratedNodalLoads();
    tava::PrintElementPressures();
    tava::CloseUnit(tava::kReportUnit);
  }
  state.counters["report_MB"] = static_cast<double>(fs::file_size(out)) / 1.0e6;
  state.counters["nodal_loads"] = tava::gModel.NodalLoadCount;
  tava::CloseAllStoreFiles();
}
BENCHMARK(BM_LoadEcho)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same into a report file made afresh: the report of the iteration
// before is removed outside the timing, so that the figure leaves out the
// file system's disposal of its 16 MB (the wait for its write-back and the
// release of its blocks, which the opening of the report above pays when it
// cuts the old file).
void BM_LoadEchoFreshReport(benchmark::State& state) {
  LoadForEcho();
  const std::string out = ModelStem() + ".OUT";
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove(out);
    state.ResumeTiming();
    tava::OpenUnit(tava::kReportUnit);
    tava::PrintConcentratedNodalLoads();
    tava::PrintElementPressures();
    tava::CloseUnit(tava::kReportUnit);
  }
  state.counters["report_MB"] = static_cast<double>(fs::file_size(out)) / 1.0e6;
  tava::CloseAllStoreFiles();
}
BENCHMARK(BM_LoadEchoFreshReport)->Unit(benchmark::kMillisecond)->UseRealTime();

void DropLine(int32_t, std::string_view line) { benchmark::DoNotOptimize(line.data()); }

// The same, laid out and dropped: the scans and the formatter, without the file.
void BM_LoadEchoLaidOutOnly(benchmark::State& state) {
  LoadForEcho();
  tava::SetReportLineSinkForTests(DropLine);
  for (auto _ : state) {
    tava::PrintConcentratedNodalLoads();
    tava::PrintElementPressures();
  }
  tava::SetReportLineSinkForTests(nullptr);
  tava::CloseAllStoreFiles();
}
BENCHMARK(BM_LoadEchoLaidOutOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

// The scans alone: every entry of the ten load cases read through the
// iterators, nothing laid out.
void BM_LoadScansOnly(benchmark::State& state) {
  LoadForEcho();
  const int32_t nodalWord = 21, pressureWord = 11;  // the builder's default load-set codes 921 and 811
  for (auto _ : state) {
    int64_t found = 0;
    for (int32_t lc = 1; lc <= kLoadCases; ++lc) {
      tava::NodalLoadEntry entry;
      for (int32_t n = 1; n <= tava::gModel.NodalLoadCount; ++n)
        found += tava::ReadNodalLoad(tava::gModel.HighestNode, n, nodalWord + 9 * (lc - 1), entry);
      for (int32_t e = 1; e <= tava::gModel.HighestPressureElement; ++e) {
        tava::PressureEntry* p = nullptr;
        found += tava::ReadElementPressure(tava::gModel.HighestElement, e, pressureWord + 8 * (lc - 1), p);
      }
    }
    benchmark::DoNotOptimize(found);
  }
  tava::CloseAllStoreFiles();
}
BENCHMARK(BM_LoadScansOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
