// The element a kernel test loads: nodes of the model and the current
// element set by hand (kind, local nodes at given points, real constants,
// group words), so that a kernel runs without a model on disk.
#ifndef TAVA_TESTS_LOADKERNELS_KERNEL_FIXTURE_H
#define TAVA_TESTS_LOADKERNELS_KERNEL_FIXTURE_H

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <cstdint>
#include <vector>

#include "loads/loads.h"
#include "report/report_format.h"
#include "run/run.h"
#include "run/run_state.h"
#include "support/test_host.h"
#include "support/problem_folder.h"

namespace kernelfixture {

using Point = std::array<double, 3>;

// Makes local node k (1-based) global node k at points[k - 1]; a point is
// absent (node 0) when absent[k - 1] is set. Real constants and group words
// are cleared.
inline void SetElement(int32_t kind, const std::vector<Point>& points, const std::vector<bool>& absent = {}) {
  tava::InitIntegrationConstants();  // the Gauss tables of start-up
  tava::CurrentElementBlock& c = tava::gElement;
  c = tava::CurrentElementBlock{};
  c.CurrentKind = kind;
  c.CurrentNodeCount = static_cast<int32_t>(points.size());
  const int32_t n = static_cast<int32_t>(points.size());
  tava::gModel.NodeX.Allocate(n);
  tava::gModel.NodeY.Allocate(n);
  tava::gModel.NodeZ.Allocate(n);
  for (int32_t k = 1; k <= n; ++k) {
    const bool gone = k <= static_cast<int32_t>(absent.size()) && absent[k - 1];
    c.CurrentNodes[k] = gone ? 0 : k;
    for (int i = 1; i <= 3; ++i) c.CurrentCoordinates[i][k] = gone ? 0.0 : points[k - 1][i - 1];
    tava::gModel.NodeX(k) = points[k - 1][0];
    tava::gModel.NodeY(k) = points[k - 1][1];
    tava::gModel.NodeZ(k) = points[k - 1][2];
  }
}

// Group word w (2 .. 7, or 9) of the current element.
inline void SetGroupWord(int32_t w, int32_t value) { tava::gElement.CurrentGroupWords[w == 9 ? 7 : w - 1] = value; }

// The load of one face or edge of element 1: fresh load description, face
// node list 1 .. listed (or as given).
inline void Describe(int32_t face, int32_t direction, double q, int32_t system = 0,
                     const std::vector<int32_t>& faceNodes = {}) {
  tava::gLoad = tava::LoadDescriptionBlock{};
  tava::gLoad.LoadElement = 1;
  tava::gLoad.LoadFace = face;
  tava::gLoad.LoadDirection = direction;
  tava::gLoad.LoadMagnitude = q;
  tava::gLoad.LoadSystemIndex = system;
  for (size_t p = 0; p < faceNodes.size(); ++p) tava::gLoad.FaceNodeList[p + 1] = faceNodes[p];
}

// Column m of ElementLoad: forces (rows 1 .. 3) and moments (rows 4 .. 6).
inline Point Force(int32_t m) {
  return {tava::gLoad.ElementLoad(1, m), tava::gLoad.ElementLoad(2, m), tava::gLoad.ElementLoad(3, m)};
}
inline Point Moment(int32_t m) {
  return {tava::gLoad.ElementLoad(4, m), tava::gLoad.ElementLoad(5, m), tava::gLoad.ElementLoad(6, m)};
}
inline Point Sum(int32_t columns) {
  Point s{};
  for (int32_t m = 1; m <= columns; ++m)
    for (int i = 0; i < 3; ++i) s[i] += Force(m)[i];
  return s;
}
inline bool AllFinite() {
  for (int32_t m = 1; m <= 9; ++m)
    for (int32_t i = 1; i <= 6; ++i)
      if (!std::isfinite(tava::gLoad.ElementLoad(i, m))) return false;
  return true;
}

// Report lines caught while a kernel runs.
inline std::vector<std::string>& CaughtLines() {
  static std::vector<std::string> lines;
  return lines;
}
struct CatchReport {
  CatchReport() {
    CaughtLines().clear();
    tava::gUnits.ReportOpen = 1;
    tava::SetReportLineSinkForTests([](int32_t, std::string_view line) { CaughtLines().emplace_back(line); });
  }
  ~CatchReport() {
    tava::SetReportLineSinkForTests(nullptr);
    tava::gUnits.ReportOpen = 0;
  }
};

// One system of index 1: kind and its twelve frame values (direction matrix
// by columns, then the origin).
inline void SetSystem(int32_t kind, const std::array<double, 12>& frame) {
  tava::ModelArrays& m = tava::gModel;
  m.SystemCount = m.HighestSystem = 1;
  m.SystemIndex.Allocate(1);
  m.SystemTypes.Allocate(1);
  m.SystemFrames.Allocate(12, 1);
  m.SystemIndex(1) = 1;
  m.SystemTypes(1) = kind;
  for (int v = 1; v <= 12; ++v) m.SystemFrames(v, 1) = frame[v - 1];
}

// A host for the stops: its message boxes print to stderr, and the run log
// goes beside a problem in the temp folder.
struct StoppingHost {
  testsupport::PrintingHost host{"load kernels"};
  StoppingHost() {
    const std::string stem = (testsupport::TestTempRoot() / "tava_loadkernels_test").string();
    std::snprintf(tava::gUnits.ProblemPath, sizeof tava::gUnits.ProblemPath, "%s", stem.c_str());
    tava::gUnits.ProblemPathLength = static_cast<int32_t>(stem.size());
    testsupport::SetPathStem(host.Context(), stem);
    host.Install();
  }
};

}  // namespace kernelfixture

#endif  // TAVA_TESTS_LOADKERNELS_KERNEL_FIXTURE_H
