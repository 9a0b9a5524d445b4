// Host bridge: the module's entry and the host's clock and screen services.
#include "host/host.h"

namespace tava {

int32_t ModuleMain(HostContext* context, RunArguments* arguments, int32_t) {
  SavedHostContext = context;
  SavedRunArguments = arguments;
  return 1;
}

}  // namespace tava
