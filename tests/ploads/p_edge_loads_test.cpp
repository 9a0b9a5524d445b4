// Edge loads on the hierarchical modes of plane p-elements and nine-node
// shells, through the face dispatcher into the load vector: each mode takes
// the exact integral of its function over the edge, worked out here in
// rationals from the family's table.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ploads/ploads_fixture.h"

namespace {

using ploadstest::Rational;
using ploadstest::Vec3;

constexpr int32_t kPLANE2D = 42, kSHELL9L = 91;

// The family as polynomials in c with rational coefficients (entry i of c^i);
// odd modes with the sign +1.
using RationalPoly = std::vector<Rational>;
RationalPoly Times(const RationalPoly& a, const RationalPoly& b) {
  RationalPoly r(a.size() + b.size() - 1);
  for (size_t i = 0; i < a.size(); ++i)
    for (size_t j = 0; j < b.size(); ++j) r[i + j] = r[i + j] + a[i] * b[j];
  return r;
}
RationalPoly Plus(RationalPoly a, const RationalPoly& b, int64_t sign) {
  if (a.size() < b.size()) a.resize(b.size());
  for (size_t i = 0; i < b.size(); ++i) a[i] = a[i] + Rational(sign) * b[i];
  return a;
}
RationalPoly Power(const RationalPoly& a, int n) {
  RationalPoly r{Rational(1)};
  for (int i = 0; i < n; ++i) r = Times(r, a);
  return r;
}
RationalPoly FamilyMode(int k) {
  const RationalPoly c{Rational(0), Rational(1)}, d{Rational(1), Rational(-1)};
  switch (k) {
    case 1: return d;
    case 2: return c;
    case 3: return {Rational(0), Rational(-1, 2), Rational(1, 2)};
    case 4: return {Rational(0), Rational(1, 12), Rational(-1, 4), Rational(1, 6)};
    case 5: return {Rational(0), Rational(-1, 48), Rational(1, 16), Rational(-1, 12), Rational(1, 24)};
    case 6:
      return {Rational(0), Rational(1, 480), Rational(-1, 96), Rational(1, 48), Rational(-1, 48), Rational(1, 120)};
    default: {
      const int n = k - 3;
      return Times(Times(c, d), Plus(Power(d, n), Power(c, n), n % 2 == 0 ? 1 : -1));
    }
  }
}
Rational IntegralOverEdge(int k) {
  Rational sum;
  const RationalPoly p = FamilyMode(k);
  for (size_t i = 0; i < p.size(); ++i) sum = sum + p[i] * Rational(1, static_cast<int64_t>(i) + 1);
  return sum;
}

TEST(EdgeFamily, IntegralsOfTheTable) {
  const struct {
    int mode;
    Rational integral;
  } rows[] = {{1, {1, 2}},     {2, {1, 2}},  {3, {-1, 12}}, {4, {0}},      {5, {-1, 480}}, {6, {0}},
              {7, {1, 21}},    {8, {0}},     {9, {1, 36}},  {10, {0}},     {11, {1, 55}}};
  for (const auto& row : rows) EXPECT_TRUE(IntegralOverEdge(row.mode) == row.integral) << row.mode;
  // The routine's family against the table at a few points, either sign.
  for (const double xi : {-0.8, -0.3, 0.25, 0.9}) {
    for (const int32_t sign : {1, -1}) {
      double x = xi, L[3], dL[3], N[11];
      int32_t p = 10, s = sign;
      tava::EvaluateEdgeShapes(x, p, L, dL, N, s);
      const double c = (1 + xi) / 2;
      for (int k = 1; k <= 11; ++k) {
        double expected = 0.0, power = 1.0;
        for (const Rational& a : FamilyMode(k)) expected += a.Value() * power, power *= c;
        if (k >= 4 && k % 2 == 0) expected *= sign;
        EXPECT_NEAR(N[k - 1], expected, 1e-13) << "mode " << k << " at " << xi;
      }
      EXPECT_NEAR(L[0] + L[1] + L[2], 1.0, 1e-15);
      EXPECT_NEAR(dL[0] + dL[1] + dL[2], 0.0, 1e-15);
    }
  }
}

class PEdgeTest : public ploadstest::PLoadTest {
 protected:
  // PLANE2D L x H: corners 1 .. 4 counter-clockwise from the origin, then
  // the mid-side nodes 5 .. 8; edge 1 runs from node 1 to node 2.
  void Plate(double L, double H, double sense = 1.0) {
    const std::vector<Vec3> p = {{0, 0, 0}, {L, 0, 0}, {L, sense * H, 0}, {0, sense * H, 0},
                                 {L / 2, 0, 0}, {L, sense * H / 2, 0}, {L / 2, sense * H, 0}, {0, sense * H / 2, 0}};
    SetElement(kPLANE2D, p);
  }
  // Node 5 of order p, all other nodes ordinary.
  void NumberPlate(int32_t p) {
    Number({1, 1, 1, 1, p - 1, 1, 1, 1}, 2);
    tava::gNumbering.EntryPCodes(5) = p;
  }
  void Load(int32_t face, int32_t direction, double q, int32_t pOrder) {
    tava::gLoad.LoadElement = 1;
    tava::gLoad.LoadFace = face;
    tava::gLoad.LoadDirection = direction;
    tava::gLoad.LoadMagnitude = q;
    tava::gLoad.ElementLoad.Fill(0.0);
    double weights[70] = {}, abscissae[70] = {};
    points_ = 0;
    order_ = 0;
    tava::AddFacePressureLoads(pOrder, points_, weights, abscissae, order_);
  }
  double L_x(int32_t node) { return At(Eq(1, node)); }
  int32_t points_ = 0, order_ = 0;
};

TEST_F(PEdgeTest, StraightEdgeGivesEachModeItsIntegral) {
  const double L = 3.0, q = 2.5;
  for (int32_t p = 1; p <= 10; ++p) {
    Plate(L, 1.0);
    SetGroupWord(4, 2);  // plane strain
    NumberPlate(p);
    Load(1, 1, q, 1);
    EXPECT_EQ(order_, p);
    EXPECT_EQ(points_, (p + 2) / 2) << p;
    EXPECT_NEAR(L_x(1), q * L / 2, 1e-6) << p;
    EXPECT_NEAR(L_x(2), q * L / 2, 1e-6) << p;
    for (int32_t k = 3; k <= p + 1; ++k) {
      EXPECT_NEAR(Mode(5, 1, k - 2, 2), q * L * IntegralOverEdge(k).Value(), 1e-6) << "order " << p << " mode " << k;
      EXPECT_EQ(Mode(5, 2, k - 2, 2), 0.0);
    }
    EXPECT_EQ(At(Eq(2, 1)), 0.0);
  }
}

TEST_F(PEdgeTest, AxisymmetricEdgeIsWeightedByTheRadius) {
  // Edge 1 from radius r1 to r2 along x; formulation 3 takes real constant 1.
  const double r1 = 2.0, r2 = 5.0, q = 1.5, L = r2 - r1;
  for (const int32_t option : {1, 3}) {
    const std::vector<Vec3> p = {{r1, 0, 0}, {r2, 0, 0}, {r2, 1, 0}, {r1, 1, 0},
                                 {(r1 + r2) / 2, 0, 0}, {r2, .5, 0}, {(r1 + r2) / 2, 1, 0}, {r1, .5, 0}};
    SetElement(kPLANE2D, p);
    SetGroupWord(4, option);
    tava::gElement.CurrentRealConstants[1] = 0.25f;
    NumberPlate(2);
    Load(1, 1, q, 1);
    if (option == 1) {
      EXPECT_EQ(points_, 3);  // one more than the 2 of order 2
      EXPECT_NEAR(L_x(1), q * L * (2 * r1 + r2) / 6, 1e-6);
      EXPECT_NEAR(L_x(2), q * L * (r1 + 2 * r2) / 6, 1e-6);
      // (c^2 - c) / 2 against r = r1 + c L: -L (r1 + r2) / 24.
      EXPECT_NEAR(Mode(5, 1, 1, 2), -q * L * (r1 + r2) / 24, 1e-6);
    } else {
      EXPECT_EQ(points_, 2);  // formulation 3 takes no extra point
      EXPECT_NEAR(L_x(1), 0.25 * q * L / 2, 1e-6);
      EXPECT_NEAR(Mode(5, 1, 1, 2), -0.25 * q * L / 12, 1e-6);
    }
  }
}

TEST_F(PEdgeTest, SwappedEndLabelsFlipTheDegreeThreeModeOnly) {
  const std::vector<Vec3> p = {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}, {0.7, 0.15, 0}, {2, .5, 0}, {1, 1, 0}, {0, .5, 0}};
  std::vector<double> before;
  for (const bool swapped : {false, true}) {
    SetElement(kPLANE2D, p, swapped ? std::vector<int32_t>{2, 1, 3, 4, 5, 6, 7, 8} : std::vector<int32_t>{});
    SetGroupWord(4, 0);
    tava::gElement.CurrentRealConstants[1] = 1.0f;
    NumberPlate(3);
    Load(1, 4, 1.0, 1);
    const double* v = tava::gLoad.ElementLoad.Values;
    if (!swapped) {
      before.assign(v, v + 8);
      EXPECT_GT(std::abs(v[6]) + std::abs(v[7]), 1e-6);  // the off-centre node gives the mode a value
      continue;
    }
    for (int i = 0; i < 8; ++i) EXPECT_NEAR(v[i], i >= 6 ? -before[i] : before[i], 1e-14) << i;
  }
}

