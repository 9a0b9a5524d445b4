// Mid-side node loads spread over the ends and the even modes, the face
// modes of TETRA10 faces scattered onto the mode nodes of a hand-written
// .LST, the face-local mode positions against the layout of the mode list,
// the stop for a load on a shell centre node, and the printed load vector
// against gfortran's G11.4.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "ploads/ploads_fixture.h"
#include "report/report_format.h"
#include "store/store.h"

namespace {

std::vector<std::string>& Lines() {
  static std::vector<std::string> lines;
  return lines;
}

class PNodalTest : public ploadstest::PLoadTest {
 protected:
  // Corners 1, 2 and the mid-side node 3 between them, node 3 carrying
  // `modes` modes per DOF; EdgeEndNodes(3) = (end1, end2).
  void Edge(int32_t dof, int32_t modes, int32_t end1 = 1, int32_t end2 = 2) {
    tava::gModel.HighestNode = 3;
    Number({1, 1, modes}, dof);
    tava::gNumbering.EdgeEndNodes.Allocate(2, 3);
    tava::gNumbering.EdgeEndNodes(1, 3) = end1;
    tava::gNumbering.EdgeEndNodes(2, 3) = end2;
  }
  void Spread(int32_t p, int32_t dof, const std::vector<double>& values) {
    double v[6] = {};
    for (size_t i = 0; i < values.size(); ++i) v[i] = values[i];
    int32_t node = 3, order = p, d = dof;
    tava::SpreadMidNodeLoad(node, order, d, v);
  }

