// Fake renumbering library that writes nothing: whatever the caller put into
// the node order beforehand is what the module's check sees.
#include "fake_entry.h"

FAKE_EXPORT int32_t DLL_MAIN(HostContext*, RenumberRequest*, int32_t) { return 1; }
