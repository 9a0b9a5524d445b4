// The load echo against golden reports: nodal loads and pressures of a pass
// with load cases (an active case without loads, a code with digits above the
// sixth only, FX 0 beside FY 5), the same per time curve (FX on curve 1, FY on
// curve 2; LoadSetIndexOption 0 under set code 203 reads the block at word
// 3), five concentrated beam loads filling their 140 characters, distributed
// loads in global direction 2, bond sets of 14 nodes and of kinds 0 and 9;
// and the two tables of built loads on arrays the test fills.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "report/echo_fixture.h"
#include "report/report.h"
#include "report/report_format.h"
#include "run/run_options.h"
#include "run/run_state.h"

namespace {

using namespace tava;

testkit::ModelBuilder LoadModel() {
  testkit::ModelBuilder b;
  b.SetOption("PrintLoadVectorsOption", 1);
  for (int32_t n = 1; n <= 4; ++n) b.AddNode(n, n, 0, 0);
  b.AddGroup(1, 1);
  for (int32_t e = 1; e <= 3; ++e) b.AddElement(e, 1, {e, e + 1});
  b.AddMaterial(1, 2.1e11f, 0.3f, 7850.0f);
  b.AddCoordinateSystem(1, 1, {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0});
  b.AddCoordinateSystem(3, 1, {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0});
  b.SetOption("LoadCaseFlags", 1, 1001);
  b.SetOption("LoadCaseFlags", 2, 1);  // active, without loads

  b.AddNodalLoad(1, 1, 110, {0.0f, 5.0f, -2.5e6f, 0, 0, 0, 0}, 2);
  b.AddNodalLoad(2, 1, 1000000, {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f});
  b.AddNodalLoad(4, 1, 111111, {0.001f, 12345.6f, -1.0e-5f, 100.0f, 0.0f, 7.0f, 0});
  b.AddPressure(1, 1, 1, {10.0f, 0, 0, 0, 0, 0, 0});
  b.SetWord(".PSR", 1, 11 + 7, 3);  // system label 3: index 2
  b.AddPressure(3, 1, 100001, {1.5f, 0, 0, 0, 0, -2.0f, 0});
  b.SetWord(".PSR", 3, 11 + 7, 7);  // no such system: 0

  testkit::StoreFileWriter& bml = b.Store(".BML", 70, 10);
  bml.SetInt(1, 1, 1);
  const int32_t codes[5] = {1, 2, 3, 11, 12};
  for (int32_t j = 1; j <= 5; ++j) {
    bml.SetInt(1, 3 * j - 1, codes[j - 1]);
    bml.SetFloat(1, 3 * j, 0.25f * static_cast<float>(j - 1));
    bml.SetFloat(1, 3 * j + 1, -1000.0f * static_cast<float>(j));
  }
  bml.SetInt(1, 17, 5);
  bml.SetInt(1, 5 + 13, 12);  // distributed 1: global direction 2
  bml.SetFloats(1, 19, {0.0f, -10.0f, 1.0f, -20.0f});
  bml.SetInt(1, 15 + 13, 3);  // distributed 3: values all 0
  bml.SetInt(1, 33, 2);
  bml.SetInt(2, 1, 2);  // span loads (the key word), concentrated loads flagged, all of value 0
  bml.SetInt(2, 2, 1);
  bml.SetInt(2, 17, 1);

  b.SetMasInt(15, 5, 1);
  testkit::StoreFileWriter& jb2 = b.Store(".JB2", 20, 10);
  jb2.SetInts(1, 1, {1, 2, 14, 0, 5});
  std::vector<int32_t> nodes;
  for (int32_t i = 1; i <= 14; ++i) nodes.push_back(1000 + i);
  jb2.SetInts(1, 6, nodes);
  jb2.SetInts(2, 1, {2, 0, 1, 0, 5, 6});
  jb2.SetInts(3, 1, {3, 9, 2, 0, 7, 8, 9});
  return b;
}

void PrintLoadSections() {
  PrintConcentratedNodalLoads();
  PrintElementPressures();
  PrintBeamConcentratedLoads();
  PrintBeamPressureDistributions();
  PrintJointBondCoupling();
}

TEST(LoadEcho, LoadCasesBeamLoadsAndBondCouplings) {
  echotest::EchoProblem problem(LoadModel());
  ASSERT_EQ(gModel.HighestSystem, 3);
  PrintLoadSections();
  EXPECT_GOLDEN("loads.golden", problem.Report());
}

TEST(LoadEcho, TimeCurvesOfANonlinearPass) {
  testkit::ModelBuilder b = LoadModel();
  testkit::StoreFileWriter& itc = b.Store(".ITC", 210, 20);
  itc.SetInt(1, 2, 1);
  itc.SetInt(1, 4, 2);
  // Node 1: FX on curve 1, FY on curve 2 (head words 1 and 2).
  b.AddNodalLoad(3, 1, 11, {4.0f, 6.0f, 0, 0, 0, 0, 0});
  b.SetWord(".LOD", 3, 1, 1);
  b.SetWord(".LOD", 3, 2, 2);
  // Face 6 of element 3 on curve 2.
  b.SetWord(".PSR", 3, 6, 2);
  echotest::EchoProblem problem(b);
  gStart.AnalysisType = 4;
  PrintLoadSections();
  EXPECT_GOLDEN("loads_curves.golden", problem.Report());
}

TEST(LoadEcho, LoadSetIndexZeroReadsTheFirstSetOfTheCode) {
  testkit::ModelBuilder b;
  b.AddNode(1, 0, 0, 0);
  b.AddNode(2, 1, 0, 0);
  b.AddGroup(1, 1);
  b.AddElement(1, 1, {1, 2});
  b.AddMaterial(1, 2.1e11f, 0.3f, 7850.0f);
  b.SetNodalLoadSetCode(203);
  testkit::StoreFileWriter& itc = b.Store(".ITC", 210, 20);
  itc.SetInt(1, 2, 1);
  // The block of set 3 of node 2 lies at word 3: b0 (system), code, values.
  b.SetWord(".LOD", 2, 1, 1);  // FX on curve 1
  b.SetWord(".LOD", 2, 3, 0);
  b.SetWord(".LOD", 2, 4, 1);
  b.SetWordFloat(".LOD", 2, 5, 2.5f);
  b.SetWord(".LOD", 2, 20, 0);
  echotest::EchoProblem problem(b);
  gStart.AnalysisType = 4;
  PrintConcentratedNodalLoads();
  EXPECT_GOLDEN("loads_set_index.golden", problem.Report());
}

std::vector<std::string> gLines;
void CatchLine(int32_t, std::string_view line) { gLines.emplace_back(line); }

// The nodal-load and pressure lines, whose value texts are laid out once per
// value and load case and then reused, are the lines of their edit lists with
// every text laid out afresh by ( G10.4 ): values that repeat, that share a
// place in the reuse table, that round across a switch of form, and zeros.
TEST(LoadEcho, ReusedValueTextsGiveTheLinesOfTheEditLists) {
  constexpr int32_t kNodes = 700, kCases = 3;
  std::vector<float> pool;
  for (float v : {9.9995f, 9.99949f, 0.099995f, 1.0e-30f, -3.0e38f, 99999.5f, 100000.0f, 0.1f, -0.1f}) pool.push_back(v);
  uint32_t state = 11;
  while (pool.size() < 200) {
    state = state * 1664525u + 1013904223u;
    const float mantissa = static_cast<float>(state >> 9) / 8388608.0f - 1.0f;
    pool.push_back(mantissa * static_cast<float>(std::pow(10.0, static_cast<int>(state % 17) - 8)));
  }
  auto value = [&](int32_t key, int32_t lc, int32_t k) {
    const uint32_t h = static_cast<uint32_t>(key * 7 + lc * 13 + k * 31);
    return h % 19 == 0 ? 0.0f : pool[h % pool.size()];
  };
  testkit::ModelBuilder b;
  for (int32_t n = 1; n <= kNodes; ++n) b.AddNode(n, n, 0, 0);
  b.AddGroup(1, 1);
  for (int32_t e = 1; e < kNodes; ++e) b.AddElement(e, 1, {e, e + 1});
  b.AddMaterial(1, 2.1e11f, 0.3f, 7850.0f);
  for (int32_t lc = 1; lc <= kCases; ++lc) {
    b.SetOption("LoadCaseFlags", lc, 11001);
    for (int32_t n = 1; n <= kNodes; n += 1 + n % 3)
      b.AddNodalLoad(n, lc, 111111, {value(n, lc, 1), value(n, lc, 2), value(n, lc, 3), value(n, lc, 4),
                                     value(n, lc, 5), value(n, lc, 6), 0}, n % 5);
    for (int32_t e = 2; e < kNodes; e += 1 + e % 4)
      b.AddPressure(e, lc, 111111, {value(e, lc, 1), value(e, lc, 2), value(e, lc, 3), value(e, lc, 4),
                                    value(e, lc, 5), value(e, lc, 6)}, 0);
  }
  echotest::EchoProblem problem(b);
  gLines.clear();
  SetReportLineSinkForTests(CatchLine);
  PrintConcentratedNodalLoads();
  PrintElementPressures();
  SetReportLineSinkForTests(nullptr);

  std::vector<std::string> expected;
  auto addLine = [&](std::string_view editList, int32_t key, int32_t system, std::array<float, 6> values) {
    std::array<char, 60> texts;
    for (size_t k = 0; k < 6; ++k) {
      std::span<char> text(texts.data() + 10 * k, 10);
      std::fill(text.begin(), text.end(), ' ');
      if (values[k] != 0.0f) FormatText(text, "( G10.4 )", {static_cast<double>(values[k])});
    }
    std::array<char, 200> line;
    FormatText(line, editList, {key, system, ReportValue::Texts(texts.data(), 10, 6)});
    const std::string_view laidOut(line.data(), line.size());
    expected.emplace_back(laidOut.substr(0, laidOut.find_last_not_of(' ') + 1));
  };
  constexpr size_t kHeadingLines = 5;  // two empty lines, title, rule, column heading
  size_t at = 0;
  auto compare = [&](const char* what) {
    for (const std::string& line : expected) {
      ASSERT_LT(at, gLines.size()) << what;
      EXPECT_EQ(gLines[at].substr(0, gLines[at].find_last_not_of(' ') + 1), line) << what << " line " << at;
      ++at;
    }
    expected.clear();
  };
  for (int32_t lc = 1; lc <= kCases; ++lc) {
    at += kHeadingLines;
    for (int32_t n = 1; n <= kNodes; n += 1 + n % 3)
      addLine("( 1X I7 1X I3 6( 1X A10 ) )", n, n % 5,
              {value(n, lc, 1), value(n, lc, 2), value(n, lc, 3), value(n, lc, 4), value(n, lc, 5), value(n, lc, 6)});
    compare("nodal loads");
  }
  for (int32_t lc = 1; lc <= kCases; ++lc) {
    at += kHeadingLines;
    for (int32_t e = 2; e < kNodes; e += 1 + e % 4)
      addLine("( 1X I8 1X I3 6( 1X A10 ) )", e, 0,
              {value(e, lc, 1), value(e, lc, 2), value(e, lc, 3), value(e, lc, 4), value(e, lc, 5), value(e, lc, 6)});
    compare("pressures");
  }
  EXPECT_EQ(at, gLines.size());
  problem.Report();
}

// Three nodes of six degrees of freedom: node 1 free, node 2 restrained
// (numbers above the base) and without equations, node 3 with negative
// numbers; node 4 absent.
void FillNumbering() {
  gModel.DofPerNode = 6;
  gStart.RestrainedIdBase = 100;
  gNumbering.EquationNumbers.Allocate(6, 4, "EquationNumbers");
  gWork.LoadVector.Allocate(24, "LoadVector");
  for (int32_t k = 1; k <= 6; ++k) {
    gNumbering.EquationNumbers(k, 1) = k;
    gNumbering.EquationNumbers(k, 2) = k % 2 == 0 ? 100 + k : 0;
    gNumbering.EquationNumbers(k, 3) = -k;
    gNumbering.EquationNumbers(k, 4) = k;
    for (int32_t n = 1; n <= 4; ++n) gWork.LoadVector(6 * (n - 1) + k) = 10.0 * n + k;
  }
  gWork.LoadVector(6 * 0 + 3) = 0.0;  // node 1 UZ: no load
  gWork.LoadVector(6 * 2 + 6) = 1.0e-12;  // node 3 RZ: rounded to single precision
  gModel.NodeExists(4) = 0;
}

TEST(LoadEcho, AssembledNodalLoadsAndPrescribedDisplacements) {
  echotest::EchoProblem problem(LoadModel());
  FillNumbering();
  int32_t flags = 0;
  PrintAssembledNodalLoads(flags);
  flags = 1;
  PrintAssembledNodalLoads(flags);

  int32_t curve = 2, headerDone = 0, node = 1;
  const std::array<float, 6> values = {0.5f, -0.25f, 1.0e-3f, 3.0f, 0, 12.0f};
  const std::array<int32_t, 6> curves = {2, 2, 2, 2, 2, 2};
  PrintPrescribedDisplacements(curve, headerDone, values, curves, node);  // all positive: the title only
  EXPECT_EQ(headerDone, 1);
  node = 3;
  const std::array<int32_t, 6> mixed = {2, 1, 2, 2, 0, 2};
  PrintPrescribedDisplacements(curve, headerDone, values, mixed, node);
  node = 2;  // no negative entry: nothing
  PrintPrescribedDisplacements(curve, headerDone, values, curves, node);
  EXPECT_GOLDEN("loads_built.golden", problem.Report());
}

}  // namespace
