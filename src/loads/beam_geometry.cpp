// The local triad of a line element or of an element edge: the reference
// point K of beams, pipes and axisymmetric shells (FindBeamReferencePoint,
// GetBeamAxisPoints), the transforms between global and element axes
// (TransformWithBeamTriad) and the end releases of fixed-end forces
// (ApplyEndReleases). Loads layer; reads the current element and the node
// coordinates, stops through the host bridge.
#include <cmath>

#include "host/host.h"
#include "loads/beam_load_support.h"
#include "loads/loads.h"
#include "run/run.h"

namespace tava {
namespace {

constexpr double kTinyLength = static_cast<double>(1e-20f);
constexpr double kDegreesToRadians = 3.14159265358979 / 180.0;
// Below this sine of the angle between I-J and I-K the plane of the triad is
// not defined by the three points.
constexpr double kTriadSineLimit = 1e-9;

void NodePoint(int32_t node, double* p) {
  const bool known = node >= 1 && node <= gModel.NodeX.size() && node <= gModel.NodeY.size() &&
                     node <= gModel.NodeZ.size();
  p[0] = known ? gModel.NodeX(node) : 0.0;
  p[1] = known ? gModel.NodeY(node) : 0.0;
  p[2] = known ? gModel.NodeZ(node) : 0.0;
}

double Dot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void Cross(const double* a, const double* b, double* c) {
  c[0] = a[1] * b[2] - a[2] * b[1];
  c[1] = a[2] * b[0] - a[0] * b[2];
  c[2] = a[0] * b[1] - a[1] * b[0];
}

// The triad rows e1, e2, e3 of (I, J, K); 1 when it cannot be formed (I and J
// together, K on I, or K on the line I-J), the rows are then left as zeros.
// lengthKnown: L holds |J - I| already, as FindBeamLength gives it.
int32_t BuildTriad(const double* X, const double* Y, const double* Z, double (&e)[3][3], double& L,
                   bool lengthKnown = false) {
  const double d[3] = {X[1] - X[0], Y[1] - Y[0], Z[1] - Z[0]};
  double t[3] = {X[2] - X[0], Y[2] - Y[0], Z[2] - Z[0]};
  if (!lengthKnown) L = std::sqrt(Dot(d, d));
  for (auto& row : e) row[0] = row[1] = row[2] = 0.0;
  const double lt = std::sqrt(Dot(t, t));
  if (L == 0.0 || lt == 0.0) return 1;
  for (int i = 0; i < 3; ++i) {
    e[0][i] = d[i] / L;
    t[i] /= lt;
  }
  double n[3];
  Cross(e[0], t, n);
  const double ln = std::sqrt(Dot(n, n));
  // Both factors are unit vectors: ln is the sine of the angle at I.
  if (!(ln > kTriadSineLimit)) {
    e[0][0] = e[0][1] = e[0][2] = 0.0;
    return 1;
  }
  for (int i = 0; i < 3; ++i) e[2][i] = n[i] / ln;
  double m[3];
  Cross(e[2], e[0], m);
  const double lm = std::sqrt(Dot(m, m));
  for (int i = 0; i < 3; ++i) e[1][i] = m[i] / lm;
  return 0;
}

// One triad of v: local = (e1, e2, e3) . global, or back.
void ToLocal(const double (&e)[3][3], double* v) {
  const double g[3] = {v[0], v[1], v[2]};
  for (int i = 0; i < 3; ++i) v[i] = Dot(e[i], g);
}
void ToGlobal(const double (&e)[3][3], double* v) {
  const double l[3] = {v[0], v[1], v[2]};
  for (int i = 0; i < 3; ++i) v[i] = e[0][i] * l[0] + e[1][i] * l[1] + e[2][i] * l[2];
}

}  // namespace

namespace beam {

// I, J, K of the current element into X, Y, Z and L = |J - I|, computed as
// the triad computes it; a zero length stops the run.
void FindBeamAxes(int32_t& element, double* X, double* Y, double* Z, double& L) {
  const CurrentElementBlock& c = gElement;
  double I[3], J[3];
  NodePoint(c.CurrentNodes[1], I);
  NodePoint(c.CurrentNodes[2], J);
  const double d[3] = {J[0] - I[0], J[1] - I[1], J[2] - I[2]};
  const double q = d[0] * d[0] + d[1] * d[1];
  L = std::sqrt(q + d[2] * d[2]);
  // A zero length stops the run whether or not node 3 gives K: the element
  // has no axis either way.
  if (L < kTinyLength)
    StopWithMessage(c.CurrentKind == kPIPE ? kZeroLengthPipeMessage : kZeroLengthBeamMessage,
                    {static_cast<float>(element)});

  double K[3];
  const int32_t kind = c.CurrentKind;
  const bool inPlane = kind == kBEAM2D || kind == kPIPE || kind == kSHELLAX || kind == kSHELLAXL;
  if (!inPlane && c.CurrentNodes[3] != 0) {
    NodePoint(c.CurrentNodes[3], K);
  } else {
    // The unit vectors v (horizontal, normal to the axis) and w (normal to
    // both) from which K is set off.
    double v[3], w[3];
    if (q > kTinyLength) {
      const double sq = std::sqrt(q);
      v[0] = -d[1] / sq, v[1] = d[0] / sq, v[2] = 0.0;
      w[0] = -d[0] * d[2] / (L * sq), w[1] = -d[1] * d[2] / (L * sq), w[2] = q / (L * sq);
    } else {
      v[0] = 0.0, v[1] = 1.0, v[2] = 0.0;
      w[0] = d[2] > kTinyLength ? -1.0 : 1.0, w[1] = 0.0, w[2] = 0.0;
    }
    if (inPlane) {
      for (int i = 0; i < 3; ++i) K[i] = I[i] + v[i];
    } else {
      const double theta = static_cast<double>(c.CurrentRealConstants[5]) * kDegreesToRadians;
      for (int i = 0; i < 3; ++i) K[i] = I[i] + std::cos(theta) * v[i] + std::sin(theta) * w[i];
    }
  }
  X[0] = I[0], Y[0] = I[1], Z[0] = I[2];
  X[1] = J[0], Y[1] = J[1], Z[1] = J[2];
  X[2] = K[0], Y[2] = K[1], Z[2] = K[2];
}

int32_t BuildBeamTriad(const double* X, const double* Y, const double* Z, double L, BeamTriad& triad) {
  triad.L = L;
  triad.Formed = BuildTriad(X, Y, Z, triad.Rows, triad.L, /*lengthKnown=*/true) == 0;
  return triad.Formed ? 0 : 1;
}

void TransformWithTriad(const BeamTriad& triad, int32_t mode, double* vector) {
  int32_t triads = 0;
  bool toGlobal = true;
  switch (mode) {
    case 1: triads = 2; break;
    case 2: triads = 2, toGlobal = false; break;
    case 3: triads = 4, toGlobal = false; break;
    case 4: triads = 4; break;
    case 5: triads = 6; break;
    default: break;
  }
  for (int32_t t = 0; t < triads; ++t) {
    if (toGlobal)
      ToGlobal(triad.Rows, vector + 3 * t);
    else
      ToLocal(triad.Rows, vector + 3 * t);
  }
}

}  // namespace beam

void FindBeamReferencePoint(int32_t& element, double (&points)[9]) {
  double X[3], Y[3], Z[3], L = 0.0;
  beam::FindBeamAxes(element, X, Y, Z, L);
  for (int p = 0; p < 3; ++p) {
    points[3 * p] = X[p];
    points[3 * p + 1] = Y[p];
    points[3 * p + 2] = Z[p];
  }
}

void GetBeamAxisPoints(int32_t& element, double* X, double* Y, double* Z) {
  double L = 0.0;
  beam::FindBeamAxes(element, X, Y, Z, L);
}

int32_t TransformWithBeamTriad(int32_t mode, double& L, const double* X, const double* Y, const double* Z,
                               double* vector) {
  beam::BeamTriad triad;
  const int32_t failed = BuildTriad(X, Y, Z, triad.Rows, L);
  if (failed != 0) return 1;
  triad.L = L;
  triad.Formed = true;
  beam::TransformWithTriad(triad, mode, vector);
  return 0;
}

void ApplyEndReleases(double* F, const int32_t* codes, double& L) {
  // Terms counted from 1, as the end forces are.
  auto f = [F](int32_t j) -> double& { return F[j - 1]; };
  int32_t ry = 0, rz = 0;
  for (int32_t end = 1; end <= 2; ++end) {
    int32_t remaining = codes[end - 1];
    int32_t place = 100000;
    for (int32_t k = 1; k <= 6; ++k, place /= 10) {
      if (remaining < place) continue;
      remaining -= place;
      const int32_t j = 6 * (end - 1) + k;
      const int32_t o = end == 1 ? j + 6 : j - 6;
      const double R = f(j);
      const double side = end == 1 ? 1.0 : -1.0;
      f(j) = 0.0;
      switch (k) {
        case 1:
        case 4:
          f(o) += R;
          break;
        case 2:
          f(o) += R;
          if (ry == 6) {
            f(12) += R * L;
          } else {
            f(6) -= side * R * L / 2.0;
            f(12) -= side * R * L / 2.0;
            ry = j;
          }
          break;
        case 3:
          f(o) += R;
          if (rz == 5) {
            f(11) -= R * L;
          } else {
            f(5) += side * R * L / 2.0;
            f(11) += side * R * L / 2.0;
            rz = j;
          }
          break;
        case 5:
          if (rz == 3 || rz == 9) {
            f(o) += R;
          } else if (rz == 5) {
            f(3) += R / L;
            f(9) -= R / L;
          } else {
            f(o) -= R / 2.0;
            f(3) += 1.5 * R / L;
            f(9) -= 1.5 * R / L;
            rz = j;
          }
          break;
        case 6:
          if (ry == 2 || ry == 8) {
            f(o) += R;
          } else if (ry == 6) {
            f(2) -= R / L;
            f(8) += R / L;
          } else {
            f(o) -= R / 2.0;
            f(2) -= 1.5 * R / L;
            f(8) += 1.5 * R / L;
            ry = j;
          }
          break;
        default:
          break;
      }
    }
  }
}

}  // namespace tava
