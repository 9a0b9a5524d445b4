// Edge and line load kernels: a uniform load on an edge of a plane element
// or a shell, on the span of a beam or pipe, or along an axisymmetric shell,
// turned into equivalent nodal forces and moments in the edge's own frame and
// written into the ElementLoad columns of the edge's node list in global
// axes. Loads layer; calls the line-element triad and the coordinate systems.
#include <cmath>
#include <cstdint>
#include <string>

#include "host/host.h"
#include "loads/kernel_support.h"
#include "loads/loads.h"
#include "report/report_format.h"
#include "run/run.h"

namespace tava {

using kernel::Dot;
using kernel::Length;
using kernel::LocalPoint;
using kernel::Triad;
using kernel::TriadPoints;
using kernel::Vec3;

namespace {

// Thresholds and factors as single-precision values.
constexpr double kShortEdge = static_cast<double>(1e-9f);
constexpr double kTinyDistance = static_cast<double>(1e-20f);
constexpr double kSamePoint = static_cast<double>(1e-30f);
constexpr double kOnAxis = static_cast<double>(1e-5f);
constexpr double kAxisymmetricThreeNodeFactor = static_cast<double>(1.0f / 12.0f);
constexpr double kShare015 = static_cast<double>(0.15f), kShare035 = static_cast<double>(0.35f);
constexpr double kMoment01 = static_cast<double>(0.1f), kMoment005 = static_cast<double>(0.05f);

Vec3 Midpoint(Vec3 a, Vec3 b) { return 0.5 * (a + b); }

// Columns 1 .. count of ElementLoad := R (six values per column).
void WriteColumns(const double* R, int32_t count) {
  for (int32_t m = 1; m <= count; ++m)
    for (int32_t i = 1; i <= 6; ++i) gLoad.ElementLoad(i, m) = R[6 * (m - 1) + i - 1];
}

// Twelve fixed-end terms of a uniform load D (edge or element axes) over a
// straight length L; the end moments only when withMoments.
void UniformEndForces(const double (&D)[6], double L, bool withMoments, double (&F)[12]) {
  for (double& f : F) f = 0.0;
  for (int i = 0; i < 3; ++i) F[i] = F[6 + i] = D[i] * L / 2.0;
  if (!withMoments) return;
  F[4] = -D[2] * L * L / 12.0;
  F[5] = +D[1] * L * L / 12.0;
  F[10] = +D[2] * L * L / 12.0;
  F[11] = -D[1] * L * L / 12.0;
}

// The edge frame of a plane element from the corners a and b and the corner
// before a; a corner before a that coincides with a or lies on the edge line
// gives way to the one before it. 0 when none will do.
int32_t PlaneEdgeReferenceCorner(int32_t corners, int32_t p, Vec3 P1, Vec3 P2) {
  for (int32_t tries = 0; tries < 2; ++tries) {
    const Vec3 P3 = LocalPoint(p);
    double L = 0.0;
    double none[1] = {};
    if (Length(P3 - P1) >= kSamePoint && Triad(6, L, TriadPoints(P1, P2, P3), none) == 0) return p;
    p = p == 1 ? corners : p - 1;
  }
  return 0;
}

// Radius of a point of an axisymmetric model: its x, or its coordinate along
// axis 1 of the reference system.
double RadiusOf(Vec3 p) {
  double r = p.x;
  if (gModel.ReferenceSystemNumber != 0) ComputeReferenceAxisCoordinate(p.x, p.y, p.z, r);
  return r;
}

// Corner c of a shell edge's element as centre: the mean of local nodes 1 .. c.
Vec3 CornerMean(int32_t corners) {
  Vec3 sum;
  for (int32_t k = 1; k <= corners; ++k) sum = sum + LocalPoint(k);
  return (1.0 / corners) * sum;
}

void ReportEdge(const char* kindOfEdge) {
  std::string text = std::string(kindOfEdge) + " " + std::to_string(gLoad.LoadFace) + " of element " +
                     std::to_string(gLoad.LoadElement);
  kernel::ReportUnformedLoadFrame(text.c_str());
}

}  // namespace

// ------------------------------------------------------------ shared pieces
namespace kernel {

double ShellEdgeThickness() {
  const int32_t kind = gElement.CurrentKind;
  if (kind == kSHELL3L || kind == kSHELL4L || kind == kSHELL9L || kind == kSHELL6L)
    return static_cast<double>(ComputeLayeredThickness());
  return static_cast<double>(gElement.CurrentRealConstants[1]);
}

void DirectionalLoad(double value, Vec3 at, double (&D)[6]) {
  for (double& d : D) d = 0.0;
  const int32_t direction = gLoad.LoadDirection;
  if (direction < 1 || direction > 3) return;
  D[direction - 1] = value;
  if (gLoad.LoadSystemIndex != 0) TransformLoadVectorToGlobal(at.x, at.y, at.z, D);
}

void ReportUnformedLoadFrame(const char* where) {
  if (gUnits.ReportOpen == 0) return;  // a load built before the report exists
  WriteReportText(gUnits.ReportUnit, std::string("***ERROR  No load on ") + where +
                                         ": its local axes cannot be formed from its node points");
}

}  // namespace kernel

void ComputeFaceCentroid(int32_t& n, double& x, double& y, double& z) {
  Vec3 sum;
  for (int32_t p = 1; p <= n; ++p) sum = sum + LocalPoint(gLoad.FaceNodeList[p]);
  x = sum.x / n;
  y = sum.y / n;
  z = sum.z / n;
}

// ------------------------------------------------------------ plane edges
void ComputePlaneEdgeLoad(int32_t& count) {
  const CurrentElementBlock& c = gElement;
  const int32_t corners = c.CurrentKind == kTRIANG ? 3 : 4;
  const int32_t f = gLoad.LoadFace;
  const int32_t a = f;
  const int32_t b = f == corners ? 1 : f + 1;
  const int32_t m = f + corners;
  const Vec3 P1 = LocalPoint(a), P2 = LocalPoint(b);
  const double L = Length(P2 - P1);
  if (L <= kShortEdge) return;
  const int32_t p = PlaneEdgeReferenceCorner(corners, f == 1 ? corners : f - 1, P1, P2);
  if (p == 0) {
    ReportEdge("edge");
    return;
  }
  const TriadPoints frame(P1, P2, LocalPoint(p));

  // A mid-side node too near the first corner or at the second is left out.
  double d = 0.0;
  bool threeNodes = false;
  if (c.CurrentNodes[m] != 0) {
    d = Length(LocalPoint(m) - P1);
    threeNodes = d >= kTinyDistance && std::abs(L - d) > kShortEdge;
  }

  const int32_t option = c.CurrentGroupWords[3];  // group word 4
  const bool axisymmetric = option == 1 || option == 3;
  double t = option == 2 ? 1.0 : static_cast<double>(c.CurrentRealConstants[1]);
  double W[3] = {0.5, 0.5, 0.0};
  double r1 = 0.0, r2 = 0.0;
  if (axisymmetric) {
    r1 = RadiusOf(P1);
    r2 = RadiusOf(P2);
    if (threeNodes) {
      t = kAxisymmetricThreeNodeFactor;
      W[0] = 4.0 * r1 + 2.0 * r2 - L * (r1 + r2) / d;
      W[1] = r1 + 3.0 * r2 - d * (r1 + r2) / (L - d);
      W[2] = L * L * (r1 + r2) / ((L - d) * d);
    } else {
      t = 1.0;
      W[0] = (2.0 * r1 + r2) / 6.0;
      W[1] = (r1 + 2.0 * r2) / 6.0;
    }
  } else if (threeNodes) {
    W[0] = (3.0 * d - L) / (6.0 * d);
    W[1] = (2.0 * L - 3.0 * d) / (6.0 * (L - d));
    W[2] = L * L / (6.0 * d * (L - d));
  }

  double& q = gLoad.LoadMagnitude;
  q = t * q;
  double D[6] = {};
  double length = 0.0;
  if (gLoad.LoadDirection == kNormalLoad) {
    D[1] = q * L;  // in-plane, towards the corner before a: into the element
  } else {
    kernel::DirectionalLoad(q * L, Midpoint(P1, P2), D);
    Triad(2, length, frame, D);
  }

  const int32_t nodes = threeNodes ? 3 : 2;
  double R[18] = {};
  for (int32_t i = 0; i < nodes; ++i)
    for (int32_t j = 0; j < (axisymmetric ? 3 : 2); ++j) R[6 * i + j] = W[i] * D[j];
  Triad(5, length, frame, R);
  if (axisymmetric) {
    if (r1 < kOnAxis) R[0] = 0.0;
    if (r2 < kOnAxis) R[6] = 0.0;
  }
  WriteColumns(R, nodes);
  count = nodes;
}

// ------------------------------------------------------ beams and pipes
void ComputeBeamUniformLoad() {
  const CurrentElementBlock& c = gElement;
  int32_t e = gLoad.LoadElement;
  double X[3], Y[3], Z[3];
  GetBeamAxisPoints(e, X, Y, Z);
  gLoad.FaceNodeList[1] = 1;
  gLoad.FaceNodeList[2] = 2;

  const float* rc = c.CurrentRealConstants;
  int32_t codes[2] = {0, 0};
  if (c.CurrentKind == kBEAM2D) {
    codes[0] = ClampToInt32(rc[4]), codes[1] = ClampToInt32(rc[5]);
  } else if (c.CurrentKind == kBEAM3D) {
    const bool tapered = c.CurrentGroupWords[1] == 2;  // group word 2, BeamSectionOption
    codes[0] = ClampToInt32(tapered ? rc[11] : rc[6]);
    codes[1] = ClampToInt32(tapered ? rc[12] : rc[7]);
  }
  const int32_t direction = gLoad.LoadDirection;
  if (direction == kNormalLoad && (c.CurrentKind == kBEAM2DL || c.CurrentKind == kBEAM3DL || c.CurrentKind == kPIPE))
    StopWithMessage(kLoadDirectionMessage, {static_cast<float>(e)});

  double L = 0.0;
  double none[1] = {};
  if (TransformWithBeamTriad(6, L, X, Y, Z, none) != 0) {
    ReportEdge("face");
    return;
  }
  const double q = gLoad.LoadMagnitude;
  double D[6] = {};
  if (direction == kNormalLoad) {
    switch (gLoad.LoadFace) {
      case 1: D[1] = -q; break;
      case 2: D[2] = +q; break;
      case 3: D[1] = +q; break;
      case 4: D[2] = -q; break;
      default: break;
    }
  } else {
    kernel::DirectionalLoad(q, {(X[0] + X[1]) / 2, (Y[0] + Y[1]) / 2, (Z[0] + Z[1]) / 2}, D);
    TransformWithBeamTriad(2, L, X, Y, Z, D);
  }
  if (L == 0.0) return;

  double F[12];
  UniformEndForces(D, L, true, F);
  if (static_cast<int64_t>(codes[0]) + codes[1] != 0) ApplyEndReleases(F, codes, L);
  for (int32_t k = 1; k <= 12; ++k) gLoad.ElementEndForces[k] += static_cast<float>(F[k - 1]);
  TransformWithBeamTriad(4, L, X, Y, Z, F);
  for (int32_t m = 1; m <= 2; ++m)
    for (int32_t i = 1; i <= 6; ++i) gLoad.ElementLoad(i, m) += F[6 * (m - 1) + i - 1];
}

// ------------------------------------------------- axisymmetric shells
void ComputeAxisymmetricShellLineLoad() {
  int32_t e = gLoad.LoadElement;
  gLoad.FaceNodeList[1] = 1;
  gLoad.FaceNodeList[2] = 2;
  double X[3], Y[3], Z[3];
  GetBeamAxisPoints(e, X, Y, Z);
  const double xI = X[0], xJ = X[1];  // the radii: global x of the end nodes
  const double q = gLoad.LoadMagnitude;
  double Q1[6] = {}, Q2[6] = {};
  double L = 0.0;
  double none[1] = {};
  if (TransformWithBeamTriad(6, L, X, Y, Z, none) != 0) {
    ReportEdge("face");
    return;
  }
  if (gLoad.LoadDirection == kNormalLoad) {
    const int32_t f = gLoad.LoadFace;
    const double side = f == 1 ? -1.0 : f == 3 ? 1.0 : 0.0;
    Q1[1] = side * xI * q;
    Q2[1] = side * xJ * q;
  } else {
    kernel::DirectionalLoad(xI * q, {X[0], Y[0], Z[0]}, Q1);
    kernel::DirectionalLoad(xJ * q, {X[1], Y[1], Z[1]}, Q2);
    TransformWithBeamTriad(2, L, X, Y, Z, Q1);
    TransformWithBeamTriad(2, L, X, Y, Z, Q2);
  }

  // Intensity q1 at I growing linearly to q2 at J: slopes g.
  const double g[3] = {(Q2[0] - Q1[0]) / L, (Q2[1] - Q1[1]) / L, (Q2[2] - Q1[2]) / L};
  const double L2 = L * L, L3 = L2 * L;
  double F[12] = {};
  F[0] = g[0] * L2 / 6.0 + Q1[0] * L / 2.0;
  F[6] = g[0] * L2 / 3.0 + Q1[0] * L / 2.0;
  F[1] = kShare015 * g[1] * L2 + Q1[1] * L / 2.0;
  F[7] = kShare035 * g[1] * L2 + Q1[1] * L / 2.0;
  F[2] = kShare015 * g[2] * L2 + Q1[2] * L / 2.0;
  F[8] = kShare035 * g[2] * L2 + Q1[2] * L / 2.0;
  if (gPass.MomentLoadSwitch != 0) {
    F[4] = -(kMoment01 * g[2] * L3 / 3.0 + Q1[2] * L2 / 12.0);
    F[10] = +(Q1[2] * L2 / 12.0 + kMoment005 * g[2] * L3);
    F[5] = +(Q1[1] * L2 / 12.0 + kMoment01 * g[1] * L3 / 3.0);
    F[11] = -(kMoment005 * g[1] * L3 + Q1[1] * L2 / 12.0);
  }
  TransformWithBeamTriad(4, L, X, Y, Z, F);
  for (int32_t m = 1; m <= 2; ++m)
    for (int32_t i = 1; i <= 6; ++i) gLoad.ElementLoad(i, m) += F[6 * (m - 1) + i - 1];
}

// ------------------------------------------------------------ shell edges
void ComputeShellEdgeLoad(int32_t& shape) {
  const Vec3 P1 = LocalPoint(gLoad.FaceNodeList[1]), P2 = LocalPoint(gLoad.FaceNodeList[2]);
  int32_t corners = shape + 2;
  Vec3 C;
  ComputeFaceCentroid(corners, C.x, C.y, C.z);
  const double L = Length(P2 - P1);
  if (L <= kShortEdge) return;
  const TriadPoints frame(P1, P2, C);
  double length = 0.0;
  double none[1] = {};
  if (Triad(6, length, frame, none) != 0) {
    ReportEdge("edge");
    return;
  }
  double& q = gLoad.LoadMagnitude;
  q = kernel::ShellEdgeThickness() * q;
  double D[6] = {};
  if (gLoad.LoadDirection == kNormalLoad) {
    D[1] = q;  // in the shell's plane, towards its centre
  } else {
    kernel::DirectionalLoad(q, Midpoint(P1, P2), D);
    Triad(2, length, frame, D);
  }
  double F[12];
  UniformEndForces(D, L, gPass.EdgeMomentSwitch != 0, F);
  Triad(4, length, frame, F);
  WriteColumns(F, 2);
}

namespace {

// Corner a, corner b and mid-side node m of edge f of a shell with c corners
// (s = 4 - c).
struct QuadraticEdge {
  int32_t a, b, m;
};
QuadraticEdge EdgeNodes(int32_t s) {
  const int32_t corners = 4 - s;
  const int32_t f = gLoad.LoadFace;
  return {f, f + 1 > corners ? 1 : f + 1, f + 4 - s};
}

}  // namespace

void ComputeQuadraticEdgeLoad(int32_t& s) {
  const QuadraticEdge edge = EdgeNodes(s);
  const Vec3 P1 = LocalPoint(edge.a), P2 = LocalPoint(edge.b), Pm = LocalPoint(edge.m);
  const Vec3 C = CornerMean(4 - s);
  const double L = Length(P2 - P1);
  if (L <= kShortEdge) return;
  const TriadPoints frame(P1, P2, C);
  double length = 0.0;
  double none[1] = {};
  if (Triad(6, length, frame, none) != 0) {
    ReportEdge("edge");
    return;
  }
  // An absent mid-side node, or one at a corner, leaves a straight two-node edge.
  const bool midPresent = kernel::LocalNodePresent(edge.m);
  const double d = midPresent ? std::abs(Dot(Pm - P1, P2 - P1) / L) : 0.0;
  const bool threeNodes = midPresent && d > kShortEdge && std::abs(L - d) > kShortEdge;

  double& q = gLoad.LoadMagnitude;
  q = kernel::ShellEdgeThickness() * q;
  double D[6] = {};
  if (gLoad.LoadDirection == kNormalLoad) {
    D[1] = q * L;
  } else {
    const Vec3 at = midPresent ? (1.0 / 3.0) * (P1 + P2 + Pm) : Midpoint(P1, P2);
    kernel::DirectionalLoad(q * L, at, D);
    Triad(2, length, frame, D);
  }

  double W[3] = {0.5, 0.5, 0.0};
  if (threeNodes) {
    const double rho = L / (L - d);
    const double k = gStart.AnalysisType == 4 ? 4.0 : 3.0;
    W[0] = (k - L / d) / (2.0 * k);
    W[1] = (k - rho) / (2.0 * k);
    W[2] = (L / d) * rho / (2.0 * k);
  }
  double R[18] = {};
  for (int32_t i = 0; i < 3; ++i)
    for (int32_t j = 0; j < 3; ++j) R[6 * i + j] = W[i] * D[j];
  Triad(5, length, frame, R);
  WriteColumns(R, 3);
}

void ComputeSegmentedEdgeLoad(int32_t& s) {
  double& q = gLoad.LoadMagnitude;
  q = kernel::ShellEdgeThickness() * q;
  const QuadraticEdge edge = EdgeNodes(s);
  const Vec3 C = CornerMean(4 - s);
  const Vec3 Pa = LocalPoint(edge.a), Pb = LocalPoint(edge.b);
  // Without its mid-side node the edge is one straight segment.
  const bool midPresent = kernel::LocalNodePresent(edge.m);
  const Vec3 Pm = midPresent ? LocalPoint(edge.m) : Pb;
  const Vec3 starts[2] = {Pa, Pm}, ends[2] = {Pm, Pb};
  double ends12[2][12] = {};
  for (int seg = 0; seg < (midPresent ? 2 : 1); ++seg) {
    const double Ls = Length(ends[seg] - starts[seg]);
    if (Ls <= kShortEdge) continue;
    const TriadPoints frame(starts[seg], ends[seg], C);
    double length = 0.0;
    double none[1] = {};
    if (Triad(6, length, frame, none) != 0) {
      ReportEdge("edge");
      continue;
    }
    double D[6] = {};
    if (gLoad.LoadDirection == kNormalLoad) {
      D[1] = q;
    } else {
      kernel::DirectionalLoad(q, Midpoint(starts[seg], ends[seg]), D);
      Triad(2, length, frame, D);
    }
    UniformEndForces(D, Ls, gPass.EdgeMomentSwitch != 0, ends12[seg]);
    Triad(4, length, frame, ends12[seg]);
  }
  double R[18] = {};
  for (int32_t i = 0; i < 6; ++i) {
    if (midPresent) {
      R[i] = ends12[0][i];
      R[6 + i] = ends12[1][6 + i];
      R[12 + i] = ends12[0][6 + i] + ends12[1][i];
    } else {
      R[i] = ends12[0][i];
      R[6 + i] = ends12[0][6 + i];
    }
  }
  WriteColumns(R, 3);
}

}  // namespace tava
