// Host bridge: the module's entry (ModuleMain, the body of DLL_MAIN), the text
// grid writer, the scroll-back, the run clock and the local date and time.
// Host-bridge layer: reaches the host only through the platform seam and the
// records of the current entry; calls RunPreprocessor and the catalogue.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "host/host.h"
#include "platform/platform.h"
#include "run/parallel.h"
#include "run/run.h"

namespace tava {
namespace {

constexpr uint32_t kColourValues[kColourCount] = {
    0xC0C0C0,  // 0 light grey: the grid background, used to erase
    0x000000,  // 1 black
    0xFF0000,  // 2 blue
    0x0000FF,  // 3 red
    0xFFFFFF,  // 4 white
    0xFFFF00,  // 5 cyan
    0x8000FF,  // 6 rose
    0x004080,  // 7 brown
    0x000000,  // 8 black
    0x008000,  // 9 dark green
    0xFF00FF,  // 10 magenta
    0x808040,  // 11 dark teal
    0xFF8080,  // 12 light blue
};
constexpr uint32_t kClockTimerId = 1;
constexpr uint32_t kClockTimerMilliseconds = 1000;
constexpr int32_t kMaxGridRows = 25;
// The longest line the scroll-back takes (a formatted message without its NUL).
constexpr int32_t kMaxScrollBackLine = kMessageBufferSize - 1;
constexpr int32_t kClockHoursCap = 9999;

// Used when the host passes no RunArguments record.
RunArguments g_no_arguments{};

bool DrawingSuppressed(const HostContext& c) {
  int32_t suppress = SavedRunArguments ? SavedRunArguments->SuppressDrawing : 0;
  return static_cast<int64_t>(c.Batch) + suppress >= 1;
}

bool ValidColour(int32_t code) { return code >= 0 && code < kColourCount; }

// Erases the old characters of cells c .. last with the background colour.
void EraseOldText(HostContext& c, int32_t cell, int32_t last, int32_t y) {
  platform::SetBackColour(c.DeviceContext, ColourTable[0]);
  platform::SetTextColour(c.DeviceContext, ColourTable[0]);
  platform::DrawText(c.DeviceContext, c.CellX[cell], y, c.CellChars + cell, last - cell + 1);
  c.CurrentTextColour = 0;
  c.CurrentBackColour = 0;
}

// Elapsed whole seconds since StartTime, kept within 0 .. int32 max.
int32_t ElapsedSeconds() {
  if (SavedHostContext == nullptr) return 0;
  int64_t total = platform::WallSeconds() - SavedHostContext->StartTime;
  return static_cast<int32_t>(std::clamp<int64_t>(total, 0, INT32_MAX));
}

// Whether the scroll-back's count and line lengths can be trusted; fills the
// byte offset where the next line goes.
bool ScrollBackIsSound(const HostContext& c, int32_t& end) {
  end = 0;
  if (c.ScrollBackCount < 0 || c.ScrollBackCount > c.Rows + 1) return false;
  for (int32_t i = 0; i < c.ScrollBackCount; ++i) {
    int32_t n = c.ScrollBackLengths[i];
    if (n < 0 || n > kMaxScrollBackLine) return false;
    end += n + 1;
  }
  return true;
}

// ClockText := hours (at least digits wide), minutes and seconds; at most 10
// characters since hours stay below 10000.
int32_t SetClockText(int32_t h, int32_t m, int32_t s, int32_t digits) {
  char text[48];
  const int n = std::snprintf(text, sizeof(text), "%0*d:%02d:%02d", static_cast<int>(digits), h, m, s);
  const int32_t length = std::clamp(n, 0, static_cast<int>(sizeof(ClockText)) - 1);
  std::memcpy(ClockText, text, static_cast<size_t>(length));
  ClockText[length] = '\0';
  return length;
}

}  // namespace

void EnterModule(HostContext* context, RunArguments* arguments) {
  SavedHostContext = context;
  SavedRunArguments = arguments ? arguments : &g_no_arguments;
  std::copy(std::begin(kColourValues), std::end(kColourValues), ColourTable);
  std::fill(std::begin(CharacterWidths), std::end(CharacterWidths), 0);
  if (context != nullptr) {
    platform::GetCharWidths(context->DeviceContext, 0, 255, CharacterWidths);
    platform::SetHostTimer(context->Window, kClockTimerId, kClockTimerMilliseconds);
  }
}

int32_t ModuleMain(HostContext* context, RunArguments* arguments, int32_t) {
  EnterModule(context, arguments);
  RunPreprocessor(*SavedRunArguments);
  EndWorkerThreads();
  return 1;
}

void DrawTextCells(char* text, int32_t length, int32_t row, int32_t column, int32_t textColour,
                   int32_t backColour) {
  HostContext* ctx = SavedHostContext;
  if (ctx == nullptr || text == nullptr || DrawingSuppressed(*ctx)) return;
  HostContext& c = *ctx;
  const int32_t rows = std::min(c.Rows, kMaxGridRows);
  if (c.CellChars == nullptr || c.CellX == nullptr || c.CellTextColours == nullptr ||
      c.CellBackColours == nullptr || c.Columns <= 0 || rows <= 0)
    return;
  if (row < 1 || row > rows || column < 1 || column > c.Columns || length <= 0) return;
  if (!ValidColour(textColour) || !ValidColour(backColour)) return;

  const int32_t g = c.Columns * (row - 1) + (column - 1);
  // A run may go on into the next rows, but never past the last cell.
  length = std::min(length, rows * c.Columns - g);
  const int32_t last = g + length - 1;
  const int32_t y = c.LineHeight * (row - 1);

  c.CellX[g] = static_cast<int16_t>(c.CharWidth * (column - 1));
  if (text[0] == '\t') {
    text[0] = ' ';
    c.CellX[g] = static_cast<int16_t>(c.CellX[g] + 9 * c.CharWidth);
  }
  bool erased = false;
  for (int32_t i = 0; i < length; ++i) {
    const int32_t cell = g + i;
    if (!erased && c.CellChars[cell] != ' ') {
      EraseOldText(c, cell, last, y);
      erased = true;
    }
    const unsigned char ch = static_cast<unsigned char>(text[i]);
    c.CellChars[cell] = static_cast<char>(ch);
    c.CellX[cell + 1] = static_cast<int16_t>(c.CellX[cell] + CharacterWidths[ch]);
    c.CellTextColours[cell] = static_cast<int16_t>(textColour);
    c.CellBackColours[cell] = static_cast<int16_t>(backColour);
  }
  if (backColour != c.CurrentBackColour) {
    c.CurrentBackColour = static_cast<int16_t>(backColour);
    platform::SetBackColour(c.DeviceContext, ColourTable[backColour]);
  }
  if (textColour != c.CurrentTextColour) {
    c.CurrentTextColour = static_cast<int16_t>(textColour);
    platform::SetTextColour(c.DeviceContext, ColourTable[textColour]);
  }
  c.RowFirstChanged[row - 1] = static_cast<int16_t>(std::min<int32_t>(c.RowFirstChanged[row - 1], column));
  c.RowLastChanged[row - 1] =
      static_cast<int16_t>(std::max<int32_t>(c.RowLastChanged[row - 1], column + length - 1));
  platform::DrawText(c.DeviceContext, c.CellX[g], y, text, length);
  platform::SendHostMessage(c.Window, kGridChangedMessage, 0, 0);
}

void AppendScrollBack(const char* text) {
  HostContext* ctx = SavedHostContext;
  if (ctx == nullptr || text == nullptr) return;
  HostContext& c = *ctx;
  if (c.ScrollBackText == nullptr || c.ScrollBackLengths == nullptr || c.Rows < 0 || c.Rows > kMaxGridRows)
    return;
  int32_t end = 0;
  if (!ScrollBackIsSound(c, end)) {
    // Counts that do not fit the host's buffers: start the scroll-back afresh.
    c.ScrollBackCount = 0;
    end = 0;
  }
  if (c.ScrollBackCount > c.Rows) {
    const int32_t drop = c.ScrollBackLengths[0] + 1;
    std::memmove(c.ScrollBackText, c.ScrollBackText + drop, static_cast<size_t>(end - drop));
    std::memmove(c.ScrollBackLengths, c.ScrollBackLengths + 1, sizeof(int32_t) * static_cast<size_t>(c.Rows));
    c.ScrollBackCount -= 1;
    end -= drop;
  }
  const int32_t n = static_cast<int32_t>(strnlen(text, kMaxScrollBackLine));
  c.ScrollBackLengths[c.ScrollBackCount] = n;
  c.ScrollBackCount += 1;
  std::memcpy(c.ScrollBackText + end, text, static_cast<size_t>(n));
  c.ScrollBackText[end + n] = '\n';
  c.ScrollBackText[end + n + 1] = '\0';
}

void GetElapsedTime(int32_t& hours, int32_t& minutes, int32_t& seconds, int32_t& total) {
  total = ElapsedSeconds();
  seconds = total % 60;
  minutes = (total / 60) % 60;
  hours = total / 3600;
}

void ShowElapsedClock() {
  HostContext* ctx = SavedHostContext;
  if (ctx == nullptr || ctx->Batch == 1) return;
  const int32_t s = ElapsedSeconds();
  if (s == LastElapsedSeconds) return;
  LastElapsedSeconds = s;
  const int32_t h = std::min(s / 3600, kClockHoursCap);
  const int32_t m = (s / 60) % 60;
  const int32_t sec = s % 60;
  const int32_t columns = ctx->Columns;
  const int32_t row = ctx->Rows - 1;
  if (ctx->RunKind == 8) {
    SetClockText(h, m, sec, 2);
    DrawTextCells(ClockText, 8, row, columns - 8, 1, 0);
    return;
  }
  if (ClockLabelShown == 0) {
    ClockLabelShown = 1;
    char label[kMessageBufferSize];
    int32_t length = 0;
    FormatCatalogueMessageByValue(kClockLabelMessage, nullptr, 0, length, label);
    DrawTextCells(label, length, row, columns - 25, 1, 0);
  }
  // The clock always ends at column Columns - 4.
  const int32_t digits = h < 100 ? 2 : h < 1000 ? 3 : 4;
  const int32_t length = SetClockText(h, m, sec, digits);
  DrawTextCells(ClockText, length, row, columns - 3 - length, 1, 0);
}

void GetLocalDate(int16_t& year, int16_t& month, int16_t& day) {
  platform::LocalDateTime now = platform::LocalNow();
  year = static_cast<int16_t>(now.year);
  month = static_cast<int16_t>(now.month);
  day = static_cast<int16_t>(now.day);
}

void GetLocalTimeOfDay(int16_t& hour, int16_t& minute, int16_t& second, int16_t& hundredths) {
  platform::LocalDateTime now = platform::LocalNow();
  hour = static_cast<int16_t>(now.hour);
  minute = static_cast<int16_t>(now.minute);
  second = static_cast<int16_t>(now.second);
  hundredths = 0;
}

}  // namespace tava
