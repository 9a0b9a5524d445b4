// The built host program tava-host run as a child process: its help, its
// refusal of misplaced options, and a problem without .MAS.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

#include "host/host_fixture.h"

namespace {

// Runs the built tava-host through a shell and checks its exit code and its output, where stderr
// is folded into stdout. RunHost reads to the end of the output before pclose waits for the child,
// so a full pipe cannot hold the child up, and gives -1 when the pipe does not open or the child
// did not exit normally.
struct Outcome {
  int status;
  std::string output;
};

Outcome RunHost(const std::string& arguments) {
  const std::string command = std::string(TAVA_BIN_DIR) + "/tava-host " + arguments + " 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  Outcome out{-1, {}};
  if (pipe == nullptr) return out;
  std::array<char, 512> buffer;
  while (std::fgets(buffer.data(), buffer.size(), pipe) != nullptr) out.output += buffer.data();
  const int raw = ::pclose(pipe);
  out.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return out;
}

TEST(HostProgram, ProblemWithoutMasPrintsTheMessageAndFails) {
  hostfixture::TempFolder folder;
  const Outcome run = RunHost("0 " + (folder / "NOPE"));
  EXPECT_NE(run.status, 0);
  // The child brings its own message text; the fixture's catalogue entry NO MAS FILE plays no part
  // here.
  EXPECT_NE(run.output.find("The run options file (.MAS) of the problem was not found."), std::string::npos)
      << run.output;
  EXPECT_NE(hostfixture::ReadBytes(folder / "NOPE.LOG").find("not found.\r\n"), std::string::npos);
}

TEST(HostProgram, HelpAndMisplacedOptions) {
  const Outcome help = RunHost("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.output.find("usage: tava-host 0 PROBLEM"), std::string::npos);
  const Outcome misplaced = RunHost("--interactive 0 P");
  EXPECT_EQ(misplaced.status, 2);
  EXPECT_NE(misplaced.output.find("options go after"), std::string::npos);
}

}  // namespace
