// The preprocessing pipeline (placeholder body).
#include "run/run.h"

namespace tava {

void RunPipeline() {}

}  // namespace tava
