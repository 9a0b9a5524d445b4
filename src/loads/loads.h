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

// ------------------------------------------------- inertia loads and mass
// The mass kernels: each zeroes and fills the caller's packed element mass
// matrix M (upper triangle by rows, one scalar field) for its node count from
// the current element, and sets gTotals.ElementMass. rho is a density (mass
// per volume), q an areal density (mass per area). inReferenceFrame tells
// the axisymmetric kernels that the coordinates are in the reference frame
// already (inertia loads), not global (mass properties).
void ComputeBrickMass(float rho, const int32_t* words, double* M);
void ComputeLayeredBrickMass(int32_t& n, double* M);  // n := 8
void ComputePlaneBilinearMass(const int32_t* words, int32_t modeWord, float t, float rho, double* M,
                              bool inReferenceFrame);
void ComputePlaneQuadraticMass(int32_t n, int32_t modeWord, float t, float rho, double* M, bool inReferenceFrame);
void ComputeAxisymmetricShellMass(float rho, double* M, bool inReferenceFrame);
void ComputePlaneTriangleMass(float t, float rho, double* M, bool inReferenceFrame);
// n := 8 or 9, the node count of the matrix.
void ComputeNineNodeShellMass(const int32_t* words, float q, int32_t& n, double* M);
void ComputeSixNodeShellMass(int32_t triangleRuleCode, float q, double* M);
void ComputeFourNodeShellMass(float q, int32_t n, double* M);
void ComputeThreeNodeShellMass(float q, double* M);
// code 1: four-node tetrahedron, 2: ten-node.
void ComputeTetrahedronMass(int32_t code, float rho, double* M);

// Density of material set m: 0 unless m is 1 .. HighestMaterial and loaded.
float GetMaterialDensity(int32_t material);
// Mass per unit area of the current layered shell element.
float ComputeLayeredArealDensity();

// Accelerations of every node slot for load case lc (InertiaLoadCode code).
void ComputeNodalBodyAccelerations(int32_t lc, int32_t code);
// Adds element e's inertia load into the LoadVector (order = POrder).
void AddElementInertiaLoads(int32_t order, int32_t e);
// Total mass and centre of gravity of the model into .MAS and the report.
void ComputeMassProperties(int32_t order, int32_t firstCase);
void AccumulateMassProperties();
void FinishMassProperties(int32_t firstCase);

}  // namespace tava

#endif  // TAVA_LOADS_LOADS_H
