// Fixture of the inertia-load and mass-property tests: a test-kit model
// written as a problem, opened as start-up opens it and loaded from its model
// files, with a zero LoadVector in node-by-DOF order, the inertia vectors of
// .ILC set by name, and the report lines caught.
#ifndef TAVA_TESTS_MASS_INERTIA_FIXTURE_H
#define TAVA_TESTS_MASS_INERTIA_FIXTURE_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "loads/loads.h"
#include "report/report_format.h"
#include "run/run.h"
#include "run/run_state.h"
#include "store/model.h"
#include "store/store.h"
#include "store/store_contents.h"
#include "support/problem_folder.h"
#include "support/test_host.h"
#include "testkit/model_builder.h"

namespace masstest {

inline std::vector<std::string> gReportLines;
inline void CatchReportLine(int32_t, std::string_view line) { gReportLines.emplace_back(line); }

class InertiaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    host_.Install();
    gReportLines.clear();
    tava::SetReportLineSinkForTests(CatchReportLine);
  }
  void TearDown() override { tava::SetReportLineSinkForTests(nullptr); }

  // Inertia vector `kind` (InertiaLoadKind) of load case lc.
  void SetInertiaVector(int32_t lc, int32_t kind, float x, float y, float z) {
    b_.Store(".ILC", 40, 50).SetFloats(lc, tava::InertiaLoadStore::VectorField(kind, 1), {x, y, z});
    b_.Store(".ILC", 40, 50).SetInt(lc, tava::InertiaLoadStore::kInertiaLoadDigits, 1);
  }

  // Writes the model, opens the problem and loads the model; the
  // LoadVector is zero with HighestNode x DofPerNode entries.
  void Open(const std::string& name) {
    ASSERT_FALSE(testsupport::LoadProblemForPass(b_, name).empty());
    ASSERT_GT(tava::gModel.HighestNode, 0);
    ASSERT_GT(tava::gModel.DofPerNode, 0);
    tava::gWork.LoadVector.Allocate(static_cast<int64_t>(tava::gModel.HighestNode) * tava::gModel.DofPerNode);
  }

  // Component i (1 .. 3) of node n's load.
  double Load(int32_t n, int32_t i) const {
    return tava::gWork.LoadVector(static_cast<int64_t>(tava::gModel.DofPerNode) * (n - 1) + i);
  }
  double LoadSum(int32_t i) const {
    double s = 0.0;
    for (int32_t n = 1; n <= tava::gModel.HighestNode; ++n) s += Load(n, i);
    return s;
  }

  // Accelerations of load case 1 (InertiaLoadCode code), then every
  // element's inertia load.
  void LoadAllElements(int32_t code = 1, int32_t order = 0) {
    int32_t lc = 1;
    tava::ComputeNodalBodyAccelerations(lc, code);
    for (int32_t e = 1; e <= tava::gModel.HighestElement; ++e) tava::AddElementInertiaLoads(order, e);
  }

  testsupport::PrintingHost host_{"inertia test"};
  testkit::ModelBuilder b_;
};

}  // namespace masstest

#endif  // TAVA_TESTS_MASS_INERTIA_FIXTURE_H
