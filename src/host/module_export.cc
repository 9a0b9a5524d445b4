// The module's one export. Everything else in libTAVA64.so is hidden.
#include "host/host.h"

extern "C" __attribute__((visibility("default"))) int32_t DLL_MAIN(HostContext* context,
                                                                   RunArguments* arguments,
                                                                   int32_t flag) {
  return tava::ModuleMain(context, arguments, flag);
}
