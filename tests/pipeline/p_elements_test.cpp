// p-element passes run whole in a child process and read back from their
// files: the dimension of the order-p space in .IDA, the entries of faces and
// interiors, the p-codes and the runs of mode equations, the face-constraint
// file .FCN, and the stops of orders out of range.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "pipeline/p_models.h"
#include "pipeline/pass_runner.h"
#include "support/host_process.h"
#include "testkit/meshes.h"
#include "testkit/model_builder.h"
#include "testkit/output_readers.h"

namespace {

namespace fs = std::filesystem;
using namespace ptest;

int64_t SpaceDimension(const Counts& c, int64_t p) {
  return 3 * (c.V + (p - 1) * c.Ed + (p - 1) * (p - 2) / 2 * c.F + (p - 1) * (p - 2) * (p - 3) / 6 * c.T);
}

// Equations an entry of a TETRA10 in-line pass owns, by its p-code: its own
// DOFs and the modes that follow them.
int32_t TetraSlots(int32_t code) {
  if (code == 0) return 3;
  if (code < 20) return 3 * (code - 1);
  if (code < 30) {
    const int32_t q = code - 20;
    return q < 3 ? 0 : 3 * (q - 2) * (q - 1) / 2;
  }
  return code == 34 ? 3 : code == 35 ? 12 : 0;
}

// Empty when every entry's own equations are consecutive and its own plus
// its mode run [first, first + slots) tile 1 .. EquationTotal.
std::string CheckRunsTile(const Ida& r, int32_t dofs, const std::function<int32_t(int32_t)>& slotsOf) {
  std::vector<std::pair<int32_t, int32_t>> runs;
  for (int32_t i = 1; i <= r.EntryCount; ++i) {
    const auto& n = r.Numbers[static_cast<size_t>(i - 1)];
    std::vector<int32_t> own;
    for (int32_t k = 0; k < dofs; ++k)
      if (n[static_cast<size_t>(k)] != 0) own.push_back(n[static_cast<size_t>(k)]);
    const int32_t slots = slotsOf(i);
    if (own.empty()) continue;
    for (size_t k = 1; k < own.size(); ++k)
      if (own[k] != own[0] + static_cast<int32_t>(k))
        return "entry " + std::to_string(i) + ": own equations not consecutive";
    runs.push_back({own[0], std::max<int32_t>(slots, static_cast<int32_t>(own.size()))});
  }
  std::sort(runs.begin(), runs.end());
  int32_t next = 1;
  for (const auto& [first, length] : runs) {
    if (first != next)
      return "equation " + std::to_string(next) + " starts no run (next run at " + std::to_string(first) + ")";
    next = first + length;
  }
  if (next != r.EquationTotal + 1)
    return "runs end at " + std::to_string(next - 1) + ", total " + std::to_string(r.EquationTotal);
  return "";
}

class PElements : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = pipetest::MakeScratchDir("pelements");
    stem_ = dir_ + "/TETRA";
  }
  void TearDown() override { fs::remove_all(dir_); }
  // Each model in a stem of its own, so that no file of an earlier one stays.
  int Run(const testkit::ModelBuilder& b, int passes = 1) {
    stem_ = dir_ + "/T" + std::to_string(++serial_);
    if (!b.Write(stem_)) return -2;
    return pipetest::RunPassesInChild(stem_, dir_, passes);
  }
  // The same through the host program, whose output shows any sanitizer report.
  testsupport::HostRun RunHost(const testkit::ModelBuilder& b) {
    stem_ = dir_ + "/T" + std::to_string(++serial_);
    if (!b.Write(stem_)) return {};
    testsupport::HostRunOptions o;
    o.workdir = dir_;
    return testsupport::RunHostProgram({"0", fs::path(stem_).filename().string()}, o);
  }
  std::string LogText() const {
    const std::vector<uint8_t> log = pipetest::ReadAll(stem_ + ".LOG");
    return std::string(log.begin(), log.end());
  }
  std::string dir_, stem_;
  int serial_ = 0;
};

