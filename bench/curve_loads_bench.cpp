// Load vectors per time curve and harmonic load vectors of a SOLID block of
// 58 x 58 x 58 bricks (205 379 nodes), a nodal load Fz on every node spread
// over 20 defined time curves and carried by one load-versus-angle set:
// BuildTimeCurveLoadVectors beside its I/O floor (one read of .LOD, twenty
// .LDS records written), and BuildHarmonicLoadVectors for 100 cosine
// harmonics beside the writing of the same .L3 bytes. The model is built once
// per run in a temp folder.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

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

constexpr int32_t kCells = 58;
constexpr int32_t kCurves = 20;
constexpr int32_t kHarmonics = 100;

testkit::ModelBuilder CurveBlockModel() {
  testkit::ModelBuilder b;
  testkit::AddBlock(b, kCells, kCells, kCells, 1.0, 1.0, 1.0, 8);
  b.AddMaterial(1, 2.1e11f, 0.3f, 7850.0f);
  for (int32_t t = 1; t <= kCurves; ++t) b.AddTimeCurve(t, {{{0.0f, 0.0f}}, {{1.0f, 1.0f}}});
  testkit::StoreFileWriter& itc = b.Store(".ITC", 960, 20);
  itc.SetInt(1, 802, 1);  // load-versus-angle set 1: 1 on 0 .. 90 degrees, then 0
  itc.SetInt(2, 802, 4);
  const float points[4][2] = {{0.0f, 1.0f}, {90.0f, 1.0f}, {90.0f, 0.0f}, {180.0f, 0.0f}};
  for (int32_t k = 0; k < 4; ++k) {
    itc.SetFloat(11 + k, 802, points[k][0]);
    itc.SetFloat(11 + k, 803, points[k][1]);
  }
  for (int32_t n = 1; n <= b.HighestNode(); ++n) {
    b.AddNodalLoad(n, 1, 100, {0.0f, 0.0f, -1.0f});
    for (int32_t i = 1; i <= 3; ++i) b.SetWord(".LOD", n, i, 1 + n % kCurves);
    b.SetWord(".LOD", n, 9, 1);  // DOF 3 on asymmetric set 1
  }
  b.SetOption("AnalysisTypeOption", 4);
  b.SetMasInt(16, 2, 2);
  b.SetMasInt(16, 3, 0);
  b.SetMasInt(16, 4, kHarmonics - 1);
  return b;
}

const std::string& ModelStem() {
  static const std::string stem = benchsupport::WriteModel(benchsupport::BenchFolder("tava_curve_bench_"), "CURVES", CurveBlockModel());
  return stem;
}

void PointAtModel() { benchsupport::PointAtModel(ModelStem()); }

// The model read, the stores set up, every degree of freedom free and
// numbered in node order, .LDS open.
int32_t PrepareCurvePass() {
  PointAtModel();
  tava::InitRunState();
  PointAtModel();
  tava::InitStoreFiles();
  tava::ProbeProblemFiles();
  tava::ReadNodeFile();
  tava::ReadGroupFile();
  tava::ReadElementFile();
  tava::ReadMaterialFile();
  tava::ModelArrays& m = tava::gModel;
  int32_t records = 0, highest = 0;
  tava::SetExtension(".LOD");
  tava::ReadModelFileCounts(tava::gUnits.ProblemPath, records, highest);
  m.NodalLoadCount = std::min(highest, m.HighestNode);
  tava::gStart.AnalysisType = 4;
  tava::gPass.ElementLoadCount = 0;
  tava::gStart.RestrainedIdBase = 6 * m.HighestNode;
  tava::gNumbering.EquationNumbers.Allocate(6, m.HighestNode);
  int32_t equations = 0;
  for (int32_t n = 1; n <= m.HighestNode; ++n)
    for (int32_t j = 1; j <= m.DofPerNode; ++j) tava::gNumbering.EquationNumbers(j, n) = ++equations;
  tava::OpenRawWorkFile(".LDS", 0);
  return equations;
}

