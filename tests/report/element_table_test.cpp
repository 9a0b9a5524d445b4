// The element table of the input echo: the lines of one element by its node
// count (through the current element), and the table written to the report
// file of a small model, byte for byte with its CR LF line ends.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "report/report.h"
#include "report/report_format.h"
#include "run/run.h"
#include "run/run_state.h"
#include "store/store.h"

namespace tava {
namespace {

// Resets the whole block, then gives each heading column its own number, so that swapped columns
// would show. All 21 node slots are filled (101 to 121) whatever the count, so nodeCount alone
// decides how many are printed.
void SetCurrentElement(int32_t nodeCount) {
  gElement = CurrentElementBlock{};
  gElement.CurrentGroup = 2;
  gElement.CurrentMaterial = 3;
  gElement.CurrentRealSet = 4;
  gElement.CurrentCoordSystem = 5;
  gElement.CurrentNodeCount = nodeCount;
  for (int32_t k = 1; k <= 21; ++k) gElement.CurrentNodes[k] = 100 + k;
}

TEST(ElementTable, LinesPerNodeCount) {
  struct Case {
    // Lines expected for the count, and whether the last is empty. With 12 nodes, two lines of six
    // are each ended by a slash and an empty third follows; with 20, the split is 6 + 6 + 6 + 2,
    // four lines with text in the last.
    int32_t nodes, lines;
    bool endsEmpty;
  };
  // The slash after the sixth node of a line ends it; a write that then runs
  // out of nodes leaves one empty line. A count beyond the 21 local nodes is
  // taken as 21.
  const Case cases[] = {{0, 1, false},  {1, 1, false},  {5, 1, false},  {6, 2, true},  {7, 2, false},
                        {11, 2, false}, {12, 3, true},  {18, 4, true},  {20, 4, false}, {21, 4, false},
                        {40, 4, false}, {-3, 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nodes);
    SetCurrentElement(c.nodes);
    std::vector<std::string> lines = LayOutElementLine(17);
    ASSERT_EQ(static_cast<int32_t>(lines.size()), c.lines);
    EXPECT_EQ(lines.back().empty(), c.endsEmpty);
    // The fixed part is I8, I4, I3, I4 and I4 with a blank between neighbours: 8 + 4 + 3 + 4 + 4 +
    // 4 = 27 characters, in the order element, group, material, real set, system.
    EXPECT_EQ(lines[0].substr(0, 27), "      17    2   3    4    5");
  }
  SetCurrentElement(8);
  EXPECT_EQ(LayOutElementLine(9),
            (std::vector<std::string>{
                "       9    2   3    4    5      101      102      103      104      105      106",
                "                                 107      108"}));
}

// Lines pile up here over successive writes, so each comparison clears the list before its own
// write.
std::vector<std::string> gDirect;
void CatchDirect(int32_t, std::string_view line) { gDirect.emplace_back(line); }

// The table's own layout of an element's lines gives the text of its edit
// list, for every node count and for numbers too wide for their fields.
TEST(ElementTable, DirectLinesMatchTheEditList) {
  uint32_t state = 7;
  auto next = [&state] {
    state = state * 1664525u + 1013904223u;
    return state;
  };
  // These sit on both sides of the field limits: I4 holds 9999 and -999 but not 10000 or -1000,
  // and I8 holds 99999999 and -9999999 but not one digit more.
  const int32_t wide[] = {0, 1, -1, 9999, 10000, -999, -1000, 99999999, 100000000, -9999999, -10000000,
                          INT32_MAX, INT32_MIN, 123456};
  SetReportLineSinkForTests(CatchDirect);
  for (int32_t count = -3; count <= 40; ++count)
    for (int32_t round = 0; round < 30; ++round) {
      // Has to come before the picks below, because it resets the block they fill.
      SetCurrentElement(count);
      auto pick = [&] {
        const uint32_t r = next();
        // About a third of the picks come from the list above; the rest run from -1000 to 1998999.
        return r % 3 == 0 ? wide[(r >> 8) % std::size(wide)] : static_cast<int32_t>((r >> 4) % 2000000) - 1000;
      };
      gElement.CurrentGroup = pick();
      gElement.CurrentMaterial = pick();
      gElement.CurrentRealSet = pick();
      gElement.CurrentCoordSystem = pick();
      for (int32_t k = 1; k <= 21; ++k) gElement.CurrentNodes[k] = pick();
      // The first round of every count uses a nine-digit element number, which cannot fit its I8
      // field.
      const int32_t e = round == 0 ? 123456789 : pick();
      gDirect.clear();
      WriteElementLines(42, e);
      ASSERT_EQ(gDirect, LayOutElementLine(e)) << count << " " << round;
    }
  SetReportLineSinkForTests(nullptr);
}

// The node table's own layout of a line gives the text of its edit list.
TEST(ElementTable, DirectNodeLinesMatchTheEditList) {
  constexpr int32_t kNodes = 3000;
  gModel = ModelArrays{};
  gStart = StartupState{};
  gModel.HighestNode = kNodes;
  gModel.NodeX.Allocate(kNodes);
  gModel.NodeY.Allocate(kNodes);
  gModel.NodeZ.Allocate(kNodes);
  gNumbering.EquationNumbers.Allocate(6, kNodes);
  // With a base of 500, the equation numbers drawn below (-50 to 1049) fall under 1, within 1 to
  // 500 and above 500, so both codes occur.
  gStart.RestrainedIdBase = 500;
  uint64_t state = 99;
  auto next = [&state] {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return state;
  };
  const double special[] = {0.0, -0.0, 1.0, -1.0, 0.1, 0.099995, 99999.5, 99999.4, 1e-30, -1e30, 1e300,
                            std::nan(""), INFINITY, -INFINITY, 0.5, 12345.678, -0.000123456};
  // One draw in five is a special value; the others are a fraction in [0, 1) scaled by 10^-10 to
  // 10^10, with either sign. That reaches both the fixed and the exponent form of G12.5.
  auto real = [&] {
    const uint64_t r = next();
    if (r % 5 == 0) return special[(r >> 8) % std::size(special)];
    const double mantissa = static_cast<double>(r >> 11) / static_cast<double>(1ULL << 53);
    return ((r & 4) ? -1 : 1) * mantissa * std::pow(10.0, static_cast<int32_t>((r >> 3) % 21) - 10);
  };
  for (int32_t n = 1; n <= kNodes; ++n) {
    gModel.NodeX(n) = real();
    gModel.NodeY(n) = real();
    // Rounding through float gives the third column values of single precision, while X and Y keep
    // full doubles.
    gModel.NodeZ(n) = static_cast<double>(static_cast<float>(real()));
    for (int32_t k = 1; k <= 6; ++k) gNumbering.EquationNumbers(k, n) = static_cast<int32_t>(next() % 1100) - 50;
  }
  // A line takes 9 characters for the number, 6 x 4 for the codes and 3 x 14 for the coordinates,
  // 75 in all.
  const ReportLineFormat format("( 1X I8 6( 1X I3 ) 3( 2X G12.5 ) )");
  SetReportLineSinkForTests(CatchDirect);
  for (int32_t n = 1; n <= kNodes; ++n) {
    std::array<int32_t, 6> codes;
    for (int32_t k = 1; k <= 6; ++k) {
      const int32_t e = gNumbering.EquationNumbers(k, n);
      // An equation number from 1 to the base prints 0 and anything else prints 1: here 1 and 500
      // give 0, while 0 and 501 give 1.
      codes[static_cast<size_t>(k - 1)] = e < 1 || e > gStart.RestrainedIdBase ? 1 : 0;
    }
    gDirect.clear();
    WriteNodeLine(42, n);
    ASSERT_EQ(gDirect, LayOutReportLines(format, {n, std::span<const int32_t>(codes), gModel.NodeX(n),
                                                  gModel.NodeY(n), gModel.NodeZ(n)}))
        << n;
  }
  // Removes the catcher, as the report file test below needs its lines to reach the file.
  SetReportLineSinkForTests(nullptr);
  gNumbering = NumberingArrays{};
  gModel = ModelArrays{};
}

// A model of four elements: 1 with three nodes, 2 without nodes (skipped), 3
// with six and 4 with twenty; material 65535 is the set number -1.
void FillElements() {
  gModel = ModelArrays{};
  gStart = StartupState{};
  // Earlier tests leave their numbers in the current element, and a fetch can take a matching one
  // as it stands, so the block starts fresh.
  gElement = CurrentElementBlock{};
  const std::vector<int32_t> counts = {3, 0, 6, 20};
  gModel.HighestElement = 4;
  gModel.HighestGroup = 1;
  gModel.GroupRecords.Allocate(9, 1);
  gModel.GroupRecords(1, 1) = 25;
  gModel.ElementGroups.Allocate(4);
  gModel.ElementMaterialSets.Allocate(4);
  gModel.ElementRealConstantSets.Allocate(4);
  gModel.ElementSystems.Allocate(4);
  // One entry more than there are elements: the nodes of e run from its start up to the start of e
  // + 1. The counts give 1, 4, 4, 10 and 30, and the equal starts of 2 and 3 make element 2 empty.
  gModel.ElementNodeStart.Allocate(5);
  gModel.ElementNodes.Allocate(29);
  int32_t next = 1;
  for (int32_t e = 1; e <= 4; ++e) {
    gModel.ElementGroups(e) = 1;
    gModel.ElementMaterialSets(e) = e == 3 ? 65535 : 1;
    gModel.ElementRealConstantSets(e) = static_cast<uint16_t>(e);
    gModel.ElementSystems(e) = 0;
    gModel.ElementNodeStart(e) = next;
    // The node number tells its element and position, such as 36 for the sixth node of element 3;
    // 3 + 0 + 6 + 20 fills the 29 slots exactly.
    for (int32_t k = 1; k <= counts[e - 1]; ++k) gModel.ElementNodes(next++) = 10 * e + k;
  }
  gModel.ElementNodeStart(5) = next;
}

// Binary mode keeps the CR LF ends as written. A file that cannot be opened reads as an empty
// string.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(ElementTable, WrittenToTheReportFile) {
  // mkdtemp writes the final name over the X's, so this must be a writable array.
  char folder[] = "/tmp/element_table_XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string stem = std::string(folder) + "/ECHO";
  gUnits = UnitTable{};
  gPass = PipelineState{};
  // The path is set after the table is reset and before the unit is opened; the copy includes the
  // closing NUL, which the length leaves out.
  std::memcpy(gUnits.ProblemPath, stem.c_str(), stem.size() + 1);
  gUnits.ProblemPathLength = static_cast<int32_t>(stem.size());
  FillElements();