TEST_F(PElements, InLineTetraEquationsAreTheDimensionOfTheOrderPSpace) {
  const int64_t one[5] = {12, 30, 60, 105, 168}, two[5] = {15, 42, 90, 165, 273};
  for (Mesh mesh : {Mesh::One, Mesh::Two, Mesh::Block}) {
    for (int32_t p = 1; p <= 5; ++p) {
      SCOPED_TRACE("mesh " + std::to_string(static_cast<int>(mesh)) + " p " + std::to_string(p));
      const testkit::ModelBuilder b = TetraModel(mesh, p);
      ASSERT_EQ(Run(b), 0);
      const Ida r = ReadIda(stem_);
      ASSERT_TRUE(r.Ok);
      const Counts c = CountEntities(b);
      EXPECT_EQ(r.EquationTotal, SpaceDimension(c, p));
      if (mesh != Mesh::Block) {
        EXPECT_EQ(r.EquationTotal, (mesh == Mesh::One ? one : two)[p - 1]);
      }
      EXPECT_EQ(r.FaceCount, c.F);
      EXPECT_EQ(r.NodeAndFaceCount, b.HighestNode() + c.F);
      EXPECT_EQ(r.EntryCount, b.HighestNode() + c.F + c.T);
      EXPECT_EQ(CheckRunsTile(r, 3, [&](int32_t i) { return TetraSlots(r.PCodes[static_cast<size_t>(i - 1)]); }), "");
      if (mesh == Mesh::Two) {
        EXPECT_EQ(r.ElementFaces[0][0], r.ElementFaces[1][3]) << "the shared face is one entry";
        std::set<int32_t> faces;
        for (const auto& row : r.ElementFaces) faces.insert(row.begin(), row.end());
        EXPECT_EQ(faces.size(), 7u);
      }
    }
  }
}

// Faces follow the highest node of the element that makes them, then the
// element's interior: for the two elements at p = 4 (faces 15-18 of element
// 1 after node 10, its interior 22, faces 19-21 of element 2 after node 14,
// its interior 23).
TEST_F(PElements, FacesAndInteriorsAreNumberedAfterTheirElementsHighestNode) {
  ASSERT_EQ(Run(TetraModel(Mesh::Two, 4)), 0) << LogText();
  const Ida r = ReadIda(stem_);
  ASSERT_TRUE(r.Ok);
  std::vector<std::pair<int32_t, int32_t>> firsts;  // (first equation, entry)
  for (int32_t i = 1; i <= r.EntryCount; ++i)
    if (r.Numbers[static_cast<size_t>(i - 1)][0] != 0) firsts.push_back({r.Numbers[static_cast<size_t>(i - 1)][0], i});
  std::sort(firsts.begin(), firsts.end());
  std::vector<int32_t> order;
  for (const auto& f : firsts) order.push_back(f.second);
  EXPECT_EQ(order,
            (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 15, 16, 17, 18, 22, 11, 12, 13, 14, 19, 20, 21, 23}));
}

// A p-adaptive pass told to raise the node orders ((4,31) = -2, (20,9) = 1):
// the orders of .NOD field 10 (2 on the mid-side nodes) go up by one below
// the highest order, and the pass numbers the element as one of order 3.
TEST_F(PElements, AdaptivePassRaisesTheNodeOrdersOfTheNodeStore) {
  for (int32_t raise : {1, 0}) {
    SCOPED_TRACE("raise option " + std::to_string(raise));
    testkit::ModelBuilder b = TetraModel(Mesh::One, 4);
    b.SetOption("AdaptiveMethodOption", 2);
    b.SetOption("PassPOrderOption", 2);
    b.SetMasInt(20, 2, 3);   // passes
    b.SetMasInt(4, 31, -2);  // raise the orders
    b.SetMasInt(4, 32, 3);
    b.SetMasInt(20, 9, raise);
    for (int32_t n = 5; n <= 10; ++n) b.SetField(".NOD", n, 10, 2);
    ASSERT_EQ(Run(b), 0) << LogText();
    const Ida r = ReadIda(stem_);
    ASSERT_TRUE(r.Ok);
    // Without the raise option the orders of field 10 are not read: the
    // mid-side nodes take the pass order 2.
    EXPECT_EQ(r.PCodes[4], raise == 1 ? 3 : 2);
    EXPECT_EQ(r.EquationTotal, raise == 1 ? 60 : 30);
    bool ok = false;
    const auto records = pipetest::ReadFramedRecords(stem_ + ".IDA", ok);
    EXPECT_EQ(pipetest::Words(records[2])[4], 0) << "a negative adaptive pass ends as 0";
  }
}

