// The quiet stop of an optimization pass, as runs of the built tava-host on
// the small plate: each refused input writes its notes in order, then the
// rest of the optimization section, and the run ends with status 0, no .LOG,
// no .LDT, no .LDS record and the pass flag (19,5) still 1. The complete
// input runs on to .LDT and clears the flag.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "pipeline/pass_runner.h"
#include "testkit/model_builder.h"
#include "testkit/output_readers.h"
#include "testkit/store_file.h"

namespace {

// Returns the exit status, or -1 when the command did not exit normally, so that such an end
// cannot pass for status 0. The program's console output is discarded; the tests read the files it
// leaves.
int RunHost(const std::string& stem) {
  const std::string command = std::string(TAVA_BIN_DIR) + "/tava-host 0 " + stem + " >/dev/null 2>&1";
  const int raw = std::system(command.c_str());
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// Change edits a model that is otherwise complete, so a case states only what it breaks. Removed
// stays null unless the case needs a missing store file, which can only be taken away once the
// model is written.
struct StopCase {
  const char* Name;
  std::function<void(testkit::ModelBuilder&)> Change;
  std::vector<std::string> Notes;  // in order
  const char* Removed = nullptr;   // a store file taken away after writing
};

void NoDensity(testkit::ModelBuilder& b) { b.SetMaterialProperty(1, testkit::kDENS, 0.0f); }
// The 5000 set here is the value the listed case expects in its last note as 5.00000E+03.
void WeightConstraint(testkit::ModelBuilder& b) {
  testkit::StoreFileWriter& oec = b.Store(".OEC", 30, 10);
  oec.SetInts(1, 1, {1, 1, 0});
  oec.SetFloat(1, 7, 5000.0f);
}

// Matched as the report prints it, with the leading blanks and the joined word, so the spelling
// must not be tidied here alone.
const std::string kWeightNote = "     Structural weight is constrained withoutdefining density of the material.";
const std::string kInvalid = "     Invalid objective function.";

TEST(OptimizationStop, RefusedInputEndsThePassQuietly) {
  const std::vector<StopCase> cases = {
      {"no design variables", [](testkit::ModelBuilder&) {},
       {"     No design variables defined.", "     Design variables are required for optimization"}, ".DVA"},
      {"no constraints", [](testkit::ModelBuilder&) {},
       {"     Constraints are not defined.", "     Please define constraints"}, ".ONC"},
      {"weight constraint without density, listed",
       [](testkit::ModelBuilder& b) {
         NoDensity(b);
         WeightConstraint(b);
       },
       {kWeightNote, "     Please define density.", "                2        5.00000E+03"}},
      {"weight constraint without density, listing off",
       [](testkit::ModelBuilder& b) {
         // NoDensity and the edits after it run once the loop has set the option to 1, so the 0
         // given here holds. The line with the limit is then not among the expected notes.
         NoDensity(b);
         WeightConstraint(b);
         b.SetOption("PrintLoadVectorsOption", 0);
       },
       {kWeightNote, "     Please define density."}},
      {"objective kind 0", [](testkit::ModelBuilder& b) { b.SetMasInt(13, 11, 0); },
       {"     Objective function is not defined", "     Please define objective function",
        "          Minimize UZ    at node     3 in load condition  1"}},
      {"undefined node", [](testkit::ModelBuilder& b) { b.SetMasInt(13, 12, 99); },
       {"     Objective function is defined as minimization of a displacement component at undefined node    99",
        kInvalid}},
      {"undefined element",
       [](testkit::ModelBuilder& b) {
         // Field (13,11) picks the kind of objective and (13,12) the node or element it refers to.
         // With kind 3 the number 9 is taken as an element; the case above leaves the kind alone
         // and gives node 99.
         b.SetMasInt(13, 11, 3);
         b.SetMasInt(13, 12, 9);
       },
       {"     Objective function is defined as minimization of a stress component for undefined element    9",
        kInvalid}},
      {"weight objective without density",
       [](testkit::ModelBuilder& b) {
         NoDensity(b);
         b.SetMasInt(13, 11, 1);
       },
       {"     Structural weight is defined as objective,     without defining density of the material.",
        "     Please define density."}},
  };
  const std::string dir = pipetest::MakeScratchDir("optstop");
  const std::string stem = dir + "/PLATE";
  for (const StopCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // The cases share one stem, so the folder is emptied first; a .LOG or .LDT left by another
    // case would fail the checks for absent files.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    testkit::ModelBuilder b = pipetest::SmallPlate(5);
    b.SetOption("PrintLoadVectorsOption", 1);
    pipetest::AddOptimizationInput(b);
    // This is the last edit before writing, so it overrides both the option and the optimization
    // input.
    c.Change(b);
    ASSERT_TRUE(b.Write(stem));
    if (c.Removed != nullptr) {
      ASSERT_TRUE(std::filesystem::remove(stem + c.Removed));
    }
    EXPECT_EQ(RunHost(stem), 0);
    EXPECT_FALSE(pipetest::FileExists(stem + ".LOG"));
    EXPECT_FALSE(pipetest::FileExists(stem + ".LDT"));
    EXPECT_TRUE(pipetest::ReadAll(stem + ".LDS").empty());
    EXPECT_EQ(pipetest::MasField(stem, 19, 5), 1);
    EXPECT_EQ(pipetest::MasField(stem, 5, 65), 0);  // written by the section

    const testkit::ReportText report = testkit::ReadReportLines(stem + ".OUT");
    ASSERT_TRUE(report.Exists);
    ASSERT_TRUE(report.BareLineFeeds.empty());
    // The search begins at the line of 78 stars, so text printed earlier in the report cannot
    // count as a note.
    int64_t at = testkit::FindLine(report, " " + std::string(78, '*'));
    ASSERT_GE(at, 0);
    for (const std::string& note : c.Notes) {
      // Each search starts at the last line found and must end beyond it, which proves the order
      // of the notes. A miss leaves the position where it was, so the later notes are still
      // checked.
      const int64_t next = testkit::FindLine(report, note, static_cast<size_t>(at));
      EXPECT_GT(next, at) << "note after line " << at << ": " << note;
      if (next > at) at = next;
    }
    // The rest of the section, whole, to its last line.
    ASSERT_GE(report.Lines.size(), 2u);
    // The stop does not cut the section short: this line has to follow the last note, and the move
    // limit has to be the last text in the report.
    EXPECT_GT(testkit::FindLine(report, "     Number optimization stages allowed     =      10",
                                static_cast<size_t>(at)),
              at);
    EXPECT_EQ(report.Lines[report.Lines.size() - 2], "          Move limit multiplier      =  1.000");
    EXPECT_EQ(report.Lines.back(), "");
  }
  std::filesystem::remove_all(dir);
}

TEST(OptimizationStop, CompleteInputRunsOnToTheLoadHeader) {
  const std::string dir = pipetest::MakeScratchDir("optrun");
  const std::string stem = dir + "/PLATE";
  testkit::ModelBuilder b = pipetest::SmallPlate(5);
  pipetest::AddOptimizationInput(b);
  // The flag is set to 1 beforehand, so the 0 read after the run shows that the run cleared it.
  b.SetMasInt(19, 5, 1);
  ASSERT_TRUE(b.Write(stem));
  EXPECT_EQ(RunHost(stem), 0);
  EXPECT_FALSE(pipetest::FileExists(stem + ".LOG"));
  EXPECT_TRUE(pipetest::FileExists(stem + ".LDT"));
  EXPECT_EQ(pipetest::MasField(stem, 19, 5), 0);
  const testkit::ReportText report = testkit::ReadReportLines(stem + ".OUT");
  EXPECT_GE(testkit::FindLine(report, "          Minimize UZ    at node     3 in load condition  1"), 0);
  std::filesystem::remove_all(dir);
}

}  // namespace
