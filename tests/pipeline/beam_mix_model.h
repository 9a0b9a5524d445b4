// A model of every beam load at once, for the passes that must give the same
// bytes whatever runs them: a BEAM3D space frame of bays^3 unit bays (bottom
// joints fixed) with extra members across its top layer: BEAM3D with end
// releases, tapered BEAM3D with their own releases, PIPE and quarter-turn
// ELBOW elements; span loads (concentrated and distributed, element and
// global axes) in cases 1 and 3, gravity in case 2, gravity with rigid
// rotation in case 3, the clamped-arc elbow loads when moments is set. And
// the plain frame under gravity.
//
// spans false leaves out the span loads; inactiveSpanLoad then adds one span
// load in load case 4, which is not active: it loads nothing, but its .BML
// record on the last element makes the inertia loads of the active cases
// take the builder's element-by-element road.
#ifndef TAVA_TESTS_PIPELINE_BEAM_MIX_MODEL_H
#define TAVA_TESTS_PIPELINE_BEAM_MIX_MODEL_H

#include <algorithm>
#include <cstdint>

#include "testkit/meshes.h"
#include "testkit/model_builder.h"

namespace pipetest {

inline testkit::ModelBuilder BeamMixModel(int32_t bays, bool moments, bool spans = true,
                                          bool inactiveSpanLoad = false) {
  constexpr int32_t kBEAM3D = 4, kPIPE = 9, kELBOW = 29;
  testkit::ModelBuilder b;
  b.SetOption("AnalysisTypeOption", 0);
  for (int32_t lc = 1; lc <= 3; ++lc) b.SetOption("LoadCaseFlags", lc, 10001);
  b.SetOption("GravityOption", 1);
  b.SetOption("RotationOption", 1);
  if (moments) b.SetOption("MomentLoadOption", 1);
  b.AddMaterial(1, 2.1e11f, 0.3f, 7850.0f);
  b.AddMaterial(2, 7.0e10f, 0.33f, 2700.0f);
  testkit::MeshOptions o;
  o.Sets.RealSet = 1;
  const testkit::MeshRange frame = testkit::AddFrame(b, bays, bays, bays, bays, bays, bays, o);
  b.AddRealConstants(1, {0.01f, 8.3e-6f, 8.3e-6f, 1.4e-5f, 0.0f, 0.0f, 0.0f}, 1);
  const int32_t side = bays + 1, layer = side * side;
  for (int32_t n = 1; n <= layer; ++n) b.AddRestraint(n, 111111);

  // Released members (group 2: Mz at I, My and Mz at J; set 3: a shear and
  // a torsion release), tapered members (group 3, RC11 / RC12), pipes
  // (group 4) and elbows (group 5) across the top layer.
  b.AddGroup(2, kBEAM3D);
  b.AddRealConstants(2, {0.02f, 9e-6f, 8e-6f, 1.5e-5f, 30.0f, 1.0f, 11.0f}, 2);
  b.AddRealConstants(3, {0.02f, 9e-6f, 8e-6f, 1.5e-5f, 0.0f, 10000.0f, 100000.0f}, 2);
  b.AddGroup(3, kBEAM3D, {0, 2, 0, 0, 0, 0, 0, 0});
  b.AddRealConstants(4, {0.03f, 0.015f, 8e-6f, 8e-6f, 1e-5f, 1e-5f, 2e-5f, 2e-5f, 0.0f, 0.0f, 1.0f, 10.0f}, 3);
  b.AddGroup(4, kPIPE);
  b.AddRealConstants(5, {0.3f, 0.01f}, 4);
  b.AddGroup(5, kELBOW);
  b.AddRealConstants(6, {0.2f, 0.01f}, 5);
  const int32_t top = bays * layer;  // node of (i, j, top) is top + 1 + i + side j
  int32_t e = frame.LastElement, node = frame.LastNode;
  const double z = bays;
  for (int32_t j = 0; j < bays; ++j) {
    for (int32_t i = 0; i < bays; ++i) {
      const int32_t a = top + 1 + i + side * j, c = a + side + 1;  // the cell's diagonal
      switch ((i + j) % 4) {
        case 0: b.AddElement(++e, 2, {a, c}, {1, (i % 2) == 0 ? 2 : 3, 0, 0}); break;
        case 1: b.AddElement(++e, 3, {a, c, frame.LastNode}, {2, 4, 0, 0}); break;
        case 2: b.AddElement(++e, 4, {a, c}, {1, 5, 0, 0}); break;
        default: {
          // A quarter turn of radius 0.5 above the cell, from its corner a.
          const double x = i, y = j;
          b.AddNode(++node, x + 0.5, y, z + 0.5);  // J
          b.AddNode(++node, x, y, z + 0.5);        // centre
          b.AddElement(++e, 5, {a, node - 1, node}, {1, 6, 0, 0});
          break;
        }
      }
    }
  }

  // Span loads of the frame's first members and of the top-layer members.
  if (inactiveSpanLoad) b.AddBeamPointLoad(e, 4, 1, 2, 0.5f, 1.0f);
  for (int32_t m = 1; spans && m <= frame.LastElement; m += 7) {
    b.AddBeamPointLoad(m, 1, 1, 2 + m % 2, 0.3f, -120.0f);
    b.AddBeamPointLoad(m, 1, 2, 13, 0.75f, 40.0f);
    b.AddBeamDistributedLoad(m, 1, 1, 12, 0.0f, -15.0f, 1.0f, -5.0f);
    if (m % 3 == 0) b.AddBeamPointLoad(m, 3, 1, 6, 0.5f, 8.0f);
    if (m % 5 == 0) b.AddBeamDistributedLoad(m, 3, 1, 3, 0.8f, 3.0f, 0.2f, -9.0f);
  }
  for (int32_t m = frame.LastElement + 1; spans && m <= e; ++m) {
    b.AddBeamPointLoad(m, 1, 1, 11, 0.5f, 25.0f);
    b.AddBeamDistributedLoad(m, 3, 1, 13, 0.1f, -4.0f, 0.9f, -6.0f);
  }

  testkit::StoreFileWriter& ilc = b.Store(".ILC", 40, 50);
  ilc.SetInt(2, 3, 1);
  ilc.SetFloats(2, 15, {0.0f, 0.0f, -9.81f});
  ilc.SetInt(3, 3, 111111);
  ilc.SetFloats(3, 15, {0.5f, 0.0f, -9.81f});     // linear acceleration
  ilc.SetFloats(3, 18, {0.0f, 0.1f, 0.8f});       // angular velocity
  ilc.SetFloats(3, 21, {0.02f, 0.0f, 0.05f});     // angular acceleration
  ilc.SetFloats(3, 24, {0.0f, 0.0f, 0.3f});       // global angular velocity
  ilc.SetFloats(3, 27, {0.01f, 0.0f, 0.0f});      // global angular acceleration
  ilc.SetFloats(3, 30, {1.0f, 2.0f, 0.0f});       // origin of the inertial frame
  return b;
}

// The frame alone under gravity in case 1 (the beam load bench's model):
// with more than 16 384 joints its load reduction runs in node ranges.
inline testkit::ModelBuilder GravityFrameModel(int32_t bays, bool inactiveSpanLoad = false) {
  testkit::ModelBuilder b;
  testkit::MeshOptions o;
  o.Sets.RealSet = 1;
  const testkit::MeshRange frame = testkit::AddFrame(b, bays, bays, bays, bays, bays, bays, o);
  // (.BML holds elements up to 4000; a batch of elements that reaches the
  // highest of them takes the element-by-element road.)
  if (inactiveSpanLoad) b.AddBeamPointLoad(std::min(frame.LastElement, 4000), 4, 1, 2, 0.5f, 1.0f);
  b.AddMaterial(1, 2.1e11f, 0.3f, 7850.0f);
  b.AddRealConstants(1, {0.01f, 8.3e-6f, 8.3e-6f, 1.4e-5f, 0.0f, 0.0f, 0.0f});
  for (int32_t n = 1; n <= (bays + 1) * (bays + 1); ++n) b.AddRestraint(n, 111111);
  b.SetOption("AnalysisTypeOption", 0);
  b.SetOption("LoadCaseFlags", 1, 1);
  b.SetOption("GravityOption", 1);
  testkit::StoreFileWriter& ilc = b.Store(".ILC", 40, 50);
  ilc.SetInt(1, 3, 1);
  ilc.SetFloats(1, 15, {0.0f, 0.0f, -9.81f});
  return b;
}

}  // namespace pipetest

#endif  // TAVA_TESTS_PIPELINE_BEAM_MIX_MODEL_H