// One element of each other p-kind: the plane, triangle and layered-shell
// families count their modes per node.
TEST_F(PElements, OtherPKindsCountTheirEdgeAndCentreModes) {
  struct Kind {
    int32_t Type, Nodes;
    int64_t Expected[4];  // p = 2 .. 5
  };
  const Kind kinds[] = {{42, 8, {16, 24, 32, 40}}, {2, 6, {12, 18, 24, 30}}, {91, 9, {54, 90, 132, 180}}};
  for (const Kind& k : kinds) {
    // Mode nodes belong to TETRA10 passes: with the mode-node variant asked
    // for, the other kinds still number their modes in line.
    for (int32_t p = 2; p <= 5; ++p) {
      for (int32_t variant : {0, 2}) {
        SCOPED_TRACE("type " + std::to_string(k.Type) + " p " + std::to_string(p) + " variant " +
                     std::to_string(variant));
        testkit::ModelBuilder b;
        const double square[9][2] = {{0, 0},   {1, 0},   {1, 1},   {0, 1},    {0.5, 0},
                                     {1, 0.5}, {0.5, 1}, {0, 0.5}, {0.5, 0.5}};
        const double tri[6][2] = {{0, 0}, {1, 0}, {0, 1}, {0.5, 0}, {0.5, 0.5}, {0, 0.5}};
        std::vector<int32_t> nodes;
        for (int32_t n = 1; n <= k.Nodes; ++n) {
          const double* xy = k.Nodes == 6 ? tri[n - 1] : square[n - 1];
          b.AddNode(n, xy[0], xy[1], 0.0);
          nodes.push_back(n);
        }
        b.AddGroup(1, k.Type);
        b.AddElement(1, 1, nodes);
        b.AddRealConstants(1, {0.01f});
        SetUpPPass(b, p);
        b.SetOption("StaticNumberingOption", variant);
        ASSERT_EQ(Run(b), 0) << LogText();
        const Ida r = ReadIda(stem_);
        ASSERT_TRUE(r.Ok);
        EXPECT_EQ(r.EquationTotal, k.Expected[p - 2]);
        EXPECT_FALSE(pipetest::FileExists(stem_ + ".LST")) << "no mode list";
        EXPECT_EQ(r.EntryCount, k.Nodes) << "no face or interior entries";
      }
    }
  }
}

// The p-codes and equation runs of single entries.
TEST_F(PElements, PCodesAndSlotTotalsOfEntries) {
  struct Case {
    const char* Name;
    int32_t P;
    bool RestrainedEdge, Bound;
    int32_t MidCode, FaceCode, InteriorCode;
    int32_t MidSlots, FaceSlots, InteriorSlots;  // equations of node 6, face 1, the interior
    int64_t Total;
  };
  const Case cases[] = {
      {"order 3", 3, false, false, 3, 23, 33, 6, 3, 0, 60},
      {"order 5", 5, false, false, 5, 25, 35, 12, 18, 12, 168},
      // Corners 1, 2 and the mid-side node 5 between them fully restrained.
      {"restrained edge", 3, true, false, 3, 23, 33, 6, 3, 0, 48},
      // A BOUND element makes its node 2 (node 5) 333333: taken as restrained.
      {"kept digit from a BOUND", 3, false, true, 3, 23, 33, 6, 3, 0, 54},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    testkit::ModelBuilder b = TetraModel(Mesh::One, c.P);
    if (c.RestrainedEdge) {
      b.AddRestraint(1, 111);
      b.AddRestraint(2, 111);
      b.AddRestraint(5, 111);
    }
    if (c.Bound) {
      b.AddGroup(2, 14);
      b.AddElement(2, 2, {1, 5});
    }
    ASSERT_EQ(Run(b), 0) << LogText();
    const Ida r = ReadIda(stem_);
    ASSERT_TRUE(r.Ok);
    EXPECT_EQ(r.EquationTotal, c.Total);

    EXPECT_EQ(r.PCodes[0], 0);
    EXPECT_EQ(r.PCodes[5], c.MidCode);
    const int32_t face1 = r.ElementFaces[0][0];
    EXPECT_EQ(r.PCodes[static_cast<size_t>(face1 - 1)], c.FaceCode);
    const int32_t interior = r.NodeAndFaceCount + 1;
    EXPECT_EQ(r.PCodes[static_cast<size_t>(interior - 1)], c.InteriorCode);
    std::map<int32_t, int32_t> slots = {{6, c.MidSlots}, {face1, c.FaceSlots}, {interior, c.InteriorSlots}};
    EXPECT_EQ(CheckRunsTile(r, 3,
                            [&](int32_t i) {
                              if (c.RestrainedEdge && (i == 1 || i == 2 || i == 5)) return 0;
                              if (c.Bound && i == 5) return 0;
                              return slots.count(i) ? slots[i] : TetraSlots(r.PCodes[static_cast<size_t>(i - 1)]);
                            }),
              "");
    if (c.RestrainedEdge || c.Bound) {
      for (int32_t k = 0; k < 6; ++k) EXPECT_EQ(r.Numbers[4][static_cast<size_t>(k)], 0) << "node 5 DOF " << k + 1;
    }
    // The mid-side node's run: its own three and the modes after them.
    const auto& mid = r.Numbers[5];
    EXPECT_EQ(mid[1], mid[0] + 1);
    EXPECT_EQ(mid[2], mid[0] + 2);
  }
}

