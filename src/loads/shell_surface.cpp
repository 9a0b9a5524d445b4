// Shape functions and surface frames of the curved eight- and nine-node
// shells and of the four-node shell: the routines that the shell face load,
// the shell mass kernels and the p-version quadrilateral face loads share.
// Loads layer; a degenerate surface stops the run through the host bridge.
#include <cmath>

#include "host/host.h"
#include "loads/loads.h"

namespace tava {
namespace {

// Tangents t_r, t_s of nodes 1 .. n.
void SurfaceTangents(int32_t n, const ShellNodePoints& X, const ShellNodeDerivatives& dN, double* tr,
                     double* ts) {
  // Node rows and components count from 1 in X and dN, while tr and ts are plain arrays from 0,
  // hence the i - 1. Row 0 of both tables is never read here.
  for (int i = 1; i <= 3; ++i) {
    tr[i - 1] = 0.0;
    ts[i - 1] = 0.0;
    for (int32_t a = 1; a <= n; ++a) {
      tr[i - 1] += dN[a][1] * X[a][i];
      ts[i - 1] += dN[a][2] * X[a][i];
    }
  }
}

double Length(const double* v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// c must not share storage with a or b, because c[0] is written before a[0] and b[0] are read.
void Cross(const double* a, const double* b, double* c) {
  c[0] = a[1] * b[2] - a[2] * b[1];
  c[1] = a[2] * b[0] - a[0] * b[2];
  c[2] = a[0] * b[1] - a[1] * b[0];
}

}  // namespace

// Built from the centre outwards: the bubble N[9] first, then the mid-sides less half of it, then
// the corners less the mid-sides. At r = s = 0 all four factors are 1, so N[9] = 1, each mid-side
// is 0.5 - 0.5 = 0 and each corner is 0.25 - 0 - 0 - 0.25 = 0.
void EvaluateNineNodeFunctions(double rp, double sp, double rm, double sm, ShellNodeFunctions& N) {
  N[0] = 0.0;
  N[9] = rp * rm * sp * sm;
  N[5] = rp * rm * sp / 2.0 - N[9] / 2.0;
  N[6] = rm * sp * sm / 2.0 - N[9] / 2.0;
  N[7] = rp * rm * sm / 2.0 - N[9] / 2.0;
  N[8] = rp * sp * sm / 2.0 - N[9] / 2.0;
  // The corners need the mid-side values with the bubble already taken out, so these four lines
  // must stay last.
  N[1] = rp * sp / 4.0 - N[5] / 2.0 - N[8] / 2.0 - N[9] / 4.0;
  N[2] = rm * sp / 4.0 - N[5] / 2.0 - N[6] / 2.0 - N[9] / 4.0;
  N[3] = rm * sm / 4.0 - N[6] / 2.0 - N[7] / 2.0 - N[9] / 4.0;
  N[4] = rp * sm / 4.0 - N[7] / 2.0 - N[8] / 2.0 - N[9] / 4.0;
}

// Without a bubble the values at the centre are 0.5 for each mid-side and 0.25 - 0.25 - 0.25 =
// -0.25 for each corner, which still add up to 1.
void EvaluateEightNodeFunctions(double rp, double sp, double rm, double sm, ShellNodeFunctions& N) {
  N[0] = 0.0;
  N[9] = 0.0;
  N[5] = rp * rm * sp / 2.0;
  N[6] = rm * sp * sm / 2.0;
  N[7] = rp * rm * sm / 2.0;
  N[8] = rp * sp * sm / 2.0;
  N[1] = rp * sp / 4.0 - N[5] / 2.0 - N[8] / 2.0;
  N[2] = rm * sp / 4.0 - N[5] / 2.0 - N[6] / 2.0;
  N[3] = rm * sm / 4.0 - N[6] / 2.0 - N[7] / 2.0;
  N[4] = rp * sm / 4.0 - N[7] / 2.0 - N[8] / 2.0;
}

void EvaluateQuadraticQuadShapes(double r, double s, double rp, double sp, double rm, double sm,
                                 ShellNodeDerivatives& dN) {
  // Centre bubble, then the four mid-side functions before the bubble is
  // taken out of them, then the corners.
  const double b[3] = {0.0, -2.0 * r * sp * sm, -2.0 * s * rp * rm};
  // Index 1 of each small array is the derivative by r, index 2 the one by s. They follow from the
  // products in EvaluateNineNodeFunctions, with rp * rm = 1 - r * r giving -2r. A change to one
  // routine needs the same change in the other.
  const double m5[3] = {0.0, -r * sp, rp * rm / 2.0};
  const double m6[3] = {0.0, -sp * sm / 2.0, -rm * s};
  const double m7[3] = {0.0, -r * sm, -rp * rm / 2.0};
  const double m8[3] = {0.0, sp * sm / 2.0, -rp * s};
  const double c1[3] = {0.0, sp / 4.0, rp / 4.0};
  const double c2[3] = {0.0, -sp / 4.0, rm / 4.0};
  const double c3[3] = {0.0, -sm / 4.0, -rm / 4.0};
  const double c4[3] = {0.0, sm / 4.0, -rp / 4.0};
  dN[0][0] = dN[0][1] = dN[0][2] = 0.0;
  for (int k = 1; k <= 2; ++k) {
    dN[9][k] = b[k];
    dN[5][k] = m5[k] - b[k] / 2.0;
    dN[6][k] = m6[k] - b[k] / 2.0;
    dN[7][k] = m7[k] - b[k] / 2.0;
    dN[8][k] = m8[k] - b[k] / 2.0;
    dN[1][k] = c1[k] - dN[5][k] / 2.0 - dN[8][k] / 2.0 - b[k] / 4.0;
    dN[2][k] = c2[k] - dN[5][k] / 2.0 - dN[6][k] / 2.0 - b[k] / 4.0;
    dN[3][k] = c3[k] - dN[6][k] / 2.0 - dN[7][k] / 2.0 - b[k] / 4.0;
    dN[4][k] = c4[k] - dN[7][k] / 2.0 - dN[8][k] / 2.0 - b[k] / 4.0;
  }
  for (int a = 0; a <= 9; ++a) dN[a][0] = 0.0;
}

// The weights -1/4 and 1/2 are the eight-node functions at r = s = 0. With X[9] placed there, the
// nine-node functions reproduce the eight-node surface exactly.
void InterpolateCentreNode(ShellNodePoints& X) {
  for (int i = 1; i <= 3; ++i)
    X[9][i] = -(X[1][i] + X[2][i] + X[3][i] + X[4][i]) / 4.0 + (X[5][i] + X[6][i] + X[7][i] + X[8][i]) / 2.0;
}

// The derivatives are those of the nine-node set whatever n is, so an eight-node surface needs
// X[9] filled by InterpolateCentreNode and n = 9.
void EvaluateQuadraticShellPoint(int32_t n, double r, double s, const ShellNodePoints& X, ShellSurfaceFrame& T) {
  ShellNodeDerivatives dN;
  EvaluateQuadraticQuadShapes(r, s, 1.0 + r, 1.0 + s, 1.0 - r, 1.0 - s, dN);
  double tr[3], ts[3];
  SurfaceTangents(n, X, dN, tr, ts);
  const double lr = Length(tr);
  if (lr == 0.0) StopOnZeroShellNormal();
  // T holds the three unit vectors one after the other from index 1; T[0] is not touched.
  double* e1 = &T[1];
  double* e2 = &T[4];
  double* e3 = &T[7];
  for (int i = 0; i < 3; ++i) e1[i] = tr[i] / lr;
  // e1 has length 1, so the length of m is zero when t_s vanishes or runs parallel to t_r.
  double m[3];
  Cross(e1, ts, m);
  const double lm = Length(m);
  if (lm == 0.0) {
    for (int i = 0; i < 3; ++i) e3[i] = m[i];
    StopOnZeroShellNormal();
  }
  for (int i = 0; i < 3; ++i) e3[i] = m[i] / lm;
  // e3 and e1 are perpendicular unit vectors, so e2 needs no scaling. It lies in the tangent plane
  // but follows t_s only where t_s is perpendicular to t_r.
  Cross(e3, e1, e2);
}

// Nodes 1 to 4 sit at (r, s) = (1, 1), (-1, 1), (-1, -1) and (1, -1), the same corner order as in
// the quadratic sets.
void EvaluateBilinearShellShapes(double r, double s, ShellNodeDerivatives& dN, ShellNodeFunctions& N) {
  const double rp = 1.0 + r, sp = 1.0 + s, rm = 1.0 - r, sm = 1.0 - s;
  N[0] = 0.0;
  N[1] = rp * sp / 4.0;
  N[2] = rm * sp / 4.0;
  N[3] = rm * sm / 4.0;
  N[4] = rp * sm / 4.0;
  const double d[5][2] = {{0.0, 0.0}, {sp / 4.0, rp / 4.0}, {-sp / 4.0, rm / 4.0}, {-sm / 4.0, -rm / 4.0},
                          {sm / 4.0, -rp / 4.0}};
  for (int a = 0; a <= 4; ++a) {
    dN[a][0] = 0.0;
    dN[a][1] = d[a][0];
    dN[a][2] = d[a][1];
  }
}

void EvaluateBilinearShellPoint(int32_t n, double r, double s, const ShellNodePoints& X, ShellSurfaceFrame& T,
                                ShellNodeDerivatives& dN, ShellNodeFunctions& N) {
  EvaluateBilinearShellShapes(r, s, dN, N);
  double tr[3], ts[3];
  // Only rows 0 to 4 of dN were filled just above, so a larger n is cut to 4.
  SurfaceTangents(n < 4 ? n : 4, X, dN, tr, ts);
  double* e1 = &T[1];
  double* e2 = &T[4];
  double* e3 = &T[7];
  const double lr = Length(tr);
  if (lr != 0.0)
    for (int i = 0; i < 3; ++i) e1[i] = tr[i] / lr;
  double m[3];
  Cross(e1, ts, m);
  const double lm = Length(m);
  // A zero normal does not stop the run here, unlike in the quadratic routine: e3 stays zero, and
  // so does e2 after the cross product.
  for (int i = 0; i < 3; ++i) e3[i] = lm != 0.0 ? m[i] / lm : m[i];
  Cross(e3, e1, e2);
}

void StopOnZeroShellNormal() { StopWithMessage(kZeroFaceNormalMessage); }

}  // namespace tava
