// The section writers of the input echo and the analysis-control and
// optimization echoes that are still empty routines under their own names.
// Report layer: they write through the report formatter and read the stores.
#include "report/report.h"

namespace tava {

void PrintConcentratedNodalLoads() {}
void PrintElementPressures() {}
void PrintBeamConcentratedLoads() {}
void PrintBeamPressureDistributions() {}
void PrintJointBondCoupling() {}
void PrintCoupledDofs(int32_t&) {}
void PrintConstraintEquations(int32_t&, int32_t&, int32_t&, int32_t&, int32_t&) {}
void PrintNonlinearControl(int32_t&) {}
void PrintOptimizationInput() {}
void PrintPrescribedDisplacements(int32_t&, int32_t&, std::span<const float, 6>, std::span<const int32_t, 6>,
                                  int32_t&) {}

}  // namespace tava
