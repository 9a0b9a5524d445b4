// Messages, run log and error stop: the catalogue formatter, message boxes and
// questions, TerminateRun and EndRunAndExit with the run log (.LOG) and the
// raw write-back of the elapsed time into .MAS. Host-bridge layer: calls the
// platform seam, the scroll-back and clock of host_bridge.cpp, and the units
// and record store only through store.h (its .MAS fields named in
// run/run_options.h).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "host/host.h"
#include "platform/platform.h"
#include "run/parallel.h"
#include "run/run_options.h"
#include "store/store.h"

namespace tava {
namespace {

constexpr int32_t kTemplateSize = 1024;  // MessageTemplate: 1023 characters and a NUL
constexpr int32_t kOutputLimit = kMessageBufferSize - 1;
constexpr uint32_t kClockTimerId = 1;
constexpr uint32_t kClockTimerMilliseconds = 1000;
constexpr int32_t kPathLimit = 251;  // longest stem that still takes an extension

// The stored field of a .MAS field on disk: the store keeps field f of the
// callers' numbering in word f + 1, after the key.
constexpr int32_t StoredField(MasIntField f) { return f.Field + 1; }
constexpr int32_t kLargestStoreBlock = 12288;

// Where the error stop stands, so that a failure inside the stop itself (a
// write that fails while the files are closed) does not start it again. A
// failure while the stop closes the files leaves the files behind the failed
// one open: they are closed once more (kClosingRest) before the log.
enum StopStage { kNotStopping = 0, kClosingFiles = 1, kClosingRest = 2, kWritingLog = 3 };
StopStage g_stop_stage = kNotStopping;

struct BoxStyle {
  int32_t type;
  uint32_t style;
};
constexpr BoxStyle kBoxStyles[] = {
    {kBoxTypeOk, kBoxTaskModal},
    {kBoxTypeError, kBoxIconHand},
    {kBoxTypeOkCancel, kBoxOkCancel},
    {kBoxTypeRetryCancel, kBoxRetryCancel},
    {kBoxTypeYesNoSuspend, kBoxYesNo},
    {kBoxTypeYesNo, kBoxYesNo},
    {kBoxTypeYesNoQuestion, kBoxYesNo | kBoxIconQuestion},
    {kBoxTypeOkCancelExclamation, kBoxOkCancel | kBoxIconExclamation},
    {kBoxTypeRetryCancelExclamation, kBoxRetryCancel | kBoxIconExclamation},
    {kBoxTypeOkCancelQuestion, kBoxOkCancel | kBoxIconQuestion},
};
struct AnswerOfResult {
  int32_t result;
  int32_t answer;
};
constexpr AnswerOfResult kAnswers[] = {
    {kIdAbort, kAnswerAbort}, {kIdCancel, kAnswerCancel}, {kIdIgnore, kAnswerIgnore}, {kIdNo, kAnswerNo},
    {kIdOk, kAnswerOk},       {kIdRetry, kAnswerRetry},   {kIdYes, kAnswerYes},
};

// The output of the formatter: at most kOutputLimit characters and a NUL.
class MessageOutput {
 public:
  explicit MessageOutput(char* buffer) : buffer_(buffer) {}
  void Put(char c) {
    if (length_ < kOutputLimit) buffer_[length_++] = c;
  }
  void Put(const char* text) {
    for (; *text != '\0'; ++text) Put(*text);
  }
  int32_t Finish() {
    buffer_[length_] = '\0';
    return length_;
  }