// Corners 1, 2, 3 (face 4 of the element, entry 14) restrained in direction
// 1 only at node 1, in 1 and 2 at node 2, in all three at node 3.
TEST_F(PElements, FaceConstraintFileListsFacesOnLocallyRestrainedCorners) {
  for (int32_t system : {1, 0}) {
    SCOPED_TRACE("system " + std::to_string(system));
    testkit::ModelBuilder b = TetraModel(Mesh::One, 3);
    b.AddCoordinateSystem(1, 1, {0, 1, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0});
    b.AddRestraint(1, 1, {}, system);
    b.AddRestraint(2, 11, {}, system);
    b.AddRestraint(3, 111, {}, system);
    ASSERT_EQ(Run(b), 0) << LogText();
    const std::vector<uint8_t> bytes = pipetest::ReadAll(stem_ + ".FCN");
    const std::vector<int32_t> expected = system == 1 ? std::vector<int32_t>{1, 14, 1} : std::vector<int32_t>{0};
    EXPECT_EQ(pipetest::Words(bytes), expected);
    const testkit::FaceConstraintFile f = testkit::ReadFaceConstraintFile(stem_ + ".FCN");
    EXPECT_EQ(f.Count, system == 1 ? 1 : 0);
  }
}

// Orders out of range stop the pass in the child, with a run log and the
// pass flag left set, never a sanitizer report.
TEST_F(PElements, OrdersOutOfRangeStop) {
  struct Case {
    const char* Name;
    int32_t Type, Nodes, P;
    const char* LogText;  // "" for a catalogue message
  };
  const Case cases[] = {
      {"TETRA10 order 6", 92, 10, 6, ""},
      {"SHELL9L order 6", 91, 9, 6, ""},
      {"PLANE2D order 11", 42, 8, 11, "PLANE2D element 1 has p-order 11"},
      {"no p-kind", 45, 8, 2, "no PLANE2D, TRIANG, TETRA10 or SHELL9L"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    testkit::ModelBuilder b;
    std::vector<int32_t> nodes;
    for (int32_t n = 1; n <= c.Nodes; ++n) {
      b.AddNode(n, n % 2, n / 2 % 2, n / 4 % 2);
      nodes.push_back(n);
    }
    b.AddGroup(1, c.Type);
    b.AddElement(1, 1, nodes);
    b.AddRealConstants(1, {0.01f});
    SetUpPPass(b, c.P);
    const testsupport::HostRun run = RunHost(b);
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_FALSE(run.SanitizerReport()) << run.output;
    EXPECT_TRUE(pipetest::FileExists(stem_ + ".LOG"));
    if (*c.LogText != '\0') {
      EXPECT_NE(LogText().find(c.LogText), std::string::npos) << LogText();
    }
    EXPECT_EQ(pipetest::MasField(stem_, 19, 5), 1);
    EXPECT_FALSE(pipetest::FileExists(stem_ + ".IDA") && ReadIda(stem_).Ok) << "nothing numbered";
  }
}

// Elements fanned around one node: 300 faces meet at node 1, far past the
// 150 a fixed list would hold, and the pass ends normally.
TEST_F(PElements, ANodeWithThreeHundredFacesEndsNormally) {
  testkit::ModelBuilder b;
  b.AddNode(1, 0, 0, 0);
  b.AddGroup(1, testkit::kTypeTETRA10);
  int32_t next = 2;
  for (int32_t e = 1; e <= 100; ++e) {
    std::vector<int32_t> n = {1};
    for (int i = 0; i < 9; ++i) {
      b.AddNode(next, e, i, 1);
      n.push_back(next++);
    }
    b.AddElement(e, 1, n);
  }
  SetUpPPass(b, 3);
  const testsupport::HostRun run = RunHost(b);
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_FALSE(run.SanitizerReport()) << run.output;
  const Ida r = ReadIda(stem_);
  ASSERT_TRUE(r.Ok);
  EXPECT_EQ(r.FaceCount, 400);
  EXPECT_EQ(r.EntryCount, b.HighestNode() + 400 + 100);
}

}  // namespace
