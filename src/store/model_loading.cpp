// Model loading and the renumbering call (placeholder bodies).
#include "store/model.h"

namespace tava {

ModelBlock* TakeHostModelBlock(RunArguments& arguments) { return arguments.HostModel; }
void LoadNodesAndElements() {}
void LoadRestraintsAndProperties() {}
void BuildModelBlock(ModelBlock*& block) { block = nullptr; }
void ResetArrayPointers() {}
void RunRenumbering(RenumberRequest&) {}

}  // namespace tava
