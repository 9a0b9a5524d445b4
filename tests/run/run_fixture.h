// Shared pieces of the run-control tests: a host whose message boxes print
// their text to stderr (so that a child process's stop shows what it said),
// and a problem written by the test kit's model builder and opened the way
// start-up opens it (problem path, .MAS check, the eighteen store files).
#ifndef TAVA_TESTS_RUN_RUN_FIXTURE_H
#define TAVA_TESTS_RUN_RUN_FIXTURE_H

#include <string>

#include "support/test_host.h"
#include "testkit/model_builder.h"

namespace run_test {

// The shared printing host, installed as the module's saved context while
// it lives.
class TestHost : public testsupport::PrintingHost {
 public:
  TestHost() : PrintingHost("run test") { Install(); }
};

// A fresh folder per test process; Stem(name) is a problem path in it.
std::string Stem(const std::string& name);

// Writes the problem under Stem(name) and makes it the host's problem (the
// second argument of the host's command line).
std::string WriteProblem(const testkit::ModelBuilder& builder, const std::string& name);

// What start-up does before it reads .MAS: run state, problem path, stores.
void OpenProblem(const testkit::ModelBuilder& builder, const std::string& name);

// Whether the record store reads .MAS: a builder problem whose (5,7) holds
// 4321 is opened and read back. Tests that need the store skip without it.
bool RecordStoreReadsMas();

}  // namespace run_test

#endif  // TAVA_TESTS_RUN_RUN_FIXTURE_H
