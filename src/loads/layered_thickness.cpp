// The total thickness of a layered shell (SHELL3L, SHELL4L, SHELL9L,
// SHELL6L) from its real constants, for the shell edge loads, and its mass
// per unit area for the inertia loads and the mass properties. Loads layer;
// reads the current element and the material table.
#include "loads/loads.h"
#include "run/run.h"

namespace tava {
namespace {

// Layer k holds its thickness in real constant 3k; the element carries 150.
constexpr int32_t kLastLayer = 150 / 3;

}  // namespace

float ComputeLayeredThickness() {
  const CurrentElementBlock& c = gElement;
  const float* rc = c.CurrentRealConstants;
  const bool nineNode = c.CurrentKind == kSHELL9L;
  // Group word 4 of SHELL9L, word 3 of the others; word 9 marks sandwich input.
  const int32_t layers = nineNode ? c.CurrentGroupWords[3] : c.CurrentGroupWords[2];
  if (!nineNode && c.CurrentGroupWords[7] != 0) return 2.0f * rc[3] + rc[5];
  float sum = 0.0f;
  for (int32_t k = 1; k <= layers && k <= kLastLayer; ++k) sum += rc[3 * k];
  return sum;
}

}  // namespace tava

namespace tava {
namespace {

// The material of layer k (real constant 3k + 1) lies within the 150 real
// constants up to layer 49.
constexpr int32_t kLastLayerWithMaterial = (150 - 1) / 3;

float LayerDensity(float materialConstant) { return GetMaterialDensity(ClampToInt32(materialConstant)); }

}  // namespace

// The mass per unit area of the current layered shell: the same layer rules
// as its thickness, each layer with the density of its own material set.
float ComputeLayeredArealDensity() {
  const CurrentElementBlock& c = gElement;
  const float* rc = c.CurrentRealConstants;
  const bool nineNode = c.CurrentKind == kSHELL9L;
  const int32_t layers = nineNode ? c.CurrentGroupWords[3] : c.CurrentGroupWords[2];
  if (!nineNode && c.CurrentGroupWords[7] != 0) return 2.0f * rc[3] * LayerDensity(rc[4]) + rc[5] * LayerDensity(rc[6]);
  float sum = 0.0f;
  for (int32_t k = 1; k <= layers && k <= kLastLayerWithMaterial; ++k) sum += rc[3 * k] * LayerDensity(rc[3 * k + 1]);
  return sum;
}

}  // namespace tava
