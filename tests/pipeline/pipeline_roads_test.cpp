// Whole passes along every road of the pipeline on small models of the test
// kit: the files each kind creates and the .MAS fields it writes, the .MAS
// bytes a pass may change, the analysis queue, the p-adaptive stop and
// sequence, and passes in one process against passes in separate processes.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <vector>

#include "pipeline/pass_runner.h"
#include "testkit/output_readers.h"
#include "testkit/store_file.h"

namespace {

namespace fs = std::filesystem;
using pipetest::FileExists;
using pipetest::MasField;

constexpr int32_t kUnset = -7;  // a value that no pass writes

// The frequency pass before a dynamic-response pass, as the test kit writes
// its .IDA for the small plate: nodes 1 and 4 restrained, the six degrees of
// freedom of nodes 2, 3, 5 and 6 numbered 1 .. 24.
constexpr int32_t kFrequencyEquations = 24;
std::vector<std::vector<uint8_t>> FrequencyPassIda() {
  std::vector<std::array<int32_t, 6>> numbers(6, std::array<int32_t, 6>{});
  int32_t next = 0;
  for (const int node : {2, 3, 5, 6})
    for (int32_t& e : numbers[static_cast<size_t>(node - 1)]) e = ++next;
  return testkit::LongFormIdaRecords(kFrequencyEquations, numbers);
}

// The highest free equation number of an .ITP (RestrainedIdBase, the restrained
// count, then the table): with equations numbered 1 .. N without gaps, N.
int32_t HighestFreeEquation(const std::vector<int32_t>& itp) {
  int32_t highest = 0;
  for (size_t i = 2; i < itp.size(); ++i)
    if (itp[i] > 0 && itp[i] <= itp[0]) highest = std::max(highest, itp[i]);
  return highest;
}

enum class IdaForm { None, Long, Short, Raw, Untouched };

struct RoadCase {
  int32_t Kind;
  IdaForm Ida;
  std::vector<size_t> LdtRecordBytes;  // empty: no .LDT
  bool EndOfPass;                      // the end-of-pass steps run
  int32_t StoredKind;                  // (5,7) after the pass
  bool SideFiles = false;              // solver side files: .ITP
};

class PipelineRoads : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(pipetest::WholePassRuns()) << "a kind-0 pass on the small plate ends normally";
    dir_ = pipetest::MakeScratchDir("roads");
    stem_ = dir_ + "/PLATE";
  }
  void TearDown() override {
    if (!dir_.empty() && !getenv("KEEPDIR")) fs::remove_all(dir_);
  }
  // The plate for kind with the result fields preset to kUnset.
  static testkit::ModelBuilder Plate(int32_t kind) {
    testkit::ModelBuilder b = pipetest::SmallPlate(kind);
    b.SetMasInt(4, 25, kUnset);
    b.SetMasInt(25, 17, kUnset);
    b.SetMasInt(3, 73, kUnset);
    b.SetOption("ControlModeOption", 2);  // arc length: kind 4 needs no time curves
    if (kind == 5) pipetest::AddOptimizationInput(b);
    return b;
  }
  int RunPass(int passes = 1) { return pipetest::RunPassesInChild(stem_, dir_, passes); }
  std::vector<std::vector<uint8_t>> Records(const std::string& ext) {
    bool ok = false;
    auto records = pipetest::ReadFramedRecords(stem_ + ext, ok);
    EXPECT_TRUE(ok) << ext << " is not a sequential record file";
    return records;
  }
  std::string dir_, stem_;
};

