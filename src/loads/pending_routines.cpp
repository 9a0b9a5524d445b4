// Routines of the load families still to be built: beam span loads, beam,
// pipe and elbow inertia loads and element end forces. Each is empty here and
// adds nothing; its family's file replaces it.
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

}  // namespace tava
