// Beam span loads: the concentrated (AddBeamPointLoads) and linearly
// distributed (AddBeamDistributedLoads) loads of .BML on BEAM2D, BEAM3D and
// PIPE elements, forces or moments in element or global axes, turned into
// fixed-end forces with the element's end releases, added to ElementEndForces
// in element axes and delivered in global axes in ElementLoad columns 1 and 2.
// Also the pieces that the beam inertia loads share (beam_load_support.h).
// Loads layer; reads .BML through the record store, calls the line-element
// triad, writes the report and stops through the host bridge.
#include <cstdint>
#include <string>
#include <utility>

#include "host/host.h"
#include "loads/beam_load_support.h"
#include "loads/loads.h"
#include "report/report_format.h"
#include "run/run.h"
#include "store/store.h"
#include "store/store_contents.h"

namespace tava {
namespace beam {

namespace {

// The fifth-power factors of the closed forms, as single-precision values.
constexpr double kTwoFifths = static_cast<double>(0.4f);
constexpr double kOneFifth = static_cast<double>(0.2f);

}  // namespace

void ReadEndReleaseCodes(int32_t (&codes)[2]) {
  const CurrentElementBlock& c = gElement;
  const float* rc = c.CurrentRealConstants;
  codes[0] = codes[1] = 0;
  if (c.CurrentKind == kBEAM2D) {
    codes[0] = ClampToInt32(rc[4]);
    codes[1] = ClampToInt32(rc[5]);
  } else if (c.CurrentKind == kBEAM3D) {
    const bool tapered = c.CurrentGroupWords[1] == 2;  // group word 2, BeamSectionOption
    codes[0] = ClampToInt32(tapered ? rc[11] : rc[6]);
    codes[1] = ClampToInt32(tapered ? rc[12] : rc[7]);
  }
}

// With w = A x + B on x1 .. x2 and the power differences d_n = x2^n - x1^n,
// S_m is the integral of w x^m; S3 is kept as its two fifth-power forms.
void LinearLoadEndForces(const double (&W1)[6], const double (&W2)[6], double x1, double x2, double L,
                         double (&F)[12]) {
  double d[6] = {};
  double p1 = 1.0, p2 = 1.0;
  for (int n = 1; n <= 5; ++n) {
    p1 *= x1, p2 *= x2;
    d[n] = p2 - p1;
  }
  const double L2 = L * L, L3 = L2 * L;
  // Per component: integrals against N1, N2, H1 .. H4 and the derivatives
  // H1' .. H4'. The end forces take N1, N2 of the axial force and torque,
  // H1 .. H4 of the transverse forces and the derivatives of the bending
  // moments only; the others are not formed (they are set to 0, never read).
  double N1[6], N2[6], H1[6], H2[6], H3[6], H4[6], dH1[6], dH2[6], dH4[6];
  for (int i = 0; i < 6; ++i) {
    N1[i] = N2[i] = H1[i] = H2[i] = H3[i] = H4[i] = dH1[i] = dH2[i] = dH4[i] = 0.0;
    // A component without load has only zero integrals (inertia loads carry
    // no moments, span loads one component).
    if (W1[i] == 0.0 && W2[i] == 0.0) continue;
    const double A = (W2[i] - W1[i]) / (x2 - x1);
    const double B = (W1[i] * x2 - W2[i] * x1) / (x2 - x1);
    const double S0 = A * d[2] / 2.0 + B * d[1];
    const double S1 = A * d[3] / 3.0 + B * d[2] / 2.0;
    if (i == 0 || i == 3) {  // wx, mx
      N1[i] = S0 - S1 / L;
      N2[i] = S1 / L;
      continue;
    }
    const double S2 = A * d[4] / 4.0 + B * d[3] / 3.0;
    if (i == 1 || i == 2) {  // wy, wz
      const double twoS3 = kTwoFifths * A * d[5] + B * d[4] / 2.0;
      const double S3 = kOneFifth * A * d[5] + B * d[4] / 4.0;
      H1[i] = S0 - 3.0 * S2 / L2 + twoS3 / L3;
      H3[i] = 3.0 * S2 / L2 - twoS3 / L3;
      H2[i] = S1 - 2.0 * S2 / L + S3 / L2;
      H4[i] = S3 / L2 - S2 / L;
      continue;
    }
    dH1[i] = -6.0 * S1 / L2 + 6.0 * S2 / L3;  // H3' = -H1'
    dH2[i] = S0 - 4.0 * S1 / L + 3.0 * S2 / L2;
    dH4[i] = 3.0 * S2 / L2 - 2.0 * S1 / L;
  }
  enum { wx, wy, wz, mx, my, mz };
  F[0] = N1[wx];
  F[6] = N2[wx];
  F[3] = N1[mx];
  F[9] = N2[mx];
  F[1] = H1[wy] + dH1[mz];
  F[7] = H3[wy] - dH1[mz];
  F[2] = H1[wz] - dH1[my];
  F[8] = H3[wz] + dH1[my];
  F[5] = H2[wy] + dH2[mz];
  F[11] = H4[wy] + dH4[mz];
  F[4] = -H2[wz] + dH2[my];
  F[10] = -H4[wz] + dH4[my];
}

void AddToElementEndForces(const double (&F)[12]) {
  for (int32_t k = 1; k <= 12; ++k) gLoad.ElementEndForces[k] += static_cast<float>(F[k - 1]);
}

void SetEndColumns(const double (&T)[12]) {
  gLoad.FaceNodeList[1] = 1;
  gLoad.FaceNodeList[2] = 2;
  for (int32_t m = 1; m <= 2; ++m)
    for (int32_t i = 1; i <= 6; ++i) gLoad.ElementLoad(i, m) = T[6 * (m - 1) + i - 1];
}

void ReportUnformedBeamAxes(const char* load, int32_t element) {
  if (gUnits.ReportOpen == 0) return;  // a load built before the report exists
  WriteReportText(gUnits.ReportUnit, std::string("***ERROR  No ") + load + " on element " + std::to_string(element) +
                                         ": its axes cannot be formed, its orientation point lies on its axis");
}

}  // namespace beam

namespace {

constexpr int32_t kGlobalCodeOffset = 10;

// The component 1 .. 6 of a SpanLoadCode (force along or moment about x, y,
// z); a code that is neither an element (1 .. 6) nor a global (11 .. 16)
// component stops the run naming the element, the load and the code.
int32_t SpanLoadComponent(int32_t element, int32_t loadCase, int32_t code, const char* load, int32_t slot) {
  const int32_t k = code > kGlobalCodeOffset ? code - kGlobalCodeOffset : code;
  if (code >= 1 && k <= 6) return k;
  if (gUnits.ReportOpen != 0) {
    WriteReportText(gUnits.ReportUnit, "***ERROR  Element " + std::to_string(element) + ", load case " +
                                           std::to_string(loadCase) + ": " + load + " span load " +
                                           std::to_string(slot) + " has the code " + std::to_string(code) +
                                           "; a code is 1 to 6 (element axes) or 11 to 16 (global axes)");
  }
  StopWithMessage(kLoadDirectionMessage, {static_cast<float>(element)});
}

struct BeamAxes {
  double X[3], Y[3], Z[3];
  double L = 0.0;
  beam::BeamTriad triad;  // built once for all loads of the element
  bool formed = false;
  int32_t codes[2] = {0, 0};
  bool released = false;
};

// The axes, length, triad and release codes of the current element; a zero
// length stops the run.
BeamAxes ReadBeamAxes(int32_t& element) {
  BeamAxes a;
  beam::FindBeamAxes(element, a.X, a.Y, a.Z, a.L);
  a.formed = beam::BuildBeamTriad(a.X, a.Y, a.Z, a.L, a.triad) == 0;
  beam::ReadEndReleaseCodes(a.codes);
  a.released = a.codes[0] != 0 || a.codes[1] != 0;
  return a;
}

// The end forces F of one load (element axes) released, added to the
// element's end forces when asked, and turned into global axes into T.
void DeliverLoad(BeamAxes& a, double (&F)[12], bool toEndForces, double (&T)[12]) {
  if (a.released) ApplyEndReleases(F, a.codes, a.L);
  if (toEndForces) beam::AddToElementEndForces(F);
  beam::TransformWithTriad(a.triad, 4, F);
  for (int k = 0; k < 12; ++k) T[k] += F[k];
}

}  // namespace

void AddBeamPointLoads(int32_t& element, int32_t& loadCase) {
  BeamAxes a = ReadBeamAxes(element);
  const bool pipe = gElement.CurrentKind == kPIPE;
  double T[12] = {};
  bool reported = false;
  for (int32_t p = 1; p <= BeamLoadStore::kConcentratedLoadLimit; ++p) {
    const int32_t code = ReadStoreInt(kStoreBML, element, BeamLoadStore::ConcentratedCodeField(loadCase, p));
    if (code == 0) continue;
    const int32_t k = SpanLoadComponent(element, loadCase, code, "concentrated", p);
    if (pipe && code < kGlobalCodeOffset) StopWithMessage(kLoadDirectionMessage, {static_cast<float>(element)});
    if (!a.formed) {
      if (!reported) beam::ReportUnformedBeamAxes("concentrated span load", element);
      reported = true;
      continue;
    }
    const float position = ReadStoreReal(kStoreBML, element, BeamLoadStore::ConcentratedPositionField(loadCase, p));
    double V[6] = {};
    V[k - 1] = ReadStoreReal(kStoreBML, element, BeamLoadStore::ConcentratedValueField(loadCase, p));
    if (code > kGlobalCodeOffset) beam::TransformWithTriad(a.triad, 2, V);

    const double L = a.L, x = static_cast<double>(position) * L, xi = x / L;
    const double H1 = 1.0 - 3.0 * xi * xi + 2.0 * xi * xi * xi, H3 = 3.0 * xi * xi - 2.0 * xi * xi * xi;
    const double G = 6.0 * x * x / (L * L * L) - 6.0 * x / (L * L);
    const double D2 = x - 2.0 * x * x / L + x * x * x / (L * L), D4 = x * x * x / (L * L) - x * x / L;
    const double S2 = 1.0 - 4.0 * x / L + 3.0 * x * x / (L * L), S4 = 3.0 * x * x / (L * L) - 2.0 * x / L;
    double F[12] = {};
    F[0] = V[0] * (1.0 - xi);
    F[6] = V[0] * xi;
    F[3] = V[3] * (1.0 - xi);
    F[9] = V[3] * xi;
    F[1] = V[1] * H1 + V[5] * G;
    F[2] = V[2] * H1 - V[4] * G;
    F[5] = V[1] * D2 + V[5] * S2;
    F[4] = -V[2] * D2 + V[4] * S2;
    F[7] = V[1] * H3 - V[5] * G;
    F[8] = V[2] * H3 + V[4] * G;
    F[11] = V[1] * D4 + V[5] * S4;
    F[10] = -V[2] * D4 + V[4] * S4;
    // A load on an end node is a nodal load: it is assembled but is no
    // fixed-end force of the element.
    DeliverLoad(a, F, position != 0.0f && position != 1.0f, T);
  }
  beam::SetEndColumns(T);
}

// A load whose ends coincide carries nothing and is skipped; ends given from
// J towards I are taken in the order I to J.
void AddBeamDistributedLoads(int32_t& element, int32_t& loadCase) {
  BeamAxes a = ReadBeamAxes(element);
  const bool pipe = gElement.CurrentKind == kPIPE;
  double T[12] = {};
  bool reported = false;
  for (int32_t p = 1; p <= BeamLoadStore::kDistributedLoadLimit; ++p) {
    const int32_t code = ReadStoreInt(kStoreBML, element, BeamLoadStore::DistributedCodeField(loadCase, p));
    if (code == 0) continue;
    const int32_t k = SpanLoadComponent(element, loadCase, code, "distributed", p);
    if (pipe && code < kGlobalCodeOffset)
      StopWithMessage(kPipeDistributedLoadMessage, {static_cast<float>(element)});
    if (!a.formed) {
      if (!reported) beam::ReportUnformedBeamAxes("distributed span load", element);
      reported = true;
      continue;
    }
    float X1 = ReadStoreReal(kStoreBML, element, BeamLoadStore::DistributedX1Field(loadCase, p));
    float P1 = ReadStoreReal(kStoreBML, element, BeamLoadStore::DistributedP1Field(loadCase, p));
    float X2 = ReadStoreReal(kStoreBML, element, BeamLoadStore::DistributedX2Field(loadCase, p));
    float P2 = ReadStoreReal(kStoreBML, element, BeamLoadStore::DistributedP2Field(loadCase, p));
    if (X1 == X2) continue;
    if (X2 < X1) {
      std::swap(X1, X2);
      std::swap(P1, P2);
    }
    double W1[6] = {}, W2[6] = {};
    W1[k - 1] = P1;
    W2[k - 1] = P2;
    if (code > kGlobalCodeOffset) {
      beam::TransformWithTriad(a.triad, 2, W1);
      beam::TransformWithTriad(a.triad, 2, W2);
    }
    double F[12];
    beam::LinearLoadEndForces(W1, W2, static_cast<double>(X1) * a.L, static_cast<double>(X2) * a.L, a.L, F);
    DeliverLoad(a, F, true, T);
  }
  beam::SetEndColumns(T);
}

}  // namespace tava