TEST_F(PipelineRoads, EachKindCreatesItsFilesAndWritesItsFields) {
  const std::vector<RoadCase> cases = {
      {-1, IdaForm::Long, {}, true, -1},
      {0, IdaForm::Long, {}, true, 0},
      {1, IdaForm::Long, {}, true, 1},
      {2, IdaForm::Long, {}, true, 2},
      {11, IdaForm::Long, {}, true, 2},  // the numbering records the frequency kind
      {16, IdaForm::Short, {}, true, 16},
      {4, IdaForm::Raw, {24, 20, 432}, true, 4},
      {5, IdaForm::Raw, {96, 20}, true, 5},
      {3, IdaForm::Untouched, {24}, false, 3},        // numbering of the frequency pass
      {3, IdaForm::Untouched, {24}, false, 3, true},  // numbered anew, .ITP
      {0, IdaForm::Long, {}, true, 0, true},
  };
  // Until the numbering is in the tree its counts stay 0 and kind 11 keeps
  // its code; the frame of every road is checked all the same.
  const bool numbering = pipetest::EquationsNumbered();
  for (const RoadCase& c : cases) {
    SCOPED_TRACE("analysis kind " + std::to_string(c.Kind));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    std::vector<uint8_t> frequencyIda;
    if (c.Kind == 3) {  // a dynamic-response pass follows a frequency pass
      testkit::ModelBuilder b = Plate(3);
      b.SetOption("ThermalLoadOption", 2);
      if (c.SideFiles) b.SetMasInt(31, 58, 1);
      ASSERT_TRUE(b.Write(stem_));
      ASSERT_TRUE(testkit::WriteSequentialFile(stem_ + ".IDA", FrequencyPassIda()));
      frequencyIda = pipetest::ReadAll(stem_ + ".IDA");
    } else {
      testkit::ModelBuilder b = Plate(c.Kind);
      if (c.SideFiles) b.SetMasInt(3, 36, 1);
      ASSERT_TRUE(b.Write(stem_));
    }
    ASSERT_EQ(RunPass(), 0);

    EXPECT_TRUE(FileExists(stem_ + ".OUT"));
    EXPECT_TRUE(FileExists(stem_ + ".LDS"));
    EXPECT_EQ(FileExists(stem_ + ".ITP"), c.SideFiles);
    if (c.SideFiles) {
      EXPECT_EQ(pipetest::ReadAll(stem_ + ".ITP").size(), 8u + 24 * 6);
    }
    int32_t equations = kUnset;
    const int32_t highestNode = 6;
    switch (c.Ida) {
      case IdaForm::Long:
      case IdaForm::Short: {
        const auto ida = Records(".IDA");
        ASSERT_EQ(ida.size(), 2u);
        ASSERT_GE(ida[0].size(), 12u);
        const std::vector<int32_t> head = pipetest::Words(ida[0]);
        // Long: total, entries with faces, entries, table; short: total, table.
        const size_t entries = c.Ida == IdaForm::Long ? static_cast<size_t>(head[2]) : highestNode;
        EXPECT_EQ(ida[0].size(), (c.Ida == IdaForm::Long ? 12 : 4) + 24 * entries);
        if (numbering) {
          EXPECT_EQ(entries, static_cast<size_t>(highestNode));
        }
        equations = head[0];
        break;
      }
      case IdaForm::Raw:
        EXPECT_EQ(pipetest::ReadAll(stem_ + ".IDA").size(), 24u * highestNode);
        break;
      case IdaForm::Untouched:
        EXPECT_EQ(pipetest::ReadAll(stem_ + ".IDA"), frequencyIda);
        break;
      case IdaForm::None:
        EXPECT_FALSE(FileExists(stem_ + ".IDA"));
        break;
    }
    if (c.LdtRecordBytes.empty()) {
      EXPECT_FALSE(FileExists(stem_ + ".LDT"));
    } else {
      const auto ldt = Records(".LDT");
      ASSERT_EQ(ldt.size(), c.LdtRecordBytes.size());
      for (size_t r = 0; r < ldt.size(); ++r) EXPECT_EQ(ldt[r].size(), c.LdtRecordBytes[r]) << "record " << r + 1;
      equations = pipetest::Words(ldt[0])[0];
      if (c.Kind == 3) {
        // EquationTotal (the frequency pass's, or the new numbering's),
        // LoadVectorCount (no pressures; a dynamic-response pass builds no
        // nodal vector), NtpRecordCount 0, ThermalLoadOption as read,
        // NodalLoadCount (the load on node 3) + ExtraNodeCount, ElementLoadCount.
        const int32_t total =
            c.SideFiles ? HighestFreeEquation(testkit::ReadRawInts(stem_ + ".ITP")) : kFrequencyEquations;
        EXPECT_EQ(pipetest::Words(ldt[0]), (std::vector<int32_t>{total, 0, 0, 2, 3, 0}));
      }
    }

    EXPECT_EQ(MasField(stem_, 5, 7), numbering || c.Kind != 11 ? c.StoredKind : 11);
    if (c.EndOfPass) {
      EXPECT_EQ(MasField(stem_, 19, 5), 0);
      EXPECT_EQ(MasField(stem_, 3, 73), 0);
      EXPECT_GE(MasField(stem_, 25, 17), 0);
      if (c.Ida != IdaForm::Raw || !c.LdtRecordBytes.empty()) {
        // The nonlinear numbering of kind 4 has a routine of its own.
        if (numbering && c.Kind != 4) {
          EXPECT_GT(equations, 0);
        }
        EXPECT_EQ(MasField(stem_, 4, 25), equations);
      }
    } else {
      // Dynamic response: the pass flag stays, nothing of the end of the pass.
      EXPECT_EQ(MasField(stem_, 19, 5), 1);
      EXPECT_EQ(MasField(stem_, 3, 73), kUnset);
      EXPECT_EQ(MasField(stem_, 25, 17), kUnset);
      EXPECT_EQ(MasField(stem_, 4, 25), kUnset);
    }
  }
}

