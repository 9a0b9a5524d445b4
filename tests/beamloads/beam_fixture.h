// Fixture of the beam, pipe and elbow load tests: a test-kit model of line
// elements written as a problem, opened as start-up opens it and loaded from
// its model files; one element at a time is fetched and loaded by a beam
// routine, and its ElementEndForces (element axes) and ElementLoad columns
// (global axes) are read back. Report lines are caught.
#ifndef TAVA_TESTS_BEAMLOADS_BEAM_FIXTURE_H
#define TAVA_TESTS_BEAMLOADS_BEAM_FIXTURE_H

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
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

namespace beamtest {

using Terms = std::array<double, 12>;
using Vec = std::array<double, 3>;

constexpr int32_t kBEAM2D = 3, kBEAM3D = 4, kTRUSS3D = 8, kPIPE = 9, kELBOW = 29;

inline std::vector<std::string> gReportLines;
inline void CatchReportLine(int32_t, std::string_view line) { gReportLines.emplace_back(line); }

inline Vec Add(Vec a, Vec b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
inline Vec Sub(Vec a, Vec b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
inline Vec Scale(double s, Vec a) { return {s * a[0], s * a[1], s * a[2]}; }
inline double Dot(Vec a, Vec b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
inline Vec Cross(Vec a, Vec b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

class BeamLoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    host_.Install();
    gReportLines.clear();
    tava::SetReportLineSinkForTests(CatchReportLine);
  }
  void TearDown() override { tava::SetReportLineSinkForTests(nullptr); }

  // A two-node (or three-node) line element `element` of group `group`.
  void Line(int32_t element, int32_t group, const std::vector<int32_t>& nodes, int32_t realSet = 1,
            int32_t material = 1) {
    b_.AddElement(element, group, nodes, {material, realSet, 0, 0});
  }
  // Gravity (digit 1) and rotation (digit 2) options and load case 1's vectors.
  void SetInertiaVector(int32_t kind, const Vec& v) {
    testkit::StoreFileWriter& ilc = b_.Store(".ILC", 40, 50);
    ilc.SetFloats(1, tava::InertiaLoadStore::VectorField(kind, 1),
                  {static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2])});
    ilc.SetInt(1, tava::InertiaLoadStore::kInertiaLoadDigits, 1);
  }

  // Writes the model, opens the problem and loads the model; the report
  // counts as open (its lines are caught).
  void Open(const std::string& name) {
    testsupport::SetPathStem(host_.Context(), testsupport::ProcessStem(name));  // a stop's run log goes beside the problem
    ASSERT_FALSE(testsupport::LoadProblemForPass(b_, name).empty());
    ASSERT_GT(tava::gModel.HighestElement, 0);
    tava::gUnits.ReportOpen = 1;
    tava::gPass.MomentLoadSwitch = 0;
  }

  // Fetches element e with fresh end forces and element load.
  void Fetch(int32_t e) {
    tava::gElement.LastFetchedElement = 0;
    ASSERT_EQ(tava::FetchElement(e, tava::kFetchWithCoordinates), 0);
    std::fill(std::begin(tava::gLoad.ElementEndForces), std::end(tava::gLoad.ElementEndForces), 0.0f);
    tava::gLoad.ElementLoad.Fill(0.0);
    tava::gLoad.LoadElement = e;
  }
  // The span loads of element e in case lc (point, then distributed).
  void SpanLoads(int32_t e, int32_t lc = 1) {
    Fetch(e);
    int32_t element = e, loadCase = lc;
    tava::AddBeamPointLoads(element, loadCase);
    const Terms point = Columns();
    tava::AddBeamDistributedLoads(element, loadCase);
    const Terms distributed = Columns();
    for (int k = 0; k < 12; ++k) span_[static_cast<size_t>(k)] = point[static_cast<size_t>(k)] + distributed[static_cast<size_t>(k)];
  }
  // Inertia of element e in case 1 under InertiaLoadCode code; the result.
  int32_t Inertia(int32_t e, int32_t code = 1) {
    Fetch(e);
    int32_t element = e, loadCase = 1, inertia = code;
    if (tava::gElement.CurrentKind == kELBOW) {
      tava::AddElbowInertiaLoads(element, loadCase, inertia);
      return 0;
    }
    return tava::AddBeamInertiaLoads(element, loadCase, inertia);
  }

  static Terms EndForces() {
    Terms t{};
    for (int k = 0; k < 12; ++k) t[static_cast<size_t>(k)] = tava::gLoad.ElementEndForces[k + 1];
    return t;
  }
  // ElementLoad columns 1 and 2 as twelve terms.
  static Terms Columns() {
    Terms t{};
    for (int m = 1; m <= 2; ++m)
      for (int i = 1; i <= 6; ++i) t[static_cast<size_t>(6 * (m - 1) + i - 1)] = tava::gLoad.ElementLoad(i, m);
    return t;
  }
  // The global force sum of twelve terms and their moment about point o,
  // the ends at pI and pJ.
  static Vec ForceSum(const Terms& t) { return {t[0] + t[6], t[1] + t[7], t[2] + t[8]}; }
  static Vec MomentAbout(const Terms& t, Vec o, Vec pI, Vec pJ) {
    const Vec fI{t[0], t[1], t[2]}, fJ{t[6], t[7], t[8]};
    Vec m = Add(Cross(Sub(pI, o), fI), Cross(Sub(pJ, o), fJ));
    return Add(m, {t[3] + t[9], t[4] + t[10], t[5] + t[11]});
  }

  testsupport::PrintingHost host_{"beam load test"};
  testkit::ModelBuilder b_;
  Terms span_{};
};

}  // namespace beamtest

#endif  // TAVA_TESTS_BEAMLOADS_BEAM_FIXTURE_H
