// Solid mass kernels: the consistent mass matrix and the mass of the
// variable-node brick SOLID / SOLIDPZ (ComputeBrickMass) and of the layered
// eight-node brick SOLIDL (ComputeLayeredBrickMass). Loads-and-mass layer;
// reads the current element and the material table, all point arithmetic in
// single precision.
#include <emmintrin.h>

#include <cmath>

#include "loads/loads.h"
#include "loads/mass_kernel_support.h"
#include "run/run.h"

namespace tava {
namespace {

using mass::AddPointMass;
using mass::AddPointMassProducts;
using mass::GroupWord;
using mass::NodeCoordinate;
using mass::ZeroPacked;

// Gauss-Legendre rules of the brick, 1 to 3 points, as stored.
constexpr double kBrickAbscissae[3][3] = {
    {0.0, 0.0, 0.0},
    {-0.577350269189626, 0.577350269189626, 0.0},
    {-0.774596669241483, 0.0, 0.774596669241483},
};
constexpr double kBrickWeights[3][3] = {
    {2.0, 0.0, 0.0},
    {1.0, 1.0, 0.0},
    {0.555555555555556, 0.888888888888889, 0.555555555555556},
};

// Natural coordinates (r, s, t) of the brick's nodes 1 .. 21: corners, the
// mid-edge nodes 9 .. 20, the centre.
constexpr int8_t kBrickNodes[22][3] = {
    {0, 0, 0},                                                                          //
    {1, 1, 1},   {-1, 1, 1},  {-1, -1, 1},  {1, -1, 1},                                 // 1-4
    {1, 1, -1},  {-1, 1, -1}, {-1, -1, -1}, {1, -1, -1},                                // 5-8
    {0, 1, 1},   {-1, 0, 1},  {0, -1, 1},   {1, 0, 1},                                  // 9-12
    {0, 1, -1},  {-1, 0, -1}, {0, -1, -1},  {1, 0, -1},                                 // 13-16
    {1, 1, 0},   {-1, 1, 0},  {-1, -1, 0},  {1, -1, 0},                                 // 17-20
    {0, 0, 0},                                                                          // 21
};
// The two corners of the edge of mid-edge node 9 + i.
constexpr int8_t kBrickEdgeCorners[12][2] = {{1, 2}, {2, 3}, {3, 4}, {4, 1}, {5, 6}, {6, 7},
                                             {7, 8}, {8, 5}, {1, 5}, {2, 6}, {3, 7}, {4, 8}};
constexpr int32_t kCentreNode = 21;

// Functions (N(1 .. n)) and derivatives (dN[a][k], a = 1 .. 3 for r, s, t)
// of a brick at one point.
struct BrickPoint {
  float N[22];
  float dN[4][22];
};

// One factor of a brick function along a natural coordinate: 1 + x xc for a
// node at the end of the direction, 1 - x^2 for a node at its middle.
inline float Factor(float x, int8_t xc) { return xc != 0 ? 1.0f + x * static_cast<float>(xc) : 1.0f - x * x; }
inline float FactorDerivative(float x, int8_t xc) { return xc != 0 ? static_cast<float>(xc) : -2.0f * x; }

// The unsplit function of brick node k and its derivatives: the product of
// its three factors, over 8 at a corner, 4 at a mid-edge node, 1 at the
// centre.
void AddRawBrickFunction(BrickPoint& p, int32_t k, float r, float s, float t) {
  const int8_t* c = kBrickNodes[k];
  const float scale = k <= 8 ? 0.125f : (k == kCentreNode ? 1.0f : 0.25f);
  const float fr = Factor(r, c[0]), fs = Factor(s, c[1]), ft = Factor(t, c[2]);
  p.N[k] = scale * fr * fs * ft;
  p.dN[1][k] = scale * FactorDerivative(r, c[0]) * fs * ft;
  p.dN[2][k] = scale * fr * FactorDerivative(s, c[1]) * ft;
  p.dN[3][k] = scale * fr * fs * FactorDerivative(t, c[2]);
}

// f(from) -= share x f(node) for the function and its three derivatives.
inline void SubtractShare(BrickPoint& p, int32_t from, int32_t node, float share) {
  p.N[from] -= share * p.N[node];
  for (int32_t a = 1; a <= 3; ++a) p.dN[a][from] -= share * p.dN[a][node];
}

// Halves of mid node m taken from each of its two corners.
inline void SplitBrickMidnodeDerivatives(BrickPoint& p, int32_t m) {
  const int8_t* corners = kBrickEdgeCorners[m - 9];
  SubtractShare(p, corners[0], m, 0.5f);
  SubtractShare(p, corners[1], m, 0.5f);
}

// Lane by lane for a vector of points, as for one.
template <class T>
T Determinant3(const T J[3][3]) {
  return J[0][0] * (J[1][1] * J[2][2] - J[1][2] * J[2][1]) - J[0][1] * (J[1][0] * J[2][2] - J[1][2] * J[2][0]) +
         J[0][2] * (J[1][0] * J[2][1] - J[1][1] * J[2][0]);
}

// Four floats taken together: the three coordinates of a node, a row of
// the Jacobian, one entry at four points. Each lane is summed in its own
// order, as scalars would be.
typedef float Float4 __attribute__((vector_size(16)));
typedef double Double2 __attribute__((vector_size(16)));

// Lanes 0, 1 and lanes 2, 3 of four floats, widened to double.
inline Double2 LowerPair(Float4 v) { return reinterpret_cast<Double2>(_mm_cvtps_pd(reinterpret_cast<__m128>(v))); }
inline Double2 UpperPair(Float4 v) {
  const __m128 f = reinterpret_cast<__m128>(v);
  return reinterpret_cast<Double2>(_mm_cvtps_pd(_mm_movehl_ps(f, f)));
}

constexpr int32_t kMostBrickPoints = 27;
constexpr int32_t kPointGroups = (kMostBrickPoints + 3) / 4;

// The unsplit functions of all 21 nodes at every point of the 1-, 2- and
// 3-point product rules (r in the outer, t in the inner loop) with the
// points' weights: they depend on the rule alone and are formed once.
struct BrickRule {
  int32_t PointCount = 0;
  BrickPoint Raw[kMostBrickPoints];
  float Weight[kMostBrickPoints] = {};
  Float4 CornerProducts[kMostBrickPoints][9] = {};  // N_k N_l of the corners, packed
  // The corner derivatives dN[a][k] of points 4g .. 4g + 3 side by side, for
  // the eight-node brick's Jacobians at four points at a time.
  Float4 CornerDerivatives[kPointGroups][3][9] = {};
};

BrickRule MakeBrickRule(int32_t points) {
  BrickRule rule{};
  const double* x = kBrickAbscissae[points - 1];
  const double* w = kBrickWeights[points - 1];
  for (int32_t i = 0; i < points; ++i)
    for (int32_t j = 0; j < points; ++j)
      for (int32_t k = 0; k < points; ++k) {
        BrickPoint& p = rule.Raw[rule.PointCount];
        for (int32_t node = 1; node <= kCentreNode; ++node)
          AddRawBrickFunction(p, node, static_cast<float>(x[i]), static_cast<float>(x[j]), static_cast<float>(x[k]));
        int32_t q = 0;
        for (int32_t a = 1; a <= 8; ++a)
          for (int32_t b = a; b <= 8; ++b, ++q) rule.CornerProducts[rule.PointCount][q / 4][q % 4] = p.N[a] * p.N[b];
        for (int32_t a = 1; a <= 3; ++a)
          for (int32_t c = 1; c <= 8; ++c) rule.CornerDerivatives[rule.PointCount / 4][a - 1][c][rule.PointCount % 4] = p.dN[a][c];
        rule.Weight[rule.PointCount++] =
            static_cast<float>(w[k]) * static_cast<float>(w[j]) * static_cast<float>(w[i]);
      }
  return rule;
}

const BrickRule& BrickRuleOf(int32_t points) {
  static const BrickRule rules[3] = {MakeBrickRule(1), MakeBrickRule(2), MakeBrickRule(3)};
  return rules[points - 1];
}

// The element's node list and coordinates as the brick's points use them.
struct BrickNodes {
  int32_t Count = 0;
  bool EdgePresent[21];  // 9 .. 20
  bool CentrePresent = false;
  Float4 X[22];             // x, y, z of local node k (and a zero)
};

// M(k, l) = sum over the rule's points, in their order, of N_k N_l dm(q),
// each term formed in single precision: the 36 entries of the packed matrix
// twelve at a time, each pair of them summed in a register of its own.
void FormEightNodeBrickMatrix(const BrickRule& rule, const float* dm, double* M) {
  constexpr int32_t kGroupsAtOnce = 3;
  for (int32_t g = 0; g < 9; g += kGroupsAtOnce) {
    Double2 sum[2 * kGroupsAtOnce] = {};
    for (int32_t q = 0; q < rule.PointCount; ++q) {
      for (int32_t i = 0; i < kGroupsAtOnce; ++i) {
        const Float4 terms = rule.CornerProducts[q][g + i] * dm[q];
        sum[2 * i] += LowerPair(terms);
        sum[2 * i + 1] += UpperPair(terms);
      }
    }
    for (int32_t i = 0; i < 2 * kGroupsAtOnce; ++i) {
      M[4 * g + 2 * i] = sum[i][0];
      M[4 * g + 2 * i + 1] = sum[i][1];
    }
  }
}

// Jacobian determinants of the eight-node brick at every point of the rule,
// four points at a time: J(a, c) = sum over the corners k, in their order,
// of dN[a][k] x_c(k), with x_c(k) the corner coordinates in single precision.
void EightNodeBrickDeterminants(const BrickRule& rule, float* d) {
  float x[3][9];
  for (int32_t c = 0; c < 3; ++c)
    for (int32_t k = 1; k <= 8; ++k) x[c][k] = NodeCoordinate(c + 1, k);
  for (int32_t g = 0; 4 * g < rule.PointCount; ++g) {
    const Float4(&dN)[3][9] = rule.CornerDerivatives[g];
    Float4 J[3][3] = {};
    for (int32_t k = 1; k <= 8; ++k)
      for (int32_t a = 0; a < 3; ++a)
        for (int32_t c = 0; c < 3; ++c) J[a][c] += dN[a][k] * x[c][k];
    const Float4 det = Determinant3(J);
    for (int32_t q = 4 * g; q < 4 * g + 4 && q < rule.PointCount; ++q) d[q] = det[q % 4];
  }
}

void CollectBrickNodes(BrickNodes& b, int32_t n) {
  b.Count = n;
  for (int32_t m = 9; m <= 20; ++m) b.EdgePresent[m] = m <= n && gElement.CurrentNodes[m] != 0;
  b.CentrePresent = n >= kCentreNode && gElement.CurrentNodes[kCentreNode] != 0;
  for (int32_t k = 1; k <= n; ++k) b.X[k] = Float4{NodeCoordinate(1, k), NodeCoordinate(2, k), NodeCoordinate(3, k), 0.0f};
}

// Jacobian determinant of the map over local nodes 1 .. n, each entry
// summed over the nodes in their order.
float BrickJacobianDeterminant(const BrickPoint& p, const BrickNodes& b, int32_t count) {
  Float4 rows[3] = {};
  for (int32_t k = 1; k <= count; ++k)
    for (int32_t a = 0; a < 3; ++a) rows[a] += p.dN[a + 1][k] * b.X[k];
  const float J[3][3] = {{rows[0][0], rows[0][1], rows[0][2]},
                         {rows[1][0], rows[1][1], rows[1][2]},
                         {rows[2][0], rows[2][1], rows[2][2]}};
  return Determinant3(J);
}

inline void CopyFunction(BrickPoint& to, const BrickPoint& from, int32_t k) {
  to.N[k] = from.N[k];
  for (int32_t a = 1; a <= 3; ++a) to.dN[a][k] = from.dN[a][k];
}

// The variable-node brick at one rule point: every mid-edge node 9 .. 20 and
// the centre node 21 that the node list holds keeps its function at its own
// position. The centre function's quarter is taken from each mid-edge
// function first; each corner then gives up half of each adjacent mid-edge
// function so corrected and an eighth of the centre function, so that the
// functions sum to 1 everywhere.
const BrickPoint& EvaluateVariableNodeBrick(BrickPoint& p, const BrickNodes& b, const BrickPoint& raw, float& d) {
  p = BrickPoint{};
  for (int32_t k = 1; k <= 8; ++k) CopyFunction(p, raw, k);
  for (int32_t m = 9; m <= 20; ++m)
    if (b.EdgePresent[m]) CopyFunction(p, raw, m);
  if (b.CentrePresent) {
    CopyFunction(p, raw, kCentreNode);
    for (int32_t m = 9; m <= 20; ++m)
      if (b.EdgePresent[m]) SubtractShare(p, m, kCentreNode, 0.25f);
  }
  for (int32_t m = 9; m <= 20; ++m)
    if (b.EdgePresent[m]) SplitBrickMidnodeDerivatives(p, m);
  if (b.CentrePresent)
    for (int32_t c = 1; c <= 8; ++c) SubtractShare(p, c, kCentreNode, 0.125f);
  d = BrickJacobianDeterminant(p, b, b.Count);
  return p;
}

// ------------------------------------------------------------------ SOLIDL
// Natural coordinates of the SOLIDL nodes: the bottom face 1-4, node k + 4
// above node k.
constexpr int8_t kLayeredBrickNodes[9][3] = {{0, 0, 0},  {-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                                             {-1, -1, 1}, {1, -1, 1},   {1, 1, 1},   {-1, 1, 1}};
constexpr float kLayerGaussPoint = 0.5773502691896f;
constexpr float kLayerOffset = 0.57735026f;
constexpr float kShortestVerticalEdge = 1e-15f;
// Layer i's constants run up to RC(6i + 2): 24 layers fit in 150 constants.
constexpr int32_t kMostBrickLayers = 24;

struct BrickLayer {
  float Material = 0.0f;
  float Thickness[4] = {};  // along the vertical edges 1-5, 2-6, 3-7, 4-8
};

struct VerticalEdges {
  float Length[4] = {};
  float Unit[4][3] = {};
};

// Trilinear functions N(1 .. 8) of the SOLIDL element at (r, s, t) and the
// Jacobian determinant there.
float EvaluateEightNodeBrick(float r, float s, float t, float N[9]) {
  float J[3][3] = {};
  for (int32_t k = 1; k <= 8; ++k) {
    const int8_t* c = kLayeredBrickNodes[k];
    const float fr = 1.0f + r * c[0], fs = 1.0f + s * c[1], ft = 1.0f + t * c[2];
    N[k] = 0.125f * fr * fs * ft;
    const float d[3] = {0.125f * c[0] * fs * ft, 0.125f * fr * c[1] * ft, 0.125f * fr * fs * c[2]};
    for (int32_t a = 0; a < 3; ++a)
      for (int32_t b = 0; b < 3; ++b) J[a][b] += d[a] * NodeCoordinate(b + 1, k);
  }
  return Determinant3(J);
}

// Lengths and unit vectors (lower to upper node) of the four vertical edges;
// false when one of them is shorter than 1e-15 or not a number.
bool MeasureBrickVerticalEdges(VerticalEdges& edges) {
  for (int32_t k = 0; k < 4; ++k) {
    float v[3];
    for (int32_t b = 0; b < 3; ++b) v[b] = NodeCoordinate(b + 1, k + 5) - NodeCoordinate(b + 1, k + 1);
    const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (!(length >= kShortestVerticalEdge)) return false;
    edges.Length[k] = length;
    for (int32_t b = 0; b < 3; ++b) edges.Unit[k][b] = v[b] / length;
  }
  return true;
}

inline float Distance(const float a[3], const float b[3]) {
  const float d0 = a[0] - b[0], d1 = a[1] - b[1], d2 = a[2] - b[2];
  return std::sqrt(d0 * d0 + d1 * d1 + d2 * d2);
}

// Bottom and top thickness coordinate of layer i at the in-plane point
// (r, s): the layers are stacked along each vertical edge and measured as
// distances from the bottom face. False where the element has no height at
// the point.
bool ComputeLayerBounds(const BrickLayer* layers, int32_t i, bool ratios, const VerticalEdges& edges, float r, float s,
                        float& bottom, float& top) {
  const float w[4] = {(1 - r) * (1 - s) / 4, (1 + r) * (1 - s) / 4, (1 + r) * (1 + s) / 4, (1 - r) * (1 + s) / 4};
  float B[3] = {}, T[3] = {};
  float P[4][3];
  for (int32_t k = 0; k < 4; ++k)
    for (int32_t b = 0; b < 3; ++b) {
      B[b] += w[k] * NodeCoordinate(b + 1, k + 1);
      T[b] += w[k] * NodeCoordinate(b + 1, k + 5);
      P[k][b] = NodeCoordinate(b + 1, k + 1);
    }
  const float H = Distance(T, B);
  if (!(H > 0.0f)) return false;
  float below[3] = {}, above[3] = {};
  for (int32_t l = 1; l <= i; ++l) {
    for (int32_t b = 0; b < 3; ++b) below[b] = above[b] = 0.0f;
    for (int32_t k = 0; k < 4; ++k) {
      const float e = layers[l].Thickness[k] * (ratios ? edges.Length[k] : 1.0f);
      for (int32_t b = 0; b < 3; ++b) {
        below[b] += w[k] * P[k][b];
        P[k][b] += e * edges.Unit[k][b];
        above[b] += w[k] * P[k][b];
      }
    }
  }
  bottom = 2.0f * Distance(below, B) / H - 1.0f;
  top = 2.0f * Distance(above, B) / H - 1.0f;
  return true;
}

// Layer i with density rho: two points through the layer's thickness at
// each of the 2 x 2 in-plane points, functions and Jacobian both at the
// layer's points, so that each layer's mass goes to the nodes where the
// layer lies.
void IntegrateBrickLayerMass(const BrickLayer* layers, int32_t i, bool ratios, float rho, double* M) {
  VerticalEdges edges;
  if (!MeasureBrickVerticalEdges(edges)) return;
  const float g[2] = {-kLayerGaussPoint, kLayerGaussPoint};
  double volume = 0.0;
  for (float ra : g) {
    for (float sb : g) {
      float bottom = 0.0f, top = 0.0f;
      if (!ComputeLayerBounds(layers, i, ratios, edges, ra, sb, bottom, top)) continue;
      const float c = (bottom + top) / 2, h = (top - bottom) / 2;
      const float tp[2] = {c + kLayerOffset * h, c - kLayerOffset * h};
      for (int32_t p = 0; p < 2; ++p) {
        float N[9];
        const float dV = h * std::fabs(EvaluateEightNodeBrick(ra, sb, tp[p], N));
        volume += dV;
        AddPointMass(M, 8, N, dV * rho);
      }
    }
  }
  gTotals.ElementMass += volume * rho;
}

}  // namespace

void ComputeBrickMass(float rho, const int32_t* words, double* M) {
  const int32_t n = gElement.CurrentNodeCount;
  gTotals.ElementMass = 0.0;
  if (n < 1 || n > 21) return;
  if (n < 8) {  // no brick of fewer corners: no mass
    ZeroPacked(M, n);
    return;
  }
  int32_t points = 2;
  if (GroupWord(words, 2) == 1)
    points = 1;
  else if (GroupWord(words, 3) == 2 && n == 20)
    points = 3;
  const BrickRule& rule = BrickRuleOf(points);
  double volume = 0.0;
  // An eight-node brick takes the corner functions as they are: its
  // derivatives and products come from the rule's tables.
  if (n == 8) {
    float d[kMostBrickPoints + 3], dm[kMostBrickPoints];
    EightNodeBrickDeterminants(rule, d);
    for (int32_t q = 0; q < rule.PointCount; ++q) {
      const float dV = rule.Weight[q] * std::fabs(d[q]);
      volume += dV;
      dm[q] = dV * rho;
    }
    if (M != nullptr) FormEightNodeBrickMatrix(rule, dm, M);
    gTotals.ElementMass = rho * volume;
    return;
  }
  BrickNodes nodes;
  CollectBrickNodes(nodes, n);
  ZeroPacked(M, n);
  BrickPoint work;
  for (int32_t q = 0; q < rule.PointCount; ++q) {
    float d = 0.0f;
    const BrickPoint& p = EvaluateVariableNodeBrick(work, nodes, rule.Raw[q], d);
    const float dV = rule.Weight[q] * std::fabs(d);
    volume += dV;
    AddPointMass(M, n, p.N, dV * rho);
  }
  gTotals.ElementMass = rho * volume;
}

void ComputeLayeredBrickMass(int32_t& n, double* M) {
  n = 8;
  gTotals.ElementMass = 0.0;
  ZeroPacked(M, n);
  const float* rc = gElement.CurrentRealConstants;
  const int32_t layerCount = std::min(GroupWord(gElement.CurrentGroupWords, 3), kMostBrickLayers);
  if (layerCount <= 0) return;
  const bool ratios = ClampToInt32(rc[1]) != 0;
  const int32_t symmetry = ClampToInt32(rc[2]);
  BrickLayer layers[kMostBrickLayers + 1];
  for (int32_t i = 1; i <= layerCount; ++i) {
    layers[i].Material = rc[6 * i - 3];
    for (int32_t k = 0; k < 4; ++k) layers[i].Thickness[k] = rc[6 * i - 1 + k];
  }
  if (symmetry == 1) {
    for (int32_t j = layerCount, k = 1; j >= layerCount / 2 + 1; --j, ++k) layers[j] = layers[k];
  } else if (symmetry == 2) {
    for (int32_t j = layerCount / 2 + 1, k = 1; j <= layerCount; ++j, ++k) layers[j] = layers[k];
  }
  for (int32_t i = 1; i <= layerCount; ++i) {
    const float rho = GetMaterialDensity(ClampToInt32(layers[i].Material));
    IntegrateBrickLayerMass(layers, i, ratios, rho, M);
  }
}

}  // namespace tava
