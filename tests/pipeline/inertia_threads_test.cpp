// Inertia passes run with one worker thread and with eight give the same
// bytes: the load vectors (.LDS), the mass properties (.MAS, but for the
// pass's elapsed seconds), the end forces (.FRC), the report (.OUT) and the
// run log (.LOG), and a stop on a bad element stops with the same text after
// the same report. The models have thousands of elements, so that the
// element loops are cut into many blocks and ranges: solids of 8 and 20
// nodes and tetrahedra under gravity and rotation, shells, a space frame with
// span loads on some of its beams and lumped masses.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "pipeline/pass_runner.h"
#include "host/host.h"
#include "pipeline/scratch_test.h"
#include "platform/platform.h"
#include "report/report_format.h"
#include "run/parallel.h"
#include "testkit/meshes.h"
#include "testkit/model_builder.h"
#include "testkit/store_file.h"

namespace {

namespace fs = std::filesystem;

constexpr int32_t kSHELL9 = 93, kMASS = 21;

// Load case 1 with gravity, and with rotation about an axis off the origin
// when rotation is asked; element loads on (the frame's span loads).
void SetInertiaCase(testkit::ModelBuilder& b, bool rotation) {
  b.SetOption("LoadCaseFlags", 1, 10001);
  b.SetOption("AnalysisTypeOption", 0);
  b.SetMasInt(5, 17, 1);
  b.SetMasInt(5, 42, rotation ? 1 : 0);
  testkit::StoreFileWriter& ilc = b.Store(".ILC", 40, 50);
  ilc.SetInt(1, 1, 1);
  ilc.SetInt(1, 3, 1);
  ilc.SetFloats(1, 15, {0.3f, -0.2f, -9.81f});
  if (rotation) ilc.SetFloats(1, 18, {0.1f, 0.2f, 3.0f});
}

class InertiaThreads : public pipetest::ScratchFolderTest {
 protected:
  InertiaThreads() : ScratchFolderTest("inertia-threads", "MODEL") {}
  void TearDown() override {
    tava::SetWorkerThreadLimit(0);
    ScratchFolderTest::TearDown();
  }

  // The model's pass with the given thread limit, in dir_/run (the report
  // names the problem's path), its files then moved to dir_/name; the
  // child's exit status.
  int RunWith(const testkit::ModelBuilder& b, int32_t threads, const std::string& name) {
    const std::string dir = dir_ + "/run";
    fs::remove_all(dir);
    fs::create_directories(dir);
    EXPECT_TRUE(b.Write(dir + "/MODEL"));
    tava::SetWorkerThreadLimit(threads);
    // The elapsed seconds in .MAS come from a clock that stands still
    // before the pass starts (they are then 0 for both runs).
    const int status = pipetest::RunPassesInChild(dir + "/MODEL", dir, 1, [](int) {
      tava::platform::SetClockForTests([] { return int64_t{0}; },
                                       [] { return tava::platform::LocalDateTime{2027, 1, 15, 8, 0, 0}; });
    });
    tava::SetWorkerThreadLimit(0);
    fs::rename(dir, dir_ + "/" + name);
    return status;
  }

  // Runs the pass with 1 and with 8 threads and compares what they wrote;
  // of the report and the log, all but the clock's lines.
  void ExpectSameBytes(const testkit::ModelBuilder& b, int expectedStatus) {
    EXPECT_EQ(RunWith(b, 1, "one"), expectedStatus);
    EXPECT_EQ(RunWith(b, 8, "eight"), expectedStatus);
    int compared = 0;
    for (const char* ext : {".LDS", ".MAS", ".FRC", ".IRF", ".OUT", ".LOG"}) {
      const std::string one = dir_ + "/one/MODEL" + ext, eight = dir_ + "/eight/MODEL" + ext;
      EXPECT_EQ(fs::exists(one), fs::exists(eight)) << ext;
      if (!fs::exists(one)) continue;
      std::vector<uint8_t> a = pipetest::ReadAll(one), c = pipetest::ReadAll(eight);
      const bool text = std::string(ext) == ".OUT" || std::string(ext) == ".LOG";
      if (std::string(ext) == ".MAS") {
        WithoutElapsedSeconds(one, a);
        WithoutElapsedSeconds(eight, c);
      }
      if (text) {
        a = WithoutClockLines(a);
        c = WithoutClockLines(c);
      }
      EXPECT_TRUE(a == c) << ext << " differs between 1 and 8 threads";
      compared += a.empty() ? 0 : 1;
    }
    EXPECT_GE(compared, 3);
  }

