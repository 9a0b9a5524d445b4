// The test kit's TETRA10 block: cubes of six tetrahedra that fill the block
// (volumes sum to it, each positive), a conforming mesh (every inner face
// shared by two elements, every mid-side node halfway along its edge and shared
// by the elements on that edge), and tava-mkmodel tetra10 writing it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "testkit/meshes.h"
#include "testkit/model_builder.h"
#include "testkit/store_file.h"
#include "support/problem_folder.h"

namespace {

namespace fs = std::filesystem;

// Corner pairs by position in the element's node list: the mid-side node of edge m is entry 4 + m,
// after the four corners.
constexpr int kEdges[6][2] = {{0, 1}, {1, 2}, {2, 0}, {0, 3}, {1, 3}, {2, 3}};

TEST(TetraBlock, SixTetrahedraPerCubeFillTheBlockConformingly) {
  testkit::ModelBuilder b;
  const int32_t nx = 3, ny = 2, nz = 2;
  const testkit::MeshRange r = testkit::AddTetraBlock(b, nx, ny, nz, 3.0, 2.0, 1.0);
  EXPECT_EQ(r.LastElement, 6 * nx * ny * nz);
  // With mid-side nodes the block is a grid of half steps: 7 * 5 * 5 = 175 nodes for 72 elements.
  EXPECT_EQ(r.NodeCount, (2 * nx + 1) * (2 * ny + 1) * (2 * nz + 1));
  double volume = 0.0;
  std::map<std::array<int32_t, 3>, int> faces;
  std::map<std::array<int32_t, 2>, int32_t> midOf;
  for (int32_t e = r.FirstElement; e <= r.LastElement; ++e) {
    const std::vector<int32_t> n = b.ElementNodes(e);
    ASSERT_EQ(n.size(), 10u);
    std::array<std::array<float, 3>, 10> x{};
    for (size_t i = 0; i < 10; ++i) x[i] = b.NodeCoordinates(n[i]);
    double d[3][3];
    for (int i = 0; i < 3; ++i)
      for (int k = 0; k < 3; ++k)
        d[i][k] = x[static_cast<size_t>(i) + 1][static_cast<size_t>(k)] - x[0][static_cast<size_t>(k)];
    // The rows of d are the edges from corner 0 to corners 1, 2 and 3, so the determinant is six
    // times the signed volume. It is positive only if the corners are listed in the right sense.
    const double det = d[0][0] * (d[1][1] * d[2][2] - d[1][2] * d[2][1]) -
                       d[0][1] * (d[1][0] * d[2][2] - d[1][2] * d[2][0]) +
                       d[0][2] * (d[1][0] * d[2][1] - d[1][1] * d[2][0]);
    EXPECT_GT(det, 0.0) << "element " << e;
    volume += det / 6.0;
    for (int m = 0; m < 6; ++m) {
      const size_t a = static_cast<size_t>(kEdges[m][0]), z = static_cast<size_t>(kEdges[m][1]);
      for (size_t k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(x[4 + static_cast<size_t>(m)][k], (x[a][k] + x[z][k]) / 2);
      // Sorting the two corners gives an edge the same key from whichever element it is seen.
      // emplace keeps the first mid-side node found, and each later element on the edge must name
      // that same node.
      const std::array<int32_t, 2> key{std::min(n[a], n[z]), std::max(n[a], n[z])};
      auto [it, fresh] = midOf.emplace(key, n[4 + static_cast<size_t>(m)]);
      EXPECT_EQ(it->second, n[4 + static_cast<size_t>(m)]) << "one mid-side node per edge";
    }
    // Face j is made of the corners other than j. The sorted triple is its key, so neighbours that
    // list the corners in different orders still count the same face.
    for (int j = 0; j < 4; ++j) {
      std::array<int32_t, 3> f{};
      for (int i = 0, k = 0; i < 4; ++i)
        if (i != j) f[static_cast<size_t>(k++)] = n[static_cast<size_t>(i)];
      std::sort(f.begin(), f.end());
      faces[f] += 1;
    }
  }
  EXPECT_NEAR(volume, 6.0, 1e-5);
  int boundary = 0;
  for (const auto& [f, uses] : faces) {
    EXPECT_LE(uses, 2);
    boundary += uses == 1;
  }
  // An outer face is used by one element only. Each cube face on the surface is cut into two
  // triangles and each direction has two opposite sides, hence the factor 4: 4 * (6 + 4 + 6) = 64.
  EXPECT_EQ(boundary, 4 * (nx * ny + ny * nz + nx * nz)) << "two triangles per cube face on the outside";
}

TEST(TetraBlock, MkmodelWritesTheTetraExample) {
  const fs::path out = testsupport::TestTempRoot() / ("tava_mkmodel_tetra_" + std::to_string(::getpid()));
  // The folder is removed first, so the tool has to create both it and the T folder inside, and no
  // files of an earlier run can satisfy the checks.
  fs::remove_all(out);
  const std::string stem = (out / "T" / "TETRA").string();
  const std::string command = std::string(TAVA_BIN_DIR) + "/tava-mkmodel tetra10 2 1 1 " + stem + " > /dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const testkit::StoreFileReader mas(stem + ".MAS");
  ASSERT_TRUE(mas.Ok());
  EXPECT_EQ(mas.Int(4, 24 + 1), 3) << "p-order 3";
  const testkit::StoreFileReader ele(stem + ".ELE");
  // Two cubes of six tetrahedra give elements 1 to 12.
  EXPECT_EQ(ele.HighestKey(), 12);
  const std::string bad = std::string(TAVA_BIN_DIR) + "/tava-mkmodel tetra10 0 1 1 " + stem + " > /dev/null 2>&1";
  EXPECT_NE(std::system(bad.c_str()), 0) << "a block needs a cube in each direction";
  fs::remove_all(out);
}

}  // namespace
