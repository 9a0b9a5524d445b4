// Flat face kernels: a uniform pressure or directional load on a flat
// triangle or quadrilateral (solid and tetrahedron faces, the two sides of
// three- and four-node shells) as corner forces, or as the forces and moments
// of plate triangles. Loads layer; reads the current element and the load
// description, writes ElementLoad; calls the coordinate-system transforms.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "loads/loads.h"
#include "run/run_state.h"

namespace tava {
namespace {

// Single-precision constants of the plate triangle, widened.
constexpr double kThird = static_cast<double>(1.0f / 3.0f);           // 0.3333333432674408
constexpr double kPivotLimit = static_cast<double>(1e-20f);           // 9.999999682655225e-21
// Smallest in-plane area, in absolute value, for which ComputePlateTriangleLoad forms a load; it
// guards the divisions by twice the area and by the side lengths that follow.
constexpr double kAreaLimit = 9.99994610111476e-41;

struct Point {
  double x, y, z;
};

// Coordinates of the local node in FaceNodeList position `position`.
Point FacePoint(int32_t position) {
  const int32_t local = gLoad.FaceNodeList[position];
  const auto& c = gElement.CurrentCoordinates;
  // Positions and local node numbers count from 1. A number outside 1 to 21 yields the origin
  // instead of an index outside the coordinate table.
  if (local < 1 || local > 21) return {0.0, 0.0, 0.0};
  return {c[1][local], c[2][local], c[3][local]};
}

// Plain average of the corner positions, not an area centroid: a node that stands twice in the
// list counts twice. The divisor is count, so count must be at least 1; the callers pass 3 or 4.
Point MeanOfPositions(int32_t count) {
  Point m{0.0, 0.0, 0.0};
  for (int32_t p = 1; p <= count; ++p) {
    const Point q = FacePoint(p);
    m.x += q.x;
    m.y += q.y;
    m.z += q.z;
  }
  return {m.x / count, m.y / count, m.z / count};
}

// The directional load D (six values) in global axes at point c.
void DirectionalLoad(const Point& c, double* d) {
  std::fill(d, d + 6, 0.0);
  const int32_t direction = gLoad.LoadDirection;
  // Any other direction leaves all six values zero, so the load it produces is zero as well.
  if (direction >= 1 && direction <= 3) d[direction - 1] = gLoad.LoadMagnitude;
  // The point matters only here: in a user system the axes may depend on the position, so callers
  // pass the mean of the face corners as the place where the direction is taken.
  if (gLoad.LoadSystemIndex != 0) {
    double x = c.x, y = c.y, z = c.z;
    TransformLoadVectorToGlobal(x, y, z, d);
  }
}

bool IsNormalLoad() { return gLoad.LoadDirection == kNormalLoad; }

// The step over the corner triangles of a quadrilateral: two triangles for
// the thin and thick four-node shells of formulation 0, four otherwise.
int32_t QuadTriangleStep() {
  const int32_t kind = gElement.CurrentKind;
  const bool twoTriangles = gElement.CurrentGroupWords[1] == 0 && (kind == kSHELL4T || kind == kSHELL4L || kind == kSHELL4);
  // Step 2 visits t = 1 and 3, the triangles 1-2-3 and 3-4-1, which cover the face once. Step 1
  // visits all four corner triangles, which together cover it twice. Callers must therefore scale
  // their sums by the step.
  return twoTriangles ? 2 : 1;
}

// Wraps once round the four corners, 5 to 1 and 6 to 2, which is enough for t + 2 with t up to 4.
int32_t CyclicPosition(int32_t p) { return p > 4 ? p - 4 : p; }

// The corners of positions t, t + 1, t + 2 (corner by corner).
void TrianglePoints(int32_t t, double* p) {
  for (int32_t u = 0; u < 3; ++u) {
    // Positions are not wrapped here: t = 4 reads 4, 5 and 6, so the caller must first have copied
    // positions 1 and 2 to 5 and 6.
    const Point q = FacePoint(t + u);
    p[3 * u] = q.x;
    p[3 * u + 1] = q.y;
    p[3 * u + 2] = q.z;
  }
}

double DotRow(const double* e, const double* v) { return e[0] * v[0] + e[1] * v[1] + e[2] * v[2]; }

// Column-major matrices of the plate triangle.
template <int R, int C>
struct Mat {
  // Starts at zero because the matrices below are filled only where they have entries. Indices
  // count from 1, and the column order matches the one InvertMatrixInPlace assumes for its raw
  // array.
  double v[R * C] = {};
  double& operator()(int i, int j) { return v[(i - 1) + R * (j - 1)]; }
  double operator()(int i, int j) const { return v[(i - 1) + R * (j - 1)]; }
};

template <int R, int K, int C>
Mat<R, C> Multiply(const Mat<R, K>& a, const Mat<K, C>& b) {
  Mat<R, C> out;
  for (int i = 1; i <= R; ++i)
    for (int j = 1; j <= C; ++j) {
      double s = 0.0;
      for (int k = 1; k <= K; ++k) s += a(i, k) * b(k, j);
      out(i, j) = s;
    }
  return out;
}

template <int R, int C>
Mat<C, R> Transpose(const Mat<R, C>& a) {
  Mat<C, R> out;
  for (int i = 1; i <= R; ++i)
    for (int j = 1; j <= C; ++j) out(j, i) = a(i, j);
  return out;
}

// Corner coordinates of the plate triangle in its plane, centroid at the
// origin, with the area and the integrals of the monomials over it.
struct PlateGeometry {
  double x[4], y[4];  // 1 .. 3
  double A;
  double Ixx, Ixy, Iyy, X3, Y3, X2Y, XY2, X4, X3Y, X2Y2, XY3, Y4;
};

// The closed forms hold only with the centroid at the origin. The divisor 10 in X3 and Y3 agrees
// with the 30 elsewhere: when three values sum to zero, their cubes sum to three times their
// product, as for 2, -1, -1, where 8 - 1 - 1 = 6 = 3 * 2.
void ComputePlateIntegrals(PlateGeometry& g) {
  const double A = g.A;
  double sxx = 0, sxy = 0, syy = 0, sx2y = 0, sxy2 = 0, sx4 = 0, sx3y = 0, sx2y2 = 0, sxy3 = 0, sy4 = 0;
  for (int c = 1; c <= 3; ++c) {
    const double x = g.x[c], y = g.y[c];
    sxx += x * x;
    sxy += x * y;
    syy += y * y;
    sx2y += x * x * y;
    sxy2 += x * y * y;
    sx4 += x * x * x * x;
    sx3y += x * x * x * y;
    sx2y2 += x * x * y * y;
    sxy3 += x * y * y * y;
    sy4 += y * y * y * y;
  }
  g.Ixx = A * sxx / 12.0;
  g.Ixy = A * sxy / 12.0;
  g.Iyy = A * syy / 12.0;
  g.X3 = A * g.x[1] * g.x[2] * g.x[3] / 10.0;
  g.Y3 = A * g.y[1] * g.y[2] * g.y[3] / 10.0;
  g.X2Y = A * sx2y / 30.0;
  g.XY2 = A * sxy2 / 30.0;
  g.X4 = A * sx4 / 30.0;
  g.X3Y = A * sx3y / 30.0;
  g.X2Y2 = A * sx2y2 / 30.0;
  g.XY3 = A * sxy3 / 30.0;
  g.Y4 = A * sy4 / 30.0;
}

// The integrals s0, s1, s2 of the three shape functions of each corner
// (deflection and the two slopes), from the energy projection of the seven
// quadratic and cubic terms.
void PlateCornerIntegrals(const PlateGeometry& g, double s[4][3]) {
  const double A = g.A;
  double dx[4], dy[4], len[4], nx[4], ny[4];
  for (int k = 1; k <= 3; ++k) {
    // Side k runs from corner k to the next one, and side 3 closes back to corner 1.
    const int b = k == 3 ? 1 : k + 1;
    dx[k] = g.x[b] - g.x[k];
    dy[k] = g.y[b] - g.y[k];
    len[k] = std::sqrt(dx[k] * dx[k] + dy[k] * dy[k]);
  }
  // Sign of the corner order: 1 for counter-clockwise corners, -1 for clockwise, so that (nx, ny)
  // points out of the triangle either way.
  const double sigma = dy[1] * dx[3] - dx[1] * dy[3] >= 0.0 ? 1.0 : -1.0;
  for (int k = 1; k <= 3; ++k) {
    nx[k] = sigma * dy[k] / len[k];
    ny[k] = -sigma * dx[k] / len[k];
  }

  // G: corner degrees of freedom (rows) against the boundary terms (columns).
  Mat<9, 12> G;
  // Rows go by corner in threes: deflection, slope in x, slope in y. Columns 1 to 3 pick the
  // corner deflections, 4 to 6 belong to the sides, and 7 to 12 hold two per side, one for each
  // end.
  for (int c = 1; c <= 3; ++c) G(3 * c - 2, c) = 1.0;
  for (int k = 1; k <= 3; ++k) {
    const int a = k, b = k == 3 ? 1 : k + 1;
    const double L = len[k], L2 = L * L;
    // Integral of the deflection along the side, taken as the cubic fixed by the end values and
    // end slopes: L/2 for each deflection, and L squared over 12 for each tangential slope, with
    // opposite signs at the two ends.
    G(3 * a - 2, 3 + k) = L / 2.0;
    G(3 * b - 2, 3 + k) = L / 2.0;
    G(3 * a - 1, 3 + k) = -ny[k] * L2 / 12.0;
    G(3 * a, 3 + k) = nx[k] * L2 / 12.0;
    G(3 * b - 1, 3 + k) = ny[k] * L2 / 12.0;
    G(3 * b, 3 + k) = -nx[k] * L2 / 12.0;
    // The normal slope runs linearly along the side, weighted in turn by the linear function of
    // each end; this gives the L/3 for the same end and L/6 for the other.
    G(3 * a - 1, 5 + 2 * k) = -L * nx[k] / 3.0;
    G(3 * a, 5 + 2 * k) = -L * ny[k] / 3.0;
    G(3 * b - 1, 5 + 2 * k) = -L * nx[k] / 6.0;
    G(3 * b, 5 + 2 * k) = -L * ny[k] / 6.0;
    G(3 * a - 1, 6 + 2 * k) = -L * nx[k] / 6.0;
    G(3 * a, 6 + 2 * k) = -L * ny[k] / 6.0;
    G(3 * b - 1, 6 + 2 * k) = -L * nx[k] / 3.0;
    G(3 * b, 6 + 2 * k) = -L * ny[k] / 3.0;
  }

  // B: the boundary terms of each of the seven terms p.
  Mat<7, 12> B;
  for (int c = 1; c <= 3; ++c) {
    const int cp = c == 1 ? 3 : c - 1;
    // A corner term is the jump of the twist between the side that leaves the corner and the side
    // that arrives, hence the previous side cp.
    const double tau = 2.0 * (nx[c] * ny[c] - nx[cp] * ny[cp]);
    const double mu = 2.0 * (nx[c] * nx[c] - nx[cp] * nx[cp]);
    const double x = g.x[c], y = g.y[c];
    const double col[7] = {tau, -mu, -tau, 3.0 * x * tau, y * tau - 2.0 * x * mu, -x * tau - 2.0 * y * mu, -3.0 * y * tau};
    for (int i = 1; i <= 7; ++i) B(i, c) = col[i - 1];
  }
  for (int k = 1; k <= 3; ++k) {
    const double n1 = nx[k], n2 = ny[k];
    const double side[7] = {0.0,
                            0.0,
                            0.0,
                            -6.0 * n1 * (n2 * n2 + 1.0),
                            -2.0 * n2 * (2.0 * n2 * n2 - n1 * n1),
                            -2.0 * n1 * (2.0 * n1 * n1 - n2 * n2),
                            -6.0 * n2 * (n1 * n1 + 1.0)};
    for (int i = 1; i <= 7; ++i) B(i, 3 + k) = side[i - 1];
    const int ends[2] = {k, k == 3 ? 1 : k + 1};
    // The second derivatives of quadratic and cubic terms are at most linear, so their values at
    // the two ends describe them along the whole side. Column 5 + 2k is the start of side k, 6 +
    // 2k its end, as in G.
    for (int e = 0; e < 2; ++e) {
      const double x = g.x[ends[e]], y = g.y[ends[e]];
      const double slope[7] = {-2.0 * n1 * n1,
                               -2.0 * n1 * n2,
                               -2.0 * n2 * n2,
                               -6.0 * x * n1 * n1,
                               -2.0 * (y * n1 * n1 + 2.0 * x * n1 * n2),
                               -2.0 * (x * n2 * n2 + 2.0 * y * n1 * n2),
                               -6.0 * y * n2 * n2};
      for (int i = 1; i <= 7; ++i) B(i, 5 + 2 * k + e) = slope[i - 1];
    }
  }

  // H: the bending energy of the seven terms, inverted.
  Mat<7, 7> H;
  // Entries are the integrals of wxx wxx + 2 wxy wxy + wyy wyy over pairs of terms. For x squared
  // the second derivative is 2, which gives 4A. The quadratic and cubic terms do not couple
  // because the first moments about the centroid are zero.
  H(1, 1) = 4.0 * A;
  H(2, 2) = 2.0 * A;
  H(3, 3) = 4.0 * A;
  H(4, 4) = 36.0 * g.Ixx;
  H(4, 5) = H(5, 4) = 12.0 * g.Ixy;
  H(5, 5) = 4.0 * (2.0 * g.Ixx + g.Iyy);
  H(5, 6) = H(6, 5) = 8.0 * g.Ixy;
  H(6, 6) = 4.0 * (g.Ixx + 2.0 * g.Iyy);
  H(6, 7) = H(7, 6) = 12.0 * g.Ixy;
  H(7, 7) = 36.0 * g.Iyy;
  // InvertMatrixInPlace takes the order by non-const reference, so it needs a variable. From here
  // on H holds the inverse.
  int32_t seven = 7;
  InvertMatrixInPlace(H.v, seven);

  // J: the integrals of p, x p and y p.
  Mat<7, 3> J;
  const double j1[7] = {g.Ixx, g.Ixy, g.Iyy, g.X3, g.X2Y, g.XY2, g.Y3};
  const double j2[7] = {g.X3, g.X2Y, g.XY2, g.X4, g.X3Y, g.X2Y2, g.XY3};
  const double j3[7] = {g.X2Y, g.XY2, g.Y3, g.X3Y, g.X2Y2, g.XY3, g.Y4};
  for (int i = 1; i <= 7; ++i) {
    J(i, 1) = j1[i - 1];
    J(i, 2) = j2[i - 1];
    J(i, 3) = j3[i - 1];
  }
  // P: the terms at the corners; M: the area coordinates as 1, x, y; S: the
  // integrals of the products of 1, x, y.
  Mat<7, 3> P;
  for (int c = 1; c <= 3; ++c) {
    const double x = g.x[c], y = g.y[c];
    const double p[7] = {x * x, x * y, y * y, x * x * x, x * x * y, x * y * y, y * y * y};
    for (int i = 1; i <= 7; ++i) P(i, c) = p[i - 1];
  }
  Mat<3, 3> M;
  const double twoA = 2.0 * A;
  // Column c is the area coordinate of corner c. At the centroid each is one third, and the other
  // two rows are its slopes in x and y.
  M(1, 1) = M(1, 2) = M(1, 3) = kThird;
  M(2, 1) = (g.y[2] - g.y[3]) / twoA;
  M(3, 1) = (g.x[3] - g.x[2]) / twoA;
  M(2, 2) = (g.y[3] - g.y[1]) / twoA;
  M(3, 2) = (g.x[1] - g.x[3]) / twoA;
  M(2, 3) = (g.y[1] - g.y[2]) / twoA;
  M(3, 3) = (g.x[2] - g.x[1]) / twoA;
  Mat<3, 3> S;
  // The products of 1 with x and with y integrate to zero about the centroid, so those entries
  // stay zero.
  S(1, 1) = A;
  S(2, 2) = g.Ixx;
  S(2, 3) = S(3, 2) = g.Ixy;
  S(3, 3) = g.Iyy;
  Mat<3, 9> E;
  // The linear part interpolates the corner deflections alone, so the slope columns of E stay
  // zero.
  for (int c = 1; c <= 3; ++c)
    for (int i = 1; i <= 3; ++i) E(i, 3 * c - 2) = M(i, c);

  // J' = J - P M^T S; W = E^T S + G B^T H^-1 J'; Y = W M.
  const Mat<7, 3> PMS = Multiply(Multiply(P, Transpose(M)), S);
  Mat<7, 3> Jp;
  // Takes the linear interpolant through the corner values out of each term, since E already
  // carries that part. Both matrices share one storage order, so the 21 values can be subtracted
  // in sequence.
  for (int i = 0; i < 21; ++i) Jp.v[i] = J.v[i] - PMS.v[i];
  const Mat<9, 3> W1 = Multiply(Transpose(E), S);
  const Mat<9, 3> W2 = Multiply(Multiply(Multiply(G, Transpose(B)), H), Jp);
  Mat<9, 3> W;
  for (int i = 0; i < 27; ++i) W.v[i] = W1.v[i] + W2.v[i];
  const Mat<9, 3> Y = Multiply(W, M);
  // The columns of Y are integrals weighted by the three area coordinates. These add up to one, so
  // summing the columns leaves the plain integral for a uniform load.
  for (int c = 1; c <= 3; ++c)
    for (int d = 0; d < 3; ++d) s[c][d] = Y(3 * c - 2 + d, 1) + Y(3 * c - 2 + d, 2) + Y(3 * c - 2 + d, 3);
}

}  // namespace

// n[0..2] is the cross product of two edges, twice the area long, and n[3] is a sixth of the area.
// For edges of length 1 at right angles that is (0, 0, 1) and 1/12. The edges and the product are
// formed in single precision, so widening them would change the results. i, j and k return the
// wrapped positions.
void ComputeCornerTriangleNormal(int32_t& a, double* n, int32_t& i, int32_t& j, int32_t& k) {
  i = CyclicPosition(a);
  j = CyclicPosition(a + 1);
  k = CyclicPosition(a + 2);
  const Point pi = FacePoint(i), pj = FacePoint(j), pk = FacePoint(k);
  const float u[3] = {static_cast<float>(pj.x - pi.x), static_cast<float>(pj.y - pi.y), static_cast<float>(pj.z - pi.z)};
  const float v[3] = {static_cast<float>(pk.x - pi.x), static_cast<float>(pk.y - pi.y), static_cast<float>(pk.z - pi.z)};
  const float c[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
  n[0] = c[0];
  n[1] = c[1];
  n[2] = c[2];
  n[3] = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]) / 12.0;
}

