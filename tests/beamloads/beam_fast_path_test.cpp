// The beam routines' one-build path against the general routines, bit for
// bit: the axes and length of FindBeamAxes against GetBeamAxisPoints and the
// length TransformWithBeamTriad computes, and every transform mode of a
// triad built once against TransformWithBeamTriad, over line elements of
// every orientation, with node 3, with an angle, and along the vertical; and
// the fixed-end integrals, which form only the terms the end forces take,
// against all integrals of every component.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <utility>

#include "beam_fixture.h"
#include "loads/beam_load_support.h"

namespace {

using beamtest::BeamLoadTest;
using beamtest::kBEAM2D;
using beamtest::kBEAM3D;
using beamtest::kPIPE;

// Checks two beam shortcuts against fuller calculations by comparing the raw bytes of doubles, so
// that 0.0 and -0.0 count as different. The first test writes a model of random line elements,
// opens it, then fetches each element and compares its axes, length, result code and transformed
// values from both routes. The second needs no model: it feeds random linear loads to a local
// reference that forms all the integrals and to LinearLoadEndForces, and compares the twelve end
// forces.
bool SameBits(const double* a, const double* b, int n) { return std::memcmp(a, b, sizeof(double) * n) == 0; }

TEST_F(BeamLoadTest, AxesAndTriadBuiltOnceMatchTheGeneralRoutinesBitForBit) {
  // The fixed seed repeats the same elements on each run, so a reported element number can be
  // looked at again.
  std::mt19937 random(19);
  std::uniform_real_distribution<double> coordinate(-7.0, 7.0), angle(-180.0, 180.0);
  constexpr int32_t kElements = 240;
  b_.AddGroup(1, kBEAM3D);
  b_.AddGroup(2, kBEAM2D);
  b_.AddGroup(3, kPIPE);
  b_.AddMaterial(1, 2e11f, 0.3f, 7850.0f);
  for (int32_t e = 1; e <= kElements; ++e) {
    // Each element owns three nodes, 3e - 2 to 3e; element 2 has nodes 4, 5 and 6. The third is
    // always added but is connected only for styles 0 and 3.
    const int32_t n = 3 * e;
    const double x = coordinate(random), y = coordinate(random), z = coordinate(random);
    // Six styles, 40 elements each: 0 is a 3D beam with node 3, 1 and 2 are 3D beams without it, 3
    // is a 2D beam with it, 4 is a pipe and 5 is a vertical 3D beam.
    const int32_t style = e % 6;
    if (style == 5) {  // vertical: the fallback axes of the reference point
      b_.AddNode(n - 2, x, y, z);
      b_.AddNode(n - 1, x, y, z + coordinate(random));
    } else {
      b_.AddNode(n - 2, x, y, z);
      b_.AddNode(n - 1, coordinate(random), coordinate(random), coordinate(random));
    }
    b_.AddNode(n, coordinate(random), coordinate(random), coordinate(random));
    b_.AddRealConstants(e, {0.01f, 8e-6f, 8e-6f, 1e-5f, static_cast<float>(angle(random)), 0.0f, 0.0f});
    const int32_t group = style == 3 ? 2 : style == 4 ? 3 : 1;
    if (style == 0 || style == 3)
      Line(e, group, {n - 2, n - 1, n}, e);
    else
      Line(e, group, {n - 2, n - 1}, e);
  }
  // The model is written and loaded here, so all nodes, elements and constants must be added
  // before this call.
  Open("beam_fast_path");
  std::uniform_real_distribution<double> value(-3.0, 3.0);
  int32_t formed = 0;
  for (int32_t e = 1; e <= kElements; ++e) {
    Fetch(e);
    int32_t element = e;
    double X[3], Y[3], Z[3], Xf[3], Yf[3], Zf[3], L = 0.0, Lf = 0.0;
    tava::GetBeamAxisPoints(element, X, Y, Z);
    tava::beam::FindBeamAxes(element, Xf, Yf, Zf, Lf);
    ASSERT_TRUE(SameBits(X, Xf, 3) && SameBits(Y, Yf, 3) && SameBits(Z, Zf, 3)) << "element " << e;
    double none[1] = {};
    // This call supplies the general route's length and result code. L starts at 0.0 and must come
    // back with the bits of Lf.
    const int32_t failed = tava::TransformWithBeamTriad(6, L, X, Y, Z, none);
    ASSERT_TRUE(SameBits(&L, &Lf, 1)) << "element " << e;
    tava::beam::BeamTriad triad;
    ASSERT_EQ(tava::beam::BuildBeamTriad(Xf, Yf, Zf, Lf, triad), failed) << "element " << e;
    // Both routes have agreed on the failure, and there is no triad to transform with.
    if (failed != 0) continue;
    ++formed;
    for (int32_t mode = 1; mode <= 5; ++mode) {
      double general[18], once[18];
      for (double& v : general) v = value(random);
      // Both routines work in place, so each gets its own copy of the same 18 values.
      std::memcpy(once, general, sizeof general);
      ASSERT_EQ(tava::TransformWithBeamTriad(mode, L, X, Y, Z, general), 0);
      tava::beam::TransformWithTriad(triad, mode, once);
      EXPECT_TRUE(SameBits(general, once, 18)) << "element " << e << " mode " << mode;
    }
  }
  // At least 217 of the 240 elements must have formed a triad; otherwise skipped elements could
  // let the test pass with little compared.
  EXPECT_GT(formed, kElements * 9 / 10);
}

// Every integral of every loaded component, the end forces taken from them.
void AllIntegralsEndForces(const double (&W1)[6], const double (&W2)[6], double x1, double x2, double L,
                           double (&F)[12]) {
  // The single-precision constants are widened, not written as 0.4 and 0.2, because the double
  // literals have other bits and would spoil an exact comparison.
  const double twoFifths = static_cast<double>(0.4f), oneFifth = static_cast<double>(0.2f);
  double d[6] = {};
  double p1 = 1.0, p2 = 1.0;
  for (int n = 1; n <= 5; ++n) {
    p1 *= x1, p2 *= x2;
    // d[n] is x2^n - x1^n, the factor that each power integral needs: x1 = 1 and x2 = 2 give 1, 3,
    // 7, 15 and 31.
    d[n] = p2 - p1;
  }
  const double L2 = L * L, L3 = L2 * L;
  double N1[6], N2[6], H1[6], H2[6], H3[6], H4[6], dH1[6], dH2[6], dH4[6];
  for (int i = 0; i < 6; ++i) {
    // -0.0 equals 0.0 here, so a component with zeros of either sign gives plain +0.0 terms.
    if (W1[i] == 0.0 && W2[i] == 0.0) {
      N1[i] = N2[i] = H1[i] = H2[i] = H3[i] = H4[i] = dH1[i] = dH2[i] = dH4[i] = 0.0;
      continue;
    }
    // The load is the line A x + B through both end values: 2 at x = 1 and 4 at x = 3 give A = 1
    // and B = 1. S0 to S3 are the integrals of that line times 1, x, x^2 and x^3; here S0 is 6.
    const double A = (W2[i] - W1[i]) / (x2 - x1);
    const double B = (W1[i] * x2 - W2[i] * x1) / (x2 - x1);
    const double S0 = A * d[2] / 2.0 + B * d[1];
    const double S1 = A * d[3] / 3.0 + B * d[2] / 2.0;
    const double S2 = A * d[4] / 4.0 + B * d[3] / 3.0;
    const double twoS3 = twoFifths * A * d[5] + B * d[4] / 2.0;
    const double S3 = oneFifth * A * d[5] + B * d[4] / 4.0;
    // N are the linear shape functions and H the cubic beam ones, each integrated against the
    // load; dH are the slopes of H. A uniform load of 1 over a full length of 2 gives H1 = 1 and
    // H2 = 1/3, the usual wL/2 and wL^2/12. Regrouping terms may change the rounding and so the
    // bits.
    N1[i] = S0 - S1 / L;
    N2[i] = S1 / L;
    H1[i] = S0 - 3.0 * S2 / L2 + twoS3 / L3;
    H3[i] = 3.0 * S2 / L2 - twoS3 / L3;
    H2[i] = S1 - 2.0 * S2 / L + S3 / L2;
    H4[i] = S3 / L2 - S2 / L;
    dH1[i] = -6.0 * S1 / L2 + 6.0 * S2 / L3;
    dH2[i] = S0 - 4.0 * S1 / L + 3.0 * S2 / L2;
    dH4[i] = 3.0 * S2 / L2 - 2.0 * S1 / L;
  }
  // Terms 0 to 5 belong to the first end and 6 to 11 to the second. A distributed moment adds
  // equal and opposite forces at the ends through dH1, and the signs differ between the two
  // bending planes.
  F[0] = N1[0], F[6] = N2[0], F[3] = N1[3], F[9] = N2[3];
  F[1] = H1[1] + dH1[5], F[7] = H3[1] - dH1[5];
  F[2] = H1[2] - dH1[4], F[8] = H3[2] + dH1[4];
  F[5] = H2[1] + dH2[5], F[11] = H4[1] + dH4[5];
  F[4] = -H2[2] + dH2[4], F[10] = -H4[2] + dH4[4];
}

TEST(BeamEndForceIntegrals, TheTermsTheEndForcesTakeMatchAllIntegralsBitForBit) {
  std::mt19937 random(23);
  std::uniform_real_distribution<double> load(-50.0, 50.0), unit(0.0, 1.0), length(0.01, 40.0);
  for (int trial = 0; trial < 20000; ++trial) {
    double W1[6], W2[6];
    for (int i = 0; i < 6; ++i) {
      const int pick = static_cast<int>(unit(random) * 4.0);  // unloaded, -0 at one end, or loaded
      W1[i] = pick == 0 ? 0.0 : pick == 1 ? -0.0 : load(random);
      W2[i] = pick == 0 ? 0.0 : load(random);
    }
    const double L = length(random);
    // Every third trial loads the full length; the others load a random part of it. The ends are
    // put in order, and an empty span is skipped because the slope divides by x2 - x1.
    double x1 = trial % 3 == 0 ? 0.0 : unit(random) * L, x2 = trial % 3 == 0 ? L : unit(random) * L;
    if (x2 < x1) std::swap(x1, x2);
    if (x1 == x2) continue;
    double want[12], got[12];
    AllIntegralsEndForces(W1, W2, x1, x2, L, want);
    tava::beam::LinearLoadEndForces(W1, W2, x1, x2, L, got);
    ASSERT_TRUE(SameBits(want, got, 12)) << "trial " << trial;
  }
}

}  // namespace
