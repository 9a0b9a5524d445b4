// The test kit's output readers on files written by hand: framed records
// and their faults, raw records, report lines and their endings.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "testkit/output_readers.h"
#include "support/problem_folder.h"

namespace {

// The process id keeps parallel runs apart, but within one run a repeated name overwrites the
// earlier file. Binary mode leaves the line endings as given, and the temporary stream is closed
// at the end of its statement, so the file is complete when the path is returned.
std::string WriteFile(const std::string& name, const std::string& bytes) {
  const auto path = testsupport::TestTempRoot() / ("tava_out_" + std::to_string(::getpid()) + name);
  std::ofstream(path, std::ios::binary) << bytes;
  return path.string();
}

std::string Word(int32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }

TEST(OutputReaders, SequentialRecordsAndBrokenFrames) {
  // A record is its byte length, the data and the length again: 8, two words, 8. The pair of zeros
  // is a valid empty record.
  const std::string two = Word(8) + Word(7) + Word(-1) + Word(8) + Word(0) + Word(0);
  auto f = testkit::ReadSequentialFile(WriteFile("seq", two));
  ASSERT_TRUE(f.Error.empty()) << f.Error;
  ASSERT_EQ(f.Records.size(), 2u);
  EXPECT_EQ(testkit::ValuesOf<int32_t>(f.Records[0]), (std::vector<int32_t>{7, -1}));
  EXPECT_TRUE(f.Records[1].empty());
  auto bad = testkit::ReadSequentialFile(WriteFile("bad", Word(4) + Word(1) + Word(8)));
  EXPECT_EQ(bad.Error, "record 1 at byte 0: length 4 before, 8 after");
  // The third frame announces 12 bytes and only 4 follow; the two whole records before it are
  // kept.
  auto cut = testkit::ReadSequentialFile(WriteFile("cut", two + Word(12) + Word(1)));
  EXPECT_EQ(cut.Records.size(), 2u);
  EXPECT_NE(cut.Error.find("runs past the end"), std::string::npos);
  EXPECT_FALSE(testkit::ReadSequentialFile("/nonexistent/x.IDA").Exists);
}

TEST(OutputReaders, RawRecordsAndReportLines) {
  const std::string raw = WriteFile("raw", Word(1) + Word(2) + Word(3) + Word(4) + Word(5) + Word(6));
  // Records count from 1, so record 2 of 8 bytes covers bytes 8 to 15. Record 4 would start at
  // byte 24, the end of the file.
  EXPECT_EQ(testkit::ValuesOf<int32_t>(testkit::ReadRawRecord(raw, 2, 8)), (std::vector<int32_t>{3, 4}));
  EXPECT_TRUE(testkit::ReadRawRecord(raw, 4, 8).empty());
  EXPECT_EQ(testkit::ReadRawInts(raw).size(), 6u);
  auto r = testkit::ReadReportLines(WriteFile("out", "HEAD\r\n\r\n  NODE  1\nlast"));
  EXPECT_EQ(r.Lines, (std::vector<std::string>{"HEAD", "", "  NODE  1", "last"}));
  // BareLineFeeds counts lines from 1, while FindLine returns an index from 0: the same NODE line
  // is 3 here and 2 below.
  EXPECT_EQ(r.BareLineFeeds, (std::vector<size_t>{3}));
  EXPECT_FALSE(r.EndsWithCrLf);
  EXPECT_EQ(testkit::FindLine(r, "NODE"), 2);
  EXPECT_EQ(testkit::FindLine(r, "NODE", 3), -1);
}

}  // namespace
