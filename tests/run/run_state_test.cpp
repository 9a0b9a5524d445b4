// The run state's start and shared services: the constant tables against
// their published single-precision values, decimal-digit flag words, the
// float-to-int clamp, the per-pass reset, and the two pipeline checks (the
// nonlinear load check and the reuse of a frequency pass's numbering), whose
// stops run in child processes.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <vector>

#include "run/run.h"
#include "run/run_fixture.h"
#include "run/run_options.h"
#include "store/store.h"
#include "testkit/model_builder.h"

namespace {

using namespace tava;

TEST(ConstantTables, GaussRulesHoldTheSinglePrecisionValuesWidened) {
  // The tables are filled by InitRunState, so it has to run before any of them is read.
  InitRunState();
  // points and weights count from 0 and hold n values, while the global tables count from 1; hence
  // the i - 1 in the loop.
  struct Rule {
    int n;
    std::vector<double> points, weights;
  };
  // The digits are those of a float widened to double: 0.5773502588272095, where the double
  // nearest to 1/sqrt(3) is 0.5773502691896257. Entering more accurate constants in the tables
  // would fail this test, because the comparison is exact.
  const Rule rules[] = {
      {1, {0.0}, {2.0}},
      {2, {-0.5773502588272095, 0.5773502588272095}, {1.0, 1.0}},
      {3, {-0.7745966911315918, 0.0, 0.7745966911315918}, {0.5555555820465088, 0.8888888955116272, 0.5555555820465088}},
      {4, {-0.8611363172531128, -0.3399810492992401, 0.3399810492992401, 0.8611363172531128},
       {0.3478548526763916, 0.6521451473236084, 0.6521451473236084, 0.3478548526763916}},
  };
  for (const Rule& r : rules) {
    double weightSum = 0.0;
    // Runs to 4 for every rule, so the slots a smaller rule does not use are checked as well: for
    // n = 2, slots 3 and 4 must be zero.
    for (int i = 1; i <= 4; ++i) {
      const double p = i <= r.n ? r.points[i - 1] : 0.0;
      const double w = i <= r.n ? r.weights[i - 1] : 0.0;
      // The first index is the point and the second the size of the rule. Comparing bits is
      // stricter than comparing values, as it also tells -0.0 from 0.0.
      EXPECT_EQ(std::bit_cast<uint64_t>(gTables.GaussPoints[i][r.n]), std::bit_cast<uint64_t>(p)) << r.n << " " << i;
      EXPECT_EQ(std::bit_cast<uint64_t>(gTables.GaussWeights[i][r.n]), std::bit_cast<uint64_t>(w)) << r.n << " " << i;
      // Adds the table's own weights, unused slots included. The three-point rule gives 2 x
      // 0.5555555820465088 + 0.8888888955116272, about 2.00000006, which is why the sum is
      // compared with a tolerance.
      weightSum += gTables.GaussWeights[i][r.n];
    }
    // Each rule integrates 1 over [-1, 1] to single precision.
    EXPECT_NEAR(weightSum, 2.0, 1e-6) << r.n;
  }
}

TEST(ConstantTables, FaceNodeListsCoverEveryFaceOnce) {
  InitRunState();
  // Each row is one face, but the global table is indexed by node slot first and face second. The
  // order within a face counts too: {1, 3, 2} and {1, 2, 3} name the same face walked in opposite
  // directions.
  const int tetra[4][3] = {{1, 3, 2}, {1, 2, 4}, {2, 3, 4}, {3, 1, 4}};
  // A row holds three corners, then the nodes on the edges between them in walking order, then the
  // remaining corner. Face 2 walks 1, 4, 2, so its edge nodes are 8 (1-4), 9 (4-2) and 5 (2-1).
  // The corners run opposite to the four-node list above, so the two lists are not
  // interchangeable.
  const int tetra10[4][7] = {{1, 2, 3, 5, 6, 7, 4}, {1, 4, 2, 8, 9, 5, 3}, {2, 4, 3, 9, 10, 6, 1}, {3, 4, 1, 10, 8, 7, 2}};
  for (int f = 1; f <= 4; ++f) {
    for (int k = 1; k <= 3; ++k) EXPECT_EQ(gTables.TetraFaceNodes[k][f], tetra[f - 1][k - 1]);
    for (int k = 1; k <= 7; ++k) EXPECT_EQ(gTables.Tetra10FaceNodes[k][f], tetra10[f - 1][k - 1]);
    // The vertex after the three corners is the one the face leaves out.
    const int* c = tetra10[f - 1];
    // The four vertices add up to 1 + 2 + 3 + 4 = 10, so three distinct corners leave exactly one
    // possible value for slot 7. Face 2 gives 1 + 4 + 2 + 3.
    EXPECT_EQ(c[0] + c[1] + c[2] + c[6], 10) << f;
  }
  // The corners repeat past the end, so a walk around the face can start at any corner without a
  // wrap test: from quad corner 4, slots 4 to 7 give 4, 1, 2, 3.
  const int triangle[7] = {1, 2, 3, 1, 2, 3, 1}, quad[7] = {1, 2, 3, 4, 1, 2, 3};
  for (int k = 1; k <= 7; ++k) {
    EXPECT_EQ(gTables.TriangleCornerCycle[k], triangle[k - 1]);
    EXPECT_EQ(gTables.QuadCornerCycle[k], quad[k - 1]);
  }
}

TEST(DecimalDigits, ReadAndReplaceOneDigit) {
  struct Get {
    int32_t a, k, digit;
  };
  // Digits count from the right, starting at 1 for the units: digit 3 of 120345 is 3. A position
  // past the number or position 0 gives 0, and a negative number gives a negative digit, so
  // callers cannot take the result to be 0 to 9.
  for (const Get& c : {Get{120345, 3, 3}, Get{120345, 9, 0}, Get{120345, 0, 0}, Get{-111111, 2, -1},
                       Get{87654321, 8, 8}, Get{87654321, 1, 1}, Get{7, 2, 0}, Get{-90000000, 8, -9}}) {
    EXPECT_EQ(GetDecimalDigit(c.a, c.k), c.digit) << c.a << " digit " << c.k;
    // The two functions must agree on every case, so a change to one has to be made in the other.
    EXPECT_EQ(ExtractDigit(c.a, c.k), c.digit);
  }
  struct Set {
    int32_t a, k, d, result;
  };
  // Clearing the leading digit shortens the number: 111111 with digit 6 set to 0 is 11111. A
  // negative number keeps its sign, -111 becoming -110, and position 9 leaves the value as it was.
  for (const Set& c : {Set{100000, 4, 1, 101000}, Set{111111, 6, 0, 11111}, Set{0, 8, 9, 90000000},
                       Set{123, 2, 7, 173}, Set{-111, 1, 0, -110}, Set{555, 9, 1, 555}}) {
    EXPECT_EQ(SetDecimalDigit(c.a, c.k, c.d), c.result) << c.a << " digit " << c.k << " := " << c.d;
    EXPECT_EQ(ReplaceDigit(c.a, c.k, c.d), c.result);
  }
  // Setting a digit and reading it back gives the digit; the others stay.
  for (int k = 1; k <= 8; ++k) {
    // 12345678 has no zero digit, so clearing any position is a real change: k = 3 gives 12345078.
    // The inner loop then finds a borrow or carry into another digit.
    const int32_t a = SetDecimalDigit(12345678, k, 0);
    EXPECT_EQ(GetDecimalDigit(a, k), 0);
    for (int j = 1; j <= 8; ++j) {
      if (j != k) {
        EXPECT_EQ(GetDecimalDigit(a, j), GetDecimalDigit(12345678, j));
      }
    }
  }
}

TEST(ClampToInt32, ConvertsInDoubleWithinTheInt32Range) {
  struct Case {
    double value;
    int32_t result;
  };
  const int32_t lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
  // Values inside the range lose their fraction toward zero, 2.9 to 2 and -2.9 to -2. Values
  // outside stop at the nearer limit and NaN gives 0; a plain cast of these would be undefined
  // behaviour in C++. The limit 2147483647 is exact in a double but not in a float, which would
  // round it up to 2147483648.
  for (const Case& c : {Case{2.9, 2}, Case{-2.9, -2}, Case{3.0e9, hi}, Case{-3.0e9, lo},
                        Case{static_cast<double>(std::numeric_limits<float>::infinity()), hi},
                        Case{-static_cast<double>(std::numeric_limits<float>::infinity()), lo},
                        Case{std::nan(""), 0}, Case{2147483647.0, hi}, Case{-2147483648.0, lo}}) {
    EXPECT_EQ(ClampToInt32(c.value), c.result) << c.value;
  }
}

TEST(InitRunState, PutsEveryPerPassBlockBackIntoItsStartState) {
  ModelBlock hostBlock{};
  // Set before the call because the reset has to keep this one pointer while clearing the rest of
  // gStart.
  gStart.ActiveModelBlock = &hostBlock;
  // What a finished pass leaves behind.
  gUnits.LdsUnit = 7;
  gUnits.ReportOpen = 1;
  gUnits.ItpOpen = 1;
  gUnits.ProblemFileExists[kExistsMSH] = 1;
  gStart.NodeSlotCount = 300;
  gStart.RestrainedIdBase = 1800;
  gStart.NodeOrderActive = 1;
  gStart.RenumberPermission = 1;
  gStart.AsymmetricLoads = 1;
  gPass.SolverFileMode = 2;
  // The last of the 50 load case flags, so a clear that stops short is noticed.
  gPass.LoadCaseFlagsCopy[50] = 9;
  gElement.LastFetchMode = 2;
  gElement.LastFetchedElement = 17;
  gModel.RestraintSystemsUsed = 1;
  gModel.IgnorePrescribedValues = 1;
  gTotals.MassSum = 12.5;
  gTotals.FirstMomentSums[3] = -4.0;
  gTotals.EndForceRecordCount = 3;
  gTotals.EndForceLastLoadCase = 2;
  gTotals.CurrentLoadCase = 5;
  // The one-point rule does not use slot 4, so filling the rules alone would leave the 99 in
  // place. It disappears only if the slot is cleared too.
  gTables.GaussPoints[4][1] = 99.0;

  InitRunState();

  const int32_t units[] = {gUnits.AuxiliaryUnit, gUnits.LdsUnit, gUnits.ReportUnit, gUnits.IdaUnit, gUnits.LdtUnit,
                           gUnits.FrcUnit,       gUnits.NtpUnit, gUnits.IrfUnit,    gUnits.ItpUnit};
  // The nine units are numbered 40 to 48 in the order listed, so LdsUnit goes from the 7 set above
  // back to 41.
  for (int i = 0; i < 9; ++i) EXPECT_EQ(units[i], 40 + i);
  // The flags are 0 or 1, so one sum of zero shows that all seven are closed.
  EXPECT_EQ(gUnits.ReportOpen + gUnits.IdaOpen + gUnits.LdtOpen + gUnits.FrcOpen + gUnits.LdsOpen + gUnits.IrfOpen +
                gUnits.ItpOpen,
            0);
  for (int f = 1; f <= 19; ++f) EXPECT_EQ(gUnits.ProblemFileExists[f], 0) << f;
  EXPECT_EQ(gStart.ActiveModelBlock, &hostBlock);  // taken from the host before the reset
  EXPECT_EQ(gStart.NodeSlotCount, 0);
  EXPECT_EQ(gStart.RestrainedIdBase, 0);
  EXPECT_EQ(gStart.NodeOrderActive, 0);
  EXPECT_EQ(gStart.RenumberPermission, 0);
  EXPECT_EQ(gStart.AsymmetricLoads, 0);
  EXPECT_EQ(gPass.SolverFileMode, 0);
  EXPECT_EQ(gPass.LoadCaseFlagsCopy[50], 0);
  EXPECT_EQ(gElement.LastFetchMode, 0);
  EXPECT_EQ(gElement.LastFetchedElement, 0);
  EXPECT_EQ(gModel.RestraintSystemsUsed, 0);
  EXPECT_EQ(gModel.IgnorePrescribedValues, 0);
  EXPECT_EQ(gTotals.MassSum, 0.0);
  EXPECT_EQ(gTotals.FirstMomentSums[3], 0.0);
  EXPECT_EQ(gTotals.EndForceRecordCount + gTotals.EndForceLastLoadCase + gTotals.CurrentLoadCase, 0);
  EXPECT_EQ(gTables.GaussPoints[4][1], 0.0);
  // The counterpart of the line above: after the clear, the rules have been filled in again.
  EXPECT_EQ(gTables.GaussWeights[1][1], 2.0);
  // hostBlock is local to this test, so the global pointer must not outlive it.
  gStart.ActiveModelBlock = nullptr;
}

// ------------------------------------------------ the nonlinear load check

class NonlinearLoadCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    // In this style the child process starts the test program again and runs this test from its
    // beginning, SetUp included, instead of continuing from a fork of the running process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ASSERT_TRUE(run_test::RecordStoreReadsMas()) << "the record store reads .MAS";
  }
  // A problem with one group of type 45 whose GroupRecord words 6 and 7 are
  // given, and the time and temperature curves given by number.
  static void Open(int32_t dynamic, int32_t word6, int32_t word7, std::vector<int32_t> timeCurves,
                   std::vector<int32_t> temperatureCurves, float timeStep = 0.1f, float endTime = 1.0f,
                   int32_t controlMode = 0) {
    testkit::ModelBuilder b;
    b.SetMasInt(5, 7, 4);
    b.SetMasInt(7, 21, dynamic);
    b.SetMasInt(7, 62, controlMode);
    b.SetMasFloat(5, 61, timeStep);
    b.SetMasFloat(5, 12, endTime);
    testkit::StoreFileWriter& itc = b.Store(".ITC", 960, 200);
    itc.AddRecord(1);
    // Curve t is entered in record 1 at word 2t: curve 3 at word 6, curve 100 at word 200.
    // Temperature curves follow the same formula, so what sets them apart is their number; the
    // tests use 1 to 100 for time and 101 for temperature.
    for (int32_t t : timeCurves) itc.SetInt(1, 2 * t, t);
    for (int32_t t : temperatureCurves) itc.SetInt(1, 2 * t, t);
    // The model fields below are set after this call because it runs InitRunState, which would
    // reset them.
    run_test::OpenProblem(b, "nonlinear");
    gModel.HighestGroup = 2;
    // Columns are groups and rows are words. Group 2 is the one described, so a check that looks
    // at the first group alone would not see it.
    gModel.GroupRecords.Allocate(9, 2);
    gModel.GroupRecords(1, 2) = 45;
    gModel.GroupRecords(6, 2) = word6;
    gModel.GroupRecords(7, 2) = word7;
  }
  // Ends the child with a code for the outcome: 0 for a pass without temperature curves, 3 for a
  // pass that counted some. Both differ from the 1 with which the check itself stops.
  static void Check() {
    int32_t temperatures = 0;
    CheckNonlinearLoadData(temperatures);
    std::exit(temperatures > 0 ? 3 : 0);
  }
  // Prints message text to stderr, which is where EXPECT_EXIT looks for its pattern. Being a
  // member, it is installed in the child process as well.
  run_test::TestHost host_;
};

