// Runs tava-host as a child process (see host_process.h).
#include "support/host_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#ifndef TAVA_BIN_DIR
#define TAVA_BIN_DIR "."
#endif

namespace testsupport {

// This works on the merged output because sanitizers report on standard error by default. The
// second text catches UndefinedBehaviorSanitizer lines, which need not contain the word Sanitizer.
bool HostRun::SanitizerReport() const {
  return output.find("Sanitizer") != std::string::npos || output.find("runtime error:") != std::string::npos;
}

HostRun RunHostProgram(const std::vector<std::string>& arguments, const HostRunOptions& options) {
  HostRun run;
  // The environment variable wins over the folder compiled in.
  const char* bin = std::getenv("TAVA_BIN_DIR");
  const std::string program = std::string(bin != nullptr ? bin : TAVA_BIN_DIR) + "/tava-host";
  int out[2];
  // An early return leaves status at -1 and signal at 0, which tells a caller that no child ended.
  if (::pipe(out) != 0) return run;
  // The input goes through a file, so that the child never waits on a pipe.
  std::string inputPath;
  if (!options.input.empty()) {
    char name[] = "/tmp/tava-host-input-XXXXXX";
    const int fd = ::mkstemp(name);
    if (fd >= 0) {
      if (::write(fd, options.input.data(), options.input.size()) < 0) run.output = "input not written";
      ::close(fd);
      inputPath = name;
    }
  }
  // Everything the child needs is made before the fork: a test may run
  // several children from threads, and the child must not allocate.
  std::vector<char*> argv;
  // The array holds pointers into program and arguments, not copies, so those strings must stay
  // alive and unchanged until execve.
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (char** e = environ; e != nullptr && *e != nullptr; ++e) envp.push_back(*e);
  for (const std::string& e : options.environment) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  const std::string stdinPath = inputPath.empty() ? "/dev/null" : inputPath;
  std::fflush(nullptr);
  const auto started = std::chrono::steady_clock::now();
  const pid_t child = ::fork();
  // The child leads its own process group so that the timeout can kill its descendants too. Both
  // output streams go to the one pipe, which keeps their order of writing.
  if (child == 0) {
    ::setpgid(0, 0);
    ::dup2(out[1], 1);
    ::dup2(out[1], 2);
    ::close(out[0]);
    ::close(out[1]);
    const int in = ::open(stdinPath.c_str(), O_RDONLY);
    if (in >= 0) ::dup2(in, 0);
    // Exit status 126 means the working folder could not be entered, 127 that execve failed.
    if (!options.workdir.empty() && ::chdir(options.workdir.c_str()) != 0) ::_exit(126);
    ::execve(program.c_str(), argv.data(), envp.data());
    ::_exit(127);
  }
  ::close(out[1]);
  if (child < 0) {
    ::close(out[0]);
    return run;
  }
  const auto deadline = started + std::chrono::duration<double>(options.timeoutSeconds);
  char buffer[4096];
  for (;;) {
    // The time left is worked out afresh on each turn, so steady output cannot extend the limit:
    // 12.5 s into a 20 s run, poll waits at most 7500 ms.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      run.timedOut = true;
      ::kill(-child, SIGKILL);
      ::kill(child, SIGKILL);
      break;
    }
    pollfd p{out[0], POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
    // An interrupted or expired poll goes back to the deadline check, the one place that declares
    // a timeout.
    if (ready < 0) continue;
    if (ready == 0) continue;
    const ssize_t n = ::read(out[0], buffer, sizeof buffer);
    // End of output comes only when every write end is closed, which is why the parent closed its
    // own copy before the loop.
    if (n <= 0) break;
    run.output.append(buffer, static_cast<size_t>(n));
  }
  ::close(out[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  // The child opens this file by name, so it is removed only after the child has ended.
  if (!inputPath.empty()) ::unlink(inputPath.c_str());
  // Only one of the two applies: a child killed at the timeout keeps status -1 and has SIGKILL as
  // its signal.
  if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
  return run;
}

}  // namespace testsupport
