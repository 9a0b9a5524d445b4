// The input echo of whole passes run by the host program: a plate model with
// every section of the echo's first part (groups, real constants, materials,
// nodes with their numbered codes, restraints, the element table, inertia
// loads, nodal temperatures and reactions) run in its folder by a relative
// problem path, the echo that opens its report against a golden file, the
// date line by its pattern; the
// pass leaves every store but .MAS as it was; two passes in one process give
// the report of two processes.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "pipeline/pass_runner.h"
#include "testkit/meshes.h"
#include "testkit/output_readers.h"

namespace {

namespace fs = std::filesystem;

testkit::ModelBuilder EchoPlate() {
  testkit::ModelBuilder b;
  testkit::AddPlate(b, 2, 1, 2.0, 1.0);
  b.SetTitle("ECHO: 2 x 1 SHELL4 plate, every section");
  b.SetOption("AnalysisTypeOption", 0);
  b.SetOption("LoadCaseFlags", 1, 1001);
  b.SetOption("PrintLoadVectorsOption", 1);
  b.SetOption("NodalTemperatureOption", 1);
  b.SetMasInt(31, 70, 1);         // restraint table
  b.SetMasFloat(5, 71, 20.0f);    // reference temperature
  b.AddGroup(2, 8);               // a TRUSS3D group with one bar
  b.AddElement(3, 2, {3, 6}, {1, 2, 0, 0});
  b.AddMaterial(1, 2.0e11f, 0.3f, 7800.0f, 1.2e-5f);
  b.AddRealConstants(1, {0.01f}, 1);
  b.AddRealConstants(2, {2.5e-4f, 0.0f}, 2);
  b.AddRestraint(1, 111111);
  b.SetField(".DSP", 1, 18, 111);  // reactions asked for at node 1
  b.AddRestraint(4, 111111, {0.001f, 0, 0, 0, 0, 0});
  b.AddNodalLoad(3, 1, 100, {0.0f, 0.0f, -1000.0f});
  b.SetWordFloat(".NOD", 6, 8, 75.0f);
  testkit::StoreFileWriter& ilc = b.Store(".ILC", 40, 50);
  ilc.SetInt(1, 3, 1);
  ilc.SetFloats(1, 15, {0.0f, 0.0f, -9.81f});
  return b;
}

const char* const kStores[] = {".NOD", ".EGR", ".ELE", ".DSP", ".MAT", ".RLC", ".LOD", ".ILC"};

int RunHostIn(const std::string& dir, const std::string& problem) {
  const std::string command = "cd '" + dir + "' && '" + std::string(TAVA_BIN_DIR) + "/tava-host' 0 '" + problem +
                              "' < /dev/null > /dev/null 2>&1";
  const int raw = std::system(command.c_str());
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

std::vector<std::string> GoldenLines(const std::string& name) {
  return testkit::ReadReportLines(std::string(TAVA_SOURCE_DIR) + "/tests/report/golden/" + name).Lines;
}

// The report's lines with each date line checked by its pattern and replaced
// by the golden file's own.
std::vector<std::string> WithDatesChecked(std::vector<std::string> lines) {
  static const std::regex date(R"(Date        : \d\d/\d\d/\d{4}     Time:   \d\d:\d\d:\d\d)");
  for (std::string& line : lines)
    if (line.rfind("Date", 0) == 0) {
      EXPECT_TRUE(std::regex_match(line, date)) << line;
      line = "Date        : 07/15/2006     Time:   13:05:09";
    }
  return lines;
}

TEST(EchoPass, PlateReportMatchesItsGoldenFile) {
  const std::string dir = pipetest::MakeScratchDir("echo-pass");
  const std::string stem = dir + "/ECHO";
  ASSERT_TRUE(EchoPlate().Write(stem));
  std::vector<std::vector<uint8_t>> before;
  for (const char* ext : kStores) before.push_back(pipetest::ReadAll(stem + ext));

  ASSERT_EQ(RunHostIn(dir, "ECHO"), 0);
  const testkit::ReportText report = testkit::ReadReportLines(stem + ".OUT");
  ASSERT_TRUE(report.Exists);
  EXPECT_TRUE(report.BareLineFeeds.empty());
  EXPECT_TRUE(report.EndsWithCrLf);
  // The golden file holds the echo, which opens the report; the load
  // vectors that the pass prints after it are not the echo's.
  const std::vector<std::string> golden = GoldenLines("echo_pass.golden");
  ASSERT_GT(golden.size(), 100u);
  std::vector<std::string> lines = WithDatesChecked(report.Lines);
  ASSERT_GE(lines.size(), golden.size());
  lines.resize(golden.size());
  EXPECT_EQ(lines, golden);
  if (lines != golden) fs::copy_file(stem + ".OUT", std::string(TAVA_BIN_DIR) + "/echo_pass.golden.actual",
                                     fs::copy_options::overwrite_existing);

  for (size_t i = 0; i < std::size(kStores); ++i)
    EXPECT_EQ(pipetest::ReadAll(stem + kStores[i]), before[i]) << kStores[i] << " changed";
  fs::remove_all(dir);
}

TEST(EchoPass, TwoPassesInOneProcessReportAsTwoProcesses) {
  testkit::ModelBuilder b = EchoPlate();
  b.SetOption("AppendReportOption", 1);
  const std::string one = pipetest::MakeScratchDir("echo-one"), two = pipetest::MakeScratchDir("echo-two");
  ASSERT_TRUE(b.Write(one + "/ECHO"));
  ASSERT_TRUE(b.Write(two + "/ECHO"));
  ASSERT_EQ(pipetest::RunPassesInChild("ECHO", one, 2), 0);
  ASSERT_EQ(RunHostIn(two, "ECHO"), 0);
  ASSERT_EQ(RunHostIn(two, "ECHO"), 0);
  const std::vector<std::string> inOne = WithDatesChecked(testkit::ReadReportLines(one + "/ECHO.OUT").Lines);
  const std::vector<std::string> inTwo = WithDatesChecked(testkit::ReadReportLines(two + "/ECHO.OUT").Lines);
  EXPECT_GT(inOne.size(), 100u);
  EXPECT_EQ(inOne, inTwo);
  fs::remove_all(one);
  fs::remove_all(two);
}

}  // namespace
