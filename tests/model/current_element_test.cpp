// FetchElement on each element family of a mixed fixture, and the element
// kind table against rows worked out by hand; the refusal of kinds that
// nonlinear passes cannot take.
#include <gtest/gtest.h>

#include "model_fixture.h"
#include "testkit/meshes.h"

namespace {

using modelfixture::ModelFileTest;
using tava::gElement;
using testkit::ModelBuilder;

class FetchElementTest : public ModelFileTest {
 protected:
  void SetUp() override {
    ModelFileTest::SetUp();
    testkit::MeshOptions o;
    o.Sets.RealSet = 1;
    testkit::AddBlock(b_, 1, 1, 1, 2.0, 2.0, 2.0, 20, o);  // element 1, 20 nodes
    o.Group = 2;
    o.FirstNode = 201;
    o.FirstElement = 2;
    testkit::AddPlate(b_, 1, 1, 1.0, 1.0, testkit::kTypeSHELL3, o);  // elements 2, 3
    o.Group = 3;
    o.FirstNode = 301;
    o.FirstElement = 4;
    testkit::AddFrame(b_, 1, 0, 0, 1.0, 0.0, 0.0, o);  // element 4
    // A triangle of the plane kind with node 4 absent (0) and node 5 not in the model.
    b_.AddGroup(4, 2, {0, 0, 0, 0, 0, 0, 0, 0});
    b_.AddNode(401, 0, 0, 0);
    b_.AddNode(402, 3, 0, 0);
    b_.AddNode(403, 0, 3, 0);
    b_.AddElement(5, 4, {401, 402, 403, 0, 450, 0}, {1, 2, 0, 0});
    b_.AddGroup(1, testkit::kTypeSOLID, {21, 22, 23, 24, 25, 26, 27, 28});
    b_.AddMaterial(1, 1.0f, 0.3f, 1.0f);
    b_.AddRealConstants(1, {0.1f, 0.2f});
    std::vector<float> full(150);
    for (size_t i = 0; i < full.size(); ++i) full[i] = static_cast<float>(i + 1);
    b_.AddRealConstants(2, full);
    b_.AddNode(450 + 1, 9, 9, 9);  // keeps 450 inside 1 .. HighestNode, absent
    Write(b_);
    ReadModel();
  }
  ModelBuilder b_;
};

TEST_F(FetchElementTest, EachFamilyGetsItsNodesCoordinatesAndGroupWords) {
  const struct {
    int32_t element, kind, nodes;
  } cases[] = {{1, 45, 20}, {2, 63, 3}, {3, 63, 3}, {4, 4, 3}, {5, 2, 6}};
  // Fetch the 20-node brick first, so that a shorter element must clear its columns.
  for (const auto& c : cases) {
    ASSERT_EQ(tava::FetchElement(c.element, tava::kFetchWithCoordinates), 0) << c.element;
    EXPECT_EQ(gElement.CurrentKind, c.kind);
    EXPECT_EQ(gElement.CurrentNodeCount, c.nodes);
    auto nodes = b_.ElementNodes(c.element);
    for (int32_t k = 1; k <= 21; ++k) {
      const int32_t n = k <= c.nodes ? nodes[static_cast<size_t>(k - 1)] : 0;
      EXPECT_EQ(gElement.CurrentNodes[k], n) << "element " << c.element << " local " << k;
      auto xyz = b_.NodeCoordinates(n);  // zero for absent nodes
      for (int d = 0; d < 3; ++d) EXPECT_EQ(gElement.CurrentCoordinates[d + 1][k], xyz[static_cast<size_t>(d)]);
    }
  }
  EXPECT_EQ(gElement.CurrentMeanX, 1.0);  // over the three numbered corners
  EXPECT_EQ(gElement.CurrentMeanY, 1.0);
  EXPECT_EQ(gElement.CurrentRealConstants[150], 150.0f);  // 150 values copied whole
  ASSERT_EQ(tava::FetchElement(1, tava::kFetchWithCoordinates), 0);
  EXPECT_EQ(gElement.CurrentGroupWords[1], 21);
  EXPECT_EQ(gElement.CurrentGroupWords[6], 26);
  EXPECT_EQ(gElement.CurrentGroupWords[7], 28);  // word 9; word 8 is not copied
  EXPECT_EQ(gElement.CurrentRealConstants[2], 0.2f);
  EXPECT_EQ(gElement.CurrentRealConstants[3], 0.0f);
  EXPECT_EQ(gElement.CurrentMaterial, 1);
}

TEST_F(FetchElementTest, RepeatedAndModeTwoFetches) {
  ASSERT_EQ(tava::FetchElement(2, tava::kFetchWithoutCoordinates), 0);
  EXPECT_EQ(gElement.CurrentCoordinates[1][2], 0.0);  // mode 2 fills no coordinates
  gElement.CurrentNodes[1] = -7;
  EXPECT_EQ(tava::FetchElement(2, tava::kFetchWithoutCoordinates), 0);
  EXPECT_EQ(gElement.CurrentNodes[1], -7);  // nothing copied again
  ASSERT_EQ(tava::FetchElement(2, tava::kFetchWithCoordinates), 0);
  EXPECT_EQ(gElement.CurrentNodes[1], 201);
  EXPECT_EQ(gElement.CurrentCoordinates[1][2], 1.0);
  gElement.LastFetchedElement = 0;
  EXPECT_EQ(tava::FetchElement(6, 1), 1);  // beyond the highest element
}

// Every column after the last nonzero node is zero, whatever a kernel left
// there; a node a kernel left past the element's own still gets its column.
TEST_F(FetchElementTest, ColumnsPastTheNodesAreZerosAndALeftNodeKeepsItsColumn) {
  const int32_t brick = b_.ElementNodes(1)[6];  // the far corner, off every axis
  ASSERT_EQ(tava::FetchElement(1, tava::kFetchWithCoordinates), 0);
  for (int32_t k = 1; k <= 21; ++k)
    for (int32_t b = 1; b <= 3; ++b) gElement.CurrentCoordinates[b][k] = 99.0;
  ASSERT_EQ(tava::FetchElement(2, tava::kFetchWithCoordinates), 0);  // 3 nodes
  for (int32_t k = 4; k <= 21; ++k)
    for (int32_t b = 1; b <= 3; ++b) EXPECT_EQ(gElement.CurrentCoordinates[b][k], 0.0) << k;
  gElement.CurrentNodes[4] = brick;  // as a quadrilateral kernel does with a triangle
  gElement.LastFetchedElement = 0;
  ASSERT_EQ(tava::FetchElement(3, tava::kFetchWithCoordinates), 0);  // 3 nodes; 4 is not cleared
  const auto xyz = b_.NodeCoordinates(brick);
  ASSERT_EQ(gElement.CurrentNodes[4], brick);
  ASSERT_NE(xyz[0] * xyz[1] * xyz[2], 0.0);
  for (int d = 0; d < 3; ++d) EXPECT_EQ(gElement.CurrentCoordinates[d + 1][4], xyz[static_cast<size_t>(d)]);
  for (int32_t b = 1; b <= 3; ++b) EXPECT_EQ(gElement.CurrentCoordinates[b][5], 0.0);
}

TEST_F(ModelFileTest, ElementWithoutNodesIsSkippedEveryTime) {
  ModelBuilder b;
  testkit::AddPlate(b, 1, 1, 1.0, 1.0);
  b.AddMaterial(1, 1.0f, 0.3f, 1.0f);
  b.AddElement(2, 1, {});
  Write(b);
  ReadModel();
  EXPECT_EQ(tava::FetchElement(2, 1), 1);
  EXPECT_EQ(tava::FetchElement(2, 1), 1);
  EXPECT_EQ(gElement.LastFetchedElement, 0);
}

TEST(ElementKinds, RowsWorkedOutByHand) {
  const struct {
    int32_t code;
    const char* name;
    int32_t nodes, dof, cls;
  } rows[] = {
      {0, "", 0, 0, 0},         {4, "BEAM3D", 3, 6, 1},   {28, "RBAR", 2, 6, 31},  {45, "SOLID", 20, 3, 6},
      {47, "SOLIDPZ", 20, 4, 35}, {19, "GENSTF", 0, 0, 0}, {15, "", 4, 3, 0},      {49, "", 0, 0, 0},
      {85, "", 0, 0, 0},        {97, "", 2, 3, 38},       {98, "TETRA4", 4, 3, 21}, {99, "SHELL6L", 0, 0, 0},
      {-1, "", 0, 0, 0},        {100, "", 0, 0, 0},
  };
  for (const auto& r : rows) {
    EXPECT_STREQ(tava::ElementKindName(r.code), r.name) << r.code;
    EXPECT_EQ(tava::NodesPerElement(r.code), r.nodes) << r.code;
    EXPECT_EQ(tava::DofPerNodeOfKind(r.code), r.dof) << r.code;
    EXPECT_EQ(tava::ElementClassOfKind(r.code), r.cls) << r.code;
  }
}

class NonlinearKindTest : public ModelFileTest {
 protected:
  void Groups(std::vector<int32_t> types, int32_t analysis) {
    tava::gStart.AnalysisType = analysis;
    ModelBuilder b;
    for (size_t g = 0; g < types.size(); ++g) b.AddGroup(static_cast<int32_t>(g) + 1, types[g]);
    Write(b);
    tava::ReadGroupFile();
  }
};

TEST_F(NonlinearKindTest, FirstRefusedGroupIsNamed) {
  const struct {
    std::vector<int32_t> types;
    const char* shown;  // the name in seven characters
  } cases[] = {{{45, 29}, "ELBOW  "}, {{29, 9}, "ELBOW  "}, {{61}, "SHELLAX"}, {{93, 11}, "SHELL9 "}};
  for (const auto& c : cases) {
    Groups(c.types, 4);
    InstallHost();
    EXPECT_EXIT(tava::CheckNonlinearElementTypes(), testing::ExitedWithCode(1),
                std::string("BOX: ELEMENT TYPE ") + c.shown + " NOT ALLOWED");
  }
}

TEST_F(NonlinearKindTest, OtherPassesAndAllowedKindsGoOn) {
  Groups({28, 9}, 0);
  tava::CheckNonlinearElementTypes();
  Groups({45, 64, 4}, 4);
  tava::CheckNonlinearElementTypes();
  SUCCEED();
}

}  // namespace