// Every .MAS word that a pass writes lies in a field that a pass is meant to
// write (the result fields and the options that the echoes normalise); the
// header and every other word keep their bytes.
TEST_F(PipelineRoads, PassChangesOnlyItsResultFields) {
  const std::vector<std::pair<int32_t, int32_t>> writable = {
      {19, 5}, {30, 10}, {3, 73}, {25, 17}, {4, 25}, {5, 7},  {5, 10}, {31, 71}, {30, 8}, {15, 14},
      {15, 15}, {15, 16}, {7, 25}, {7, 26}, {7, 27}, {7, 46}, {5, 65}, {5, 66}};
  for (const int32_t kind : {-1, 0, 1, 2, 4, 5, 11, 16}) {
    SCOPED_TRACE("analysis kind " + std::to_string(kind));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    ASSERT_TRUE(Plate(kind).Write(stem_));
    const std::vector<uint8_t> before = pipetest::ReadAll(stem_ + ".MAS");
    ASSERT_EQ(RunPass(), 0);
    const std::vector<uint8_t> after = pipetest::ReadAll(stem_ + ".MAS");
    ASSERT_EQ(after.size(), before.size());
    const testkit::StoreFileReader mas(stem_ + ".MAS");
    std::set<size_t> allowed;
    for (auto [r, f] : writable)
      for (size_t b = 0; b < 4; ++b)
        allowed.insert(static_cast<size_t>(mas.DataBlockByte(mas.IndexEntry(r)) + 4 * f) + b);
    for (size_t i = 0; i < before.size(); ++i)
      if (before[i] != after[i]) {
        EXPECT_TRUE(allowed.count(i)) << "byte " << i << " of .MAS changed";
      }
  }
}

