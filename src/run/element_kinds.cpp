// Element kinds (placeholder bodies).
#include "run/run.h"

namespace tava {

int32_t NodesPerElement(int32_t) { return 0; }
int32_t DofPerNodeOfKind(int32_t) { return 0; }
int32_t ElementClassOfKind(int32_t) { return 0; }
void SetKindDofPerNode(int32_t, int32_t) {}
const char* ElementKindName(int32_t) { return ""; }
void CheckNonlinearElementTypes() {}

}  // namespace tava
