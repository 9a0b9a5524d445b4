// Whole passes of the host program with load cases: .LDS and .IRF read back
// by the test kit and mapped to nodes through .IDA (and .ITP for reaction
// numbers), against loads worked out by hand: shares of a pressed shell, the
// top of a solid block, cases in order with a zero record and the print
// headings, another pressure load-set code, loads on restrained nodes,
// nodal loads in user systems, hostile pressure records, and two passes in
// one process against two processes.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "pipeline/pass_runner.h"
#include "pipeline/scratch_test.h"
#include "testkit/meshes.h"
#include "testkit/model_builder.h"
#include "testkit/output_readers.h"

namespace {

namespace fs = std::filesystem;
using Loads = std::map<int32_t, std::array<double, 6>>;

using pipetest::RunHost;

// What a pass wrote: the equation numbers of .IDA (and the reaction numbers
// of .ITP), the .LDS records and the .IRF records.
struct PassFiles {
  int32_t EquationTotal = 0, Entries = 0;
  std::vector<int32_t> Numbers;          // 6 per entry, .IDA
  int32_t ReactionBase = 0, ReactionCount = 0;
  std::vector<int32_t> ReactionNumbers;  // 6 per entry, .ITP
  std::vector<double> Lds;
  std::vector<float> Irf;
  bool IrfExists = false;

