// The host bridge: the module's entry, the host context it keeps, the run clock
// and the scroll-back (host_bridge.cpp), and every message the module shows,
// the run log and the error stop (messages.cpp). Other subsystems reach the
// host only through these routines.
#ifndef TAVA_HOST_HOST_H
#define TAVA_HOST_HOST_H

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "tava/abi.h"

namespace tava {

// ------------------------------------------------------------ host bridge
// The two records of the current entry (null before the first entry).
inline HostContext* SavedHostContext = nullptr;
inline RunArguments* SavedRunArguments = nullptr;

// The first steps of every entry: keeps the two records, fills ColourTable and
// CharacterWidths and starts timer 1 on the host's window.
void EnterModule(HostContext* context, RunArguments* arguments);
// The body of the exported DLL_MAIN. Returns 1 whenever it returns.
int32_t ModuleMain(HostContext* context, RunArguments* arguments, int32_t flag);

// Draws length characters of text at (row, column), both 1-based. A leading
// TAB is replaced by a blank in the caller's text.
void DrawTextCells(char* text, int32_t length, int32_t row, int32_t column, int32_t textColour,
                   int32_t backColour);
// Appends one line (NUL-terminated, without newline) to the host's scroll-back.
void AppendScrollBack(const char* text);
void GetElapsedTime(int32_t& hours, int32_t& minutes, int32_t& seconds, int32_t& total);
void ShowElapsedClock();
void GetLocalDate(int16_t& year, int16_t& month, int16_t& day);
void GetLocalTimeOfDay(int16_t& hour, int16_t& minute, int16_t& second, int16_t& hundredths);

// Colour of each ColourCode (COLORREF 0x00BBGGRR) and the pixel width of each
// character code in the host's device context; both filled at every entry.
inline constexpr int kColourCount = 13;
inline uint32_t ColourTable[kColourCount] = {};
inline int32_t CharacterWidths[256] = {};

// The run clock kept between calls while the module stays loaded.
inline int32_t LastElapsedSeconds = 0;
inline char ClockText[11] = "00:00:00";
inline int32_t ClockLabelShown = 0;

// --------------------------------------------------------------- messages
// The host's catalogue numbers that the module formats and shows.
enum HostMessageCode : int32_t {
  kClockLabelMessage = 931,
  kVersionTextMessage = 932,
  kRunSummaryMessage = 939,
  kUndefinedNodeDofsMessage = 2501,
  kEquationNodeRangeMessage = 2502,
  kCoupledNodeRangeMessage = 2503,
  kPointConstraintNodeRangeMessage = 2504,
  kBondNodeRangeMessage = 2505,
  kThermalLoadingMissingMessage = 2506,
  kNonlinearElementTypeMessage = 2507,
  kNoTimeCurveMessage = 2508,
  kZeroTimeStepMessage = 2509,
  kZeroEndTimeMessage = 2510,
  kNoStaticTimeCurveMessage = 2511,
  kRunStoppedMessage = 2512,
  kNoNodesMessage = 2513,
  kGroupRangeMessage = 2514,
  kBatchFileMissingMessage = 2515,
  kMasterFileMissingMessage = 2516,
  kOpenFailedMessage = 2517,
  kLoadDirectionMessage = 2518,
  kElbowThirdNodeMessage = 2519,
  kPipeDistributedLoadMessage = 2520,
  kZeroLengthPipeMessage = 2521,
  kZeroLengthBeamMessage = 2522,
  kSystemRangeMessage = 2523,
  kZeroFaceNormalMessage = 2524,
  kHarmonicCountMessage = 2525,
  kSineSetPointsMessage = 2526,
  kNegativeAngleCosineMessage = 2527,
  kNegativeAngleSineMessage = 2528,
  kAngleRangeMessage = 2529,
  kTetraOrderMessage = 2530,
  kShellOrderMessage = 2531,
  kCentreNodeLoadMessage = 2532,
  kFaceTableFullMessage = 2533,
};

// Box types of AskUser (MessageBoxCode) and its answers (MessageAnswerCode).
enum MessageBoxCode : int32_t {
  kBoxTypeOk = 1, kBoxTypeError = 2, kBoxTypeOkCancel = 3, kBoxTypeRetryCancel = 4,
  kBoxTypeYesNoSuspend = 5, kBoxTypeYesNo = 6, kBoxTypeYesNoQuestion = 15,
  kBoxTypeOkCancelExclamation = 23, kBoxTypeRetryCancelExclamation = 24,
  kBoxTypeOkCancelQuestion = 33,
};
enum MessageAnswerCode : int32_t {
  kAnswerAbort = 1, kAnswerCancel = 2, kAnswerIgnore = 3, kAnswerNo = 4, kAnswerOk = 5,
  kAnswerRetry = 6, kAnswerYes = 7,
};

// Formatted messages are built in buffers of this many characters (NUL included).
inline constexpr int kMessageBufferSize = 400;

// Copies catalogue text n (at most 1023 characters) and a NUL into buffer
// (at least 1024 bytes); returns its length, also in length.
int32_t GetCatalogueMessage(int32_t n, char* buffer, int32_t& length);
// Expands catalogue text n with argumentCount single-precision arguments into
// output (kMessageBufferSize bytes, NUL-terminated).
void FormatCatalogueMessage(int32_t n, const float* arguments, int32_t argumentCount, int32_t& length,
                            char* output);
void FormatCatalogueMessageByValue(int32_t n, const float* arguments, int32_t argumentCount,
                                   int32_t& length, char* output);
// A string argument: one float per character code, then 0.0.
std::vector<float> MessageStringArgument(const char* text, int length = -1);

void ShowMessage(const char* text, int32_t type);
void AskUser(const char* text, int32_t type, int32_t& answer);
// flag 1: fatal stop, never returns; any other flag closes every file and returns.
void TerminateRun(int32_t flag);
[[noreturn]] void EndRunAndExit();

// The common sequence of a fatal input error: format message n with the
// arguments, show it (ShowMessage type 2, or AskUser type 2 when ask), stop.
[[noreturn]] void StopWithMessage(int32_t n, std::initializer_list<float> arguments = {}, bool ask = false);
[[noreturn]] void StopWithMessageArguments(int32_t n, const std::vector<float>& arguments, bool ask);
// A fatal stop with a text of the module's own (bad model data and the like):
// ShowMessage type 2, then TerminateRun(1).
[[noreturn]] void StopWithText(const std::string& text);

// Message 2517 followed directly by a file's name, AskUser type 2, then
// EndRunAndExit: the stop for a file that cannot be opened or written.
[[noreturn]] void StopWithFileName(const char* name);

struct FileHeaderSummary {
  char Path[256];
  int32_t BlockSize, Capacity, FieldCount, HighestKey, RecordCount;
};
void ReadFileHeaderSummary(FileHeaderSummary& summary);

// The exit status of every error stop: the run failed.
inline constexpr int kFailedRunExitStatus = 1;

}  // namespace tava

#endif  // TAVA_HOST_HOST_H
