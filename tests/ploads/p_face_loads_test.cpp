// Face loads on the hierarchical modes of TETRA10 faces and SHELL9L faces:
// each mode against its exact integral (monomials of the area coordinates
// integrated by 2A a! b! c! / (a + b + c + 2)!, or an independent Gauss rule
// in double precision), the orientation signs of the odd edge modes, and the
// assembly of the mode values into the load vector.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "ploads/ploads_fixture.h"
#include "report/report_format.h"

namespace {

using ploadstest::IntegrateOverTriangle;
using ploadstest::Poly;
using ploadstest::Vec3;

constexpr int32_t kTETRA10 = 92, kSHELL9L = 91;

// Report lines caught while a face is loaded.
std::vector<std::string>& Lines() {
  static std::vector<std::string> lines;
  return lines;
}

// Gauss-Legendre points and weights on [-1, 1] in double precision.
void Legendre(int n, std::vector<double>& x, std::vector<double>& w) {
  x.assign(n, 0.0);
  w.assign(n, 0.0);
  for (int i = 0; i < n; ++i) {
    double z = std::cos(M_PI * (i + 0.75) / (n + 0.5)), dp = 0.0;
    for (int it = 0; it < 100; ++it) {
      double p0 = 1.0, p1 = z;
      for (int k = 2; k <= n; ++k) {
        const double p2 = ((2.0 * k - 1) * z * p1 - (k - 1.0) * p0) / k;
        p0 = p1, p1 = p2;
      }
      dp = n * (z * p1 - p0) / (z * z - 1.0);
      const double dz = p1 / dp;
      z -= dz;
      if (std::abs(dz) < 1e-16) break;
    }
    x[i] = z;
    w[i] = 2.0 / ((1.0 - z * z) * dp * dp);
  }
}

// The modes of a TETRA10 face of order p as polynomials, in the routine's
// order; s[q] the signs of edges (1,2), (2,3), (1,3), order the corners by
// descending label.
std::vector<Poly> TriangleModes(int p, const double (&s)[3], const int (&order)[3]) {
  const Poly L[3] = {Poly::Var(0), Poly::Var(1), Poly::Var(2)};
  const int edges[3][2] = {{0, 1}, {1, 2}, {0, 2}};
  std::vector<Poly> modes = {L[0], L[1], L[2]};
  for (int q = 0; q < 3; ++q) {
    const Poly& li = L[edges[q][0]];
    const Poly& lj = L[edges[q][1]];
    const Poly d = li - lj;
    if (p >= 2) modes.push_back(li * lj);
    if (p >= 3) modes.push_back(s[q] * (li * lj * d));
    if (p >= 4) modes.push_back(li * lj * (5.0 * (d * d) - Poly::Constant(1)));
    if (p >= 5) modes.push_back(s[q] * (li * lj * (lj - li) * (7.0 * (d * d) - Poly::Constant(3))));
  }
  const Poly& a = L[order[0]];
  const Poly& b = L[order[1]];
  const Poly& c = L[order[2]];
  const Poly abc = a * b * c, u = b - a, v = 2.0 * c - Poly::Constant(1);
  if (p >= 3) modes.push_back(abc);
  if (p >= 4) modes.push_back(abc * u), modes.push_back(abc * v);
  if (p >= 5) {
    modes.push_back(abc * u * v);
    modes.push_back(0.5 * (abc * (3.0 * (u * u) - Poly::Constant(1))));
    modes.push_back(0.5 * (abc * (3.0 * (v * v) - Poly::Constant(1))));
  }
  return modes;
}

// A TETRA10 whose face 1 (1, 2, 3 | 5, 6, 7) is the flat triangle through
// (1,0,0), (0,2,0), (0,0,3): area 7/2, normal (6, 3, 2) / 7 along its order.
std::vector<Vec3> Tetra(double bulge = 0.0, double slide = 0.0) {
  const Vec3 a{1, 0, 0}, b{0, 2, 0}, c{0, 0, 3}, o{0, 0, 0};
  auto mid = [&](Vec3 p, Vec3 q, double t) {
    return Vec3{p[0] + t * (q[0] - p[0]) + bulge, p[1] + t * (q[1] - p[1]) + bulge, p[2] + t * (q[2] - p[2]) + bulge};
  };
  return {a, b, c, o, mid(a, b, 0.5 + slide), mid(b, c, 0.5 - slide), mid(c, a, 0.5 + 0.5 * slide),
          mid(a, o, 0.5), mid(b, o, 0.5), mid(c, o, 0.5)};
}

class PFaceTest : public ploadstest::PLoadTest {
 protected:
  void Face(int32_t face, int32_t direction, double q) {
    tava::gLoad.LoadElement = 1;
    tava::gLoad.LoadFace = face;
    tava::gLoad.LoadDirection = direction;
    tava::gLoad.LoadMagnitude = q;
  }
  // The triangle road of face `face` of order p: FaceModeLoads.
  std::vector<double> IntegrateTriangle(int32_t face, int32_t p, double q, int32_t direction = 4,
                                        bool keepList = false) {
    Face(face, direction, q);
    if (!keepList)
      for (int32_t k = 1; k <= 7; ++k) tava::gLoad.FaceNodeList[k] = tava::gTables.Tetra10FaceNodes[k][face];
    int32_t degree = 2 * (p - 1), points = 0;
    double w[70], xi[72], eta[72];
    tava::GetTriangleRule(degree, points, w, xi, eta);
    std::vector<double> loads(180, 0.0);
    tava::IntegrateTriangleFacePressure(p, points, w, xi, eta, loads.data());
    return loads;
  }
  std::vector<double> IntegrateQuad(int32_t face, int32_t p, int32_t points, double q, int32_t direction = 4) {
    Face(face, direction, q);
    double w[11], a[11];
    tava::GetGaussLegendreRule(points, w, a);
    std::vector<double> loads(180, 0.0);
    tava::IntegrateQuadrilateralFacePressure(p, points, a, w, loads.data());
    return loads;
  }
};

TEST_F(PFaceTest, FlatTetraFaceTakesTheExactIntegralOfEveryMode) {
  const double area = 3.5, q = 2.0;
  const double n[3] = {6.0 / 7, 3.0 / 7, 2.0 / 7};
  SetElement(kTETRA10, Tetra(), {12, 40, 7, 3, 13, 14, 15, 16, 17, 18});
  // Labels 12, 40, 7: descending order 2, 1, 3; signs +1 when i's label is greater.
  const int order[3] = {1, 0, 2};
  const double s[3] = {-1, 1, 1};
  for (int32_t p = 1; p <= 5; ++p) {
    const std::vector<double> loads = IntegrateTriangle(1, p, q);
    const std::vector<Poly> modes = TriangleModes(p, s, order);
    ASSERT_EQ(static_cast<int32_t>(modes.size()), (p + 1) * (p + 2) / 2);
    for (size_t k = 0; k < modes.size(); ++k) {
      const double value = q * IntegrateOverTriangle(modes[k], area);
      for (int i = 0; i < 3; ++i) EXPECT_NEAR(loads[3 * k + i], value * n[i], 1e-6) << "order " << p << " mode " << k + 1;
    }
    for (size_t v = 3 * modes.size(); v < loads.size(); ++v) EXPECT_EQ(loads[v], 0.0);
  }
  // The same integrals as numbers, order 5: corners qA/3, degree 2 qA/12,
  // degree 4 -qA/36, face modes qA/60, 0, -qA/180, 0, -qA/168, -qA/420.
  const std::vector<double> loads = IntegrateTriangle(1, 5, q);
  auto along = [&](int mode) { return loads[3 * (mode - 1)] / n[0] / (q * area); };
  EXPECT_NEAR(along(1), 1.0 / 3, 1e-6);
  EXPECT_NEAR(along(4), 1.0 / 12, 1e-6);
  EXPECT_NEAR(along(5), 0.0, 1e-6);
  EXPECT_NEAR(along(6), -1.0 / 36, 1e-6);
  EXPECT_NEAR(along(7), 0.0, 1e-6);
  const double face[6] = {1.0 / 60, 0.0, -1.0 / 180, 0.0, -1.0 / 168, -1.0 / 420};
  for (int t = 0; t < 6; ++t) EXPECT_NEAR(along(16 + t), face[t], 1e-6) << t;
}

TEST_F(PFaceTest, CurvedTetraFaceCornersSumToTheLoadOverTheSurface) {
  SetElement(kTETRA10, Tetra(0.3, 0.1));
  const double q = 1.5;
  // q times the integral of t1 x t2 over the reference triangle, by a
  // collapsed Gauss rule: xi = u, eta = v (1 - u).
  std::vector<double> x, w;
  Legendre(8, x, w);
  const std::vector<Vec3> P = Tetra(0.3, 0.1);
  const int face[6] = {0, 1, 2, 4, 5, 6};
  Vec3 expected{};
  for (int i = 0; i < 8; ++i) {
    for (int j = 0; j < 8; ++j) {
      const double u = (1 + x[i]) / 2, v = (1 + x[j]) / 2, xi = u, eta = v * (1 - u), l = 1 - xi - eta;
      const double dxi[6] = {1 - 4 * l, 4 * xi - 1, 0, 4 * (l - xi), 4 * eta, -4 * eta};
      const double deta[6] = {1 - 4 * l, 0, 4 * eta - 1, -4 * xi, 4 * xi, 4 * (l - eta)};
      Vec3 t1{}, t2{};
      for (int k = 0; k < 6; ++k)
        for (int c = 0; c < 3; ++c) t1[c] += dxi[k] * P[face[k]][c], t2[c] += deta[k] * P[face[k]][c];
      const Vec3 n = {t1[1] * t2[2] - t1[2] * t2[1], t1[2] * t2[0] - t1[0] * t2[2], t1[0] * t2[1] - t1[1] * t2[0]};
      const double weight = w[i] * w[j] / 4 * (1 - u);
      for (int c = 0; c < 3; ++c) expected[c] += q * weight * n[c];
    }
  }
  for (int32_t p = 2; p <= 5; ++p) {
    const std::vector<double> loads = IntegrateTriangle(1, p, q);
    for (int c = 0; c < 3; ++c)
      EXPECT_NEAR(loads[c] + loads[3 + c] + loads[6 + c], expected[c], 2e-6 * std::abs(expected[c]) + 1e-9) << p;
  }
}

TEST_F(PFaceTest, OddEdgeModesChangeSignByFace) {
  // One node list and one set of labels for every LoadFace: the signs of the
  // degree-3 edge modes follow the face's reversals.
  SetElement(kTETRA10, Tetra(0.0, 0.15), {21, 5, 9, 1, 2, 3, 4, 6, 7, 8});
  for (int32_t k = 1; k <= 7; ++k) tava::gLoad.FaceNodeList[k] = tava::gTables.Tetra10FaceNodes[k][1];
  std::vector<double> byFace[5];
  for (int32_t f = 1; f <= 4; ++f) byFace[f] = IntegrateTriangle(f, 3, 1.0, 4, true);
  // Degree-3 modes of edges (1,2), (2,3), (1,3): modes 5, 7, 9.
  const int modes[3] = {5, 7, 9};
  const int flips[5][3] = {{}, {1, 1, 1}, {1, -1, 1}, {1, -1, 1}, {-1, 1, -1}};
  for (const int m : modes) ASSERT_GT(std::abs(byFace[1][3 * (m - 1)]), 1e-4) << m;
  for (int32_t f = 2; f <= 4; ++f)
    for (int e = 0; e < 3; ++e)
      for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(byFace[f][3 * (modes[e] - 1) + c], flips[f][e] * byFace[1][3 * (modes[e] - 1) + c], 1e-12)
            << "face " << f << " edge " << e;
}

TEST_F(PFaceTest, TrianglePointsOfZeroAreaAddNothing) {
  std::vector<Vec3> line;
  for (int k = 0; k < 10; ++k) line.push_back({static_cast<double>(k), 2.0 * k, 0});
  SetElement(kTETRA10, line);
  const std::vector<double> loads = IntegrateTriangle(1, 4, 1.0);
  for (const double v : loads) EXPECT_EQ(v, 0.0);
}

TEST_F(PFaceTest, FaceModesReachTheirEquationsAndAbsentNodesKeepTheirValues) {
  // Face 1 of order 4: corners 1, 2, 3; mid-side position 4 (node 5) of
  // order 4, position 5 (node 6) of order 2, position 6 (node 7) absent; the
  // face entry 11 with three face modes.
  std::vector<Vec3> p = Tetra();
  SetElement(kTETRA10, p, {1, 2, 3, 4, 5, 6, 0, 8, 9, 10});
  Number({1, 1, 1, 1, 3, 1, 0, 1, 1, 1, 3}, 3);
  tava::gNumbering.EntryPCodes(5) = 4;
  tava::gNumbering.EntryPCodes(6) = 2;
  tava::gNumbering.EntryPCodes(11) = 24;
  Eq(2, 3) = -5;  // a negative number takes nothing
  for (int32_t k = 1; k <= 7; ++k) tava::gLoad.FaceNodeList[k] = tava::gTables.Tetra10FaceNodes[k][1];
  tava::gLoad.LoadElement = 1;
  std::vector<double> loads(180, 0.0);
  for (int v = 0; v < 45; ++v) loads[v] = v + 1;
  int32_t positions = 6, order = 4, entry = 11;
  tava::AssembleFaceLoad(positions, order, entry, loads.data());
  double delivered = 0.0;
  auto expect = [&](int64_t e, double value) {
    EXPECT_EQ(At(e), value) << "equation " << e;
    delivered += value;
  };
  for (int32_t k = 1; k <= 3; ++k)
    for (int32_t j = 1; j <= 3; ++j)
      if (k != 3 || j != 2) expect(Eq(j, k), 3 * (k - 1) + j);
  for (int32_t m = 1; m <= 3; ++m)
    for (int32_t j = 1; j <= 3; ++j) expect(Eq(j, 5) + 3 * (m - 1), 9 + 3 * (m - 1) + j);
  for (int32_t j = 1; j <= 3; ++j) expect(Eq(j, 6), 18 + j);  // degree 2 only
  for (int32_t m = 1; m <= 3; ++m)
    for (int32_t j = 1; j <= 3; ++j) expect(Eq(j, 11) + 3 * (m - 1), 36 + 3 * (m - 1) + j);
  EXPECT_EQ(Total(), delivered);
}

class PShellFaceTest : public PFaceTest {
 protected:
  // SHELL9L a x b in the x-y plane: natural normal +z.
  void Shell(double a, double b, bool centre = true) {
    std::vector<Vec3> p = {{0, 0, 0}, {a, 0, 0}, {a, b, 0}, {0, b, 0}, {a / 2, 0, 0}, {a, b / 2, 0}, {a / 2, b, 0},
                           {0, b / 2, 0}, {a / 2, b / 2, 0}};
    std::vector<int32_t> labels = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    if (!centre) labels[8] = 0;
    SetElement(kSHELL9L, p, labels);
  }
};

TEST_F(PShellFaceTest, FlatFaceTakesTheExactIntegralOfEveryMode) {
  const double a = 2.0, b = 3.0, q = 4.0, ab = a * b;
  Shell(a, b);
  // Order 5: corners, four edges of degrees 2 .. 5, ten face modes.
  const double edge[4] = {-1.0 / 24, 0.0, -1.0 / 960, 0.0};
  const double face[10] = {4.0 / 9, 0, 0, 4.0 / 45, 4.0 / 45, 0, 0, 0, 0, 0};
  for (const int32_t f : {6, 5}) {
    const double side = f == 6 ? 1.0 : -1.0;
    const std::vector<double> loads = IntegrateQuad(f, 5, 6, q);
    std::vector<double> expected;
    for (int c = 0; c < 4; ++c) expected.push_back(0.25);
    for (int e = 0; e < 4; ++e)
      for (const double v : edge) expected.push_back(v);
    for (const double v : face) expected.push_back(v);
    ASSERT_EQ(expected.size(), 30u);
    for (size_t k = 0; k < expected.size(); ++k) {
      EXPECT_NEAR(loads[6 * k], 0.0, 1e-9);
      EXPECT_NEAR(loads[6 * k + 1], 0.0, 1e-9);
      EXPECT_NEAR(loads[6 * k + 2], side * q * ab * expected[k], 2e-6) << "face " << f << " mode " << k + 1;
      for (int m = 3; m < 6; ++m) EXPECT_EQ(loads[6 * k + m], 0.0);
    }
  }
}

TEST_F(PShellFaceTest, DistortedFaceModesFollowTheirCorners) {
  // A trapezoid with straight sides: the nine-node map is the bilinear map of
  // the corners, whose area element grows towards corners 1 and 2.
  const std::vector<Vec3> c = {{0, 0, 0}, {4, 0, 0}, {3, 2, 0}, {1, 2, 0}};
  std::vector<Vec3> p = c;
  for (int k = 0; k < 4; ++k) {
    const Vec3 &u = c[k], &v = c[(k + 1) % 4];
    p.push_back({(u[0] + v[0]) / 2, (u[1] + v[1]) / 2, 0});
  }
  p.push_back({2, 1, 0});
  SetElement(kSHELL9L, p);
  std::vector<double> x, w;
  Legendre(6, x, w);
  const double xs[4] = {-1, 1, 1, -1}, ys[4] = {-1, -1, 1, 1};
  double expected[4] = {};
  for (int i = 0; i < 6; ++i) {
    for (int j = 0; j < 6; ++j) {
      double dx[2] = {}, dy[2] = {}, N[4];
      for (int k = 0; k < 4; ++k) {
        N[k] = (1 + xs[k] * x[i]) * (1 + ys[k] * x[j]) / 4;
        const double dxi = xs[k] * (1 + ys[k] * x[j]) / 4, deta = ys[k] * (1 + xs[k] * x[i]) / 4;
        dx[0] += dxi * c[k][0], dx[1] += deta * c[k][0];
        dy[0] += dxi * c[k][1], dy[1] += deta * c[k][1];
      }
      const double J = dx[0] * dy[1] - dx[1] * dy[0];
      for (int k = 0; k < 4; ++k) expected[k] += w[i] * w[j] * N[k] * J;
    }
  }
  const std::vector<double> loads = IntegrateQuad(6, 2, 3, 1.0);
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(loads[6 * k + 2], expected[k], 1e-6) << "corner " << k + 1;
  EXPECT_GT(expected[0], expected[3] + 0.1);
}

TEST_F(PShellFaceTest, DirectionalLoadInARotatedSystemActsAlongItsAxis) {
  const double a = 2.0, b = 1.0, q = 3.0;
  Shell(a, b);
  // System 1 turned 30 degrees about z: its axes as the rows of the
  // direction matrix, stored by columns.
  const double cs = std::cos(M_PI / 6), sn = std::sin(M_PI / 6);
  tava::ModelArrays& m = tava::gModel;
  m.SystemCount = m.HighestSystem = 1;
  m.SystemIndex.Allocate(1);
  m.SystemTypes.Allocate(1);
  m.SystemFrames.Allocate(12, 1);
  m.SystemIndex(1) = 1;
  m.SystemTypes(1) = 1;
  const double frame[12] = {cs, -sn, 0, sn, cs, 0, 0, 0, 1, 0, 0, 0};
  for (int v = 1; v <= 12; ++v) m.SystemFrames(v, 1) = frame[v - 1];
  tava::gLoad.LoadSystemIndex = 1;
  for (const int32_t direction : {1, 2}) {
    const std::vector<double> loads = IntegrateQuad(6, 2, 3, q, direction);
    const double axis[2] = {direction == 1 ? cs : -sn, direction == 1 ? sn : cs};
    for (int i = 0; i < 2; ++i) {
      const double corners = loads[i] + loads[6 + i] + loads[12 + i] + loads[18 + i];
      EXPECT_NEAR(corners, q * a * b * axis[i], 1e-6) << direction;
    }
  }
}

TEST_F(PShellFaceTest, FaceWithoutItsCentreNodeIsNotLoaded) {
  Shell(2.0, 1.0, false);
  Number({1, 1, 1, 1, 1, 1, 1, 1, 1}, 6);
  std::vector<std::string>& lines = Lines();
  lines.clear();
  tava::gUnits.ReportOpen = 1;
  tava::SetReportLineSinkForTests([](int32_t, std::string_view line) { Lines().emplace_back(line); });
  Face(6, 4, 1.0);
  int32_t pOrder = 2, points = 3, order = 0;
  double w[70], x[70];
  tava::GetGaussLegendreRule(points, w, x);
  tava::AddFacePressureLoads(pOrder, points, w, x, order);
  tava::SetReportLineSinkForTests(nullptr);
  tava::gUnits.ReportOpen = 0;
  EXPECT_EQ(Total(), 0.0);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("***ERROR Element       1, face 6"), std::string::npos) << lines[0];
}

