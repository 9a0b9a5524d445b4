// Inertia loads: the body accelerations of a load case at every node
// (ComputeNodalBodyAccelerations) and each element's share of the gravity
// and rigid-rotation loads through its mass kernel (AddElementInertiaLoads),
// with the density of a material set that the kernels and the beam inertia
// loads share. Loads-and-mass layer; reads the run state, the record store
// and the current element, adds into the LoadVector.
#include "loads/loads.h"
#include "loads/mass_kernel_support.h"
#include "run/run.h"

namespace tava {

float GetMaterialDensity(int32_t material) {
  const ModelArrays& m = gModel;
  if (material < 1 || material > m.HighestMaterial) return 0.0f;
  if (material > m.MaterialNumbers.size() || m.MaterialNumbers(material) == 0) return 0.0f;
  if (material > m.MaterialProperties.columns()) return 0.0f;
  return m.MaterialProperties(3, material);
}

float mass::NodeRadius(int32_t k, bool) { return static_cast<float>(gElement.CurrentCoordinates[1][k]); }

}  // namespace tava