  OpenUnit(kReportUnit);
  PrintElementTable();
  gModel.HighestElement = 0;  // a second table: the heading alone
  PrintElementTable();
  // Closed before the file is read back, so that no line is still held in a buffer.
  CloseUnit(kReportUnit);

  const std::string heading =
      "\r\n\r\nElement input data\r\n------------------\r\n"
      "    ELEM EGRP MP REAL  ECS   NODE 1   NODE 2   NODE 3   NODE 4   NODE 5   NODE 6\r\n"
      "                             NODE 7   NODE 8   NODE 9   NODE10   NODE11   NODE12\r\n"
      "                             NODE13   NODE14   NODE15   NODE16   NODE17   NODE18\r\n"
      "                             NODE19   NODE20\r\n";
  // Element 2 has no row, the six nodes of element 3 fill a line and so leave an empty one after
  // it, and the 20 nodes of element 4 take four lines.
  const std::string rows =
      "       1    1   1    1    0       11       12       13\r\n"
      "       3    1  -1    3    0       31       32       33       34       35       36\r\n"
      "\r\n"
      "       4    1   1    4    0       41       42       43       44       45       46\r\n"
      "                                  47       48       49       50       51       52\r\n"
      "                                  53       54       55       56       57       58\r\n"
      "                                  59       60\r\n";
  EXPECT_EQ(ReadFile(stem + ".OUT"), heading + rows + heading);
  // rmdir removes only an empty folder, so the report goes first.
  std::remove((stem + ".OUT").c_str());
  rmdir(folder);
  gModel = ModelArrays{};
}

TEST(ElementTableDeathTest, MalformedEditListStopsTheRun) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // F8 lacks the decimals that F requires, so the list is rejected whatever the value; the empty
  // pattern accepts any error text, and only the exit status of 1 is checked.
  EXPECT_EXIT(WriteReportLines(kReportUnit, "( I4 F8 )", {1}), testing::ExitedWithCode(1), "");
}

}  // namespace
}  // namespace tava
