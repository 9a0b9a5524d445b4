// Pieces that every element mass kernel shares: the packed upper triangle of
// the element mass matrix, the add of one integration point's mass into it,
// and the radius of a node of an axisymmetric element. Loads-and-mass layer,
// private to src/loads/; reads the current element only.
#ifndef TAVA_LOADS_MASS_KERNEL_SUPPORT_H
#define TAVA_LOADS_MASS_KERNEL_SUPPORT_H

#include <algorithm>
#include <cstdint>

#include "run/run_state.h"

namespace tava::mass {

// Entries of the packed upper triangle of an n x n matrix.
constexpr int32_t PackedSize(int32_t n) { return n * (n + 1) / 2; }

// A kernel called with M null forms the element mass only.
inline void ZeroPacked(double* M, int32_t n) {
  if (M != nullptr) std::fill(M, M + PackedSize(n), 0.0);
}

// M(k, l) += N_k N_l dm for 1 <= k <= l <= n, each term formed in single
// precision; N(1 .. n) at N[1 .. n].
inline void AddPointMass(double* M, int32_t n, const float* N, float dm) {
  if (M == nullptr) return;
  int32_t p = 0;
  for (int32_t k = 1; k <= n; ++k) {
    const float nk = N[k];
    for (int32_t l = k; l <= n; ++l) M[p++] += static_cast<double>(nk * N[l] * dm);
  }
}

// The same with the products N_k N_l given packed (count entries).
inline void AddPointMassProducts(double* M, int32_t count, const float* products, float dm) {
  if (M == nullptr) return;
  for (int32_t p = 0; p < count; ++p) M[p] += static_cast<double>(products[p] * dm);
}

// The same with every term formed in double precision.
inline void AddPointMass(double* M, int32_t n, const double* N, double dm) {
  if (M == nullptr) return;
  int32_t p = 0;
  for (int32_t k = 1; k <= n; ++k) {
    const double nk = N[k];
    for (int32_t l = k; l <= n; ++l) M[p++] += nk * N[l] * dm;
  }
}

// Group word w (2 .. 7 or 9) from the current element's copy of the group
// options (CurrentGroupWords holds words 2 .. 7 and 9 at 1 .. 7).
inline int32_t GroupWord(const int32_t* words, int32_t w) { return w == 9 ? words[7] : words[w - 1]; }

// Coordinate b (1 = x, 2 = y, 3 = z) of local node k, in single precision.
inline float NodeCoordinate(int32_t b, int32_t k) { return static_cast<float>(gElement.CurrentCoordinates[b][k]); }

// The radius of local node k of an axisymmetric element: its first
// coordinate in the reference frame. inReferenceFrame tells that the caller
// has put the coordinates into that frame already (the inertia loads); else
// they are global (the mass properties) and are taken along the reference
// system's first axis.
float NodeRadius(int32_t k, bool inReferenceFrame);

// The mass matrix of the current element as its kind's kernel forms it:
// Nodes is the node count of the matrix (0: the kind has no mass kernel, or
// the node list gives it none), Components the acceleration components that
// load it (2 for plane and axisymmetric kinds, else 3). Reordered tells that
// the nodes or coordinates of the current element were changed (a reduced
// nine-node shell, a three-entry PLANE2D), so that the element must be
// fetched afresh. MASS elements and line elements other than trusses are the
// callers' own.
struct ElementMassForm {
  int32_t Nodes = 0;
  int32_t Components = 3;
  bool Reordered = false;
};
// M null: the element mass only.
ElementMassForm FormElementMassMatrix(double* M, bool inReferenceFrame);

}  // namespace tava::mass

#endif  // TAVA_LOADS_MASS_KERNEL_SUPPORT_H
