// The shared pieces of the run-control tests (see run_fixture.h).
#include "run/run_fixture.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "host/host.h"
#include "platform/platform.h"
#include "run/run.h"
#include "run/run_options.h"
#include "store/store.h"

namespace run_test {
namespace {

int32_t PrintingBox(HostWindow*, const char* text, const char*, uint32_t) {
  std::fprintf(stderr, "box: %s\n", text);
  return kIdOk;
}
void NoTimer(HostWindow*, uint32_t, uint32_t) {}
void NoKill(HostWindow*, uint32_t) {}
void NoSend(HostWindow*, uint32_t, uint64_t, int64_t) {}
const HostWindowOps kWindowOps = {PrintingBox, NoTimer, NoKill, NoSend};

std::vector<std::string> gArguments;

}  // namespace

TestHost::TestHost() {
  window_.ops = &kWindowOps;
  context_.Window = &window_;
  context_.Rows = 24;
  context_.Columns = 80;
  std::strcpy(context_.Caption, "run test");
  // Catalogue: text n is "message n".
  start_.assign(3000, 0);
  end_.assign(3000, 0);
  for (int n = 1; n <= 3000; ++n) {
    start_[n - 1] = static_cast<int32_t>(text_.size());
    text_ += "message " + std::to_string(n);
    end_[n - 1] = static_cast<int32_t>(text_.size());
  }
  context_.MessageStart = start_.data();
  context_.MessageEnd = end_.data();
  context_.MessageText = text_.data();
  scroll_text_.assign(64 * 1024, 0);
  scroll_lengths_.assign(64, 0);
  context_.ScrollBackText = scroll_text_.data();
  context_.ScrollBackLengths = scroll_lengths_.data();
  tava::SavedHostContext = &context_;
}

TestHost::~TestHost() {
  if (tava::SavedHostContext == &context_) tava::SavedHostContext = nullptr;
}

// The folder of this process's problems, removed when the process ends.
struct ProblemFolder {
  std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("tava_run_" + std::to_string(::getpid()));
  ~ProblemFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
};

std::string Stem(const std::string& name) {
  static ProblemFolder folder;
  std::filesystem::create_directories(folder.path);
  return (folder.path / name).string();
}

std::string WriteProblem(const testkit::ModelBuilder& builder, const std::string& name) {
  const std::string stem = Stem(name);
  if (!builder.Write(stem)) std::fprintf(stderr, "cannot write problem %s\n", stem.c_str());
  gArguments = {"tava-host", "", stem};
  tava::platform::SetHostArgumentsForTests(&gArguments);
  return stem;
}

void OpenProblem(const testkit::ModelBuilder& builder, const std::string& name) {
  WriteProblem(builder, name);
  tava::CloseUnit(0);
  tava::InitRunState();
  tava::OpenUnit(0);
  tava::InitStoreFiles();
  tava::ProbeProblemFiles();
}

bool RecordStoreReadsMas() {
  testkit::ModelBuilder b;
  b.SetMasInt(5, 7, 4321);
  OpenProblem(b, "probe");
  const bool reads = tava::ReadMasInt(tava::kAnalysisTypeOption) == 4321;
  tava::CloseUnit(0);
  return reads;
}

}  // namespace run_test
