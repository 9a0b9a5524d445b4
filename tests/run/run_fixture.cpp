// The shared pieces of the run-control tests (see run_fixture.h).
#include "run/run_fixture.h"

#include "run/run.h"
#include "run/run_options.h"
#include "store/store.h"
#include "support/problem_folder.h"

namespace run_test {

std::string Stem(const std::string& name) { return testsupport::ProcessStem(name); }

std::string WriteProblem(const testkit::ModelBuilder& builder, const std::string& name) {
  // The files are written first because OpenProblem's later steps open and probe them through this
  // same problem path.
  const std::string stem = Stem(name);
  testsupport::WriteProblem(builder, stem);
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
  // The field goes in by its numbers and comes back through the named option, so true needs the
  // builder and the store to agree on its place.
  const bool reads = tava::ReadMasInt(tava::kAnalysisTypeOption) == 4321;
  tava::CloseUnit(0);
  return reads;
}

}  // namespace run_test
