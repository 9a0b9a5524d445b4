// Fake renumbering library: puts the first present node at every position
// of the present nodes (a duplicated order that the module must refuse).
#include "fake_entry.h"

FAKE_EXPORT int32_t DLL_MAIN(HostContext*, RenumberRequest* request, int32_t) {
  const int32_t highest = fake::HighestNode(request);
  const uint8_t* exists = fake::NodeExists(request);
  int32_t first = 0;
  for (int32_t n = 1; n <= highest && first == 0; ++n)
    if (exists[n - 1] != 0) first = n;
  int32_t position = 0;
  for (int32_t n = 1; n <= highest; ++n)
    if (exists[n - 1] != 0) request->NodeOrder[position++] = first;
  return 1;
}
