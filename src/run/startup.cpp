// Run start-up (placeholder body).
#include "run/run.h"
#include "store/store.h"

namespace tava {

void RunPreprocessor(RunArguments&) { OpenUnit(0); }

}  // namespace tava
