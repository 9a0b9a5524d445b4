// Pieces that the beam span loads and the beam inertia loads share: the end
// release codes of the current line element, the fixed-end forces of a
// linearly varying distributed load, and the hand-over of twelve end forces
// to ElementEndForces and to the two ElementLoad columns. Loads layer,
// private to beam_span_loads.cpp and beam_inertia_loads.cpp.
#ifndef TAVA_LOADS_BEAM_LOAD_SUPPORT_H
#define TAVA_LOADS_BEAM_LOAD_SUPPORT_H

#include <cstdint>

namespace tava::beam {

// The EndReleaseCode of node I and of node J of the current element: BEAM2D
// RC4, RC5; BEAM3D RC6, RC7, or RC11, RC12 for a tapered section (group word
// 2 = 2); PIPE and every other kind none.
void ReadEndReleaseCodes(int32_t (&codes)[2]);

// F := the fixed-end forces (element axes) of the load that varies linearly
// from W1 at x1 to W2 at x2 (0 <= x1 < x2 <= L), W the six components wx, wy,
// wz, mx, my, mz per unit length in element axes.
void LinearLoadEndForces(const double (&W1)[6], const double (&W2)[6], double x1, double x2, double L,
                         double (&F)[12]);

// ElementEndForces(1 .. 12) += F, in single precision.
void AddToElementEndForces(const double (&F)[12]);

// ElementLoad columns 1 and 2 := T(1 .. 6) and T(7 .. 12); FaceNodeList := (1, 2).
void SetEndColumns(const double (&T)[12]);

// I, J, K of the current line element (as GetBeamAxisPoints gives them) and
// L = |J - I|, the length that TransformWithBeamTriad computes; a zero
// length stops the run (2521 PIPE, 2522).
void FindBeamAxes(int32_t& element, double* X, double* Y, double* Z, double& L);

// The triad of TransformWithBeamTriad, built once for the several
// transforms of one element.
struct BeamTriad {
  double Rows[3][3];  // e1, e2, e3
  double L = 0.0;
  bool Formed = false;
};
// The triad of X, Y, Z whose length L FindBeamAxes gave; 1 (Formed false)
// when it cannot be formed, else 0.
int32_t BuildBeamTriad(const double* X, const double* Y, const double* Z, double L, BeamTriad& triad);
// vector as TransformWithBeamTriad(mode, ...) turns it, with a formed triad.
void TransformWithTriad(const BeamTriad& triad, int32_t mode, double* vector);

// The "***ERROR" line of a beam load that is not applied because the
// element's axes cannot be formed (its orientation point on its axis).
void ReportUnformedBeamAxes(const char* load, int32_t element);

}  // namespace tava::beam

#endif  // TAVA_LOADS_BEAM_LOAD_SUPPORT_H
