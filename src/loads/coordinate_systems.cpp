// Coordinate systems: points and six-component vectors (two triads) between
// the global axes, the reference system and the user systems of .CSY
// (Cartesian, spherical, cylindrical). Loads layer; reads the system table of
// the model block and stops through the host bridge (message 2523) for a
// label that names no system.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "host/host.h"
#include "loads/loads.h"
#include "run/run_state.h"
#include "store/model.h"

namespace tava {
namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kDegreesPerRadian = 180.0 / kPi;
constexpr double kRadiansPerDegree = kPi / 180.0;
constexpr double kTinyComponent = 5e-8;
constexpr int32_t kNonlinearPass = 4;

double ClampedAcosDegrees(double cosine) { return std::acos(std::clamp(cosine, -1.0, 1.0)) * kDegreesPerRadian; }

// D(i, j) of a frame: values 1 .. 9 by columns.
double D(const double* frame, int i, int j) { return frame[(i - 1) + 3 * (j - 1)]; }

// v := D v or D-transposed v, one triad.
void ApplyDirections(const double* frame, double* v, bool transposed) {
  double w[3];
  for (int i = 1; i <= 3; ++i) {
    w[i - 1] = 0.0;
    for (int j = 1; j <= 3; ++j) w[i - 1] += (transposed ? D(frame, j, i) : D(frame, i, j)) * v[j - 1];
  }
  std::copy(w, w + 3, v);
}

// The curvilinear rotation T at local coordinates c (rows = the local unit
// vectors); false for a kind without one.
bool CurvilinearRotation(int32_t kind, const double* c, double t[3][3]) {
  if (kind == kSphericalSystem) {
    const double sp = std::sin(c[1] * kRadiansPerDegree), cp = std::cos(c[1] * kRadiansPerDegree);
    const double st = std::sin(c[2] * kRadiansPerDegree), ct = std::cos(c[2] * kRadiansPerDegree);
    const double rows[3][3] = {{ct * cp, ct * sp, st}, {-sp, cp, 0.0}, {-st * cp, -st * sp, ct}};
    std::copy(&rows[0][0], &rows[0][0] + 9, &t[0][0]);
    return true;
  }
  if (kind == kCylindricalSystem) {
    const double sp = std::sin(c[1] * kRadiansPerDegree), cp = std::cos(c[1] * kRadiansPerDegree);
    const double rows[3][3] = {{cp, sp, 0.0}, {-sp, cp, 0.0}, {0.0, 0.0, 1.0}};
    std::copy(&rows[0][0], &rows[0][0] + 9, &t[0][0]);
    return true;
  }
  return false;
}

void ApplyRotation(const double t[3][3], double* v, bool transposed) {
  double w[3];
  for (int i = 0; i < 3; ++i) {
    w[i] = 0.0;
    for (int j = 0; j < 3; ++j) w[i] += (transposed ? t[j][i] : t[i][j]) * v[j];
  }
  std::copy(w, w + 3, v);
}

// The system transforms over the first `triads` triads of v.
void ToSystem(int32_t kind, const double* c, const double* frame, double* v, int triads) {
  const int32_t k = std::abs(kind);
  double t[3][3];
  const bool curvilinear = CurvilinearRotation(k, c, t);
  for (int a = 0; a < triads; ++a) {
    if (kind > 0) ApplyDirections(frame, v + 3 * a, false);
    if (curvilinear) ApplyRotation(t, v + 3 * a, false);
  }
}

void ToGlobal(int32_t kind, const double* c, const double* frame, double* v, int triads) {
  const int32_t k = std::abs(kind);
  double t[3][3];
  const bool curvilinear = CurvilinearRotation(k, c, t);
  for (int a = 0; a < triads; ++a) {
    if (curvilinear) ApplyRotation(t, v + 3 * a, true);
    if (kind > 0) ApplyDirections(frame, v + 3 * a, true);
  }
}

// Values 4 to 6 form a triad of moments only with six degrees of freedom per
// node; otherwise they are other quantities and are left as they are.
int TriadsOfNodalValues() { return gModel.DofPerNode == 6 ? 2 : 1; }

// Index of the system with label `label` (1 or above), stopping with message
// 2523 when the label is above HighestSystem, below 1, or names no system.
int32_t CheckedSystemIndex(int32_t label) {
  const ModelArrays& m = gModel;
  if (label >= 1 && label <= m.HighestSystem && label <= m.SystemIndex.size()) {
    const int32_t index = m.SystemIndex(label);
    if (index >= 1 && index <= m.SystemTypes.size() && index <= m.SystemFrames.columns()) return index;
  }
  StopWithMessage(kSystemRangeMessage, {static_cast<float>(label)});
}

const double* FrameOfIndex(int32_t index) { return &gModel.SystemFrames(1, index); }

// The frame of the reference system (null when there is none).
const double* ReferenceFrame() {
  const int32_t label = gModel.ReferenceSystemNumber;
  if (label == 0) return nullptr;
  return FrameOfIndex(CheckedSystemIndex(label));
}

bool NodeHasCoordinates(int32_t n) { return n >= 1 && n <= gModel.NodeX.size(); }

void NodePoint(int32_t n, double* p) {
  p[0] = p[1] = p[2] = 0.0;
  if (!NodeHasCoordinates(n)) return;
  p[0] = gModel.NodeX(n);
  p[1] = gModel.NodeY(n);
  p[2] = gModel.NodeZ(n);
}

}  // namespace