  // A mode list file .LST in the temp folder on ModeListSlot, with the
  // records of elements 1 .. records.size() (level, then the mode numbers).
  void WriteModeList(const std::vector<std::vector<int32_t>>& records) {
    const std::string path = stem_ + ".LST";
    std::vector<uint8_t> bytes(240 * records.size(), 0);
    for (size_t e = 0; e < records.size(); ++e)
      std::memcpy(bytes.data() + 240 * e, records[e].data(), 4 * records[e].size());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    int32_t slot = 0, error = 0;
    tava::OpenRawFile(path.c_str(), slot, error);
    ASSERT_EQ(error, 0);
    tava::gUnits.ModeListSlot = slot;
  }
  void TearDown() override {
    if (tava::gUnits.ModeListSlot != 0) tava::CloseRawFile(tava::gUnits.ModeListSlot);
    tava::gUnits.ModeListSlot = 0;
    tava::gLoad.ModeNodeForces.Free();
    PLoadTest::TearDown();
  }
  void ModeNodes(int32_t count) {
    tava::gLoad.ModeNodeCount = count;
    tava::gLoad.ModeNodeForces.Allocate(3 * count + 1);
  }
  double Force(int32_t node, int32_t i) const { return tava::gLoad.ModeNodeForces(3 * (node - 1) + i); }
};

TEST_F(PNodalTest, MidSideLoadIsSpreadByTheTable) {
  const double F = 96.0;
  const struct {
    const char* what;
    int32_t dof, p;
    std::vector<double> modeShares;  // degree 2, 3, 4, 5 ... of DOF 1
  } rows[] = {
      {"plane order 2", 2, 2, {-0.125}},
      {"plane order 3", 2, 3, {-0.125, 0.0}},
      {"plane order 4", 2, 4, {-0.125, 0.0, static_cast<double>(-1.0f / 384.0f)}},
      {"plane order 5", 2, 5, {-0.125, 0.0, static_cast<double>(-1.0f / 384.0f), 0.0}},
      {"TETRA10 order 4", 3, 4, {0.25, 0.0, -0.25}},
      {"SHELL9L order 5", 6, 5, {-0.125, 0.0, static_cast<double>(-1.0f / 384.0f), 0.0}},
  };
  for (const auto& row : rows) {
    Edge(row.dof, row.p - 1);
    Spread(row.p, row.dof, {F});
    EXPECT_EQ(At(Eq(1, 1)), F / 2) << row.what;
    EXPECT_EQ(At(Eq(1, 2)), F / 2) << row.what;
    for (size_t m = 0; m < row.modeShares.size(); ++m)
      EXPECT_EQ(Mode(3, 1, static_cast<int32_t>(m) + 1, row.dof), row.modeShares[m] * F) << row.what << " mode " << m;
    double shares = 0.0;
    for (const double s : row.modeShares) shares += s * F;
    EXPECT_DOUBLE_EQ(Total(), F + shares) << row.what;  // the ends take F between them
  }
}

TEST_F(PNodalTest, RestrainedDirectionPassesNothingOn) {
  Edge(2, 1);
  Eq(1, 3) = 6001;  // x of the mid-side node kept for its reaction
  SetRestrainedCount(1);
  Spread(2, 2, {10.0, 20.0});
  EXPECT_EQ(At(Eq(1, 1)), 0.0);
  EXPECT_EQ(At(Eq(1, 2)), 0.0);
  EXPECT_EQ(tava::gWork.RestrainedLoads(1), 0.0f);
  EXPECT_EQ(At(Eq(2, 1)), 10.0);
  EXPECT_EQ(At(Eq(2, 3)), -2.5);  // nA = 1: the y mode run over one DOF
}

TEST_F(PNodalTest, NodeOffAnyEdgeTakesItsLoadItselfAndAMissingEndNothing) {
  Edge(6, 1, 0, 0);
  Spread(2, 6, {1, 2, 3, 4, 5, 6});
  for (int32_t j = 1; j <= 6; ++j) EXPECT_EQ(At(Eq(j, 3)), j);
  EXPECT_EQ(Total(), 21.0);
  Edge(2, 1, 1, 0);
  Spread(2, 2, {8.0});
  EXPECT_EQ(At(Eq(1, 1)), 4.0);
  EXPECT_EQ(Total(), 4.0 - 1.0);
}

TEST_F(PNodalTest, ModeNodeVariantGivesTheDegreeFourShareToTheEdgesModeNode) {
  // Element 1: nodes 1 .. 10, node 7 the mid-side node of its edge 3; the
  // level-4 edge modes 31 .. 36.
  tava::gStart.ModeNodeVariant = 2;
  tava::gLoad.AssemblyPOrder = 4;
  tava::gModel.HighestNode = 10;
  Number(std::vector<int32_t>(10, 1), 3);
  tava::gNumbering.EdgeEndNodes.Allocate(2, 10);
  tava::gNumbering.EdgeEndNodes(1, 7) = 3, tava::gNumbering.EdgeEndNodes(2, 7) = 1;
  tava::gNumbering.TetraNodes.Allocate(10, 1);
  for (int32_t k = 1; k <= 10; ++k) tava::gNumbering.TetraNodes(k, 1) = k;
  std::vector<int32_t> record = {4};
  for (int32_t k = 1; k <= 35; ++k) record.push_back(k <= 20 ? k : k + 10);
  WriteModeList({record});
  ModeNodes(45);
  double v[6] = {4.0, -8.0, 12.0};
  int32_t node = 7, p = 4, dof = 3;
  tava::SpreadMidNodeLoad(node, p, dof, v);
  for (int32_t j = 1; j <= 3; ++j) {
    EXPECT_EQ(At(Eq(j, 7)), 0.25 * v[j - 1]);
    EXPECT_EQ(At(Eq(j, 3)), 0.5 * v[j - 1]);
    EXPECT_EQ(At(Eq(j, 1)), 0.5 * v[j - 1]);
    EXPECT_EQ(Force(33, j), -0.25 * v[j - 1]) << j;  // entry 23: edge 3 at level 4
  }
  EXPECT_DOUBLE_EQ(Total(), 1.25 * (4.0 - 8.0 + 12.0));
}

// The element's mode list by its layout: vertices 1-4, mid-side nodes 5-10,
// level-3 edges 11-16 and faces 17-20 (face opposite V at 16 + V), level-4
// edges 21-26 and faces 27-34 (two each), the interior 35, level-5 edges
// 36-41 and faces 42-53 (three each).
std::vector<int32_t> FaceModesByLayout(int face, int p) {
  const int corners[4][3] = {{1, 2, 3}, {1, 4, 2}, {2, 4, 3}, {3, 4, 1}};
  const int vertex[4] = {4, 3, 1, 2};
  // The mid-side node of the edge between two vertices.
  auto mid = [](int a, int b) {
    const int edges[6][2] = {{1, 2}, {2, 3}, {3, 1}, {1, 4}, {2, 4}, {3, 4}};
    for (int e = 0; e < 6; ++e)
      if ((edges[e][0] == a && edges[e][1] == b) || (edges[e][0] == b && edges[e][1] == a)) return 5 + e;
    return 0;
  };
  const int* C = corners[face - 1];
  const int M[3] = {mid(C[0], C[1]), mid(C[1], C[2]), mid(C[2], C[0])};
  const int V = vertex[face - 1];
  const int edgeStart[4] = {5, 11, 21, 36};  // degree 2 .. 5 of edge 1
  std::vector<int32_t> list(C, C + 3);
  for (int degree = 2; degree <= p; ++degree)
    for (const int m : M) list.push_back(edgeStart[degree - 2] + (m - 5));
  if (p >= 3) list.push_back(16 + V);
  for (int k = 0; p >= 4 && k < 2; ++k) list.push_back(27 + 2 * (V - 1) + k);
  for (int k = 0; p >= 5 && k < 3; ++k) list.push_back(42 + 3 * (V - 1) + k);
  return list;
}

TEST(FaceModeIndices, EveryFaceAndLevelFollowsTheModeList) {
  for (int32_t face = 1; face <= 4; ++face) {
    for (int32_t p = 2; p <= 5; ++p) {
      int32_t positions[21] = {}, vertex = 0, f = face, level = p;
      tava::GetFaceModeIndices(f, vertex, level, positions);
      const std::vector<int32_t> expected = FaceModesByLayout(face, p);
      EXPECT_EQ(std::vector<int32_t>(positions, positions + expected.size()), expected) << face << " " << p;
      EXPECT_EQ(static_cast<int32_t>(expected.size()), (p + 1) * (p + 2) / 2);
    }
  }
  int32_t positions[21] = {}, vertex = 0, face = 3, level = 3;
  tava::GetFaceModeIndices(face, vertex, level, positions);
  EXPECT_EQ(std::vector<int32_t>(positions, positions + 10), (std::vector<int32_t>{2, 4, 3, 9, 10, 6, 15, 16, 12, 17}));
  EXPECT_EQ(vertex, 1);
}

class PModeNodeFaceTest : public PNodalTest {
 protected:
  // Face `face` of element 1, its entry 11 of order q; values 1, 2, 3 ... of
  // its modes in the face's own layout.
  void Scatter(int32_t face, int32_t q) {
    tava::gNumbering.EntryPCodes.Allocate(11);
    tava::gNumbering.EntryPCodes(11) = 20 + q;
    tava::gLoad.LoadElement = 1;
    tava::gLoad.LoadFace = face;
    std::vector<double> loads(180, 0.0);
    for (int v = 0; v < 3 * (q + 1) * (q + 2) / 2; ++v) loads[v] = v + 1;
    int32_t p = 3, entry = 11;
    tava::ScatterFaceLoadToModes(p, entry, loads.data());
  }
  // Mode k of the face layout (corners, each edge by degree, face modes)
  // delivered to mode node `node`.
  void ExpectMode(int32_t node, int32_t k) {
    for (int32_t i = 1; i <= 3; ++i) EXPECT_EQ(Force(node, i), 3 * (k - 1) + i) << "node " << node << " mode " << k;
  }
  double Delivered() const {
    double s = 0.0;
    for (int64_t i = 1; i <= tava::gLoad.ModeNodeForces.size(); ++i) s += tava::gLoad.ModeNodeForces(i);
    return s;
  }
};

TEST_F(PModeNodeFaceTest, LevelThreeListTakesEachModeOfItsFace) {
  std::vector<int32_t> record = {3};
  for (int32_t k = 1; k <= 20; ++k) record.push_back(k);  // nodes 1-10, mode nodes 11-20
  WriteModeList({record});
  ModeNodes(20);
  Scatter(3, 3);
  // Face 3: corners 2, 4, 3; edges (2,4) 9 then 15, (4,3) 10 then 16, (3,2) 6
  // then 12; the face mode 17.
  const int32_t nodes[10] = {2, 4, 3, 9, 15, 10, 16, 6, 12, 17};
  double sum = 0.0;
  for (int32_t k = 1; k <= 10; ++k) ExpectMode(nodes[k - 1], k), sum += 9 * k - 3;
  EXPECT_EQ(Delivered(), sum);
}

TEST_F(PModeNodeFaceTest, OrdersOfFaceAndElementMayDiffer) {
  // Order 3 on a level-4 element: the level-4 positions of the same modes.
  std::vector<int32_t> record = {4};
  for (int32_t k = 1; k <= 35; ++k) record.push_back(k);
  WriteModeList({record});
  ModeNodes(35);
  Scatter(1, 3);
  const int32_t nodes[10] = {1, 2, 3, 5, 11, 6, 12, 7, 13, 20};
  for (int32_t k = 1; k <= 10; ++k) ExpectMode(nodes[k - 1], k);
  // Order 4 on a level-3 element: its degree-4 and level-4 modes have no
  // mode node and are left out.
  tava::gLoad.ModeNodeForces.Fill(0.0);
  record = {3};
  for (int32_t k = 1; k <= 20; ++k) record.push_back(k);
  tava::CloseRawFile(tava::gUnits.ModeListSlot);
  WriteModeList({record});
  Scatter(1, 4);
  // Layout of order 4: corners, edge 1 degrees 2-4 (modes 4-6), edge 2 (7-9),
  // edge 3 (10-12), face modes 13-15.
  const int32_t kept[10][2] = {{1, 1}, {2, 2}, {3, 3}, {5, 4}, {11, 5}, {6, 7}, {12, 8}, {7, 10}, {13, 11}, {20, 13}};
  double sum = 0.0;
  for (const auto& [node, k] : kept) ExpectMode(node, k), sum += 9 * k - 3;
  EXPECT_EQ(Delivered(), sum);
}

TEST_F(PModeNodeFaceTest, ListOutOfRangeStopsNamingTheFile) {
  InstallHost();
  WriteModeList({{7}});
  ModeNodes(20);
  EXPECT_EXIT(Scatter(1, 3), testing::ExitedWithCode(1), "Element 1 in .LST: level word 7");
  std::vector<int32_t> record = {3};
  for (int32_t k = 1; k <= 20; ++k) record.push_back(k == 12 ? 99 : k);
  tava::CloseRawFile(tava::gUnits.ModeListSlot);
  WriteModeList({record});
  EXPECT_EXIT(Scatter(1, 3), testing::ExitedWithCode(1), "mode number 99 at position 12");
}

TEST_F(PNodalTest, CentreNodeLoadOfAShellStops) {
  InstallHost();
  std::remove((stem_ + ".LOG").c_str());
  double v[6] = {1.0};
  int32_t p = 2, dof = 6, node = 9;
  EXPECT_EXIT(tava::RejectCentreNodeLoad(p, dof, node, v), testing::ExitedWithCode(1), "box: message 2532");
  std::ifstream log(stem_ + ".LOG", std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("message 2532"), std::string::npos) << text;
}

// ------------------------------------------------------------ the print
class PrintTest : public PNodalTest {
 protected:
  std::vector<std::string> Print(int32_t pOrder, int32_t dof) {
    Lines().clear();
    tava::gUnits.ReportOpen = 1;
    tava::SetReportLineSinkForTests([](int32_t, std::string_view line) { Lines().emplace_back(line); });
    int32_t order = pOrder, d = dof;
    tava::PrintNodalLoadVector(order, d);
    tava::SetReportLineSinkForTests(nullptr);
    tava::gUnits.ReportOpen = 0;
    return Lines();
  }
};

// The header and the Total line as gfortran writes them.
const char* kHeader = "    NODE     FX          FY          FZ          MX          MY          MZ";

TEST_F(PrintTest, PlanePNodeOfOrderTwoShowsItsTwoValuesOnThreeLines) {
  // Node 1 ordinary, node 2 without load, node 3 a mid-side node of order 2.
  tava::gModel.HighestNode = 3;
  Number({1, 1, 1}, 2);
  tava::gNumbering.EntryPCodes(3) = 2;
  tava::gWork.LoadVector(Eq(1, 1)) = 1.5, tava::gWork.LoadVector(Eq(2, 1)) = -3.0;
  tava::gWork.LoadVector(Eq(1, 3)) = 2.5, tava::gWork.LoadVector(Eq(2, 3)) = -0.125;
  const std::vector<std::string> expected = {
      kHeader,
      "       1   1.500      -3.000       0.000       0.000       0.000       0.000    ",
      "       3   2.500     -0.1250       0.000       0.000       0.000       0.000    ",
      "            0.000       0.000       0.000       0.000       0.000       0.000    ",
      "            0.000       0.000       0.000       0.000       0.000       0.000    ",
      "Total      1.500      -3.000       0.000       0.000       0.000       0.000    ",
      "",
      "",
  };
  EXPECT_EQ(Print(1, 2), expected);
}

TEST_F(PrintTest, ShellNodeOfOrderFiveShowsEighteenOfItsValues) {
  // Node 12 a SHELL9L mid-side node (p-code 1) in a pass of order 5: 24
  // values, 18 shown; a value past the equations of the pass is not read.
  tava::gModel.HighestNode = 12;
  std::vector<int32_t> modes(12, 0);
  modes[11] = 4;
  Number(modes, 6);
  tava::gNumbering.EntryPCodes(12) = 1;
  for (int32_t i = 1; i <= 24; ++i)
    tava::gWork.LoadVector(i) = static_cast<float>(i * 0.001 * (i % 2 == 0 ? 1 : -1) + i * 1000.0 * (i % 2));
  tava::gLoad.CaseEquationTotal = 20;
  const std::vector<std::string> expected = {
      kHeader,
      "      12   1000.      0.2000E-02   3000.      0.4000E-02   5000.      0.6000E-02",
      "            7000.      0.8000E-02   9000.      0.1000E-01  0.1100E+05  0.1200E-01",
      "           0.1300E+05  0.1400E-01  0.1500E+05  0.1600E-01  0.1700E+05  0.1800E-01",
      "Total      0.000       0.000       0.000       0.000       0.000       0.000    ",
      "",
      "",
  };
  EXPECT_EQ(Print(5, 6), expected);
}

}  // namespace
