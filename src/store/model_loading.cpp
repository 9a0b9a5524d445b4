// Model loading and the renumbering call (placeholder bodies).
#include "store/model.h"

namespace tava {

void LoadNodesAndElements() {}
void LoadRestraintsAndProperties() {}
void BuildModelBlock(ModelBlock*& block) { block = nullptr; }
void ResetArrayPointers() {}
void RunRenumbering(RenumberRequest&) {}

}  // namespace tava