TEST_F(NonlinearLoadCheck, StopsWithTheMessageOfWhatIsMissing) {
  struct Case {
    const char* what;
    int32_t dynamic, word6, word7;
    std::vector<int32_t> timeCurves;
    float timeStep, endTime;
    const char* message;
  };
  // Each row lacks one thing. Without a curve, a static pass over linear groups gets 2511, while a
  // nonlinear word or a dynamic pass gets 2508. With a curve, a dynamic pass still needs a time
  // step (2509) and an end time (2510), and the last row shows that a static nonlinear group needs
  // the end time too.
  const Case cases[] = {
      {"static, linear groups, no curve", 0, 0, 2, {}, 0.1f, 1.0f, "message 2511"},
      {"static, a nonlinear material, no curve", 0, 1, 0, {}, 0.1f, 1.0f, "message 2508"},
      {"static, large displacement, no curve", 0, 0, 1, {}, 0.1f, 1.0f, "message 2508"},
      {"dynamic, no curve", 1, 0, 0, {}, 0.1f, 1.0f, "message 2508"},
      {"dynamic, no time step", 1, 0, 0, {3}, 0.0f, 1.0f, "message 2509"},
      {"dynamic, no end time", 1, 0, 0, {3}, 0.1f, 0.0f, "message 2510"},
      {"nonlinear group, no end time", 0, 1, 1, {100}, 0.1f, 0.0f, "message 2510"},
  };
  for (const Case& c : cases) {
    // Open runs inside the statement, so the problem is made in the child that stops, and the
    // parent's run state stays untouched between cases.
    EXPECT_EXIT(
        {
          Open(c.dynamic, c.word6, c.word7, c.timeCurves, {}, c.timeStep, c.endTime);
          Check();
        },
        ::testing::ExitedWithCode(1), c.message)
        << c.what;
  }
}

