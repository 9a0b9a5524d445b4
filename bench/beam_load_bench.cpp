// Beam inertia loads on the test kit's space frame of 70 x 70 x 70 bays
// (about 358 000 joints and 1.06 million BEAM3D, the bottom joints fixed):
// BuildLoadCaseVectors with gravity in one load case, writing .LDS and one
// .FRC record per beam, on the machine's worker threads and on one, beside
// the bulk readers reading the frame's model files. The model is built once
// per run in a temp folder.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "loads/loads.h"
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

constexpr int32_t kBays = 70;
constexpr int32_t kBottomJoints = (kBays + 1) * (kBays + 1);

testkit::ModelBuilder FrameModel() {
  testkit::ModelBuilder b;
  testkit::MeshOptions o;
  o.Sets.RealSet = 1;
  testkit::AddFrame(b, kBays, kBays, kBays, kBays, kBays, kBays, o);
  b.AddMaterial(1, 2.1e11f, 0.3f, 7850.0f);
  b.AddRealConstants(1, {0.01f, 8.3e-6f, 8.3e-6f, 1.4e-5f, 0.0f, 0.0f, 0.0f});
  for (int32_t n = 1; n <= kBottomJoints; ++n) b.AddRestraint(n, 111111);
  b.SetOption("AnalysisTypeOption", 0);
  b.SetOption("LoadCaseFlags", 1, 1);
  b.SetOption("GravityOption", 1);
  testkit::StoreFileWriter& ilc = b.Store(".ILC", 40, 50);
  ilc.SetInt(1, 3, 1);
  ilc.SetFloats(1, 15, {0, 0, -9.81f});
  return b;
}

const std::string& ModelStem() {
  static const std::string stem = benchsupport::WriteModel(benchsupport::BenchFolder("tava_beam_bench_"), "FRAME", FrameModel());
  return stem;
}

void PointAtModel() { benchsupport::PointAtModel(ModelStem()); }

void ReadModel() {
  benchsupport::ReadModelFiles();
  tava::ReadRealConstantFile();
}

void BM_FrameBulkReaders(benchmark::State& state) {
  PointAtModel();
  for (auto _ : state) {
    ReadModel();
    benchmark::DoNotOptimize(tava::gModel.ElementNodes.data());
  }
  state.counters["elements"] = tava::gModel.ElementCount;
}
BENCHMARK(BM_FrameBulkReaders)->Unit(benchmark::kMillisecond)->UseRealTime();

// The model read, the store files set up, and the joints above the bottom
// numbered in node order.
int32_t PrepareLoadStep() {
  PointAtModel();
  tava::InitRunState();
  PointAtModel();
  tava::InitStoreFiles();
  tava::ProbeProblemFiles();
  ReadModel();
  tava::ModelArrays& m = tava::gModel;
  m.NodalLoadCount = 0;
  m.PsrFileExists = 0;
  const int32_t equations = benchsupport::NumberNodesAbove(kBottomJoints);
  tava::OpenRawWorkFile(".LDS", 0);
  tava::OpenUnit(tava::kReportUnit);  // the mass properties' note
  return equations;
}

// Argument: the worker thread limit (0: the machine's threads).
void BM_FrameGravityLoadCase(benchmark::State& state) {
  tava::SetWorkerThreadLimit(static_cast<int32_t>(state.range(0)));
  int32_t equationTotal = PrepareLoadStep();
  for (auto _ : state) {
    tava::gTotals = tava::LoadTotals{};
    int32_t pNodeDof = 0, pOrder = 0, restrained = 0, count = 0;
    tava::BuildLoadCaseVectors(pNodeDof, pOrder, equationTotal, restrained, count);
    benchmark::DoNotOptimize(count);
    if (count != 1) state.SkipWithError("no load vector written");
  }
  state.counters["equations"] = equationTotal;
  state.counters["records"] = tava::gTotals.EndForceRecordCount;
  state.counters["threads"] = tava::WorkerThreadCount();
  tava::CloseAllStoreFiles();
  tava::SetWorkerThreadLimit(0);
}
BENCHMARK(BM_FrameGravityLoadCase)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
