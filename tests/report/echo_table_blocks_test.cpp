// The node and element tables laid out in blocks on worker threads: the
// report file holds the same bytes for 1, 3, 4 and 16 threads, the bytes of
// the tables' edit lists laid out line by line, and the element table leaves
// the current element as fetching its elements one by one does (a current
// element that the fetch takes as it stands included). A fetch that stops
// the run finds the lines of every element before it in the file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "report/report.h"
#include "report/report_format.h"
#include "run/parallel.h"
#include "run/run.h"
#include "run/run_state.h"
#include "store/store.h"

namespace tava {
namespace {

// 18 blocks of 4096 nodes or elements each: more than 1, 3 or 4 threads
// keep in flight (4 per thread), so that the blocks' storage is taken again.
constexpr int32_t kNodes = 70001, kElements = 70001;

uint64_t gState = 12345;
uint64_t Next() {
  gState = gState * 6364136223846793005ULL + 1442695040888963407ULL;
  return gState >> 16;
}

double RandomReal() {
  static const double special[] = {0.0, -0.0, 1.0, -1.0, 0.1, 0.099995, 99999.5, 99999.4, 1e-30, -1e30,
                                   std::nan(""), INFINITY, 0.5, 12345.678, -0.000123456};
  const uint64_t r = Next();
  if (r % 6 == 0) return special[(r >> 8) % std::size(special)];
  const double mantissa = static_cast<double>(Next() >> 5) / static_cast<double>(1ULL << 43);
  return ((r & 4) ? -1 : 1) * mantissa * std::pow(10.0, static_cast<int32_t>((r >> 3) % 21) - 10);
}

int32_t RandomInt() {
  static const int32_t wide[] = {0, -1, 9999, 10000, -1000, 99999999, 100000000, INT32_MAX, INT32_MIN};
  const uint64_t r = Next();
  return r % 5 == 0 ? wide[(r >> 8) % std::size(wide)] : static_cast<int32_t>((r >> 4) % 3000000) - 1000;
}

// Nodes with gaps and codes of every kind; elements of 0 to 21 nodes in
// three groups, sets of every 16-bit value. Elements 1 and 2 have no nodes,
// and the current element says element 3 was the last fetched: the table
// shows it as it stands.
void FillModel() {
  gState = 12345;
  gModel = ModelArrays{};
  gStart = StartupState{};
  gNumbering = NumberingArrays{};
  gModel.HighestNode = kNodes;
  gModel.NodeExists.Allocate(kNodes);
  gModel.NodeX.Allocate(kNodes);
  gModel.NodeY.Allocate(kNodes);
  gModel.NodeZ.Allocate(kNodes);
  gNumbering.EquationNumbers.Allocate(6, kNodes);
  gStart.RestrainedIdBase = 500000;
  for (int32_t n = 1; n <= kNodes; ++n) {
    gModel.NodeExists(n) = n % 7 == 3 ? 0 : 1;
    gModel.NodeX(n) = RandomReal();
    gModel.NodeY(n) = RandomReal();
    gModel.NodeZ(n) = static_cast<double>(static_cast<float>(RandomReal()));
    for (int32_t k = 1; k <= 6; ++k) gNumbering.EquationNumbers(k, n) = static_cast<int32_t>(Next() % 600000) - 50;
  }
  gModel.HighestElement = kElements;
  gModel.HighestGroup = 3;
  gModel.GroupRecords.Allocate(9, 3);
  for (int32_t g = 1; g <= 3; ++g) gModel.GroupRecords(1, g) = 20 + g;
  gModel.ElementGroups.Allocate(kElements);
  gModel.ElementMaterialSets.Allocate(kElements);
  gModel.ElementRealConstantSets.Allocate(kElements);
  gModel.ElementSystems.Allocate(kElements);
  gModel.ElementNodeStart.Allocate(kElements + 1);
  std::vector<int32_t> nodes;
  for (int32_t e = 1; e <= kElements; ++e) {
    gModel.ElementGroups(e) = 1 + static_cast<int32_t>(Next() % 3);
    gModel.ElementMaterialSets(e) = static_cast<uint16_t>(Next());
    gModel.ElementRealConstantSets(e) = static_cast<uint16_t>(Next());
    gModel.ElementSystems(e) = static_cast<uint16_t>(Next() % 7);
    gModel.ElementNodeStart(e) = static_cast<int32_t>(nodes.size()) + 1;
    const int32_t count = e <= 2 ? 0 : static_cast<int32_t>(Next() % 23) % 22;
    for (int32_t k = 0; k < count; ++k) nodes.push_back(RandomInt());
  }
  gModel.ElementNodeStart(kElements + 1) = static_cast<int32_t>(nodes.size()) + 1;
  gModel.ElementNodes.Allocate(std::max<int64_t>(static_cast<int64_t>(nodes.size()), 1));
  for (size_t i = 0; i < nodes.size(); ++i) gModel.ElementNodes(static_cast<int64_t>(i) + 1) = nodes[i];
  gElement = CurrentElementBlock{};
  gElement.LastFetchedElement = 3;
  gElement.LastFetchMode = kFetchWithoutCoordinates;
  gElement.CurrentGroup = 777;
  gElement.CurrentNodeCount = 5;
  for (int32_t k = 1; k <= 5; ++k) gElement.CurrentNodes[k] = 90 + k;
  gElement.CurrentNodesHeld = 5;
}

// The rows of the tables by their edit lists, line by line, and the current
// element that fetching the elements in order leaves.
std::string NodeRowsByEditList() {
  const ReportLineFormat format("( 1X I8 6( 1X I3 ) 3( 2X G12.5 ) )");
  std::string rows;
  for (int32_t n = 1; n <= kNodes; ++n) {
    if (gModel.NodeExists(n) == 0) continue;
    std::array<int32_t, 6> codes;
    for (int32_t k = 1; k <= 6; ++k) {
      const int32_t e = gNumbering.EquationNumbers(k, n);
      codes[static_cast<size_t>(k - 1)] = e < 1 || e > gStart.RestrainedIdBase ? 1 : 0;
    }
    for (const std::string& line : LayOutReportLines(format, {n, std::span<const int32_t>(codes), gModel.NodeX(n),
                                                              gModel.NodeY(n), gModel.NodeZ(n)}))
      rows += line + "\r\n";
  }
  return rows;
}

std::string ElementRowsByEditList(int32_t last) {
  std::string rows;
  for (int32_t e = 1; e <= last; ++e) {
    if (FetchElement(e, kFetchWithoutCoordinates) == 1) continue;
    for (const std::string& line : LayOutElementLine(e)) rows += line + "\r\n";
  }
  return rows;
}

void ExpectSameCurrentElement(const CurrentElementBlock& a, const CurrentElementBlock& b) {
  EXPECT_EQ(a.CurrentKind, b.CurrentKind);
  EXPECT_EQ(a.CurrentGroup, b.CurrentGroup);
  EXPECT_EQ(a.CurrentRealSet, b.CurrentRealSet);
  EXPECT_EQ(a.CurrentMaterial, b.CurrentMaterial);
  EXPECT_EQ(a.CurrentCoordSystem, b.CurrentCoordSystem);
  EXPECT_EQ(0, std::memcmp(a.CurrentNodes, b.CurrentNodes, sizeof a.CurrentNodes));
  EXPECT_EQ(a.CurrentNodeCount, b.CurrentNodeCount);
  EXPECT_EQ(0, std::memcmp(a.CurrentGroupWords, b.CurrentGroupWords, sizeof a.CurrentGroupWords));
  EXPECT_EQ(a.LastFetchedElement, b.LastFetchedElement);
  EXPECT_EQ(a.LastFetchMode, b.LastFetchMode);
  EXPECT_EQ(a.CurrentNodesHeld, b.CurrentNodesHeld);
  EXPECT_EQ(a.CurrentRealConstantsHeld, b.CurrentRealConstantsHeld);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class EchoTableBlocks : public testing::Test {
 protected:
  void SetUp() override {
    char folder[] = "/tmp/echo_table_blocks_XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    folder_ = folder;
    stem_ = folder_ + "/BLOCKS";
    gUnits = UnitTable{};
    gPass = PipelineState{};
    std::memcpy(gUnits.ProblemPath, stem_.c_str(), stem_.size() + 1);
    gUnits.ProblemPathLength = static_cast<int32_t>(stem_.size());
    gUnits.ProblemFileExists[kExistsNOD] = 1;
    FillModel();
  }
  void TearDown() override {
    SetWorkerThreadLimit(0);
    CloseUnit(kReportUnit);
    std::remove((stem_ + ".OUT").c_str());
    rmdir(folder_.c_str());
    gModel = ModelArrays{};
    gNumbering = NumberingArrays{};
    gElement = CurrentElementBlock{};
  }
  // The report of one table.
  std::string Table(void (*print)()) {
    OpenUnit(kReportUnit);
    print();
    CloseUnit(kReportUnit);
    return ReadFile(stem_ + ".OUT");
  }
  std::string folder_, stem_;
};

TEST_F(EchoTableBlocks, SameBytesForAnyThreadCountAndAsTheEditLists) {
  const CurrentElementBlock initial = gElement;
  const std::string nodeRows = NodeRowsByEditList();
  const std::string elementRows = ElementRowsByEditList(kElements);
  const CurrentElementBlock fetched = gElement;
  const int32_t highestNode = gModel.HighestNode, highestElement = gModel.HighestElement;
  gModel.HighestNode = gModel.HighestElement = 0;
  const std::string nodeHeading = Table(PrintNodalInputData), elementHeading = Table(PrintElementTable);
  gModel.HighestNode = highestNode;
  gModel.HighestElement = highestElement;
  ASSERT_GT(nodeRows.size(), 4'000'000u);
  ASSERT_GT(elementRows.size(), 6'000'000u);
  for (int32_t threads : {1, 3, 4, 16}) {
    SCOPED_TRACE(threads);
    SetWorkerThreadLimit(threads);
    EXPECT_TRUE(Table(PrintNodalInputData) == nodeHeading + nodeRows);
    gElement = initial;
    EXPECT_TRUE(Table(PrintElementTable) == elementHeading + elementRows);
    ExpectSameCurrentElement(gElement, fetched);
  }
}

TEST_F(EchoTableBlocks, AFetchThatStopsTheRunFindsTheLinesBeforeItInTheFile) {
  GTEST_FLAG_SET(death_test_style, "fast");
  constexpr int32_t kStopping = 50001;
  gModel.ElementGroups(kStopping) = 99;  // above HighestGroup
  const CurrentElementBlock initial = gElement;
  const std::string rows = ElementRowsByEditList(kStopping - 1);
  gElement = initial;
  SetWorkerThreadLimit(4);
  EXPECT_EXIT(
      {
        OpenUnit(kReportUnit);
        PrintElementTable();
        std::exit(0);
      },
      testing::ExitedWithCode(1), "");
  const std::string report = ReadFile(stem_ + ".OUT");
  ASSERT_GT(report.size(), rows.size());
  EXPECT_TRUE(report.compare(report.size() - rows.size(), rows.size(), rows) == 0);
}

}  // namespace
}  // namespace tava