 private:
  char* buffer_;
  int32_t length_ = 0;
};

// An argument truncated toward zero and held within the int32 range.
int32_t TruncatedArgument(float value) {
  double v = static_cast<double>(value);
  if (std::isnan(v)) return 0;
  return static_cast<int32_t>(std::clamp(std::trunc(v), -2147483648.0, 2147483647.0));
}

void PutNumber(MessageOutput& out, const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof(text), format, value);
  out.Put(text);
}

// Expands one "%" item; k is the next argument.
void ExpandPlaceholder(char item, const float* arguments, int32_t count, int32_t& k, MessageOutput& out) {
  switch (item) {
    case '%':
      out.Put('%');
      return;
    case 'd':
      if (k < count) {
        char text[16];
        std::snprintf(text, sizeof(text), "%d", TruncatedArgument(arguments[k]));
        out.Put(text);
        ++k;
      }
      return;
    case 'f':
      if (k < count) PutNumber(out, "%f", arguments[k++]);
      return;
    case 'g':
      if (k < count) PutNumber(out, "%g", arguments[k++]);
      return;
    case 'c':
      if (k < count) {
        int32_t code = TruncatedArgument(arguments[k++]);
        if (code >= 1 && code <= 255) out.Put(static_cast<char>(code));
      }
      return;
    case 's':
      while (k < count && arguments[k] != 0.0f) {
        int32_t code = TruncatedArgument(arguments[k++]);
        if (code >= 1 && code <= 255) out.Put(static_cast<char>(code));
      }
      if (k < count) ++k;  // the 0.0 that ends the string
      return;
    default:
      return;  // an unknown item prints nothing
  }
}

// The box caption as a NUL-terminated copy of the host's field.
std::string CaptionOf(const HostContext& c) { return std::string(c.Caption, strnlen(c.Caption, sizeof(c.Caption))); }

// Shows one box on the host's window with timer 1 stopped around it; the
// seconds it was up move StartTime on, so that they leave the run time.
int32_t ShowTimedBox(const char* text, uint32_t style, bool show, bool holdThread) {
  HostContext& c = *SavedHostContext;
  const int64_t before = platform::WallSeconds();
  platform::KillHostTimer(c.Window, kClockTimerId);
  int32_t result = 0;
  if (show) {
    const bool hold = holdThread && platform::IsOtherThread(c.HostThreadHandle);
    if (hold) platform::SuspendHostThread(c.HostThreadHandle);
    result = platform::ShowHostMessageBox(c.Window, text, CaptionOf(c).c_str(), style);
    if (hold) platform::ResumeHostThread(c.HostThreadHandle);
  }
  const int64_t up = platform::WallSeconds() - before;
  if (up > 0) c.StartTime += up;
  platform::SetHostTimer(c.Window, kClockTimerId, kClockTimerMilliseconds);
  return result;
}

// ------------------------------------------------------------- run log

// PathStem with an extension, in a module buffer; false when the stem cannot
// name a file.
bool StemPath(const HostContext& c, const char* ext, std::string& path) {
  // An empty stem names the file by its extension alone, in the working
  // folder; a length outside the stem's buffer names nothing.
  if (c.PathStemLength < 0 || c.PathStemLength > kPathLimit) return false;
  path.assign(c.PathStem, static_cast<size_t>(c.PathStemLength));
  if (path.find('\0') != std::string::npos) return false;
  path += ext;
  return true;
}

int32_t RecordCountOf(const HostContext& c, const char* ext, int32_t FileHeaderSummary::*word) {
  FileHeaderSummary summary{};
  std::string path;
  if (!StemPath(c, ext, path)) return 0;
  std::snprintf(summary.Path, sizeof(summary.Path), "%s", path.c_str());
  ReadFileHeaderSummary(summary);
  return summary.*word;
}

int32_t ReadWord(platform::FileHandle file, int64_t offset) {
  int32_t w = 0;
  if (platform::ReadFileAt(file, &w, 4, offset) != 4) return 0;
  return w;
}

int64_t CeilDiv(int64_t a, int64_t b) { return (a + b - 1) / b; }

// Byte offset of stored field f of record key in an open .MAS, found through
// its key index; -1 when the file's geometry is unsound or the record absent.
int64_t MasFieldOffset(platform::FileHandle file, int32_t key, int32_t field) {
  const int64_t s = ReadWord(file, 0), capacity = ReadWord(file, 4), fields = ReadWord(file, 8);
  if (s < 128 || s > kLargestStoreBlock || s % 4 != 0) return -1;
  if (capacity < key || fields < field || 4LL * field > s) return -1;
  const int64_t firstIndexBlock = CeilDiv(8 * fields, s) + 2;
  const int64_t firstDataBlock = firstIndexBlock + CeilDiv(capacity, s / 4);
  const int64_t block = ReadWord(file, (firstIndexBlock - 1) * s + 4LL * (key - 1));
  if (block < 1) return -1;
  const int64_t recordByte = (firstDataBlock + block - 2) * s;
  const int64_t offset = recordByte + 4LL * (field - 1);
  if (offset + 4 > platform::FileSize(file)) return -1;
  // A block that holds another record's key is a damaged .MAS: not touched.
  if (ReadWord(file, recordByte) != key) return -1;
  return offset;
}

// The CR LF form of a text written in text mode.
void AppendTextMode(std::string& out, const char* text, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    if (text[i] == '\n') out += '\r';
    out += text[i];
  }
}

