// The input report .OUT: the edit-list formatter every report line is laid
// out with (report_format.h), the input-echo driver with its element table
// (input_echo.cpp) and the section writers it calls (echo_*.cpp, with their
// shared pieces in echo_support.h).
#ifndef TAVA_REPORT_REPORT_H
#define TAVA_REPORT_REPORT_H

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tava {

// The echo of the input (for passes that echo it).
void PrintInputEcho(int32_t& prescribedEquationCount, int32_t& temperatureCurveGate);
// The time (kind 1, slots 1 .. 100) or temperature curves (kind 2, slots
// 101 .. 200) of .ITC; nothing under arc-length control.
void PrintCurves(int32_t first, int32_t last, int32_t curveListKind);
void PrintNonlinearControl(int32_t& equationTotal);
void PrintOptimizationInput();
// The analysis-control echo's parts (echo_analysis_control.cpp): the initial
// conditions of .INI, and the node and element print sets of .MAS record 8
// under the headings and set line of the echo that shows them.
void PrintInitialConditions();
void PrintPrintSets(const char* nodeHeading, const char* elementHeading, const char* setLine);
// The optimization echo's checking writers (echo_optimization.cpp), called
// in this order by PrintOptimizationInput; a refused input sets
// gEcho.OptimizationInputRefused.
void PrintDesignVariables();
void PrintOptimizationConstraints();
void PrintObjectiveFunction();

// The element table of the echo: its heading, then one write per element.
void PrintElementTable();
// The lines of element e's entry, laid out from the current element.
std::vector<std::string> LayOutElementLine(int32_t e);
// The same lines laid out field by field and written to the unit (the table's way).
void WriteElementLines(int32_t unit, int32_t e);
// The node table's line of node n, laid out field by field and written to the unit.
void WriteNodeLine(int32_t unit, int32_t n);

// Section writers of the echo, in the order the driver calls them.
// Banner and problem heading (echo_banner.cpp); the heading ends with the
// ITERATION heading of a pass that appends to an earlier pass's report.
void PrintBanner();
void PrintProblemHeading();
void PrintIterationHeading();
// Element groups (echo_groups.cpp): 1 when the input echo is off, 0
// otherwise; sets gEcho's NonlinearOptionSum and GapGroupCount either way.
int32_t PrintElementGroups();
// Real constants (echo_real_constants.cpp).
void PrintRealConstants();
// Materials and material curves (echo_materials.cpp).
void PrintMaterialProperties();
void PrintMaterialCurves();
// Nodes, restraints, inertia and thermal loads, reactions (echo_nodes.cpp;
// PrintCurves is there too).
void PrintNodalInputData();
void PrintRestraintCodes();
void PrintInertialLoads();
void PrintThermalLoads();
void PrintReactionFlags();
// Loads (echo_loads.cpp); couplings and constraints (echo_constraints.cpp).
void PrintConcentratedNodalLoads();
void PrintElementPressures();
void PrintBeamConcentratedLoads();
void PrintBeamPressureDistributions();
void PrintJointBondCoupling();
void PrintCoupledDofs(int32_t& highestRecord);
void PrintConstraintEquations(int32_t& equationOption, int32_t& pointToPointOption, int32_t& pointToLineOption,
                              int32_t& pointToSurfaceOption, int32_t& highestRecord);
// Point constraints of kind 1 (point to point), 2 (point to line) or 3 (point
// to surface) from the odd records of .ICT; leaves .ICT open for its caller.
void PrintPointConstraints(int32_t kind, int32_t highestRecord);

// Tables of loads that other stages have just built (echo_loads.cpp).
// The assembled nodal loads of the LoadVector, node by node; bit 0 of flags
// set leaves out the title and the closing rule (several tables, one title).
void PrintAssembledNodalLoads(int32_t& flags);
// One node line of the prescribed displacements of a time curve: the
// components whose EquationNumbers entry is negative and whose curve is this
// one. The title is written first when headerDone is 0, which it then sets to
// 1. A node with fewer than six degrees of freedom passes zero-padded arrays.
void PrintPrescribedDisplacements(int32_t& curve, int32_t& headerDone, std::span<const float, 6> values,
                                  std::span<const int32_t, 6> curves, int32_t& node);

}  // namespace tava

#endif  // TAVA_REPORT_REPORT_H
