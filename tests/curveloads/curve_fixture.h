// Shared pieces of the time-curve, optimization, temperature and harmonic
// load tests: the 2 x 1 plate, a pass of the host program in a scratch
// folder, and the outputs read back with the test kit's readers.
#ifndef TAVA_TESTS_CURVELOADS_CURVE_FIXTURE_H
#define TAVA_TESTS_CURVELOADS_CURVE_FIXTURE_H

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/problem_folder.h"
#include "testkit/meshes.h"
#include "testkit/model_builder.h"
#include "testkit/output_readers.h"

namespace curvetest {

struct Outcome {
  int Status = -1;
  std::string Output;
};

// One pass of tava-host on stem, run in the stem's folder.
inline Outcome RunHost(const std::string& stem) {
  const std::string dir = std::filesystem::path(stem).parent_path().string();
  const std::string command =
      "cd '" + dir + "' && '" + std::string(TAVA_BIN_DIR) + "/tava-host' 0 '" + stem + "' < /dev/null 2>&1";
  Outcome out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) out.Output += buffer;
  const int raw = ::pclose(pipe);
  out.Status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return out;
}

// The 2 x 1 SHELL4 plate (nodes 1 .. 3 at y = 0, 4 .. 6 at y = 1, cells of
// 1 x 1), nodes 1 and 4 fixed, analysis kind `kind`; arc-length control
// with several loads, so that only defined curves are built.
inline testkit::ModelBuilder Plate(int32_t kind) {
  testkit::ModelBuilder b;
  testkit::AddPlate(b, 2, 1, 2.0, 1.0);
  b.AddMaterial(1, 2.0e11f, 0.3f, 7800.0f);
  b.AddRealConstants(1, {0.01f});
  b.AddRestraint(1, 111111);
  b.AddRestraint(4, 111111);
  b.SetOption("AnalysisTypeOption", kind);
  b.SetOption("ControlModeOption", 2);
  b.SetMasInt(3, 38, 1);
  return b;
}

// The curve words of a node's .LOD head (words 1 .. 6) and of an element's
// .PSR head (face f at word f).
inline void SetNodalCurves(testkit::ModelBuilder& b, int32_t node, const std::array<int32_t, 6>& curves) {
  for (int32_t i = 1; i <= 6; ++i) b.SetWord(".LOD", node, i, curves[static_cast<size_t>(i - 1)]);
}
inline void SetFaceCurve(testkit::ModelBuilder& b, int32_t element, int32_t face, int32_t curve) {
  b.SetWord(".PSR", element, face, curve);
}

// What a pass left: its status and output, the equation numbers of the raw
// .IDA, the .LDS records and .LDT.
struct Pass {
  Outcome Run;
  std::string Stem;
  std::vector<int32_t> Ida;  // 6 per node
  std::vector<float> Lds;
  testkit::SequentialFile Ldt;
  int32_t EquationTotal = 0;

  int32_t LoadVectorCount() const {
    return Ldt.Records.empty() ? -1 : testkit::ValuesOf<int32_t>(Ldt.Records[0], 4, 1).at(0);
  }
  std::vector<float> Record(int32_t q) const {
    const size_t n = static_cast<size_t>(EquationTotal);
    if (static_cast<size_t>(q) * n > Lds.size()) return {};
    return std::vector<float>(Lds.begin() + static_cast<long>((q - 1) * n), Lds.begin() + static_cast<long>(q * n));
  }
  int32_t Equation(int32_t node, int32_t dof) const {
    const size_t at = static_cast<size_t>(6 * (node - 1) + dof - 1);
    return at < Ida.size() ? std::abs(Ida[at]) : 0;
  }
  // The load of a record on a node's degree of freedom (0 without equation).
  float Load(const std::vector<float>& record, int32_t node, int32_t dof) const {
    const int32_t e = Equation(node, dof);
    return e >= 1 && e <= static_cast<int32_t>(record.size()) ? record[static_cast<size_t>(e - 1)] : 0.0f;
  }
  // Sum of a record over the equations of one degree of freedom of every node.
  double DofSum(const std::vector<float>& record, int32_t dof, int32_t nodes) const {
    double sum = 0.0;
    for (int32_t n = 1; n <= nodes; ++n) sum += Load(record, n, dof);
    return sum;
  }
};

inline Pass RunPass(const testkit::ModelBuilder& b, const std::string& name) {
  Pass p;
  const std::string dir = testsupport::MakeScratchDir(name);
  p.Stem = dir + "/" + "CURVE";
  if (!b.Write(p.Stem)) return p;
  p.Run = RunHost(p.Stem);
  p.Ida = testkit::ValuesOf<int32_t>(testkit::ReadFileBytes(p.Stem + ".IDA"));
  p.Lds = testkit::ReadRawFloats(p.Stem + ".LDS");
  p.Ldt = testkit::ReadSequentialFile(p.Stem + ".LDT");
  if (!p.Ldt.Records.empty()) p.EquationTotal = testkit::ValuesOf<int32_t>(p.Ldt.Records[0], 0, 1).at(0);
  return p;
}

}  // namespace curvetest

#endif  // TAVA_TESTS_CURVELOADS_CURVE_FIXTURE_H
