// The p-element numbering of a TETRA10 block of order 3 (37 x 37 x 37 cubes of
// six tetrahedra, 303 918 elements, 421 875 nodes, the corners of the face
// z = 0 restrained) beside the bulk readers of the same model in the same run:
// in line (status words, faces and interiors, numbering, .FCN and .IDA) and
// in the mode-node variant (the same with the mode nodes, .LST, .PSD, .CTR).
// Wall time is the figure (the numbering runs parts on worker threads); the
// thread count is shown beside it.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "dof/dof.h"
#include "platform/platform.h"
#include "run/numbering_files.h"
#include "run/parallel.h"
#include "run/run.h"
#include "run/run_options.h"
#include "run/startup.h"
#include "store/model.h"
#include "store/store.h"
#include "testkit/meshes.h"
#include "testkit/model_builder.h"

#include "bench_support.h"

namespace {

namespace fs = std::filesystem;

constexpr int32_t kCubes = 37;

const std::string& Stem(bool modeNodes) {
  const fs::path& dir = benchsupport::BenchFolder("tava_p_bench_");
  static std::string stems[2];
  std::string& s = stems[modeNodes ? 1 : 0];
  if (s.empty()) {
    testkit::ModelBuilder b;
    testkit::AddTetraBlockExample(b, kCubes, kCubes, kCubes);
    if (modeNodes) {
      b.SetOption("StaticNumberingOption", 2);
      b.SetOption("AdaptiveMethodOption", 2);
      b.SetOption("PassPOrderOption", 3);
    }
    s = benchsupport::WriteModel(dir, modeNodes ? "MODES" : "INLINE", b);
  }
  return s;
}

// Start-up of a pass on stem up to the numbering.
void StartPass(const std::string& stem) {
  using namespace tava;
  benchsupport::StartPassUpToNodeOrder(stem);
  LoadRestraintsAndProperties();
  AllocateNumberingArrays();
  gPass.PassPOrder = gPass.HighestPOrder = gStart.POrder;
}

void BM_ReadTetraModel(benchmark::State& state) {
  benchsupport::TimeBulkReaders(state, Stem(false));
  state.counters["elements"] = tava::gModel.ElementCount;
}
BENCHMARK(BM_ReadTetraModel)->Unit(benchmark::kMillisecond)->UseRealTime();

void Numbering(benchmark::State& state, bool modeNodes) {
  StartPass(Stem(modeNodes));
  tava::PassCounts c;
  for (auto _ : state) {
    c = tava::PassCounts{};
    c.POrder = tava::gStart.POrder;
    tava::BuildNodeDofCodes(c.RbarPairCount, c.POrder, c.RbarPairNodeCount);
    tava::NumberEquations(c.PNodeDofCount, c.EquationTotal, c.PrescribedEquationCount, c.RestrainedEquationCount,
                          c.POrder, c.EntryCount, c.NodeAndFaceCount, c.FaceCount, c.RbarPairCount,
                          c.RbarPairNodeCount);
    tava::WriteNumberingFiles(c);
    benchmark::DoNotOptimize(tava::gNumbering.EquationNumbers.data());
  }
  state.counters["equations"] = c.EquationTotal;
  state.counters["faces"] = c.FaceCount;
  state.counters["mode_nodes"] = tava::gLoad.ModeNodeCount;
  state.counters["threads"] = tava::WorkerThreadCount();
  tava::CloseUnit(0);
}

void BM_NumberInLine(benchmark::State& state) { Numbering(state, false); }
BENCHMARK(BM_NumberInLine)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_NumberModeNodes(benchmark::State& state) { Numbering(state, true); }
BENCHMARK(BM_NumberModeNodes)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
