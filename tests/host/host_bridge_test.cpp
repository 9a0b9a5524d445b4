// The host bridge against a recording host: the entry's tables and timer, the
// text grid writer, the scroll-back, the run clock and the local date.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/host.h"
#include "host/host_fixture.h"

using hostfixture::gEvents;
using hostfixture::RecordingHost;

namespace {

const std::string kGrey = "bk " + std::to_string(0xC0C0C0);
const std::string kSend = "send " + std::to_string(kGridChangedMessage);

// DrawTextCells takes a writable buffer and may change it, so the text is copied first; the tab
// test calls it directly to see that change.
void Draw(const std::string& text, int32_t row, int32_t column, int32_t fg = 1, int32_t bg = 0) {
  std::string buffer = text;
  tava::DrawTextCells(buffer.data(), static_cast<int32_t>(buffer.size()), row, column, fg, bg);
}

TEST(HostEntry, FillsColoursWidthsAndStartsTheClockTimer) {
  RecordingHost host;
  // The constructor has already entered the module but then cleared the events; entering again
  // records the timer call.
  tava::EnterModule(&host.context, &host.arguments);
  const uint32_t expected[13] = {0xC0C0C0, 0x000000, 0xFF0000, 0x0000FF, 0xFFFFFF, 0xFFFF00, 0x8000FF,
                                 0x004080, 0x000000, 0x008000, 0xFF00FF, 0x808040, 0xFF8080};
  for (int i = 0; i < 13; ++i) EXPECT_EQ(tava::ColourTable[i], expected[i]) << "colour " << i;
  EXPECT_EQ(tava::CharacterWidths['A'], 7);
  EXPECT_EQ(tava::CharacterWidths[200], 11);
  EXPECT_EQ(gEvents, std::vector<std::string>{"settimer 1 1000"});
  EXPECT_EQ(tava::SavedHostContext, &host.context);
}

TEST(DrawTextCells, DrawsOverBlankCellsAndTouchesColoursOnlyOnChange) {
  RecordingHost host;
  Draw("AB", 2, 3);
  // Both current colours start at -1, so the first draw sets both. Column 3 starts at 2 * 7 = 14
  // and row 2 at 1 * 10 = 10.
  EXPECT_EQ(gEvents, (std::vector<std::string>{kGrey, "fg 0", "text 14,10 'AB'", kSend}));
  EXPECT_EQ(host.Row(2).substr(0, 6), "  AB  ");
  EXPECT_EQ(host.cellX[40 + 2], 14);
  EXPECT_EQ(host.cellX[40 + 4], 28);
  EXPECT_EQ(host.textColours[42], 1);
  EXPECT_EQ(host.context.RowFirstChanged[1], 3);
  EXPECT_EQ(host.context.RowLastChanged[1], 4);
  gEvents.clear();
  Draw("CD", 3, 1);
  EXPECT_EQ(gEvents, (std::vector<std::string>{"text 0,20 'CD'", kSend}));
}

TEST(DrawTextCells, ErasesOldTextOnceFromTheFirstNonBlankCell) {
  RecordingHost host;
  std::copy_n("  XYZ", 5, host.cells.begin());
  Draw("abcd", 1, 1);
  // The old "XY" under the run's cells 3 and 4 is drawn in grey first; the
  // erase leaves both current colours at 0, so only the text colour changes.
  EXPECT_EQ(gEvents, (std::vector<std::string>{kGrey, "fg " + std::to_string(0xC0C0C0), "text 14,0 'XY'", "fg 0",
                                               "text 0,0 'abcd'", kSend}));
  EXPECT_EQ(host.Row(1).substr(0, 6), "abcdZ ");
}

TEST(DrawTextCells, LeadingTabMovesTheRunNineColumnsAndBecomesBlank) {
  RecordingHost host;
  std::string text = "\tQ";
  tava::DrawTextCells(text.data(), 2, 1, 2, 1, 0);
  EXPECT_EQ(text, " Q");
  // Column 2 would start at 7; the tab adds nine widths of 7, giving 70.
  EXPECT_EQ(host.cellX[1], 7 + 9 * 7);
  EXPECT_EQ(gEvents[2], "text 70,0 ' Q'");
}

TEST(DrawTextCells, HighCharacterCodesTakeTheirOwnWidths) {
  RecordingHost host;
  // The literal is split because a hex escape takes every hex digit that follows, and A is one.
  Draw("\xC8\xC8" "A", 1, 1);
  EXPECT_EQ(host.cellX[1], 11);
  EXPECT_EQ(host.cellX[2], 22);
  EXPECT_EQ(host.cellX[3], 29);
}

TEST(DrawTextCells, DrawsNothingWhenSuppressedOrOutsideTheGrid) {
  struct Case {
    int32_t batch, suppress, row, column;
  };
  const Case cases[] = {{1, 0, 1, 1}, {0, 1, 1, 1}, {0, 0, 0, 1}, {0, 0, 7, 1}, {0, 0, 1, 0}, {0, 0, 1, 41}};
  for (const Case& c : cases) {
    RecordingHost host;
    host.context.Batch = c.batch;
    host.arguments.SuppressDrawing = c.suppress;
    Draw("ZZ", c.row, c.column);
    EXPECT_TRUE(gEvents.empty()) << c.row << "," << c.column;
    EXPECT_EQ(std::string(host.cells.begin(), host.cells.end()), std::string(240, ' '));
  }
}

TEST(DrawTextCells, RunGoesOnIntoTheNextRowButStopsAtTheLastCell) {
  RecordingHost host;
  Draw("WXYZ", 1, 39);
  EXPECT_EQ(host.Row(1).substr(38), "WX");
  EXPECT_EQ(host.Row(2).substr(0, 2), "YZ");
  gEvents.clear();
  Draw("12345", 6, 39);
  EXPECT_EQ(host.Row(6).substr(38), "12");
  EXPECT_EQ(gEvents.back(), kSend);
  // The text comes just before the closing send: column 39 is at 38 * 7 = 266, row 6 at 5 * 10 =
  // 50, and 345 is dropped.
  EXPECT_EQ(gEvents[gEvents.size() - 2], "text 266,50 '12'");
}

TEST(ScrollBack, KeepsRowsPlusOneLinesDroppingTheOldest) {
  // Three rows make room for four lines, so the fifth pushes out line1.
  RecordingHost host(3, 40);
  for (const char* line : {"line1", "line2", "line3", "line4", "line5"}) tava::AppendScrollBack(line);
  EXPECT_EQ(host.ScrollBack(), "line2\nline3\nline4\nline5\n");
  EXPECT_EQ(host.context.ScrollBackCount, 4);
  EXPECT_EQ(host.scrollLengths, (std::vector<int32_t>{5, 5, 5, 5}));
}

TEST(ScrollBack, UntrustworthyCountStartsAfreshAndLongLinesAreCut) {
  RecordingHost host(3, 40);
  // Only four lines fit here, so a count of 99 is disregarded and the next line becomes the first.
  host.context.ScrollBackCount = 99;
  tava::AppendScrollBack("fresh");
  EXPECT_EQ(host.ScrollBack(), "fresh\n");
  EXPECT_EQ(host.context.ScrollBackCount, 1);
  std::string longLine(1000, 'x');
  tava::AppendScrollBack(longLine.c_str());
  EXPECT_EQ(host.scrollLengths[1], tava::kMessageBufferSize - 1);
}

TEST(RunClock, ElapsedTimeSplitsWholeSeconds) {
  RecordingHost host;
  hostfixture::gNow = host.context.StartTime + 3599;
  int32_t h = -1, m = -1, s = -1, total = -1;
  tava::GetElapsedTime(h, m, s, total);
  EXPECT_EQ((std::vector<int32_t>{h, m, s, total}), (std::vector<int32_t>{0, 59, 59, 3599}));
}

TEST(RunClock, FormsAndColumnsByHoursAndRunKind) {
  struct Case {
    int64_t elapsed;
    int32_t runKind;
    const char* text;
    int32_t column;  // in a grid of 40 columns
  };
  // The text ends in column 36, or 39 for run kind 8, so its start moves left as the hours grow:
  // 36 - 9 + 1 = 28 for 100:00:00. In 40000000 seconds there are 11111 hours, held to 9999, while
  // the remaining 400 seconds still give 06:40. A time before the start shows as zero.
  const Case cases[] = {
      {3599, 0, "00:59:59", 29},         {360000, 0, "100:00:00", 28}, {3600000, 0, "1000:00:00", 27},
      {40000000, 0, "9999:06:40", 27},    {3599, 8, "00:59:59", 32},    {-50, 0, "00:00:00", 29},
  };
  for (const Case& c : cases) {
    RecordingHost host;
    host.context.RunKind = c.runKind;
    tava::ClockLabelShown = 0;
    tava::LastElapsedSeconds = -1;
    hostfixture::gNow = host.context.StartTime + c.elapsed;
    tava::ShowElapsedClock();
    EXPECT_STREQ(tava::ClockText, c.text);
    const std::string row = host.Row(5);
    EXPECT_EQ(row.substr(static_cast<size_t>(c.column - 1), std::string(c.text).size()), c.text) << c.text;
    // Both sides are booleans: the label is absent exactly when the run kind is 8.
    EXPECT_EQ(row.find("Elapsed:") == std::string::npos, c.runKind == 8) << row;
  }
}

TEST(RunClock, LabelDrawnOnceAndNothingInBatch) {
  RecordingHost host;
  tava::ClockLabelShown = 0;
  tava::LastElapsedSeconds = -1;
  hostfixture::gNow = host.context.StartTime + 5;
  tava::ShowElapsedClock();
  hostfixture::gNow += 1;
  tava::ShowElapsedClock();
  int labels = 0;
  for (const auto& e : gEvents) labels += e.find("'Elapsed:'") != std::string::npos;
  EXPECT_EQ(labels, 1);
  EXPECT_STREQ(tava::ClockText, "00:00:06");

  // This second host replaces the first as saved context and takes the current gNow as its start,
  // so 100 seconds later a refreshed text would read 00:01:40.
  RecordingHost batch;
  batch.context.Batch = 1;
  std::snprintf(tava::ClockText, sizeof(tava::ClockText), "00:00:00");
  hostfixture::gNow += 100;
  tava::ShowElapsedClock();
  EXPECT_TRUE(gEvents.empty());
  EXPECT_STREQ(tava::ClockText, "00:00:00");
}

TEST(LocalTime, DateAndTimeOfDayFromTheClock) {
  RecordingHost host;
  int16_t y, mo, d, h, mi, s, hs;
  tava::GetLocalDate(y, mo, d);
  tava::GetLocalTimeOfDay(h, mi, s, hs);
  EXPECT_EQ((std::vector<int16_t>{y, mo, d, h, mi, s, hs}), (std::vector<int16_t>{2024, 2, 29, 23, 58, 7, 0}));
}

}  // namespace
