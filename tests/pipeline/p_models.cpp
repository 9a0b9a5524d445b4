// Models and readers shared by the p-element pass tests (p_models.h).
#include "pipeline/p_models.h"

#include <algorithm>
#include <set>

#include "pipeline/pass_runner.h"
#include "testkit/meshes.h"
#include "testkit/output_readers.h"

namespace ptest {

// Reads back the numbering file of a p-element pass, builds small tetrahedral models for such
// passes, and counts a model's vertices, edges and faces from its element lists alone, without
// looking at a pass's output. TetraModel lays down the mesh, then the material and options, and
// returns the builder for the caller to extend or write. ReadIda takes the records in order and
// returns early on a mismatch, with the fields read so far filled in, so its result counts only
// when Ok is true.
Ida ReadIda(const std::string& stem) {
  Ida r;
  bool ok = false;
  const auto records = pipetest::ReadFramedRecords(stem + ".IDA", ok);
  if (!ok || records.size() < 4) return r;
  const std::vector<int32_t> one = pipetest::Words(records[0]);
  r.EquationTotal = one[0];
  r.NodeAndFaceCount = one[1];
  r.EntryCount = one[2];
  if (one.size() != 3 + 6 * static_cast<size_t>(r.EntryCount)) return r;
  for (int32_t i = 0; i < r.EntryCount; ++i) {
    std::array<int32_t, 6> n{};
    for (size_t k = 0; k < 6; ++k) n[k] = one[3 + 6 * static_cast<size_t>(i) + k];
    r.Numbers.push_back(n);
  }
  const std::vector<int32_t> two = pipetest::Words(records[1]);
  r.FaceCount = two[0];
  // Only whole groups of four are taken: 9 words give two elements, since the groups end at words
  // 5 and 9.
  for (size_t e = 0; 1 + 4 * e + 4 <= two.size(); ++e)
    r.ElementFaces.push_back({two[1 + 4 * e], two[2 + 4 * e], two[3 + 4 * e], two[4 + 4 * e]});
  r.PCodes = testkit::ValuesOf<int32_t>(records[2], 28);
  r.Ok = r.PCodes.size() == static_cast<size_t>(r.EntryCount);
  return r;
}

// The corner and mid-side nodes of the unit tetrahedron (nodes 1-10) and of a
// second element on its slanted face (corner 11, mid-side nodes 12-14).
void AddUnitTetra(testkit::ModelBuilder& b, int32_t element) {
  const double corners[4][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  const int edges[6][2] = {{0, 1}, {1, 2}, {2, 0}, {0, 3}, {1, 3}, {2, 3}};
  for (int n = 0; n < 4; ++n) b.AddNode(n + 1, corners[n][0], corners[n][1], corners[n][2]);
  for (int e = 0; e < 6; ++e) {
    const double* p = corners[edges[e][0]];
    const double* q = corners[edges[e][1]];
    // The order of the edge table fixes the node numbers: edge 3 joins corners 1 and 4 and becomes
    // node 8 at (0, 0, 0.5).
    b.AddNode(5 + e, (p[0] + q[0]) / 2, (p[1] + q[1]) / 2, (p[2] + q[2]) / 2);
  }
  b.AddGroup(1, testkit::kTypeTETRA10);
  b.AddElement(element, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
}

// Needs AddUnitTetra first, which supplies group 1 and the six shared nodes 2, 3, 4, 6, 9 and 10.
void AddSecondTetra(testkit::ModelBuilder& b) {
  b.AddNode(11, 1, 1, 1);
  b.AddNode(12, 1, 0.5, 0.5);
  b.AddNode(13, 0.5, 1, 0.5);
  b.AddNode(14, 0.5, 0.5, 1);
  b.AddElement(2, 1, {2, 3, 4, 11, 6, 10, 9, 12, 13, 14});
}

void SetUpPPass(testkit::ModelBuilder& b, int32_t p) {
  b.AddMaterial(1, 2.0e11f, 0.3f, 7800.0f);
  b.SetOption("AnalysisTypeOption", 0);
  b.SetOption("POrderOption", p);
}

testkit::ModelBuilder TetraModel(Mesh mesh, int32_t p) {
  testkit::ModelBuilder b;
  if (mesh == Mesh::Block) {
    testkit::AddTetraBlock(b, 2, 2, 1, 2.0, 2.0, 1.0);
  } else {
    AddUnitTetra(b);
    if (mesh == Mesh::Two) AddSecondTetra(b);
  }
  SetUpPPass(b, p);
  return b;
}

// The sets hold sorted corner numbers, so an edge or face shared by two elements counts once
// whatever its direction. Mesh::Two gives 5 vertices, 9 edges, 7 faces and 2 elements, because
// face 2-3-4 and its three edges are common to both.
Counts CountEntities(const testkit::ModelBuilder& b) {
  std::set<int32_t> v;
  std::set<std::array<int32_t, 2>> ed;
  std::set<std::array<int32_t, 3>> f;
  Counts c;
  for (int32_t e = 1; e <= b.HighestElement(); ++e) {
    const std::vector<int32_t> n = b.ElementNodes(e);
    if (n.size() < 4) continue;
    c.T += 1;
    for (int i = 0; i < 4; ++i) {
      v.insert(n[static_cast<size_t>(i)]);
      for (int j = i + 1; j < 4; ++j) {
        ed.insert({std::min(n[static_cast<size_t>(i)], n[static_cast<size_t>(j)]),
                   std::max(n[static_cast<size_t>(i)], n[static_cast<size_t>(j)])});
        for (int k = j + 1; k < 4; ++k) {
          std::array<int32_t, 3> t{n[static_cast<size_t>(i)], n[static_cast<size_t>(j)], n[static_cast<size_t>(k)]};
          std::sort(t.begin(), t.end());
          f.insert(t);
        }
      }
    }
  }
  c.V = static_cast<int64_t>(v.size());
  c.Ed = static_cast<int64_t>(ed.size());
  c.F = static_cast<int64_t>(f.size());
  return c;
}

}  // namespace ptest
