// Units, file naming and the problem path: locating the problem from the
// command line or X.BAT, the report and sequential units, raw slots and work
// files, the probe of the problem's files and the equation-vector writer.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <ios>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/host_fixture.h"
#include "run/run_state.h"
#include "store/store.h"

using hostfixture::ReadBytes;
using hostfixture::RecordingHost;
using hostfixture::TempFolder;
using hostfixture::WriteBytes;

namespace {

using FilesFixture = hostfixture::ProblemFilesFixture;

// Name positions count from 1: the folder part takes 8 characters, so the name starts at 9, and
// its four letters bring the length to 12. Without a folder the name starts at 1.
TEST(ProblemPath, FromTheSecondArgument) {
  FilesFixture f({"tava-host", "0", "C:\\work\\beam"});
  WriteBytes("C:\\work\\beam.MAS", "mas");
  tava::OpenUnit(0);
  EXPECT_EQ(tava::gUnits.ProblemNameStart, 9);
  EXPECT_EQ(tava::gUnits.ProblemPathLength, 12);
  tava::SetExtension(".OUT");
  EXPECT_EQ(f.Path(), "C:\\work\\beam.OUT");
  FilesFixture g({"tava-host", "0", "P"});
  tava::OpenUnit(0);
  EXPECT_EQ(tava::gUnits.ProblemNameStart, 1);
  EXPECT_EQ(g.Path(), "P.MAS");
}

// The blank, tab, blank and line end after the path are dropped and the second line is not used.
// The folder part takes 4 characters, so the name starts at 5.
TEST(ProblemPath, FromTheFirstLineOfXBatTrimmed) {
  FilesFixture f({"tava-host", "0"});
  WriteBytes("X.BAT", "sub/P \t \r\nsecond line\r\n");
  std::filesystem::create_directory("sub");
  WriteBytes("sub/P.MAS", "mas");
  tava::OpenUnit(0);
  EXPECT_EQ(f.Path(), "sub/P.MAS");
  EXPECT_EQ(tava::gUnits.ProblemNameStart, 5);
}

// The cases separate three stops: no path at all, a path too long for an extension to be added,
// and a path whose .MAS file is not found.
TEST(ProblemPath, MissingOrUnusablePathsStopTheRun) {
  struct Case {
    std::vector<std::string> arguments;
    const char* batch;  // nullptr: no X.BAT
    const char* message;
  };
  // One character above the limit: 251 characters and a four-character extension such as .OUT make
  // 255, and 252 would make 256.
  const std::string longPath(252, 'p');
  // The first two rows differ in that X.BAT is absent in one and empty in the other. In the last
  // row the argument is blank, and the run still gets as far as looking for the .MAS file.
  const Case cases[] = {
      {{"tava-host", "0"}, nullptr, "NO PROBLEM PATH"},
      {{"tava-host", "0"}, "", "NO PROBLEM PATH"},
      {{"tava-host", "0"}, " \t\r\n", "NO PROBLEM PATH"},
      {{"tava-host", "0"}, longPath.c_str(), "The problem path has 252 characters; at most 251 leave room"},
      {{"tava-host", "0", longPath}, nullptr, "The problem path has 252 characters; at most 251 leave room"},
      {{"tava-host", "0", "ABSENT"}, nullptr, "NO MAS FILE"},
      {{"tava-host", "0", " "}, "P\r\n", "NO MAS FILE"},
  };
  for (const Case& c : cases) {
    FilesFixture f(c.arguments);
    if (c.batch) WriteBytes("X.BAT", c.batch);
    // The call runs in a child process, since it ends the process; the loop goes on in the parent,
    // and the message is matched against the child's standard error.
    EXPECT_EXIT(tava::OpenUnit(0), testing::ExitedWithCode(1), c.message);
  }
  // An X.BAT that exists but does not open is named in the open failure.
  FilesFixture f({"tava-host", "0"});
  WriteBytes("X.BAT", "P\r\n");
  tava::platform::SetFileServices(&hostfixture::FailingFiles());
  hostfixture::gFailingSuffix = "X.BAT";
  hostfixture::gFailRead = true;
  EXPECT_EXIT(tava::OpenUnit(0), testing::ExitedWithCode(1), "CANNOT WRITE X.BAT");
  // The failure settings are globals that outlive this test, so they are put back for the tests
  // that follow.
  hostfixture::gFailRead = false;
  hostfixture::gFailingSuffix.clear();
}

TEST(ProblemPath, NulInXBatEndsThePath) {
  // "P\0x" must not name the file P (the .MAS probe would find it and the
  // report would replace it): the path is P, and P.MAS is found.
  FilesFixture f({"tava-host", "0"});
  // The length 5 is given because a string built from the bare literal would end at the NUL and
  // hold only P.
  WriteBytes("X.BAT", std::string("P\0x\r\n", 5));
  tava::OpenUnit(0);
  EXPECT_EQ(tava::gUnits.ProblemPathLength, 1);
  EXPECT_EQ(f.Path(), "P.MAS");
}

// A length of -1 writes the whole text, and a length of 3 cuts "2nd line" to "2nd". The first
// opening drops the old line; the second, with AnalysisType 3, adds to the report.
TEST(Units, ReportLinesEndInCrLfAndAnOldReportIsReplacedOrAppended) {
  FilesFixture f;
  tava::OpenUnit(0);
  WriteBytes("P.OUT", "old\r\n");
  tava::OpenUnit(tava::kReportUnit);
  tava::WriteUnitLine(tava::kReportUnit, "first", -1);
  tava::WriteUnitLine(tava::kReportUnit, "2nd line", 3);
  tava::CloseUnit(tava::kReportUnit);
  EXPECT_EQ(ReadBytes("P.OUT"), "first\r\n2nd\r\n");
  tava::gStart.AnalysisType = 3;
  tava::OpenUnit(tava::kReportUnit);
  tava::WriteUnitLine(tava::kReportUnit, "more", -1);
  // Closing unit 0 also closes the report, which is still open here; the bytes are read only after
  // that.
  tava::CloseUnit(0);
  EXPECT_EQ(ReadBytes("P.OUT"), "first\r\n2nd\r\nmore\r\n");
}

// A record is its byte count, its data and the count again, each count a 4-byte word. The two
// words give 8, 7, -1, 8. The pieces "ab" and "c" form one record, framed by 3 on both sides and
// not by 2 and 1.
TEST(Units, SequentialRecordsAreFramedByTheirLength) {
  FilesFixture f;
  tava::OpenUnit(0);
  WriteBytes("P.IDA", "stale contents");
  tava::OpenUnit(tava::kIdaUnit);
  const int32_t words[2] = {7, -1};
  tava::WriteUnitRecord(tava::kIdaUnit, words, 8);
  tava::BeginUnitRecord(tava::kIdaUnit);
  tava::AddToUnitRecord(tava::kIdaUnit, "ab", 2);
  tava::AddToUnitRecord(tava::kIdaUnit, "c", 1);
  tava::EndUnitRecord(tava::kIdaUnit);
  tava::CloseUnit(tava::kIdaUnit);
  std::string expected;
  auto word = [&](int32_t w) { expected.append(reinterpret_cast<const char*>(&w), 4); };
  word(8), word(7), word(-1), word(8), word(3);
  expected += "abc";
  word(3);
  EXPECT_EQ(ReadBytes("P.IDA"), expected);
}

// Covers a write without an open unit, a write that fails and a file that cannot be created.
TEST(Units, WritesToUnitsThatAreNotOpenOrThatFailStopTheRun) {
  FilesFixture f;
  tava::OpenUnit(0);
  EXPECT_EXIT(tava::WriteUnitLine(tava::kReportUnit, "x", 1), testing::ExitedWithCode(1), "not open");
  EXPECT_EXIT(tava::WriteUnitRecord(tava::kLdtUnit, "x", 1), testing::ExitedWithCode(1), "not open");
  tava::platform::SetFileServices(&hostfixture::FailingFiles());
  hostfixture::gFailingSuffix = ".LDT";
  tava::OpenUnit(tava::kLdtUnit);
  // This write runs in the test process itself, so it must return although the file fails; the
  // stop is expected at the close.
  tava::WriteUnitRecord(tava::kLdtUnit, "x", 1);
  EXPECT_EXIT(tava::CloseUnit(tava::kLdtUnit), testing::ExitedWithCode(1), "CANNOT WRITE P.LDT");
  hostfixture::gFailCreate = true;
  hostfixture::gFailingSuffix = ".OUT";
  // The line end in the pattern makes sure that the report's message gives the bare problem path,
  // with no extension after it.
  EXPECT_EXIT(tava::OpenUnit(tava::kReportUnit), testing::ExitedWithCode(1), "CANNOT WRITE P\n");
  hostfixture::gFailingSuffix = ".IRF";
  EXPECT_EXIT(tava::OpenRawWorkFile(".IRF", 0), testing::ExitedWithCode(1), "CANNOT WRITE P.IRF");
  hostfixture::gFailCreate = false;
  hostfixture::gFailingSuffix.clear();
}

// While open, FrcUnit and LdsUnit hold raw slot numbers, which RawSlotPath turns back into paths.
// After everything is closed they hold the constants kFrcUnit and kLdsUnit again.
TEST(Units, FrcUnitHoldsItsSlotAndCloseAllPutsTheUnitNumbersBack) {
  FilesFixture f;
  tava::OpenUnit(0);
  tava::OpenUnit(tava::kFrcUnit);
  tava::OpenRawWorkFile(".LDS", 0);
  EXPECT_EQ(tava::gUnits.FrcOpen, 1);
  EXPECT_STREQ(tava::RawSlotPath(tava::gUnits.FrcUnit), "P.FRC");
  EXPECT_STREQ(tava::RawSlotPath(tava::gUnits.LdsUnit), "P.LDS");
  tava::CloseUnit(0);
  EXPECT_EQ(tava::gUnits.FrcUnit, tava::kFrcUnit);
  EXPECT_EQ(tava::gUnits.LdsUnit, tava::kLdsUnit);
  // The sum checks both open flags at once.
  EXPECT_EQ(tava::gUnits.FrcOpen + tava::gUnits.LdsOpen, 0);
}

// The second argument asks to keep the contents: with 1 an existing file keeps its bytes and an
// absent one is created, with 0 the file is emptied.
TEST(RawWorkFiles, LdsIsKeptOnlyWhenAskedAndExisting) {
  FilesFixture f;
  tava::OpenUnit(0);
  tava::OpenRawWorkFile(".LDS", 1);  // absent: created
  tava::WriteRawBytes(tava::gUnits.LdsUnit, "keep", 0, 4);
  tava::CloseUnit(0);
  tava::OpenRawWorkFile(".LDS", 1);
  char got[8] = {};
  tava::ReadRawBytes(tava::gUnits.LdsUnit, got, 0, 8);  // a short read zero-fills
  // The expected string is given its length so that the four zero bytes are compared too.
  EXPECT_EQ(std::string(got, 8), std::string("keep\0\0\0\0", 8));
  tava::CloseUnit(0);
  tava::OpenRawWorkFile(".LDS", 0);
  EXPECT_EQ(ReadBytes("P.LDS"), "");
}

// A closed slot goes to the next new file, so "d" gets the number that "b" had. Creating a path
// that is already open gives back the same slot with the file emptied.
TEST(RawSlots, SlotsAreReusedAndNeverTakeAUnitNumber) {
  FilesFixture f;
  int32_t a, b, c, again, error;
  tava::CreateRawFile("a", a, error);
  tava::CreateRawFile("b", b, error);
  tava::CreateRawFile("c", c, error);
  tava::WriteRawBytes(a, "data", 0, 4);
  tava::CloseRawFile(b);
  tava::CreateRawFile("d", again, error);
  EXPECT_EQ(again, b);
  tava::CreateRawFile("a", again, error);  // the same path: its slot, a new file
  EXPECT_EQ(again, a);
  EXPECT_EQ(ReadBytes("a"), "");
  std::vector<int32_t> slots;
  // Sixty more files stay open together, so that the numbers cannot simply be reused; each must
  // lie outside the range from kAuxiliaryUnit to kItpUnit.
  for (int i = 0; i < 60; ++i) {
    int32_t s;
    tava::CreateRawFile(("many" + std::to_string(i)).c_str(), s, error);
    slots.push_back(s);
    EXPECT_TRUE(s < tava::kAuxiliaryUnit || s > tava::kItpUnit) << s;
  }
  for (int32_t s : slots) tava::CloseRawFile(s);
  // The variable again needs no close of its own: it held the number of b, now the file "d", and
  // then that of a.
  for (int32_t s : {a, b, c}) tava::CloseRawFile(s);
  // Starts at 7 so that the check shows the failed open setting the slot to 0.
  int32_t missing = 7;
  tava::OpenRawFile("no-such-file", missing, error);
  EXPECT_EQ(missing, 0);
  EXPECT_EQ(error, 1);
}

TEST(RawSlots, OffsetsPastTwoGibibytesDoNotWrap) {
  FilesFixture f;
  int32_t s, error;
  tava::CreateRawFile("big", s, error);
  // 3 * 2^30 is 3221225472, above the signed 32-bit limit of 2147483647; cut to 32 bits it would
  // turn negative. The LL suffix keeps the shift itself in 64 bits.
  const int64_t offset = 3LL << 30;
  tava::WriteRawBytes(s, "far", offset, 3);
  char got[3] = {};
  tava::ReadRawBytes(s, got, offset, 3);
  EXPECT_EQ(std::string(got, 3), "far");
  EXPECT_EQ(tava::RawFileSize(s), offset + 3);
  tava::CloseRawFile(s);
}

// P.RLC and P.JB2 are not written, so their flags must be 0. P.FRC is written only to show that
// the probe deletes it.
TEST(ProblemFiles, ProbeSetsTheFlagsAndDropsAnOldFrc) {
  FilesFixture f;
  tava::OpenUnit(0);
  for (const char* name : {"P.NOD", "P.BML", "P.MSH", "P.FRC"}) WriteBytes(name, "x");
  tava::ProbeProblemFiles();
  const auto& e = tava::gUnits.ProblemFileExists;
  EXPECT_EQ((std::vector<int32_t>{e[tava::kExistsMAS], e[tava::kExistsNOD], e[tava::kExistsRLC],
                                  e[tava::kExistsBML], e[tava::kExistsMSH], e[tava::kExistsJB2]}),
            (std::vector<int32_t>{1, 1, 0, 1, 1, 0}));
  EXPECT_FALSE(std::filesystem::exists("P.FRC"));
}

TEST(ProblemFiles, TrimmedLength) {
  // Trailing blanks and tabs are not counted, while a blank inside the text is. Text of blanks
  // alone gives 1, not 0.
  EXPECT_EQ(tava::FindTrimmedLength("abc  \t ", 7), 3);
  EXPECT_EQ(tava::FindTrimmedLength("   ", 3), 1);
  EXPECT_EQ(tava::FindTrimmedLength("a b", 3), 3);
}

// Each row: the equation numbers and values of two nodes of three degrees of
// freedom (RestrainedIdBase 2), and the two floats of record q = 2.
TEST(EquationVector, SumsFreeEquationsInSinglePrecisionAsRecordQ) {
  struct Case {
    const char* What;
    int32_t Numbers[6];  // node 1 dofs 1-3, node 2 dofs 1-3
    double Values[6];
    float Expected[2];
  };
  // 2^-24 is half the distance from 1 to the next float, so adding it to 1 in single precision is
  // a tie that rounds back to 1.
  const double tiny = std::ldexp(1.0, -24);
  // In the first row equation 1 gets 1.0 from node 1 and 1e-9 from node 2, and equation 2 gets 2.0
  // and 4.0, which makes 6. The 100 and the 50 are left out.
  const Case cases[] = {
      // 0 has no equation, 3 lies above the base, -2 adds at equation 2.
      {"free, absent, restrained and negative numbers",
       {1, 0, -2, 3, 2, 1},
       {1.0, 100.0, 2.0, 50.0, 4.0, 1e-9},
       {1.0f + static_cast<float>(1e-9), 6.0f}},
      // 1 + 2^-24 rounds back to 1 in single precision, twice; a double sum
      // would give 1 + 2^-23, the float after 1.
      {"the sum is formed in single precision", {1, 1, 1, 0, 0, 0}, {1.0, tiny, tiny, 0, 0, 0}, {1.0f, 0.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    FilesFixture f;
    tava::gModel.HighestNode = 2;
    tava::gModel.DofPerNode = 3;
    tava::gStart.RestrainedIdBase = 2;
    auto& numbers = tava::gNumbering.EquationNumbers;
    numbers.Allocate(6, 2);
    // The rows list node 1 and then node 2, so node 2's first degree of freedom is at index 3.
    for (int32_t j = 1; j <= 2; ++j)
      for (int32_t d = 1; d <= 3; ++d) numbers(d, j) = c.Numbers[(j - 1) * 3 + (d - 1)];
    int32_t slot = 0, error = 0;
    tava::CreateRawFile("vec", slot, error);
    ASSERT_EQ(error, 0);
    tava::WriteEquationVector(c.Values, 2, 2, slot);
    tava::CloseRawFile(slot);
    const std::string bytes = ReadBytes("vec");
    // A record is two floats, 8 bytes, so record 2 starts at byte 8 and the file ends at byte 16,
    // although record 1 was not written.
    ASSERT_EQ(bytes.size(), 16u);
    float v[2];
    std::memcpy(v, bytes.data() + 8, 8);
    // Compared bit for bit; the hexadecimal form shows the last place.
    EXPECT_EQ(v[0], c.Expected[0]) << std::hexfloat << v[0] << " " << c.Expected[0];
    EXPECT_EQ(v[1], c.Expected[1]) << std::hexfloat << v[1] << " " << c.Expected[1];
    // The numbering and the model are globals, so they are cleared before the next case allocates
    // again and for the tests that follow.
    numbers.Free();
    tava::gModel.HighestNode = 0;
  }
}

}  // namespace
