// The report formatter against golden text: every case's edit list and values
// were written by a standard Fortran runtime (with commas between items) and
// its output is the expected text, lines joined by '\n', except at the switch
// points of G, where the exact rule on the binary value governs. Also the parsing of
// edit lists, the end of a write, FormatText's buffer and the line sink.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "report/report_format.h"

namespace tava {
namespace {

std::string Joined(const std::vector<std::string>& lines) {
  std::string s;
  for (size_t i = 0; i < lines.size(); ++i) s += (i ? "\n" : "") + lines[i];
  return s;
}

std::string LayOut(const char* editList, const std::vector<ReportValue>& values) {
  ReportLineFormat format(editList);
  EXPECT_TRUE(format.Valid()) << format.Error();
  return Joined(LayOutReportLines(format, values));
}

struct GoldenCase {
  const char* editList;
  std::vector<ReportValue> values;
  const char* expected;
};

constexpr const char* kElementLine = "( I8 1X I4 1X I3 1X I4 1X I4 6( 1X I8 ) / 3( 27X 6( 1X I8 ) / ) )";
constexpr const char* kElementHeading =
    "( / / 'Element input data' / 18( '-' ) / 4X 'ELEM' 1X 'EGRP' 1X 'MP' 1X 'REAL' 2X 'ECS' 3X 'NODE 1' "
    "3X 'NODE 2' 3X 'NODE 3' 3X 'NODE 4' 3X 'NODE 5' 3X 'NODE 6' / 29X 'NODE 7' 3X 'NODE 8' 3X 'NODE 9' "
    "3X 'NODE10' 3X 'NODE11' 3X 'NODE12' / 29X 'NODE13' 3X 'NODE14' 3X 'NODE15' 3X 'NODE16' 3X 'NODE17' "
    "3X 'NODE18' / 29X 'NODE19' 3X 'NODE20' )";

const std::vector<GoldenCase>& GoldenCases() {
  static const std::vector<GoldenCase> cases = {
    // G around its switch points: 0.1 - 0.5e-6, the k boundaries and 10^5 - 0.5, float and double.
    {"( G14.5 )", {0.0999994f}, "   0.99999E-01"},
    {"( G14.5 )", {0.0999996f}, "   0.10000    "},
    {"( G14.5 )", {0.1f}, "   0.10000    "},
    {"( G14.5 )", {0.999994f}, "   0.99999    "},
    {"( G14.5 )", {0.999996f}, "    1.0000    "},
    {"( G14.5 )", {9.99994f}, "    9.9999    "},
    {"( G14.5 )", {9.99996f}, "    10.000    "},
    {"( G14.5 )", {999.994f}, "    999.99    "},
    {"( G14.5 )", {999.996f}, "    1000.0    "},
    {"( G14.5 )", {99999.2f}, "    99999.    "},
    {"( G14.5 )", {99999.5f}, "   0.10000E+06"},
    {"( G14.5 )", {99999.7f}, "   0.10000E+06"},
    {"( G14.5 )", {1.0f}, "    1.0000    "},
    {"( G14.5 )", {0.5f}, "   0.50000    "},
    {"( G14.5 )", {2.5e7f}, "   0.25000E+08"},
    {"( G14.5 )", {-0.000123f}, "  -0.12300E-03"},
    {"( G14.5 )", {-123.456f}, "   -123.46    "},
    // The same switch points of a double.
    {"( G14.5 )", {0.0999994}, "   0.99999E-01"},
    {"( G14.5 )", {0.0999996}, "   0.10000    "},
    {"( G14.5 )", {0.999996}, "    1.0000    "},
    {"( G14.5 )", {99999.5}, "   0.10000E+06"},
    {"( G14.5 )", {99999.7}, "   0.10000E+06"},
    {"( G14.5 )", {1.0e-100}, "   0.10000E-99"},
    {"( G14.5 )", {1.0e100}, "   0.10000+101"},
    {"( G14.5 )", {0.0f}, "    0.0000    "},
    {"( G14.5 )", {0.0}, "    0.0000    "},
    // Values written as a switch point are the nearest real to it, on either
    // side: the exact binary value decides the form.
    {"( G14.5 G14.5 G14.5 G14.5 G14.5 )",
     {0.999995, 9.99995, 99.9995, 0.0999995, 999.995},
     "   0.99999        10.000        99.999       0.10000        1000.0    "},
    {"( G14.5 G14.5 G14.5 G14.5 G14.5 )",
     {0.999995f, 9.99995f, 99.9995f, 0.0999995f, 999.995f},
     "   0.99999        10.000        99.999       0.10000        999.99    "},
    {"( G10.3 G10.4 G14.5 )", {99.95f, 0.99995f, 999.995f}, "  99.9    0.9999        999.99    "},
    {"( G9.3 )", {0.09995}, "0.999E-01"},
    {"( G12.6 )", {99.99995f}, " 99.9999    "},
    {"( G14.5 )", {9999.949999999999}, "    9999.9    "},
    {"( G14.5 )", {9999.95}, "    10000.    "},
    {"( G14.5 )", {9999.950000000001}, "    10000.    "},
    // A fixed form without room in its w-4 characters: the whole field.
    {"( G6.3 )", {0.9995}, "******"},
    {"( G6.3 G6.3 )", {-0.5f, 12.5f}, "************"},
    // The 0 before the point of G's fixed form goes only when there is no room for it.
    {"( G9.3 G8.3 G9.3 G8.3 )", {-0.5f, 0.5f, 0.5, -0.5}, "-.500    .500    0.500    ********"},
    // Short fields after long ones: no digit of an earlier field leaks into an exponent.
    {"( F40.30 G14.5 E12.5 G14.5 )",
     {1.0 / 3, 5.5e-3f, 5.5e11f, 123.0f},
     "        0.333333333333333314829616256247   0.55000E-02 0.55000E+12    123.00    "},
    {"( E30.20 / G14.5 1X E12.5 )",
     {1.2345678901234567e-5, 0.0275676f, 0.0275676f},
     "    0.12345678901234567807E-04\n   0.27568E-01  0.27568E-01"},
    // G10.4 of the load tables, G of integers, 1P in the exponent and the fixed form of G.
    {"( 4( G10.4 ) )", {1234.5f, 12345.0f, -0.001f, 0.0f}, " 1234.    0.1234E+05-.1000E-02 0.000    "},
    {"( G10.4 1X G6.2 )", {17, -1234567}, "        17 ******"},
    {"( 1P G14.5 G14.5 )", {2.5e7f, 1.0f}, "   2.50000E+07    1.0000    "},
    // E with three-digit exponents (double), 1P, zero, a field without room for the 0.
    {"( E12.5 )", {1.0e100}, " 0.10000+101"},
    {"( E12.5 )", {1.0e-100}, " 0.10000E-99"},
    {"( E12.5 )", {-1.5e150}, "-0.15000+151"},
    {"( E12.5 )", {9.999996e99}, " 0.10000+101"},
    {"( E12.5 )", {1.0e-99}, " 0.10000E-98"},
    {"( E11.5 )", {1.0e100}, "0.10000+101"},
    {"( 1P E12.5 )", {1.0e100}, " 1.00000+100"},
    {"( 1P E12.5 )", {1.0e-100}, " 1.00000-100"},
    {"( E12.5 )", {1.0e308}, " 0.10000+309"},
    {"( E12.5 )", {2.5f}, " 0.25000E+01"},
    {"( 1P E12.5 )", {2.5f}, " 2.50000E+00"},
    {"( E12.5 )", {0.0f}, " 0.00000E+00"},
    {"( 1P E10.3 )", {1.0e-5f}, " 1.000E-05"},
    {"( E10.3 )", {-1.0e-5f}, "-0.100E-04"},
    {"( E9.3 )", {-1.0e-5f}, "-.100E-04"},
    {"( E8.3 )", {-1.0e-5f}, "********"},
    {"( 1P E12.5 E12.5 )", {2.5f, -0.03125f}, " 2.50000E+00-3.12500E-02"},
    {"( E20.10 E20.10 )", {0.1f, 0.1}, "    0.1000000015E+00    0.1000000000E+00"},
    // F of negative zero and of halfway values (to the even digit), no room for the 0, overflow.
    {"( F8.3 )", {-0.0f}, "  -0.000"},
    {"( F8.3 )", {-0.0004f}, "  -0.000"},
    {"( E12.5 )", {-0.0f}, "-0.00000E+00"},
    {"( F5.2 F5.2 F6.2 F3.0 F3.0 F4.1 )",
     {0.125f, 0.375f, 2.675, 2.5f, 3.5f, 0.25},
     " 0.12 0.38  2.67 2. 4. 0.2"},
    {"( F10.0 )", {4321.0f}, "     4321."},
    {"( F4.3 F5.3 F6.3 )", {0.5f, -0.5f, -0.5f}, ".500-.500-0.500"},
    {"( F6.2 F6.2 )", {12345.0f, -999.99f}, "************"},
    {"( F12.4 )", {-123456.78915}, "-123456.7891"},
    // I overflow to asterisks and Iw.m.
    {"( I8 )", {123456789}, "********"},
    {"( I4 I4 I3 )", {-999, 9999, -999}, "-9999999***"},
    {"( I2.2 1X I2.2 1X I5.3 1X I2.2 )", {7, 0, -7, 123}, "07 00  -007 **"},
    {"( I11 )", {-2147483647 - 1}, "-2147483648"},
    // A and Aw: padding and truncation; texts one character each.
    {"( A5 \"|\" A2 \"|\" A \"|\" A10 \"|\" )",
     {"ab", "abcdef", "hello", "ab  "},
     "   ab|ab|hello|      ab  |"},
    {"( 1X 5A1 )", {"a", "b", "c", "d", "e"}, " abcde"},
    // Literals: a doubled quote, skips that are and are not followed by a character.
    {"( 'it''s' 2X 'x' )", {}, "it's  x"},
    {"( 3X I2 )", {1}, "    1"},
    // Reversion: to the last group of the top level with its count, or to the start; 1P stays.
    {"( I4 / )", {1, 2}, "   1\n\n   2\n"},
    {"( I2 )", {1, 2, 3}, " 1\n 2\n 3"},
    {"( 'a' I2 ( 'b' I2 ) )", {1, 2, 3, 4}, "a 1b 2\nb 3\nb 4"},
    {"( 'H' 2( I3 ) )", {1, 2, 3, 4, 5}, "H  1  2\n  3  4\n  5"},
    {"( 1P 2( E11.3 ) )", {1.0f, 2.0f, 3.0f}, "  1.000E+00  2.000E+00\n  3.000E+00"},
    {"( I2 ( 'x' ) I2 )", {1, 2, 3}, " 1x 2\nx 3"},
    // Skips before a group and inside it stay skips where reversion resumes.
    {"( I2 2X ( 1X 'b' I2 ) )", {1, 2, 3}, " 1   b 2\n b 3"},
    {"( 'a' 3X ( 2X I2 ) 1X 'c' )", {1, 2, 3}, "a      1 c\n   2 c\n   3 c"},
    // Values running out mid-list: the text and slashes before the next data item still come.
    {"( 'N=' I4 ' M=' I4 )", {1}, "N=   1 M="},
    {"( I4 2X 'x' / I4 )", {1}, "   1  x\n"},
    {"( I4 6X I4 )", {1}, "   1"},
    {"( 'a' / 'b' I4 'c' )", {}, "a\nb"},
    {"( 'a' 2X )", {}, "a"},
    // The element table: 1, 5, 6, 7, 11, 12 and 20 nodes, no nodes, and the heading.
    {kElementLine, {17, 2, 3, 4, 0, 101}, "      17    2   3    4    0      101"},
    {kElementLine,
     {17, 2, 3, 4, 0, 101, 102, 103, 104, 105},
     "      17    2   3    4    0      101      102      103      104      105"},
    {kElementLine,
     {17, 2, 3, 4, 0, 101, 102, 103, 104, 105, 106},
     "      17    2   3    4    0      101      102      103      104      105      106\n"},
    {kElementLine,
     {17, 2, 3, 4, 0, 101, 102, 103, 104, 105, 106, 107},
     "      17    2   3    4    0      101      102      103      104      105      106\n                                 107"},
    {kElementLine,
     {17, 2, 3, 4, 0, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111},
     "      17    2   3    4    0      101      102      103      104      105      106\n                                 107      108      109      110      111"},
    {kElementLine,
     {17, 2, 3, 4, 0, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112},
     "      17    2   3    4    0      101      102      103      104      105      106\n                                 107      108      109      110      111      112\n"},
    {kElementLine,
     {17, 2, 3, 4, 0, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114, 115, 116, 117, 118, 119, 120},
     "      17    2   3    4    0      101      102      103      104      105      106\n                                 107      108      109      110      111      112\n                                 113      114      115      116      117      118\n                                 119      120"},
    {kElementLine, {3, 1, 1, 1, 0}, "       3    1   1    1    0"},
    {kElementHeading,
     {},
     "\n\nElement input data\n------------------\n    ELEM EGRP MP REAL  ECS   NODE 1   NODE 2   NODE 3   NODE 4   NODE 5   NODE 6\n                             NODE 7   NODE 8   NODE 9   NODE10   NODE11   NODE12\n                             NODE13   NODE14   NODE15   NODE16   NODE17   NODE18\n                             NODE19   NODE20"},
  };
  return cases;
}

TEST(ReportFormat, MatchesGoldenText) {
  for (const GoldenCase& c : GoldenCases()) {
    SCOPED_TRACE(c.editList);
    EXPECT_EQ(LayOut(c.editList, c.values), c.expected);
  }
}

TEST(ReportFormat, BlanksAndCommasSeparateAlike) {
  const std::vector<ReportValue> values = {7, 2.5f, "ab"};
  std::string expected = LayOut("( I3 1X 1P E12.5 / 2X A4 'x''y' )", values);
  EXPECT_EQ(expected, "  7  2.50000E+00\n    ab" "x'y");
  EXPECT_EQ(LayOut("(I3,1X,1PE12.5,/,2X,A4,'x''y')", values), expected);
  EXPECT_EQ(LayOut(" ( i3 , 1x 1p e12.5 /2x a4 \"x'y\" ) ", values), expected);
}

TEST(ReportFormat, MalformedListsNameTheirFault) {
  struct Bad {
    const char* editList;
    const char* fault;
  };
  const Bad bad[] = {
      {"I4", "character 1: the list does not begin with '('"},
      {"( I4", "is not closed by ')'"},
      {"( 'abc )", "a text literal is not closed"},
      {"( I4 ) X", "text after the closing ')'"},
      {"( Q4 )", "character 3: unknown item 'Q'"},
      {"( F8 )", "F needs w.d"},
      {"( I )", "I needs a field width"},
      {"( 0( I4 ) )", "a count of 0"},
      {"( X )", "X needs a count before it"},
      {"( I0 )", "a field width of 0"},
      {"( I2000 )", "a field width above 1000"},
      {"( -1X )", "a sign must precede a scale factor"},
      {"( 1000( 1000( I4 ) ) )", "unrolls to more than 65536 items"},
  };
  for (const Bad& b : bad) {
    ReportLineFormat format(b.editList);
    EXPECT_FALSE(format.Valid()) << b.editList;
    EXPECT_NE(format.Error().find(b.fault), std::string::npos) << format.Error();
    EXPECT_NE(format.Error().find(b.editList), std::string::npos) << format.Error();
  }
}

// A list whose reverted part holds no data item ends the write instead of
// looping; a runtime would loop or fail here.
TEST(ReportFormat, ReversionWithoutDataItemsEnds) {
  EXPECT_EQ(LayOut("( 'x' )", {1, 2}), "x");
  EXPECT_EQ(LayOut("( I2 ( 'x' ) )", {1, 2, 3}), " 1x");
  EXPECT_EQ(LayOut("( I2 2( / ) )", {1, 2}), " 1\n\n");
}

TEST(ReportFormat, ArraysAndFixedLengthTextsAsRuns) {
  const int32_t nodes[] = {11, 12, 13, 14};
  const double values[] = {1.5, -2.25};
  const char faces[] = "AB  CD  EF  ";  // three texts of 4 characters
  char field[6];
  std::memcpy(field, "  x  y", 6);  // a text buffer without a NUL
  std::vector<ReportValue> list = {std::span<const int32_t>(nodes, 3), std::span<const double>(values),
                                   ReportValue::Texts(faces, 4, 3), field, std::span<const int32_t>()};
  EXPECT_EQ(LayOut("( I2 5X A )", {1, ""}), " 1");
  EXPECT_EQ(LayOut("( 3I3 2F6.2 3( '|' A4 ) '|' A '|' )", list), " 11 12 13  1.50 -2.25|AB  |CD  |EF  |  x  y|");
}

// The scale factor is for E items (and the exponent form of G) only: an F item
// after 1P keeps its value, where a Fortran runtime would scale it by ten.
TEST(ReportFormat, ScaleFactorLeavesFixedItems) {
  EXPECT_EQ(LayOut("( 1P E10.3 F8.3 G10.3 )", {2.5f, 2.5f, 2.5f}), " 2.500E+00   2.500  2.50    ");
}

TEST(ReportFormat, KindMismatchShowsAsterisks) {
  EXPECT_EQ(LayOut("( I4 F5.1 A3 E9.2 )", {1.5f, 2, 3, "t"}), "*********************");
}

TEST(ReportFormat, FormatTextFillsAndNeverOverruns) {
  char area[12];
  std::memset(area, '#', sizeof area);
  FormatText(std::span<char>(area, 10), "( G10.4 )", {0.5f});
  EXPECT_EQ(std::string(area, 12), "0.5000    ##");

  std::memset(area, '#', sizeof area);
  FormatText(std::span<char>(area, 4), "( A10 / 'next' )", {"abcdefghijkl"});
  EXPECT_EQ(std::string(area, 12), "abcd########");

  std::memset(area, '#', sizeof area);
  FormatText(std::span<char>(area, 8), ReportLineFormat("( I2 / I2 )"), {5, 6});
  EXPECT_EQ(std::string(area, 12), " 5      ####");
}

// The direct fields give the text of the edit lists ( Iw ) and ( Gw.d ), for
// integers of every length and both signs, and for reals of every magnitude,
// near the switch points of G, zero, tiny, huge and not finite.
TEST(ReportFormat, DirectFieldsMatchTheirEditLists) {
  std::vector<int32_t> integers = {0, 1, -1, 9, 10, -10, 99, 100, 999, -999, 1000, 9999999, 10000000, -9999999,
                                   99999999, 100000000, -10000000, INT32_MAX, INT32_MIN};
  for (int64_t p = 1; p <= 1000000000; p *= 10)
    for (int64_t d : {-1, 0, 1}) integers.push_back(static_cast<int32_t>(p + d)), integers.push_back(static_cast<int32_t>(-p - d));
  for (int32_t w : {1, 2, 3, 4, 5, 7, 8, 11, 12})
    for (int32_t v : integers) {
      char direct[16], listed[16];
      std::memset(direct, '#', sizeof direct);
      std::memset(listed, '#', sizeof listed);
      FormatIntegerText(std::span<char>(direct, static_cast<size_t>(w)), w, v);
      const std::string list = "( I" + std::to_string(w) + " )";
      FormatText(std::span<char>(listed, static_cast<size_t>(w)), list, {v});
      ASSERT_EQ(std::string(direct, sizeof direct), std::string(listed, sizeof listed)) << list << " " << v;
    }
  std::vector<double> reals = {0.0, -0.0, 1.0, -1.0, 0.5, 5.0, 0.09995, 0.1, 99.99995, 9999.95, 99999.7, 1e30,
                               -1e-30, 1e300, 5e-324, 3.4028235e38, std::nan(""), INFINITY, -INFINITY};
  uint64_t state = 12345;
  for (int32_t i = 0; i < 20000; ++i) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    const double mantissa = static_cast<double>(state >> 11) / static_cast<double>(1ULL << 53);
    const int32_t exponent = static_cast<int32_t>((state >> 3) % 25) - 12;
    reals.push_back((i % 2 == 0 ? 1 : -1) * mantissa * std::pow(10.0, exponent));
    reals.push_back(static_cast<double>(static_cast<float>(reals.back())));
  }
  for (int32_t d = 1; d <= 8; ++d)
    for (int32_t k = -1; k <= d; ++k) {
      const double t = (std::pow(10.0, d + 1) - 5) * std::pow(10.0, k - d - 1);
      for (double x : {t, std::nextafter(t, 0.0), std::nextafter(t, 1e300)}) reals.push_back(x);
    }
  const std::array<std::pair<int32_t, int32_t>, 5> fields = {{{10, 4}, {11, 4}, {12, 5}, {14, 5}, {9, 3}}};
  for (auto [w, d] : fields) {
    const std::string list = "( G" + std::to_string(w) + "." + std::to_string(d) + " )";
    for (double x : reals) {
      char direct[20], listed[20];
      std::memset(direct, '#', sizeof direct);
      std::memset(listed, '#', sizeof listed);
      FormatGeneralText(std::span<char>(direct, static_cast<size_t>(w)), w, d, x);
      FormatText(std::span<char>(listed, static_cast<size_t>(w)), list, {x});
      ASSERT_EQ(std::string(direct, sizeof direct), std::string(listed, sizeof listed)) << list << " " << x;
    }
  }
}

std::vector<std::pair<int32_t, std::string>> gCaught;
void Catch(int32_t unit, std::string_view line) { gCaught.emplace_back(unit, std::string(line)); }

TEST(ReportFormat, WritesGoToTheUnitLineByLine) {
  gCaught.clear();
  SetReportLineSinkForTests(Catch);
  WriteReportLines(42, "( 'a' I2 / 'b' )", {3});
  WriteReportLines(42, ReportLineFormat("( / )"));
  WriteReportText(42, "text");
  SetReportLineSinkForTests(nullptr);
  const std::vector<std::pair<int32_t, std::string>> expected = {{42, "a 3"}, {42, "b"}, {42, ""}, {42, ""},
                                                                 {42, " text"}};
  EXPECT_EQ(gCaught, expected);
  EXPECT_EQ(&CachedReportLineFormat("( 'a' I2 / 'b' )"), &CachedReportLineFormat("( 'a' I2 / 'b' )"));
}


// ------------------------------------------------------ G at its switch points
// The switch points of Gw.d are T(j) = (10^(d+1) - 5) x 10^(j-d-1): j = -1 is
// the lower bound of the fixed form, j = 0 .. d the bounds between k = j and
// k = j + 1 digits before the point (j = d: the exponent form again). Each is
// taken as the nearest real and three reals either side, in both precisions,
// and the form is checked against the exact rule worked out here in integer
// arithmetic on the binary value m x 2^e.
namespace gswitch {

__extension__ typedef unsigned __int128 Wide;

Wide Power10(int32_t n) {
  Wide p = 1;
  while (n-- > 0) p *= 10;
  return p;
}

// A non-negative finite double as m x 2^e.
void Split(double v, uint64_t& m, int32_t& e) {
  int exponent = 0;
  const double fraction = std::frexp(v, &exponent);  // v = fraction x 2^exponent, 0.5 <= fraction < 1
  m = static_cast<uint64_t>(std::ldexp(fraction, 53));
  e = exponent - 53;
}

// -1, 0, 1 as v is below, on or above T(j) of d digits.
int Compare(double v, int32_t d, int32_t j) {
  uint64_t m = 0;
  int32_t e = 0;
  Split(v, m, e);
  // v <> A x 10^p with A = 10^(d+1) - 5 and p = j - d - 1 < 0: compare
  // m x 2^e x 10^-p with A, each side times 2^-e when e < 0.
  Wide left = static_cast<Wide>(m) * Power10(d + 1 - j);
  Wide right = Power10(d + 1) - 5;
  if (e >= 0) left <<= e;
  else right <<= -e;
  return left < right ? -1 : left > right ? 1 : 0;
}

// The digits before the point in fixed form, or -1 for the exponent form.
int32_t ExpectedDigitsBeforePoint(double v, int32_t d) {
  if (Compare(v, d, -1) < 0 || Compare(v, d, d) >= 0) return -1;
  for (int32_t k = 0; k <= d; ++k)
    if (Compare(v, d, k) < 0) return k;
  return -1;
}

// v rounded to the integer nearest v x 10^s (halfway to even), as digits.
std::string RoundedDigits(double v, int32_t s) {
  uint64_t m = 0;
  int32_t e = 0;
  Split(v, m, e);
  Wide n = static_cast<Wide>(m) * Power10(s);
  if (e >= 0) return std::to_string(static_cast<uint64_t>(n << e));
  const Wide q = n >> -e, r = n - (q << -e), half = static_cast<Wide>(1) << (-e - 1);
  const Wide rounded = r > half || (r == half && (q & 1) != 0) ? q + 1 : q;
  return std::to_string(static_cast<uint64_t>(rounded));
}

template <class Real>
void CheckSwitchPoints() {
  for (int32_t d = 1; d <= 8; ++d) {
    const int32_t w = d + 8;
    const std::string edit = "( G" + std::to_string(w) + "." + std::to_string(d) + " )";
    ReportLineFormat format(edit);
    for (int32_t j = -1; j <= d; ++j) {
      std::string decimal = std::string(static_cast<size_t>(d), '9') + "5e" + std::to_string(j - d - 1);
      Real at = static_cast<Real>(std::strtod(decimal.c_str(), nullptr));
      for (int step = 0; step < 3; ++step) at = std::nextafter(at, Real(0));
      for (int step = -3; step <= 3; ++step, at = std::nextafter(at, Real(1e30))) {
        const double v = static_cast<double>(at);
        SCOPED_TRACE(edit + " of " + std::to_string(v) + " step " + std::to_string(step));
        const std::vector<std::string> lines = LayOutReportLines(format, {at});
        ASSERT_EQ(lines.size(), 1u);
        const std::string& field = lines[0];
        ASSERT_EQ(static_cast<int32_t>(field.size()), w);
        const int32_t k = ExpectedDigitsBeforePoint(v, d);
        if (k < 0) {
          EXPECT_NE(field.find('E'), std::string::npos) << field;
          continue;
        }
        ASSERT_EQ(field.substr(static_cast<size_t>(w - 4)), "    ") << field;
        const std::string number = field.substr(0, static_cast<size_t>(w - 4));
        const size_t point = number.find('.');
        ASSERT_NE(point, std::string::npos) << field;
        EXPECT_EQ(static_cast<int32_t>(number.size() - point - 1), d - k) << field;
        std::string digits;
        for (char c : number)
          if (c >= '0' && c <= '9') digits += c;
        digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size() - 1));
        EXPECT_EQ(digits, RoundedDigits(v, d - k)) << field;
      }
    }
  }
}

}  // namespace gswitch

TEST(ReportFormat, GeneralSwitchPointsFollowTheExactRule) {
  gswitch::CheckSwitchPoints<double>();
  gswitch::CheckSwitchPoints<float>();
}

}  // namespace
}  // namespace tava
