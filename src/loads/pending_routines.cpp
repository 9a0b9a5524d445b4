// Routines of the load families still to be built: edge and line kernels,
// curved-shell and eight- and six-node face kernels, beam span and inertia
// loads, element end forces, body accelerations and element inertia loads,
// mass properties, and the p-version loads. Each is empty here and adds
// nothing; its family's file replaces it.
#include <cstdint>

#include "loads/loads.h"

namespace tava {

// p-version edge, face and nodal loads.
void IntegrateEdgeLoad(int32_t& nodeCount, int32_t&, double*, double*, int32_t&) { nodeCount = 0; }
void AssembleEdgeLoad(int32_t&, int32_t&) {}
void ComputeHierarchicEdgeLoad(int32_t& nodeCount, int32_t&, double*, double*, int32_t&) { nodeCount = 0; }
void ScatterHierarchicEdgeLoad(int32_t&, int32_t&, double*) {}
void IntegrateTriangleFacePressure(int32_t&, int32_t&, double*, double*, double*, double*) {}
void IntegrateQuadrilateralFacePressure(int32_t&, int32_t&, double*, double*, double*) {}
void AssembleFaceLoad(int32_t&, int32_t&, int32_t&, double*) {}
void ScatterFaceLoadToModes(int32_t&, int32_t&, double*) {}
void SpreadMidNodeLoad(int32_t&, int32_t&, int32_t&, double*) {}
void RejectCentreNodeLoad(int32_t&, int32_t&, int32_t&, double*) {}
void PrintNodalLoadVector(int32_t&, int32_t&) {}

}  // namespace tava
