// Fake renumbering library: the present nodes from the highest down, at
// positions 1, 2, ... (a valid order). It fills nothing unless called with the
// flag 1 and a host context, as the module must call it.
#include "fake_entry.h"

FAKE_EXPORT int32_t DLL_MAIN(HostContext* context, RenumberRequest* request, int32_t flag) {
  if (flag != 1 || context == nullptr) return 1;
  const int32_t highest = fake::HighestNode(request);
  const uint8_t* exists = fake::NodeExists(request);
  int32_t position = 0;
  for (int32_t n = highest; n >= 1; --n)
    if (exists[n - 1] != 0) request->NodeOrder[position++] = n;
  return 1;
}
