// Helpers of the load tests: a run state put together by hand (nodes,
// coordinate systems, one current element, a load vector) so that the
// assembly, the coordinate transforms and the kernels run without files.
#ifndef TAVA_TESTS_LOADS_LOADS_FIXTURE_H
#define TAVA_TESTS_LOADS_LOADS_FIXTURE_H

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <cstdint>
#include <memory>
#include <vector>

#include "loads/loads.h"
#include "run/run_state.h"
#include "support/test_host.h"
#include "support/problem_folder.h"

namespace loadstest {

using Vec3 = std::array<double, 3>;

inline Vec3 Sub(const Vec3& a, const Vec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
inline Vec3 Add(const Vec3& a, const Vec3& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
inline Vec3 Scale(const Vec3& a, double s) { return {a[0] * s, a[1] * s, a[2] * s}; }
inline Vec3 Cross(const Vec3& a, const Vec3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
inline double Dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
inline double Norm(const Vec3& a) { return std::sqrt(Dot(a, a)); }

// Fresh run-state blocks for every test.
class LoadStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    tava::gModel = tava::ModelArrays{};
    tava::gStart = tava::StartupState{};
    tava::gElement = tava::CurrentElementBlock{};
    tava::gLoad = tava::LoadDescriptionBlock{};
    tava::gNumbering = tava::NumberingArrays{};
    tava::gWork.LoadVector.Free();
    for (int32_t& c : tava::PressureSurfaceCounts) c = 0;
    // A stop writes its run log beside the problem: in the temp folder.
    const std::string stem = (testsupport::TestTempRoot() / "tava_loads_test").string();
    std::snprintf(tava::gUnits.ProblemPath, sizeof tava::gUnits.ProblemPath, "%s", stem.c_str());
    tava::gUnits.ProblemPathLength = static_cast<int32_t>(stem.size());
  }
  void TearDown() override { tava::gWork.LoadVector.Free(); }

  // Nodes 1 .. n at the given points, dofPerNode per node, a node-ordered
  // load vector of zeros.
  void SetNodes(const std::vector<Vec3>& points, int32_t dofPerNode) {
    tava::ModelArrays& m = tava::gModel;
    const int64_t n = static_cast<int64_t>(points.size());
    m.HighestNode = m.NodeCount = static_cast<int32_t>(n);
    m.DofPerNode = dofPerNode;
    m.NodeExists.Allocate(n);
    m.NodeX.Allocate(n);
    m.NodeY.Allocate(n);
    m.NodeZ.Allocate(n);
    for (int64_t i = 1; i <= n; ++i) {
      m.NodeExists(i) = 1;
      m.NodeX(i) = points[static_cast<size_t>(i - 1)][0];
      m.NodeY(i) = points[static_cast<size_t>(i - 1)][1];
      m.NodeZ(i) = points[static_cast<size_t>(i - 1)][2];
    }
    tava::gWork.LoadVector.Allocate(n * dofPerNode);
  }

  // Systems 1 .. k (label = index) of the given kinds and frames.
  void SetSystems(const std::vector<int32_t>& kinds, const std::vector<std::array<double, 12>>& frames) {
    tava::ModelArrays& m = tava::gModel;
    const int64_t k = static_cast<int64_t>(kinds.size());
    m.SystemCount = m.HighestSystem = static_cast<int32_t>(k);
    m.SystemIndex.Allocate(k);
    m.SystemTypes.Allocate(k);
    m.SystemFrames.Allocate(12, k);
    for (int64_t s = 1; s <= k; ++s) {
      m.SystemIndex(s) = static_cast<int32_t>(s);
      m.SystemTypes(s) = kinds[static_cast<size_t>(s - 1)];
      for (int64_t v = 1; v <= 12; ++v) m.SystemFrames(v, s) = frames[static_cast<size_t>(s - 1)][static_cast<size_t>(v - 1)];
    }
  }

  // The current element: its kind, local nodes (global numbers, 0 absent)
  // and their coordinates taken from the nodes.
  void SetElement(int32_t kind, const std::vector<int32_t>& nodes, const std::array<int32_t, 7>& groupWords = {}) {
    tava::CurrentElementBlock& c = tava::gElement;
    c = tava::CurrentElementBlock{};
    c.CurrentKind = kind;
    c.CurrentNodeCount = static_cast<int32_t>(nodes.size());
    for (size_t k = 0; k < nodes.size(); ++k) {
      const int32_t n = nodes[k];
      c.CurrentNodes[k + 1] = n;
      if (n < 1 || n > tava::gModel.NodeX.size()) continue;  // absent, or a node outside the model
      c.CurrentCoordinates[1][k + 1] = tava::gModel.NodeX(n);
      c.CurrentCoordinates[2][k + 1] = tava::gModel.NodeY(n);
      c.CurrentCoordinates[3][k + 1] = tava::gModel.NodeZ(n);
    }
    for (size_t w = 0; w < 7; ++w) c.CurrentGroupWords[w + 1] = groupWords[w];
  }

  double Load(int32_t node, int32_t j) const {
    return tava::gWork.LoadVector(static_cast<int64_t>(tava::gModel.DofPerNode) * (node - 1) + j);
  }
  Vec3 Force(int32_t node) const { return {Load(node, 1), Load(node, 2), Load(node, 3)}; }

  // A host whose message boxes print "box: <text>" to stderr (death tests).
  void InstallHost() {
    host_ = std::make_unique<testsupport::PrintingHost>("loads");
    testsupport::SetPathStem(host_->Context(), tava::gUnits.ProblemPath);
    host_->Install();
  }
  std::unique_ptr<testsupport::PrintingHost> host_;
};

inline const std::array<double, 12> kIdentityFrame = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};

}  // namespace loadstest

#endif  // TAVA_TESTS_LOADS_LOADS_FIXTURE_H
