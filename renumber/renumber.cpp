// Placeholder entry of the renumbering library (the ordering lands here).
#include "renumber.h"

namespace seqnx {

int32_t RenumberEntry(HostContext*, RenumberRequest*, int32_t) { return 1; }

}  // namespace seqnx
