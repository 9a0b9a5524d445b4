// The input echo (placeholder bodies).
#include "report/report.h"

namespace tava {

void PrintInputEcho(int32_t&, int32_t&) {}
void PrintCurves(int32_t, int32_t, int32_t) {}
void PrintNonlinearControl(int32_t&) {}
void PrintOptimizationInput() {}

}  // namespace tava
