// Fake renumbering library without the entry DLL_MAIN (another name only).
#include "fake_entry.h"

FAKE_EXPORT int32_t RENUMBER_MAIN(HostContext*, RenumberRequest* request, int32_t) {
  request->NodeOrder[0] = 1;
  return 1;
}
