// The bytes of .IDA (long, short and raw forms), .ITP and .LDT for small
// numberings worked out by hand.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "dof/dof.h"
#include "loads/loads.h"
#include "pipeline/pass_runner.h"
#include "run/numbering_files.h"
#include "run/run_state.h"
#include "store/store.h"

namespace {

using Ints = std::vector<int32_t>;

// Three nodes: node 1 restrained with reaction numbers above the base 18,
// node 2 free, node 3 with a negative (potential) degree of freedom.
const Ints kNumbering = {19, 20, 0, 0, 0, 0, 1, 2, 3, 0, 0, 0, 4, 5, -6, 0, 0, 0};
// The table as the long .IDA form carries it: 19 and 20 lie above RestrainedIdBase 18 and become
// 0, while the negative -6 and the free numbers 1 to 5 stay.
const Ints kNumberingForIda = {0, 0, 0, 0, 0, 0, 1, 2, 3, 0, 0, 0, 4, 5, -6, 0, 0, 0};

Ints Concat(std::initializer_list<Ints> parts) {
  Ints all;
  for (const Ints& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

class NumberingFiles : public ::testing::Test {
 protected:
  // Sets by hand the global state the writers read, since no pass runs here. The table holds six
  // numbers for each of three nodes, 18 words or 72 bytes. The counts have to agree with it:
  // equations 1 to 5 in total, and 19 and 20 as the two restrained ones.
  void SetUp() override {
    dir_ = pipetest::MakeScratchDir("ida");
    stem_ = dir_ + "/NUM";
    tava::gUnits = tava::UnitTable{};
    std::strcpy(tava::gUnits.ProblemPath, stem_.c_str());
    tava::gUnits.ProblemPathLength = static_cast<int32_t>(stem_.size());
    ASSERT_TRUE(UnitLayerReady()) << "the unit and raw work-file layer write .IDA and .ITP";
    tava::gModel.HighestNode = 3;
    tava::gModel.HighestElement = 1;
    tava::gStart.RestrainedIdBase = 18;
    tava::gNumbering.EquationNumbers.Allocate(6, 3);
    std::memcpy(tava::gNumbering.EquationNumbers.data(), kNumbering.data(), 4 * kNumbering.size());
    tava::gNumbering.PrescribedEquations.Allocate(18);
    tava::gNumbering.PrescribedEquations(1) = 2;
    tava::gNumbering.PrescribedEquations(2) = 4;
    counts_.EquationTotal = 5;
    counts_.PrescribedEquationCount = 2;
    counts_.RestrainedEquationCount = 2;
    counts_.EntryCount = 3;
    counts_.NodeAndFaceCount = 3;
  }
  // The writers work on process-wide objects, so each is given a fresh value; otherwise the arrays
  // and options of one test would reach the next.
  void TearDown() override {
    tava::gNumbering = tava::NumberingArrays{};
    tava::gPass = tava::PipelineState{};
    tava::gModel = tava::ModelArrays{};
    tava::gStart = tava::StartupState{};
    tava::gUnits = tava::UnitTable{};
    std::filesystem::remove_all(dir_);
  }
  // Whether OpenUnit, the framed records and OpenRawWorkFile do their work.
  bool UnitLayerReady() {
    // The probe writes one 4-byte record and reads it back, then opens .ITP raw and looks for its
    // slot. Both files are deleted afterwards, because ShortFormAndEmptyPrescribedRecord expects
    // that no .ITP exists.
    tava::SetExtension(".IDA");
    tava::OpenUnit(tava::kIdaUnit);
    const int32_t word = 7;
    tava::WriteUnitRecord(tava::kIdaUnit, &word, 4);
    tava::CloseUnit(tava::kIdaUnit);
    bool ok = false;
    const auto records = pipetest::ReadFramedRecords(stem_ + ".IDA", ok);
    if (!ok || records.size() != 1) return false;
    tava::OpenRawWorkFile(".ITP", 0);
    tava::SetExtension(".ITP");
    const bool raw = tava::gUnits.ItpOpen != 0 && tava::FindRawSlot(tava::gUnits.ProblemPath) != 0;
    if (raw) tava::CloseRawFile(tava::gUnits.ItpUnit);
    tava::gUnits.ItpOpen = 0;
    std::filesystem::remove(stem_ + ".ITP");
    std::filesystem::remove(stem_ + ".IDA");
    return raw;
  }
  std::vector<Ints> IdaRecords() {
    bool ok = false;
    std::vector<Ints> out;
    for (const auto& r : pipetest::ReadFramedRecords(stem_ + ".IDA", ok)) out.push_back(pipetest::Words(r));
    EXPECT_TRUE(ok) << "framing of .IDA";
    return out;
  }
  Ints MemoryNumbering() {
    Ints out(18);
    std::memcpy(out.data(), tava::gNumbering.EquationNumbers.data(), 4 * out.size());
    return out;
  }
  std::string dir_, stem_;
  tava::PassCounts counts_;
};

TEST_F(NumberingFiles, LongFormWithSideFilesCarriesReactionsOnlyInItp) {
  tava::gStart.AnalysisType = 0;
  tava::gPass.SolverFileMode = 1;
  tava::WriteNumberingFiles(counts_);
  const std::vector<Ints> ida = IdaRecords();
  ASSERT_EQ(ida.size(), 2u);
  EXPECT_EQ(ida[0], Concat({{5, 3, 3}, kNumberingForIda}));
  EXPECT_EQ(ida[1], (Ints{2, 2, 4}));
  // The raw file starts with the base 18 and the restrained count 2, so 19 - 18 = 1 and 20 - 18 =
  // 2 give the places of the two reactions.
  EXPECT_EQ(pipetest::Words(pipetest::ReadAll(stem_ + ".ITP")), Concat({{18, 2}, kNumbering}));
  EXPECT_EQ(MemoryNumbering(), kNumbering) << "the pass goes on with the full numbering";
  EXPECT_EQ(tava::gUnits.ItpOpen, 0);
}

TEST_F(NumberingFiles, ShortFormAndEmptyPrescribedRecord) {
  tava::gStart.AnalysisType = 16;
  // The array still holds 2 and 4, yet a zero count must give a record with the single word 0
  // rather than no record, so the file keeps two records.
  counts_.PrescribedEquationCount = 0;
  tava::WriteNumberingFiles(counts_);
  const std::vector<Ints> ida = IdaRecords();
  ASSERT_EQ(ida.size(), 2u);
  // The short form has EquationTotal as its whole header and leaves 19 and 20 in the table.
  EXPECT_EQ(ida[0], Concat({{5}, kNumbering}));
  EXPECT_EQ(ida[1], (Ints{0}));
  EXPECT_FALSE(pipetest::FileExists(stem_ + ".ITP"));
}

TEST_F(NumberingFiles, PFormsWriteFaceAdaptiveAndEmptyRecords) {
  tava::gStart.AnalysisType = 0;
  tava::gNumbering.ElementFaces.Allocate(4, 1);
  for (int32_t k = 1; k <= 4; ++k) tava::gNumbering.ElementFaces(k, 1) = 10 + k;
  tava::gNumbering.EntryPCodes.Allocate(3);
  tava::gNumbering.EntryPCodes(3) = 2;
  tava::gPass.AdaptiveState = 4;
  tava::gPass.PassPOrder = 1;
  tava::gPass.HighestPOrder = 5;
  tava::gPass.AdaptivePassLimit = 3;
  tava::gPass.AdaptivePass = 2;
  tava::gPass.AdaptiveFraction = 0.25;
  counts_.FaceCount = 4;
  Ints fraction(2);
  // The fraction is an 8-byte double among int32 words, so it fills two of them; copying its bytes
  // gives the expected pair in the machine's own byte order.
  std::memcpy(fraction.data(), &tava::gPass.AdaptiveFraction, 8);
  // Both orders write to the same stem, and the second file must replace the first: 5 records, not
  // 4 + 5. Order 5 adds one empty record before the prescribed equations, which stay last.
  for (int32_t p : {4, 5}) {
    counts_.POrder = p;
    tava::WriteNumberingFiles(counts_);
    const std::vector<Ints> ida = IdaRecords();
    ASSERT_EQ(ida.size(), p == 5 ? 5u : 4u) << "p = " << p;
    EXPECT_EQ(ida[1], (Ints{4, 11, 12, 13, 14}));
    EXPECT_EQ(ida[2], Concat({{4, 1, 5, 3, 2}, fraction, {0, 0, 2}}));
    if (p == 5) {
      EXPECT_TRUE(ida[3].empty());
    }
    EXPECT_EQ(ida.back(), (Ints{2, 2, 4}));
  }
}

TEST_F(NumberingFiles, RawFormOverwritesInPlace) {
  // An older, longer .IDA keeps its bytes beyond the new table.
  pipetest::WriteAll(stem_ + ".IDA", std::vector<uint8_t>(80, 0xAB));
  // The raw form has no length words: 18 numbers take 72 bytes, so bytes 72 to 79 of the old file
  // remain. A writer that truncated the file on opening would leave only 72 bytes.
  tava::WriteRawEquationNumberFile();
  const std::vector<uint8_t> bytes = pipetest::ReadAll(stem_ + ".IDA");
  ASSERT_EQ(bytes.size(), 80u);
  EXPECT_EQ(pipetest::Words(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 72)), kNumbering);
  EXPECT_EQ(bytes[72], 0xAB);
}

TEST_F(NumberingFiles, LoadHeaderRecordsPerKind) {
  tava::gModel.NodalLoadCount = 3;
  tava::gModel.ExtraNodeCount = 2;
  tava::gPass.ElementLoadCount = 7;
  counts_.LoadVectorCount = 4;
  counts_.NtpRecordCount = 6;
  counts_.ThermalCurveCount = 2;
  counts_.KeptRestraintCount = 9;
  for (int32_t lc = 1; lc <= 50; ++lc) tava::gPass.LoadCaseFlagsCopy[lc] = 100 + lc;
  for (int32_t k = 1; k <= 5; ++k) tava::PressureSurfaceCounts[k] = k;
  tava::gNonlinearCounts = tava::NonlinearNumberingCounts{};
  tava::gNonlinearCounts.CoupledNodeTotal = 11;
  tava::gNonlinearCounts.CurveUsedTable[3] = 1;
  tava::gNonlinearCounts.LocalSystemCurveCount = 12;
  auto ldt = [&](int32_t kind) {
    tava::WriteLoadHeaderFile(kind, counts_);
    bool ok = false;
    std::vector<Ints> out;
    for (const auto& r : pipetest::ReadFramedRecords(stem_ + ".LDT", ok)) out.push_back(pipetest::Words(r));
    EXPECT_TRUE(ok);
    return out;
  };
  const std::vector<Ints> dynamic = ldt(3);
  ASSERT_EQ(dynamic.size(), 1u);
  // The third word is 0 although NtpRecordCount is 6; kind 4 below has the 6 in that place. The
  // fifth word equals NodalLoadCount 3 plus ExtraNodeCount 2.
  EXPECT_EQ(dynamic[0], (Ints{5, 4, 0, 2, 5, 7}));

  Ints flags;
  for (int32_t lc = 1; lc <= 20; ++lc) flags.push_back(100 + lc);
  const std::vector<Ints> optimization = ldt(5);
  ASSERT_EQ(optimization.size(), 2u);
  EXPECT_EQ(optimization[0], Concat({{5, 4, 3, 7}, flags}));
  EXPECT_EQ(optimization[1], (Ints{1, 2, 3, 4, 5}));

  const std::vector<Ints> nonlinear = ldt(4);
  ASSERT_EQ(nonlinear.size(), 3u);
  EXPECT_EQ(nonlinear[0], (Ints{5, 4, 6, 2, 5, 7}));
  Ints curves(100, 0);
  // CurveUsedTable is indexed from 1 in the record and this vector from 0, so entry 3 is expected
  // at index 2.
  curves[2] = 1;
  EXPECT_EQ(nonlinear[2], Concat({{2, 11, 0, 0, 0, 0}, curves, {9, 12}}));
  // TearDown does not reset these two globals, so the test clears them itself.
  for (int32_t k = 1; k <= 5; ++k) tava::PressureSurfaceCounts[k] = 0;
  tava::gNonlinearCounts = tava::NonlinearNumberingCounts{};
}

TEST_F(NumberingFiles, CountBeyondItsArrayStopsTheRun) {
  // The threadsafe style starts the test program again for the child, which runs SetUp a second
  // time and makes a folder. The child leaves through exit, where TearDown does not run, so the
  // statement removes the folder first.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  counts_.EntryCount = 4;  // EquationNumbers holds three entries
  // The check comes before any byte is written; the child leaves no folder.
  EXPECT_EXIT(
      {
        std::filesystem::remove_all(dir_);
        tava::WriteLongEquationRecords(counts_);
      },
      testing::ExitedWithCode(1), "");
}

}  // namespace