TEST_F(PEdgeTest, NormalLoadPointsIntoTheElementForEitherSense) {
  const double L = 2.0, q = 3.0;
  for (const double sense : {1.0, -1.0}) {
    Plate(L, 1.0, sense);
    SetGroupWord(4, 2);
    NumberPlate(2);
    Load(1, 4, q, 1);
    // Modes 1 and 2 sum to one along the edge: they carry the whole force.
    EXPECT_NEAR(L_x(1) + L_x(2), 0.0, 1e-6);
    EXPECT_NEAR(At(Eq(2, 1)) + At(Eq(2, 2)), sense * q * L, 1e-6);
  }
}

TEST_F(PEdgeTest, AxialLoadOnAPlaneEdgeAddsNothing) {
  Plate(2.0, 1.0);
  SetGroupWord(4, 2);
  NumberPlate(3);
  Load(1, 3, 4.0, 1);
  EXPECT_EQ(Total(), 0.0);
}

TEST_F(PEdgeTest, MidSideNodeWithoutItsFirstDofNumbersItsModesOverOne) {
  Plate(2.0, 1.0);
  SetGroupWord(4, 2);
  // Node 5 of order 4 with DOF 2 only: its modes at e, e + 1, e + 2.
  tava::gNumbering.EquationNumbers.Allocate(6, 8);
  tava::gNumbering.EntryPCodes.Allocate(8);
  tava::gNumbering.EntryPCodes(5) = 4;
  int32_t next = 0;
  for (int32_t n = 1; n <= 8; ++n) {
    if (n == 5) {
      Eq(2, 5) = ++next;
      next += 2;
      continue;
    }
    Eq(1, n) = ++next;
    Eq(2, n) = ++next;
  }
  SetEquationTotal(next);
  Load(1, 2, 1.0, 1);
  const int32_t e = Eq(2, 5);
  EXPECT_NEAR(At(e), -2.0 / 12, 1e-6);
  EXPECT_NEAR(At(e + 1), 0.0, 1e-6);
  EXPECT_NEAR(At(e + 2), -2.0 / 480, 1e-6);
  EXPECT_NEAR(At(Eq(2, 1)), 1.0, 1e-6);
}

