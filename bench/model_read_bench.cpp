// Reading the model files of a million-element SOLID block (100 x 100 x 100
// 8-node bricks, 1 030 301 nodes) with the bulk readers, beside a baseline
// that only reads the same files' bytes in large chunks; and the test kit's
// writing of that model. The model is built once per run in a temp folder.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "run/run_state.h"
#include "store/model.h"
#include "testkit/meshes.h"
#include "testkit/model_builder.h"

#include "bench_support.h"

namespace {

namespace fs = std::filesystem;

constexpr int32_t kCells = 100;
const char* const kFiles[] = {".NOD", ".EGR", ".ELE", ".DSP", ".MAT"};

testkit::ModelBuilder BlockModel() {
  testkit::ModelBuilder b;
  testkit::AddBlock(b, kCells, kCells, kCells, 1.0, 1.0, 1.0, 8);
  b.AddMaterial(1, 2.1e11f, 0.3f, 7850.0f);
  for (int32_t n = 1; n <= (kCells + 1) * (kCells + 1); ++n) b.AddRestraint(n, 111);
  return b;
}

// The stem of the model, written on first use and removed at exit.
const std::string& ModelStem() {
  static const std::string stem = benchsupport::WriteModel(benchsupport::BenchFolder("tava_model_bench_"), "BLOCK", BlockModel());
  return stem;
}

int64_t ModelBytes() {
  int64_t total = 0;
  for (const char* ext : kFiles) total += static_cast<int64_t>(fs::file_size(ModelStem() + ext));
  return total;
}

void BM_ReadModelFileBytes(benchmark::State& state) {
  ModelStem();  // built before the timing
  std::vector<char> buffer(8 << 20);
  for (auto _ : state) {
    int64_t sum = 0;
    for (const char* ext : kFiles) {
      const auto file = tava::platform::OpenFileForReading((ModelStem() + ext).c_str());
      for (int64_t at = 0;;) {
        const int64_t got = tava::platform::ReadFileAt(file, buffer.data(), static_cast<int64_t>(buffer.size()), at);
        if (got <= 0) break;
        sum += buffer[0];
        at += got;
      }
      tava::platform::CloseFile(file);
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(state.iterations() * ModelBytes());
}
BENCHMARK(BM_ReadModelFileBytes)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BulkReaders(benchmark::State& state) {
  benchsupport::TimeBulkReaders(state, ModelStem());
  state.counters["nodes"] = tava::gModel.NodeCount;
  state.counters["elements"] = tava::gModel.ElementCount;
  state.SetBytesProcessed(state.iterations() * ModelBytes());
}
BENCHMARK(BM_BulkReaders)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WriteBlockModel(benchmark::State& state) {
  const fs::path dir = fs::temp_directory_path() / ("tava_model_write_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  for (auto _ : state) benchmark::DoNotOptimize(BlockModel().Write((dir / "BLOCK").string()));
  fs::remove_all(dir);
}
BENCHMARK(BM_WriteBlockModel)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
