// The bulk model readers against the test kit's model builder: a model
// written and read back gives every value, and the same fields through the
// record store; the cases where the readers merge or place data (extra
// nodes, deactivated elements, extra restraint sets, host coordinate
// systems, degrees of freedom per node).
#include <gtest/gtest.h>

#include <cmath>

#include "model_fixture.h"
#include "store/store.h"
#include "testkit/meshes.h"

namespace {

using modelfixture::ModelFileTest;
using tava::gModel;
using testkit::ModelBuilder;

// A model with three element families, gaps in every numbering, restraints
// with an extra set, two materials, real constants and coordinate systems.
ModelBuilder MixedModel() {
  // Three element families take groups 1, 3 and 5, so groups 2 and 4 stay empty. The gaps in nodes
  // (7-100) and elements (3-9, 11-19) make the readers keep the numbers of the files instead of
  // packing the entries.
  ModelBuilder b;
  testkit::MeshOptions plate;
  plate.Sets.RealSet = 1;
  testkit::AddPlate(b, 2, 1, 2.0, 1.0, testkit::kTypeSHELL4, plate);          // nodes 1-6, elements 1-2
  testkit::MeshOptions block;
  block.Group = 3;
  block.FirstNode = 101;
  block.FirstElement = 10;
  // As the round trip reads them back, these sets are material 3, real constants 3 and coordinate
  // system 2.
  block.Sets = {3, 3, 2, 0};
  testkit::AddBlock(b, 1, 1, 1, 1.0, 1.0, 1.0, 20, block);                    // 20-node brick 10
  testkit::MeshOptions frame;
  frame.Group = 5;
  frame.FirstNode = 201;
  frame.FirstElement = 20;
  frame.Sets = {1, 0, 1, 0};
  testkit::AddFrame(b, 1, 1, 0, 1.0, 1.0, 0.0, frame);                        // beams 20-23
  b.AddMaterial(1, 2.1e11f, 0.3f, 7850.0f, 1.2e-5f);
  b.AddMaterial(3, 7.0e10f, 0.33f, 2700.0f, 2.3e-5f);
  b.AddRealConstants(1, {0.01f});
  // Each value differs from its neighbour by 1 and is exact in a float, so a dropped or shifted
  // value in this long set shows up in an exact comparison.
  std::vector<float> many(170);
  for (size_t i = 0; i < many.size(); ++i) many[i] = 0.5f + static_cast<float>(i);
  b.AddRealConstants(3, many);
  b.AddRestraint(1, 111111);
  // The last argument is the system number stored with node 4. The extra set below adds digit 3 to
  // code 11 and makes the reader report system 1 instead of this 2.
  b.AddRestraint(4, 11, {0.5f, -0.25f, 0, 0, 0, 0}, 2);
  b.AddRestraintSet(4, 1, 100, {0, 0, 2.5f, 0, 0, 0});
  b.AddCoordinateSystem(1, 1, {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0});
  b.AddCoordinateSystem(2, 3, {0, 1, 0, -1, 0, 0, 0, 0, 1, 5, 6, 7});
  return b;
}

TEST_F(ModelFileTest, RoundTripGivesBackEveryValue) {
  ModelBuilder b = MixedModel();
  Write(b);
  ReadModel();

  EXPECT_EQ(gModel.NodeCount, b.NodeCount());
  EXPECT_EQ(gModel.HighestNode, b.HighestNode());
  // The loop runs over the gaps too: a number without a node must read as not existing, with the
  // same coordinates as the builder reports for it.
  for (int32_t n = 1; n <= b.HighestNode(); ++n) {
    ASSERT_EQ(gModel.NodeExists(n) != 0, b.HasNode(n)) << "node " << n;
    auto c = b.NodeCoordinates(n);
    EXPECT_EQ(gModel.NodeX(n), c[0]);
    EXPECT_EQ(gModel.NodeY(n), c[1]);
    EXPECT_EQ(gModel.NodeZ(n), c[2]);
  }

  EXPECT_EQ(gModel.GroupCount, 3);
  EXPECT_EQ(gModel.HighestGroup, 5);
  // Group arrays are indexed by group number, not by position, so unused group 2 has a slot that
  // holds type 0.
  EXPECT_EQ(gModel.GroupElementTypes(1), 64);
  EXPECT_EQ(gModel.GroupElementTypes(2), 0);
  EXPECT_EQ(gModel.GroupRecords(1, 3), 45);
  EXPECT_EQ(gModel.GroupElementTypes(5), 4);
  EXPECT_EQ(gModel.DofPerNode, 6);
  EXPECT_EQ(gModel.MaxNodesPerElement, 20);

  EXPECT_EQ(gModel.ElementCount, b.ElementCount());
  EXPECT_EQ(gModel.HighestElement, b.HighestElement());
  // ElementNodeStart holds 1-based positions in ElementNodes. The minimum of 3 comes from the
  // beams; the unused element numbers, which have no nodes, do not pull it down to 0.
  EXPECT_EQ(gModel.ElementNodeStart(1), 1);
  EXPECT_EQ(gModel.MinElementNodes, 3);
  for (int32_t e = 1; e <= b.HighestElement(); ++e) {
    auto nodes = b.ElementNodes(e);
    const int32_t first = gModel.ElementNodeStart(e);
    // The nodes of element e run from its start to just before the start of e + 1, so the table
    // needs one entry beyond the highest element. Here the starts are 1 for element 1, 5 for
    // element 2, 9 for elements 3 to 10 and 29 for element 11; an unused number has equal starts
    // on both sides.
    ASSERT_EQ(gModel.ElementNodeStart(e + 1) - first, static_cast<int32_t>(nodes.size())) << "element " << e;
    for (size_t i = 0; i < nodes.size(); ++i) EXPECT_EQ(gModel.ElementNodes(first + static_cast<int32_t>(i)), nodes[i]);
  }
  EXPECT_EQ(gModel.ElementGroups(10), 3);
  EXPECT_EQ(gModel.ElementClasses(10), 6);
  EXPECT_EQ(gModel.ElementClasses(1), 14);
  EXPECT_EQ(gModel.ElementGroups(5), 0);
  EXPECT_EQ(tava::WidenSetNumber(gModel.ElementMaterialSets(10)), 3);
  EXPECT_EQ(tava::WidenSetNumber(gModel.ElementRealConstantSets(10)), 3);
  EXPECT_EQ(tava::WidenSetNumber(gModel.ElementSystems(10)), 2);
  EXPECT_EQ(tava::WidenSetNumber(gModel.ElementSystems(20)), 1);
  EXPECT_TRUE(gModel.ElementFlags.empty());  // only in partial-model runs

  // Restraint records are packed, unlike nodes and groups: record 2 belongs to node 4. The first
  // index picks the field (node, digit code, system) and the second the record. A wrong count
  // stops the test before record 2 is read.
  ASSERT_EQ(gModel.RestraintCount, 2);
  EXPECT_EQ(gModel.HighestRestrainedNode, 4);
  EXPECT_EQ(gModel.RestraintRecords(1, 1), 1);
  EXPECT_EQ(gModel.RestraintRecords(2, 1), 111111);
  EXPECT_EQ(gModel.RestraintRecords(3, 1), 0);
  EXPECT_EQ(gModel.RestraintRecords(1, 2), 4);
  EXPECT_EQ(gModel.RestraintRecords(2, 2), 111);  // digit 3 merged from the extra set
  EXPECT_EQ(gModel.RestraintRecords(3, 2), 1);    // system 1: the node has extra sets
  // Values 1 and 2 come from the node's own set and value 3 from the extra set, each placed by its
  // digit in the merged code 111.
  EXPECT_EQ(gModel.RestraintValues(1, 2), 0.5f);
  EXPECT_EQ(gModel.RestraintValues(2, 2), -0.25f);
  EXPECT_EQ(gModel.RestraintValues(3, 2), 2.5f);

  EXPECT_EQ(gModel.HighestMaterial, 3);
  EXPECT_EQ(gModel.MaterialValueCount, 8);
  // Materials are indexed by their number, so the missing material 2 leaves a zero in
  // MaterialNumbers and the properties of material 3 stay in column 3.
  EXPECT_EQ(gModel.MaterialNumbers(1), 1);
  EXPECT_EQ(gModel.MaterialNumbers(2), 0);
  EXPECT_EQ(gModel.MaterialProperties(1, 3), 7.0e10f);   // EX
  EXPECT_EQ(gModel.MaterialProperties(2, 3), 0.33f);     // NUXY
  EXPECT_EQ(gModel.MaterialProperties(3, 3), 2700.0f);   // DENS
  EXPECT_EQ(gModel.MaterialProperties(4, 3), 2.3e-5f);   // ALPX

  EXPECT_EQ(gModel.RealConstantSetCount, 2);
  EXPECT_EQ(gModel.HighestRealConstantSet, 3);
  // The starts work like those of the element nodes. Set 1 has one value at position 1, set 2 is
  // empty and shares start 2 with set 3, and the 170 values of set 3 end at 171, which makes the
  // closing start 172. Position 171 is thus the last value, 169 + 0.5.
  EXPECT_EQ(gModel.RealConstantStart(1), 1);
  EXPECT_EQ(gModel.RealConstantStart(2), 2);
  EXPECT_EQ(gModel.RealConstantStart(3), 2);
  EXPECT_EQ(gModel.RealConstantStart(4), 172);
  EXPECT_EQ(gModel.RealConstantValues(1), 0.01f);
  EXPECT_EQ(gModel.RealConstantValues(171), 169.5f);

  EXPECT_EQ(gModel.SystemCount, 2);
  EXPECT_EQ(gModel.HighestSystem, 2);
  // SystemIndex turns a system number into the position used by SystemTypes and SystemFrames.
  // Entries 1 to 9 of a frame are the directions in the order given to the builder, and 10 to 12
  // the origin, so entry 12 is the 7 of system 2.
  EXPECT_EQ(gModel.SystemTypes(gModel.SystemIndex(2)), 3);
  EXPECT_EQ(gModel.SystemFrames(2, gModel.SystemIndex(2)), 1.0);
  EXPECT_EQ(gModel.SystemFrames(12, gModel.SystemIndex(2)), 7.0);
}

// The record store reads the same fields of the same files.
TEST_F(ModelFileTest, BulkReadersAgreeWithTheRecordStore) {
  ModelBuilder b = MixedModel();
  Write(b);
  ReadModel();
  tava::InitStoreFiles();
  // A store that returned only zeros would agree with a zero coordinate, so the reference value
  // has to be nonzero before the comparison proves anything.
  ASSERT_NE(gModel.NodeX(2), 0.0);
  ASSERT_EQ(tava::ReadStoreReal(tava::kStoreNOD, 2, 6), static_cast<float>(gModel.NodeX(2)))
      << "the record store reads node 2 of .NOD";
  for (int32_t n = 1; n <= gModel.HighestNode; ++n) {
    EXPECT_EQ(tava::ReadStoreInt(tava::kStoreNOD, n, 1) != 0, gModel.NodeExists(n) != 0) << n;
    // The record store gives single precision; the bulk value is narrowed to it so that the two
    // can be compared exactly.
    EXPECT_EQ(tava::ReadStoreReal(tava::kStoreNOD, n, 6), static_cast<float>(gModel.NodeX(n)));
    EXPECT_EQ(tava::ReadStoreReal(tava::kStoreNOD, n, 7), static_cast<float>(gModel.NodeY(n)));
    EXPECT_EQ(tava::ReadStoreReal(tava::kStoreNOD, n, 8), static_cast<float>(gModel.NodeZ(n)));
  }
  for (int32_t m = 1; m <= gModel.HighestMaterial; ++m) {
    // Words 2, 11 and 38 of a material record are what the bulk reader puts into properties 1, 2
    // and 3. The loop includes the missing material 2, for which both ways must give the same.
    EXPECT_EQ(tava::ReadStoreReal(tava::kStoreMAT, m, 2), gModel.MaterialProperties(1, m));
    EXPECT_EQ(tava::ReadStoreReal(tava::kStoreMAT, m, 11), gModel.MaterialProperties(2, m));
    EXPECT_EQ(tava::ReadStoreReal(tava::kStoreMAT, m, 38), gModel.MaterialProperties(3, m));
  }
  int32_t head[4];
  // A real constant record starts with four head words. The second, head[1], is the number of
  // values, here 172 - 2 = 170, and the values follow from word 5.
  tava::ReadStoreInts(tava::kStoreRLC, 3, 1, 4, head);
  EXPECT_EQ(head[1], gModel.RealConstantStart(4) - gModel.RealConstantStart(3));
  std::vector<float> values(170);
  tava::ReadStoreReals(tava::kStoreRLC, 3, 5, 170, values.data());
  // Set 3 begins at position 2 of the bulk array, after the single value of set 1.
  for (int32_t i = 0; i < 170; ++i) EXPECT_EQ(values[static_cast<size_t>(i)], gModel.RealConstantValues(2 + i));
  EXPECT_EQ(tava::ReadStoreInt(tava::kStoreDSP, 4, 2), 2);  // set 1 as stored, before the merge
  EXPECT_EQ(tava::ReadStoreInt(tava::kStoreDSP, 4, 70), 1);
  // TearDown resets the model file iterators and removes the folder but does not close the store
  // files, so the test that opened them closes them.
  tava::CloseAllStoreFiles();
}

TEST_F(ModelFileTest, ExtraNodesFollowTheHighestKey) {
  ModelBuilder b;
  // The highest key is 5 with 3 and 4 unused. The extra nodes must therefore become 6, 7 and 8 and
  // not fill the gap.
  for (int32_t n : {1, 2, 5}) b.AddNode(n, n, 0, 0);
  // .SL1: a kind-3 source of mode 2 with digit code 101, a kind-7 pair, a kind-5 record.
  b.SetWord(".SL1", 1, 1, 3);
  b.SetWordFloat(".SL1", 1, 2, 10.0f);
  b.SetWordFloat(".SL1", 1, 3, 11.0f);
  b.SetWordFloat(".SL1", 1, 4, 12.0f);
  b.SetWord(".SL1", 1, 5, 2);
  b.SetWord(".SL1", 1, 6, 101);
  b.SetWord(".SL1", 1, 7, 77);
  b.SetWord(".SL1", 1, 8, 88);
  // The six values go to words 10 to 15, one per digit. Code 101 has digits 1 and 3 set, so 0.5
  // and 1.5 are kept, while the 1.0 of digit 2 must come back as 0.
  for (int32_t d = 1; d <= 6; ++d) b.SetWordFloat(".SL1", 1, 9 + d, 0.5f * d);
  b.SetWord(".SL1", 2, 1, 7);
  // Words 65 to 70 are two points of three coordinates, (20, 21, 22) and (23, 24, 25). One kind-7
  // record therefore gives two extra nodes.
  for (int32_t i = 0; i < 6; ++i) b.SetWordFloat(".SL1", 2, 65 + i, 20.0f + i);
  b.SetWord(".SL1", 3, 1, 5);
  b.SetWord(".SL2", 1, 11, 0);
  Write(b);

  // The total is one node from kind 3, two from kind 7 and none from kind 5. The extra nodes are
  // read first because ReadNodeFile then appends them and fills in their node numbers.
  ASSERT_EQ(tava::ReadExtraNodes(), 3);
  EXPECT_EQ(gModel.ExtraNodeFlag, 1);
  const tava::ExtraNodeRecord& x = gModel.ExtraNodeRecords(1);
  // The code comes back negated for this source of mode 2. Word 8 (88) is repeated for each digit
  // that is set, and the unset digit 2 gets 0.
  EXPECT_EQ(x.DigitCode, -101);
  EXPECT_EQ(x.PassedOn, 77);
  EXPECT_EQ(x.DigitWords[0], 88);
  EXPECT_EQ(x.DigitWords[1], 0);
  EXPECT_EQ(x.DigitWords[2], 88);
  EXPECT_EQ(x.Values[0], 0.5);
  EXPECT_EQ(x.Values[1], 0.0);
  EXPECT_EQ(x.Values[2], 1.5);
  EXPECT_EQ(gModel.ExtraNodeRecords(3).X, 23.0f);
  EXPECT_EQ(gModel.ExtraNodeRecords(3).DigitCode, 0);

  ASSERT_EQ(tava::ReadNodeFile(), 1);
  // Three nodes of the file and three extra ones make a count of 6, and the highest number is 5 +
  // 3 = 8.
  EXPECT_EQ(gModel.NodeCount, 6);
  EXPECT_EQ(gModel.HighestNode, 8);
  for (int32_t n : {1, 2, 5, 6, 7, 8}) EXPECT_EQ(gModel.NodeExists(n), 1) << n;
  EXPECT_EQ(gModel.NodeExists(3), 0);
  EXPECT_EQ(gModel.ExtraNodeRecords(1).Node, 6);
  EXPECT_EQ(gModel.ExtraNodeRecords(3).Node, 8);
  EXPECT_EQ(gModel.NodeZ(6), 12.0);
  EXPECT_EQ(gModel.NodeX(7), 20.0);
}

TEST_F(ModelFileTest, NodesLinkedToExtraNodesGetAllDegreesOfFreedom) {
  ModelBuilder b;
  for (int32_t n = 1; n <= 6; ++n) b.AddNode(n, n, 0, 0);
  // Point link 40 (kind 3) and line links 7 and 9 (kind 5, one in each list).
  b.AddExtraNodeSource(1, 3, {0, 0, 0}, 1, 1, 0, 0, {}, 40);
  // The record holds two lists, each a count followed by its links: words 17 and 18 name link 7,
  // words 39 and 40 name link 9.
  b.SetWord(".SL1", 2, 1, 5);
  b.SetWord(".SL1", 2, 17, 1);
  b.SetWord(".SL1", 2, 18, 7);
  b.SetWord(".SL1", 2, 39, 1);
  b.SetWord(".SL1", 2, 40, 9);
  auto sl2 = [&](int32_t key, std::vector<int32_t> nodes, int32_t w14, int32_t point, int32_t line) {
    b.AddLinkedNodes(key, nodes, w14, point, line);
  };
  sl2(1, {1}, 0, 40, 0);   // linked to the point source
  sl2(2, {2}, 10, 40, 0);  // w14 = 10: not linked to kinds 3 and 4
  sl2(3, {3, 4}, 0, 0, 7);
  sl2(4, {5}, 0, 0, 9);
  Write(b);
  tava::ReadNodeFile();
  std::vector<int32_t> codes(6, 0);
  tava::MarkLinkedNodes(codes.data());
  // Entry n - 1 belongs to node n. Node 1 is reached through point link 40, nodes 3 and 4 through
  // line link 7 and node 5 through line link 9. Node 2 is held back by its w14 of 10, and node 6
  // is in no list.
  EXPECT_EQ(codes, (std::vector<int32_t>{111111, 0, 111111, 111111, 111111, 0}));
}

TEST_F(ModelFileTest, DeactivatedElementsLoseTheirNodesOutsidePartialModels) {
  for (int32_t partial : {0, 1}) {
    // SetUp runs once per test, not once per pass of this loop, so the arrays filled by the first
    // pass are cleared here. The mode has to be set before ReadModel, whose result depends on it.
    tava::gModel = tava::ModelArrays{};
    tava::gElement = tava::CurrentElementBlock{};
    tava::gStart.PartialModelMode = partial;
    ModelBuilder b;
    testkit::AddPlate(b, 2, 1, 2.0, 1.0);
    b.AddMaterial(1, 1.0f, 0.3f, 1.0f);
    b.SetWord(".ELE", 1, 62, -1);
    // 0x1FE is 510; its low byte 0xFE is 254, or -2 as a signed byte. The higher bits must not
    // reach ElementFlags.
    b.SetWord(".ELE", 2, 62, 0x1FE);  // low byte -2
    Write(b);
    ReadModel();
    const int32_t n1 = gModel.ElementNodeStart(2) - gModel.ElementNodeStart(1);
    EXPECT_EQ(n1, partial ? 4 : 0);
    // FetchElement returns 0 for an element it takes and 1 for one it passes over. The modes give
    // opposite answers: a partial run takes the element flagged -1 and skips -2, while a
    // whole-model run skips -1 and takes -2.
    EXPECT_EQ(tava::FetchElement(1, 1), partial ? 0 : 1);
    if (partial) {
      EXPECT_EQ(gModel.ElementFlags(1), -1);
      EXPECT_EQ(gModel.ElementFlags(2), -2);
      EXPECT_EQ(tava::FetchElement(2, 1), 1);  // not selected
    } else {
      EXPECT_EQ(tava::FetchElement(2, 1), 0);
    }
  }
}

TEST_F(ModelFileTest, HostSystemsFollowTheFileSystems) {
  ModelBuilder b;
  b.AddNode(1, 0, 0, 0);
  b.AddCoordinateSystem(1, 2, {});
  b.AddCoordinateSystem(3, 3, {});
  Write(b);
  // The nine direction values of host system n start at index 10n + 1. System 5 ends at 59, which
  // is why the array has 60 entries.
  std::vector<float> host(60, 0.0f);
  for (int32_t i = 1; i <= 9; ++i) {
    host[static_cast<size_t>(40 + i)] = static_cast<float>(i);
    host[static_cast<size_t>(50 + i)] = static_cast<float>(-i);
  }
  gModel.HostSystemCount = 5;
  // gModel gets a plain pointer into the vector, so the vector must not be resized or destroyed
  // before the systems are read.
  gModel.HostSystemValues = host.data();
  ASSERT_EQ(tava::ReadCoordinateSystemFile(), 1);
  // The file gives systems 1 and 3, and only the host systems above its highest number, 4 and 5,
  // are added. Number 2 stays without a system, shown by index 0, although the host count covers
  // it.
  EXPECT_EQ(gModel.SystemCount, 4);
  EXPECT_EQ(gModel.HighestSystem, 5);
  EXPECT_EQ(gModel.SystemIndex(2), 0);
  EXPECT_EQ(gModel.SystemTypes(gModel.SystemIndex(3)), 3);
  const int32_t i4 = gModel.SystemIndex(4), i5 = gModel.SystemIndex(5);
  // A host system gets type 1, its nine directions and a zero origin.
  EXPECT_EQ(gModel.SystemTypes(i4), 1);
  EXPECT_EQ(gModel.SystemFrames(1, i4), 1.0);
  EXPECT_EQ(gModel.SystemFrames(9, i4), 9.0);
  EXPECT_EQ(gModel.SystemFrames(10, i4), 0.0);
  EXPECT_EQ(gModel.SystemFrames(9, i5), -9.0);
}

TEST_F(ModelFileTest, DegreesOfFreedomPerNodeFromTheGroupTypes) {
  struct Case {
    std::vector<int32_t> types;
    int32_t formulation;  // group word 4
    int32_t analysis;
    int32_t dof, maxNodes;
  };
  // In this order: the three-dof plane formulation stays for the module's life.
  const Case cases[] = {
      {{64}, 0, 0, 6, 4},   {{45, 8}, 0, 0, 3, 20}, {{42}, 0, 0, 2, 8},   {{21}, 0, 0, 0, 3},
      {{21, 28}, 0, 0, 6, 3}, {{28, 8}, 0, 0, 3, 3}, {{0, 98}, 0, 0, 3, 4}, {{42}, 3, 0, 3, 8},
      {{42}, 0, 0, 3, 8},   {{2}, 0, 4, 3, 6},
  };
  // The order of the rows matters. Type 42 with formulation 0 gives 2 at first, but 3 after the
  // row with formulation 3, because that choice outlives the reset of gModel. The row that expects
  // 2 must stay ahead of it.
  for (const Case& c : cases) {
    tava::gModel = tava::ModelArrays{};
    tava::gStart.AnalysisType = c.analysis;
    ModelBuilder b;
    for (size_t g = 0; g < c.types.size(); ++g) b.AddGroup(static_cast<int32_t>(g) + 1, c.types[g], {0, 0, c.formulation});
    Write(b);
    ASSERT_EQ(tava::ReadGroupFile(), 1);
    // Types act together: 28 beside 21 gives 6 degrees of freedom, but beside 8 it gives 3, and 21
    // alone gives 0.
    EXPECT_EQ(gModel.DofPerNode, c.dof) << "types " << c.types[0] << " formulation " << c.formulation;
    EXPECT_EQ(gModel.MaxNodesPerElement, c.maxNodes) << "types " << c.types[0];
  }
  // The last case left 3 degrees of freedom per node in gModel, so the 6 expected below is set by
  // the read of the missing file itself.
  std::filesystem::remove(stem_ + ".EGR");
  EXPECT_EQ(tava::ReadGroupFile(), 0);
  EXPECT_EQ(gModel.DofPerNode, 6);
}

TEST_F(ModelFileTest, MissingFilesReadAsEmpty) {
  // SetUp makes an empty folder for each test, so no reader finds its file here.
  EXPECT_EQ(tava::ReadNodeFile(), 0);
  EXPECT_EQ(tava::ReadElementFile(), 0);
  EXPECT_EQ(tava::ReadRestraintFile(), 0);
  EXPECT_EQ(tava::ReadMaterialFile(), 0);
  EXPECT_EQ(tava::ReadRealConstantFile(), 0);
  EXPECT_EQ(tava::ReadCoordinateSystemFile(), 0);
  EXPECT_EQ(tava::ReadExtraNodes(), 0);
  EXPECT_EQ(gModel.NodeCount + gModel.ElementCount + gModel.RestraintCount + gModel.HighestMaterial, 0);
  // Starting from -1 shows that both results are written even when the file is missing.
  int32_t records = -1, highest = -1;
  tava::ReadModelFileCounts((stem_ + ".LOD").c_str(), records, highest);
  EXPECT_EQ(records, 0);
  EXPECT_EQ(highest, 0);
  ModelBuilder b;
  b.AddNodalLoad(3, 1, 1, {1, 0, 0, 0, 0, 0, 0});
  b.AddNodalLoad(9, 1, 1, {1, 0, 0, 0, 0, 0, 0});
  Write(b);
  tava::ReadModelFileCounts((stem_ + ".LOD").c_str(), records, highest);
  // Records in use are counted, not keys: loads at nodes 3 and 9 give 2 records and highest key 9.
  EXPECT_EQ(records, 2);
  EXPECT_EQ(highest, 9);
}

}  // namespace
