// The whole input echo of passes run by the host program: one model with
// every section of the echo (groups to materials, nodes, restraints, elements,
// inertia and thermal loads, reactions, nodal loads, pressures, beam span
// loads, bond couplings, coupled degrees of freedom, constraint equations and
// point constraints) in a pass with load cases, a nonlinear dynamic pass with
// its analysis control and an optimization pass with its optimization input,
// each against its golden report. Every store but .MAS stays as it was, and
// .MAS changes only in the fields the pass writes, the echo's among them
// equal to the values it printed.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "pipeline/pass_runner.h"
#include "testkit/meshes.h"
#include "testkit/output_readers.h"
#include "testkit/store_file.h"

namespace {

namespace fs = std::filesystem;
using Field = std::pair<int32_t, int32_t>;  // .MAS (record, field)

testkit::ModelBuilder EchoModel(int32_t kind) {
  testkit::ModelBuilder b;
  testkit::AddPlate(b, 2, 1, 2.0, 1.0);
  b.SetTitle("ECHO: plate, bar and beam, every section of the echo");
  b.SetOption("AnalysisTypeOption", kind);
  b.SetOption("LoadCaseFlags", 1, 1001);
  b.SetOption("PrintLoadVectorsOption", 1);
  b.SetMasInt(31, 70, 1);       // restraint table
  b.SetMasFloat(5, 71, 20.0f);  // reference temperature
  b.AddGroup(2, 8);             // TRUSS3D
  b.AddElement(3, 2, {3, 6}, {1, 2, 0, 0});
  b.AddGroup(3, 4);  // BEAM3D
  b.AddElement(4, 3, {1, 2, 5}, {1, 3, 0, 0});
  b.AddMaterial(1, 2.0e11f, 0.3f, 7800.0f, 1.2e-5f);
  b.AddRealConstants(1, {0.01f}, 1);
  b.AddRealConstants(2, {2.5e-4f, 0.0f}, 2);
  b.AddRealConstants(3, {0.01f, 8.3e-6f, 8.3e-6f, 1.4e-5f, 0.0f, 0.0f, 0.0f}, 3);
  b.AddRestraint(1, 111111);
  b.SetField(".DSP", 1, 18, 111);
  b.AddRestraint(4, 111111);
  b.AddNodalLoad(3, 1, 100, {0.0f, 0.0f, -1000.0f});
  b.AddNodalLoad(6, 1, 11, {250.0f, -125.0f, 0.0f});
  b.AddPressure(2, 1, 1, {1500.0f, 0, 0, 0, 0, 0, 0});
  testkit::StoreFileWriter& ilc = b.Store(".ILC", 40, 50);
  ilc.SetInt(1, 1, 1);
  ilc.SetInt(1, 3, 1);
  ilc.SetInt(1, 10, 1);
  ilc.SetFloats(1, 15, {0.0f, 0.0f, -9.81f});
  // Beam span loads of element 4 in load case 1: a concentrated load in
  // element direction 2 at mid-span, a distributed load in global Z.
  testkit::StoreFileWriter& bml = b.Store(".BML", 70, 10);
  bml.SetInts(4, 1, {4, 2});  // span loads (the key word); code 2
  bml.SetFloats(4, 3, {0.5f, -400.0f});
  bml.SetInt(4, 17, 1);
  bml.SetInt(4, 18, 13);
  bml.SetFloats(4, 19, {0.0f, -50.0f, 1.0f, -50.0f});
  bml.SetInt(4, 33, 1);
  // Couplings and constraints.
  b.SetOption("CoupledDofOption", 1);
  b.SetOption("ConstraintEquationOption", 1);
  b.SetMasInt(4, 21, 1);
  testkit::StoreFileWriter& ict = b.Store(".ICT", 81, 10);
  ict.SetInts(1, 2, {1, 3, 2, 5, 6});
  ict.SetInts(1, 21, {1, 1, 2, 2, 3});
  ict.SetInt(2, 2, 1);
  ict.SetInt(2, 4, 2);
  ict.SetInts(2, 5, {5, 1});
  ict.SetFloat(2, 7, 1.0f);
  ict.SetInts(2, 8, {6, 1});
  ict.SetFloat(2, 10, -1.0f);
  b.SetMasInt(15, 5, 1);
  testkit::StoreFileWriter& jb2 = b.Store(".JB2", 20, 10);
  jb2.SetInts(1, 1, {1, 3, 2, 0, 2, 3, 5});
  // Time curve 1 for the passes that run on curves.
  testkit::StoreFileWriter& itc = b.Store(".ITC", 210, 20);
  itc.SetInt(1, 2, 1);
  itc.SetInt(2, 2, 2);
  itc.SetFloats(11, 2, {0.0f, 0.0f});
  itc.SetFloats(12, 2, {1.0f, 1.0f});
  return b;
}

// A dynamic nonlinear pass: GAP group, Wilson-theta 0, ten steps of 0.1.
void MakeNonlinear(testkit::ModelBuilder& b) {
  b.AddGroup(4, 37);
  b.AddElement(5, 4, {2, 5, 3}, {1, 0, 0, 0});
  b.SetOption("DynamicOption", 1);
  b.SetOptionFloat("EndTime", 1.0f);
  b.SetOptionFloat("TimeStep", 0.1f);
  b.SetMasInt(7, 25, 1);
  b.SetMasInt(7, 32, 1);
  b.SetMasInt(7, 46, 1);
  b.SetMasInt(5, 38, 1);
  b.SetMasInt(5, 65, 2);
  b.SetMasInt(5, 66, 2);
  testkit::StoreFileWriter& ini = b.Store(".INI", 20, 10);
  ini.SetInt(3, 1, 3);  // present: the key word
  ini.SetInt(3, 10, 1);
  ini.SetFloats(3, 11, {0.0f, 0.0f, -1.5f});
}

const char* const kStores[] = {".NOD", ".EGR", ".ELE", ".DSP", ".MAT", ".RLC", ".LOD", ".PSR", ".ILC",
                               ".BML", ".ICT", ".JB2", ".ITC", ".INI", ".DVA", ".ONC", ".OEC"};

// The fields of .MAS that every pass may write: the pass flag, the elapsed
// time, the equation count, the end-of-pass marker, the flagged count.
const std::set<Field> kPassFields = {{19, 5}, {25, 17}, {4, 25}, {3, 73}, {5, 10}};

int RunHostIn(const std::string& dir, const std::string& problem) {
  const std::string command = "cd '" + dir + "' && '" + std::string(TAVA_BIN_DIR) + "/tava-host' 0 '" + problem +
                              "' < /dev/null > /dev/null 2>&1";
  const int raw = std::system(command.c_str());
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// Every (record, field) of .MAS whose stored word the pass changed.
std::set<Field> ChangedMasFields(const std::string& before, const std::string& after) {
  const testkit::StoreFileReader a(before), b(after);
  std::set<Field> changed;
  for (int32_t r = 1; r <= a.Capacity(); ++r)
    for (int32_t f = 0; f + 1 <= a.FieldCount(); ++f)
      if (a.Int(r, f + 1) != b.Int(r, f + 1)) changed.insert({r, f});
  return changed;
}

// The report's lines with each date line checked by its pattern and the
// equation count of the analysis control checked against .LDT, both then
// replaced by fixed texts.
std::vector<std::string> Normalised(std::vector<std::string> lines, int32_t equations, bool golden = false) {
  static const std::regex date(R"(Date        : \d\d/\d\d/\d{4}     Time:   \d\d:\d\d:\d\d)");
  const std::string count = "     Total number of equations  . . . . . . . . . . =";
  for (std::string& line : lines) {
    if (line.rfind("Date", 0) == 0) {
      EXPECT_TRUE(std::regex_match(line, date)) << line;
      line = "Date        : 07/15/2006     Time:   13:05:09";
    } else if (line.rfind(count, 0) == 0 && !golden) {
      EXPECT_EQ(std::stoi(line.substr(count.size())), equations) << line;
      line = count + " (.LDT)";
    }
  }
  return lines;
}

float MasFloat(const std::string& stem, int32_t record, int32_t field) {
  const int32_t word = pipetest::MasField(stem, record, field);
  float value;
  std::memcpy(&value, &word, sizeof value);
  return value;
}

// What the echo printed for the GAP model: Newmark with 0.5 and 0.25; the
// restart-step flag cleared.
void ExpectNewmarkWrittenBack(const std::string& stem) {
  EXPECT_EQ(pipetest::MasField(stem, 7, 25), 0);
  EXPECT_EQ(MasFloat(stem, 7, 26), 0.5f);
  EXPECT_EQ(MasFloat(stem, 7, 27), 0.25f);
  EXPECT_EQ(pipetest::MasField(stem, 7, 46), 0);
}

struct PassCase {
  const char* Golden;
  int32_t Kind;
  void (*Change)(testkit::ModelBuilder&);
  std::set<Field> EchoFields;  // written by the echo
};

TEST(EchoComplete, EveryEchoSectionOfThreePassesAgainstGoldenReports) {
  const std::vector<PassCase> cases = {
      {"echo_complete_static.golden", 0, nullptr, {}},
      {"echo_complete_nonlinear.golden", 4, MakeNonlinear, {{7, 25}, {7, 26}, {7, 27}, {7, 46}}},
      {"echo_complete_optimization.golden", 5, pipetest::AddOptimizationInput, {{5, 65}, {5, 66}}},
  };
  for (const PassCase& c : cases) {
    SCOPED_TRACE(c.Golden);
    const std::string dir = pipetest::MakeScratchDir("echo-complete");
    const std::string stem = dir + "/ECHO";
    testkit::ModelBuilder b = EchoModel(c.Kind);
    if (c.Change != nullptr) c.Change(b);
    ASSERT_TRUE(b.Write(stem));
    std::map<std::string, std::vector<uint8_t>> before;
    for (const char* ext : kStores) before[ext] = pipetest::ReadAll(stem + ext);
    fs::copy_file(stem + ".MAS", stem + ".MAS0");

    ASSERT_EQ(RunHostIn(dir, "ECHO"), 0);
    EXPECT_FALSE(pipetest::FileExists(stem + ".LOG"));
    const testkit::ReportText report = testkit::ReadReportLines(stem + ".OUT");
    ASSERT_TRUE(report.Exists);
    EXPECT_TRUE(report.BareLineFeeds.empty());
    EXPECT_TRUE(report.EndsWithCrLf);
    int32_t equations = -1;
    if (c.Kind == 4) {
      const testkit::SequentialFile ldt = testkit::ReadSequentialFile(stem + ".LDT");
      ASSERT_FALSE(ldt.Records.empty());
      equations = testkit::ValuesOf<int32_t>(ldt.Records[0], 0, 1).at(0);
    }
    const std::vector<std::string> lines = Normalised(report.Lines, equations);
    const std::vector<std::string> golden =
        Normalised(testkit::ReadReportLines(std::string(TAVA_SOURCE_DIR) + "/tests/report/golden/" + c.Golden).Lines,
                   equations, true);
    EXPECT_EQ(lines, golden);
    if (lines != golden)
      fs::copy_file(stem + ".OUT", std::string(TAVA_BIN_DIR) + "/" + c.Golden + ".actual",
                    fs::copy_options::overwrite_existing);

    for (const char* ext : kStores) EXPECT_EQ(pipetest::ReadAll(stem + ext), before[ext]) << ext << " changed";
    for (const Field& f : ChangedMasFields(stem + ".MAS0", stem + ".MAS"))
      EXPECT_TRUE(kPassFields.count(f) != 0 || c.EchoFields.count(f) != 0)
          << ".MAS (" << f.first << "," << f.second << ") changed";
    if (c.Kind == 4) ExpectNewmarkWrittenBack(stem);
    if (c.Kind == 5) {
      EXPECT_EQ(pipetest::MasField(stem, 5, 65), 0);
      EXPECT_EQ(pipetest::MasField(stem, 5, 66), 0);
    }
    fs::remove_all(dir);
  }
}

// A dynamic model with a GAP group and Wilson-theta 0 is integrated by
// Newmark (0.5, 0.25), whether the input echo is on or off.
TEST(EchoComplete, GapModelWritesNewmarkWithTheEchoOnAndOff) {
  for (const int32_t echo : {1, 0}) {
    SCOPED_TRACE("(5,73) = " + std::to_string(echo));
    const std::string dir = pipetest::MakeScratchDir("echo-gap");
    testkit::ModelBuilder b = EchoModel(4);
    MakeNonlinear(b);
    b.SetOption("PrintLoadVectorsOption", echo);
    ASSERT_TRUE(b.Write(dir + "/GAP"));
    ASSERT_EQ(RunHostIn(dir, "GAP"), 0);
    ExpectNewmarkWrittenBack(dir + "/GAP");
    fs::remove_all(dir);
  }
}

}  // namespace