  int32_t RecordCount() const {
    return EquationTotal == 0 ? 0 : static_cast<int32_t>(Lds.size() / static_cast<size_t>(EquationTotal));
  }
  // Global loads of every node in record q (free equations from .LDS,
  // reaction numbers from .IRF).
  Loads NodeLoads(int32_t q) const {
    Loads out;
    for (int32_t n = 1; n <= Entries; ++n) {
      std::array<double, 6> v{};
      for (int32_t j = 1; j <= 6; ++j) {
        const size_t at = static_cast<size_t>(6 * (n - 1) + j - 1);
        const int32_t e = Numbers[at];
        if (e > 0) v[static_cast<size_t>(j - 1)] = Lds[static_cast<size_t>((q - 1) * EquationTotal + e - 1)];
        if (!ReactionNumbers.empty()) {
          const int32_t r = ReactionNumbers[at] - ReactionBase;
          if (ReactionNumbers[at] > ReactionBase && r >= 1 && r <= ReactionCount)
            v[static_cast<size_t>(j - 1)] += Irf[static_cast<size_t>((q - 1) * ReactionCount + r - 1)];
        }
      }
      out[n] = v;
    }
    return out;
  }
};

PassFiles ReadPass(const std::string& stem) {
  PassFiles f;
  const testkit::SequentialFile ida = testkit::ReadSequentialFile(stem + ".IDA");
  EXPECT_TRUE(ida.Exists && ida.Error.empty()) << ida.Error;
  if (ida.Records.empty()) return f;
  const std::vector<int32_t> words = testkit::ValuesOf<int32_t>(ida.Records[0]);
  f.EquationTotal = words[0];
  f.Entries = words[2];
  f.Numbers.assign(words.begin() + 3, words.end());
  if (fs::exists(stem + ".ITP")) {
    const std::vector<int32_t> itp = testkit::ReadRawInts(stem + ".ITP");
    f.ReactionBase = itp[0];
    f.ReactionCount = itp[1];
    f.ReactionNumbers.assign(itp.begin() + 2, itp.end());
  }
  f.Lds = testkit::ReadRawDoubles(stem + ".LDS");
  f.IrfExists = fs::exists(stem + ".IRF");
  if (f.IrfExists) f.Irf = testkit::ReadRawFloats(stem + ".IRF");
  return f;
}

class LoadCasePass : public pipetest::ScratchFolderTest {
 protected:
  LoadCasePass() : ScratchFolderTest("loadpass", "MODEL") {}
  PassFiles Run(const testkit::ModelBuilder& b) {
    EXPECT_TRUE(b.Write(stem_));
    EXPECT_EQ(RunHost(stem_), 0);
    return ReadPass(stem_);
  }
};

// A 2 x 1 plate of unit SHELL4 cells, nodes 1 and 4 fixed; node numbers
// 1 2 3 along y = 0 and 4 5 6 along y = 1.
testkit::ModelBuilder Plate(int32_t formulation) {
  testkit::ModelBuilder b;
  testkit::AddPlate(b, 2, 1, 2.0, 1.0);
  b.AddGroup(1, testkit::kTypeSHELL4, {formulation, 0, 0, 0, 0, 0, 0, 0});
  b.AddMaterial(1, 2.0e11f, 0.3f, 7800.0f);
  b.AddRealConstants(1, {0.01f});
  b.AddRestraint(1, 111111);
  b.AddRestraint(4, 111111);
  b.SetOption("LoadCaseFlags", 1, 10001);
  return b;
}

TEST_F(LoadCasePass, PressedShellSharesItsLoadByFormulationAndSide) {
  // Element 2 has nodes 2, 3, 6, 5; q = 6 on the unit cell.
  const struct {
    int32_t formulation, face;
    double shares[4];  // of -q A along z at nodes 2, 3, 6, 5
  } cases[] = {
      {0, 5, {1.0 / 3, 1.0 / 6, 1.0 / 3, 1.0 / 6}},
      {1, 5, {0.25, 0.25, 0.25, 0.25}},
      {0, 6, {-1.0 / 6, -1.0 / 3, -1.0 / 6, -1.0 / 3}},  // reversed: diagonal 5-3 of the list 5, 6, 3, 2
  };
  for (const auto& c : cases) {
    testkit::ModelBuilder b = Plate(c.formulation);
    std::array<float, 7> values{};
    values[static_cast<size_t>(c.face - 1)] = 6.0f;
    b.AddPressure(2, 1, 4 * (c.face == 5 ? 10000 : 100000), values);
    const PassFiles f = Run(b);
    ASSERT_EQ(f.RecordCount(), 1);
    const Loads loads = f.NodeLoads(1);
    const int32_t nodes[4] = {2, 3, 6, 5};
    double total = 0.0;
    for (int i = 0; i < 4; ++i) {
      EXPECT_NEAR(loads.at(nodes[i])[2], -6.0 * c.shares[i], 1e-6) << c.formulation << " face " << c.face << " node " << nodes[i];
      EXPECT_EQ(loads.at(nodes[i])[0], 0.0);
      total += loads.at(nodes[i])[2];
    }
    EXPECT_NEAR(std::fabs(total), 6.0, 1e-6);
    EXPECT_EQ(loads.at(1)[2], 0.0);
    EXPECT_FALSE(f.IrfExists);
  }
}

// A 2 x 2 x 1 block of 8-node SOLID bricks of 1, the bottom fixed; the top
// faces (face 6) under pressure q in case lc.
testkit::ModelBuilder Block() {
  testkit::ModelBuilder b;
  testkit::AddBlock(b, 2, 2, 1, 2.0, 2.0, 1.0);
  b.AddMaterial(1, 2.0e11f, 0.3f, 7800.0f);
  for (int32_t n = 1; n <= 9; ++n) b.AddRestraint(n, 111);
  return b;
}

TEST_F(LoadCasePass, TopOfASolidBlockTakesAQuarterPerFaceMetAtANode) {
  testkit::ModelBuilder b = Block();
  b.SetOption("LoadCaseFlags", 1, 10001);
  for (int32_t e = 1; e <= 4; ++e) b.AddPressure(e, 1, 400000, {0, 0, 0, 0, 0, 2.0f}, 0);
  const PassFiles f = Run(b);
  ASSERT_EQ(f.RecordCount(), 1);
  const Loads loads = f.NodeLoads(1);
  // The top nodes 10 .. 18: the face normal of the order 5, 8, 7, 6 points
  // down, so a positive pressure lifts the top (along -n).
  const int32_t facesMet[9] = {1, 2, 1, 2, 4, 2, 1, 2, 1};
  double total = 0.0;
  for (int32_t k = 0; k < 9; ++k) {
    EXPECT_NEAR(loads.at(10 + k)[2], 2.0 * 0.25 * facesMet[k], 1e-6) << "node " << 10 + k;
    total += loads.at(10 + k)[2];
  }
  EXPECT_NEAR(total, 2.0 * 4.0, 1e-6);
}

TEST_F(LoadCasePass, ActiveCasesWriteRecordsInOrderWithTheirHeadings) {
  testkit::ModelBuilder b = Block();
  b.SetOption("LoadCaseFlags", 3, 10001);
  b.SetOption("LoadCaseFlags", 5, 1);  // active, no loads
  b.SetOption("LoadCaseFlags", 7, 1001);
  b.SetOption("LoadCaseFlags", 8, 11000);  // inactive, loads ignored
  b.SetOption("PrintLoadVectorsOption", 1);
  b.AddPressure(1, 3, 400000, {0, 0, 0, 0, 0, 1.0f}, 0);
  b.AddNodalLoad(18, 7, 10, {0, 5.0f, 0, 0, 0, 0, 0});
  b.AddNodalLoad(18, 8, 10, {0, 9.0f, 0, 0, 0, 0, 0});
  const PassFiles f = Run(b);
  ASSERT_EQ(f.RecordCount(), 3);
  EXPECT_NEAR(f.NodeLoads(1).at(10)[2], 0.25, 1e-6);
  for (const auto& [node, v] : f.NodeLoads(2))
    for (double x : v) EXPECT_EQ(x, 0.0) << node;
  EXPECT_EQ(f.NodeLoads(3).at(18)[1], 5.0);
  EXPECT_EQ(f.NodeLoads(3).at(10)[2], 0.0);
  const testkit::ReportText out = testkit::ReadReportLines(stem_ + ".OUT");
  const int64_t first = testkit::FindLine(out, "Nodal load vector corresponding to load case number =   3");
  ASSERT_GE(first, 0);
  EXPECT_EQ(out.Lines[static_cast<size_t>(first + 1)], std::string(57, '-'));
  const int64_t second = testkit::FindLine(out, "Nodal load vector corresponding to load case number =   5", first);
  const int64_t third = testkit::FindLine(out, "Nodal load vector corresponding to load case number =   7", second);
  EXPECT_GT(second, first);
  EXPECT_GT(third, second);
  EXPECT_EQ(testkit::FindLine(out, "Nodal load vector corresponding to load case number =   8"), -1);
  EXPECT_EQ(pipetest::MasField(stem_, 31, 71), 0);
}

TEST_F(LoadCasePass, AnotherPressureSetCodePlacesTheBlocks) {
  testkit::ModelBuilder b = Block();
  b.SetPressureSetCode(1012);  // base 12, stride 10
  b.SetOption("LoadCaseFlags", 2, 10001);
  b.AddPressure(4, 1, 400000, {0, 0, 0, 0, 0, 7.0f}, 0);  // case 1 is not active
  b.AddPressure(4, 2, 400000, {0, 0, 0, 0, 0, 2.0f}, 0);
  const PassFiles f = Run(b);
  ASSERT_EQ(f.RecordCount(), 1);
  double total = 0.0;
  for (const auto& [node, v] : f.NodeLoads(1)) total += v[2];
  EXPECT_NEAR(total, 2.0, 1e-6);
  EXPECT_NEAR(f.NodeLoads(1).at(18)[2], 0.5, 1e-6);
}

TEST_F(LoadCasePass, LoadsOnRestrainedNodesGoToTheReactionFile) {
  // Bottom faces (face 5, normal up into the brick) push down on the fixed
  // nodes 1 .. 9; a nodal load on node 5 and one on the free node 14.
  const auto build = [this](int32_t sideFiles) {
    testkit::ModelBuilder b = Block();
    b.SetOption("SolverFileModeOption", sideFiles);
    b.SetOption("LoadCaseFlags", 1, 11001);
    for (int32_t e = 1; e <= 4; ++e) b.AddPressure(e, 1, 40000, {0, 0, 0, 0, 3.0f, 0}, 0);
    b.AddNodalLoad(5, 1, 1, {10.0f, 0, 0, 0, 0, 0, 0});
    b.AddNodalLoad(14, 1, 100, {0, 0, -4.0f, 0, 0, 0, 0});
    return b;
  };
  std::ofstream(stem_ + ".IRF") << "an old file";
  const PassFiles with = Run(build(1));
  ASSERT_TRUE(with.IrfExists);
  EXPECT_EQ(with.Irf.size(), static_cast<size_t>(with.ReactionCount));
  const Loads loads = with.NodeLoads(1);
  double fz = 0.0;
  for (const auto& [node, v] : loads) fz += v[2];
  EXPECT_NEAR(fz, -3.0 * 4.0 - 4.0, 1e-5);  // .LDS + .IRF = the applied total
  EXPECT_NEAR(loads.at(5)[2], -3.0, 1e-6);
  EXPECT_NEAR(loads.at(5)[0], 10.0, 1e-6);
  EXPECT_NEAR(loads.at(14)[2], -4.0, 1e-6);
  double ldsTotal = 0.0;
  for (double v : with.Lds) ldsTotal += v;
  EXPECT_NEAR(ldsTotal, -4.0, 1e-9);  // only the free node's load is in .LDS

  std::ofstream(stem_ + ".IRF") << "an old file";
  const PassFiles without = Run(build(0));
  EXPECT_FALSE(without.IrfExists);
  double free = 0.0;
  for (double v : without.Lds) free += v;
  EXPECT_NEAR(free, -4.0, 1e-9);
}

TEST_F(LoadCasePass, NodalLoadsInUserSystemsArriveInGlobalAxes) {
  testkit::ModelBuilder b = Block();
  b.SetOption("LoadCaseFlags", 1, 1001);
  const double c = std::cos(M_PI / 6), s = std::sin(M_PI / 6);
  // 1: Cartesian turned 30 degrees about z; 2: cylindrical about the z axis
  // through (1, 1, 0); 3: spherical centred at (1, 1, 0).
  b.AddCoordinateSystem(1, 1, {c, -s, 0, s, c, 0, 0, 0, 1, 0, 0, 0});
  b.AddCoordinateSystem(2, 3, {1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 0});
  b.AddCoordinateSystem(3, 2, {1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 0});
  b.AddNodalLoad(10, 1, 1, {2.0f, 0, 0, 0, 0, 0, 0}, 1);   // along axis 1 of system 1
  b.AddNodalLoad(12, 1, 10, {0, 3.0f, 0, 0, 0, 0, 0}, 2);  // hoop at (2, 0, 1): phi = 315
  b.AddNodalLoad(18, 1, 1, {4.0f, 0, 0, 0, 0, 0, 0}, 3);   // radial at (2, 2, 1)
  const PassFiles f = Run(b);
  ASSERT_EQ(f.RecordCount(), 1);
  const Loads loads = f.NodeLoads(1);
  EXPECT_NEAR(loads.at(10)[0], 2.0 * c, 1e-6);
  EXPECT_NEAR(loads.at(10)[1], 2.0 * s, 1e-6);
  const double r = 1.0 / std::sqrt(2.0);
  EXPECT_NEAR(loads.at(12)[0], 3.0 * r, 1e-6);  // hoop direction (-sin phi, cos phi)
  EXPECT_NEAR(loads.at(12)[1], 3.0 * r, 1e-6);
  const double d = 1.0 / std::sqrt(3.0);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(loads.at(18)[static_cast<size_t>(i)], 4.0 * d, 1e-6) << i;
}

TEST_F(LoadCasePass, HostilePressureRecordsLoadNothingAndAreReported) {
  testkit::ModelBuilder b = Block();
  b.SetOption("LoadCaseFlags", 1, 10001);
  // A tetrahedron on the top of the block: nodes 10, 11, 13 and a node above.
  b.AddNode(40, 0, 0, 2);
  b.AddGroup(2, 98);
  b.AddElement(5, 2, {10, 11, 13, 40});
  b.AddPressure(1, 1, 700000, {0, 0, 0, 0, 0, 5.0f}, 0);     // digit 7 on face 6
  b.AddPressure(2, 1, -400000, {0, 0, 0, 0, 0, 5.0f}, 0);    // a negative code word
  b.AddPressure(5, 1, 40000, {0, 0, 0, 0, 5.0f, 0}, 0);      // TETRA4 face 5
  b.AddPressure(9, 1, 400000, {0, 0, 0, 0, 0, 5.0f}, 0);     // above the highest element
  b.AddPressure(3, 1, 400000, {0, 0, 0, 0, 0, 1.0f}, 99);    // an unknown label: global axes
  const PassFiles f = Run(b);
  ASSERT_EQ(f.RecordCount(), 1);
  double total = 0.0;
  for (const auto& [node, v] : f.NodeLoads(1)) total += v[2];
  EXPECT_NEAR(total, 1.0, 1e-6);
  const testkit::ReportText out = testkit::ReadReportLines(stem_ + ".OUT");
  EXPECT_GE(testkit::FindLine(out, "***ERROR Element       1, face 6: load direction  7"), 0);
  EXPECT_GE(testkit::FindLine(out, "***ERROR Element       2, face 6: load direction  4 of code word     -400000"), 0);
}

TEST_F(LoadCasePass, TwoPassesInOneProcessWriteTheFilesOfTwoProcesses) {
  testkit::ModelBuilder b = Block();
  b.SetOption("SolverFileModeOption", 1);
  b.SetOption("LoadCaseFlags", 1, 11001);
  b.SetOption("LoadCaseFlags", 2, 10001);
  for (int32_t e = 1; e <= 4; ++e) b.AddPressure(e, 1, 440000, {0, 0, 0, 0, 1.5f, 2.5f}, 0);
  b.AddPressure(2, 2, 400000, {0, 0, 0, 0, 0, 2.0f}, 0);
  b.AddNodalLoad(3, 1, 111, {1.0f, 2.0f, 3.0f, 0, 0, 0, 0});
  ASSERT_TRUE(b.Write(stem_));
  ASSERT_EQ(RunHost(stem_), 0);
  ASSERT_EQ(RunHost(stem_), 0);
  const std::vector<std::string> files = {".LDS", ".IRF"};
  std::vector<std::vector<uint8_t>> separate;
  for (const auto& ext : files) separate.push_back(testkit::ReadFileBytes(stem_ + ext));
  ASSERT_FALSE(separate[1].empty());
  ASSERT_TRUE(b.Write(stem_));
  ASSERT_EQ(pipetest::RunPassesInChild(stem_, dir_, 2), 0);
  for (size_t i = 0; i < files.size(); ++i) EXPECT_EQ(testkit::ReadFileBytes(stem_ + files[i]), separate[i]) << files[i];
}

}  // namespace