void ComputeTriangleFaceLoad() {
  double d[6] = {};
  if (!IsNormalLoad()) DirectionalLoad(MeanOfPositions(3), d);
  double n[4];
  int32_t one = 1, i = 0, j = 0, k = 0;
  ComputeCornerTriangleNormal(one, n, i, j, k);
  double f[3] = {0.0, 0.0, 0.0};
  if (n[3] != 0.0) {
    // Both branches give a sixth of the area times the load, as n is twice the area long; the
    // factor 2 below makes it a third per corner. With area 6 and magnitude 5, n has length 12, f
    // is 5 long, each corner gets 10 and the face 30. A pressure acts against the normal of the
    // corner order.
    for (int c = 0; c < 3; ++c) f[c] = IsNormalLoad() ? -gLoad.LoadMagnitude * n[c] / 12.0 : d[c] * n[3];
  }
  for (int32_t p = 1; p <= 3; ++p)
    for (int32_t r = 1; r <= 3; ++r) gLoad.ElementLoad(r, p) = 2.0 * f[r - 1];
}

void ComputeQuadFaceLoad() {
  const int32_t s = QuadTriangleStep();
  double g[5][3] = {};
  Point centre{0.0, 0.0, 0.0};
  if (gLoad.LoadSystemIndex != 0 && !IsNormalLoad()) centre = MeanOfPositions(4);
  const double q = gLoad.LoadMagnitude;
  for (int32_t t = 1; t <= 4; t += s) {
    double n[4];
    int32_t positions[3];
    ComputeCornerTriangleNormal(t, n, positions[0], positions[1], positions[2]);
    // A triangle with no area, as where two neighbouring corners coincide, adds nothing and the
    // others still count.
    if (n[3] == 0.0) continue;
    double d[6] = {};
    if (!IsNormalLoad()) DirectionalLoad(centre, d);
    for (const int32_t p : positions)
      for (int c = 0; c < 3; ++c) g[p][c] += IsNormalLoad() ? -q * n[c] / 12.0 : d[c] * n[3];
  }
  // Each triangle has handed out half its load, a sixth to each corner. Two triangles that cover
  // the face once need the factor 2; four that cover it twice need 1. Existing values are
  // overwritten here, while the bending kernels add to them.
  for (int32_t p = 1; p <= 4; ++p)
    for (int32_t r = 1; r <= 3; ++r) gLoad.ElementLoad(r, p) = s * g[p][r - 1];
}

