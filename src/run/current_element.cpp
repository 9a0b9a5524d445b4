// The current element (placeholder body).
#include "run/run.h"

namespace tava {

int32_t FetchElement(int32_t, int32_t) { return 1; }

}  // namespace tava