// The host's scroll-back lines, each ended by a newline.
void AppendScrollBackLines(const HostContext& c, std::string& out) {
  if (c.ScrollBackText == nullptr || c.ScrollBackLengths == nullptr) return;
  if (c.ScrollBackCount <= 0 || c.ScrollBackCount > c.Rows + 1) return;
  int64_t at = 0;
  for (int32_t i = 0; i < c.ScrollBackCount; ++i) {
    int32_t n = c.ScrollBackLengths[i];
    if (n < 0 || n >= kMessageBufferSize) return;
    AppendTextMode(out, c.ScrollBackText + at, static_cast<size_t>(n));
    out += "\r\n";
    at += n + 1;
  }
}

// Opens .MAS raw, builds the summary and stores or reads the summary length L
// as the run kind asks. Returns L for the positioning of the log (0: append).
int32_t SummaryAndWriteBack(const HostContext& c, std::string& summary) {
  const int32_t nodes = RecordCountOf(c, ".NOD", &FileHeaderSummary::RecordCount);
  const int32_t elements = RecordCountOf(c, ".ELE", &FileHeaderSummary::RecordCount);
  std::string masPath;
  if (!StemPath(c, ".MAS", masPath)) return 0;
  platform::FileHandle mas = platform::OpenExistingFile(masPath.c_str());
  if (mas == platform::kNoFile) return 0;
  int32_t equations = 0;
  int64_t at = MasFieldOffset(mas, kReportedEquationCount.Record, StoredField(kReportedEquationCount));
  if (at >= 0) equations = ReadWord(mas, at);
  const float arguments[3] = {static_cast<float>(nodes), static_cast<float>(elements),
                              static_cast<float>(equations)};
  char text[kMessageBufferSize];
  int32_t length = 0;
  FormatCatalogueMessageByValue(kRunSummaryMessage, arguments, 3, length, text);
  summary.assign(text, static_cast<size_t>(length));

  int32_t storedLength = 0;
  const int32_t kind = c.RunKind;
  const int64_t elapsedAt = MasFieldOffset(mas, kElapsedSeconds.Record, StoredField(kElapsedSeconds));
  const int64_t lengthAt = MasFieldOffset(mas, kLogSummaryLength.Record, StoredField(kLogSummaryLength));
  if (kind == 2 || (kind >= 8 && kind <= 11)) {
    const int32_t L = static_cast<int32_t>(std::strlen(ClockText)) + length + 5;
    if (elapsedAt >= 0) platform::WriteFileAt(mas, &LastElapsedSeconds, 4, elapsedAt);
    if (lengthAt >= 0) platform::WriteFileAt(mas, &L, 4, lengthAt);
  } else if (lengthAt >= 0) {
    storedLength = ReadWord(mas, lengthAt);
  }
  platform::CloseFile(mas);
  return storedLength;
}

// Writes this stop's items into the run log: appended, or replacing the last
// L bytes that an earlier stage's summary and clock took.
void WriteRunLog(const HostContext& c) {
  std::string logPath;
  if (!StemPath(c, ".LOG", logPath)) return;
  const bool fresh = c.RunKind == 2 || c.RunKind > 6;
  if (fresh || !platform::FileExists(logPath.c_str())) {
    platform::FileHandle created = platform::CreateFileReplacing(logPath.c_str());
    platform::CloseFile(created);
  }
  std::snprintf(ClockText, sizeof(ClockText), "00:00:00");
  ShowElapsedClock();
  platform::FileHandle log = platform::OpenExistingFile(logPath.c_str());
  if (log == platform::kNoFile) return;
  std::string summary;
  const int64_t L = std::max<int32_t>(SummaryAndWriteBack(c, summary), 0);
  const int64_t size = std::max<int64_t>(platform::FileSize(log), 0);
  const int64_t start = size - std::min(L, size);
  std::string out;
  AppendScrollBackLines(c, out);
  AppendTextMode(out, summary.data(), summary.size());
  out += ClockText;
  out += "\r\n";
  if (platform::WriteFileAt(log, out.data(), static_cast<int64_t>(out.size()), start))
    platform::TruncateFile(log, start + static_cast<int64_t>(out.size()));
  platform::CloseFile(log);
}

