// Set-up shared by the bench programs: a temp folder per process holding the
// test-kit models, the problem path pointed at a model, and the bulk readers
// of the model files with their timing loop.
#pragma once

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "run/run.h"
#include "run/run_options.h"
#include "run/run_state.h"
#include "run/startup.h"
#include "store/model.h"
#include "store/store.h"
#include "testkit/model_builder.h"

namespace benchsupport {

// The process's temp folder, named by prefix and the process id on first use
// (later calls give the same folder whatever their prefix), and removed with
// all it holds at exit. Held for the life of the process, so that the folder
// is still named when the exit handler runs.
inline const std::filesystem::path& BenchFolder(const std::string& prefix) {
  namespace fs = std::filesystem;
  static const fs::path* dir = [&prefix] {
    const fs::path* d = new fs::path(fs::temp_directory_path() / (prefix + std::to_string(::getpid())));
    fs::create_directories(*d);
    std::atexit([] { fs::remove_all(*dir); });
    return d;
  }();
  return *dir;
}

// Writes the model's files as folder/name and gives their stem.
inline std::string WriteModel(const std::filesystem::path& folder, const std::string& name,
                              const testkit::ModelBuilder& model) {
  const std::string s = (folder / name).string();
  if (!model.Write(s)) std::fprintf(stderr, "cannot write %s\n", s.c_str());
  return s;
}

// The problem path set to stem.
inline void PointAtModel(const std::string& stem) {
  std::snprintf(tava::gUnits.ProblemPath, sizeof tava::gUnits.ProblemPath, "%s", stem.c_str());
  tava::gUnits.ProblemPathLength = static_cast<int32_t>(stem.size());
}

// The bulk readers of nodes, groups, elements, restraints and materials.
inline void ReadModelFiles() {
  tava::ReadNodeFile();
  tava::ReadGroupFile();
  tava::ReadElementFile();
  tava::ReadRestraintFile();
  tava::ReadMaterialFile();
}

// The timing loop of the bulk readers on the model under stem: each
// iteration reads the five model files.
inline void TimeBulkReaders(benchmark::State& state, const std::string& stem) {
  PointAtModel(stem);
  for (auto _ : state) {
    ReadModelFiles();
    benchmark::DoNotOptimize(tava::gModel.ElementNodes.data());
  }
}

// The start-up of a pass on stem up to the node order: the host arguments
// naming stem, the run state and store files opened, the start-up options
// read, the nodes and elements loaded and the node order allocated.
inline void StartPassUpToNodeOrder(const std::string& stem) {
  using namespace tava;
  static std::vector<std::string> arguments;
  arguments = {"bench", "0", stem};
  platform::SetHostArgumentsForTests(&arguments);
  gStart.ActiveModelBlock = nullptr;
  InitRunState();
  OpenUnit(0);
  InitStoreFiles();
  ProbeProblemFiles();
  gStart.AnalysisType = ReadMasInt(kAnalysisTypeOption);
  ReadStartupOptions();
  DecideRenumbering();
  ResetArrayPointers();
  LoadNodesAndElements();
  SizeNodeSlots();
  AllocateNodeOrder();
}

// The model under stem loaded as a pass loads it: the run state set up, the
// problem files probed, the store files opened, and the nodes, elements,
// restraints and properties loaded.
inline void LoadModelAsPass(const std::string& stem) {
  tava::InitRunState();
  PointAtModel(stem);
  tava::ProbeProblemFiles();
  tava::InitStoreFiles();
  tava::LoadNodesAndElements();
  tava::LoadRestraintsAndProperties();
}

// The degrees of freedom of the existing nodes above the first
// restrainedNodes numbered in node order; the equation count.
inline int32_t NumberNodesAbove(int32_t restrainedNodes) {
  tava::ModelArrays& m = tava::gModel;
  tava::gStart.RestrainedIdBase = 6 * m.HighestNode;
  tava::gNumbering.EquationNumbers.Allocate(6, m.HighestNode);
  int32_t equations = 0;
  for (int32_t n = restrainedNodes + 1; n <= m.HighestNode; ++n) {
    if (m.NodeExists(n) == 0) continue;
    for (int32_t j = 1; j <= m.DofPerNode; ++j) tava::gNumbering.EquationNumbers(j, n) = ++equations;
  }
  return equations;
}

}  // namespace benchsupport
