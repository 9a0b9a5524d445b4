// Mesh generators of the test kit (see meshes.h).
#include "testkit/meshes.h"

#include <algorithm>
#include <stdexcept>
#include <utility>
#include <string>
#include <vector>

namespace testkit {
namespace {

// Builds regular meshes and four small example models in a ModelBuilder. A generator checks its
// cell counts, registers the element group, adds the nodes with x running fastest, then y, then z,
// adds the elements from the same numbering formula, and returns the number ranges it used. The
// example functions set the options and material first, call a generator with node numbers
// starting at 1, and then place restraints and loads by repeating that formula by hand. A change
// to a generator's numbering therefore has to be carried into its example as well.
void RequireCells(int32_t n, const char* what) {
  if (n < 1) throw std::invalid_argument(std::string("mesh: ") + what + " needs at least one cell");
}

}  // namespace

MeshRange AddPlate(ModelBuilder& b, int32_t nx, int32_t ny, double lx, double ly, int32_t type,
                   const MeshOptions& o) {
  RequireCells(nx, "plate x");
  RequireCells(ny, "plate y");
  if (type != kTypeSHELL4 && type != kTypeSHELL3) throw std::invalid_argument("mesh: plate of SHELL4 or SHELL3");
  b.AddGroup(o.Group, type);
  auto node = [&](int32_t i, int32_t j) { return o.FirstNode + i + (nx + 1) * j; };
  // The product comes first so that the division is done in double; i / nx on its own would be an
  // integer division and give 0 for each i below nx.
  for (int32_t j = 0; j <= ny; ++j)
    for (int32_t i = 0; i <= nx; ++i) b.AddNode(node(i, j), lx * i / nx, ly * j / ny, 0.0);
  int32_t e = o.FirstElement;
  for (int32_t j = 0; j < ny; ++j)
    for (int32_t i = 0; i < nx; ++i) {
      // With nx = 4 and FirstNode = 1 the first cell gets 1, 2, 7, 6, which runs
      // counter-clockwise.
      const int32_t n1 = node(i, j), n2 = node(i + 1, j), n3 = node(i + 1, j + 1), n4 = node(i, j + 1);
      if (type == kTypeSHELL4) {
        b.AddElement(e++, o.Group, {n1, n2, n3, n4}, o.Sets);
      } else {
        // Both triangles contain the diagonal n1-n3 and keep the winding of the cell: 1, 2, 7, 6
        // becomes 1, 2, 7 and 1, 7, 6.
        b.AddElement(e++, o.Group, {n1, n2, n3}, o.Sets);
        b.AddElement(e++, o.Group, {n1, n3, n4}, o.Sets);
      }
    }
  // The counter e already stands one past the last element, hence e - 1.
  return {o.FirstNode, node(nx, ny), (nx + 1) * (ny + 1), o.FirstElement, e - 1};
}

MeshRange AddBlock(ModelBuilder& b, int32_t nx, int32_t ny, int32_t nz, double lx, double ly, double lz,
                   int32_t nodesPerElement, const MeshOptions& o) {
  RequireCells(nx, "block x");
  RequireCells(ny, "block y");
  RequireCells(nz, "block z");
  if (nodesPerElement != 8 && nodesPerElement != 20) throw std::invalid_argument("mesh: block of 8 or 20 nodes");
  b.AddGroup(o.Group, kTypeSOLID);
  const int32_t h = nodesPerElement == 8 ? 1 : 2;  // grid points per cell edge
  const int32_t px = h * nx + 1, py = h * ny + 1, pz = h * nz + 1;
  // Numbers are given to all grid points, including those skipped below, so a 20-node block has
  // gaps in its node numbers but keeps this simple formula.
  auto node = [&](int32_t i, int32_t j, int32_t k) { return o.FirstNode + i + px * (j + py * k); };
  // The casts widen the first factor so that the products are formed in 64 bits. The node figure
  // covers the skipped points too, because the builder's table is indexed by node number.
  b.Reserve(static_cast<int64_t>(px) * py * pz, static_cast<int64_t>(nx) * ny * nz,
            static_cast<int64_t>(nx) * ny * nz * nodesPerElement);
  int32_t count = 0;
  for (int32_t k = 0; k < pz; ++k)
    for (int32_t j = 0; j < py; ++j)
      for (int32_t i = 0; i < px; ++i) {
        // Counts the odd coordinates of the point. With h = 1 the remainders are 0 and nothing is
        // skipped; with h = 2 one cell has 27 points, of which 6 face centres and 1 cell centre
        // drop out, leaving 20.
        if ((i % h != 0) + (j % h != 0) + (k % h != 0) > 1) continue;  // mid-face and centre points
        b.AddNode(node(i, j, k), lx * i / (h * nx), ly * j / (h * ny), lz * k / (h * nz));
        ++count;
      }
  // Corner offsets of local nodes 1-8, then the mid-edge points 9-20.
  static constexpr int32_t kCorner[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                            {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
  // Each pair holds zero-based indices into kCorner, in the order in which the mid-edge nodes
  // follow the corners.
  static constexpr int32_t kEdge[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                           {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
  std::vector<int32_t> nodes(static_cast<size_t>(nodesPerElement));
  int32_t e = o.FirstElement;
  for (int32_t k = 0; k < nz; ++k)
    for (int32_t j = 0; j < ny; ++j)
      for (int32_t i = 0; i < nx; ++i) {
        for (int c = 0; c < 8; ++c)
          nodes[static_cast<size_t>(c)] =
              node(h * (i + kCorner[c][0]), h * (j + kCorner[c][1]), h * (k + kCorner[c][2]));
        if (h == 2)
          for (int m = 0; m < 12; ++m) {
            // Corners lie at even grid indices, so the sum of two corner offsets is the midpoint
            // in half cells: corners 1 and 2 give (1,0,0) + (1,1,0) = (2,1,0), halfway between
            // (2,0,0) and (2,2,0).
            const int32_t* a = kCorner[kEdge[m][0]];
            const int32_t* z = kCorner[kEdge[m][1]];
            nodes[static_cast<size_t>(8 + m)] =
                node(2 * i + a[0] + z[0], 2 * j + a[1] + z[1], 2 * k + a[2] + z[2]);
          }
        b.AddElement(e++, o.Group, nodes, o.Sets);
      }
  return {o.FirstNode, node(px - 1, py - 1, pz - 1), count, o.FirstElement, e - 1};
}

MeshRange AddTetraBlock(ModelBuilder& b, int32_t nx, int32_t ny, int32_t nz, double lx, double ly, double lz,
                        const MeshOptions& o) {
  RequireCells(nx, "tetra block x");
  RequireCells(ny, "tetra block y");
  RequireCells(nz, "tetra block z");
  b.AddGroup(o.Group, kTypeTETRA10);
  const int32_t px = 2 * nx + 1, py = 2 * ny + 1, pz = 2 * nz + 1;
  auto node = [&](int32_t i, int32_t j, int32_t k) { return o.FirstNode + i + px * (j + py * k); };
  const int64_t cubes = static_cast<int64_t>(nx) * ny * nz;
  // Six elements per cube with ten nodes each make 60 node entries per cube.
  b.Reserve(static_cast<int64_t>(px) * py * pz, 6 * cubes, 60 * cubes);
  for (int32_t k = 0; k < pz; ++k)
    for (int32_t j = 0; j < py; ++j)
      for (int32_t i = 0; i < px; ++i)
        b.AddNode(node(i, j, k), lx * i / (2.0 * nx), ly * j / (2.0 * ny), lz * k / (2.0 * nz));
  // The six paths from (0, 0, 0) to (1, 1, 1) along the axes a, b, c.
  static constexpr int32_t kPaths[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
  static constexpr int32_t kMid[6][2] = {{0, 1}, {1, 2}, {2, 0}, {0, 3}, {1, 3}, {2, 3}};
  std::vector<int32_t> nodes(10);
  int32_t e = o.FirstElement;
  for (int32_t k = 0; k < nz; ++k)
    for (int32_t j = 0; j < ny; ++j)
      for (int32_t i = 0; i < nx; ++i)
        for (const auto& path : kPaths) {
          // Corners in half-cell units: v0 is the origin, v1 follows one step along the path, v2
          // two steps, and v3 is the far corner. Path {0, 1, 2} gives v1 = (2,0,0) and v2 =
          // (2,2,0).
          int32_t v[4][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {2, 2, 2}};
          v[1][path[0]] = 2;
          v[2][path[0]] = 2;
          v[2][path[1]] = 2;
          // Positive volume: (v1 - v0) . ((v2 - v0) x (v3 - v0)) > 0.
          const int32_t det = v[1][0] * (v[2][1] * v[3][2] - v[2][2] * v[3][1]) -
                              v[1][1] * (v[2][0] * v[3][2] - v[2][2] * v[3][0]) +
                              v[1][2] * (v[2][0] * v[3][1] - v[2][1] * v[3][0]);
          // Path {0, 1, 2} gives det = 8, path {0, 2, 1} gives -8. Swapping v1 and v2 flips the
          // sign, and it must happen before the mid-side nodes are derived from v.
          if (det < 0)
            for (int c = 0; c < 3; ++c) std::swap(v[1][c], v[2][c]);
          auto at = [&](const int32_t* p) { return node(2 * i + p[0], 2 * j + p[1], 2 * k + p[2]); };
          for (int c = 0; c < 4; ++c) nodes[static_cast<size_t>(c)] = at(v[c]);
          for (int m = 0; m < 6; ++m) {
            const int32_t* a = v[kMid[m][0]];
            const int32_t* z = v[kMid[m][1]];
            // Coordinates are 0 or 2 here, so the sums are even and the halves exact.
            const int32_t mid[3] = {(a[0] + z[0]) / 2, (a[1] + z[1]) / 2, (a[2] + z[2]) / 2};
            nodes[static_cast<size_t>(4 + m)] = at(mid);
          }
          b.AddElement(e++, o.Group, nodes, o.Sets);
        }
  return {o.FirstNode, node(px - 1, py - 1, pz - 1), px * py * pz, o.FirstElement, e - 1};
}

MeshRange AddFrame(ModelBuilder& b, int32_t nx, int32_t ny, int32_t nz, double lx, double ly, double lz,
                   const MeshOptions& o) {
  if (nx < 0 || ny < 0 || nz < 0 || nx + ny + nz == 0) throw std::invalid_argument("mesh: frame needs a segment");
  b.AddGroup(o.Group, kTypeBEAM3D);
  auto node = [&](int32_t i, int32_t j, int32_t k) { return o.FirstNode + i + (nx + 1) * (j + (ny + 1) * k); };
  // A direction without cells gets step 1.0, which avoids a division by zero and still moves the
  // orientation node off the joints' plane: with ny = 0 it lies at y = -0.5.
  auto step = [](double l, int32_t n) { return n > 0 ? l / n : 1.0; };
  const double dx = step(lx, nx), dy = step(ly, ny), dz = step(lz, nz);
  for (int32_t k = 0; k <= nz; ++k)
    for (int32_t j = 0; j <= ny; ++j)
      for (int32_t i = 0; i <= nx; ++i) b.AddNode(node(i, j, k), dx * i, dy * j, dz * k);
  // The last joint has the highest number, so the next one is free.
  const int32_t orientation = node(nx, ny, nz) + 1;
  b.AddNode(orientation, -dx / 2, -dy / 2, -dz / 2);
  int32_t e = o.FirstElement;
  for (int32_t k = 0; k <= nz; ++k)
    for (int32_t j = 0; j <= ny; ++j)
      for (int32_t i = 0; i <= nx; ++i) {
        // Each joint adds only the segments leading to its next neighbours, so no segment is added
        // twice. A 1 x 1 x 0 frame gives 2 + 1 + 1 + 0 = 4 elements.
        if (i < nx) b.AddElement(e++, o.Group, {node(i, j, k), node(i + 1, j, k), orientation}, o.Sets);
        if (j < ny) b.AddElement(e++, o.Group, {node(i, j, k), node(i, j + 1, k), orientation}, o.Sets);
        if (k < nz) b.AddElement(e++, o.Group, {node(i, j, k), node(i, j, k + 1), orientation}, o.Sets);
      }
  return {o.FirstNode, orientation, orientation - o.FirstNode + 1, o.FirstElement, e - 1};
}

// ------------------------------------------------------------ examples
namespace {

// Kind 0, load case 1 active with nodal loads (digits 1 and 4), steel.
void SetUpLoadCasePass(ModelBuilder& b, const std::string& title) {
  b.SetTitle(title);
  b.SetOption("AnalysisTypeOption", 0);
  b.SetOption("LoadCaseFlags", 1, 1001);
  b.SetOption("PrintLoadVectorsOption", 1);  // the report echoes the input
  b.AddMaterial(1, 2.1e11f, 0.3f, 7850.0f);
}

}  // namespace

void AddPlateExample(ModelBuilder& b) {
  SetUpLoadCasePass(b, "PLATE: 4 x 2 SHELL4 cantilever plate, tip load");
  MeshOptions o;
  // Must match the set number passed to AddRealConstants below.
  o.Sets.RealSet = 1;
  const int32_t nx = 4, ny = 2;
  AddPlate(b, nx, ny, 2.0, 1.0, kTypeSHELL4, o);
  b.AddRealConstants(1, {0.01f}, o.Group);
  for (int32_t j = 0; j <= ny; ++j) {
    // With nx = 4 the restrained nodes are 1, 6, 11 and the loaded ones 5, 10, 15.
    b.AddRestraint(1 + (nx + 1) * j, 111111);
    b.AddNodalLoad(1 + nx + (nx + 1) * j, 1, 100, {0, 0, -100.0f, 0, 0, 0, 0});
  }
}

void AddBlockExample(ModelBuilder& b, int32_t nx, int32_t ny, int32_t nz) {
  SetUpLoadCasePass(b, "BLOCK: SOLID brick block, top load");
  // Passing the cell counts as lengths makes cells of size 1.0.
  AddBlock(b, nx, ny, nz, nx, ny, nz, 8);
  const int32_t layer = (nx + 1) * (ny + 1);
  // The bottom layer is nodes 1 to layer, and nz * layer leads to the node straight above. For 2 x
  // 2 x 3 cells the layer has 9 nodes and the top ones are 28 to 36.
  for (int32_t n = 1; n <= layer; ++n) {
    b.AddRestraint(n, 111);
    b.AddNodalLoad(n + nz * layer, 1, 100, {0, 0, -10.0f, 0, 0, 0, 0});
  }
}

void AddFrameExample(ModelBuilder& b, int32_t nx, int32_t ny, int32_t nz) {
  SetUpLoadCasePass(b, "FRAME: BEAM3D space frame, sway load");
  MeshOptions o;
  o.Sets.RealSet = 1;
  AddFrame(b, nx, ny, nz, nx, ny, nz, o);
  b.AddRealConstants(1, {0.01f, 8.3e-6f, 8.3e-6f, 1.4e-5f, 0.0f, 0.0f, 0.0f}, o.Group);
  const int32_t layer = (nx + 1) * (ny + 1);
  for (int32_t n = 1; n <= layer; ++n) {
    b.AddRestraint(n, 111111);
    b.AddNodalLoad(n + nz * layer, 1, 1, {50.0f, 0, 0, 0, 0, 0, 0});
  }
}

void AddTetraBlockExample(ModelBuilder& b, int32_t nx, int32_t ny, int32_t nz) {
  SetUpLoadCasePass(b, "TETRA: TETRA10 p-element block, top load");
  b.SetOption("POrderOption", 3);
  AddTetraBlock(b, nx, ny, nz, nx, ny, nz);
  const int32_t px = 2 * nx + 1, layer = px * (2 * ny + 1);
  // Steps of 2 visit the corner points and pass over the mid-side ones. A single cube has px = 3
  // and layer = 9: nodes 1, 3, 7, 9 are restrained and 19, 21, 25, 27 loaded.
  for (int32_t j = 0; j <= 2 * ny; j += 2)
    for (int32_t i = 0; i <= 2 * nx; i += 2) {
      b.AddRestraint(1 + i + px * j, 111);
      b.AddNodalLoad(1 + i + px * j + 2 * nz * layer, 1, 100, {0, 0, -10.0f, 0, 0, 0, 0});
    }
}

}  // namespace testkit
