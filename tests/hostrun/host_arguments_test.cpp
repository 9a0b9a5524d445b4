// tava-host as a new user meets it, run as a child process: wrong arguments
// give the usage and exit 2 before the module is loaded; a pass that ends
// normally prints one summary line and where its report is; a stop says where
// its run log is and which .MAS was looked for; --interactive shows each
// message once; --passes N runs the passes of N separate processes.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "support/host_process.h"
#include "support/problem_folder.h"
#include "testkit/meshes.h"
#include "testkit/model_builder.h"
#include "testkit/store_file.h"

namespace {

namespace fs = std::filesystem;
using testsupport::HostRun;
using testsupport::HostRunOptions;
using testsupport::RunHostProgram;

HostRunOptions In(const std::string& dir, std::vector<std::string> environment = {}, std::string input = {}) {
  HostRunOptions o;
  o.workdir = dir;
  o.environment = std::move(environment);
  o.input = std::move(input);
  return o;
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

std::vector<std::string> FilesIn(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(HostArguments, WrongArgumentsGiveTheUsageAndExit2) {
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    const char* says;
  };
  const Case cases[] = {
      {"none", {}, "no element filter and no problem were given"},
      {"filter forgotten", {"NOPE"}, "'NOPE' is not an element filter .*; to run the problem NOPE: tava-host 0 NOPE"},
      {"letter filter", {"x", "P"}, "'x' is not an element filter"},
      {"eleven digits", {"99999999999", "P"}, "'99999999999' is not an element filter"},
      {"nine characters", {"-12345678", "P"}, "'-12345678' is not an element filter"},
      {"sign alone", {"-", "P"}, "'-' is not an element filter"},
      {"extra argument", {"0", "P", "Q"}, "'Q': one problem path only"},
      {"unknown option", {"0", "P", "--fast"}, "--fast: unknown option"},
      {"option first", {"--interactive", "0", "P"}, "--interactive: options go after the filter and the problem path"},
      {"option for the path", {"0", "--passes", "2"}, "--passes: options go after the filter and the problem path"},
      {"passes without count", {"0", "P", "--passes"}, "--passes takes a number of passes from 1 to 10000, not ''"},
      {"passes zero", {"0", "P", "--passes", "0"}, "--passes takes a number .*not '0'"},
      {"passes not a number", {"0", "P", "--passes", "2x"}, "not '2x'"},
  };
  testsupport::WorkingFolder folder("args");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const HostRun run = RunHostProgram(c.arguments, In(folder.path.string()));
    EXPECT_EQ(run.status, 2) << run.output;
    EXPECT_TRUE(std::regex_search(run.output, std::regex(c.says))) << run.output;
    EXPECT_NE(run.output.find("usage: tava-host 0 PROBLEM"), std::string::npos);
    EXPECT_NE(run.output.find("example:"), std::string::npos);
    // The module never ran: it would have written P.LOG beside the problem.
    EXPECT_TRUE(FilesIn(folder.path.string()).empty());
  }
  const HostRun help = RunHostProgram({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.output.find("--passes N"), std::string::npos);
}

// Any integer of at most 8 characters is a filter: the module runs and looks
// for the problem, and the user is told which file it looked for and where
// the run log is.
TEST(HostArguments, FiltersAreTakenAndAMissingProblemIsNamed) {
  testsupport::WorkingFolder folder("filters");
  for (const char* filter : {"0", "-1", "+7", "12345678"}) {
    SCOPED_TRACE(filter);
    const HostRun run = RunHostProgram({filter, "NOPE"}, In(folder.path.string()));
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("The run options file (.MAS) of the problem was not found."), std::string::npos);
    EXPECT_NE(run.output.find("looked for the run options file NOPE.MAS"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("its run log is NOPE.LOG"), std::string::npos) << run.output;
  }
  const std::string longPath(300, 'p');
  const HostRun run = RunHostProgram({"0", longPath}, In(folder.path.string()));
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find("The problem path has 300 characters; at most 251"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("no run log was written"), std::string::npos);
}

TEST(HostArguments, PassPrintsOneSummaryLine) {
  testsupport::WorkingFolder folder("summary");
  testkit::ModelBuilder b;
  testkit::AddPlateExample(b);
  ASSERT_TRUE(b.Write(folder / "PLATE"));
  const HostRun run = RunHostProgram({"0", "PLATE"}, In(folder.path.string()));
  ASSERT_EQ(run.status, 0) << run.output;
  const std::regex line(
      "tava-host: PLATE: 15 nodes, 8 elements, [0-9]+ equations, [0-9]+ load vectors?, [0-9]+\\.[0-9] s; report "
      "PLATE\\.OUT\n");
  EXPECT_TRUE(std::regex_match(run.output, line)) << run.output;
}

// The summary counts the load vectors of the files the pass wrote: the same
// count pass after pass, and a stale .LDT from another run (here with a time
// ahead of the clock) is not taken for this pass's.
TEST(HostArguments, SummaryCountsOnlyTheLoadFilesThePassWrote) {
  testsupport::WorkingFolder folder("summary-count");
  testkit::ModelBuilder b;
  testkit::AddPlateExample(b);
  ASSERT_TRUE(b.Write(folder / "PLATE"));
  const std::string oneVector = " 1 load vector, ";
  for (int pass = 1; pass <= 3; ++pass) {
    const HostRun run = RunHostProgram({"0", "PLATE"}, In(folder.path.string()));
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find(oneVector), std::string::npos) << run.output;
  }
  // Word 3 of a stale .LDT claims 99 vectors.
  testsupport::WriteFileBytes(folder / "PLATE.LDT", {16, 0, 0, 0, 1, 0, 0, 0, 99, 0, 0, 0, 0, 0, 0, 0});
  const auto ahead = fs::file_time_type::clock::now() + std::chrono::hours(1);
  fs::last_write_time(folder / "PLATE.LDT", ahead);
  const HostRun run = RunHostProgram({"0", "PLATE"}, In(folder.path.string()));
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find(oneVector), std::string::npos) << run.output;
}

