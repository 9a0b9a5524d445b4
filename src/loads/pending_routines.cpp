// Routines of the load families still to be built: edge and line kernels,
// curved-shell and eight- and six-node face kernels, beam span and inertia
// loads, element end forces, body accelerations and element inertia loads,
// mass properties, and the p-version loads. Each is empty here and adds
// nothing; its family's file replaces it.
#include <cstdint>

#include "loads/loads.h"

namespace tava {

// Edge and line loads.
void ComputePlaneEdgeLoad(int32_t&) {}
void ComputeBeamUniformLoad() {}
void ComputeAxisymmetricShellLineLoad() {}
void ComputeShellEdgeLoad(int32_t&) {}
void ComputeQuadraticEdgeLoad(int32_t&) {}
void ComputeSegmentedEdgeLoad(int32_t&) {}

// Curved shell faces; eight- and six-node faces.
void ComputeNineNodeShellFaceLoad() {}
void ComputeEightNodeFaceLoad() {}
void ComputeSixNodeFaceLoad(int32_t&) {}
void ComputeSplitSixNodeFaceLoad(int32_t&) {}

// Element end forces.
void WriteElementEndForces(int32_t&) {}
void WriteEndForceIndex() {}

// Beam span loads.
void AddBeamPointLoads(int32_t&, int32_t&) {}
void AddBeamDistributedLoads(int32_t&, int32_t&) {}
void GetBeamAxisPoints(int32_t&, double*, double*, double*) {}
void TransformWithBeamTriad(int32_t&, double& length, double*, double*, double*, double*) { length = 0.0; }
void ApplyEndReleases(double*, int32_t*, double&) {}

// Beam, pipe and elbow inertia loads.
int32_t AddBeamInertiaLoads(int32_t&, int32_t&, int32_t&) { return 0; }
void AddElbowInertiaLoads(int32_t&, int32_t&, int32_t&) {}

// Body accelerations and element inertia loads.
void ComputeNodalBodyAccelerations(int32_t&, int32_t&) {}
void AddElementInertiaLoads(int32_t&, int32_t&) {}

// Mass properties.
void ComputeMassProperties(int32_t&, int32_t&) {}
float ComputeLayeredThickness() { return 0.0f; }
float ComputeLayeredArealDensity() { return 0.0f; }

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