void BM_BuildTimeCurveLoadVectors(benchmark::State& state) {
  int32_t equationTotal = PrepareCurvePass();
  for (auto _ : state) {
    int32_t count = 0;
    tava::BuildTimeCurveLoadVectors(equationTotal, count);
    benchmark::DoNotOptimize(count);
    if (count != kCurves) state.SkipWithError("not one vector per curve");
  }
  state.counters["equations"] = equationTotal;
  state.counters["nodes"] = tava::gModel.NodeCount;
  tava::CloseAllStoreFiles();
}
BENCHMARK(BM_BuildTimeCurveLoadVectors)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor of the time-curve step: every .LOD block read once and twenty
// single-precision records of EquationTotal values written to .LDS.
void BM_TimeCurveIoFloor(benchmark::State& state) {
  int32_t equationTotal = PrepareCurvePass();
  std::vector<float> record(static_cast<size_t>(equationTotal), 1.0f);
  const int32_t word = tava::ReadStoreInt(tava::kStoreMAS, 3, 49) % 100;
  for (auto _ : state) {
    tava::NodalLoadEntry entry{};
    double sum = 0.0;
    for (int32_t n = 1; n <= tava::gModel.NodalLoadCount; ++n)
      if (tava::ReadNodalLoad(tava::gModel.HighestNode, n, word, entry) != 0) sum += entry.Values[2];
    benchmark::DoNotOptimize(sum);
    for (int32_t q = 1; q <= kCurves; ++q)
      tava::WriteRawBytes(tava::gUnits.LdsUnit, record.data(), int64_t{4} * equationTotal * (q - 1),
                          int64_t{4} * equationTotal);
  }
  state.counters["equations"] = equationTotal;
  tava::CloseAllStoreFiles();
}
BENCHMARK(BM_TimeCurveIoFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

// 100 cosine harmonics of the last case's vector (-1 on every DOF 3).
void BM_BuildHarmonicLoadVectors(benchmark::State& state) {
  int32_t equationTotal = PrepareCurvePass();
  tava::gStart.AnalysisType = 0;
  tava::gStart.AsymmetricLoads = 1;
  tava::gPass.PrintLoadVectors = 0;
  tava::gWork.LoadVector.Allocate(equationTotal, "LoadVector");
  for (int32_t q = 3; q <= equationTotal; q += 3) tava::gWork.LoadVector(q) = -1.0;
  for (auto _ : state) {
    tava::BuildHarmonicLoadVectors(equationTotal);
    benchmark::ClobberMemory();
  }
  state.counters["equations"] = equationTotal;
  state.counters["MB"] = 8.0 * equationTotal * kHarmonics / 1e6;
  tava::gWork.LoadVector.Free();
  tava::CloseAllStoreFiles();
}
BENCHMARK(BM_BuildHarmonicLoadVectors)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The floor of the harmonic step: the same 100 records written to .L3.
void BM_HarmonicIoFloor(benchmark::State& state) {
  int32_t equationTotal = PrepareCurvePass();
  std::vector<double> record(static_cast<size_t>(equationTotal), 1.0);
  for (auto _ : state) {
    tava::SetExtension(".L3");
    tava::DeleteFileIfExists(tava::gUnits.ProblemPath);
    tava::OpenNewSequentialUnit(tava::gUnits.AuxiliaryUnit);
    for (int32_t n = 0; n < kHarmonics; ++n)
      tava::WriteUnitRecord(tava::gUnits.AuxiliaryUnit, record.data(), int64_t{8} * equationTotal);
    tava::CloseUnit(tava::gUnits.AuxiliaryUnit);
  }
  state.counters["equations"] = equationTotal;
  tava::CloseAllStoreFiles();
}
BENCHMARK(BM_HarmonicIoFloor)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
