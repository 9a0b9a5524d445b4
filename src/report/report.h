// The input report .OUT: the edit-list formatter every report line is laid
// out with (report_format.h), the input-echo driver with its element table
// (input_echo.cpp) and the section writers it calls (sections.cpp).
#ifndef TAVA_REPORT_REPORT_H
#define TAVA_REPORT_REPORT_H

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tava {

// The echo of the input (for passes that echo it).
void PrintInputEcho(int32_t& prescribedEquationCount, int32_t& temperatureCurveGate);
void PrintCurves(int32_t first, int32_t last, int32_t curveListKind);
void PrintNonlinearControl(int32_t& equationTotal);
void PrintOptimizationInput();

// The element table of the echo: its heading, then one write per element.
void PrintElementTable();
// The lines of element e's entry, laid out from the current element.
std::vector<std::string> LayOutElementLine(int32_t e);

// Section writers of the echo, in the order the driver calls them.
void PrintBanner();
void PrintProblemHeading();
// 1 when the input echo is off, 0 otherwise.
int32_t PrintElementGroups();
void PrintRealConstants();
void PrintMaterialProperties();
void PrintMaterialCurves();
void PrintNodalInputData();
void PrintRestraintCodes();
void PrintInertialLoads();
void PrintThermalLoads();
void PrintReactionFlags();
void PrintConcentratedNodalLoads();
void PrintElementPressures();
void PrintBeamConcentratedLoads();
void PrintBeamPressureDistributions();
void PrintJointBondCoupling();
void PrintCoupledDofs(int32_t& highestRecord);
void PrintConstraintEquations(int32_t& equationOption, int32_t& pointToPointOption, int32_t& pointToLineOption,
                              int32_t& pointToSurfaceOption, int32_t& highestRecord);

// One node line of the prescribed displacements of a time curve; the title
// first when headerDone is 0, which it then sets to 1. A node with fewer than
// six degrees of freedom passes zero-padded arrays.
void PrintPrescribedDisplacements(int32_t& curve, int32_t& headerDone, std::span<const float, 6> values,
                                  std::span<const int32_t, 6> curves, int32_t& node);

}  // namespace tava

#endif  // TAVA_REPORT_REPORT_H
