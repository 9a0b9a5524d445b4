// Mesh generators of the test kit: a rectangular plate of SHELL4 or SHELL3
// elements, a brick block of SOLID elements (8 or 20 nodes) and a space frame
// of BEAM3D elements, written into a ModelBuilder. Sizes are parameters, so
// the same generators make the small fixtures and the benchmark models.
#ifndef TAVA_TESTKIT_MESHES_H
#define TAVA_TESTKIT_MESHES_H

#include <cstdint>

#include "testkit/model_builder.h"

namespace testkit {

inline constexpr int32_t kTypeBEAM3D = 4;
inline constexpr int32_t kTypeSOLID = 45;
inline constexpr int32_t kTypeSHELL3 = 63;
inline constexpr int32_t kTypeSHELL4 = 64;
inline constexpr int32_t kTypeTETRA10 = 92;

// What a generator made: nodes firstNode .. lastNode (some numbers may be
// unused), elements firstElement .. lastElement.
struct MeshRange {
  int32_t FirstNode = 0, LastNode = 0, NodeCount = 0;
  int32_t FirstElement = 0, LastElement = 0;
};

struct MeshOptions {
  int32_t Group = 1;
  ModelBuilder::ElementSets Sets{1, 0, 0, 0};  // material 1, no real constants
  int32_t FirstNode = 1;
  int32_t FirstElement = 1;
};

// nx x ny cells over lx x ly in the x-y plane (z = 0). Node (i, j), i = 0 .. nx,
// j = 0 .. ny, is FirstNode + i + (nx + 1) j. SHELL4: one element per cell,
// nodes counter-clockwise seen from +z; SHELL3 (type 63): two triangles per
// cell. The group is added with the element type.
MeshRange AddPlate(ModelBuilder& b, int32_t nx, int32_t ny, double lx, double ly, int32_t type = kTypeSHELL4,
                   const MeshOptions& options = {});

// nx x ny x nz bricks over lx x ly x lz. 8 nodes: node (i, j, k) is
// FirstNode + i + (nx + 1)(j + (ny + 1) k); nodes 1-4 the bottom face
// counter-clockwise seen from +z, 5-8 above them. 20 nodes: nodes on the grid
// of half cells, (i, j, k) = FirstNode + i + (2nx + 1)(j + (2ny + 1) k), only
// corners and mid-edge points used; mid-side order 9-12 bottom edges (1-2, 2-3,
// 3-4, 4-1), 13-16 top edges (5-6 ...), 17-20 vertical edges (1-5 ... 4-8).
MeshRange AddBlock(ModelBuilder& b, int32_t nx, int32_t ny, int32_t nz, double lx, double ly, double lz,
                   int32_t nodesPerElement = 8, const MeshOptions& options = {});

// nx x ny x nz cubes over lx x ly x lz, each cut into six TETRA10 that share
// the cube's diagonal from its corner (0, 0, 0) to (1, 1, 1); neighbouring
// cubes share their faces' diagonals, so the mesh is conforming. Nodes lie on
// the grid of half cells, (i, j, k) = FirstNode + i + (2nx + 1)(j + (2ny + 1) k),
// every grid point used (corners, mid-edge points, face and cube centres).
// Local nodes: corners 1-4 with a positive volume, mid-side nodes 5 (1-2),
// 6 (2-3), 7 (3-1), 8 (1-4), 9 (2-4), 10 (3-4). The group is added.
MeshRange AddTetraBlock(ModelBuilder& b, int32_t nx, int32_t ny, int32_t nz, double lx, double ly, double lz,
                        const MeshOptions& options = {});

// A space frame on the grid of (nx + 1)(ny + 1)(nz + 1) joints (numbered as the
// 8-node block): one BEAM3D along every grid segment, elements (I, J, K) with
// the common orientation node K = the node after the joints, placed off every
// grid line at (-lx / (2 nx), -ly / (2 ny), -lz / (2 nz)).
MeshRange AddFrame(ModelBuilder& b, int32_t nx, int32_t ny, int32_t nz, double lx, double ly, double lz,
                   const MeshOptions& options = {});

// The example problems (tava-mkmodel, examples/): each a pass with load cases
// (analysis kind 0) with one active load case of nodal loads.
// Plate: 4 x 2 SHELL4 over 2.0 x 1.0, thickness 0.01 (RC1), steel (EX, NUXY,
// DENS), the edge x = 0 fully restrained, 100 down (-Z) at each node of x = 2.
void AddPlateExample(ModelBuilder& b);
// Block: nx x ny x nz 8-node SOLID bricks of 1.0, steel, the face z = 0
// restrained in X, Y, Z, 10 down at each node of the top face.
void AddBlockExample(ModelBuilder& b, int32_t nx, int32_t ny, int32_t nz);
// Frame: nx x ny x nz BEAM3D grid of 1.0 bays, RC1 the area 0.01, the joints
// of z = 0 fully restrained, 50 along +X at each joint of the top level.
void AddFrameExample(ModelBuilder& b, int32_t nx, int32_t ny, int32_t nz);
// Tetra block: nx x ny x nz cubes of 1.0 cut into six TETRA10 each, steel, a
// p-element pass of order 3 (POrderOption (4,24)), the corners of the face
// z = 0 restrained in X, Y, Z, 10 down at each corner node of the top face.
void AddTetraBlockExample(ModelBuilder& b, int32_t nx, int32_t ny, int32_t nz);

}  // namespace testkit

#endif  // TAVA_TESTKIT_MESHES_H
