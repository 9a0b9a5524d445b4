// Models and readers shared by the p-element pass tests: the long-form .IDA
// of a p-element pass, one or two TETRA10 elements and a 2 x 2 x 1 block,
// and the vertices, edges, faces and elements counted from corner lists.
#ifndef TAVA_TESTS_PIPELINE_P_MODELS_H
#define TAVA_TESTS_PIPELINE_P_MODELS_H

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "testkit/model_builder.h"

namespace ptest {

struct Ida {
  bool Ok = false;
  int32_t EquationTotal = 0, NodeAndFaceCount = 0, EntryCount = 0, FaceCount = 0;
  std::vector<std::array<int32_t, 6>> Numbers;       // [entry - 1]
  std::vector<std::array<int32_t, 4>> ElementFaces;  // [element - 1]
  std::vector<int32_t> PCodes;                       // [entry - 1]
};
Ida ReadIda(const std::string& stem);

// The unit tetrahedron, nodes 1-10 (element 1 unless told), and a second element on its
// slanted face: corner 11 at (1, 1, 1), mid-side nodes 12-14 (element 2,
// nodes 2, 3, 4, 11, 6, 10, 9, 12, 13, 14).
void AddUnitTetra(testkit::ModelBuilder& b, int32_t element = 1);
void AddSecondTetra(testkit::ModelBuilder& b);
// Material 1, analysis kind 0, POrderOption p.
void SetUpPPass(testkit::ModelBuilder& b, int32_t p);

enum class Mesh { One, Two, Block };
testkit::ModelBuilder TetraModel(Mesh mesh, int32_t p);

struct Counts {
  int64_t V = 0, Ed = 0, F = 0, T = 0;
};
Counts CountEntities(const testkit::ModelBuilder& b);

}  // namespace ptest

#endif  // TAVA_TESTS_PIPELINE_P_MODELS_H
