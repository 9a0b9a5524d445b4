// The beam routines' one-build path against the general routines, bit for
// bit: the axes and length of FindBeamAxes against GetBeamAxisPoints and the
// length TransformWithBeamTriad computes, and every transform mode of a
// triad built once against TransformWithBeamTriad, over line elements of
// every orientation, with node 3, with an angle, and along the vertical.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "beam_fixture.h"
#include "loads/beam_load_support.h"

namespace {

using beamtest::BeamLoadTest;
using beamtest::kBEAM2D;
using beamtest::kBEAM3D;
using beamtest::kPIPE;

bool SameBits(const double* a, const double* b, int n) { return std::memcmp(a, b, sizeof(double) * n) == 0; }

TEST_F(BeamLoadTest, AxesAndTriadBuiltOnceMatchTheGeneralRoutinesBitForBit) {
  std::mt19937 random(19);
  std::uniform_real_distribution<double> coordinate(-7.0, 7.0), angle(-180.0, 180.0);
  constexpr int32_t kElements = 240;
  b_.AddGroup(1, kBEAM3D);
  b_.AddGroup(2, kBEAM2D);
  b_.AddGroup(3, kPIPE);
  b_.AddMaterial(1, 2e11f, 0.3f, 7850.0f);
  for (int32_t e = 1; e <= kElements; ++e) {
    const int32_t n = 3 * e;
    const double x = coordinate(random), y = coordinate(random), z = coordinate(random);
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
    const int32_t failed = tava::TransformWithBeamTriad(6, L, X, Y, Z, none);
    ASSERT_TRUE(SameBits(&L, &Lf, 1)) << "element " << e;
    tava::beam::BeamTriad triad;
    ASSERT_EQ(tava::beam::BuildBeamTriad(Xf, Yf, Zf, Lf, triad), failed) << "element " << e;
    if (failed != 0) continue;
    ++formed;
    for (int32_t mode = 1; mode <= 5; ++mode) {
      double general[18], once[18];
      for (double& v : general) v = value(random);
      std::memcpy(once, general, sizeof general);
      ASSERT_EQ(tava::TransformWithBeamTriad(mode, L, X, Y, Z, general), 0);
      tava::beam::TransformWithTriad(triad, mode, once);
      EXPECT_TRUE(SameBits(general, once, 18)) << "element " << e << " mode " << mode;
    }
  }
  EXPECT_GT(formed, kElements * 9 / 10);
}

}  // namespace
