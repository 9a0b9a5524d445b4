// Messages, questions and the error stop: the catalogue formatter, box styles
// and answers with the timer and StartTime, and every stop in a child process
// with the run log's bytes and the .MAS words it writes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/host_fixture.h"
#include "run/run_state.h"
#include "store/store.h"
#include "testkit/store_file.h"

using hostfixture::gEvents;
using hostfixture::RecordingHost;
using hostfixture::TempFolder;

namespace {

// Checks how catalogue texts expand, which host calls surround a message box, and what a stopping
// run leaves on disk. Format swaps in a one-text catalogue, and the box tests compare the order of
// events. A stop ends its process, so EXPECT_EXIT runs it in a child that inherits the state
// StopFixture built; changes the child makes in memory, gEvents included, are lost to the parent,
// which judges by exit code, stderr and files.
constexpr int32_t kTestMessage = 100;

// Replaces the host's whole catalogue, so its standard texts are gone afterwards. The length
// starts at -1 to show up a formatter that leaves it unset.
std::string Format(RecordingHost& host, const std::string& text, const std::vector<float>& arguments) {
  host.SetTexts({{kTestMessage, text}});
  char out[tava::kMessageBufferSize];
  int32_t length = -1;
  tava::FormatCatalogueMessage(kTestMessage, arguments.data(), static_cast<int32_t>(arguments.size()), length,
                               out);
  EXPECT_EQ(length, static_cast<int32_t>(std::strlen(out)));
  return out;
}

TEST(CatalogueFormatter, ExpandsEveryPlaceholderForm) {
  struct Case {
    const char* text;
    std::vector<float> arguments;
    const char* expected;
  };
  // All arguments are floats. %s reads character codes up to a 0, so 69, 88, 0 gives EX and leaves
  // 5 for the next %d. %d cuts towards zero and holds 3e10 to the int32 limit. An unknown form
  // such as %q vanishes with its letter, placeholders without arguments print nothing, and a
  // backslash followed by n or t in the text becomes a newline or tab.
  const Case cases[] = {
      {"%d and %d", {12.0f, 7.0f}, "12 and 7"},
      {"%d|%d", {12.9f, -12.9f}, "12|-12"},
      {"%s=%d", {69, 88, 0, 5}, "EX=5"},
      {"[%s]%d", {0, 4}, "[]4"},
      {"%c%d", {65, 3}, "A3"},
      {"100%%", {}, "100%"},
      {"a%qb", {1}, "ab"},
      {"x\\ny\\tz", {}, "x\nytz"},
      {"%f", {1.5f}, "1.500000"},
      {"%g %g %g %g", {0.0001f, 0.00001f, 123456.0f, 1234567.0f}, "0.0001 1e-05 123456 1.23457e+06"},
      {"%g", {2.5f}, "2.5"},
      {"%d-%d-%s", {1}, "1--"},
      {"tail%", {}, "tail"},
      {"tail\\", {}, "tail"},
      {"%d %d", {3e10f, -3e10f}, "2147483647 -2147483648"},
  };
  RecordingHost host;
  for (const Case& c : cases) EXPECT_EQ(Format(host, c.text, c.arguments), c.expected) << c.text;
}

TEST(CatalogueFormatter, LongTextsAreHeldToTheirBuffers) {
  RecordingHost host;
  EXPECT_EQ(Format(host, std::string(1500, 'x'), {}).size(), 399u);
  char copy[1024];
  int32_t length = 0;
  tava::GetCatalogueMessage(kTestMessage, copy, length);
  EXPECT_EQ(length, 1023);
  // Message numbers count from 1, the tables from 0.
  host.starts[kTestMessage - 1] = 9;
  host.ends[kTestMessage - 1] = 3;  // end before start: no text
  EXPECT_EQ(tava::GetCatalogueMessage(kTestMessage, copy, length), 0);
}

TEST(MessageBoxes, ShowMessageStopsTheTimerAroundAnOkOrErrorBox) {
  RecordingHost host;
  tava::ShowMessage("plain", 1);
  tava::ShowMessage("bad", 2);
  EXPECT_EQ(gEvents, (std::vector<std::string>{"killtimer 1", "box 0 [CAP] plain", "settimer 1 1000", "killtimer 1",
                                               "box 16 [CAP] bad", "settimer 1 1000"}));
  EXPECT_EQ(host.ScrollBack(), "plain\nbad\n");
}

TEST(MessageBoxes, BatchRunShowsNoBoxButKeepsTheText) {
  RecordingHost host;
  host.context.Batch = 1;
  int32_t answer = 0;
  tava::ShowMessage("one", 2);
  // Type 15 would ask a yes/no question, yet in batch the answer is OK.
  tava::AskUser("two", 15, answer);
  EXPECT_TRUE(gEvents.empty());
  EXPECT_EQ(answer, tava::kAnswerOk);
  EXPECT_EQ(host.ScrollBack(), "one\ntwo\n");
}

TEST(MessageBoxes, AskUserStylesAndAnswers) {
  struct Case {
    int32_t type;
    uint32_t style;
    int32_t result, answer;
  };
  // The recording box returns the chosen result whatever buttons the style has, so kIdAbort can
  // answer an OK/Cancel box. Results come back as the module's own answer numbers: kIdOk gives 5,
  // kIdYes 7.
  const Case cases[] = {
      {1, kBoxTaskModal, kIdOk, 5},
      {2, kBoxIconHand, kIdOk, 5},
      {3, kBoxOkCancel, kIdCancel, 2},
      {4, kBoxRetryCancel, kIdRetry, 6},
      {6, kBoxYesNo, kIdNo, 4},
      {15, kBoxYesNo | kBoxIconQuestion, kIdYes, 7},
      {23, kBoxOkCancel | kBoxIconExclamation, kIdAbort, 1},
      {24, kBoxRetryCancel | kBoxIconExclamation, kIdIgnore, 3},
      {33, kBoxOkCancel | kBoxIconQuestion, kIdOk, 5},
  };
  for (const Case& c : cases) {
    RecordingHost host;
    hostfixture::gBoxResult = c.result;
    int32_t answer = 0;
    tava::AskUser("q", c.type, answer);
    // Event 0 is the killtimer call.
    EXPECT_EQ(gEvents[1], "box " + std::to_string(c.style) + " [CAP] q") << c.type;
    EXPECT_EQ(answer, c.answer) << c.type;
  }
  // The box result is a global that a new host does not reset, so later tests need it put back.
  hostfixture::gBoxResult = kIdOk;
}

TEST(MessageBoxes, UnknownTypeShowsNothingAndTypeFiveHoldsOnlyAnotherThread) {
  RecordingHost host;
  int32_t answer = 0;
  tava::AskUser("q", 7, answer);
  EXPECT_EQ(answer, tava::kAnswerOk);
  EXPECT_EQ(gEvents, (std::vector<std::string>{"killtimer 1", "settimer 1 1000"}));

  gEvents.clear();
  hostfixture::gBoxResult = kIdYes;
  tava::AskUser("hold", 5, answer);
  EXPECT_EQ(gEvents, (std::vector<std::string>{"killtimer 1", "suspend", "box 4 [CAP] hold", "resume",
                                               "settimer 1 1000"}));
  EXPECT_EQ(answer, tava::kAnswerYes);

  // This handle reports the calling thread's own id. Suspending that thread would freeze the one
  // that has to run the box, so suspend and resume must be missing below.
  HostThread own{&hostfixture::kOwnThreadOps};
  host.context.HostThreadHandle = &own;
  gEvents.clear();
  tava::AskUser("self", 5, answer);
  EXPECT_EQ(gEvents, (std::vector<std::string>{"killtimer 1", "box 4 [CAP] self", "settimer 1 1000"}));
  hostfixture::gBoxResult = kIdOk;
}

TEST(MessageBoxes, TimeABoxWasUpLeavesTheRunTime) {
  RecordingHost host;
  hostfixture::gNow = host.context.StartTime + 100;
  hostfixture::gBoxSeconds = 30;
  // The box moves the clock from start + 100 to start + 130; StartTime moves on by the same 30
  // seconds, which keeps the elapsed time at 100.
  tava::ShowMessage("wait", 2);
  hostfixture::gBoxSeconds = 0;
  int32_t h, m, s, total;
  tava::GetElapsedTime(h, m, s, total);
  EXPECT_EQ(total, 100);
  EXPECT_EQ(host.context.StartTime, hostfixture::gNow - 100);
}

// ------------------------------------------------------------ the stops

// A problem P in a temporary folder: .MAS of the standard geometry (records
// 1 .. 60), .NOD with 3 records and .ELE with 2, located and set up.
struct StopFixture {
  // The folder is declared first because stem is built from it, and so that it is destroyed last,
  // after the destructor body has closed the units.
  TempFolder folder;
  RecordingHost host;
  std::vector<std::string> arguments;
  std::string stem = folder / "P";

