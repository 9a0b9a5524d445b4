// Loads and mass: load vectors per load case, per time curve and for
// optimization passes, the assembly of element loads, coordinate systems,
// quadrature rules, the face-pressure dispatcher and its kernels, harmonic
// loads and nodal temperatures. The load description that the builders hand
// to the kernels is gLoad of the run state (run/run_state.h). Routines are
// listed in the order a pass meets them; every argument is by reference, and
// an array argument points at its entry 1.
#ifndef TAVA_LOADS_LOADS_H
#define TAVA_LOADS_LOADS_H

#include <cstdint>
#include <functional>

namespace tava {

struct NodalLoadEntry;

// ------------------------------------------------------- element kinds
// The element kinds that the load routines tell apart (ElementKind codes).
enum LoadElementKind : int32_t {
  kTRUSS2D = 1, kTRIANG = 2, kBEAM2D = 3, kBEAM3D = 4, kBEAM2DL = 5, kBEAM3DL = 6, kTRUSS3D = 8,
  kPIPE = 9, kSHELLAX = 11, kMASS = 21, kELBOW = 29, kPLANE2D = 42, kSHELL3T = 43, kSHELL4T = 44,
  kSOLID = 45, kSOLIDL = 46, kSOLIDPZ = 47, kSHELL3L = 53, kSHELL4L = 54, kSHELLAXL = 61,
  kSHELL4C = 62, kSHELL3 = 63, kSHELL4 = 64, kTETRA4R = 72, kSHELL6T = 90, kSHELL9L = 91,
  kTETRA10 = 92, kSHELL9 = 93, kSHELL6 = 94, kTETRA4 = 98, kSHELL6L = 99,
};

// LoadDirectionCode: 1, 2, 3 along the axes of the load's system; 4 normal.
inline constexpr int32_t kNormalLoad = 4;
// CoordinateSystemKind (used through its absolute value).
enum CoordinateSystemKind : int32_t { kCartesianSystem = 1, kSphericalSystem = 2, kCylindricalSystem = 3 };
inline constexpr int32_t kMaxLoadCases = 50;

// ------------------------------------------------------ load-case vectors
void BuildLoadCaseVectors(int32_t& pNodeDofCount, int32_t& pOrder, int32_t& equationTotal,
                          int32_t& restrainedEquationCount, int32_t& loadVectorCount);
void BuildHarmonicLoadVectors(int32_t& equationTotal);
// 1 when a dynamic-response pass has nothing to build.
int32_t BuildTimeCurveLoadVectors(int32_t& equationTotal, int32_t& loadVectorCount);
void BuildTimeCurveTemperatures(int32_t& thermalCurveCount, int32_t& ntpRecordCount);
// loadCaseFlagsCopy: entries 1 .. 50 receive LoadCaseFlags 1 .. 50.
void BuildOptimizationLoadVectors(int32_t& equationTotal, int32_t& loadVectorCount, int32_t* loadCaseFlagsCopy);

// ------------------------------------------------------ harmonic loads
// (harmonic_loads.cpp) The Fourier coefficients of load-versus-angle set
// `angleSet`, its points at (angleSet, 1 .. pointCount) of the 25 x 200
// tables whose first entries angles and loads are, into rows 1 .. last -
// first + 1 of the cosine and sine slots of the harmonic builder's tables.
void ComputeFourierCoefficients(int32_t& cosineSlot, int32_t& sineSlot, int32_t& angleSet, int32_t& pointCount,
                                int32_t& harmonicKind, int32_t& first, int32_t& last, const double* angles,
                                const double* loads);
// Harmonic n of the piecewise-linear curve of m points (angles in degrees,
// not decreasing): the cosine and sine coefficients of HarmonicKind `kind`
// (0 both, 1 sine, 2 cosine; 0 where the kind has no such term).
void EvaluateFourierTerms(int32_t kind, int32_t n, const double* angles, const double* loads, int32_t m,
                          double& cosine, double& sine);

// Loaded faces or edges by element family, written to .LDT record 2: 1 plane
// elements, 2 solids and tetrahedra, 3 beams, 4 shells, 5 axisymmetric
// shells. Cleared at the start of every pass.
inline int32_t PressureSurfaceCounts[6] = {};  // 1 .. 5

// ------------------------------------------------------ element load assembly
// Adds columns 1 .. n of gLoad.ElementLoad (entry p of FaceNodeList owns
// column p) into LoadVector; with a reference system the columns are left
// turned into its axes.
void AssembleElementLoad(int32_t& n);
// Adds M a into LoadVector: M the packed upper triangle of the element's
// n x n mass matrix (by rows), a the nodal body accelerations.
void AssembleInertiaLoad(int32_t& components, int32_t& n, const double* massMatrix);
// Lumped masses: component i of element node k at position (k - 1) x components + i.
void AssembleLumpedInertiaLoad(int32_t& components, int32_t& n, const double* masses);
// An element's inertia load as the additions to its nodes' degrees of
// freedom 1 .. Count (those beyond the third take zero), formed apart from
// adding them so that the forming may run on a worker thread. Out has room
// for 21 additions; each returns the number made.
struct InertiaAddition {
  int32_t Node = 0;
  int32_t Count = 0;
  double Values[3] = {};
};
int32_t FormInertiaAdditions(int32_t components, int32_t n, const double* massMatrix, InertiaAddition* out);
int32_t FormLumpedInertiaAdditions(int32_t components, int32_t n, const double* masses, InertiaAddition* out);
void AddInertiaAdditions(const InertiaAddition* additions, int32_t count);
// The same for the additions to nodes firstNode .. lastNode only.
void AddInertiaAdditionsOfNodes(const InertiaAddition* additions, int32_t count, int32_t firstNode, int32_t lastNode);
// The two load columns (six terms each) of a line element formed ahead, at
// global nodes nodes[0] and nodes[1], added to those of nodes firstNode ..
// lastNode as AssembleElementLoad adds them into a node-ordered vector
// without the asymmetric part and without a reference system.
void AddTwoNodeColumnsOfNodes(const int32_t (&nodes)[2], const double* columns, int32_t firstNode, int32_t lastNode);

// ------------------------------------------------------ coordinate systems
// Local coordinates c of point p in the system of index `index`; frame
// receives the system's twelve values (direction matrix by columns, origin).
void ConvertPointToSystem(const double* p, double* c, int32_t& index, int32_t& kind, double* frame);
// Cartesian x (zeroed in place where tiny) to spherical or cylindrical c.
void ConvertToCurvilinear(double* x, double* c, int32_t& kind);
// Six-vector v (two triads) from global components to the system's local
// components at local point c, and back.
void TransformVectorToSystem(int32_t& kind, const double* c, const double* frame, double* v);
void TransformVectorToGlobal(int32_t& kind, const double* c, const double* frame, double* v);
// The six values of a nodal-load entry from its system to global axes.
void TransformLoadRecordToGlobal(NodalLoadEntry& entry);
// v given at (x, y, z) in the system gLoad.LoadSystemIndex, to global axes.
void TransformLoadVectorToGlobal(double& x, double& y, double& z, double* v);
// Node n's DofPerNode load values from the reference axes to the axes of the
// restraint system `label`.
void TransformLoadToRestraintSystem(int32_t& n, int32_t& label, double* v);
// Six-vector from global axes to the reference system's axes.
void RotateToReferenceSystem(double* v);
// out := coordinate of (x, y, z) along axis 1 of the reference system (kept
// when there is none).
void ComputeReferenceAxisCoordinate(double& x, double& y, double& z, double& out);
void ConvertPointToReferenceSystem(double* p);

// ------------------------------------------------------ quadrature rules
// Gauss-Legendre rule of `count` points on [-1, 1] (1 to 11; 0 and below give
// one point, above 11 the 11-point rule); arrays of at least 11 entries.
void GetGaussLegendreRule(const int32_t& count, double* weights, double* abscissae);
// Symmetric triangle rule of the asked degree; arrays of at least 70 entries.
void GetTriangleRule(const int32_t& degree, int32_t& pointCount, double* weights, double* xi, double* eta);

// ------------------------------------------------------ face pressure dispatch
// The face or edge gLoad.LoadFace of the current element under the load of
// gLoad: node list, counter, kernel and assembly. Weights and abscissae hold
// at least 70 entries.
void AddFacePressureLoads(int32_t& pOrder, int32_t& pointCount, double* weights, double* abscissae,
                          int32_t& faceOrder);

// ------------------------------------------------------ flat face kernels
void ComputeTriangleFaceLoad();
void ComputeQuadFaceLoad();
void ComputeTriangleBendingFaceLoad();
void ComputeShellBendingFaceLoad();
// n := (nx, ny, nz, |n| / 12) of the triangle of FaceNodeList positions
// a, a + 1, a + 2 (cyclic over 4); i, j, k receive the positions.
void ComputeCornerTriangleNormal(int32_t& a, double* n, int32_t& i, int32_t& j, int32_t& k);
// Consistent load of a uniform load on a flat plate triangle; 1 when the
// triangle is degenerate (R untouched), else 0.
int32_t ComputePlateTriangleLoad(const double* p, double* q, const double* d, int32_t& kind, double* r);
// e1, e2, e3 of a triangle; 1 when a length is 0.
int32_t ComputeTriangleFrame(const double* p, double* t);
// Gauss-Jordan inverse in place of an n x n matrix stored by columns.
void InvertMatrixInPlace(double* a, int32_t& n);

// ------------------------------------------------------ kernels of later work
// (pending_routines.cpp until their families are built)
// Edge and line loads.
void ComputePlaneEdgeLoad(int32_t& count);
void ComputeBeamUniformLoad();
void ComputeAxisymmetricShellLineLoad();
void ComputeShellEdgeLoad(int32_t& shape);
void ComputeQuadraticEdgeLoad(int32_t& s);
void ComputeSegmentedEdgeLoad(int32_t& s);
// Curved shell faces; eight- and six-node faces.
void ComputeNineNodeShellFaceLoad();
void ComputeEightNodeFaceLoad();
void ComputeSixNodeFaceLoad(int32_t& sign);
void ComputeSplitSixNodeFaceLoad(int32_t& sign);
// Element end forces (.FRC).
void WriteElementEndForces(int32_t& element);
void WriteEndForceIndex();
// One .FRC record as it lies in the file: the element and its twelve end
// forces (element axes). Formed ahead for a run of elements, the records
// are written as WriteElementEndForces writes them one by one (the same
// records, numbers and index), in one piece.
struct EndForceRecord {
  int32_t Element = 0;
  float Forces[12] = {};
};
void WriteEndForceRecords(const EndForceRecord* records, int32_t count);
// The same for count records that form(at) puts at `at` (52 bytes each, in
// element order; form may use worker threads, which only fill the bytes).
void WriteEndForceRecordsFormedBy(int32_t count, const std::function<void(unsigned char*)>& form);
// Beam span loads.
void AddBeamPointLoads(int32_t& element, int32_t& loadCase);
void AddBeamDistributedLoads(int32_t& element, int32_t& loadCase);
// Beam, pipe and elbow inertia loads; 1 from AddBeamInertiaLoads skips the element.
int32_t AddBeamInertiaLoads(int32_t& element, int32_t& loadCase, int32_t& inertiaLoadCode);
void AddElbowInertiaLoads(int32_t& element, int32_t& loadCase, int32_t& inertiaLoadCode);
// The .ILC vectors of a load case read once for its element loop (the beam
// inertia routines then take them from memory), and forgotten after it.
void HoldBeamInertiaVectors(int32_t loadCase, int32_t inertiaLoadCode);
void ReleaseBeamInertiaVectors();
// p-version edge, face and nodal loads.
void IntegrateEdgeLoad(int32_t& nodeCount, int32_t& pointCount, double* weights, double* abscissae, int32_t& p);
void AssembleEdgeLoad(int32_t& nodeCount, int32_t& p);
void ComputeHierarchicEdgeLoad(int32_t& nodeCount, int32_t& pointCount, double* weights, double* abscissae,
                               int32_t& p);
void ScatterHierarchicEdgeLoad(int32_t& nodeCount, int32_t& p, double* loadVector);
void IntegrateTriangleFacePressure(int32_t& p, int32_t& pointCount, double* weights, double* xi, double* eta,
                                   double* faceModeLoads);
void IntegrateQuadrilateralFacePressure(int32_t& p, int32_t& pointCount, double* abscissae, double* weights,
                                        double* faceModeLoads);
void AssembleFaceLoad(int32_t& positionCount, int32_t& p, int32_t& faceEntry, double* faceModeLoads);
void ScatterFaceLoadToModes(int32_t& p, int32_t& faceEntry, double* faceModeLoads);
void SpreadMidNodeLoad(int32_t& node, int32_t& p, int32_t& dofPerNode, double* loadValues);
void RejectCentreNodeLoad(int32_t& p, int32_t& dofPerNode, int32_t& node, double* loadValues);
void PrintNodalLoadVector(int32_t& pOrder, int32_t& dofPerNode);
// Mode-node forces of p-version tetrahedra.
void GatherNodalForces(double* loadVector, int32_t& nodalLoadCount);
void WriteModeForces();

// ------------------------------------------------ line-element geometry
// (beam_geometry.cpp) I, J and K of the current line element: nodes 1 and 2
// and the reference point; a zero length stops the run (2521 PIPE, 2522).
void FindBeamReferencePoint(int32_t& element, double (&points)[9]);
// X, Y, Z: three values each, the x, y and z of I, J and K.
void GetBeamAxisPoints(int32_t& element, double* X, double* Y, double* Z);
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
void ApplyEndReleases(double* F, const int32_t* codes, double& L);

// ------------------------------------------- beam and elbow inertia loads
// (beam_inertia_loads.cpp) qI, qJ := the load per unit length (global axes)
// at I and J of the points X, Y, Z (I, J, K) under the gravity (digit 1) and
// rigid rotation (digit 2) of load case loadCase: -density x area x the
// acceleration of the point.
void ComputeBeamEndAccelerations(int32_t& loadCase, const double* X, const double* Y, const double* Z, double* qI,
                                 double* qJ, double& areaI, double& areaJ, double& density, int32_t& inertiaLoadCode);
// Radius R and bend theta of the elbow I, J, centre C (points X, Y, Z); mode
// 1: also twelve terms from arc axes to global axes, mode 2: three terms
// from global to arc axes, mode 3: theta and R only. An arc the three points
// do not make stops the run (2519 with its report line).
void ResolveElbowGeometry(int32_t& element, int32_t& mode, const double* X, const double* Y, const double* Z,
                          double* vector, double& theta, double& R);
// T := the triad rows (nine terms) of end 1 (I) or 2 (J) of an elbow.
void ComputeElbowTriad(int32_t& end, const double* X, const double* Y, const double* Z, double* T);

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

// ------------------------------------------------------ edge kernels
// (edge_loads.cpp) The mean of the points of FaceNodeList(1 .. n).
void ComputeFaceCentroid(int32_t& n, double& x, double& y, double& z);

// ---------------------------------------------- curved and quadratic faces
// (face_loads_curved_shell.cpp) Columns of a nine-node shell face: 8 under
// the eight-node option or without a centre node, else 9.
int32_t NineNodeShellFaceNodeCount();
// (face_loads_quadratic.cpp) Points X[m][1..3] of face positions 1 .. 8 (or
// 6); normals[m][1..3] := the unit normal of the face at position m (zero
// where it cannot be formed or, on an eight-node face, where the node is
// absent).
using FaceNodePoints = double[10][4];
void ComputeEightNodeFaceNormals(const FaceNodePoints& X, int32_t n, FaceNodePoints& normals);
void ComputeSixNodeFaceNormals(const FaceNodePoints& X, int32_t n, FaceNodePoints& normals);
// Nm := f1 f2; Na and Nb each lose Nm / 2.
void SplitFaceMidsideFunction(double f1, double f2, double& Na, double& Nb, double& Nm);
// In the eight-node derivative table of the point: the pairs of corners a
// and b each lose half of the pair of mid-side node m.
void SplitFaceMidsideDerivatives(int32_t a, int32_t b, int32_t m);

// ------------------------------------------------- inertia loads and mass
// The mass kernels: each zeroes and fills the caller's packed element mass
// matrix M (upper triangle by rows, one scalar field) for its node count from
// the current element, and sets gTotals.ElementMass. rho is a density (mass
// per volume), q an areal density (mass per area). inReferenceFrame tells
// the axisymmetric kernels that the coordinates are in the reference frame
// already (inertia loads), not global (mass properties). Called with M null
// they form the element mass alone.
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

// The NodalBodyAccelerations of every node slot for a load case with
// inertia loads (inertiaLoadCode = InertiaLoadCode).
void ComputeNodalBodyAccelerations(int32_t& loadCase, int32_t& inertiaLoadCode);
// Adds element e's inertia load into the LoadVector (order = POrder).
void AddElementInertiaLoads(int32_t& order, int32_t& element);
// The additions AddElementInertiaLoads makes for element e, into out (21).
// mass, when given, gets the mass and point at which the mass properties
// count the element where its kernel's mass is theirs bit for bit (State 1
// counted, 0 not counted; left at -1 where the mass properties must form it).
// (No initialisers: records are kept in bulk, each written when formed.)
struct ElementMassRecord {
  int32_t State;
  double Mass;
  double Point[3];
};
int32_t FormElementInertiaLoad(int32_t order, int32_t element, InertiaAddition* out,
                               ElementMassRecord* mass = nullptr);
// The point at which the mass properties count the current element.
void FormElementMassPoint(double* point);
// Total mass and centre of gravity of the model into .MAS and the report.
void ComputeMassProperties(int32_t& order, int32_t& firstCase);
void AccumulateMassProperties();
void FinishMassProperties(int32_t& firstCase);

}  // namespace tava

#endif  // TAVA_LOADS_LOADS_H
