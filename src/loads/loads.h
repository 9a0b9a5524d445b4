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

// ------------------------------------------------ line-element geometry
// (beam_geometry.cpp) I, J and K of the current line element: nodes 1 and 2
// and the reference point; a zero length stops the run (2521 PIPE, 2522).
void FindBeamReferencePoint(int32_t& element, double (&points)[9]);
void GetBeamAxisPoints(int32_t& element, double (&X)[3], double (&Y)[3], double (&Z)[3]);
// The triad e1 = I->J, e3 = e1 x (K - I), e2 = e3 x e1 of the three points
// X, Y, Z (coordinates of I, J, K) and L = |J - I|; mode 1: six terms local
// to global, 2: six global to local, 3: twelve global to local, 4: twelve
// local to global, 5: eighteen local to global, other modes: L only. Returns
// 1, with vector untouched, when the triad cannot be formed (L = 0 or K on
// the line I-J), else 0.
int32_t TransformWithBeamTriad(int32_t mode, double& L, const double* X, const double* Y, const double* Z,
                               double* vector);
// F: twelve fixed-end forces in element axes; codes: the EndReleaseCode of
// node I and of node J.
void ApplyEndReleases(double* F, const int32_t (&codes)[2], double& L);

// ------------------------------------------------------ layered shells
// (layered_thickness.cpp) The total thickness of the current layered shell.
float ComputeLayeredThickness();

// ----------------------------------------- quadratic shell surfaces
// (shell_surface.cpp) Nodes 1 .. 9 of a quadrilateral in natural (r, s),
// index 0 unused: points X[a][1..3], function values N[a], derivatives
// dN[a][1] = dN/dr and dN[a][2] = dN/ds; the surface frame T[1..9] holds e1,
// e2, e3 (e3 the normal).
using ShellNodePoints = double[10][4];
using ShellNodeFunctions = double[10];
using ShellNodeDerivatives = double[10][3];
using ShellSurfaceFrame = double[10];
// Natural coordinates of the nine nodes.
inline constexpr double kShellNodeR[10] = {0.0, 1.0, -1.0, -1.0, 1.0, 0.0, -1.0, 0.0, 1.0, 0.0};
inline constexpr double kShellNodeS[10] = {0.0, 1.0, 1.0, -1.0, -1.0, 1.0, 0.0, -1.0, 0.0, 0.0};
// rp = 1 + r, sp = 1 + s, rm = 1 - r, sm = 1 - s.
void EvaluateNineNodeFunctions(double rp, double sp, double rm, double sm, ShellNodeFunctions& N);
void EvaluateEightNodeFunctions(double rp, double sp, double rm, double sm, ShellNodeFunctions& N);
void EvaluateQuadraticQuadShapes(double r, double s, double rp, double sp, double rm, double sm,
                                 ShellNodeDerivatives& dN);
void InterpolateCentreNode(ShellNodePoints& X);
// The frame at (r, s) from the nine-node derivatives over nodes 1 .. n;
// a zero tangent or normal stops the run (2524).
void EvaluateQuadraticShellPoint(int32_t n, double r, double s, const ShellNodePoints& X, ShellSurfaceFrame& T);
void EvaluateBilinearShellShapes(double r, double s, ShellNodeDerivatives& dN, ShellNodeFunctions& N);
// The same with the bilinear functions; never stops (a zero tangent keeps e1
// of T, a zero normal leaves e3 zero).
void EvaluateBilinearShellPoint(int32_t n, double r, double s, const ShellNodePoints& X, ShellSurfaceFrame& T,
                                ShellNodeDerivatives& dN, ShellNodeFunctions& N);
[[noreturn]] void StopOnZeroShellNormal();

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