TEST_F(PShellFaceTest, FaceAfterAnEdgeOfTheSameElementTakesTheEdgesRule) {
  const double a = 2.0, b = 1.0, q = 1.0;
  Shell(a, b);
  const int32_t p = 5;
  Number({1, 1, 1, 1, p - 1, p - 1, p - 1, p - 1, p * (p - 1) / 2}, 6);
  int32_t pOrder = p, points = p + 1, order = 0;
  double w[70], x[70];
  tava::GetGaussLegendreRule(points, w, x);
  Face(1, 3, 1.0);
  tava::gElement.CurrentRealConstants[1] = 1.0f;
  tava::AddFacePressureLoads(pOrder, points, w, x, order);
  EXPECT_EQ(points, 3);  // ceil((5 + 1) / 2)
  const double edgeCorner = At(Eq(3, 1));
  Face(6, 4, q);
  tava::AddFacePressureLoads(pOrder, points, w, x, order);
  EXPECT_EQ(points, 3);
  // Three points still integrate the modes of a flat face exactly.
  EXPECT_NEAR(At(Eq(3, 1)) - edgeCorner, q * a * b / 4, 2e-6);
  EXPECT_NEAR(At(Eq(3, 9)), q * a * b * 4 / 9, 2e-6);
}

TEST_F(PShellFaceTest, FacePointOfZeroAreaStops) {
  SetElement(kSHELL9L, std::vector<Vec3>(9, Vec3{1, 1, 1}));
  InstallHost();
  EXPECT_EXIT(IntegrateQuad(6, 2, 3, 1.0), testing::ExitedWithCode(1), "message 2524");
}

}  // namespace
