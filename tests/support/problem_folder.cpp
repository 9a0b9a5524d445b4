// The folders and problem files shared by the test programs (see
// problem_folder.h).
#include "support/problem_folder.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "platform/platform.h"
#include "run/run.h"
#include "run/run_state.h"
#include "store/model.h"
#include "store/store.h"

namespace testsupport {
namespace {

// The temporary folder of the test program: made by the first process and
// named to its death-test children in the environment, so that what a child
// ended by an error stop leaves behind goes with the folder. Only the process
// that made it removes it, at exit (a forked child that exits keeps it).
constexpr const char* kTempRootVariable = "TAVA_TEST_TEMP_ROOT";

struct TempRoot {
  std::filesystem::path path;
  pid_t owner = 0;
  TempRoot() {
    if (const char* inherited = std::getenv(kTempRootVariable); inherited != nullptr && *inherited != '\0') {
      path = inherited;
    } else {
      path = std::filesystem::temp_directory_path() / ("tava_tests_" + std::to_string(::getpid()));
      owner = ::getpid();
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);  // left by an earlier process of the same pid
      ::setenv(kTempRootVariable, path.c_str(), 1);
    }
    std::error_code ignored;
    std::filesystem::create_directories(path, ignored);
  }
  ~TempRoot() {
    if (owner != ::getpid()) return;
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
};

// The folder of this process's problems, emptied when it is first used (pids
// come round again).
struct ProcessFolder {
  std::filesystem::path path = TestTempRoot() / ("run_" + std::to_string(::getpid()));
  ProcessFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
};

std::vector<std::string> gArguments;

}  // namespace

const std::filesystem::path& TestTempRoot() {
  static TempRoot root;
  return root.path;
}

std::string ProcessStem(const std::string& name) {
  static ProcessFolder folder;
  std::filesystem::create_directories(folder.path);
  return (folder.path / name).string();
}

std::string MakeScratchDir(const std::string& name) {
  std::string pattern = (TestTempRoot() / ("tava-" + name + "-XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr) return {};
  return pattern;
}

WorkingFolder::WorkingFolder(const std::string& name)
    : path(MakeScratchDir(name)), previous(std::filesystem::current_path()) {
  std::filesystem::current_path(path);
}

WorkingFolder::~WorkingFolder() {
  std::filesystem::current_path(previous);
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
}

std::vector<uint8_t> ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void SetHostArguments(const std::string& mode, const std::string& stem) {
  gArguments = {"tava-host", mode, stem};
  tava::platform::SetHostArgumentsForTests(&gArguments);
}

bool WriteProblem(const testkit::ModelBuilder& builder, const std::string& stem) {
  const bool written = builder.Write(stem);
  if (!written) std::fprintf(stderr, "cannot write problem %s\n", stem.c_str());
  SetHostArguments("", stem);
  return written;
}

std::string LoadProblemForPass(const testkit::ModelBuilder& builder, const std::string& name) {
  const std::string stem = ProcessStem(name);
  if (!WriteProblem(builder, stem)) return {};
  tava::CloseUnit(0);
  tava::InitRunState();
  tava::OpenUnit(0);
  tava::InitStoreFiles();
  tava::ProbeProblemFiles();
  tava::gModel = tava::ModelArrays{};
  tava::gElement = tava::CurrentElementBlock{};
  tava::ResetModelFileIterators();
  tava::LoadNodesAndElements();
  tava::LoadRestraintsAndProperties();
  return stem;
}

}  // namespace testsupport
