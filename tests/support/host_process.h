// Runs the built host program tava-host as a child process with a timeout:
// its arguments, working folder, extra environment and standard input, and
// what it printed, how it ended and how long it took. Test code: POSIX only.
#ifndef TAVA_TESTS_SUPPORT_HOST_PROCESS_H
#define TAVA_TESTS_SUPPORT_HOST_PROCESS_H

#include <string>
#include <vector>

namespace testsupport {

struct HostRun {
  int status = -1;        // exit status; -1 when it did not exit
  int signal = 0;         // the signal that ended it (0: none)
  bool timedOut = false;  // killed at the timeout
  double seconds = 0.0;   // wall time until it ended
  std::string output;     // standard output and standard error together
  // A report of AddressSanitizer or UndefinedBehaviorSanitizer in the output.
  bool SanitizerReport() const;
};

struct HostRunOptions {
  std::string workdir;                  // empty: the test's own working folder
  std::vector<std::string> environment;  // NAME=VALUE entries added
  std::string input;                     // standard input (empty: /dev/null)
  double timeoutSeconds = 20.0;
};

// tava-host from the build's bin folder with the arguments after its name.
HostRun RunHostProgram(const std::vector<std::string>& arguments, const HostRunOptions& options = {});

}  // namespace testsupport

#endif  // TAVA_TESTS_SUPPORT_HOST_PROCESS_H
