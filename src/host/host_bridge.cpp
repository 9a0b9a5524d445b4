// Host bridge: the module's entry and the host's clock and screen services
// (placeholder bodies).
#include "host/host.h"
#include "run/run.h"

namespace tava {

int32_t ModuleMain(HostContext* context, RunArguments* arguments, int32_t) {
  SavedHostContext = context;
  SavedRunArguments = arguments;
  if (arguments) RunPreprocessor(*arguments);
  return 1;
}
void DrawTextCells(char*, int32_t, int32_t, int32_t, int32_t, int32_t) {}
void AppendScrollBack(const char*) {}
void GetElapsedTime(int32_t& h, int32_t& m, int32_t& s, int32_t& t) { h = m = s = t = 0; }
void ShowElapsedClock() {}
void GetLocalDate(int16_t& y, int16_t& m, int16_t& d) { y = 2000; m = d = 1; }
void GetLocalTimeOfDay(int16_t& h, int16_t& m, int16_t& s, int16_t& hs) { h = m = s = hs = 0; }

}  // namespace tava
