// p-version loads: the pieces that the edge, face and nodal loads on the
// hierarchical modes of p-elements share (edge family, face modes, the
// Jacobian of a face, the mode lists of .LST) and the checked additions into
// LoadVector, RestrainedLoads and ModeNodeForces. Loads layer; the routines
// that the load-case builder and the face dispatcher call are in loads.h.
#ifndef TAVA_LOADS_P_VERSION_LOADS_H
#define TAVA_LOADS_P_VERSION_LOADS_H

#include <cstdint>

namespace tava {

// ------------------------------------------------------------ edge family
// The edge family has eleven functions, so edges go up to order 10.
inline constexpr int32_t kHighestEdgeOrder = 10;
// Quadratic node functions L1..L3 (end 1, end 2, mid-side node) of the edge
// at xi, their derivatives, and modes 1 .. p + 1 (at least 2, at most 11) of
// the family with orientation sign s. Arrays point at their entry 1.
void EvaluateEdgeShapes(double& xi, int32_t& p, double* nodeValues, double* nodeDerivatives, double* modeValues,
                        int32_t& s);
// Unit in-plane normals (-dy/dxi, dx/dxi) / length at end 1, end 2 and the
// mid-side node of a quadratic edge: normals(i, k), i = 1, 2, k = 1 .. 3,
// stored by columns. A tangent of zero length stops the run (2524).
void ComputeEdgeNormals(const double* x, const double* y, double* normals, int32_t& nodeCount);

// ------------------------------------------------------------ face modes
// Tangents t1 = sum dN/dxi X, t2 = sum dN/deta X (tangents(1..3, 1..2)),
// area = |t1 x t2| and the unit normal. derivatives(1..2, 1..nodeCount),
// coordinates(1..3, 1..nodeCount), both by columns. A zero area leaves the
// normal zero.
void ComputeFaceJacobian(int32_t& dimension, int32_t& nodeCount, double* tangents, const double* derivatives,
                         const double* coordinates, double& area, double* normal);
// order(1..3) := the positions 1 .. 3 of the labels in descending order.
void SortThreeLabels(const int32_t* labels, int32_t* order);
// The higher modes of the triangle, in area coordinates: the degree-3, 4 and
// 5 modes of edge (i, j) with orientation sign s, and every face mode of a
// face of order 3, 4 or 5 from the area coordinates (a, b, c) of the corners
// in descending order of their labels (1, 3 and 6 values).
double TriangleEdgeMode3(double li, double lj, double s);
double TriangleEdgeMode4(double li, double lj);
double TriangleEdgeMode5(double li, double lj, double s);
void TriangleFaceModes3(double a, double b, double c, double* modes);
void TriangleFaceModes4(double a, double b, double c, double* modes);
void TriangleFaceModes5(double a, double b, double c, double* modes);

// ------------------------------------------------------------ nodal loads
// Shares W1 .. W6 of a load on a mid-side node: the end share, then the
// values at the edge centre of the modes of degree 2, 4, 6, 8 and 10.
void GetMidNodeLoadWeights(int32_t& dofPerNode, double* weights);
// The (p + 1)(p + 2) / 2 positions in the element's mode list of the modes
// of TETRA10 face `face` (1 .. 4) at level p (2 .. 5): corners, the m-th
// mode of edge q - 3 at q + 3 (m - 1), then the face modes from 3p + 1.
void GetFaceModeIndices(int32_t& face, int32_t& oppositeVertex, int32_t& p, int32_t* positions);

namespace pload {

// Number of modes of a TETRA10 face and of a SHELL9L face of order p.
inline constexpr int32_t TriangleModeCount(int32_t p) { return (p + 1) * (p + 2) / 2; }
inline constexpr int32_t QuadrilateralModeCount(int32_t p) { return 4 * p + p * (p - 1) / 2; }
// Entries of a TETRA10 mode list of level p: (p + 1)(p + 2)(p + 3) / 6.
inline constexpr int32_t ModeListLength(int32_t p) { return (p + 1) * (p + 2) * (p + 3) / 6; }

// The equation of mode m (1 = the node's own equation e) of a degree of
// freedom at a node whose modes are numbered level by level over nA degrees
// of freedom.
inline int64_t ModeEquation(int32_t e, int32_t m, int32_t nA) { return e + static_cast<int64_t>(m - 1) * nA; }

// Orientation sign of an edge from end labels a and b: +1 when b > a.
inline int32_t OrientationSign(int32_t a, int32_t b) { return b > a ? 1 : -1; }

// Whether e is a free equation number (0 < e <= RestrainedIdBase).
bool IsFree(int32_t e);
// EquationNumbers(j, entry); 0 for an entry or DOF outside the array.
int32_t EquationOf(int32_t j, int32_t entry);
// PCode of an entry; 0 outside EntryPCodes.
int32_t PCodeOf(int32_t entry);

// LoadVector(e) += value, e checked against 1 .. EquationTotal of the load
// builder; out of range stops the run naming element (0: a nodal load),
// node and index.
void AddToEquation(int64_t e, double value, int32_t element, int32_t node);
// By equation number: 0 and negative numbers add nothing, a number above
// RestrainedIdBase goes to RestrainedLoads (single precision, checked
// against 1 .. RestrainedEquationCount), any other to LoadVector.
void AddByNumber(int32_t e, double value, int32_t element, int32_t node);

// The mode list of TETRA10 element e from .LST: its level (2 .. 5) and
// ModeListLength(level) mode numbers (list[1] .. ; at least 57 entries).
// A level or mode number out of range stops the run naming .LST, the element
// and the value.
int32_t ReadElementModeList(int32_t e, int32_t* list);
// ModeNodeForces(i, node) += value, node checked against 1 .. ModeNodeCount.
void AddModeNodeForce(int32_t node, int32_t i, double value, int32_t element);

}  // namespace pload
}  // namespace tava

#endif  // TAVA_LOADS_P_VERSION_LOADS_H
