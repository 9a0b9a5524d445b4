// The input report .OUT: the edit-list formatter every report line is laid
// out with (report_format.cpp) and the input-echo driver with its sections
// (input_echo.cpp and the section files).
#ifndef TAVA_REPORT_REPORT_H
#define TAVA_REPORT_REPORT_H

#include <cstdint>

namespace tava {

// The echo of the input (for passes that echo it).
void PrintInputEcho(int32_t& prescribedEquationCount, int32_t& temperatureCurveGate);
void PrintCurves(int32_t first, int32_t last, int32_t curveListKind);
void PrintNonlinearControl(int32_t& equationTotal);
void PrintOptimizationInput();

}  // namespace tava

#endif  // TAVA_REPORT_REPORT_H