  explicit StopFixture(int32_t quiet = 0, int32_t storedLength = 0) {
    host.context.Batch = 1;
    host.SetStem(stem);
    testkit::StoreFileWriter mas(120, 60);
    for (int k = 1; k <= 60; ++k) mas.AddRecord(k);
    // This word comes back as Q77 in the summary. The quiet option and the stored log length sit
    // in the two words set next.
    mas.SetInt(4, 26, 77);
    mas.SetInt(3, 34, quiet);
    mas.SetInt(25, 19, storedLength);
    mas.Write(stem + ".MAS");
    WriteCounted(".NOD", 3);
    WriteCounted(".ELE", 2);
    Locate();
  }
  // The number of records matters, not their content: the summary prints it as N for .NOD and E
  // for .ELE.
  void WriteCounted(const char* ext, int records) {
    testkit::StoreFileWriter w(8, 10);
    for (int k = 1; k <= records; ++k) w.AddRecord(k);
    w.Write(stem + ext);
  }
  void Locate() {
    arguments = {"tava-host", "0", stem};
    tava::platform::SetHostArgumentsForTests(&arguments);
    tava::gUnits = tava::UnitTable{};
    tava::OpenUnit(0);
    tava::InitStoreFiles();
  }
  ~StopFixture() {
    tava::CloseUnit(0);
    tava::platform::SetHostArgumentsForTests(nullptr);
    tava::platform::SetFileServices(nullptr);
  }
  std::string Log() const { return hostfixture::ReadBytes(stem + ".LOG"); }
};

// Catalogue text 939 filled in, then the run time and CR LF. The time is zero because a new host
// starts at the current gNow.
const char kSummary[] = "N3 E2 Q77 T=00:00:00\r\n";

TEST(ErrorStop, TerminateRunShowsTheStopMessageAndWritesTheLog) {
  StopFixture p;
  EXPECT_EXIT(tava::TerminateRun(1), testing::ExitedWithCode(1), "");
  EXPECT_EQ(p.Log(), std::string("RUN STOPPED\r\n") + kSummary);
}

TEST(ErrorStop, QuietOptionStopsWithoutTheStopMessage) {
  StopFixture p(1);
  EXPECT_EXIT(tava::TerminateRun(1), testing::ExitedWithCode(1), "");
  EXPECT_EQ(p.Log(), kSummary);
}

TEST(ErrorStop, TerminateRunZeroClosesEveryUnitAndReturns) {
  StopFixture p;
  tava::OpenUnit(tava::kReportUnit);
  tava::WriteUnitLine(tava::kReportUnit, "kept", -1);
  // With 0 the call returns, so it runs in the test process itself; closing the report puts its
  // line on disk.
  tava::TerminateRun(0);
  EXPECT_EQ(tava::gUnits.ReportOpen, 0);
  EXPECT_EQ(hostfixture::ReadBytes(p.stem + ".OUT"), "kept\r\n");
}

TEST(ErrorStop, ExistingLogIsAppendedToWhenNoLengthIsStored) {
  StopFixture p(1);
  hostfixture::WriteBytes(p.stem + ".LOG", "OLD LINE\r\n");
  EXPECT_EXIT(tava::TerminateRun(1), testing::ExitedWithCode(1), "");
  EXPECT_EQ(p.Log(), std::string("OLD LINE\r\n") + kSummary);
}

TEST(ErrorStop, StoredLengthReplacesTheEndOfTheLogAndClampsToItsSize) {
  {
    // The last 60 bytes, 58 z and CR LF, are the old ending: they are cut and the new summary
    // follows the head.
    StopFixture p(1, 60);
    p.host.context.RunKind = 3;
    const std::string head = "stage one\r\n";
    hostfixture::WriteBytes(p.stem + ".LOG", head + std::string(58, 'z') + "\r\n");
    EXPECT_EXIT(tava::TerminateRun(1), testing::ExitedWithCode(1), "");
    EXPECT_EQ(p.Log(), head + kSummary);
  }
  {
    // The file has only 7 bytes, so a stored length of 1000 cuts all of it and no more.
    StopFixture p(1, 1000);
    p.host.context.RunKind = 3;
    hostfixture::WriteBytes(p.stem + ".LOG", "short\r\n");
    EXPECT_EXIT(tava::TerminateRun(1), testing::ExitedWithCode(1), "");
    EXPECT_EQ(p.Log(), kSummary);
  }
}

TEST(ErrorStop, StageRunKindStoresElapsedTimeAndLengthAndStartsAFreshLog) {
  StopFixture p;
  p.host.context.Batch = 0;
  p.host.context.RunKind = 8;
  // Starting from 0 shows that the stop itself brings the elapsed time up to 125.
  tava::LastElapsedSeconds = 0;
  hostfixture::WriteBytes(p.stem + ".LOG", "previous run\r\n");
  hostfixture::gNow = p.host.context.StartTime + 125;
  EXPECT_EXIT(tava::TerminateRun(1), testing::ExitedWithCode(1), "");
  EXPECT_EQ(p.Log(), "RUN STOPPED\r\nN3 E2 Q77 T=00:02:05\r\n");
  testkit::StoreFileReader mas(p.stem + ".MAS");
  EXPECT_EQ(mas.Int(25, 18), 125);
  // Eight characters of time, twelve of "N3 E2 Q77 T=" and a fixed five make 25.
  EXPECT_EQ(mas.Int(25, 19), 8 + 12 + 5);
  // Word 18 begins 17 * 4 = 68 bytes into its block.
  EXPECT_EQ(mas.WordAt(28LL * 512 + 68), 125);  // the standard geometry's fixed place
}

TEST(ErrorStop, MasWordsAreFoundThroughTheKeyIndex) {
  StopFixture p;
  p.host.context.RunKind = 2;
  testkit::StoreFileWriter mas(120, 60);  // only records 4 and 25, in data blocks 1 and 2
  mas.SetInt(4, 26, 5);
  mas.AddRecord(25);
  mas.Write(p.stem + ".MAS");
  // The .MAS file receives this value, while the log line works out its time from the clock, which
  // still stands at the start.
  tava::LastElapsedSeconds = 42;
  EXPECT_EXIT(tava::EndRunAndExit(), testing::ExitedWithCode(1), "");
  testkit::StoreFileReader after(p.stem + ".MAS");
  EXPECT_EQ(after.Int(25, 18), 42);
  EXPECT_EQ(after.Int(25, 19), 8 + 11 + 5);
  EXPECT_EQ(p.Log(), "N3 E2 Q5 T=00:00:00\r\n");

  testkit::StoreFileWriter without(120, 60);  // no record 25: nothing written
  without.AddRecord(4);
  without.Write(p.stem + ".MAS");
  const std::string before = hostfixture::ReadBytes(p.stem + ".MAS");
  EXPECT_EXIT(tava::EndRunAndExit(), testing::ExitedWithCode(1), "");
  EXPECT_EQ(hostfixture::ReadBytes(p.stem + ".MAS"), before);
}

// Each row: the batch flag and the model files left out; the stop releases
// the device context unless the run has no window, and a missing .NOD or
// .ELE counts 0 in the summary.
TEST(ErrorStop, ReleasesTheDeviceContextAndCountsMissingFilesAsZero) {
  struct Case {
    int32_t Batch;
    std::vector<const char*> Missing;
    bool Released;
    const char* Summary;
  };
  const Case cases[] = {
      {0, {}, true, "N3 E2 Q77 T=00:00:00\r\n"},
      {1, {}, false, "N3 E2 Q77 T=00:00:00\r\n"},
      {0, {".NOD"}, true, "N0 E2 Q77 T=00:00:00\r\n"},
      {1, {".ELE"}, false, "N3 E0 Q77 T=00:00:00\r\n"},
      {1, {".NOD", ".ELE"}, false, "N0 E0 Q77 T=00:00:00\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("batch " + std::to_string(c.Batch) + ", " + std::to_string(c.Missing.size()) + " missing");
    StopFixture p;
    p.host.context.Batch = c.Batch;
    // The files go after the fixture has set up, so a 0 shows that the summary looks at the disk
    // during the stop.
    for (const char* ext : c.Missing) std::filesystem::remove(p.stem + ext);
    tava::LastElapsedSeconds = 0;
    const auto released = testing::HasSubstr("DEVICE CONTEXT RELEASED");
    auto stop = [] {
      // Set inside the exit statement, the flag changes only in the child and needs no reset here.
      hostfixture::gReleaseToStderr = true;
      tava::EndRunAndExit();
    };
    if (c.Released) {
      EXPECT_EXIT(stop(), testing::ExitedWithCode(1), released);
    } else {
      EXPECT_EXIT(stop(), testing::ExitedWithCode(1), testing::Not(released));
    }
    EXPECT_EQ(p.Log(), c.Summary);
  }
}

// An empty stem names the run log and the files of the summary by their
// extensions alone, in the working folder.
TEST(ErrorStop, EmptyStemWritesTheLogInTheWorkingFolder) {
  StopFixture p;
  // With an empty stem the options file is plain .MAS, which supplies Q77; no bare .NOD or .ELE
  // exists, hence N0 E0.
  std::filesystem::copy_file(p.stem + ".MAS", p.folder / ".MAS");
  p.host.context.PathStemLength = 0;
  p.host.context.PathStem[0] = '\0';
  EXPECT_EXIT(tava::EndRunAndExit(), testing::ExitedWithCode(1), "");
  EXPECT_EQ(hostfixture::ReadBytes(p.folder / ".LOG"), "N0 E0 Q77 T=00:00:00\r\n");
  EXPECT_FALSE(std::filesystem::exists(p.stem + ".LOG"));
}

TEST(ErrorStop, StemThatCannotNameAFileWritesNoLog) {
  StopFixture p;
  p.host.context.PathStemLength = 300;
  EXPECT_EXIT(tava::EndRunAndExit(), testing::ExitedWithCode(1), "");
  for (const auto& entry : std::filesystem::directory_iterator(p.folder.path))
    EXPECT_NE(entry.path().extension(), ".LOG") << entry.path();
}

TEST(ErrorStop, FileFailureNamesTheFile) {
  StopFixture p;
  // Only the last part of the path reaches the message, and no RUN STOPPED line follows.
  EXPECT_EXIT(tava::StopOnFileFailure("/some/where/beam.OUT"), testing::ExitedWithCode(1), "");
  EXPECT_EQ(p.Log(), std::string("CANNOT WRITE beam.OUT\r\n") + kSummary);
}

TEST(ErrorStop, WriteFailingWhileTheStopClosesFilesStillEndsWithTheLog) {
  StopFixture p;
  // The failing layer must be in place before the report opens, because it remembers each handle's
  // path at opening and looks it up at the write. The line stays buffered, so the failure comes
  // only when the child closes the report.
  tava::platform::SetFileServices(&hostfixture::FailingFiles());
  hostfixture::gFailingSuffix = ".OUT";
  tava::OpenUnit(tava::kReportUnit);
  tava::WriteUnitLine(tava::kReportUnit, "lost", -1);
  // The files closed after the failing report still get their data.
  tava::OpenUnit(tava::kIdaUnit);
  const int32_t word = 31;
  tava::WriteUnitRecord(tava::kIdaUnit, &word, 4);
  // WriteStoreInt counts words from 0 and the reader from 1, so word 5 here is read back as 6.
  tava::WriteStoreInt(tava::kStoreMAS, 10, 5, 99);
  EXPECT_EXIT(tava::TerminateRun(1), testing::ExitedWithCode(1), "");
  EXPECT_EQ(p.Log(), std::string("CANNOT WRITE P.OUT\r\n") + kSummary);
  // A record is framed by its byte length before and after the data.
  const int32_t framed[3] = {4, 31, 4};
  EXPECT_EQ(hostfixture::ReadBytes(p.stem + ".IDA"), std::string(reinterpret_cast<const char*>(framed), 12));
  EXPECT_EQ(testkit::StoreFileReader(p.stem + ".MAS").Int(10, 6), 99);
  // StopFixture does not clear the suffix. The parent still holds the unwritten report line, and a
  // write of it at the closing in the destructor would otherwise fail too.
  hostfixture::gFailingSuffix.clear();
}

TEST(ErrorStop, AllocationFailureStopsTheRun) {
  StopFixture p;
  // The first line is fixed text, not from the fixture's catalogue; the argument does not appear
  // in the log, and the usual stop message follows.
  EXPECT_EXIT(tava::AllocationFailed("test"), testing::ExitedWithCode(1), "");
  EXPECT_EQ(p.Log(), std::string("Unable to allocate memory\r\nRUN STOPPED\r\n") + kSummary);
}

}  // namespace
