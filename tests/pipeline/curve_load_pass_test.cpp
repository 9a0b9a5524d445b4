// Two passes in one process: a pass with load cases whose beams carry face
// and span loads, then a nonlinear pass on another model with face
// pressures and no beams. The second pass starts clean: no end-force file,
// .LDT record 2 counts its own loaded faces only.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "pipeline/pass_runner.h"
#include "testkit/meshes.h"
#include "testkit/model_builder.h"
#include "testkit/output_readers.h"

namespace {

namespace fs = std::filesystem;

// Three unit BEAM3D along x, node 1 fixed: a face load on beam 2 and a
// distributed span load on beam 3, case 1.
testkit::ModelBuilder LoadedChain() {
  testkit::ModelBuilder b;
  b.SetOption("AnalysisTypeOption", 0);
  b.SetOption("LoadCaseFlags", 1, 10001);
  for (int32_t n = 1; n <= 4; ++n) b.AddNode(n, n - 1, 0, 0);
  b.AddNode(5, 0, 1, 0);
  b.AddGroup(1, 4);
  b.AddMaterial(1, 2e11f, 0.3f, 7800.0f);
  b.AddRealConstants(1, {0.01f, 1e-5f, 1e-5f, 2e-5f});
  for (int32_t e = 1; e <= 3; ++e) b.AddElement(e, 1, {e, e + 1, 5}, {1, 1, 0, 0});
  b.AddRestraint(1, 111111);
  b.AddPressure(2, 1, 4, {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f});
  b.AddBeamDistributedLoad(3, 1, 1, 2, 0.0f, -2.0f, 1.0f, -2.0f);
  return b;
}

// The 2 x 1 SHELL4 plate of a nonlinear pass (arc length, several loads),
// pressure on element 2 face 5 on the defined curve 1.
testkit::ModelBuilder NonlinearPlate() {
  testkit::ModelBuilder b;
  testkit::AddPlate(b, 2, 1, 2.0, 1.0);
  b.AddMaterial(1, 2.0e11f, 0.3f, 7800.0f);
  b.AddRealConstants(1, {0.01f});
  b.AddRestraint(1, 111111);
  b.AddRestraint(4, 111111);
  b.SetOption("AnalysisTypeOption", 4);
  b.SetOption("ControlModeOption", 2);
  b.SetMasInt(3, 38, 1);
  b.AddTimeCurve(1, {{{0.0f, 0.0f}}, {{1.0f, 1.0f}}});
  b.AddPressure(2, 1, 40000, {0.0f, 0.0f, 0.0f, 0.0f, 3.0f, 0.0f, 0.0f});
  b.SetWord(".PSR", 2, 5, 1);
  return b;
}

TEST(CurveLoadPasses, NonlinearPassAfterBeamLoadsStartsClean) {
  const std::string dir = pipetest::MakeScratchDir("curve-passes");
  ASSERT_FALSE(dir.empty());
  const std::string stem = dir + "/TWO";
  ASSERT_TRUE(LoadedChain().Write(stem));
  bool firstWroteEndForces = false;
  const int status = pipetest::RunPassesInChild(stem, dir, 2, [&](int pass) {
    if (pass != 2) return;
    firstWroteEndForces = fs::exists(stem + ".FRC");
    for (const char* ext : {".BML", ".PSR", ".LOD", ".ELE", ".EGR", ".NOD", ".DSP", ".RLC", ".MAT", ".MAS"})
      fs::remove(stem + ext);
    if (!firstWroteEndForces || !NonlinearPlate().Write(stem)) std::exit(3);
  });
  ASSERT_EQ(status, 0) << "the first pass wrote its .FRC and the second model was written";
  EXPECT_FALSE(fs::exists(stem + ".FRC"));
  const testkit::SequentialFile ldt = testkit::ReadSequentialFile(stem + ".LDT");
  ASSERT_GE(ldt.Records.size(), 2u);
  EXPECT_EQ(testkit::ValuesOf<int32_t>(ldt.Records[0], 4, 1).at(0), 1) << "one pressure vector";
  EXPECT_EQ(testkit::ValuesOf<int32_t>(ldt.Records[1]), (std::vector<int32_t>{0, 0, 0, 1, 0}));
  fs::remove_all(dir);
}

}  // namespace
