// Degree-of-freedom numbering: status codes, equation numbering of ordinary
// and nonlinear passes, p-element numbering and the solver side files.
#ifndef TAVA_DOF_DOF_H
#define TAVA_DOF_DOF_H

#include <cstdint>

namespace tava {

void BuildNodeDofCodes(int32_t& rbarPairCount, int32_t& pOrder, int32_t& rbarPairNodeCount);
void ReadPAdaptiveOptions(int32_t& pOrder, int32_t& highestNode);
void NumberEquations(int32_t& pNodeDofCount, int32_t& equationTotal, int32_t& prescribedEquationCount,
                     int32_t& restrainedEquationCount, int32_t& pOrder, int32_t& entryCount,
                     int32_t& nodeAndFaceCount, int32_t& faceCount, int32_t& rbarPairCount,
                     int32_t& rbarPairNodeCount);
void NumberEquationsNonlinear(int32_t& equationTotal, int32_t& prescribedEquationCount,
                              int32_t& keptRestraintCount);
void WritePrescribedDisplacements(int32_t& highestNode);

// Counts of the nonlinear numbering written to .LDT record 3.
struct NonlinearNumberingCounts {
  int32_t CoupledNodeTotal = 0, ConstraintEquationCount = 0, PrescribedValueCount = 0;
  int32_t LocalSystemRestraintCount = 0, LocalCoupledSetCount = 0, LocalSystemCurveCount = 0;
  int32_t CurveUsedTable[101] = {};  // 1 .. 100
};
inline NonlinearNumberingCounts gNonlinearCounts;

}  // namespace tava

#endif  // TAVA_DOF_DOF_H
