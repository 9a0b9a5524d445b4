// Hostile model files: counts and numbers that the model arrays cannot take
// end in the error stop with a message that names the file, the record and
// the value, never in a write past an array.
#include <gtest/gtest.h>

#include <functional>

#include "model_fixture.h"
#include "testkit/meshes.h"

namespace {

using modelfixture::ModelFileTest;
using testkit::ModelBuilder;

// A sound small model: a 2 x 1 SHELL4 plate with its material, a restraint,
// real constants and one coordinate system.
ModelBuilder SoundModel() {
  // Each hostile case spoils a fresh copy of this model, so its tables are kept small: one
  // material, one real-constant set and one coordinate system. A number such as material 9 or
  // system 3 then lies past the end of its table. There is no .LOD file here; the cases that test
  // load blocks add one themselves.
  ModelBuilder b;
  testkit::AddPlate(b, 2, 1, 2.0, 1.0);
  b.AddMaterial(1, 2e11f, 0.3f, 7850.0f);
  b.AddRealConstants(1, {0.01f});
  b.AddRestraint(1, 111111);
  b.AddCoordinateSystem(1, 1, {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0});
  b.SetWord(".SL1", 1, 1, 5);
  // Word 11 of an .SL2 record is its node count and the node numbers start at word 2, which leaves
  // words 2 to 10 for at most 9 nodes. This record lists one node, number 3.
  b.SetWord(".SL2", 1, 11, 1);
  b.SetWord(".SL2", 1, 2, 3);
  return b;
}

// One row of the table: a single way to damage the sound model and the stop it must lead to. The
// row is an aggregate, so a row that does not care about the load word leaves out the last member.
struct HostileCase {
  // Also becomes the test's name, so it must be unique and hold only letters, digits and
  // underscores, as GoogleTest demands of parameter names.
  const char* what;
  // Runs on the builder before the files are written, so the damage reaches the reader only
  // through the files on disk.
  std::function<void(ModelBuilder&)> spoil;
  // In patterns such as "in .*M.ELE" the .* takes up the folder, which differs from run to run,
  // and the file stem ends in M.
  const char* message;  // regex on the stop's box text
  int32_t loadWord = 21;  // word of the nodal-load block the scan asks for
};

class HostileFileTest : public ModelFileTest, public ::testing::WithParamInterface<HostileCase> {};

// The model is written in the parent process, while the reading happens in the child that
// EXPECT_EXIT starts, so an error stop ends only the child.
TEST_P(HostileFileTest, StopsWithItsMessage) {
  ModelBuilder b = SoundModel();
  GetParam().spoil(b);
  Write(b);
  InstallHost();
  // The child goes through the three readers in turn: the model load, the walk over the link
  // records, then a nodal-load lookup for node 1. A bad value may be caught in any of them. If
  // none stops, the child reaches exit(0), which does not match the expected code 1, so a value
  // that is silently accepted fails the test.
  EXPECT_EXIT(
      {
        ReadModel();
        std::vector<int32_t> codes(static_cast<size_t>(tava::gModel.HighestNode), 0);
        tava::MarkLinkedNodes(codes.data());
        tava::NodalLoadEntry e{};
        tava::ReadNodalLoad(9, 1, GetParam().loadWord, e);
        std::exit(0);
      },
      testing::ExitedWithCode(1), GetParam().message);
}

// Limits in the messages follow from the sound model: a 2 x 1 plate has 3 x 2 = 6 nodes, so
// highest key 7 exceeds capacity 6. A set word of 0xFFFF is reported as -1 because its 16 bits are
// taken as signed. IndexPastTheEnd raises capacity and highest key together to 2^30 = 1073741824;
// the key then stays within the capacity, and the size of the index is what gets refused. The two
// load rows add a nodal load first, since a missing .LOD file only makes the lookup return 0.
const HostileCase kHostileCases[] = {
    {"NodeCountAboveCurrentNodes", [](ModelBuilder& b) { b.SetWord(".ELE", 2, 4, 24); },
     "element 2 in .*M.ELE lists 24 nodes; at most 21"},
    {"NegativeNodeCount", [](ModelBuilder& b) { b.SetWord(".ELE", 1, 4, -5); }, "element 1 in .*lists -5 nodes"},
    {"NegativeNode", [](ModelBuilder& b) { b.SetWord(".ELE", 2, 6, -3); }, "element 2 in .*M.ELE lists node -3"},
    {"NodeAboveHighest", [](ModelBuilder& b) { b.SetWord(".ELE", 1, 5, 99); }, "BOX: NODE 99 HAS NO DEGREES"},
    {"GroupAboveHighest", [](ModelBuilder& b) { b.SetWord(".ELE", 2, 1, 7); }, "BOX: GROUP OF ELEMENT 2 OUT OF RANGE"},
    {"GroupZero", [](ModelBuilder& b) { b.SetWord(".ELE", 1, 1, 0); }, "BOX: GROUP OF ELEMENT 1 OUT OF RANGE"},
    {"TypeCodeOutOfRange", [](ModelBuilder& b) { b.AddGroup(2, 120); }, "M.EGR holds group 2 of element type 120"},
    {"MaterialAboveTable", [](ModelBuilder& b) { b.SetWord(".ELE", 2, 2, 9); },
     "element 2 in .*M.ELE names material 9; .*M.MAT defines materials up to 1"},
    {"NegativeSetNumber", [](ModelBuilder& b) { b.SetWord(".ELE", 1, 3, 0xFFFF); }, "negative set number -1"},
    {"RealSetAboveTable", [](ModelBuilder& b) { b.SetWord(".ELE", 1, 3, 4); }, "names real-constant set 4"},
    {"SystemAboveTable", [](ModelBuilder& b) { b.SetWord(".ELE", 2, 40, 3); }, "names coordinate system 3"},
    {"TooManyConstants", [](ModelBuilder& b) { b.SetWord(".RLC", 1, 1, 171); },
     "real-constant set 1 in .*M.RLC has 171 constants; at most 170"},
    {"TooManyExtraSets", [](ModelBuilder& b) { b.SetWord(".DSP", 1, 69, 5); },
     "node 1 in .*M.DSP has 5 extra restraint sets; at most 4"},
    {"HighestKeyBeyondCapacity", [](ModelBuilder& b) { b.SetHeaderWord(".NOD", 8, 7); },
     "highest key 7 in the header of .*M.NOD; 0 to the capacity 6 was expected"},
    {"IndexPastTheEnd", [](ModelBuilder& b) { b.SetHeaderWord(".ELE", 1, 1 << 30); b.SetHeaderWord(".ELE", 8, 1 << 30); },
     "capacity 1073741824 in the header of .*M.ELE; its key index would end at byte [0-9]+ and the file has"},
    {"NegativeDataBlock", [](ModelBuilder& b) { b.SetIndexEntry(".MAT", 1, -4); },
     "key 1 of .*M.MAT points to data block -4; data blocks are numbered from 1"},
    {"NegativeRecordCount", [](ModelBuilder& b) { b.SetHeaderWord(".RLC", 4, -1); }, "record count -1 in the header of .*M.RLC"},
    {"LinkNodeCountBeyondRecord", [](ModelBuilder& b) { b.SetWord(".SL2", 1, 11, 30); },
     "M.SL2 record 1 lists 30 nodes; at most 9"},
    {"LinkNodeOutOfRange", [](ModelBuilder& b) { b.SetWord(".SL2", 1, 2, 70); }, "M.SL2 record 1 lists node 70"},
    {"LinkIdCountBeyondRecord", [](ModelBuilder& b) { b.SetWord(".SL1", 1, 39, 41); },
     "M.SL1 record 1 has link-id counts 0 and 41"},
    {"LoadBlockBeyondRecord", [](ModelBuilder& b) { b.AddNodalLoad(1, 1, 1, {1, 0, 0, 0, 0, 0, 0}); },
     "M.LOD holds no load block at word 5000 of record 1", 5000},
    {"LoadBlockBeforeRecord", [](ModelBuilder& b) { b.AddNodalLoad(1, 1, 1, {1, 0, 0, 0, 0, 0, 0}); },
     "M.LOD holds no load block at word -1 of record 1", -1},
};

INSTANTIATE_TEST_SUITE_P(ModelFiles, HostileFileTest, ::testing::ValuesIn(kHostileCases),
                         [](const ::testing::TestParamInfo<HostileCase>& p) { return std::string(p.param.what); });

// The sound model itself loads and walks without a stop.
TEST_F(ModelFileTest, SoundModelLoads) {
  // This is the control for the table above: if the unspoiled model stopped too, a stop in a
  // hostile case would prove nothing about the spoiled value.
  Write(SoundModel());
  ReadModel();
  // One zeroed code per node number, with node n at index n - 1; the codes[2] checked below
  // therefore belongs to node 3, the node named in the .SL2 record.
  std::vector<int32_t> codes(static_cast<size_t>(tava::gModel.HighestNode), 0);
  tava::MarkLinkedNodes(codes.data());
  EXPECT_EQ(tava::gModel.ElementCount, 2);
  EXPECT_EQ(codes[2], 0);  // the .SL2 record is linked to nothing
}

}  // namespace