const char* BaseName(const char* path) {
  const char* name = path;
  for (const char* p = path; *p != '\0'; ++p)
    if (*p == '/' || *p == '\\' || *p == ':') name = p + 1;
  return name;
}

}  // namespace

// ------------------------------------------------------------- catalogue

int32_t GetCatalogueMessage(int32_t n, char* buffer, int32_t& length) {
  length = 0;
  const HostContext* c = SavedHostContext;
  if (c != nullptr && n >= 1 && c->MessageStart != nullptr && c->MessageEnd != nullptr &&
      c->MessageText != nullptr) {
    const int32_t start = c->MessageStart[n - 1];
    const int32_t end = c->MessageEnd[n - 1];
    if (start >= 0 && end > start) {
      length = std::min(end - start, kTemplateSize - 1);
      std::memcpy(buffer, c->MessageText + start, static_cast<size_t>(length));
    }
  }
  buffer[length] = '\0';
  return length;
}

void FormatCatalogueMessage(int32_t n, const float* arguments, int32_t argumentCount, int32_t& length,
                            char* output) {
  char messageTemplate[kTemplateSize];
  int32_t templateLength = 0;
  GetCatalogueMessage(n, messageTemplate, templateLength);
  if (arguments == nullptr) argumentCount = 0;
  MessageOutput out(output);
  int32_t k = 0;
  for (int32_t i = 0; i < templateLength; ++i) {
    const char ch = messageTemplate[i];
    if (ch == '%') {
      if (i + 1 < templateLength) ExpandPlaceholder(messageTemplate[++i], arguments, argumentCount, k, out);
    } else if (ch == '\\') {
      if (i + 1 < templateLength) {
        const char next = messageTemplate[++i];
        out.Put(next == 'n' ? '\n' : next);
      }
    } else {
      out.Put(ch);
    }
  }
  length = out.Finish();
}

void FormatCatalogueMessageByValue(int32_t n, const float* arguments, int32_t argumentCount, int32_t& length,
                                   char* output) {
  FormatCatalogueMessage(n, arguments, argumentCount, length, output);
}

std::vector<float> MessageStringArgument(const char* text, int length) {
  std::vector<float> out;
  int n = length < 0 ? static_cast<int>(std::strlen(text)) : length;
  for (int i = 0; i < n; ++i) out.push_back(static_cast<float>(static_cast<unsigned char>(text[i])));
  out.push_back(0.0f);
  return out;
}

// ----------------------------------------------------------- message boxes

void ShowMessage(const char* text, int32_t type) {
  LeaveDeferrableItem();
  AppendScrollBack(text);
  if (SavedHostContext == nullptr || SavedHostContext->Batch == 1) return;
  ShowTimedBox(text, type == kBoxTypeOk ? kBoxOk : kBoxIconHand, true, false);
}

void AskUser(const char* text, int32_t type, int32_t& answer) {
  LeaveDeferrableItem();
  answer = kAnswerOk;
  AppendScrollBack(text);
  if (SavedHostContext == nullptr || SavedHostContext->Batch == 1) return;
  const BoxStyle* style = nullptr;
  for (const BoxStyle& s : kBoxStyles)
    if (s.type == type) style = &s;
  const int32_t result =
      ShowTimedBox(text, style ? style->style : 0, style != nullptr, type == kBoxTypeYesNoSuspend);
  if (style == nullptr) return;
  for (const AnswerOfResult& a : kAnswers)
    if (a.result == result) answer = a.answer;
}

