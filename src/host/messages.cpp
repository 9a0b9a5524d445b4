// Messages, run log and error stop (placeholder until the host bridge lands).
#include <cstdio>
#include <cstdlib>

#include "host/host.h"
#include "platform/platform.h"
#include "store/store.h"

namespace tava {

void StopOnFileFailure(const char* path) {
  std::fprintf(stderr, "cannot write %s\n", path);
  platform::EndProcess(kFailedRunExitStatus);
}
void AllocationFailed(const char*) {
  std::fprintf(stderr, "Unable to allocate memory\n");
  platform::EndProcess(kFailedRunExitStatus);
}

}  // namespace tava