void ConvertToCurvilinear(double* x, double* c, int32_t& kind) {
  for (int i = 0; i < 3; ++i)
    if (std::fabs(x[i]) < kTinyComponent) x[i] = 0.0;
  const int32_t k = std::abs(kind);
  if (k == kSphericalSystem) {
    double q = x[0] * x[0] + x[1] * x[1];
    if (q <= 0.0) q = 1e-16;
    const double r = std::sqrt(x[2] * x[2] + q);
    double phi = 0.0;
    if (q >= 1e-14) {
      const double a = ClampedAcosDegrees(x[0] / std::sqrt(q));
      phi = (x[1] >= -1e-7 || std::fabs(a) < 1e-7) ? a : 360.0 - a;
    }
    double theta = 0.0;
    if (r >= 1e-7) {
      const double e = ClampedAcosDegrees(std::sqrt(q) / r);
      theta = x[2] >= -1e-7 ? e : -e;
    }
    c[0] = r;
    c[1] = phi;
    c[2] = theta;
  } else if (k == kCylindricalSystem) {
    const double rho = std::sqrt(x[0] * x[0] + x[1] * x[1]);
    double phi = 0.0;
    if (rho >= 1e-7) {
      const double a = ClampedAcosDegrees(x[0] / rho);
      phi = (x[1] >= -1e-7 || a == 0.0) ? a : 360.0 - a;
    }
    c[0] = rho;
    c[1] = phi;
    c[2] = x[2];
  } else {
    std::copy(x, x + 3, c);
  }
}

void ConvertPointToSystem(const double* p, double* c, int32_t& index, int32_t& kind, double* frame) {
  double local[3] = {p[0], p[1], p[2]};
  if (kind >= 0) {
    std::copy(FrameOfIndex(index), FrameOfIndex(index) + 12, frame);
    const double d[3] = {p[0] - frame[9], p[1] - frame[10], p[2] - frame[11]};
    for (int i = 1; i <= 3; ++i) local[i - 1] = D(frame, i, 1) * d[0] + D(frame, i, 2) * d[1] + D(frame, i, 3) * d[2];
  }
  ConvertToCurvilinear(local, c, kind);
}

void TransformVectorToSystem(int32_t& kind, const double* c, const double* frame, double* v) {
  ToSystem(kind, c, frame, v, 2);
}

void TransformVectorToGlobal(int32_t& kind, const double* c, const double* frame, double* v) {
  ToGlobal(kind, c, frame, v, 2);
}

void TransformLoadRecordToGlobal(NodalLoadEntry& entry) {
  int32_t index = CheckedSystemIndex(entry.BlockWord0);
  int32_t kind = gModel.SystemTypes(index);
  double p[3], c[3], frame[12] = {};
  NodePoint(entry.Node, p);
  ConvertPointToSystem(p, c, index, kind, frame);
  ToGlobal(kind, c, frame, entry.Values, TriadsOfNodalValues());
}

void TransformLoadVectorToGlobal(double& x, double& y, double& z, double* v) {
  int32_t index = gLoad.LoadSystemIndex;
  if (index < 1 || index > gModel.SystemTypes.size() || index > gModel.SystemFrames.columns()) return;
  int32_t kind = gModel.SystemTypes(index);
  const double p[3] = {x, y, z};
  double c[3], frame[12] = {};
  ConvertPointToSystem(p, c, index, kind, frame);
  ToGlobal(kind, c, frame, v, 2);
}

void TransformLoadToRestraintSystem(int32_t& n, int32_t& label, double* v) {
  if (label != 0) CheckedSystemIndex(label);
  const int32_t dof = std::clamp(gModel.DofPerNode, 0, 6);
  const int triads = TriadsOfNodalValues();
  double w[6] = {};
  std::copy(v, v + dof, w);
  if (const double* r = ReferenceFrame()) {
    for (int a = 0; a < triads; ++a) ApplyDirections(r, w + 3 * a, true);
  }
  if (label != 0) {
    int32_t index = CheckedSystemIndex(label);
    int32_t kind = gModel.SystemTypes(index);
    double p[3], c[3], frame[12] = {};
    NodePoint(n, p);
    ConvertPointToSystem(p, c, index, kind, frame);
    ToSystem(kind, c, frame, w, triads);
  }
  std::copy(w, w + dof, v);
}

void RotateToReferenceSystem(double* v) {
  if (gStart.AnalysisType == kNonlinearPass) return;
  const double* r = ReferenceFrame();
  if (r == nullptr) return;
  const int triads = TriadsOfNodalValues();
  for (int a = 0; a < triads; ++a) ApplyDirections(r, v + 3 * a, false);
}

void ComputeReferenceAxisCoordinate(double& x, double& y, double& z, double& out) {
  const double* r = ReferenceFrame();
  if (r == nullptr) return;
  out = D(r, 1, 1) * (x - r[9]) + D(r, 1, 2) * (y - r[10]) + D(r, 1, 3) * (z - r[11]);
}

void ConvertPointToReferenceSystem(double* p) {
  const double* r = ReferenceFrame();
  if (r == nullptr) return;
  double d[3] = {p[0] - r[9], p[1] - r[10], p[2] - r[11]};
  ApplyDirections(r, d, false);
  std::copy(d, d + 3, p);
}

}  // namespace tava
