// Quadrature rules: the Gauss-Legendre rules bit for bit against roots and
// weights found here by Newton's method (in double, rounded to single), their
// point order, and every triangle rule against the exact integrals of the
// monomials up to its degree.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "loads/loads.h"

namespace {

// Legendre P_n and its derivative at x.
void Legendre(int n, double x, double& p, double& dp) {
  double p0 = 1.0, p1 = x;
  for (int j = 2; j <= n; ++j) {
    const double p2 = ((2 * j - 1) * x * p1 - (j - 1) * p0) / j;
    p0 = p1;
    p1 = p2;
  }
  p = p1;
  dp = n * (x * p1 - p0) / (x * x - 1.0);
}

struct Node {
  double x, w;
};

// The positive roots of P_n, from the largest, with their weights (the
// centre of an odd rule last).
std::vector<Node> NewtonRule(int n) {
  std::vector<Node> nodes;
  for (int k = 1; k <= (n + 1) / 2; ++k) {
    double x = std::cos(M_PI * (k - 0.25) / (n + 0.5));
    for (int it = 0; it < 100; ++it) {
      double p, dp;
      Legendre(n, x, p, dp);
      const double dx = p / dp;
      x -= dx;
      if (std::fabs(dx) < 1e-17) break;
    }
    double p, dp;
    Legendre(n, x, p, dp);
    if (std::fabs(x) < 1e-12) x = 0.0;
    nodes.push_back({x, 2.0 / ((1.0 - x * x) * dp * dp)});
  }
  return nodes;
}

// Through a volatile float: GCC 12 at -O2 has been seen to fold the round
// trip away when the value reaches a vector through a braced push_back.
double Single(double v) {
  volatile float f = static_cast<float>(v);
  return static_cast<double>(f);
}

TEST(GaussLegendreRule, EqualsNewtonRootsRoundedToSingleInTheRuleOrder) {
  for (int32_t n = 2; n <= 11; ++n) {
    double w[12] = {}, x[12] = {};
    tava::GetGaussLegendreRule(n, w, x);
    const std::vector<Node> nodes = NewtonRule(n);
    std::vector<Node> expected;
    if (n <= 7) {
      for (const Node& d : nodes) {
        if (d.x == 0.0) continue;
        expected.push_back({-Single(d.x), Single(d.w)});
        expected.push_back({Single(d.x), Single(d.w)});
      }
      if (n % 2 == 1) expected.push_back({0.0, Single(nodes.back().w)});
    } else {
      for (const Node& d : nodes) expected.push_back({d.x == 0.0 ? 0.0 : -Single(d.x), Single(d.w)});
      for (auto it = nodes.rbegin(); it != nodes.rend(); ++it)
        if (it->x != 0.0) expected.push_back({Single(it->x), Single(it->w)});
    }
    ASSERT_EQ(expected.size(), static_cast<size_t>(n));
    double sum = 0.0;
    for (int32_t i = 0; i < n; ++i) {
      EXPECT_EQ(x[i], expected[static_cast<size_t>(i)].x) << n << " points, point " << i + 1;
      EXPECT_EQ(w[i], expected[static_cast<size_t>(i)].w) << n << " points, point " << i + 1;
      sum += w[i];
    }
    EXPECT_NEAR(sum, 2.0, 1e-6) << n;
  }
}

TEST(GaussLegendreRule, PrintedRowsAndCountsOutsideTheTable) {
  double w[12] = {}, x[12] = {};
  tava::GetGaussLegendreRule(5, w, x);
  const double xs[5] = {-0.9061798, 0.9061798, -0.5384693, 0.5384693, 0.0};
  const double ws[5] = {0.2369269, 0.2369269, 0.4786287, 0.4786287, 0.5688889};
  for (int i = 0; i < 5; ++i) {
    EXPECT_NEAR(x[i], xs[i], 1e-7);
    EXPECT_NEAR(w[i], ws[i], 1e-7);
  }
  for (const int32_t count : {0, 1, -3}) {
    double w1[12] = {}, x1[12] = {7.0};
    tava::GetGaussLegendreRule(count, w1, x1);
    EXPECT_EQ(w1[0], 2.0) << count;
    EXPECT_EQ(x1[0], 0.0) << count;
    EXPECT_EQ(w1[1], 0.0) << count;
  }
  int32_t twelve = 12;
  double w12[12] = {}, x12[12] = {}, w11[12] = {}, x11[12] = {};
  tava::GetGaussLegendreRule(twelve, w12, x12);
  tava::GetGaussLegendreRule(11, w11, x11);
  EXPECT_EQ(twelve, 12);
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(w12[i], w11[i]);
    EXPECT_EQ(x12[i], x11[i]);
  }
  EXPECT_FLOAT_EQ(static_cast<float>(x11[0]), -0.97822863f);
  EXPECT_FLOAT_EQ(static_cast<float>(w11[5]), 0.27292508f);
  EXPECT_EQ(x11[5], 0.0);
}

