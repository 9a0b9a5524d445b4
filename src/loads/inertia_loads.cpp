// Inertia loads: the body accelerations of a load case at every node
// (ComputeNodalBodyAccelerations) and each element's share of the gravity
// and rigid-rotation loads through its mass kernel (AddElementInertiaLoads),
// with the dispatch from element kind to mass kernel that the mass
// properties share, and the density of a material set. Loads-and-mass
// layer; reads the run state, the record store and the current element,
// adds into the LoadVector through the element load assembly.
#include <algorithm>
#include <cmath>

#include "loads/loads.h"
#include "loads/mass_kernel_support.h"
#include "run/parallel.h"
#include "run/run.h"
#include "store/store.h"
#include "store/store_contents.h"

namespace tava {
namespace {

using mass::ElementMassForm;
using mass::GroupWord;

constexpr int32_t kElementMassEntries = 231;  // 21 nodes

// --------------------------------------------------------- accelerations
struct Float3 {
  float v[3] = {};
};
inline Float3 Cross(const Float3& a, const Float3& b) {
  return {{a.v[1] * b.v[2] - a.v[2] * b.v[1], a.v[2] * b.v[0] - a.v[0] * b.v[2], a.v[0] * b.v[1] - a.v[1] * b.v[0]}};
}

// The inertia vectors of a load case: g, OMEGA, DOMEGA, CGOMEGA, DCOMEGA and
// the inertial frame's origin r0, in this order.
enum InertiaVector { kG = 0, kOmega, kDomega, kCgomega, kDcomega, kOrigin, kInertiaVectorCount };

Float3 ReadInertiaVector(int32_t loadCase, int32_t kind) {
  Float3 a;
  ReadStoreReals(kStoreILC, loadCase, InertiaLoadStore::VectorField(kind, 1), 3, a.v);
  return a;
}

// The reference system's direction matrix R (row i = its axis i) and its
// origin O, as the point transform applies them: R (0 - O) is the image of
// the global origin, and column j of R the image of unit vector j less it.
struct ReferenceAxes {
  double R[3][3] = {};
  double O[3] = {};
};

ReferenceAxes TakeReferenceAxes() {
  ReferenceAxes axes;
  double origin[3] = {0.0, 0.0, 0.0};
  ConvertPointToReferenceSystem(origin);
  for (int32_t j = 0; j < 3; ++j) {
    double e[3] = {0.0, 0.0, 0.0};
    e[j] = 1.0;
    ConvertPointToReferenceSystem(e);
    for (int32_t i = 0; i < 3; ++i) axes.R[i][j] = e[i] - origin[i];
  }
  for (int32_t j = 0; j < 3; ++j)
    for (int32_t i = 0; i < 3; ++i) axes.O[j] -= axes.R[i][j] * origin[i];
  return axes;
}

// v := R v, kept in single precision.
void RotateVectorToReference(const ReferenceAxes& axes, Float3& a) {
  double v[3] = {};
  for (int32_t i = 0; i < 3; ++i)
    for (int32_t j = 0; j < 3; ++j) v[i] += axes.R[i][j] * a.v[j];
  for (int32_t i = 0; i < 3; ++i) a.v[i] = static_cast<float>(v[i]);
}

// p := R (p - O), the differences rounded to single precision first, the
// point kept in single precision.
Float3 PointInReference(const ReferenceAxes& axes, double x, double y, double z) {
  const float d[3] = {static_cast<float>(x - axes.O[0]), static_cast<float>(y - axes.O[1]),
                      static_cast<float>(z - axes.O[2])};
  Float3 p;
  for (int32_t i = 0; i < 3; ++i) {
    double sum = 0.0;
    for (int32_t j = 0; j < 3; ++j) sum += axes.R[i][j] * d[j];
    p.v[i] = static_cast<float>(sum);
  }
  return p;
}

// --------------------------------------------------------------- dispatch
inline bool NodeGiven(int32_t k) { return k <= gElement.CurrentNodeCount && gElement.CurrentNodes[k] != 0; }

// The density of the element's own material.
float ElementDensity() { return GetMaterialDensity(gElement.CurrentMaterial); }

bool IsLayeredShell(int32_t kind) {
  return kind == kSHELL3L || kind == kSHELL4L || kind == kSHELL9L || kind == kSHELL6L;
}

// Areal density of a shell: density x thickness, or the layers' sum.
float ShellArealDensity() {
  if (IsLayeredShell(gElement.CurrentKind)) return ComputeLayeredArealDensity();
  return ElementDensity() * gElement.CurrentRealConstants[1];
}

// The thickness factor of the plane elements: 1.0 in plane strain.
float PlaneThickness() {
  return GroupWord(gElement.CurrentGroupWords, 4) == 2 ? 1.0f : gElement.CurrentRealConstants[1];
}

// The bar matrix of a truss: mass L x area x density, consistent (m/3, m/6, m/3).
void FormBarMass(double* M) {
  float squares = 0.0f;
  for (int32_t b = 1; b <= 3; ++b) {
    const float d = static_cast<float>(gElement.CurrentCoordinates[b][2] - gElement.CurrentCoordinates[b][1]);
    squares += d * d;
  }
  const float mass = std::sqrt(squares) * gElement.CurrentRealConstants[1] * ElementDensity();
  gTotals.ElementMass = mass;
  if (M == nullptr) return;
  M[0] = mass / 3.0;
  M[1] = mass / 6.0;
  M[2] = mass / 3.0;
}

// Copies column `from` of the current element to column `to`.
void CopyColumn(int32_t from, int32_t to) {
  for (int32_t b = 1; b <= 3; ++b) gElement.CurrentCoordinates[b][to] = gElement.CurrentCoordinates[b][from];
}

// A nine-node shell given by its distinct nodes. Corners, then the
// mid-side nodes not equal to a kept corner, each skipping a repeat of the
// one before. Three distinct corners with their three mid-side nodes are a
// six-node triangle, reordered into the triangle's side order; eight or
// nine distinct nodes the nine-node shell; anything else has no mass.
ElementMassForm FormNineNodeShellMass(double* M, float q) {
  CurrentElementBlock& c = gElement;
  int32_t kept[10] = {}, position[10] = {};
  int32_t count = 0;
  int32_t last = c.CurrentNodes[4];
  for (int32_t k = 1; k <= 4; ++k) {
    const int32_t node = c.CurrentNodes[k];
    if (node == 0 || node == last) continue;
    kept[++count] = node, position[count] = k, last = node;
  }
  if (count < 3) return {};
  const int32_t corners = count;
  last = c.CurrentNodes[8];
  for (int32_t k = 5; k <= 8; ++k) {
    const int32_t node = c.CurrentNodes[k];
    if (node == 0 || node == last || std::find(kept + 1, kept + 1 + corners, node) != kept + 1 + corners) continue;
    kept[++count] = node, position[count] = k, last = node;
  }
  ElementMassForm form;
  if (count >= 8) {
    ComputeNineNodeShellMass(c.CurrentGroupWords, q, form.Nodes, M);
    return form;
  }
  if (count != 6 || corners != 3) return {};
  // Each kept mid-side node goes to the side of the triangle between the
  // kept corners at the ends of its own side: 4 (1-2), 5 (2-3), 6 (3-1).
  constexpr int32_t kSideEnds[4][2] = {{1, 2}, {2, 3}, {3, 4}, {4, 1}};
  auto keptCorner = [&](int32_t local) {
    for (int32_t i = 1; i <= 3; ++i)
      if (c.CurrentNodes[local] == kept[i]) return i;
    return 0;
  };
  int32_t order[7] = {0, position[1], position[2], position[3], 0, 0, 0};
  for (int32_t m = 4; m <= 6; ++m) {
    const int32_t i = keptCorner(kSideEnds[position[m] - 5][0]), j = keptCorner(kSideEnds[position[m] - 5][1]);
    int32_t side = 0;
    if ((i == 1 && j == 2) || (i == 2 && j == 1)) side = 4;
    if ((i == 2 && j == 3) || (i == 3 && j == 2)) side = 5;
    if ((i == 3 && j == 1) || (i == 1 && j == 3)) side = 6;
    if (side == 0 || order[side] != 0) return {};
    order[side] = position[m];
  }
  double X[4][10] = {};
  int32_t nodes[10] = {};
  for (int32_t k = 1; k <= 9; ++k) {
    nodes[k] = c.CurrentNodes[k];
    for (int32_t b = 1; b <= 3; ++b) X[b][k] = c.CurrentCoordinates[b][k];
  }
  for (int32_t k = 1; k <= 9; ++k) {
    c.CurrentNodes[k] = k <= 6 ? nodes[order[k]] : 0;
    for (int32_t b = 1; b <= 3; ++b) c.CurrentCoordinates[b][k] = k <= 6 ? X[b][order[k]] : 0.0;
  }
  ComputeSixNodeShellMass(1, q, M);
  return {6, 3, true};
}

}  // namespace

float GetMaterialDensity(int32_t material) {
  const ModelArrays& m = gModel;
  if (material < 1 || material > m.HighestMaterial) return 0.0f;
  if (material > m.MaterialNumbers.size() || m.MaterialNumbers(material) == 0) return 0.0f;
  if (material > m.MaterialProperties.columns()) return 0.0f;
  return m.MaterialProperties(3, material);
}

float mass::NodeRadius(int32_t k, bool inReferenceFrame) {
  double* column[3] = {&gElement.CurrentCoordinates[1][k], &gElement.CurrentCoordinates[2][k],
                       &gElement.CurrentCoordinates[3][k]};
  double radius = *column[0];
  if (!inReferenceFrame) ComputeReferenceAxisCoordinate(*column[0], *column[1], *column[2], radius);
  return static_cast<float>(radius);
}

ElementMassForm mass::FormElementMassMatrix(double* M, bool inReferenceFrame) {
  CurrentElementBlock& c = gElement;
  const int32_t count = c.CurrentNodeCount;
  gTotals.ElementMass = 0.0;
  ElementMassForm form;
  switch (c.CurrentKind) {
    case kTRUSS2D:
    case kTRUSS3D:
      if (count < 2) return {};
      FormBarMass(M);
      return {2, c.CurrentKind == kTRUSS2D ? 2 : 3, false};
    case kTRIANG:
      if (count < 3) return {};
      ComputePlaneTriangleMass(PlaneThickness(), ElementDensity(), M, inReferenceFrame);
      return {std::min(count, 9), 2, false};
    case kSHELLAX:
    case kSHELLAXL:
      if (count < 2) return {};
      ComputeAxisymmetricShellMass(ElementDensity(), M, inReferenceFrame);
      return {2, 2, false};
    case kPLANE2D: {
      const int32_t mode = GroupWord(c.CurrentGroupWords, 4);
      if (count < 3) return {};
      if (count > 4) {
        ComputePlaneQuadraticMass(8, mode, PlaneThickness(), ElementDensity(), M, inReferenceFrame);
        return {8, 2, false};
      }
      // Three entries, or a fourth that is absent: a quadrilateral with
      // node 4 at node 3.
      if (count == 3 || c.CurrentNodes[4] == 0) {
        c.CurrentNodes[4] = c.CurrentNodes[3];
        CopyColumn(3, 4);
        form.Reordered = true;
      }
      ComputePlaneBilinearMass(c.CurrentGroupWords, mode, PlaneThickness(), ElementDensity(), M, inReferenceFrame);
      return {4, 2, form.Reordered};
    }
    case kSHELL3T:
    case kSHELL3:
    case kSHELL3L:
      if (count < 3) return {};
      ComputeThreeNodeShellMass(ShellArealDensity(), M);
      return {3, 3, false};
    case kSHELL4T:
    case kSHELL4C:
    case kSHELL4:
    case kSHELL4L:
      if (count < 3) return {};
      if (count == 3 || !NodeGiven(4) || c.CurrentNodes[3] == c.CurrentNodes[4]) {
        ComputeThreeNodeShellMass(ShellArealDensity(), M);
        return {3, 3, false};
      }
      ComputeFourNodeShellMass(ShellArealDensity(), 4, M);
      return {4, 3, false};
    case kTETRA4R:
    case kTETRA4:
      if (count < 4) return {};
      ComputeTetrahedronMass(1, ElementDensity(), M);
      return {4, 3, false};
    case kTETRA10: {
      if (count < 4) return {};
      bool complete = count >= 10;
      for (int32_t k = 5; k <= 10 && complete; ++k) complete = NodeGiven(k);
      ComputeTetrahedronMass(complete ? 2 : 1, ElementDensity(), M);
      return {complete ? 10 : 4, 3, false};
    }
    case kSOLID:
    case kSOLIDPZ:
      if (count < 8) return {};
      ComputeBrickMass(ElementDensity(), c.CurrentGroupWords, M);
      return {count, 3, false};
    case kSOLIDL:
      if (count < 8) return {};
      ComputeLayeredBrickMass(form.Nodes, M);
      return form;
    case kSHELL6T:
    case kSHELL6:
    case kSHELL6L:
      if (count < 3) return {};
      // Without all three mid-side nodes the corners form a flat triangle.
      if (!NodeGiven(4) || !NodeGiven(5) || !NodeGiven(6)) {
        ComputeThreeNodeShellMass(ShellArealDensity(), M);
        return {3, 3, false};
      }
      ComputeSixNodeShellMass(GroupWord(c.CurrentGroupWords, 4), ShellArealDensity(), M);
      return {6, 3, false};
    case kSHELL9:
    case kSHELL9L:
      if (count < 4) return {};
      return FormNineNodeShellMass(M, ShellArealDensity());
    default:
      return {};
  }
}

void ComputeNodalBodyAccelerations(int32_t& loadCase, int32_t& inertiaLoadCode) {
  Array2<double>& accelerations = gLoad.NodalBodyAccelerations;
  accelerations.Allocate(3, gModel.HighestNode, "NodalBodyAccelerations");
  const bool gravityOn = GetDecimalDigit(inertiaLoadCode, 1) == 1;
  const bool rotationOn = GetDecimalDigit(inertiaLoadCode, 2) == 1;
  Float3 v[kInertiaVectorCount];
  if (gravityOn) v[kG] = ReadInertiaVector(loadCase, kLinearAcceleration);
  if (rotationOn) {
    v[kOmega] = ReadInertiaVector(loadCase, kAngularVelocity);
    v[kDomega] = ReadInertiaVector(loadCase, kAngularAcceleration);
    v[kCgomega] = ReadInertiaVector(loadCase, kGlobalAngularVelocity);
    v[kDcomega] = ReadInertiaVector(loadCase, kGlobalAngularAcceleration);
    v[kOrigin] = ReadInertiaVector(loadCase, kInertialFrameOrigin);
  }
  const bool reference = gModel.ReferenceSystemNumber != 0;
  ReferenceAxes axes;
  if (reference) {
    axes = TakeReferenceAxes();
    if (gravityOn) RotateVectorToReference(axes, v[kG]);
    if (rotationOn) {
      for (int32_t d = kOmega; d <= kDcomega; ++d) RotateVectorToReference(axes, v[d]);
      v[kOrigin] = PointInReference(axes, v[kOrigin].v[0], v[kOrigin].v[1], v[kOrigin].v[2]);
    }
  }
  const ModelArrays& m = gModel;
  // Each node's acceleration on its own: the nodes are cut into ranges for
  // the worker threads.
  const int32_t last = static_cast<int32_t>(std::min<int64_t>(m.HighestNode, accelerations.columns()));
  ForEachRange(last, 1 << 14, [&](int64_t first, int64_t final, int32_t) {
    for (int32_t n = static_cast<int32_t>(first); n <= final; ++n) {
      double a[3] = {};
      if (rotationOn) {
        const bool known = n <= m.NodeX.size() && n <= m.NodeY.size() && n <= m.NodeZ.size();
        const double x = known ? m.NodeX(n) : 0.0, y = known ? m.NodeY(n) : 0.0, z = known ? m.NodeZ(n) : 0.0;
        const Float3 p = reference ? PointInReference(axes, x, y, z)
                                   : Float3{{static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)}};
        Float3 d;
        for (int b = 0; b < 3; ++b) d.v[b] = p.v[b] - v[kOrigin].v[b];
        const Float3 c = Cross(v[kOmega], p), e = Cross(v[kCgomega], d);
        const Float3 terms[5] = {Cross(v[kOmega], c), Cross(v[kDomega], p), Cross(v[kCgomega], e),
                                 Cross(v[kDcomega], d), Cross(v[kCgomega], c)};
        for (int b = 0; b < 3; ++b) {
          a[b] = static_cast<double>(terms[0].v[b]) + terms[1].v[b] + terms[2].v[b] + terms[3].v[b] +
                 2.0 * terms[4].v[b];
        }
      }
      if (gravityOn)
        for (int b = 0; b < 3; ++b) a[b] -= v[kG].v[b];
      for (int b = 0; b < 3; ++b) accelerations(b + 1, n) = -a[b];
    }
  });
}

