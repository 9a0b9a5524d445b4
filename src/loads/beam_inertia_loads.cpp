// Beam, pipe and elbow inertia loads: gravity and rigid-body rotation of a
// load case load a BEAM2D, BEAM3D or PIPE as a distributed load that varies
// linearly from end to end (AddBeamInertiaLoads), and an ELBOW either by half
// its arc load at each end or, with moment loads on, by the fixed-end forces
// of a clamped circular arc (AddElbowInertiaLoads). Both deliver global loads
// in ElementLoad columns 1 and 2 and the end forces in element axes in
// ElementEndForces. Loads layer; reads .ILC, the material density and the
// current element, calls the line-element triad, stops through the host bridge.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "host/host.h"
#include "loads/beam_load_support.h"
#include "loads/loads.h"
#include "report/report_format.h"
#include "run/run.h"
#include "store/store.h"
#include "store/store_contents.h"

namespace tava {
namespace {

// Thresholds and factors as single-precision values.
constexpr double kTinyProduct = static_cast<double>(1e-20f);
constexpr double kRadiusTolerance = static_cast<double>(0.2f);
constexpr double kPipePi = static_cast<double>(3.1415927f), kQuarter = static_cast<double>(0.25f);
constexpr double kOneThird = 0.3333333432674408;
// A bend this close to 0 or to a half turn has no plane from its three points.
constexpr double kSmallestBend = 1e-6;
constexpr double kPi = 3.14159265358979323846;

struct V3 {
  double x = 0.0, y = 0.0, z = 0.0;
  double& operator[](int i) { return i == 0 ? x : i == 1 ? y : z; }
  double operator[](int i) const { return i == 0 ? x : i == 1 ? y : z; }
};
V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 operator*(double s, V3 a) { return {s * a.x, s * a.y, s * a.z}; }
double Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 Cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double Norm(V3 a) { return std::sqrt(Dot(a, a)); }
// a / |a|, or a as it is when its length does not exceed 1e-20.
V3 Unit(V3 a) {
  const double n = Norm(a);
  return n > kTinyProduct ? (1.0 / n) * a : a;
}

V3 AxisPoint(const double* X, const double* Y, const double* Z, int p) { return {X[p], Y[p], Z[p]}; }

V3 ReadInertiaVector(int32_t loadCase, int32_t kind) {
  float v[3] = {};
  ReadStoreReals(kStoreILC, loadCase, InertiaLoadStore::VectorField(kind, 1), 3, v);
  return {v[0], v[1], v[2]};
}

// The .ILC vectors of one load case and inertia code, read once for the
// element loop of the case instead of once per element.
struct InertiaVectors {
  bool Held = false;
  int32_t LoadCase = 0, Code = 0;
  bool Gravity = false, Rotation = false;
  V3 g, omega, alpha, Omega, A, origin;
};
InertiaVectors g_held_vectors;

void ReadInertiaVectors(int32_t loadCase, int32_t code, InertiaVectors& v) {
  v = InertiaVectors{};
  v.LoadCase = loadCase;
  v.Code = code;
  v.Gravity = GetDecimalDigit(code, 1) != 0;
  v.Rotation = GetDecimalDigit(code, 2) != 0;
  if (v.Gravity) v.g = ReadInertiaVector(loadCase, kLinearAcceleration);
  if (v.Rotation) {
    v.omega = ReadInertiaVector(loadCase, kAngularVelocity);
    v.alpha = ReadInertiaVector(loadCase, kAngularAcceleration);
    v.Omega = ReadInertiaVector(loadCase, kGlobalAngularVelocity);
    v.A = ReadInertiaVector(loadCase, kGlobalAngularAcceleration);
    v.origin = ReadInertiaVector(loadCase, kInertialFrameOrigin);
  }
}

// Wall area of a pipe or elbow: outer diameter RC1, wall thickness RC2.
double PipeArea() {
  const double D = gElement.CurrentRealConstants[1], t = gElement.CurrentRealConstants[2];
  return kPipePi * kQuarter * (D * D - (D - 2.0 * t) * (D - 2.0 * t));
}

double Density() { return static_cast<double>(GetMaterialDensity(gElement.CurrentMaterial)); }

void ClearEndColumns() {
  const double none[12] = {};
  beam::SetEndColumns(none);
}

// Message 2519 with its report line: the centre node does not make an arc
// with the two ends.
[[noreturn]] void StopOnElbowThirdNode(int32_t element) {
  static const ReportLineFormat kLine("( 2X 'Error : Invalid Third node for elbow element #' I8 )");
  if (gUnits.ReportOpen != 0) WriteReportLines(gUnits.ReportUnit, kLine, {element});
  StopWithMessage(kElbowThirdNodeMessage, {static_cast<float>(element)});
}

// v := R v for the triad rows (r1, r2, r3) (global to triad), or back.
void ToRows(V3 r1, V3 r2, V3 r3, double* v) {
  const V3 g{v[0], v[1], v[2]};
  v[0] = Dot(r1, g), v[1] = Dot(r2, g), v[2] = Dot(r3, g);
}
void FromRows(V3 r1, V3 r2, V3 r3, double* v) {
  const V3 l{v[0], v[1], v[2]};
  const V3 g = l[0] * r1 + l[1] * r2 + (l[2] * r3);
  v[0] = g.x, v[1] = g.y, v[2] = g.z;
}

// 3 x 3 matrix by columns: entry (row, column) from 1.
struct Matrix3 {
  double a[9] = {};
  double& operator()(int row, int column) { return a[3 * (column - 1) + row - 1]; }
  // x := A r, A the inverse in place.
  void Solve(const double (&r)[3], double& x1, double& x2, double& x3) {
    int32_t n = 3;
    InvertMatrixInPlace(a, n);
    double x[3];
    for (int i = 1; i <= 3; ++i) x[i - 1] = (*this)(i, 1) * r[0] + (*this)(i, 2) * r[1] + (*this)(i, 3) * r[2];
    x1 = x[0], x2 = x[1], x3 = x[2];
  }
};

// The fixed-end forces P (arc axes at I) of the clamped circular arc of radius
// R and bend theta under the load u at I and w at J (arc axes, the load per
// unit length that the ends carry away: component 1 varies as 1 - cos, 2 as
// sin, 3 linearly along the arc).
void ComputeClampedArcForces(const double* u, const double* w, double theta, double R, double (&P)[13]) {
  const double s = std::sin(theta), c = std::cos(theta), t = theta, R2 = R * R;
  const double G = (w[0] - u[0]) / (1.0 - c), D = (w[1] - u[1]) / s, H = (w[2] - u[2]) / t;
  const double u1 = u[0], u2 = u[1], u3 = u[2];
  for (double& p : P) p = 0.0;

  // In plane: P1, P2, P6 from the compatibility of the arc, then equilibrium.
  Matrix3 M;
  M(1, 1) = R * (t - s * c) / 2.0, M(2, 1) = R * s * s / 2.0, M(3, 1) = R * (1.0 - c);
  M(1, 2) = R * (1.0 - c - s * s / 2.0), M(2, 2) = R * (s - (t + s * c) / 2.0), M(3, 2) = R * (t - s);
  M(1, 3) = 1.0 - c, M(2, 3) = s, M(3, 3) = t;
  const double k3 = kOneThird, c2 = c * c, c3 = c2 * c, s2 = s * s, s3 = s2 * s;
  const double r[3] = {
      -R2 * ((c / 2.0 - k3 - c3 / 6.0) * G + ((c2 - c) / 2.0 + (1.0 - c3) / 6.0) * D +
             ((3.0 * s2 + t * t - 2.0 * s * c * t) / 4.0 - 1.0 + c) * (u1 + G) +
             (t / 2.0 + ((c2 - s2) * t - 3.0 * s * c) / 4.0) * u2),
      -R2 * (((3.0 * s * c + t + 2.0 * t * s2) / 4.0 - s) * (u1 + G) - s3 * G / 6.0 +
             (3.0 * s2 - t * t - 2.0 * s * c * t) * u2 / 4.0 + (s3 / 3.0 + (s * c2 + s - s * c - t) / 2.0) * D),
      -R2 * ((u1 + G) * (2.0 * s - c * t - t) + (s * c - t) * G / 4.0 + (2.0 - 2.0 * c - s * t) * u2 +
             ((3.0 * t + s * c) / 4.0 - s) * D),
  };
  M.Solve(r, P[1], P[2], P[6]);
  P[7] = -(u1 * t + (t - s) * G) * R - P[1];
  P[8] = -((1.0 - c) * D + u2 * t) * R - P[2];
  P[12] = -P[1] * R * s - P[6] -
          ((u1 + G) * (s * t - 1.0 + c) - G * s2 / 2.0 + (0.5 - c + c2 / 2.0) * D + u2 * (s - t * c)) * R2 -
          P[2] * R * (1.0 - c);

  // Out of plane: P3, P4, P5, then equilibrium.
  Matrix3 N;
  N(1, 1) = 2.0 * R * (t - s), N(2, 1) = -R * (1.0 - c), N(3, 1) = R * (s - t);
  N(1, 2) = c - 1.0, N(2, 2) = t, N(3, 2) = 0.0;
  N(1, 3) = s - t, N(2, 3) = 0.0, N(3, 3) = t;
  const double q[3] = {
      -R2 / 2.0 * ((2.0 * s + s * c - t - 2.0 * t * c) * H + (1.0 - c) * (1.0 - c) * u3 + (s2 + t * t - 2.0 * s * t) * u3 +
                   (6.0 * s - s * c - t * t * s + t * t * t / 3.0 - 3.0 * t - 2.0 * t * c) * H),
      R2 * ((s - (s * c + t) / 2.0) * u3 + (c - 1.0 - s2 / 2.0 + s * t) * H + (s - c * t + (s * c - t) / 2.0) * u3 +
            (2.0 * c - 1.75 - (c2 - s2) / 4.0 - c * t * t / 2.0 + s * t) * H),
      R2 / 2.0 * ((1.0 - c) * (1.0 - c) * u3 + (2.0 * s + s * c - 2.0 * t * c - t) * H -
                  (2.0 * c - 2.0 - s2 + 2.0 * s * t) * u3 - (t - 4.0 * s + s * c + t * t * s + 2.0 * t * c) * H),
  };
  N.Solve(q, P[3], P[4], P[5]);
  P[9] = -R * t * (w[2] + u3) / 2.0 - P[3];
  const double beta = -P[4] * c - P[5] * s + R2 * ((1.0 - c) * u3 + (t - s) * H) + P[3] * R * s;
  const double gamma = s * P[4] - c * P[5] - ((t * t / 2.0 - 1.0 + c) * H + u3 * (t - s)) * R2 - (1.0 - c) * P[3] * R;
  P[10] = c * beta - s * gamma;
  P[11] = c * gamma + s * beta;
}

}  // namespace

namespace {

void EndAccelerations(const InertiaVectors& v, const double* X, const double* Y, const double* Z, double* qI,
                      double* qJ, double areaI, double areaJ, double density) {
  const bool gravity = v.Gravity, rotation = v.Rotation;
  for (int end = 0; end < 2; ++end) {
    const V3 P = AxisPoint(X, Y, Z, end);
    V3 a;
    if (rotation) {
      const V3 r = P - v.origin, u = Cross(v.omega, P), w = Cross(v.Omega, r);
      a = Cross(v.omega, u) + Cross(v.alpha, P) + Cross(v.Omega, w) + Cross(v.A, r) + 2.0 * Cross(v.Omega, u);
    }
    if (gravity) a = a - v.g;
    const double factor = (end == 0 ? areaI : areaJ) * -density;
    double* q = end == 0 ? qI : qJ;
    q[0] = a.x * factor, q[1] = a.y * factor, q[2] = a.z * factor;
  }
}

}  // namespace

void ComputeBeamEndAccelerations(int32_t& loadCase, const double* X, const double* Y, const double* Z, double* qI,
                                 double* qJ, double& areaI, double& areaJ, double& density,
                                 int32_t& inertiaLoadCode) {
  const InertiaVectors& held = g_held_vectors;
  if (held.Held && held.LoadCase == loadCase && held.Code == inertiaLoadCode) {
    EndAccelerations(held, X, Y, Z, qI, qJ, areaI, areaJ, density);
    return;
  }
  InertiaVectors read;
  ReadInertiaVectors(loadCase, inertiaLoadCode, read);
  EndAccelerations(read, X, Y, Z, qI, qJ, areaI, areaJ, density);
}

void HoldBeamInertiaVectors(int32_t loadCase, int32_t inertiaLoadCode) {
  ReadInertiaVectors(loadCase, inertiaLoadCode, g_held_vectors);
  g_held_vectors.Held = true;
}

void ReleaseBeamInertiaVectors() { g_held_vectors = InertiaVectors{}; }

int32_t AddBeamInertiaLoads(int32_t& element, int32_t& loadCase, int32_t& inertiaLoadCode) {
  const CurrentElementBlock& c = gElement;
  const int32_t sectionOption = c.CurrentGroupWords[5];  // group word 6
  if (sectionOption == -1 || sectionOption == -2) return 1;
  double X[3], Y[3], Z[3], L = 0.0;
  beam::FindBeamAxes(element, X, Y, Z, L);
  double density = Density();
  if (density == 0.0) {  // no material, or one without mass
    ClearEndColumns();
    return 0;
  }

  double areaI = c.CurrentRealConstants[1], areaJ = areaI;
  if (c.CurrentKind == kBEAM3D && c.CurrentGroupWords[1] == 2) areaJ = c.CurrentRealConstants[2];
  if (c.CurrentKind == kPIPE) areaI = areaJ = PipeArea();
  // One transform into element axes takes the intensities at I and J and,
  // in the two other triads, the global axes x and y: their element
  // components are the first two columns of the rotation, the third is their
  // cross product (the triad is right-handed). The way back uses them.
  double q[12];
  ComputeBeamEndAccelerations(loadCase, X, Y, Z, q, q + 6, areaI, areaJ, density, inertiaLoadCode);
  q[3] = 1.0, q[4] = 0.0, q[5] = 0.0;
  q[9] = 0.0, q[10] = 1.0, q[11] = 0.0;
  beam::BeamTriad triad;
  if (beam::BuildBeamTriad(X, Y, Z, L, triad) != 0) {
    ClearEndColumns();
    beam::ReportUnformedBeamAxes("inertia load", element);
    return 0;
  }
  beam::TransformWithTriad(triad, 3, q);
  const V3 column[3] = {{q[3], q[4], q[5]}, {q[9], q[10], q[11]}, Cross({q[3], q[4], q[5]}, {q[9], q[10], q[11]})};
  const double qI[6] = {q[0], q[1], q[2], 0.0, 0.0, 0.0}, qJ[6] = {q[6], q[7], q[8], 0.0, 0.0, 0.0};
  double F[12];
  beam::LinearLoadEndForces(qI, qJ, 0.0, L, L, F);
  int32_t codes[2];
  beam::ReadEndReleaseCodes(codes);
  if (codes[0] != 0 || codes[1] != 0) ApplyEndReleases(F, codes, L);
  beam::AddToElementEndForces(F);
  double T[12];
  for (int t = 0; t < 4; ++t) {
    const V3 local{F[3 * t], F[3 * t + 1], F[3 * t + 2]};
    for (int j = 0; j < 3; ++j) T[3 * t + j] = Dot(column[j], local);
  }
  beam::SetEndColumns(T);
  return 0;
}

void ResolveElbowGeometry(int32_t& element, int32_t& mode, const double* X, const double* Y, const double* Z,
                          double* vector, double& theta, double& R) {
  const V3 I = AxisPoint(X, Y, Z, 0), J = AxisPoint(X, Y, Z, 1), C = AxisPoint(X, Y, Z, 2);
  const V3 a = I - C, b = J - C;
  const double r1 = Norm(a), r2 = Norm(b);
  if (std::abs(r1 - r2) > kRadiusTolerance) StopOnElbowThirdNode(element);
  // A centre on an end node gives no radius and no angle.
  if (r1 * r2 <= kTinyProduct) StopOnElbowThirdNode(element);
  R = std::sqrt(r1 * r2);
  theta = std::acos(std::clamp(Dot(a, b) / (r1 * r2), -1.0, 1.0));
  if (mode != 1 && mode != 2) return;
  // The arc axes need the plane of the three points.
  if (theta < kSmallestBend || theta > kPi - kSmallestBend) StopOnElbowThirdNode(element);
  const V3 e1 = Unit(a), e3 = Unit(Cross(a, b)), e2 = Unit(Cross(e3, a));
  if (mode == 2) {
    ToRows(e1, e2, e3, vector);
    return;
  }
  for (int t = 0; t < 4; ++t) FromRows(e1, e2, e3, vector + 3 * t);
}

void ComputeElbowTriad(int32_t& end, const double* X, const double* Y, const double* Z, double* T) {
  const V3 I = AxisPoint(X, Y, Z, 0), J = AxisPoint(X, Y, Z, 1), C = AxisPoint(X, Y, Z, 2);
  const double sign = end == 1 ? -1.0 : 1.0;
  const V3 d = J - I, k = C - (end == 1 ? I : J);
  const V3 n = Cross(d, k);
  const V3 rows[3] = {sign * Unit(Cross(k, n)), sign * Unit(k), sign * Unit(n)};
  for (int r = 0; r < 3; ++r)
    for (int i = 0; i < 3; ++i) T[3 * r + i] = rows[r][i];
}

void AddElbowInertiaLoads(int32_t& element, int32_t& loadCase, int32_t& inertiaLoadCode) {
  double X[3], Y[3], Z[3];
  GetBeamAxisPoints(element, X, Y, Z);
  ClearEndColumns();
  double density = Density();
  if (density == 0.0) return;
  double area = PipeArea();
  double qI[3] = {}, qJ[3] = {};
  ComputeBeamEndAccelerations(loadCase, X, Y, Z, qI, qJ, area, area, density, inertiaLoadCode);

  double theta = 0.0, R = 0.0;
  double T[12] = {};
  if (gPass.MomentLoadSwitch == 0) {
    int32_t mode = 3;
    ResolveElbowGeometry(element, mode, X, Y, Z, nullptr, theta, R);
    const double h = theta * R / 2.0;  // half the arc
    for (int i = 0; i < 3; ++i) T[i] = qI[i] * h, T[6 + i] = qJ[i] * h;
  } else {
    double u[3] = {-qI[0], -qI[1], -qI[2]}, w[3] = {-qJ[0], -qJ[1], -qJ[2]};
    int32_t mode = 2;
    ResolveElbowGeometry(element, mode, X, Y, Z, u, theta, R);
    ResolveElbowGeometry(element, mode, X, Y, Z, w, theta, R);
    double P[13];
    ComputeClampedArcForces(u, w, theta, R, P);
    mode = 1;
    ResolveElbowGeometry(element, mode, X, Y, Z, P + 1, theta, R);
    for (int k = 0; k < 12; ++k) T[k] = P[k + 1];
  }
  beam::SetEndColumns(T);

  // The end forces in the triads of the two ends, replacing any before.
  for (int32_t end = 1; end <= 2; ++end) {
    double t[9];
    ComputeElbowTriad(end, X, Y, Z, t);
    const V3 r1{t[0], t[1], t[2]}, r2{t[3], t[4], t[5]}, r3{t[6], t[7], t[8]};
    for (int part = 0; part < 2; ++part) {
      double v[3] = {T[6 * (end - 1) + 3 * part], T[6 * (end - 1) + 3 * part + 1], T[6 * (end - 1) + 3 * part + 2]};
      ToRows(r1, r2, r3, v);
      for (int i = 0; i < 3; ++i) gLoad.ElementEndForces[6 * (end - 1) + 3 * part + i + 1] = static_cast<float>(v[i]);
    }
  }
}

}  // namespace tava