double Factorial(int n) { return n <= 1 ? 1.0 : n * Factorial(n - 1); }

TEST(TriangleRule, EveryRuleIntegratesItsMonomialsAndWeighsOne) {
  const struct {
    int32_t asked, degree, points;
  } cases[] = {{-1, 1, 1}, {0, 1, 1}, {1, 1, 1}, {2, 2, 3},  {3, 3, 4},   {4, 4, 6},
               {5, 18, 70}, {6, 6, 12}, {7, 18, 70}, {8, 8, 16}, {9, 18, 70}, {10, 10, 25},
               {11, 18, 70}, {12, 12, 33}, {13, 18, 70}, {14, 14, 42}, {15, 18, 70}, {16, 16, 52},
               {17, 18, 70}, {18, 18, 70}, {40, 18, 70}};
  for (const auto& c : cases) {
    int32_t count = -1;
    double w[72] = {}, xi[72] = {}, eta[72] = {};
    tava::GetTriangleRule(c.asked, count, w, xi, eta);
    ASSERT_EQ(count, c.points) << "degree " << c.asked;
    double sum = 0.0;
    for (int32_t k = 0; k < count; ++k) sum += w[k];
    EXPECT_NEAR(sum, 1.0, 2e-6) << "degree " << c.asked;
    for (int i = 0; i <= c.degree; ++i) {
      for (int j = 0; i + j <= c.degree; ++j) {
        double s = 0.0;
        for (int32_t k = 0; k < count; ++k) s += w[k] * std::pow(xi[k], i) * std::pow(eta[k], j);
        const double exact = Factorial(i) * Factorial(j) / Factorial(i + j + 2);
        EXPECT_NEAR(0.5 * s, exact, 1e-6 * exact + 1e-9) << "degree " << c.asked << ", x^" << i << " y^" << j;
      }
    }
  }
}

TEST(TriangleRule, OrbitsInPublishedOrder) {
  int32_t count = 0;
  double w[72] = {}, xi[72] = {}, eta[72] = {};
  tava::GetTriangleRule(3, count, w, xi, eta);
  EXPECT_EQ(w[0], static_cast<double>(-0.5625f));
  EXPECT_EQ(xi[0], static_cast<double>(0.333333333333333f));
  const double a = static_cast<double>(0.6f), b = static_cast<double>(0.2f);
  const double expected3[3][2] = {{a, b}, {b, a}, {b, b}};
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(xi[k + 1], expected3[k][0]);
    EXPECT_EQ(eta[k + 1], expected3[k][1]);
    EXPECT_EQ(w[k + 1], static_cast<double>(0.520833333333333f));
  }
  // Degree 6: the 6-point orbit (a, b, c) in the order of degrees 6 and 8.
  tava::GetTriangleRule(6, count, w, xi, eta);
  {
    const double p = static_cast<double>(0.053145049844817f), q = static_cast<double>(0.310352451033784f),
                 r = static_cast<double>(0.636502499121399f);
    const double order[6][2] = {{p, q}, {r, p}, {r, q}, {q, p}, {p, r}, {q, r}};
    for (int k = 0; k < 6; ++k) {
      EXPECT_EQ(xi[6 + k], order[k][0]) << k;
      EXPECT_EQ(eta[6 + k], order[k][1]) << k;
      EXPECT_FLOAT_EQ(static_cast<float>(w[6 + k]), 0.08285107f);
    }
  }
  // Degree 18: the last orbit lies outside the triangle, in the order of
  // degrees 10 and above; one 3-point orbit has a negative weight.
  tava::GetTriangleRule(18, count, w, xi, eta);
  {
    const double p = static_cast<double>(-0.035222015287949f), q = static_cast<double>(0.020874755282586f),
                 r = static_cast<double>(1.014347260005363f);
    const double order[6][2] = {{p, q}, {p, r}, {q, p}, {q, r}, {r, p}, {r, q}};
    for (int k = 0; k < 6; ++k) {
      EXPECT_EQ(xi[64 + k], order[k][0]) << k;
      EXPECT_EQ(eta[64 + k], order[k][1]) << k;
    }
    EXPECT_NEAR(w[69], 0.00004619, 5e-9);
    EXPECT_NEAR(w[1 + 3 * 8], -0.00222310, 5e-9);
    EXPECT_FLOAT_EQ(static_cast<float>(xi[1 + 3 * 8]), 0.9137073f);
  }
}

}  // namespace
