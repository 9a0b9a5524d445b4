// The one export of libSEQNX64.so: DLL_MAIN(host context, renumber request,
// flag), handed straight to the library's entry in renumber.cpp.
#include "renumber.h"

extern "C" __attribute__((visibility("default"))) int32_t DLL_MAIN(HostContext* context,
                                                                   RenumberRequest* request,
                                                                   int32_t flag) {
  return seqnx::RenumberEntry(context, request, flag);
}
