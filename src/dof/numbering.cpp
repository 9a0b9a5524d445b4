// Degree-of-freedom numbering. The numbering steps are still empty: a pass
// numbers no equations yet.
#include "dof/dof.h"

namespace tava {

void BuildNodeDofCodes(int32_t& rbarPairCount, int32_t&, int32_t& rbarPairNodeCount) {
  rbarPairCount = 0;
  rbarPairNodeCount = 0;
}
void ReadPAdaptiveOptions(int32_t&, int32_t&) {}
void NumberEquations(int32_t& pNodeDofCount, int32_t& equationTotal, int32_t& prescribedEquationCount,
                     int32_t& restrainedEquationCount, int32_t&, int32_t& entryCount, int32_t& nodeAndFaceCount,
                     int32_t& faceCount, int32_t&, int32_t&) {
  pNodeDofCount = equationTotal = prescribedEquationCount = restrainedEquationCount = 0;
  entryCount = nodeAndFaceCount = faceCount = 0;
}
void NumberEquationsNonlinear(int32_t& equationTotal, int32_t& prescribedEquationCount,
                              int32_t& keptRestraintCount) {
  equationTotal = prescribedEquationCount = keptRestraintCount = 0;
}
void WritePrescribedDisplacements(int32_t&) {}

}  // namespace tava