void ComputeTriangleBendingFaceLoad() {
  double p[9], q[3] = {0.0, 0.0, 0.0}, d[6] = {}, r[18];
  TrianglePoints(1, p);
  // Kind 0 means q already holds the load in the triangle's own axes; kind 1 has
  // ComputePlateTriangleLoad fill q from the global vector d.
  int32_t kind = 0;
  if (IsNormalLoad()) {
    q[2] = -gLoad.LoadMagnitude;
  } else {
    DirectionalLoad(MeanOfPositions(3), d);
    kind = 1;
  }
  if (ComputePlateTriangleLoad(p, q, d, kind, r) != 0) return;
  for (int32_t c = 1; c <= 3; ++c)
    for (int32_t row = 1; row <= 6; ++row) gLoad.ElementLoad(row, c) += r[6 * c - 7 + row];
}

void ComputeShellBendingFaceLoad() {
  int32_t* list = gLoad.FaceNodeList;
  // TrianglePoints reads up to position 6 without wrapping. The copies stay valid for four
  // distinct corners, as the list is then not shifted; with three, only the triangle at position 1
  // is read.
  list[5] = list[1];
  list[6] = list[2];
  double q[3] = {0.0, 0.0, 0.0};
  int32_t kind = 0;
  if (IsNormalLoad()) {
    q[2] = -gLoad.LoadMagnitude;
  } else {
    kind = 1;
  }
  // Taken before the list is compacted, so a repeated corner still counts twice in the mean.
  const Point centre = MeanOfPositions(4);
  // Distinct corners, a repeated node dropped where it follows its twin.
  int32_t previous = 0, m = 0;
  // Compacts the list in place. Element nodes 7, 7, 8, 9 leave positions 1 to 3 naming 7, 8, 9 and
  // m = 3. Empty nodes are dropped too.
  for (int32_t i = 1; i <= 4; ++i) {
    const int32_t local = list[i];
    const int32_t g = local >= 1 && local <= 21 ? gElement.CurrentNodes[local] : 0;
    if (g != 0 && g != previous) {
      ++m;
      list[m] = list[i];
      previous = g;
    }
  }
  int32_t s = 0;
  if (m == 4) {
    s = QuadTriangleStep();
  } else if (m == 3) {
    // With s = 2 the factor s / 2 below is 1, so the single triangle carries its full load.
    s = 2;
  } else {
    return;
  }
  const int32_t last = m == 3 ? 1 : 4;
  for (int32_t t = 1; t <= last; t += s) {
    double p[9], d[6] = {}, r[18];
    TrianglePoints(t, p);
    if (kind == 1) DirectionalLoad(centre, d);
    if (ComputePlateTriangleLoad(p, q, d, kind, r) != 0) continue;
    for (int32_t u = 1; u <= 3; ++u) {
      const int32_t position = CyclicPosition(t + u - 1);
      // Four overlapping triangles count half each, two count in full. The product with r is a
      // double before the division, so s = 1 gives one half and not zero.
      for (int32_t row = 1; row <= 6; ++row) gLoad.ElementLoad(row, position) += r[6 * u - 7 + row] * s / 2.0;
    }
  }
}

