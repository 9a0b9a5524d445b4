// Small pieces that the edge, line and face load kernels share: vector
// arithmetic on three components, the coordinates of the current element's
// local nodes, the shell thickness, the directional load vector and the line
// written when a load frame cannot be formed. Loads layer, private to the
// kernel files.
#ifndef TAVA_LOADS_KERNEL_SUPPORT_H
#define TAVA_LOADS_KERNEL_SUPPORT_H

#include <cmath>
#include <cstdint>

#include "loads/loads.h"
#include "run/run.h"

namespace tava::kernel {

struct Vec3 {
  double x = 0.0, y = 0.0, z = 0.0;
};
inline Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator*(double s, Vec3 a) { return {s * a.x, s * a.y, s * a.z}; }
inline double Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 Cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline double Length(Vec3 a) { return std::sqrt(Dot(a, a)); }

// Coordinates of local node k of the current element.
inline Vec3 LocalPoint(int32_t k) {
  const auto& c = gElement.CurrentCoordinates;
  return {c[1][k], c[2][k], c[3][k]};
}
inline bool LocalNodePresent(int32_t k) { return gElement.CurrentNodes[k] != 0; }

// The three points of a triad in the layout of TransformWithBeamTriad.
struct TriadPoints {
  double X[3], Y[3], Z[3];
  TriadPoints(Vec3 i, Vec3 j, Vec3 k) : X{i.x, j.x, k.x}, Y{i.y, j.y, k.y}, Z{i.z, j.z, k.z} {}
};
inline int32_t Triad(int32_t mode, double& L, const TriadPoints& p, double* v) {
  return TransformWithBeamTriad(mode, L, p.X, p.Y, p.Z, v);
}

// The thickness that multiplies a shell edge load: the sum of the layers for
// the layered shells, real constant 1 for the others.
double ShellEdgeThickness();

// D(1..6) := 0 with D(LoadDirection) := value; in a user system it is turned
// into global axes at the point.
void DirectionalLoad(double value, Vec3 at, double (&D)[6]);

// The "***ERROR" line of an edge or line element whose local axes cannot be
// formed from its points; the edge or element gets no load.
void ReportUnformedLoadFrame(const char* where);

}  // namespace tava::kernel

#endif  // TAVA_LOADS_KERNEL_SUPPORT_H
