// Speed of the input echo on a million-element SOLID block (the model of
// tava-mkmodel block 100 100 100: 1 030 301 nodes, 10 201 of them restrained):
// the node table, the restraint table and the element table written to the
// report file, beside the bulk reading of the same model's files, in one run.
// The model is built once per run in a temp folder.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "report/report.h"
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

// The stem of the model, written on first use and removed at exit.
const std::string& ModelStem() {
  static const std::string stem = [] {
    testkit::ModelBuilder b;
    testkit::AddBlockExample(b, kCells, kCells, kCells);
    return benchsupport::WriteModel(benchsupport::BenchFolder("tava_echo_bench_"), "BLOCK", b);
  }();
  return stem;
}

void BM_ReadModelFiles(benchmark::State& state) {
  benchsupport::TimeBulkReaders(state, ModelStem());
  state.counters["nodes"] = tava::gModel.NodeCount;
  state.counters["elements"] = tava::gModel.ElementCount;
}
BENCHMARK(BM_ReadModelFiles)->Unit(benchmark::kMillisecond)->UseRealTime();

// The model loaded as a pass loads it, every degree of freedom of a node with
// an equation of its own and the restrained ones without.
void LoadForEcho() {
  benchsupport::LoadModelAsPass(ModelStem());
  tava::ModelArrays& m = tava::gModel;
  tava::gStart.RestrainedIdBase = 6 * m.HighestNode;
  tava::gNumbering.EquationNumbers.Allocate(6, m.HighestNode);
  int32_t e = 0;
  for (int32_t n = 1; n <= m.HighestNode; ++n)
    for (int32_t k = 1; k <= 3; ++k) tava::gNumbering.EquationNumbers(k, n) = n <= 10201 ? 0 : ++e;
}

// The tables written to the report, on the machine's worker threads, or on
// the calling thread alone when workers is 1.
void EchoTables(benchmark::State& state, int32_t workers) {
  tava::SetWorkerThreadLimit(workers);
  LoadForEcho();
  const std::string out = ModelStem() + ".OUT";
  for (auto _ : state) {
    tava::OpenUnit(tava::kReportUnit);
    tava::PrintNodalInputData();
    tava::PrintRestraintCodes();
    tava::PrintElementTable();
    tava::CloseUnit(tava::kReportUnit);
  }
  state.counters["report_MB"] = static_cast<double>(fs::file_size(out)) / 1.0e6;
  state.counters["threads"] = tava::WorkerThreadCount();
  tava::CloseAllStoreFiles();
  tava::SetWorkerThreadLimit(0);
}

void BM_EchoTables(benchmark::State& state) { EchoTables(state, 0); }
BENCHMARK(BM_EchoTables)->Unit(benchmark::kMillisecond)->UseRealTime();
void BM_EchoTablesOneWorker(benchmark::State& state) { EchoTables(state, 1); }
BENCHMARK(BM_EchoTablesOneWorker)->Unit(benchmark::kMillisecond)->UseRealTime();

void DropLine(int32_t, std::string_view line) { benchmark::DoNotOptimize(line.data()); }

// The same tables laid out and dropped: the formatter alone, without the file.
void BM_EchoTablesLaidOutOnly(benchmark::State& state) {
  LoadForEcho();
  tava::SetReportLineSinkForTests(DropLine);
  for (auto _ : state) {
    tava::PrintNodalInputData();
    tava::PrintRestraintCodes();
    tava::PrintElementTable();
  }
  tava::SetReportLineSinkForTests(nullptr);
  tava::CloseAllStoreFiles();
}
BENCHMARK(BM_EchoTablesLaidOutOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

// Each table alone, laid out and dropped.
template <void (*Table)()>
void BM_TableLaidOutOnly(benchmark::State& state) {
  LoadForEcho();
  tava::SetReportLineSinkForTests(DropLine);
  for (auto _ : state) Table();
  tava::SetReportLineSinkForTests(nullptr);
  tava::CloseAllStoreFiles();
}
BENCHMARK(BM_TableLaidOutOnly<tava::PrintNodalInputData>)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TableLaidOutOnly<tava::PrintElementTable>)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