TEST_F(PEdgeTest, EdgeLoadOnRestrainedDofsGoesToTheReactionsAndOutOfRangeStops) {
  Plate(2.0, 1.0);
  SetGroupWord(4, 2);
  NumberPlate(2);
  SetRestrainedCount(2);
  Eq(1, 1) = 6001;  // end 1 x kept for its reaction
  Eq(1, 5) = 6002;  // so is the mid-side node's x: all its modes there
  Eq(2, 2) = -4;    // a negative number takes nothing
  Load(1, 1, 1.0, 1);
  EXPECT_FLOAT_EQ(tava::gWork.RestrainedLoads(1), 1.0f);
  EXPECT_FLOAT_EQ(tava::gWork.RestrainedLoads(2), static_cast<float>(-2.0 / 12));
  Eq(1, 2) = 99;
  InstallHost();
  EXPECT_EXIT(Load(1, 1, 1.0, 1), testing::ExitedWithCode(1), "Element 1, node 2: its load goes to equation 99");
  Eq(1, 2) = 6003;
  EXPECT_EXIT(Load(1, 1, 1.0, 1), testing::ExitedWithCode(1), "restrained entry 3");
}

TEST_F(PEdgeTest, TangentVanishingAtANodeStops) {
  // A mid-side node at a quarter of the edge: dx/dxi = 0 at end 1.
  const std::vector<Vec3> p = {{0, 0, 0}, {4, 0, 0}, {4, 1, 0}, {0, 1, 0}, {1, 0, 0}, {4, .5, 0}, {2, 1, 0}, {0, .5, 0}};
  SetElement(kPLANE2D, p);
  NumberPlate(2);
  InstallHost();
  EXPECT_EXIT(Load(1, 4, 1.0, 1), testing::ExitedWithCode(1), "message 2524");
}