// -------------------------------------------------------------- the stops

void TerminateRun(int32_t flag) {
  LeaveDeferrableItem();
  if (g_stop_stage != kNotStopping) {
    if (flag == 1) EndRunAndExit();
    return;
  }
  const int32_t quiet = ReadMasInt(kQuietStopOption);
  if (flag == 1) g_stop_stage = kClosingFiles;
  CloseUnit(0);
  if (flag != 1) return;
  char text[kMessageBufferSize];
  int32_t length = 0;
  FormatCatalogueMessage(kRunStoppedMessage, nullptr, 0, length, text);
  if (quiet == 0) {
    int32_t answer = 0;
    AskUser(text, kBoxTypeError, answer);
  }
  EndRunAndExit();
}

void EndRunAndExit() {
  LeaveDeferrableItem();
  if (g_stop_stage == kWritingLog) platform::EndProcess(kFailedRunExitStatus);
  if (g_stop_stage == kNotStopping || g_stop_stage == kClosingFiles) {
    // Units and store files are closed first, so that buffered lines and
    // cached fields reach the disk before .MAS is touched directly. Closing
    // files that are already closed does nothing.
    g_stop_stage = g_stop_stage == kNotStopping ? kClosingFiles : kClosingRest;
    CloseUnit(0);
  }
  g_stop_stage = kWritingLog;
  HostContext* c = SavedHostContext;
  if (c != nullptr) {
    WriteRunLog(*c);
    if (c->Batch != 1) platform::ReleaseDeviceContext(c->DeviceContext, c->Window);
  }
  platform::EndProcess(kFailedRunExitStatus);
}

void StopWithMessageArguments(int32_t n, const std::vector<float>& arguments, bool ask) {
  char text[kMessageBufferSize];
  int32_t length = 0;
  FormatCatalogueMessage(n, arguments.data(), static_cast<int32_t>(arguments.size()), length, text);
  if (ask) {
    int32_t answer = 0;
    AskUser(text, kBoxTypeError, answer);
  } else {
    ShowMessage(text, kBoxTypeError);
  }
  TerminateRun(1);
  EndRunAndExit();
}

void StopWithMessage(int32_t n, std::initializer_list<float> arguments, bool ask) {
  StopWithMessageArguments(n, std::vector<float>(arguments), ask);
}

void StopWithText(const std::string& text) {
  ShowMessage(text.substr(0, kOutputLimit).c_str(), kBoxTypeError);
  TerminateRun(1);
  EndRunAndExit();
}

void ReadFileHeaderSummary(FileHeaderSummary& summary) {
  summary.BlockSize = summary.Capacity = summary.FieldCount = summary.HighestKey = summary.RecordCount = 0;
  summary.Path[sizeof(summary.Path) - 1] = '\0';
  platform::FileHandle file = platform::OpenFileForReading(summary.Path);
  if (file == platform::kNoFile) return;
  int32_t words[10] = {};
  platform::ReadFileAt(file, words, sizeof(words), 0);
  platform::CloseFile(file);
  summary.BlockSize = words[0];
  summary.Capacity = words[1];
  summary.FieldCount = words[2];
  summary.HighestKey = words[8];
  summary.RecordCount = words[4];
}

void StopOnFileFailure(const char* path) {
  StopWithFileName(BaseName(path));
}

void StopWithFileName(const char* name) {
  char text[kMessageBufferSize];
  int32_t length = 0;
  FormatCatalogueMessage(kOpenFailedMessage, nullptr, 0, length, text);
  std::snprintf(text + length, static_cast<size_t>(kMessageBufferSize - length), "%s", name);
  int32_t answer = 0;
  AskUser(text, kBoxTypeError, answer);
  EndRunAndExit();
}

void AllocationFailed(const char*) {
  static constexpr char kText[] = "Unable to allocate memory";
  AppendScrollBack(kText);
  HostContext* c = SavedHostContext;
  if (c != nullptr && c->Window != nullptr && c->Batch != 1)
    platform::ShowHostMessageBox(c->Window, kText, CaptionOf(*c).c_str(), kBoxIconHand);
  TerminateRun(1);
  EndRunAndExit();
}

}  // namespace tava