// The messages shown as boxes in an interactive run are not printed again
// after it: a problem without nodes shows 2513, then 2512.
TEST(HostArguments, InteractiveRunShowsEachMessageOnce) {
  testsupport::WorkingFolder folder("interactive");
  testkit::ModelBuilder b;
  ASSERT_TRUE(b.Write(folder / "EMPTY"));
  const HostRun run = RunHostProgram({"0", "EMPTY", "--interactive"}, In(folder.path.string(), {}, "\n\n\n\n"));
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(Count(run.output, "The model has no nodes."), 1u) << run.output;
  EXPECT_EQ(Count(run.output, "The preprocessing run has stopped."), 1u) << run.output;
  EXPECT_NE(run.output.find("its run log is EMPTY.LOG"), std::string::npos) << run.output;
  // A batch run prints them, once each, when the pass ends.
  const HostRun batch = RunHostProgram({"0", "EMPTY"}, In(folder.path.string()));
  EXPECT_EQ(Count(batch.output, "The model has no nodes."), 1u) << batch.output;
}

// Two passes of an analysis queue (load cases, then frequency) in one host
// process write the same bytes as two host processes one after the other,
// .MAS included (the clock is fixed, so the elapsed times agree).
TEST(HostArguments, PassesInOneProcessEqualSeparateProcesses) {
  testsupport::WorkingFolder folder("passes");
  testkit::ModelBuilder b;
  testkit::AddPlateExample(b);
  b.SetMasInt(13, 70, 2);
  b.SetMasInt(13, 76, 1);
  b.SetMasInt(13, 77, 2);
  b.SetMasInt(13, 5, 1);
  fs::create_directories(folder / "one");
  fs::create_directories(folder / "two");
  ASSERT_TRUE(b.Write(folder / "one/PLATE"));
  ASSERT_TRUE(b.Write(folder / "two/PLATE"));
  // Each run in its problem's folder, so that the problem name the report
  // heading shows is the same.
  const std::vector<std::string> fixedClock = {"TAVA_TEST_CLOCK=1700000000"};
  const HostRun both = RunHostProgram({"0", "PLATE", "--passes", "2"}, In((folder / "one"), fixedClock));
  ASSERT_EQ(both.status, 0) << both.output;
  EXPECT_EQ(Count(both.output, "tava-host: PLATE pass "), 2u) << both.output;
  for (int pass = 1; pass <= 2; ++pass) {
    const HostRun run = RunHostProgram({"0", "PLATE"}, In((folder / "two"), fixedClock));
    ASSERT_EQ(run.status, 0) << run.output;
  }
  const testkit::StoreFileReader mas(folder / "one/PLATE.MAS");
  EXPECT_EQ(mas.Int(13, 76 + 1), 0);  // both queue entries taken
  EXPECT_EQ(mas.Int(13, 77 + 1), 0);
  ASSERT_EQ(FilesIn(folder / "one"), FilesIn(folder / "two"));
  for (const std::string& name : FilesIn(folder / "one")) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(testsupport::ReadFileBytes(folder / ("one/" + name)) ==
                testsupport::ReadFileBytes(folder / ("two/" + name)));
  }
}

// The first pass that stops ends the run: a queue of a pass with load cases
// and then a nonlinear pass without time curves.
TEST(HostArguments, FirstPassThatStopsEndsTheRun) {
  testsupport::WorkingFolder folder("stopping");
  testkit::ModelBuilder b;
  testkit::AddPlateExample(b);
  b.SetMasInt(13, 70, 2);
  b.SetMasInt(13, 76, 1);
  b.SetMasInt(13, 77, 4);
  b.SetMasInt(13, 5, 1);
  ASSERT_TRUE(b.Write(folder / "PLATE"));
  const HostRun run = RunHostProgram({"0", "PLATE", "--passes", "3"}, In(folder.path.string()));
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_EQ(Count(run.output, "tava-host: PLATE pass 1 of 3: 15 nodes"), 1u) << run.output;
  EXPECT_EQ(Count(run.output, "pass 2 of 3 stopped; its run log is PLATE.LOG"), 1u) << run.output;
  EXPECT_EQ(Count(run.output, "pass 3"), 0u) << run.output;
}

}  // namespace
