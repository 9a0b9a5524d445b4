// Run state start and shared services (placeholder bodies).
#include "run/run.h"

namespace tava {

void InitRunState() {}
void InitIntegrationConstants() {}
void InitFaceNodeTables() {}
int32_t GetDecimalDigit(int32_t, int32_t) { return 0; }
int32_t SetDecimalDigit(int32_t a, int32_t, int32_t) { return a; }
int32_t ClampToInt32(double v) { return static_cast<int32_t>(v); }
void ReuseFrequencyNumbering(int32_t& total) { total = 0; }
void CheckNonlinearLoadData(int32_t&) {}

}  // namespace tava
