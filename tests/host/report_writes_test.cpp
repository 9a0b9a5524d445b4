// The report's large writes: full buffers written by the unit's writer
// thread while the caller goes on. Every line reaches the file in order by
// the close, by the close of a stop, and in a process forked while the
// thread runs; a failed write of a buffer handed over stops the run as a
// failed write of the report always has.
#include <gtest/gtest.h>

#include <cstdlib>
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

// The problem P with its report open.
struct ReportFixture : hostfixture::ProblemFilesFixture {
  ReportFixture() { tava::OpenUnit(0); }
};

// About `megabytes` MB of report text in pieces of the three kinds of write:
// lines, text copied in and text taken over (small and large blocks).
struct Piece {
  enum Kind { kLine, kCopied, kTakenOver } kind;
  std::string text;  // a line without its CR LF; blocks with theirs
};

std::vector<Piece> MixedPieces(int32_t megabytes, int32_t seed) {
  std::vector<Piece> pieces;
  size_t size = 0;
  for (int32_t line = 1; size < static_cast<size_t>(megabytes) << 20; ++line) {
    const std::string text = "line " + std::to_string(seed) + "." + std::to_string(line) + std::string(line % 97, '-');
    Piece piece{Piece::kLine, text};
    if (line % 1000 == 0) {
      piece = Piece{Piece::kTakenOver, {}};
      for (int32_t k = 0; k < 20000; ++k) piece.text += text + "/" + std::to_string(k) + "\r\n";
    } else if (line % 1000 == 1) {
      piece = Piece{Piece::kTakenOver, text + "\r\n" + text + "\r\n"};
    } else if (line % 1000 == 2) {
      piece = Piece{Piece::kCopied, text + "\r\n"};
    }
    size += piece.text.size() + (piece.kind == Piece::kLine ? 2 : 0);
    pieces.push_back(std::move(piece));
  }
  return pieces;
}

std::string Joined(const std::vector<Piece>& pieces) {
  std::string bytes;
  for (const Piece& p : pieces) bytes += p.kind == Piece::kLine ? p.text + "\r\n" : p.text;
  return bytes;
}

void WritePieces(const std::vector<Piece>& pieces) {
  for (const Piece& p : pieces) {
    if (p.kind == Piece::kLine) {
      tava::WriteUnitLine(tava::kReportUnit, p.text.c_str(), -1);
    } else if (p.kind == Piece::kCopied) {
      tava::WriteUnitText(tava::kReportUnit, p.text.data(), static_cast<int64_t>(p.text.size()));
    } else {
      std::string taken = p.text;
      tava::WriteUnitText(tava::kReportUnit, taken);
      ASSERT_TRUE(taken.empty());
    }
  }
}

TEST(ReportWrites, ALargeReportKeepsItsBytesInOrderAndAppendsAfterThem) {
  ReportFixture f;
  WriteBytes("P.OUT", std::string(5 << 20, 'x'));  // replaced
  tava::OpenUnit(tava::kReportUnit);
  const std::vector<Piece> first = MixedPieces(9, 1), second = MixedPieces(3, 2);
  WritePieces(first);
  tava::CloseUnit(tava::kReportUnit);
  ASSERT_EQ(ReadBytes("P.OUT"), Joined(first));
  tava::gStart.AnalysisType = 3;  // appends to the report
  tava::OpenUnit(tava::kReportUnit);
  WritePieces(second);
  tava::CloseUnit(0);
  EXPECT_EQ(ReadBytes("P.OUT"), Joined(first) + Joined(second));
  // A large old report replaced by a short one and by an empty one.
  tava::gStart.AnalysisType = 0;
  for (const std::string& lines : {std::string("short"), std::string()}) {
    tava::OpenUnit(tava::kReportUnit);
    if (!lines.empty()) tava::WriteUnitLine(tava::kReportUnit, lines.c_str(), -1);
    tava::CloseUnit(tava::kReportUnit);
    EXPECT_EQ(ReadBytes("P.OUT"), lines.empty() ? "" : lines + "\r\n");
    WriteBytes("P.OUT", std::string(3 << 20, 'x'));
  }
}

// The children are forked (they share the parent's folder and open report).
TEST(ReportWritesDeathTest, AStopWritesEverythingBeforeIt) {
  GTEST_FLAG_SET(death_test_style, "fast");
  ReportFixture f;
  tava::OpenUnit(tava::kReportUnit);
  const std::vector<Piece> pieces = MixedPieces(6, 3);
  EXPECT_EXIT(
      {
        WritePieces(pieces);
        tava::StopWithText("STOPPED HERE");
      },
      testing::ExitedWithCode(1), "STOPPED HERE");
  EXPECT_EQ(ReadBytes("P.OUT"), Joined(pieces));
}

TEST(ReportWritesDeathTest, AProcessForkedWhileTheWriterRunsWritesWhatItWasHanded) {
  GTEST_FLAG_SET(death_test_style, "fast");
  ReportFixture f;
  tava::OpenUnit(tava::kReportUnit);
  const std::vector<Piece> first = MixedPieces(5, 4), second = MixedPieces(2, 5);
  WritePieces(first);
  EXPECT_EXIT(
      {
        tava::CloseUnit(tava::kReportUnit);
        std::exit(ReadBytes("P.OUT") == Joined(first) ? 7 : 8);
      },
      testing::ExitedWithCode(7), "");
  WritePieces(second);
  tava::CloseUnit(tava::kReportUnit);
  EXPECT_EQ(ReadBytes("P.OUT"), Joined(first) + Joined(second));
}

TEST(ReportWritesDeathTest, AFailedWriteOfAHandedBufferStopsTheRun) {
  GTEST_FLAG_SET(death_test_style, "fast");
  ReportFixture f;
  const std::vector<Piece> pieces = MixedPieces(6, 6);
  EXPECT_EXIT(
      {
        tava::platform::SetFileServices(&hostfixture::FailingFiles());
        hostfixture::gFailingSuffix = ".OUT";
        tava::OpenUnit(tava::kReportUnit);
        WritePieces(pieces);
        tava::CloseUnit(tava::kReportUnit);
        std::exit(0);
      },
      testing::ExitedWithCode(1), "CANNOT WRITE P.OUT");
  // One block handed over and nothing after it: the close finds the failure.
  EXPECT_EXIT(
      {
        tava::platform::SetFileServices(&hostfixture::FailingFiles());
        hostfixture::gFailingSuffix = ".OUT";
        tava::OpenUnit(tava::kReportUnit);
        std::string block(2 << 20, '-');
        tava::WriteUnitText(tava::kReportUnit, block);
        tava::CloseUnit(tava::kReportUnit);
        std::exit(0);
      },
      testing::ExitedWithCode(1), "CANNOT WRITE P.OUT");
}

}  // namespace