TEST_F(NonlinearLoadCheck, PassesWithCurvesAndTimesOrUnderArcLengthControl) {
  // Arc-length control needs no curves; a defined curve passes static and
  // dynamic passes; the temperature curves are counted into the result.
  EXPECT_EXIT(
      {
        Open(1, 0, 0, {}, {}, 0.0f, 0.0f, 2);
        Check();
      },
      ::testing::ExitedWithCode(0), "");
  // With linear groups and a curve, a static pass needs neither a time step nor an end time.
  EXPECT_EXIT(
      {
        Open(0, 0, 0, {1}, {}, 0.0f, 0.0f);
        Check();
      },
      ::testing::ExitedWithCode(0), "");
  // Curve 101 is counted as a temperature curve, so the child ends with 3; curves 2 and 7 alone
  // would give 0.
  EXPECT_EXIT(
      {
        Open(1, 0, 0, {2, 7}, {101}, 0.5f, 2.0f);
        Check();
      },
      ::testing::ExitedWithCode(3), "");
}

// ---------------------------------------- reusing a frequency pass's numbering

class FrequencyNumbering : public ::testing::Test {
 protected:
  void SetUp() override {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ASSERT_TRUE(run_test::RecordStoreReadsMas()) << "the record store reads .MAS";
  }
  // Opens a problem of highestNode nodes whose .IDA (if any) holds bytes.
  std::string Open(int32_t highestNode, const std::vector<int32_t>* idaWords) {
    testkit::ModelBuilder b;
    b.SetMasInt(5, 7, 3);
    run_test::OpenProblem(b, "frequency");
    const std::string stem = run_test::Stem("frequency");
    // Tests in one process share this path, so an .IDA left by an earlier one would otherwise hide
    // the case without a file.
    std::remove((stem + ".IDA").c_str());
    if (idaWords != nullptr) {
      // Written as plain words without the store builder, so a test can give any length or cut the
      // file anywhere.
      std::ofstream out(stem + ".IDA", std::ios::binary);
      out.write(reinterpret_cast<const char*>(idaWords->data()),
                static_cast<std::streamsize>(idaWords->size() * sizeof(int32_t)));
    }
    // Some content to lose: a size of zero afterwards shows that the file was started anew.
    std::ofstream(stem + ".LDS") << "old load vectors";
    gModel.HighestNode = highestNode;
    // Six equations per node bound the valid numbers: 18 for three nodes. Numbers above this base
    // stand for reactions.
    gStart.RestrainedIdBase = 6 * highestNode;
    gNumbering.EquationNumbers.Allocate(6, highestNode);
    gStart.RestrainedIdBase = 6 * highestNode;  // six degrees of freedom per node fit
    return stem;
  }
  // The equations of the hand-made numbering: 1 .. 17, then reactions above
  // the base of three nodes (18).
  static int32_t Number(int32_t e, int32_t j) { return (e - 1) * 6 + j <= 17 ? (e - 1) * 6 + j : 18 + j; }
  // Record 1 of a frequency pass's .IDA with entries nodes, then a last record.
  static std::vector<int32_t> Ida(int32_t total, int32_t entries, int32_t lengthWord = -1) {
    // The length counts bytes between the two length words: three leading words make 12, and six
    // 4-byte numbers per entry make 24, so three entries give 84. A lengthWord of 0 or more
    // replaces it to form a record that contradicts itself.
    const int32_t length = lengthWord >= 0 ? lengthWord : 12 + 24 * entries;
    std::vector<int32_t> w = {length, total, entries, entries};
    // Numbers go entry by entry, six at a time. Entry 3 DOF 6 would be 18, one past the 17
    // equations, so Number turns it into the reaction number 18 + 6 = 24.
    for (int32_t e = 1; e <= entries; ++e)
      for (int32_t j = 1; j <= 6; ++j) w.push_back(Number(e, j));
    w.push_back(length);
    // A second record of one zero word, with its length of 4 before and after, so the first record
    // does not end the file.
    w.insert(w.end(), {4, 0, 4});
    return w;
  }
  run_test::TestHost host_;
};

