// The status words and the equation numbering (BuildNodeDofCodes and
// NumberEquations) of the million-element SOLID block (100 x 100 x 100 8-node
// bricks, 1 030 301 nodes, face z = 0 restrained), renumbered before the
// timing, beside the bulk readers of the same model in the same run; the
// same block with 100 000 rigid bars in one chain given in reverse order; and
// the block in a nonlinear pass (face z = top prescribed along z on time
// curve 1): NumberEquationsNonlinear and the per-curve record of .LDT.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "dof/dof.h"
#include "platform/platform.h"
#include "renumber.h"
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

constexpr int32_t kCells = 100;
constexpr int32_t kChainPairs = 100000;

testkit::ModelBuilder BlockModel(bool chain) {
  testkit::ModelBuilder b;
  testkit::AddBlock(b, kCells, kCells, kCells, 1.0, 1.0, 1.0, 8);
  b.AddMaterial(1, 2.1e11f, 0.3f, 7850.0f);
  for (int32_t n = 1; n <= (kCells + 1) * (kCells + 1); ++n) b.AddRestraint(n, 111);
  b.SetOption("AnalysisTypeOption", 0);
  if (chain) {
    b.AddGroup(2, 28);
    b.AddRealConstants(1, {0.0f, 0.0f});
    testkit::ModelBuilder::ElementSets sets;
    sets.RealSet = 1;
    const int32_t first = b.HighestElement() + 1;
    for (int32_t i = 0; i < kChainPairs; ++i)
      b.AddElement(first + i, 2, {kChainPairs - i, kChainPairs + 1 - i}, sets);
  }
  return b;
}

const std::string& Stem(bool chain) {
  const fs::path& dir = benchsupport::BenchFolder("tava_numbering_bench_");
  static std::string stems[2];
  std::string& s = stems[chain ? 1 : 0];
  if (s.empty()) {
    s = benchsupport::WriteModel(dir, chain ? "CHAIN" : "BLOCK", BlockModel(chain));
  }
  return s;
}

// The nonlinear block: kind 4, face z = 0 fixed, face z = top moved 0.01
// along z on curve 1.
const std::string& NonlinearStem() {
  static std::string s;
  if (s.empty()) {
    testkit::ModelBuilder b;
    testkit::AddBlock(b, kCells, kCells, kCells, 1.0, 1.0, 1.0, 8);
    b.AddMaterial(1, 2.1e11f, 0.3f, 7850.0f);
    const int32_t face = (kCells + 1) * (kCells + 1);
    for (int32_t n = 1; n <= face; ++n) b.AddRestraint(n, 111);
    for (int32_t n = b.HighestNode() - face + 1; n <= b.HighestNode(); ++n) {
      b.AddRestraint(n, 100, {0.0f, 0.0f, 0.01f});
      b.SetRestraintCurves(n, {0, 0, 1, 0, 0, 0});
    }
    b.AddTimeCurve(1, {{0.0f, 0.0f}, {1.0f, 1.0f}});
    b.SetOption("AnalysisTypeOption", 4);
    b.SetOption("RenumberRequestOption", 1);
    b.SetOption("NonlinearNumberingOption", 1);
    s = benchsupport::WriteModel(fs::path(Stem(false)).parent_path(), "NONLINEAR", b);
  }
  return s;
}

// Start-up of a pass on stem, renumbered, up to the numbering.
void StartPass(const std::string& stem) {
  using namespace tava;
  benchsupport::StartPassUpToNodeOrder(stem);
  ModelBlock* block = nullptr;
  BuildModelBlock(block);
  RenumberRequest request{1, 0, gNumbering.NodeOrder.data(), block};
  seqnx::RenumberEntry(nullptr, &request, 1);
  gStart.NodeOrderActive = 1;
  LoadRestraintsAndProperties();
  AllocateNumberingArrays();
}

void BulkReaders(benchmark::State& state, const std::string& stem) {
  benchsupport::TimeBulkReaders(state, stem);
  state.counters["nodes"] = tava::gModel.NodeCount;
}
void BM_BulkReaders(benchmark::State& state) { BulkReaders(state, Stem(false)); }
BENCHMARK(BM_BulkReaders)->Unit(benchmark::kMillisecond)->UseRealTime();
void BM_BulkReadersNonlinear(benchmark::State& state) { BulkReaders(state, NonlinearStem()); }
BENCHMARK(BM_BulkReadersNonlinear)->Unit(benchmark::kMillisecond)->UseRealTime();

void Numbering(benchmark::State& state, bool chain) {
  StartPass(Stem(chain));
  int32_t total = 0, pairs = 0;
  for (auto _ : state) {
    int32_t pairNodes = 0, pOrder = 0, pDofs = 0, prescribed = 0, restrained = 0, entries = 0, withFaces = 0,
            faces = 0;
    tava::BuildNodeDofCodes(pairs, pOrder, pairNodes);
    tava::NumberEquations(pDofs, total, prescribed, restrained, pOrder, entries, withFaces, faces, pairs, pairNodes);
    benchmark::DoNotOptimize(tava::gNumbering.EquationNumbers.data());
  }
  state.counters["equations"] = total;
  state.counters["rbar_pairs"] = pairs;
  tava::CloseUnit(0);
}

// The status words alone.
void BM_StatusWordsOfBlock(benchmark::State& state) {
  StartPass(Stem(false));
  for (auto _ : state) {
    int32_t pairs = 0, pairNodes = 0, pOrder = 0;
    tava::BuildNodeDofCodes(pairs, pOrder, pairNodes);
    benchmark::DoNotOptimize(tava::gWork.NodeDofCodes.data());
    tava::gWork.NodeDofCodes.Free();
  }
  tava::CloseUnit(0);
}
BENCHMARK(BM_StatusWordsOfBlock)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_NumberBlock(benchmark::State& state) { Numbering(state, false); }
BENCHMARK(BM_NumberBlock)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_NumberBlockWithRbarChain(benchmark::State& state) { Numbering(state, true); }
BENCHMARK(BM_NumberBlockWithRbarChain)->Unit(benchmark::kMillisecond)->UseRealTime();

// Kind 4: the status words, the nonlinear numbering and the per-curve
// record of the top face's 10 201 values.
void BM_NumberBlockNonlinear(benchmark::State& state) {
  StartPass(NonlinearStem());
  int32_t total = 0, prescribed = 0, kept = 0;
  for (auto _ : state) {
    int32_t pairs = 0, pairNodes = 0, pOrder = 0;
    tava::BuildNodeDofCodes(pairs, pOrder, pairNodes);
    tava::NumberEquationsNonlinear(total, prescribed, kept);
    tava::OpenUnit(tava::gUnits.LdtUnit);
    int32_t highest = tava::gModel.HighestNode;
    tava::WritePrescribedDisplacements(highest);
    tava::CloseUnit(tava::gUnits.LdtUnit);
    benchmark::DoNotOptimize(tava::gNumbering.EquationNumbers.data());
  }
  state.counters["equations"] = total;
  state.counters["prescribed_values"] = tava::gNonlinearCounts.PrescribedValueCount;
  tava::CloseUnit(0);
}
BENCHMARK(BM_NumberBlockNonlinear)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
