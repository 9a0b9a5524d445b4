// The section writers' test bench (see echo_fixture.h).
#include "report/echo_fixture.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>

#include "platform/platform.h"
#include "run/run.h"
#include "run/run_options.h"
#include "store/model.h"
#include "store/store.h"
#include "support/problem_folder.h"

namespace echotest {

// Sets up a scratch problem on disk, brings the program's global state up around it and gives the
// tests the finished report as text. The constructor writes the model files, resets the globals,
// loads the model and opens the report unit, in that order, since each load reads what was set
// before. Tests then call section writers, and Report() closes the unit and reads the file.
// MatchesGolden compares that text byte for byte.
EchoProblem::EchoProblem(const testkit::ModelBuilder& builder, const std::string& name) {
  folder_ = testsupport::MakeScratchDir("echo");
  stem_ = folder_ + "/" + name;
  builder.Write(stem_);
  host_.Install();
  tava::InitRunState();
  tava::gModel = tava::ModelArrays{};
  tava::gNumbering = tava::NumberingArrays{};
  // Copies the terminating zero as well, while the length below leaves it out. The path must fit
  // the ProblemPath array, as nothing here checks its size.
  std::memcpy(tava::gUnits.ProblemPath, stem_.c_str(), stem_.size() + 1);
  tava::gUnits.ProblemPathLength = static_cast<int32_t>(stem_.size());
  tava::ProbeProblemFiles();
  tava::InitStoreFiles();
  tava::LoadNodesAndElements();
  tava::LoadRestraintsAndProperties();
  // Copied once from the loaded options, so a test that changes them later has to set gPass
  // itself.
  tava::gPass.PrintLoadVectors = tava::ReadMasInt(tava::kPrintLoadVectorsOption);
  tava::gPass.AppendReport = tava::ReadMasInt(tava::kAppendReportOption);
  tava::OpenUnit(tava::kReportUnit);
}

// The globals outlive the object, so they are reset for the next test, along with any clock set by
// FixClock. Files are closed before their folder goes, and the error_code form keeps a failed
// removal from throwing out of the destructor.
EchoProblem::~EchoProblem() {
  tava::CloseUnit(tava::kReportUnit);
  tava::CloseAllStoreFiles();
  tava::gModel = tava::ModelArrays{};
  tava::gNumbering = tava::NumberingArrays{};
  tava::platform::SetClockForTests(nullptr, nullptr);
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

void EchoProblem::SetMessages(const std::map<int32_t, std::string>& texts) {
  catalogue_.SetTexts(texts);
  catalogue_.Install(host_.Context());
}

// Meant as the last step of a test, since the report unit is closed afterwards. Binary mode keeps
// the \r\n line ends; a file that cannot be opened gives an empty string.
std::string EchoProblem::Report() {
  tava::CloseUnit(tava::kReportUnit);
  tava::CloseAllStoreFiles();
  std::ifstream in(stem_ + ".OUT", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Golden(const std::string& name) {
  std::ifstream in(std::string(TAVA_SOURCE_DIR) + "/tests/report/golden/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

namespace {
// The same moment as FixedLocalNow when read as UTC seconds: 47109 seconds into the day is
// 13:05:09. Change the two together.
int64_t FixedWallSeconds() { return 1152968709; }
tava::platform::LocalDateTime FixedLocalNow() { return {2006, 7, 15, 13, 5, 9}; }
}  // namespace

void FixClock() { tava::platform::SetClockForTests(FixedWallSeconds, FixedLocalNow); }

bool MatchesGolden(const std::string& name, const std::string& actual) {
  const std::string expected = Golden(name);
  if (expected == actual) return true;
  const std::string kept = std::string(TAVA_BIN_DIR) + "/" + name + ".actual";
  std::ofstream(kept, std::ios::binary) << actual;
  size_t line = 1, at = 0;
  while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) {
    if (expected[at] == '\n') ++line;
    ++at;
  }
  std::cerr << "report differs from golden/" << name << " at line " << line << " (" << expected.size()
            << " bytes expected, " << actual.size() << " written; kept as " << kept << ")\n";
  return false;
}

}  // namespace echotest
