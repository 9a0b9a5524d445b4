// Loads and mass: load vectors per load case, per time curve and for
// optimization passes, harmonic loads and nodal temperatures.
#ifndef TAVA_LOADS_LOADS_H
#define TAVA_LOADS_LOADS_H

#include <cstdint>

namespace tava {

void BuildLoadCaseVectors(int32_t& pNodeDofCount, int32_t& pOrder, int32_t& equationTotal,
                          int32_t& restrainedEquationCount, int32_t& loadVectorCount);
void BuildHarmonicLoadVectors(int32_t& equationTotal);
// 1 when a dynamic-response pass has nothing to build.
int32_t BuildTimeCurveLoadVectors(int32_t& equationTotal, int32_t& loadVectorCount);
void BuildTimeCurveTemperatures(int32_t& thermalCurveCount, int32_t& ntpRecordCount);
void BuildOptimizationLoadVectors(int32_t& equationTotal, int32_t& loadVectorCount, int32_t* loadCaseFlagsCopy);

// Loaded faces or edges by element family, written to .LDT record 2.
inline int32_t PressureSurfaceCounts[6] = {};  // 1 .. 5

}  // namespace tava

#endif  // TAVA_LOADS_LOADS_H
