// The renumbering library's one export.
#include "renumber.h"

extern "C" __attribute__((visibility("default"))) int32_t DLL_MAIN(HostContext* context,
                                                                   RenumberRequest* request,
                                                                   int32_t flag) {
  return seqnx::RenumberEntry(context, request, flag);
}