class PShellEdgeTest : public PEdgeTest {
 protected:
  // SHELL9L a x b in the x-y plane in the shell's node order.
  void Shell(double a, double b, std::vector<Vec3> p = {}) {
    if (p.empty())
      p = {{0, 0, 0}, {a, 0, 0}, {a, b, 0}, {0, b, 0}, {a / 2, 0, 0}, {a, b / 2, 0}, {a / 2, b, 0}, {0, b / 2, 0},
           {a / 2, b / 2, 0}};
    SetElement(kSHELL9L, p);
    tava::gElement.CurrentRealConstants[1] = 0.1f;
  }
};

TEST_F(PShellEdgeTest, ShellEdgeModesTakeThicknessTimesTheIntegral) {
  const double a = 2.0, q = 5.0, t = static_cast<double>(0.1f);
  Shell(a, 1.0);
  const int32_t p = 4;
  Number({1, 1, 1, 1, p - 1, p - 1, p - 1, p - 1, 1}, 6);
  Load(1, 3, q, p);
  EXPECT_EQ(points_, 3);
  EXPECT_NEAR(At(Eq(3, 1)), q * a * t / 2, 1e-6);
  EXPECT_NEAR(At(Eq(3, 2)), q * a * t / 2, 1e-6);
  EXPECT_NEAR(Mode(5, 3, 1, 6), -q * a * t / 12, 1e-6);
  EXPECT_NEAR(Mode(5, 3, 2, 6), 0.0, 1e-6);
  EXPECT_NEAR(Mode(5, 3, 3, 6), -q * a * t / 480, 1e-6);
  EXPECT_NEAR(Total(), q * a * t * (1 - 1.0 / 12 - 1.0 / 480), 1e-6);
}

TEST_F(PShellEdgeTest, NormalLoadNextToACollapsedCornerKeepsItsDirection) {
  // Nodes 3 and 4 one node: the corner before end 1 of edge 4 (4 -> 1) is
  // end 1 itself, so the side is taken from corner 2.
  const double a = 2.0, b = 3.0, q = 1.0, t = static_cast<double>(0.1f);
  const Vec3 top{a / 2, b, 0};
  Shell(a, b, {{0, 0, 0}, {a, 0, 0}, top, top, {a / 2, 0, 0}, {3 * a / 4, b / 2, 0}, top, {a / 4, b / 2, 0},
               {a / 2, b / 3, 0}});
  tava::gElement.CurrentNodes[4] = 3;
  tava::gElement.CurrentNodes[7] = 3;
  Number({1, 1, 1, 1, 1, 1, 1, 1, 1}, 6);
  Load(4, 4, q, 1);
  const double length = std::hypot(a / 2, b);
  const double inward[2] = {b / length, -a / 2 / length};
  for (int32_t j = 1; j <= 2; ++j)
    EXPECT_NEAR(At(Eq(j, 3)) + At(Eq(j, 1)), q * length * t * inward[j - 1], 1e-6) << j;
}

}  // namespace
