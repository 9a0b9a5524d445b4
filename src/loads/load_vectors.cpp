// Load vectors. The load steps are still empty: a pass writes no load vector
// yet.
#include "loads/loads.h"

namespace tava {

void BuildLoadCaseVectors(int32_t&, int32_t&, int32_t&, int32_t&, int32_t& loadVectorCount) {
  loadVectorCount = 0;
}
void BuildHarmonicLoadVectors(int32_t&) {}
int32_t BuildTimeCurveLoadVectors(int32_t&, int32_t& loadVectorCount) {
  loadVectorCount = 0;
  return 0;
}
void BuildTimeCurveTemperatures(int32_t& thermalCurveCount, int32_t& ntpRecordCount) {
  thermalCurveCount = 0;
  ntpRecordCount = 0;
}
void BuildOptimizationLoadVectors(int32_t&, int32_t& loadVectorCount, int32_t*) { loadVectorCount = 0; }

}  // namespace tava