// Fills t with three unit rows: along the edge from corner 1 to 2, in the plane at right angles to
// it, and along the normal. Returns 1 when corners coincide or lie exactly on one line; t is then
// incomplete and must not be used.
int32_t ComputeTriangleFrame(const double* p, double* t) {
  std::fill(t, t + 9, 0.0);
  const double a[3] = {p[3] - p[0], p[4] - p[1], p[5] - p[2]};
  const double b[3] = {p[6] - p[0], p[7] - p[1], p[8] - p[2]};
  const double n[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  const double m[3] = {n[1] * a[2] - n[2] * a[1], n[2] * a[0] - n[0] * a[2], n[0] * a[1] - n[1] * a[0]};
  const double* vectors[3] = {a, m, n};
  for (int e = 0; e < 3; ++e) {
    const double* v = vectors[e];
    const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (length == 0.0) return 1;
    for (int c = 0; c < 3; ++c) t[3 * e + c] = v[c] / length;
  }
  return 0;
}

// Fills r with six values per corner, three forces and three moments in global axes. A return of 1
// leaves r unset, so callers must skip the triangle. With kind 1, q is overwritten by the
// components of d in the triangle's frame.
int32_t ComputePlateTriangleLoad(const double* p, double* q, const double* d, int32_t& kind, double* r) {
  double t[9];
  if (ComputeTriangleFrame(p, t) != 0) return 1;
  const double* e1 = t;
  const double* e2 = t + 3;
  const double* e3 = t + 6;
  if (kind == 1) {
    q[0] = DotRow(e1, d);
    q[1] = DotRow(e2, d);
    q[2] = DotRow(e3, d);
  }
  PlateGeometry g{};
  double mx = 0.0, my = 0.0;
  for (int c = 1; c <= 3; ++c) {
    g.x[c] = DotRow(e1, p + 3 * (c - 1));
    g.y[c] = DotRow(e2, p + 3 * (c - 1));
    mx += g.x[c];
    my += g.y[c];
  }
  for (int c = 1; c <= 3; ++c) {
    // Moves the centroid to the origin, which the integrals and the matrices built from them rely
    // on.
    g.x[c] -= mx / 3.0;
    g.y[c] -= my / 3.0;
  }
  g.A = ((g.x[1] * g.y[2] - g.x[2] * g.y[1]) + (g.x[3] * g.y[1] - g.x[3] * g.y[2]) +
         (g.x[2] * g.y[3] - g.x[1] * g.y[3])) /
        2.0;
  if (std::fabs(g.A) < kAreaLimit) return 1;
  ComputePlateIntegrals(g);
  double s[4][3];
  PlateCornerIntegrals(g, s);
  for (int c = 1; c <= 3; ++c) {
    double* out = r + 6 * (c - 1);
    for (int i = 0; i < 3; ++i) {
      // All three load components share the deflection integral, but only the one normal to the
      // plane makes moments. Rotation about e1 is the slope in y and rotation about e2 is minus
      // the slope in x, hence the swapped indices and the sign.
      out[i] = s[c][0] * (q[0] * e1[i] + q[1] * e2[i] + q[2] * e3[i]);
      out[3 + i] = q[2] * (s[c][2] * e1[i] - s[c][1] * e2[i]);
    }
  }
  return 0;
}

// Gauss-Jordan elimination on the diagonal pivots, with no row exchange, which suits the symmetric
// positive definite energy matrix it is given here. For rows (2, 1) and (1, 1) the first pass
// leaves (0.5, 0.5) and (-0.5, 0.5), the second the inverse (1, -1) and (-1, 2).
void InvertMatrixInPlace(double* a, int32_t& n) {
  const auto at = [a, n](int32_t i, int32_t j) -> double& { return a[(i - 1) + n * (j - 1)]; };
  for (int32_t k = 1; k <= n; ++k) {
    const double p = at(k, k);
    const bool scaled = std::fabs(p) > kPivotLimit;
    if (scaled)
      for (int32_t j = 1; j <= n; ++j)
        if (j != k) at(k, j) /= p;
    for (int32_t i = 1; i <= n; ++i) {
      if (i == k) continue;
      // Column k is left out because its old entries are still the multipliers for these rows; it
      // may be rescaled only after the loop over i has ended.
      for (int32_t j = 1; j <= n; ++j)
        if (j != k) at(i, j) -= at(k, j) * at(i, k);
    }
    if (scaled) {
      for (int32_t i = 1; i <= n; ++i)
        if (i != k) at(i, k) /= -p;
      at(k, k) = 1.0 / p;
    }
  }
}

}  // namespace tava
