// The element mass kernels against the volumes of their shapes, integrated
// here by an independent rule: element mass = density x volume on distorted
// shapes on which the kernel's rule is exact, the same after a rigid motion;
// the symmetric sum of the packed matrix = the element mass; its first moment
// = mass x centroid. Then the nodal shares of a uniform acceleration and the
// matrix entries worked out by hand.
#include <gtest/gtest.h>

#include <string>

#include "loads/loads.h"
#include "loads/mass_kernel_support.h"
#include "mass_test_support.h"

namespace {

using namespace masstest;
using tava::gElement;
using tava::gTotals;

// Natural coordinates of the SOLID nodes: corners, mid-edge nodes 9-20, centre.
const double kBrick[21][3] = {
    {1, 1, 1},  {-1, 1, 1},  {-1, -1, 1}, {1, -1, 1},  {1, 1, -1}, {-1, 1, -1}, {-1, -1, -1},
    {1, -1, -1}, {0, 1, 1},  {-1, 0, 1},  {0, -1, 1},  {1, 0, 1},  {0, 1, -1},  {-1, 0, -1},
    {0, -1, -1}, {1, 0, -1}, {1, 1, 0},   {-1, 1, 0},  {-1, -1, 0}, {1, -1, 0}, {0, 0, 0}};
// The SOLIDL order: bottom face 1-4 counter-clockwise from (-1, -1), then the top.
const double kLayered[8][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                               {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
// PLANE2D quadratic order (r, s): corners from (1, 1) clockwise in r, mid-sides 5-8.
const double kQuad8[8][2] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}, {0, 1}, {-1, 0}, {0, -1}, {1, 0}};
// PLANE2D bilinear order.
const double kQuad4[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};

// A trilinear map of the cube with every face warped.
P3 Trilinear(double r, double s, double t) {
  return {2.0 + 1.5 * r + 0.2 * s + 0.1 * t + 0.15 * r * s + 0.05 * r * s * t,
          -1.0 + 0.1 * r + 1.2 * s + 0.2 * t + 0.1 * s * t - 0.04 * r * s * t,
          0.5 + 0.05 * r - 0.1 * s + 0.9 * t + 0.12 * r * t + 0.03 * r * s * t};
}
// A map of the 20-node brick's space with curved edges.
P3 CurvedBrick(double r, double s, double t) {
  P3 x = Trilinear(r, s, t);
  x[0] += 0.1 * s * s + 0.05 * r * r * t;
  x[1] += 0.08 * t * t * r;
  x[2] += 0.1 * r * r - 0.06 * s * s * t;
  return x;
}
P3 Affine(double r, double s, double t) {
  return {1.0 + 1.1 * r + 0.3 * s + 0.2 * t, 2.0 + 0.1 * r + 0.8 * s - 0.1 * t, -1.0 + 0.2 * r + 0.1 * s + 1.3 * t};
}
// Plane maps (z = 0): a distorted bilinear quadrilateral and a curved
// eight-node one, both at x > 0 so that they serve as axisymmetric sections.
P3 BilinearQuad(double r, double s, double) { return {3.0 + 1.0 * r + 0.2 * s + 0.15 * r * s, 1.0 + 0.1 * r + 0.8 * s - 0.1 * r * s, 0.0}; }
P3 CurvedQuad(double r, double s, double) {
  return {3.0 + 1.0 * r + 0.2 * s + 0.1 * s * s + 0.05 * r * r * s, 1.0 + 0.1 * r + 0.8 * s - 0.12 * r * r, 0.0};
}

std::vector<P3> Nodes(const Map& f, const double (*natural)[3], int n) {
  std::vector<P3> X;
  for (int k = 0; k < n; ++k) X.push_back(f(natural[k][0], natural[k][1], natural[k][2]));
  return X;
}
std::vector<P3> PlaneNodes(const Map& f, const double (*natural)[2], int n) {
  std::vector<P3> X;
  for (int k = 0; k < n; ++k) X.push_back(f(natural[k][0], natural[k][1], 0.0));
  return X;
}
P3 Mid(const P3& a, const P3& b) { return 0.5 * (a + b); }

// How a shape may move and keep its mass: solids and shells rigidly in
// space, plane sections in their plane, axisymmetric sections along the axis.
enum class Motion { kRigid, kInPlane, kAlongAxis };
std::vector<P3> Moved(std::vector<P3> X, Motion motion) {
  const double c = std::cos(0.9), s = std::sin(0.9);
  for (P3& x : X) {
    if (motion == Motion::kRigid) x = MoveRigidly(x);
    if (motion == Motion::kInPlane) x = {c * x[0] - s * x[1] + 4.0, s * x[0] + c * x[1] - 2.0, 0.0};
    if (motion == Motion::kAlongAxis) x[1] += 7.5;
  }
  return X;
}

// A flat quadrilateral tilted out of the x-y plane, with its side midpoints
// and the bilinear centre: the nodes of the nine-node shell.
std::vector<P3> TiltedQuad9() {
  const P3 c[4] = {{2.0, 1.5, 0.0}, {-0.5, 1.0, 0.0}, {-1.0, -1.2, 0.0}, {1.8, -0.8, 0.0}};
  std::vector<P3> X(c, c + 4);
  for (int k = 0; k < 4; ++k) X.push_back(Mid(c[k], c[(k + 1) % 4]));
  X.push_back(0.25 * (c[0] + c[1] + c[2] + c[3]));
  for (P3& x : X) x = {x[0], 0.6 * x[1], 0.8 * x[1] + 0.3};  // tilt about the x axis
  return X;
}
Measure Quad9Area(const std::vector<P3>& X) {
  // The bilinear map through the four corners (node order (1,1), (-1,1), (-1,-1), (1,-1)).
  return IntegrateSurface([&](double r, double s, double) {
    return 0.25 * (1 + r) * (1 + s) * X[0] + 0.25 * (1 - r) * (1 + s) * X[1] + 0.25 * (1 - r) * (1 - s) * X[2] +
           0.25 * (1 + r) * (1 - s) * X[3];
  });
}

struct KernelCase {
  std::string Name;
  std::function<void(const std::vector<P3>&)> Set;  // fills the current element from the nodes
  std::function<int(double*)> Run;                   // runs the kernel, returns the matrix's node count
  std::vector<P3> X;
  Measure Expected;  // of the shape, before the density factor
  double Density;
  bool CheckMoment = true;
  Motion Moves = Motion::kRigid;
};

std::vector<KernelCase> Cases() {
  std::vector<KernelCase> cases;
  auto solid = [](std::array<int32_t, 7> words, std::vector<int> absent = {}) {
    return [words, absent](const std::vector<P3>& X) { SetElement(45, X, absent, words); };
  };
  auto brick = [](float rho) {
    return [rho](double* M) {
      tava::ComputeBrickMass(rho, gElement.CurrentGroupWords, M);
      return gElement.CurrentNodeCount;
    };
  };
  cases.push_back({"SOLID 8 nodes", solid({}), brick(7.0f), Nodes(Trilinear, kBrick, 8), IntegrateSolid(Trilinear), 7.0});
  cases.push_back({"SOLID 8 nodes, one point", solid({1, 0}), brick(7.0f), Nodes(Affine, kBrick, 8), IntegrateSolid(Affine), 7.0});
  cases.push_back({"SOLID 20 nodes, straight edges", solid({}), brick(2.5f), Nodes(Affine, kBrick, 20), IntegrateSolid(Affine), 2.5});
  cases.push_back({"SOLID 20 nodes, curved, 27 points", solid({0, 2}), brick(2.5f), Nodes(CurvedBrick, kBrick, 20),
                   IntegrateSolid(CurvedBrick), 2.5});
  cases.push_back({"SOLID 21 nodes", solid({}), brick(3.0f), Nodes(Trilinear, kBrick, 21), IntegrateSolid(Trilinear), 3.0});
  // Mid-edge nodes 9 and 14 absent: the others keep their own positions.
  cases.push_back({"SOLID 20 entries with gaps", solid({}, {9, 14}), brick(3.0f), Nodes(Affine, kBrick, 20),
                   IntegrateSolid(Affine), 3.0});

  const P3 a{0.2, 0.1, -0.3}, b{2.1, 0.4, 0.2}, c{0.5, 1.9, 0.1}, d{0.7, 0.6, 1.8};
  auto tetra = [](int code, float rho) {
    return [code, rho](double* M) {
      tava::ComputeTetrahedronMass(code, rho, M);
      return code == 1 ? 4 : 10;
    };
  };
  auto setKind = [](int32_t kind, std::array<int32_t, 7> words = {}) {
    return [kind, words](const std::vector<P3>& X) { SetElement(kind, X, {}, words); };
  };
  cases.push_back({"TETRA4", setKind(98), tetra(1, 4.0f), {a, b, c, d}, TetraMeasure(a, b, c, d), 4.0});
  cases.push_back({"TETRA10", setKind(92), tetra(2, 4.0f),
                   {a, b, c, d, Mid(a, b), Mid(b, c), Mid(c, a), Mid(a, d), Mid(b, d), Mid(c, d)},
                   TetraMeasure(a, b, c, d), 4.0});

  const P3 p{1.0, 0.5, 0.0}, q{3.0, 0.8, 0.0}, s{1.6, 2.5, 0.0};
  auto triang = [](float t, float rho) {
    return [t, rho](double* M) {
      tava::ComputePlaneTriangleMass(t, rho, M, true);
      return gElement.CurrentNodeCount;
    };
  };
  Measure plane3 = TriangleMeasure(p, q, s);
  plane3.Volume *= 0.3, plane3.Moment = 0.3 * plane3.Moment;
  cases.push_back({"TRIANG 3 nodes", setKind(2), triang(0.3f, 5.0f), {p, q, s}, plane3, 5.0});
  cases.push_back({"TRIANG 6 nodes", setKind(2), triang(0.3f, 5.0f), {p, q, s, Mid(p, q), Mid(q, s), Mid(s, p)},
                   plane3, 5.0});
  cases.push_back({"TRIANG 3 nodes axisymmetric", setKind(2, {0, 0, 1}), triang(0.3f, 5.0f), {p, q, s},
                   TriangleMeasure(p, q, s, true), 5.0, false});
  cases.push_back({"TRIANG 6 nodes axisymmetric", setKind(2, {0, 0, 1}), triang(0.3f, 5.0f),
                   {p, q, s, Mid(p, q), Mid(q, s), Mid(s, p)}, TriangleMeasure(p, q, s, true), 5.0});

  auto bilinear = [](float t, float rho) {
    return [t, rho](double* M) {
      tava::ComputePlaneBilinearMass(gElement.CurrentGroupWords, gElement.CurrentGroupWords[3], t, rho, M, true);
      return 4;
    };
  };
  auto quadratic = [](float t, float rho) {
    return [t, rho](double* M) {
      tava::ComputePlaneQuadraticMass(8, gElement.CurrentGroupWords[3], t, rho, M, true);
      return 8;
    };
  };
  auto scaled = [](Measure m, double f) {
    m.Volume *= f;
    m.Moment = f * m.Moment;
    return m;
  };
  const Map flatAffine = [](double r, double t, double) { return P3{3.0 + r + 0.3 * t, 1.0 + 0.2 * r + 0.7 * t, 0.0}; };
  cases.push_back({"PLANE2D 4 nodes", setKind(42), bilinear(0.2f, 6.0f), PlaneNodes(BilinearQuad, kQuad4, 4),
                   scaled(IntegrateSurface(BilinearQuad), 0.2), 6.0});
  cases.push_back({"PLANE2D 4 nodes, one point", setKind(42, {1}), bilinear(0.2f, 6.0f), PlaneNodes(flatAffine, kQuad4, 4),
                   scaled(IntegrateSurface(flatAffine), 0.2), 6.0});
  cases.push_back({"PLANE2D 4 nodes axisymmetric", setKind(42, {0, 0, 1}), bilinear(0.2f, 6.0f),
                   PlaneNodes(BilinearQuad, kQuad4, 4), IntegrateSurface(BilinearQuad, true), 6.0});
  cases.push_back({"PLANE2D 8 nodes, curved", setKind(42), quadratic(0.2f, 6.0f), PlaneNodes(CurvedQuad, kQuad8, 8),
                   scaled(IntegrateSurface(CurvedQuad), 0.2), 6.0, /*moment beyond the rule*/ false});
  cases.push_back({"PLANE2D 8 nodes axisymmetric (mode 3)", setKind(42, {0, 0, 3}), quadratic(0.2f, 6.0f),
                   PlaneNodes(flatAffine, kQuad8, 8), IntegrateSurface(flatAffine, true), 6.0});

  // A frustum of a cone: lateral area per radian (r1 + r2) L / 2.
  {
    const P3 e1{1.0, 0.0, 0.0}, e2{2.5, 2.0, 0.0};
    Measure m;
    m.Volume = 0.1 * (e1[0] + e2[0]) / 2 * Norm(e2 - e1);
    cases.push_back({"SHELLAX", setKind(11), [](double* M) {
                       gElement.CurrentRealConstants[1] = 0.1f;
                       tava::ComputeAxisymmetricShellMass(5.0f, M, true);
                       return 2;
                     },
                     {e1, e2}, m, 5.0, false});
  }

  auto shell3 = [](float areal) {
    return [areal](double* M) {
      tava::ComputeThreeNodeShellMass(areal, M);
      return 3;
    };
  };
  const P3 u{0.3, -0.2, 1.0}, v{2.0, 0.5, 0.4}, w{0.6, 1.7, -0.5};
  cases.push_back({"SHELL3", setKind(63), shell3(2.0f), {u, v, w}, TriangleMeasure(u, v, w), 2.0});
  for (int rule : {0, 1}) {
    cases.push_back({"SHELL6, rule " + std::to_string(rule), setKind(94), [rule](double* M) {
                       tava::ComputeSixNodeShellMass(rule, 2.0f, M);
                       return 6;
                     },
                     {u, v, w, Mid(u, v), Mid(v, w), Mid(w, u)}, TriangleMeasure(u, v, w), 2.0});
  }
  {
    const std::vector<P3> X9 = TiltedQuad9();
    const Measure area = Quad9Area(X9);
    cases.push_back({"SHELL4", setKind(64), [](double* M) {
                       tava::ComputeFourNodeShellMass(3.0f, 4, M);
                       return 4;
                     },
                     std::vector<P3>(X9.begin(), X9.begin() + 4), area, 3.0});
    cases.push_back({"SHELL9, 9 nodes", setKind(93), [](double* M) {
                       int32_t n = 0;
                       tava::ComputeNineNodeShellMass(gElement.CurrentGroupWords, 3.0f, n, M);
                       return n;
                     },
                     X9, area, 3.0});
    std::vector<P3> X8 = X9;
    X8[8] = {50.0, -20.0, 9.0};  // ignored with eight nodes
    cases.push_back({"SHELL9, 8 nodes", setKind(93, {1}), [](double* M) {
                       int32_t n = 0;
                       tava::ComputeNineNodeShellMass(gElement.CurrentGroupWords, 3.0f, n, M);
                       EXPECT_EQ(n, 8);
                       return n;
                     },
                     X8, area, 3.0});
  }
  for (KernelCase& k : cases) {
    const bool axisymmetric = k.Name.find("axisymmetric") != std::string::npos || k.Name == "SHELLAX";
    const bool plane = k.Name.rfind("TRIANG", 0) == 0 || k.Name.rfind("PLANE2D", 0) == 0;
    if (axisymmetric) k.Moves = Motion::kAlongAxis;
    else if (plane) k.Moves = Motion::kInPlane;
  }
  return cases;
}

TEST(MassKernels, MassIsDensityTimesVolumeWithTheMatrixCarryingMassAndMoment) {
  for (const KernelCase& c : Cases()) {
    for (bool moved : {false, true}) {
      SCOPED_TRACE(c.Name + (moved ? ", moved and rotated" : ""));
      const std::vector<P3> X = moved ? Moved(c.X, c.Moves) : c.X;
      c.Set(X);
      double M[231];
      std::fill(std::begin(M), std::end(M), 99.0);
      gTotals.ElementMass = -1.0;
      const int n = c.Run(M);
      const double mass = c.Density * c.Expected.Volume;
      EXPECT_NEAR(gTotals.ElementMass, mass, 2e-5 * mass);
      EXPECT_NEAR(SymmetricSum(M, n), mass, 2e-5 * mass);
      // A rigid motion keeps the mass; the plane elements are moved only in the plane.
      if (!c.CheckMoment || moved) continue;
      const P3 moment = MatrixMoment(M, n);
      const P3 expected = c.Density * c.Expected.Moment;
      for (int b = 0; b < 3; ++b) EXPECT_NEAR(moment[b], expected[b], 2e-5 * mass * (1 + Norm(c.Expected.Centroid())));
    }
  }
}

}  // namespace