TEST_F(FrequencyNumbering, TakesTheTotalAndNumbersAndStartsANewLds) {
  const std::vector<int32_t> ida = Ida(17, 3);
  const std::string stem = Open(3, &ida);
  int32_t total = 0;
  ReuseFrequencyNumbering(total);
  EXPECT_EQ(total, 17);
  for (int e = 1; e <= 3; ++e)
    for (int j = 1; j <= 6; ++j) EXPECT_EQ(gNumbering.EquationNumbers(j, e), Number(e, j));
  // The call must leave the load vector file open, and its old text must be gone.
  EXPECT_NE(gUnits.LdsUnit, 0);
  EXPECT_EQ(RawFileSize(gUnits.LdsUnit), 0);
  CloseUnit(0);
}

TEST_F(FrequencyNumbering, StopsWithTheFileNamedWhenItIsMissingShortOrForAnotherModel) {
  // A sound file for three nodes, used with a model of four: the node count alone causes the stop.
  const std::vector<int32_t> grown = Ida(17, 3);
  EXPECT_EXIT(
      {
        Open(4, &grown);
        int32_t total = 0;
        ReuseFrequencyNumbering(total);
        std::exit(0);
      },
      ::testing::ExitedWithCode(1), "Number of nodes are changed after frequency analysis");
  EXPECT_EXIT(
      {
        Open(3, nullptr);
        int32_t total = 0;
        ReuseFrequencyNumbering(total);
        std::exit(0);
      },
      ::testing::ExitedWithCode(1), "frequency\\.IDA.*missing");
  std::vector<int32_t> cut = Ida(17, 3);
  // Eight words are 32 bytes, but the first word still promises a record of 84.
  cut.resize(8);
  EXPECT_EXIT(
      {
        Open(3, &cut);
        int32_t total = 0;
        ReuseFrequencyNumbering(total);
        std::exit(0);
      },
      ::testing::ExitedWithCode(1), "frequency\\.IDA.*first record of 84 bytes in a file of 32 bytes");
  // The file is whole, but both length words say 40, too few for three entries.
  const std::vector<int32_t> shortRecord = Ida(17, 3, 40);
  EXPECT_EXIT(
      {
        Open(3, &shortRecord);
        int32_t total = 0;
        ReuseFrequencyNumbering(total);
        std::exit(0);
      },
      ::testing::ExitedWithCode(1), "frequency\\.IDA");
  // Numbers that would index past the load vector.
  std::vector<int32_t> beyond = Ida(17, 3);
  // Four leading words and eight numbers come first, so this is entry 2 DOF 3, which held equation
  // 9. The message has to name that place.
  beyond[4 + 8] = 40;
  EXPECT_EXIT(
      {
        Open(3, &beyond);
        int32_t total = 0;
        ReuseFrequencyNumbering(total);
        std::exit(0);
      },
      ::testing::ExitedWithCode(1), "frequency\\.IDA.*entry 2 DOF 3 the equation number 40");
  // Only the total changes; the numbers stay valid. 19 is one more than three nodes can have, so
  // the total is checked on its own.
  const std::vector<int32_t> tooMany = Ida(19, 3);
  EXPECT_EXIT(
      {
        Open(3, &tooMany);
        int32_t total = 0;
        ReuseFrequencyNumbering(total);
        std::exit(0);
      },
      ::testing::ExitedWithCode(1), "frequency\\.IDA.*equation total of 19; at most 18");
}

}  // namespace
