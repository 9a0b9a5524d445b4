// The section writers' test bench: a problem written by the test kit's model
// builder into a folder of its own, loaded into the run state as a pass
// loads it, its stores set up and its report open; the report written is
// then compared with a golden file of tests/report/golden/ byte for byte.
#ifndef TAVA_TESTS_REPORT_ECHO_FIXTURE_H
#define TAVA_TESTS_REPORT_ECHO_FIXTURE_H

#include <map>
#include <memory>
#include <string>

#include "support/test_host.h"
#include "testkit/model_builder.h"

namespace echotest {

class EchoProblem {
 public:
  // Writes the problem under <fresh folder>/<name> and loads it; the echo is
  // on ((5,73) as the builder set it) unless a test changes gPass.
  explicit EchoProblem(const testkit::ModelBuilder& builder, const std::string& name = "ECHO");
  EchoProblem(const EchoProblem&) = delete;
  EchoProblem& operator=(const EchoProblem&) = delete;
  ~EchoProblem();
  const std::string& Stem() const { return stem_; }
  // Catalogue texts of the host (message 932 and the like).
  void SetMessages(const std::map<int32_t, std::string>& texts);
  // Closes the report and every store and returns the report's bytes.
  std::string Report();

 private:
  std::string folder_, stem_;
  testsupport::PrintingHost host_{"echo test"};
  testsupport::Catalogue catalogue_;
};

// The bytes of tests/report/golden/<name>.
std::string Golden(const std::string& name);
// Fixes the module's clock at 15 July 2006, 13:05:09.
void FixClock();

}  // namespace echotest

// Compares a report with its golden file; on a difference the report is kept
// in the build's bin folder as <name>.actual and the first differing line is named.
#define EXPECT_GOLDEN(name, actual) EXPECT_TRUE(echotest::MatchesGolden(name, actual))

namespace echotest {
bool MatchesGolden(const std::string& name, const std::string& actual);
}

#endif  // TAVA_TESTS_REPORT_ECHO_FIXTURE_H