  // The pass's elapsed seconds (.MAS record 25, field 17) made zero.
  static void WithoutElapsedSeconds(const std::string& path, std::vector<uint8_t>& bytes) {
    const testkit::StoreFileReader mas(path);
    ASSERT_TRUE(mas.Ok());
    const int64_t at = mas.DataBlockByte(mas.IndexEntry(25)) + 4 * 17;
    ASSERT_EQ(mas.WordAt(at), pipetest::MasField(path.substr(0, path.size() - 4), 25, 17));
    if (at + 4 <= static_cast<int64_t>(bytes.size())) std::fill_n(bytes.begin() + at, 4, uint8_t{0});
  }

  static std::vector<uint8_t> WithoutClockLines(const std::vector<uint8_t>& bytes) {
    static const std::regex kClock(R"(Time:|^\s*\d\d:\d\d:\d\d\s*$)");
    std::string all(bytes.begin(), bytes.end()), kept;
    size_t at = 0;
    while (at < all.size()) {
      const size_t end = std::min(all.find('\n', at), all.size());
      const std::string line = all.substr(at, end - at);
      if (!std::regex_search(line, kClock)) kept += line + "\n";
      at = end + 1;
    }
    return {kept.begin(), kept.end()};
  }
};

TEST_F(InertiaThreads, SolidsUnderGravityAndRotation) {
  testkit::ModelBuilder b;
  testkit::MeshOptions o;
  const testkit::MeshRange bricks = testkit::AddBlock(b, 16, 15, 10, 3.2, 3.0, 2.0, 8, o);
  o.Group = 2;
  o.FirstNode = bricks.LastNode + 1;
  o.FirstElement = bricks.LastElement + 1;
  const testkit::MeshRange quadratic = testkit::AddBlock(b, 5, 4, 4, 1.0, 0.8, 0.8, 20, o);
  o.Group = 3;
  o.FirstNode = quadratic.LastNode + 1;
  o.FirstElement = quadratic.LastElement + 1;
  testkit::AddTetraBlock(b, 4, 4, 3, 1.0, 1.0, 0.75, o);
  b.AddMaterial(1, 2.1e11f, 0.3f, 7850.0f);
  b.AddRestraint(1, 111);
  SetInertiaCase(b, /*rotation=*/true);
  ExpectSameBytes(b, 0);
  EXPECT_GT(std::abs(std::bit_cast<float>(pipetest::MasField(dir_ + "/eight/MODEL", 30, 8))), 1e3f);
}

TEST_F(InertiaThreads, ShellsUnderGravity) {
  testkit::ModelBuilder b;
  testkit::MeshOptions o;
  o.Sets = {1, 1, 0, 0};
  const testkit::MeshRange quads = testkit::AddPlate(b, 60, 40, 6.0, 4.0, testkit::kTypeSHELL4, o);
  o.Group = 2;
  o.FirstNode = quads.LastNode + 1;
  o.FirstElement = quads.LastElement + 1;
  testkit::AddPlate(b, 30, 20, 3.0, 2.0, testkit::kTypeSHELL3, o);
  b.AddMaterial(1, 7.0e10f, 0.33f, 2700.0f);
  b.AddRealConstants(1, {0.02f});
  SetInertiaCase(b, /*rotation=*/false);
  ExpectSameBytes(b, 0);
}

// A frame of some 1300 beams, span loads on every seventh, a lumped mass at
// every joint of the top, and a block of bricks after them.
TEST_F(InertiaThreads, FrameWithSpanLoadsAndLumpedMasses) {
  testkit::ModelBuilder b;
  testkit::MeshOptions o;
  o.Sets = {1, 1, 0, 0};
  const testkit::MeshRange frame = testkit::AddFrame(b, 9, 8, 5, 9.0, 8.0, 5.0, o);
  b.AddRealConstants(1, {0.01f, 1e-5f, 1e-5f, 2e-5f}, 1);
  for (int32_t e = frame.FirstElement; e <= frame.LastElement; e += 7) {
    b.AddBeamDistributedLoad(e, 1, 1, 2, 0.0f, -200.0f, 1.0f, -100.0f);
    if (e % 3 == 0) b.AddBeamPointLoad(e, 1, 1, 3, 0.4f, 50.0f);
  }
  b.AddGroup(2, kMASS);
  b.AddRealConstants(2, {3.0f, 3.0f, 2.5f}, 2);
  int32_t e = frame.LastElement;
  for (int32_t n = 1 + 10 * 9 * 5; n <= 10 * 9 * 6; ++n) b.AddElement(++e, 2, {n}, {1, 2, 0, 0});
  o.Group = 3;
  o.Sets = {1, 0, 0, 0};
  o.FirstNode = frame.LastNode + 1;
  o.FirstElement = e + 1;
  testkit::AddBlock(b, 10, 10, 8, 1.0, 1.0, 0.8, 8, o);
  b.AddMaterial(1, 2.0e11f, 0.3f, 7800.0f);
  for (int32_t n = 1; n <= 10 * 9; ++n) b.AddRestraint(n, 111111);
  SetInertiaCase(b, /*rotation=*/true);
  ExpectSameBytes(b, 0);
  EXPECT_GT(fs::file_size(dir_ + "/eight/MODEL.FRC"), 52u * 1416);
}

// A nine-node shell on one line after a small frame with span loads and
// 2400 bricks stops the inertia pass (message 2524) at the same element,
// after the same report and the same end-force records (every element after
// the first loaded beam writes one).
TEST_F(InertiaThreads, AStopOnABadElementComesAfterTheSameReport) {
  testkit::ModelBuilder b;
  testkit::MeshOptions o;
  o.Sets = {1, 1, 0, 0};
  const testkit::MeshRange frame = testkit::AddFrame(b, 3, 3, 2, 3.0, 3.0, 2.0, o);
  b.AddRealConstants(1, {0.01f, 1e-5f, 1e-5f, 2e-5f}, 1);
  b.AddBeamDistributedLoad(frame.FirstElement + 2, 1, 1, 2, 0.0f, -200.0f, 1.0f, -100.0f);
  o.Group = 2;
  o.Sets = {1, 0, 0, 0};
  o.FirstNode = frame.LastNode + 1;
  o.FirstElement = frame.LastElement + 1;
  const testkit::MeshRange bricks = testkit::AddBlock(b, 16, 15, 10, 3.2, 3.0, 2.0, 8, o);
  b.AddGroup(3, kSHELL9);
  b.AddRealConstants(2, {0.1f}, 3);
  std::vector<int32_t> line;
  for (int32_t k = 1; k <= 9; ++k) {
    b.AddNode(bricks.LastNode + k, 10.0 + k, 0, 0);
    line.push_back(bricks.LastNode + k);
  }
  b.AddElement(bricks.LastElement + 1, 3, line, {1, 2, 0, 0});
  // More bricks after the bad shell: their loads are never added.
  o.FirstNode = bricks.LastNode + 10;
  o.FirstElement = bricks.LastElement + 2;
  testkit::AddBlock(b, 10, 10, 10, 1.0, 1.0, 1.0, 8, o);
  b.AddMaterial(1, 2.1e11f, 0.3f, 7850.0f);
  SetInertiaCase(b, /*rotation=*/false);
  ExpectSameBytes(b, 1);
  for (const char* run : {"one", "eight"})
    EXPECT_EQ(pipetest::MasField(dir_ + "/" + run + "/MODEL", 19, 5), 1) << run << ": the pass ended normally";
  // The index (records 1 to 10), then records of the frame and of every
  // brick before the shell.
  EXPECT_GE(fs::file_size(dir_ + "/eight/MODEL.FRC"), 52u * (10 + 2400));
}

// Inside a deferrable item a stop, a message or a report line does nothing
// but throw, and a nested item leaves the outer one in force.
TEST(DeferrableItem, StopsAndReportLinesLeaveTheItem) {
  {
    const tava::DeferrableItem item;
    EXPECT_THROW(tava::StopWithText("not shown"), tava::ItemNeedsCallingThread);
    EXPECT_THROW(tava::StopWithMessage(2524), tava::ItemNeedsCallingThread);
    EXPECT_THROW(tava::WriteReportLine(42, " a line"), tava::ItemNeedsCallingThread);
    { const tava::DeferrableItem inner; }
    EXPECT_THROW(tava::LeaveDeferrableItem(), tava::ItemNeedsCallingThread);
  }
  EXPECT_NO_THROW(tava::LeaveDeferrableItem());
}

}  // namespace
