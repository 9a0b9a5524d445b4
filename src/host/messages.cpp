// Messages, run log and error stop (placeholder bodies).
#include <cstdio>
#include <cstring>

#include "host/host.h"
#include "platform/platform.h"
#include "store/store.h"

namespace tava {

int32_t GetCatalogueMessage(int32_t, char* buffer, int32_t& length) {
  buffer[0] = '\0';
  length = 0;
  return 0;
}
void FormatCatalogueMessage(int32_t n, const float*, int32_t, int32_t& length, char* output) {
  length = std::snprintf(output, kMessageBufferSize, "message %d", n);
}
void FormatCatalogueMessageByValue(int32_t n, const float* a, int32_t c, int32_t& length, char* output) {
  FormatCatalogueMessage(n, a, c, length, output);
}
std::vector<float> MessageStringArgument(const char* text, int length) {
  std::vector<float> out;
  int n = length < 0 ? static_cast<int>(std::strlen(text)) : length;
  for (int i = 0; i < n; ++i) out.push_back(static_cast<float>(static_cast<unsigned char>(text[i])));
  out.push_back(0.0f);
  return out;
}
void ShowMessage(const char* text, int32_t) { std::fprintf(stderr, "%s\n", text); }
void AskUser(const char* text, int32_t, int32_t& answer) {
  std::fprintf(stderr, "%s\n", text);
  answer = kAnswerOk;
}
void TerminateRun(int32_t flag) {
  if (flag == 1) EndRunAndExit();
}
void EndRunAndExit() { platform::EndProcess(kFailedRunExitStatus); }
void StopWithMessageArguments(int32_t n, const std::vector<float>& arguments, bool) {
  char text[kMessageBufferSize];
  int32_t length = 0;
  FormatCatalogueMessage(n, arguments.data(), static_cast<int32_t>(arguments.size()), length, text);
  ShowMessage(text, kBoxTypeError);
  TerminateRun(1);
  EndRunAndExit();
}
void StopWithMessage(int32_t n, std::initializer_list<float> arguments, bool ask) {
  StopWithMessageArguments(n, std::vector<float>(arguments), ask);
}
void StopWithText(const std::string& text) {
  ShowMessage(text.c_str(), kBoxTypeError);
  TerminateRun(1);
  EndRunAndExit();
}
void ReadFileHeaderSummary(FileHeaderSummary& s) {
  s.BlockSize = s.Capacity = s.FieldCount = s.HighestKey = s.RecordCount = 0;
}
void StopOnFileFailure(const char* path) {
  std::fprintf(stderr, "cannot write %s\n", path);
  EndRunAndExit();
}
void AllocationFailed(const char*) {
  ShowMessage("Unable to allocate memory", kBoxTypeError);
  EndRunAndExit();
}

}  // namespace tava