int32_t FormElementInertiaLoad(int32_t order, int32_t element, InertiaAddition* out, ElementMassRecord* mass) {
  if (order > 0) return 0;  // passes with p-elements take no inertia loads
  if (FetchElement(element, kFetchWithCoordinates) == 1) {
    if (mass != nullptr) mass->State = 0;  // the mass properties' fetch fails alike
    return 0;
  }
  CurrentElementBlock& c = gElement;
  // Whatever this routine changes in the current element, the next fetch of
  // the element copies it afresh from the model.
  bool changed = false;
  struct RefetchOnReturn {
    CurrentElementBlock& Block;
    bool& Changed;
    ~RefetchOnReturn() {
      if (Changed) Block.LastFetchedElement = 0;
    }
  } refetch{c, changed};
  if (gModel.ReferenceSystemNumber != 0) {
    for (int32_t k = 1; k <= c.CurrentNodeCount; ++k) {
      double p[3] = {c.CurrentCoordinates[1][k], c.CurrentCoordinates[2][k], c.CurrentCoordinates[3][k]};
      ConvertPointToReferenceSystem(p);
      for (int32_t b = 1; b <= 3; ++b) c.CurrentCoordinates[b][k] = p[b - 1];
    }
    changed = true;
  }
  if (c.CurrentKind == kMASS) {
    const double masses[3] = {c.CurrentRealConstants[1], c.CurrentRealConstants[2], c.CurrentRealConstants[3]};
    return FormLumpedInertiaAdditions(3, 1, masses, out);
  }
  double M[kElementMassEntries];
  ElementMassForm form = mass::FormElementMassMatrix(M, /*inReferenceFrame=*/true);
  changed = changed || form.Reordered;
  // A brick's mass and nodes are the same without a reference system
  // whether its kernel forms the matrix or not.
  if (mass != nullptr && !changed && (c.CurrentKind == kSOLID || c.CurrentKind == kSOLIDPZ)) {
    mass->State = form.Nodes > 0 ? 1 : 0;
    mass->Mass = gTotals.ElementMass;
    if (form.Nodes > 0) FormElementMassPoint(mass->Point);
  }
  if (form.Nodes == 0) return 0;
  return FormInertiaAdditions(form.Components, form.Nodes, M, out);
}

void AddElementInertiaLoads(int32_t& order, int32_t& element) {
  InertiaAddition additions[21];
  AddInertiaAdditions(additions, FormElementInertiaLoad(order, element, additions));
}

}  // namespace tava
