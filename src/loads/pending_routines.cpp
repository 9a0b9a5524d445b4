// Routines of the load families still to be built: edge and line kernels,
// curved-shell and eight- and six-node face kernels, beam span and inertia
// loads, element end forces, body accelerations and element inertia loads,
// and mass properties. Each is empty here and adds nothing; its family's
// file replaces it.
#include <cstdint>

#include "loads/loads.h"

namespace tava {

// Element end forces.
void WriteElementEndForces(int32_t&) {}
void WriteEndForceIndex() {}

// Beam span loads.
void AddBeamPointLoads(int32_t&, int32_t&) {}
void AddBeamDistributedLoads(int32_t&, int32_t&) {}

// Beam, pipe and elbow inertia loads.
int32_t AddBeamInertiaLoads(int32_t&, int32_t&, int32_t&) { return 0; }
void AddElbowInertiaLoads(int32_t&, int32_t&, int32_t&) {}

// Body accelerations and element inertia loads.
void ComputeNodalBodyAccelerations(int32_t&, int32_t&) {}
void AddElementInertiaLoads(int32_t&, int32_t&) {}

// Mass properties.
void ComputeMassProperties(int32_t&, int32_t&) {}
float ComputeLayeredArealDensity() { return 0.0f; }


}  // namespace tava