TEST_F(PipelineRoads, AnalysisQueueCasesOfOnePass) {
  struct Case {
    const char* What;
    std::vector<int32_t> Queue;
    int32_t Selector, Gate, SkipFrequency;
    int32_t Kind;                      // (5,7) after the pass
    std::vector<int32_t> QueueAfter;
    bool Report;                       // the pass went past the options
  };
  const std::vector<Case> cases = {
      {"one entry is never scanned", {1}, 0, 1, 0, 16, {1}, true},
      {"gate 0", {1, 2}, 0, 0, 0, 16, {1, 2}, true},
      {"negative gate", {1, 2}, 0, -3, 0, 16, {1, 2}, true},
      {"selector outside 0 and 1", {1, 2}, 2, 1, 0, 16, {1, 2}, true},
      {"first kind taken", {1, 2}, 0, 1, 0, 0, {0, 2}, true},
      {"secondary gate", {0, 3, 2}, 1, 1, 0, 1, {0, 0, 2}, true},
      {"unknown code stops the scan", {7, 1}, 0, 1, 0, 16, {7, 1}, true},
      {"skipped frequency pass", {2, 1}, 0, 1, 1, 2, {0, 1}, false},
      {"entry beyond the eighth", {0, 0, 0, 0, 0, 0, 0, 0, -1, 3}, 0, 1, 0, 1, {0, 0, 0, 0, 0, 0, 0, 0, -1, 0}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    testkit::ModelBuilder b = Plate(16);
    b.SetMasInt(13, 70, static_cast<int32_t>(c.Queue.size()));
    for (int32_t f = 76; f <= 119; ++f) b.SetMasInt(13, f, 0);
    for (size_t i = 0; i < c.Queue.size(); ++i) b.SetMasInt(13, 76 + static_cast<int32_t>(i), c.Queue[i]);
    b.SetMasInt(29, 1, c.Selector);
    b.SetMasInt(c.Selector == 1 ? 29 : 13, 5, c.Gate);
    b.SetMasInt(3, 35, c.SkipFrequency);
    ASSERT_TRUE(b.Write(stem_));
    ASSERT_EQ(RunPass(), 0);
    EXPECT_EQ(MasField(stem_, 5, 7), c.Kind);
    for (size_t i = 0; i < c.QueueAfter.size(); ++i)
      EXPECT_EQ(MasField(stem_, 13, 76 + static_cast<int32_t>(i)), c.QueueAfter[i]) << "entry " << i + 1;
    EXPECT_EQ(FileExists(stem_ + ".OUT"), c.Report);
    EXPECT_EQ(MasField(stem_, 19, 5), 0);
    if (!c.Report) {
      EXPECT_FALSE(FileExists(stem_ + ".IDA"));
      EXPECT_EQ(MasField(stem_, 4, 25), kUnset) << "no numbering ran";
    }
  }
}

// A queue count beyond what record 13 holds is cut to its fields: the last
// field that the record holds is still taken.
TEST_F(PipelineRoads, QueueLongerThanItsRecordIsCut) {
  testkit::ModelBuilder b = Plate(16);
  b.SetMasInt(13, 70, 100000);
  for (int32_t f = 76; f < 119; ++f) b.SetMasInt(13, f, 0);
  b.SetMasInt(13, 119, 4);
  b.SetMasInt(13, 5, 1);
  ASSERT_TRUE(b.Write(stem_));
  ASSERT_EQ(RunPass(), 0);
  EXPECT_EQ(MasField(stem_, 5, 7), 4);
  EXPECT_EQ(MasField(stem_, 13, 119), 0);
}

TEST_F(PipelineRoads, AdaptiveStopSignalEndsThePassQuietly) {
  testkit::ModelBuilder b = Plate(0);
  b.SetMasInt(20, 1, 2);
  b.SetMasInt(30, 32, -2);
  ASSERT_TRUE(b.Write(stem_));
  ASSERT_EQ(RunPass(), 0);
  EXPECT_EQ(MasField(stem_, 19, 5), 0);
  EXPECT_EQ(MasField(stem_, 25, 17), kUnset);
  EXPECT_EQ(MasField(stem_, 4, 25), kUnset);
  EXPECT_FALSE(FileExists(stem_ + ".OUT"));
  EXPECT_FALSE(FileExists(stem_ + ".IDA"));
}

TEST_F(PipelineRoads, QueueTemperatureCodeImportsHeatResultsThenTakesTheKind) {
  testkit::ModelBuilder b = Plate(16);
  b.SetMasInt(13, 70, 2);
  b.SetMasInt(13, 76, 5);
  b.SetMasInt(13, 77, 1);
  b.SetMasInt(13, 5, 1);
  b.SetMasInt(5, 16, 1);
  b.SetMasInt(13, 6, 1);
  ASSERT_TRUE(b.Write(stem_));
  pipetest::WriteAll(stem_ + ".HTO", pipetest::HtoFile(48, 1, {3}, {{2, 25.0f}, {5, 40.0f}}, 2, 3));
  ASSERT_EQ(RunPass(), 0);
  EXPECT_EQ(MasField(stem_, 5, 7), 0);
  EXPECT_EQ(MasField(stem_, 13, 76), 5) << "the import entry stays";
  EXPECT_EQ(MasField(stem_, 13, 77), 0);
  const testkit::StoreFileReader nod(stem_ + ".NOD");
  EXPECT_EQ(nod.Float(2, 9), 25.0f);
  EXPECT_EQ(nod.Float(5, 9), 40.0f);
}

TEST_F(PipelineRoads, NonlinearRestartKeepsNumberingAndAppendsReport) {
  testkit::ModelBuilder b = Plate(4);
  b.SetMasInt(7, 39, 1);
  b.SetMasInt(7, 46, 1);
  ASSERT_TRUE(b.Write(stem_));
  const std::vector<uint8_t> oldIda(80, 0xAB);
  const std::vector<uint8_t> oldReport = {'o', 'l', 'd', '\r', '\n'};
  pipetest::WriteAll(stem_ + ".IDA", oldIda);
  pipetest::WriteAll(stem_ + ".OUT", oldReport);
  ASSERT_EQ(RunPass(), 0);
  EXPECT_EQ(pipetest::ReadAll(stem_ + ".IDA"), oldIda);
  const std::vector<uint8_t> report = pipetest::ReadAll(stem_ + ".OUT");
  ASSERT_GE(report.size(), oldReport.size());
  EXPECT_TRUE(std::equal(oldReport.begin(), oldReport.end(), report.begin())) << "the report is appended to";
  EXPECT_EQ(Records(".LDT").size(), 3u);
  EXPECT_EQ(MasField(stem_, 19, 5), 0);
}

// A nonlinear pass whose model has a temperature curve (temperature-dependent
// material) needs thermal loading: without temperatures and without .HTO the
// run stops with the two report lines; with .HTO the temperatures come from it.
TEST_F(PipelineRoads, TemperatureCurvesWithoutThermalLoadingStopTheRun) {
  for (const bool heatResults : {false, true}) {
    SCOPED_TRACE(heatResults ? "with .HTO" : "without .HTO");
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    testkit::ModelBuilder b = Plate(4);
    b.Store(".ITC", 960, 20).SetInt(1, 202, 101);  // temperature curve 101 defined
    // Arc length with several loads: no curve is built, so none carries a
    // temperature (in single-curve mode every load block would give curve 1 one).
    b.SetMasInt(3, 38, 1);
    ASSERT_TRUE(b.Write(stem_));
    if (heatResults) pipetest::WriteAll(stem_ + ".HTO", pipetest::HtoFile(48, 1, {3}, {{2, 25.0f}}, 1, 3));
    const int status = RunPass();
    EXPECT_FALSE(FileExists(stem_ + ".NTP")) << "no curve carried a temperature";
    if (heatResults) {
      EXPECT_EQ(status, 0);
      const auto ldt = Records(".LDT");
      ASSERT_FALSE(ldt.empty());
      const std::vector<int32_t> head = pipetest::Words(ldt[0]);
      EXPECT_EQ(head[2], 0);
      EXPECT_EQ(head[3], 0);
      continue;
    }
    EXPECT_EQ(status, 1);
    const std::vector<uint8_t> report = pipetest::ReadAll(stem_ + ".OUT");
    const std::string tail = "\r\n\r\n     STOP. Temperature dependent material is used.\r\n"
                             "     Thermal loading is necessary.\r\n";
    ASSERT_GE(report.size(), tail.size());
    EXPECT_EQ(std::string(report.end() - static_cast<long>(tail.size()), report.end()), tail);
    EXPECT_EQ(MasField(stem_, 19, 5), 1) << "a stopped pass leaves its flag";
    EXPECT_FALSE(FileExists(stem_ + ".LDT"));
  }
}

// With asymmetric loads the first load-case record of .LDS is zeros once the
// harmonic vectors are written.
TEST_F(PipelineRoads, AsymmetricLoadsLeaveTheFirstLoadRecordZero) {
  testkit::ModelBuilder b = Plate(0);
  b.SetMasInt(16, 1, 1);
  ASSERT_TRUE(b.Write(stem_));
  ASSERT_EQ(RunPass(), 0);
  const int32_t equations = MasField(stem_, 4, 25);
  const std::vector<uint8_t> loads = pipetest::ReadAll(stem_ + ".LDS");
  ASSERT_GE(loads.size(), 8u * static_cast<size_t>(equations));
  EXPECT_TRUE(std::all_of(loads.begin(), loads.begin() + 8 * equations, [](uint8_t v) { return v == 0; }));
  EXPECT_EQ(MasField(stem_, 19, 5), 0);
}

// ------------------------------------------------ sequences of passes
// The files of a sequence: .MAS without the elapsed time, and the numbering
// and load files.
std::vector<std::vector<uint8_t>> SequenceFiles(const std::string& stem) {
  pipetest::SetMasFieldOnDisk(stem, 25, 17, 0);
  return {pipetest::ReadAll(stem + ".MAS"), pipetest::ReadAll(stem + ".IDA"), pipetest::ReadAll(stem + ".LDS"),
          pipetest::ReadAll(stem + ".IRF")};
}

TEST_F(PipelineRoads, QueueSequenceInOneProcessMatchesSeparateProcesses) {
  testkit::ModelBuilder b = Plate(1);
  b.SetMasInt(13, 70, 2);
  b.SetMasInt(13, 76, 1);
  b.SetMasInt(13, 77, 2);
  b.SetMasInt(13, 5, 1);
  ASSERT_TRUE(b.Write(stem_));
  const std::string separate = dir_ + "/separate";
  fs::create_directories(separate);
  ASSERT_TRUE(b.Write(separate + "/PLATE"));

  ASSERT_EQ(RunPass(2), 0);
  EXPECT_EQ(MasField(stem_, 5, 7), 2);
  EXPECT_EQ(MasField(stem_, 13, 76), 0);
  EXPECT_EQ(MasField(stem_, 13, 77), 0);

  const std::string other = separate + "/PLATE";
  ASSERT_EQ(pipetest::RunPassesInChild(other, separate), 0);
  EXPECT_EQ(MasField(other, 5, 7), 0);
  EXPECT_EQ(MasField(other, 13, 76), 0);
  EXPECT_EQ(MasField(other, 13, 77), 2);
  ASSERT_EQ(pipetest::RunPassesInChild(other, separate), 0);
  EXPECT_TRUE(SequenceFiles(stem_) == SequenceFiles(other));
}

// A p-adaptive run of three passes on one TETRA10 element: the host marks
// each pass with ADAP.ADP and its number in (4,31); the module deletes the
// marker while passes are left.
testkit::ModelBuilder AdaptiveTetra() {
  testkit::ModelBuilder b;
  const double corners[4][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  const int edges[6][2] = {{0, 1}, {1, 2}, {2, 0}, {0, 3}, {1, 3}, {2, 3}};
  for (int n = 0; n < 4; ++n) b.AddNode(n + 1, corners[n][0], corners[n][1], corners[n][2]);
  for (int e = 0; e < 6; ++e) {
    const double* p = corners[edges[e][0]];
    const double* q = corners[edges[e][1]];
    b.AddNode(5 + e, (p[0] + q[0]) / 2, (p[1] + q[1]) / 2, (p[2] + q[2]) / 2);
  }
  b.AddGroup(1, 92);
  b.AddElement(1, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  b.AddMaterial(1, 2.0e11f, 0.3f, 7800.0f);
  b.AddRestraint(1, 111);
  b.AddRestraint(2, 111);
  b.AddRestraint(3, 111);
  b.AddNodalLoad(4, 1, 100, {0.0f, 0.0f, -1000.0f});
  b.SetOption("LoadCaseFlags", 1, 1);
  b.SetOption("AnalysisTypeOption", 0);
  b.SetMasInt(20, 1, 2);  // p-adaptive
  b.SetMasInt(20, 2, 3);  // three passes
  b.SetMasInt(4, 24, 3);  // highest order
  b.SetMasInt(4, 27, 1);  // starting order
  b.SetMasInt(4, 32, 3);  // the pass numbers the solver accepts
  return b;
}

TEST_F(PipelineRoads, AdaptiveSequenceDeletesTheMarkerWhilePassesAreLeft) {
  ASSERT_TRUE(pipetest::AdaptiveOptionsRead()) << "the adaptive pass and its limit come from .MAS";
  ASSERT_TRUE(AdaptiveTetra().Write(stem_));
  const std::string separate = dir_ + "/separate";
  fs::create_directories(separate);
  const std::string other = separate + "/PLATE";
  ASSERT_TRUE(AdaptiveTetra().Write(other));

  // The host's step before pass p; the marker left by pass p - 1 is logged.
  auto hostStep = [](const std::string& stem, const std::string& cwd) {
    return [stem, cwd](int pass) {
      const std::string marker = cwd + "/ADAP.ADP";
      if (pass > 1) pipetest::WriteAll(cwd + "/kept" + std::to_string(pass - 1), {static_cast<uint8_t>(FileExists(marker) ? '1' : '0')});
      pipetest::WriteAll(marker, {'p'});
      pipetest::SetMasFieldOnDisk(stem, 4, 31, pass);
    };
  };
  ASSERT_EQ(pipetest::RunPassesInChild(stem_, dir_, 3, hostStep(stem_, dir_)), 0);
  EXPECT_EQ(pipetest::ReadAll(dir_ + "/kept1"), std::vector<uint8_t>{'0'});
  EXPECT_EQ(pipetest::ReadAll(dir_ + "/kept2"), std::vector<uint8_t>{'0'});
  EXPECT_TRUE(FileExists(dir_ + "/ADAP.ADP")) << "the last pass keeps the marker";

  for (int pass = 1; pass <= 3; ++pass) {
    hostStep(other, separate)(pass);
    ASSERT_EQ(pipetest::RunPassesInChild(other, separate), 0);
    EXPECT_EQ(FileExists(separate + "/ADAP.ADP"), pass == 3) << "after pass " << pass;
  }
  EXPECT_TRUE(SequenceFiles(stem_) == SequenceFiles(other));
}

// ---------------------------------------------------------------- the host
// The built host program on a problem folder: exit status 0, .OUT written,
// the pass flag cleared and the elapsed time stored.
void ExpectHostRunsAPass(const std::string& dir, const std::string& stem) {
  const std::string host = std::string(TAVA_BIN_DIR) + "/tava-host";
  pipetest::SetMasFieldOnDisk(stem, 25, 17, kUnset);
  const std::string command = "cd '" + dir + "' && '" + host + "' 0 '" + stem + "' >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(FileExists(stem + ".OUT"));
  EXPECT_TRUE(FileExists(stem + ".IDA"));
  EXPECT_TRUE(FileExists(stem + ".LDS"));
  EXPECT_EQ(MasField(stem, 19, 5), 0);
  EXPECT_GE(MasField(stem, 25, 17), 0);
}

TEST(HostProgram, RunsAStaticPass) {
  ASSERT_TRUE(pipetest::WholePassRuns()) << "a kind-0 pass on the small plate ends normally";
  const std::string dir = pipetest::MakeScratchDir("hostpass");
  ASSERT_TRUE(pipetest::SmallPlate(0).Write(dir + "/PLATE"));
  ExpectHostRunsAPass(dir, dir + "/PLATE");
  fs::remove_all(dir);
}

TEST(HostProgram, RunsAPassOnTheExamplePlate) {
  const std::string example = std::string(TAVA_SOURCE_DIR) + "/examples/plate";
  ASSERT_TRUE(FileExists(example + "/PLATE.MAS")) << "the example plate is in the tree";
  ASSERT_TRUE(pipetest::WholePassRuns()) << "a kind-0 pass on the small plate ends normally";
  const std::string dir = pipetest::MakeScratchDir("hostpass");
  for (const auto& entry : fs::directory_iterator(example)) fs::copy(entry.path(), dir / entry.path().filename());
  ExpectHostRunsAPass(dir, dir + "/PLATE");
  fs::remove_all(dir);
}

}  // namespace