namespace {

// Material sets 1 .. n with the given densities, all loaded; set 3 is left
// unloaded when there are three or more.
void SetMaterials(const std::vector<float>& densities) {
  tava::ModelArrays& m = tava::gModel;
  const int32_t n = static_cast<int32_t>(densities.size());
  m.HighestMaterial = n;
  m.MaterialNumbers.Allocate(n);
  m.MaterialProperties.Allocate(4, n);
  for (int32_t i = 1; i <= n; ++i) {
    m.MaterialNumbers(i) = i == 3 ? 0 : i;
    m.MaterialProperties(3, i) = densities[static_cast<size_t>(i - 1)];
  }
}

// The SOLIDL element on the warped trilinear brick: each stack is read as
// given (material, ratio of every vertical edge), and the expected mass is
// the sum over the bands of thickness coordinate that the stack covers
// (t from -1 at the bottom face) of the band's density times its volume.
TEST(MassKernels, LayeredBrickIntegratesEachLayerWithItsOwnDensity) {
  SetMaterials({2.0f, 5.0f, 11.0f});  // set 3 not loaded
  struct Layer {
    float Material, Ratio;
  };
  struct Band {
    double From, To, Density;
  };
  const struct {
    const char* Name;
    int32_t Symmetry;
    int32_t Count;
    std::vector<Layer> Given;
    std::vector<Band> Bands;
  } cases[] = {
      {"one layer", 0, 1, {{1, 1.0f}}, {{-1, 1, 2}}},
      {"a quarter and three quarters", 0, 2, {{1, 0.25f}, {2, 0.75f}}, {{-1, -0.5, 2}, {-0.5, 1, 5}}},
      {"symmetric, four layers", 1, 4, {{1, 0.1f}, {2, 0.4f}}, {{-1, -0.8, 2}, {-0.8, 0.8, 5}, {0.8, 1, 2}}},
      {"antisymmetric, four layers", 2, 4, {{1, 0.1f}, {2, 0.4f}},
       {{-1, -0.8, 2}, {-0.8, 0, 5}, {0, 0.2, 2}, {0.2, 1, 5}}},
      {"antisymmetric, five layers copy a copy", 2, 5, {{1, 0.2f}, {2, 0.2f}, {2, 0.2f}},
       {{-1, -0.6, 2}, {-0.6, -0.2, 5}, {-0.2, 0.2, 2}, {0.2, 0.6, 5}, {0.6, 1, 2}}},
      {"unloaded and absent materials weigh nothing", 0, 3, {{3, 0.3f}, {0, 0.3f}, {1, 0.4f}}, {{0.2, 1, 2}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    SetElement(46, Nodes(Trilinear, kLayered, 8), {}, {0, c.Count});
    float* rc = gElement.CurrentRealConstants;
    rc[1] = 1.0f;  // ratios of the edge lengths
    rc[2] = static_cast<float>(c.Symmetry);
    for (size_t i = 1; i <= c.Given.size(); ++i) {
      rc[6 * i - 3] = c.Given[i - 1].Material;
      for (size_t k = 0; k < 4; ++k) rc[6 * i - 1 + k] = c.Given[i - 1].Ratio;
    }
    const Map layered = [](double r, double s, double t) {
      // The SOLIDL order runs the other way round in r and s from the
      // SOLID one: the same warped brick with r, s mirrored.
      return Trilinear(-r, -s, t);
    };
    double expected = 0.0;
    P3 moment{};
    for (const Band& b : c.Bands) {
      const Measure band = IntegrateSolid(layered, b.From, b.To);
      expected += b.Density * band.Volume;
      moment = moment + b.Density * band.Moment;
    }
    double M[36];
    int32_t n = 0;
    tava::ComputeLayeredBrickMass(n, M);
    EXPECT_EQ(n, 8);
    EXPECT_NEAR(gTotals.ElementMass, expected, 2e-5 * expected);
    EXPECT_NEAR(SymmetricSum(M, 8), expected, 2e-5 * expected);
    const P3 carried = MatrixMoment(M, 8);
    for (int b = 0; b < 3; ++b) EXPECT_NEAR(carried[b], moment[b], 1e-4 * Norm(moment));
  }
}

TEST(MassKernels, LayeredBrickThicknessesAsLengthsAndAVanishingEdge) {
  SetMaterials({4.0f});
  const Map layered = [](double r, double s, double t) { return Trilinear(-r, -s, t); };
  std::vector<P3> X = Nodes(layered, kLayered, 8);
  SetElement(46, X, {}, {0, 1});
  float* rc = gElement.CurrentRealConstants;
  rc[3] = 1.0f;
  for (int k = 0; k < 4; ++k) rc[5 + k] = static_cast<float>(Norm(X[static_cast<size_t>(k + 4)] - X[static_cast<size_t>(k)]));
  double M[36];
  int32_t n = 0;
  tava::ComputeLayeredBrickMass(n, M);
  const double expected = 4.0 * IntegrateSolid(layered).Volume;
  EXPECT_NEAR(gTotals.ElementMass, expected, 2e-5 * expected);
  // The moment of a one-layer brick as of the whole brick.
  const P3 moment = MatrixMoment(M, 8), centre = IntegrateSolid(layered).Centroid();
  for (int b = 0; b < 3; ++b) EXPECT_NEAR(moment[b], expected * centre[b], 2e-5 * expected * Norm(centre));

  // Node 7 on top of node 3: no layer has a height there.
  gElement.CurrentCoordinates[1][7] = gElement.CurrentCoordinates[1][3];
  gElement.CurrentCoordinates[2][7] = gElement.CurrentCoordinates[2][3];
  gElement.CurrentCoordinates[3][7] = gElement.CurrentCoordinates[3][3];
  tava::ComputeLayeredBrickMass(n, M);
  EXPECT_EQ(gTotals.ElementMass, 0.0);
  EXPECT_EQ(SymmetricSum(M, 8), 0.0);
}

// Regular shapes: each node's share of a uniform acceleration (its row sum
// over the mass), as the exact integrals of the element functions give them.
TEST(MassKernels, NodalSharesOfAUniformAcceleration) {
  double M[231];
  auto shares = [&](int n, std::initializer_list<std::pair<std::vector<int>, double>> groups) {
    for (const auto& [nodes, share] : groups)
      for (int k : nodes) EXPECT_NEAR(NodalShare(M, n, k, gTotals.ElementMass), share, 1e-6) << "node " << k;
  };
  const Map cube = [](double r, double s, double t) { return P3{0.5 * r, 0.5 * s, 0.5 * t}; };
  {
    SCOPED_TRACE("8-node brick");
    SetElement(45, Nodes(cube, kBrick, 8));
    tava::ComputeBrickMass(8.0f, gElement.CurrentGroupWords, M);
    EXPECT_NEAR(gTotals.ElementMass, 8.0, 1e-5);
    EXPECT_NEAR(Packed(M, 8, 1, 1), 8.0 / 27, 1e-6);
    shares(8, {{{1, 2, 3, 4, 5, 6, 7, 8}, 1.0 / 8}});
  }
  {
    SCOPED_TRACE("8-node brick, one point");
    SetElement(45, Nodes(cube, kBrick, 8), {}, {1});
    tava::ComputeBrickMass(8.0f, gElement.CurrentGroupWords, M);
    for (int k = 1; k <= 8; ++k)
      for (int l = k; l <= 8; ++l) EXPECT_NEAR(Packed(M, 8, k, l), 8.0 / 64, 1e-6);
  }
  for (int32_t integration : {0, 2}) {
    SCOPED_TRACE("20-node brick, option " + std::to_string(integration));
    SetElement(45, Nodes(cube, kBrick, 20), {}, {0, integration});
    tava::ComputeBrickMass(8.0f, gElement.CurrentGroupWords, M);
    shares(20, {{{1, 2, 3, 4, 5, 6, 7, 8}, -1.0 / 8}, {{9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}, 1.0 / 6}});
  }
  {
    SCOPED_TRACE("TETRA10");
    const P3 a{0, 0, 0}, b{1, 0, 0}, c{0, 1, 0}, d{0, 0, 1};
    SetElement(92, {a, b, c, d, Mid(a, b), Mid(b, c), Mid(c, a), Mid(a, d), Mid(b, d), Mid(c, d)});
    tava::ComputeTetrahedronMass(2, 6.0f, M);
    EXPECT_NEAR(gTotals.ElementMass, 1.0, 1e-6);
    shares(10, {{{1, 2, 3, 4}, -1.0 / 20}, {{5, 6, 7, 8, 9, 10}, 1.0 / 5}});
    EXPECT_NEAR(Packed(M, 10, 1, 1), 1.0 / 100, 1e-6);
    EXPECT_NEAR(Packed(M, 10, 1, 2), 0.0, 1e-6);
    SetElement(98, {a, b, c, d});
    tava::ComputeTetrahedronMass(1, 6.0f, M);
    for (int p = 0; p < 10; ++p) EXPECT_NEAR(M[p], 1.0 / 16, 1e-7);
  }
  {
    SCOPED_TRACE("six-node triangles");
    const P3 a{0, 0, 0}, b{2, 0, 0}, c{0, 1, 0};
    SetElement(2, {a, b, c, Mid(a, b), Mid(b, c), Mid(c, a)});
    tava::ComputePlaneTriangleMass(1.0f, 1.0f, M, true);
    shares(6, {{{1, 2, 3}, 0.0}, {{4, 5, 6}, 1.0 / 3}});
    SetElement(94, {a, b, c, Mid(a, b), Mid(b, c), Mid(c, a)});
    tava::ComputeSixNodeShellMass(0, 1.0f, M);
    shares(6, {{{1, 2, 3}, 0.0}, {{4, 5, 6}, 1.0 / 3}});
  }
  {
    SCOPED_TRACE("8-node plane quadrilateral");
    const Map square = [](double r, double s, double) { return P3{r, s, 0.0}; };
    SetElement(42, PlaneNodes(square, kQuad8, 8));
    tava::ComputePlaneQuadraticMass(8, 0, 1.0f, 1.0f, M, true);
    shares(8, {{{1, 2, 3, 4}, -1.0 / 12}, {{5, 6, 7, 8}, 1.0 / 3}});
  }
}

// The matrix entries of the simplest shapes, worked out by hand.
TEST(MassKernels, MatrixEntriesOfUnitShapes) {
  double M[231];
  const std::vector<P3> square{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  SetElement(42, square);
  tava::ComputePlaneBilinearMass(gElement.CurrentGroupWords, 0, 2.0f, 3.0f, M, true);
  EXPECT_NEAR(gTotals.ElementMass, 6.0, 1e-6);
  EXPECT_NEAR(Packed(M, 4, 1, 1), 2.0 / 3, 1e-6);
  EXPECT_NEAR(Packed(M, 4, 1, 2), 1.0 / 3, 1e-6);
  EXPECT_NEAR(Packed(M, 4, 1, 3), 1.0 / 6, 1e-6);
  SetElement(42, square, {}, {1});
  tava::ComputePlaneBilinearMass(gElement.CurrentGroupWords, 0, 2.0f, 3.0f, M, true);
  for (int p = 0; p < 10; ++p) EXPECT_NEAR(M[p], 0.375, 1e-6);
  // Axisymmetric: x from 1 to 2, the mean radius 1.5, whatever the thickness.
  SetElement(42, {{1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}});
  tava::ComputePlaneBilinearMass(gElement.CurrentGroupWords, 1, 2.0f, 3.0f, M, true);
  EXPECT_NEAR(gTotals.ElementMass, 4.5, 1e-6);

  SetElement(11, {{1, 0, 0}, {1, 2, 5}});  // z plays no part
  gElement.CurrentRealConstants[1] = 0.1f;
  tava::ComputeAxisymmetricShellMass(5.0f, M, true);
  EXPECT_NEAR(gTotals.ElementMass, 1.0, 1e-6);
  for (int p = 0; p < 3; ++p) EXPECT_NEAR(M[p], 0.25, 1e-6);

  SetElement(64, {{1, 1, 0}, {0, 1, 0}, {0, 0, 0}, {1, 0, 0}});
  tava::ComputeFourNodeShellMass(1.0f, 4, M);
  EXPECT_NEAR(gTotals.ElementMass, 1.0, 1e-12);
  EXPECT_NEAR(Packed(M, 4, 1, 1), 1.0 / 9, 1e-12);
  EXPECT_NEAR(Packed(M, 4, 1, 2), 1.0 / 18, 1e-12);
  EXPECT_NEAR(Packed(M, 4, 1, 3), 1.0 / 36, 1e-12);

  SetElement(63, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  tava::ComputeThreeNodeShellMass(6.0f, M);
  EXPECT_NEAR(gTotals.ElementMass, 3.0, 1e-6);
  EXPECT_NEAR(Packed(M, 3, 2, 2), 0.5, 1e-6);
  EXPECT_NEAR(Packed(M, 3, 1, 3), 0.25, 1e-6);
}

// Shapes without a volume or area weigh nothing, and nothing becomes NaN.
TEST(MassKernels, DegenerateShapesWeighNothing) {
  double M[231];
  const P3 a{0, 0, 0}, b{1, 0, 0}, c{0, 1, 0}, d{1, 1, 0};  // four corners in one plane
  SetElement(98, {a, b, c, d});
  tava::ComputeTetrahedronMass(1, 3.0f, M);
  EXPECT_EQ(gTotals.ElementMass, 0.0);
  EXPECT_EQ(SymmetricSum(M, 4), 0.0);
  SetElement(92, {a, b, c, d, Mid(a, b), Mid(b, c), Mid(c, a), Mid(a, d), Mid(b, d), Mid(c, d)});
  tava::ComputeTetrahedronMass(2, 3.0f, M);
  EXPECT_EQ(gTotals.ElementMass, 0.0);
  EXPECT_EQ(SymmetricSum(M, 10), 0.0);
  SetElement(63, {a, b, b});
  tava::ComputeThreeNodeShellMass(2.0f, M);
  EXPECT_EQ(gTotals.ElementMass, 0.0);
  SetElement(94, {a, a, a, a, a, a});
  tava::ComputeSixNodeShellMass(1, 2.0f, M);
  EXPECT_EQ(gTotals.ElementMass, 0.0);
  EXPECT_EQ(SymmetricSum(M, 6), 0.0);
  // A four-node shell with two coincident corners at one end: the points
  // next to them have no tangent, and the mass is finite.
  SetElement(64, {{1, 1, 0}, {1, 1, 0}, {0, 0, 0}, {1, 0, 0}});
  tava::ComputeFourNodeShellMass(2.0f, 4, M);
  EXPECT_TRUE(std::isfinite(gTotals.ElementMass));
  EXPECT_TRUE(std::isfinite(SymmetricSum(M, 4)));
  EXPECT_GT(gTotals.ElementMass, 0.0);
  EXPECT_LT(gTotals.ElementMass, 2.0 * 0.5 + 1e-9);
  // A TRIANG of seven or eight entries, or a brick of fewer than eight: no
  // functions to cover them.
  SetElement(2, {a, b, c, Mid(a, b), Mid(b, c), Mid(c, a), a});
  tava::ComputePlaneTriangleMass(1.0f, 1.0f, M, true);
  EXPECT_EQ(gTotals.ElementMass, 0.0);
  EXPECT_EQ(SymmetricSum(M, 7), 0.0);
  SetElement(45, {a, b, c, d, a, b});
  tava::ComputeBrickMass(1.0f, gElement.CurrentGroupWords, M);
  EXPECT_EQ(gTotals.ElementMass, 0.0);
}

// The nine-entry TRIANG as the complete cubic triangle, its centre at the
// mean of its nine nodes: straight sides with third points, density x area.
TEST(MassKernels, NineNodeTriangleCountsItsCentre) {
  const P3 a{0.5, 0.2, 0}, b{3.0, 0.6, 0}, c{1.2, 2.4, 0};
  auto at = [](const P3& x, const P3& y, double f) { return x + f * (y - x); };
  SetElement(2, {a, b, c, at(a, b, 1.0 / 3), at(b, c, 1.0 / 3), at(c, a, 1.0 / 3), at(a, b, 2.0 / 3),
                 at(b, c, 2.0 / 3), at(c, a, 2.0 / 3)});
  double M[45];
  tava::ComputePlaneTriangleMass(0.5f, 4.0f, M, true);
  const double expected = 4.0 * 0.5 * TriangleMeasure(a, b, c).Volume;
  EXPECT_NEAR(gTotals.ElementMass, expected, 2e-5 * expected);
  EXPECT_NEAR(SymmetricSum(M, 9), expected, 2e-5 * expected);
}

}  // namespace

namespace {

// Areal densities of layered shells: the layers' thicknesses times their own
// densities, sandwich input as two face sheets and a core.
TEST(MassKernels, LayeredShellArealDensity) {
  SetMaterials({7800.0f, 2700.0f, 5.0f, 100.0f});  // set 3 not loaded
  const struct {
    const char* Name;
    int32_t Kind;
    std::array<int32_t, 7> Words;
    std::vector<std::pair<int, float>> Constants;
    float Expected;
  } cases[] = {
      {"SHELL9L, two layers", 91, {0, 0, 2}, {{3, 0.01f}, {4, 1}, {6, 0.02f}, {7, 2}}, 132.0f},
      {"SHELL4L sandwich", 54, {0, 0, 0, 0, 0, 0, 1}, {{3, 0.001f}, {4, 1}, {5, 0.02f}, {6, 4}}, 17.6f},
      {"SHELL9L ignores word 9", 91, {0, 0, 1, 0, 0, 0, 1}, {{3, 0.01f}, {4, 1}, {5, 0.02f}, {6, 4}}, 78.0f},
      {"SHELL3L, unloaded, absent and out-of-range materials", 53, {0, 3},
       {{3, 0.01f}, {4, 3}, {6, 0.01f}, {7, 0}, {9, 0.01f}, {10, 99}}, 0.0f},
      {"SHELL4L, layers beyond the constants", 54, {0, 60}, {{147, 0.5f}, {148, 2}}, 1350.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    SetElement(c.Kind, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {}, c.Words);
    for (const auto& [i, v] : c.Constants) gElement.CurrentRealConstants[i] = v;
    EXPECT_NEAR(tava::ComputeLayeredArealDensity(), c.Expected, 1e-4f * (1 + c.Expected));
  }
}

}  // namespace

namespace {

// The kind dispatch on trusses and layered shells: mass, symmetric sum and
// first moment, before and after a rigid motion.
TEST(MassKernels, TrussAndLayeredShellsThroughTheDispatch) {
  SetMaterials({2.0f, 7.0f});
  const std::vector<P3> quad{{2.0, 1.5, 0.3}, {-0.5, 1.0, 0.2}, {-1.0, -1.2, 0.0}, {1.8, -0.8, 0.1}};
  const struct {
    const char* Name;
    int32_t Kind;
    std::array<int32_t, 7> Words;
    std::vector<P3> X;
    std::vector<std::pair<int, float>> Constants;
    double Mass;  // per unit length (area x density) or area (areal density)
  } cases[] = {
      {"TRUSS3D", tava::kTRUSS3D, {}, {{1, 2, 3}, {3, 1, 5}}, {{1, 0.25f}}, 0.25 * 2.0},
      {"SHELL4L, two layers", tava::kSHELL4L, {0, 2}, {quad.begin(), quad.end()},
       {{3, 0.1f}, {4, 1}, {6, 0.2f}, {7, 2}}, 0.1 * 2 + 0.2 * 7},
      {"SHELL3L sandwich", tava::kSHELL3L, {0, 0, 0, 0, 0, 0, 1}, {quad[0], quad[1], quad[2]},
       {{3, 0.1f}, {4, 2}, {5, 0.5f}, {6, 1}}, 2 * 0.1 * 7 + 0.5 * 2},
  };
  for (const auto& c : cases) {
    for (bool moved : {false, true}) {
      SCOPED_TRACE(std::string(c.Name) + (moved ? ", moved" : ""));
      const std::vector<P3> X = moved ? Moved(c.X, Motion::kRigid) : c.X;
      SetElement(c.Kind, X, {}, c.Words);
      gElement.CurrentMaterial = 1;
      for (const auto& [i, v] : c.Constants) gElement.CurrentRealConstants[i] = v;
      double M[231];
      const tava::mass::ElementMassForm form = tava::mass::FormElementMassMatrix(M, true);
      // The shape's own measure: the truss's length, the shells' area.
      Measure shape;
      if (X.size() == 2) {
        shape.Volume = Norm(X[1] - X[0]);
        shape.Moment = shape.Volume * (0.5 * (X[0] + X[1]));
      } else if (X.size() == 3) {
        shape = TriangleMeasure(X[0], X[1], X[2]);
      } else {
        shape = IntegrateSurface([&](double r, double s, double) {
          return 0.25 * (1 + r) * (1 + s) * X[0] + 0.25 * (1 - r) * (1 + s) * X[1] +
                 0.25 * (1 - r) * (1 - s) * X[2] + 0.25 * (1 + r) * (1 - s) * X[3];
        });
      }
      const double expected = c.Mass * shape.Volume;
      EXPECT_NEAR(gTotals.ElementMass, expected, 2e-5 * expected);
      EXPECT_NEAR(SymmetricSum(M, form.Nodes), expected, 2e-5 * expected);
      const P3 moment = MatrixMoment(M, form.Nodes);
      const double tolerance = 2e-5 * expected * (1 + Norm(shape.Centroid()));
      for (int b = 0; b < 3; ++b) EXPECT_NEAR(moment[b], expected * shape.Centroid()[b], tolerance);
    }
  }
}

}  // namespace

namespace {

// Full integration takes 27 points for a list of exactly 20 entries: on a
// curved brick exact, and not the 8 points' sum; a list of 21 entries keeps
// its 8 points whatever the option.
TEST(MassKernels, FullIntegrationOnlyForTwentyEntries) {
  double M[231];
  // Strongly curved, within the space of the 20-node brick.
  const Map curved = [](double r, double s, double t) {
    P3 x = Trilinear(r, s, t);
    x[0] += 0.2 * r * r * s * t + 0.2 * s * s;
    x[1] += 0.2 * s * s * t * r;
    x[2] += 0.2 * t * t * r * s - 0.2 * r * r;
    return x;
  };
  auto mass = [&](int n, int32_t integration) {
    SetElement(45, Nodes(curved, kBrick, n), {}, {0, integration});
    tava::ComputeBrickMass(1.0f, gElement.CurrentGroupWords, M);
    return gTotals.ElementMass;
  };
  const double exact = IntegrateSolid(curved).Volume;
  EXPECT_NEAR(mass(20, 2), exact, 2e-5 * exact);
  EXPECT_NE(mass(20, 2), mass(20, 0));  // two different rules
  EXPECT_EQ(mass(21, 2), mass(21, 0));
}

// The eight-node brick takes its functions from the rule's tables; the same
// distorted brick given as twenty entries with its mid-edge entries absent
// goes through the general evaluation: the same bits, both rules.
TEST(MassKernels, EightNodeBrickTablesMatchTheGeneralEvaluationBitForBit) {
  for (const int32_t rule : {0, 1}) {
    SCOPED_TRACE(rule);
    double M8[231], M20[231];
    const std::vector<P3> corners = Nodes(Trilinear, kBrick, 8);
    SetElement(45, corners, {}, {rule});
    tava::ComputeBrickMass(7.5f, gElement.CurrentGroupWords, M8);
    const double mass8 = gTotals.ElementMass;
    std::vector<P3> listed = corners;
    listed.resize(20, P3{0, 0, 0});
    SetElement(45, listed, {9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}, {rule});
    tava::ComputeBrickMass(7.5f, gElement.CurrentGroupWords, M20);
    EXPECT_EQ(mass8, gTotals.ElementMass);
    EXPECT_GT(mass8, 0.0);
    for (int k = 1; k <= 8; ++k)
      for (int l = k; l <= 8; ++l) EXPECT_EQ(Packed(M8, 8, k, l), Packed(M20, 20, k, l)) << k << " " << l;
  }
}

}  // namespace
